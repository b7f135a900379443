/*
 * Exercises the drop-down, picture and plain list boxes both through calls from code and through
 * real key and mouse events. Positions count from 1 in the lists' own functions, and results
 * outside the range come back as -1, 0 or an empty text, depending on the function. Tests that
 * need focus, clicks or a popup first show a window and wait for it; the others use a list without
 * a parent. A recurring rule is that changes made by code raise no selection callback, while the
 * user's do.
 */
#include "runtime/ui/application.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/window.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace {

// Reads from 1 to totalItems() inclusive, as text() counts from 1. An empty list gives an empty
// result, and the order is kept, so comparisons check positions too.
QStringList itemsOf(const rt::DropDownListBox& l)
{
    QStringList out;
    for (int i = 1; i <= l.totalItems(); ++i)
        out << l.text(i);
    return out;
}

QStringList itemsOf(const rt::ListBox& l)
{
    QStringList out;
    for (int i = 1; i <= l.totalItems(); ++i)
        out << l.text(i);
    return out;
}

} // namespace

class TestListBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The zoom list of the page set-up: unsorted, insertion order kept.
    void itemFunctionsAnswerFromOne_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QList<int>>("added"); // what addItem answered
        QTest::addColumn<QStringList>("items");
        QTest::newRow("unsorted keeps insertion order")
            << false << QList<int>{1, 2, 3, 4} << QStringList{"Letter Small", "Letter", "A4", "b5"};
        // Each answer is the item's position at the moment it was added. "Letter Small", "Letter"
        // and "A4" each go to the front and answer 1; "b5" lands behind "A4" and answers 2. With
        // case respected, "b5" would sort after "Letter".
        QTest::newRow("sorted ignores case")
            << true << QList<int>{1, 1, 1, 2} << QStringList{"A4", "b5", "Letter", "Letter Small"};
    }
    void itemFunctionsAnswerFromOne()
    {
        QFETCH(bool, sorted);
        QFETCH(QList<int>, added);
        QFETCH(QStringList, items);
        rt::DropDownListBox l;
        l.setSorted(sorted);
        QList<int> answers;
        for (const char* t : {"Letter Small", "Letter", "A4", "b5"})
            answers << l.addItem(t);
        QCOMPARE(answers, added);
        QCOMPARE(itemsOf(l), items);
        QCOMPARE(l.totalItems(), 4);
        QCOMPARE(l.selectedIndex(), -1); // nothing is selected until something is
        QCOMPARE(l.text(), QString());
        // 0 and 5 lie just outside the positions 1 to 4, and both give an empty text.
        QCOMPARE(l.text(0), QString());
        QCOMPARE(l.text(5), QString());
    }

    void findItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("found");
        // "Letter Small" above "Letter": the first that begins with the text wins.
        QTest::newRow("prefix from the top") << "Letter" << 0 << 1;
        // The search begins behind the start item: start 1 skips "Letter Small" and finds "Letter"
        // at 2.
        QTest::newRow("after the start item") << "Letter" << 1 << 2;
        QTest::newRow("case ignored") << "a4" << 0 << 3;
        QTest::newRow("not found") << "Legal" << 0 << -1;
        // Nothing follows item 4, and the search does not wrap round to "A4" at 3.
        QTest::newRow("start past the end") << "A4" << 4 << -1;
        QTest::newRow("negative start searches all") << "A4" << -3 << 3;
        QTest::newRow("empty text matches the first") << "" << 0 << 1;
    }
    void findItem()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, found);
        rt::DropDownListBox l;
        rt::ListBox lb;
        // Both kinds of list get the same items, so one expected position serves for both.
        for (const char* t : {"Letter Small", "Letter", "A4", "B5"}) {
            l.addItem(t);
            lb.addItem(t);
        }
        QCOMPARE(l.findItem(text, start), found);
        QCOMPARE(lb.findItem(text, start), found);
    }

    void selectItemAndDelete()
    {
        rt::DropDownListBox l;
        for (const char* t : {"500%", "200%", "150%", "100%"})
            l.addItem(t);
        QCOMPARE(l.selectItem(3), 3);
        QCOMPARE(l.text(), QString("150%"));
        QCOMPARE(l.selectItem("10", 0), 4); // "100%" is the first that begins with "10"
        QCOMPARE(l.selectedIndex(), 4);
        // A failed search answers 0 and also clears the selection that stood at 4.
        QCOMPARE(l.selectItem("75%", 0), 0); // no match: nothing selected
        QCOMPARE(l.selectedIndex(), -1);
        QCOMPARE(l.selectItem(9), 0);
        // In a list that is not editable, setting the text selects the item with that text, here
        // the second.
        l.setText("200%");
        QCOMPARE(l.selectedIndex(), 2);
        // The new item takes position 2 and pushes "200%" to 3, still selected. That makes item 3
        // the selected one when it is deleted below.
        QCOMPARE(l.insertItem("300%", 2), 2);
        QCOMPARE(l.text(3), QString("200%"));
        // The two ends differ: position 0 is refused with -1, while 99 is taken as the end.
        QCOMPARE(l.insertItem("x", 0), -1);
        QCOMPARE(l.insertItem("10%", 99), 6); // past the end: appended
        // The answer is the number of items left, 5 of 6, so position 6 no longer exists in the
        // next deletion.
        QCOMPARE(l.deleteItem(3), 5);         // the selected one: no selection left
        QCOMPARE(l.selectedIndex(), -1);
        QCOMPARE(l.deleteItem(6), -1);
        QCOMPARE(l.deleteItem(0), -1);
        QCOMPARE(l.reset(), 1);
        QCOMPARE(l.totalItems(), 0);
    }

    void userPickRaisesSelectionChangedCodeDoesNot()
    {
        rt::MainWindow w;
        auto* l = new rt::DropDownListBox(w.client());
        l->setObjectName("ddlb_pre");
        l->setGeometry(10, 10, 150, 24);
        for (const char* t : {"500%", "200%", "150%"})
            l->addItem(t);
        QList<int> picked;
        int modified = 0;
        l->onSelectionChanged = [&](int i) { picked << i; };
        l->onModified = [&] { ++modified; };
        w.show();
        w.activateWindow();
        // Focus goes to a widget only in an active window, so the test waits before it sets the
        // focus and sends keys.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        l->selectItem(1);
        // Selects item 3 without calling back; the Up key further down starts from there.
        l->setText("150%");
        QVERIFY(picked.isEmpty());
        l->setFocus();
        QTest::keyClick(l, Qt::Key_Up); // from 3 to 2, as the user
        QCOMPARE(picked, QList<int>{2});
        QCOMPARE(modified, 1);
        QCOMPARE(l->text(), QString("200%"));
    }

    // The list drops as wide as its box, however long its items, and stays
    // inside the screen when the box stands at the screen's edge.
    void listDropsAsWideAsTheBoxOnScreen_data()
    {
        QTest::addColumn<bool>("atRightEdge");
        QTest::newRow("inside") << false;
        QTest::newRow("box past the right edge") << true;
    }
    void listDropsAsWideAsTheBoxOnScreen()
    {
        QFETCH(bool, atRightEdge);
        rt::MainWindow w;
        auto* l = new rt::DropDownListBox(w.client());
        l->setGeometry(10, 10, 120, 24);
        // A hundred spaces make the items far wider than the box's 120 pixels, so a list sized by
        // its contents would fail the width check.
        l->addItem(QStringLiteral("现金") + QString(100, u' ') + QStringLiteral("0001"));
        l->addItem(QStringLiteral("刷卡") + QString(100, u' ') + QStringLiteral("0002"));
        w.QWidget::resize(200, 80);
        w.show();
        const QRect screen = w.screen()->availableGeometry();
        // The window's left edge ends up 60 pixels from the screen's right edge. The box begins
        // about 10 pixels further in and is 120 wide, so it runs off the screen and the list has
        // to shift left to fit.
        if (atRightEdge)
            w.move(screen.right() - 60, screen.top() + 100);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        l->showPopup();
        QCoreApplication::processEvents();
        // The view sits inside a popup window of its own; that window's place and width are what
        // is measured.
        const QWidget* popup = l->view()->window();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->width(), 120);
        QVERIFY2(screen.contains(popup->frameGeometry()),
                 qPrintable(QStringLiteral("%1 %2").arg(popup->x()).arg(popup->width())));
        l->hidePopup();
    }

    void editableListTakesTypingAndReportsModified()
    {
        rt::MainWindow w;
        auto* l = new rt::DropDownListBox(w.client());
        // A second control is needed to take the focus away from the first.
        auto* other = new rt::DropDownListBox(w.client());
        other->move(0, 40);
        l->setAllowEdit(true);
        l->addItem("甲");
        QList<int> keys;
        int modified = 0;
        l->onKey = [&](int key, int) { keys << key; };
        l->onModified = [&] { ++modified; };
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        l->setText("乙"); // an editable list takes any text from code
        QCOMPARE(l->text(), QString("乙"));
        l->setFocus();
        // In an editable list the typing goes to the inner line edit, so the keys are sent there;
        // the list's onKey still has to report them.
        QTest::keyClicks(l->lineEdit(), "AB");
        QCOMPARE(keys, (QList<int>{65, 66}));
        other->setFocus();
        // Two characters were typed, yet the count is 1 after the focus has left: the report is
        // not made for each key.
        QCOMPARE(modified, 1);
    }

    void pictureListShowsItemPictures()
    {
        rt::DropDownPictureListBox l;
        QCOMPARE(l.addPicture("Print!"), 1);
        QCOMPARE(l.addPicture("Save!"), 2);
        // A picture that cannot be loaded answers -1; the loaded ones are numbered 1 and 2, which
        // the items below refer to.
        QCOMPARE(l.addPicture("nowhere/missing.png"), -1);
        QCOMPARE(l.addItem("打印", 1), 1);
        QCOMPARE(l.addItem("保存", 2), 2);
        QCOMPARE(l.insertItem("无图", 9, 1), 1); // no such picture: no picture
        // itemIcon() counts from 0, unlike the list's own functions: index 0 is the item just
        // inserted at position 1, and index 1 is the item that moved to position 2.
        QVERIFY(l.itemIcon(0).isNull());
        QVERIFY(!l.itemIcon(1).isNull());
        QCOMPARE(l.findItem("保", 0), 3);
    }

    void listBoxStatesAndMultiSelect()
    {
        rt::MainWindow w;
        auto* lb = new rt::ListBox(w.client());
        lb->setGeometry(10, 10, 150, 120);
        for (const char* t : {"一", "二", "三", "四"})
            lb->addItem(t);
        QList<int> changes;
        lb->onSelectionChanged = [&](int i) { changes << i; };
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        QCOMPARE(lb->selectedIndex(), -1);
        QCOMPARE(lb->selectItem(2), 2);
        QCOMPARE(lb->selectItem(3), 3); // single selection: the one before goes
        QCOMPARE(lb->state(2), 0);
        QCOMPARE(lb->state(3), 1);
        // state() answers 1 for selected, 0 for not selected and -1 for a position that does not
        // exist.
        QCOMPARE(lb->state(9), -1);
        QVERIFY(changes.isEmpty());

        lb->setMultiSelect(true);
        // Position 0 clears the selection left from single mode, so that the two clicks below
        // account for the whole count of 2.
        lb->selectItem(0);
        const QRect first = lb->visualItemRect(lb->item(0));
        const QRect last = lb->visualItemRect(lb->item(3));
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(lb->totalSelected(), 2);
        // With items 1 and 4 selected, the first of them is answered.
        QCOMPARE(lb->selectedIndex(), 1);
        QCOMPARE(lb->state(4), 1);
        // One report for each click; the selections made by code before have added none.
        QCOMPARE(changes.size(), 2);
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, first.center()); // a click toggles
        QCOMPARE(lb->state(1), 0);
        QCOMPARE(lb->selectedItem(), QString("四"));
        // Adds item 2 to the selected item 4 instead of replacing it, hence 2 selected.
        QCOMPARE(lb->setState(2, true), 1);
        QCOMPARE(lb->totalSelected(), 2);
        // insertItem answers the new position, deleteItem the number left: 5 items less one is 4.
        QCOMPARE(lb->insertItem("零", 1), 1);
        QCOMPARE(lb->deleteItem(1), 4);
        QCOMPARE(lb->resetItems(), 1);
        QCOMPARE(lb->selectedIndex(), -1);
    }

    void dirListListsMatchingFiles()
    {
        tarvo::test::ProgramFolder folder;
        QDir(folder.path()).mkpath("BillFile");
        // "a.TXT" shows that the pattern ignores case, and "c.dat" that it filters. "b.txt" is
        // created first, so the expected order is not that of creation.
        for (const char* n : {"BillFile/b.txt", "BillFile/a.TXT", "BillFile/c.dat"}) {
            QFile f(folder.path() + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A folder whose name fits the pattern; it must not appear among the files.
        QDir(folder.path()).mkpath("BillFile/sub.txt");
        rt::ListBox lb;
        // The pattern is relative and uses a backslash, yet has to reach the files just made in
        // the program folder.
        QCOMPARE(lb.dirList("BillFile\\*.txt"), 1);
        QCOMPARE(itemsOf(lb), (QStringList{"a.TXT", "b.txt"}));
        QCOMPARE(lb.dirList("NoSuchFolder\\*.txt"), -1);
    }
};

// Written out instead of QTEST_MAIN because the lists are to run under rt::Application, which must
// exist before any widget. The exit status is qExec's result, 0 when all tests pass.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestListBoxes test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_listboxes.moc"
