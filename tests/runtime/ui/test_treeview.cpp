/*
 * Drives rt::TreeView through a small category tree whose lower levels are filled in on demand.
 * CategoryForm inserts the roots, and its onItemPopulate handler adds the children of an item when
 * that item is first expanded, whether by expandItem() or by the view itself. Items are addressed
 * by long handles: 0 stands for the top of the tree, and calls that find nothing answer -1. Each
 * test builds a form of its own, so handles and recorded events start afresh.
 */
#include "runtime/ui/application.h"
#include "runtime/ui/treeview.h"
#include "runtime/ui/window.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

namespace {

// A small category tree as the product pickers build it: roots at open,
// sub-categories on first expansion.
struct CategoryForm {
    rt::MainWindow window;
    rt::TreeView* tv_1;
    // Being a key gives an item its expander; the list says what populating inserts. "02" is a key
    // with an empty list, so it promises children and delivers none, while "0102" is no key and
    // gets no expander.
    QHash<QString, QStringList> children{{"01", {"0101", "0102"}}, {"0101", {"010101"}}, {"02", {}}};
    QList<long> populated;
    bool active = false;

    CategoryForm()
    {
        // The parent widget owns the tree and deletes it with the window, so the plain pointer
        // needs no delete.
        tv_1 = new rt::TreeView(window.client());
        // The name shows up in the message about a failing handler, where a test looks for
        // "tv_1.itempopulate".
        tv_1->setObjectName("tv_1");
        tv_1->setGeometry(0, 0, 300, 300);
        // Pictures are numbered from 1 in the order added, and item() relies on it: 1 is the
        // normal picture, 2 ("Open!") the selected one.
        tv_1->addPicture("Custom039!");
        tv_1->addPicture("Open!");
        tv_1->addPicture("Center!");
        // Captures this, so a form must stay where it was built. The code is read back from the
        // item's data, and a code without an entry yields an empty list and inserts nothing.
        tv_1->onItemPopulate = [this](long handle) {
            populated << handle;
            rt::TreeViewItem parent;
            tv_1->getItem(handle, parent);
            for (const QString& code : children.value(parent.data.toString()))
                tv_1->insertItemLast(handle, item(code));
        };
        for (const char* code : {"01", "02"})
            tv_1->insertItemLast(0, item(code));
        // Qualified, so that QWidget's own resize is called even if the window class declares
        // another of that name.
        window.QWidget::resize(320, 320);
        window.show();
        window.activateWindow();
        // Kept for the test to check: a failing QVERIFY in here would leave just the constructor,
        // and the test would carry on.
        active = QTest::qWaitForWindowActive(&window);
    }
    rt::TreeViewItem item(const QString& code) const
    {
        rt::TreeViewItem i;
        i.label = "类别" + code;
        i.data = rt::Value(code);
        i.pictureIndex = 1;
        i.selectedPictureIndex = 2;
        i.children = children.contains(code);
        return i;
    }
    // Counts from 1: root(1) takes no step, root(2) one step to the next sibling.
    long root(int n) const
    {
        long h = tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
        while (--n > 0)
            h = tv_1->findItem(rt::TreeNavigation::NextTreeItem, h);
        return h;
    }
};

} // namespace

class TestTreeView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void populateRunsOnceOnFirstExpansion()
    {
        CategoryForm f;
        QVERIFY(f.active);
        const long h01 = f.root(1);
        QVERIFY(h01 > 0);
        // The handler has run by the time this returns, so the children can be looked up on the
        // next lines.
        QCOMPARE(f.tv_1->expandItem(h01), 1);
        QCOMPARE(f.populated, QList<long>{h01});
        const long child = f.tv_1->findItem(rt::TreeNavigation::ChildTreeItem, h01);
        QCOMPARE(f.tv_1->label(child), QString("类别0101"));
        QCOMPARE(f.tv_1->collapseItem(h01), 1);
        QCOMPARE(f.tv_1->expandItem(h01), 1); // again: no second populate, no duplicates
        QCOMPARE(f.populated.size(), 1);
        QCOMPARE(f.tv_1->topLevelItem(0)->childCount(), 2);

        // By the user: a click on the expander of the second level.
        QTreeWidgetItem* item0101 = f.tv_1->topLevelItem(0)->child(0);
        f.tv_1->expandItem(f.tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0));
        // Takes a model index and so goes through the view, not through the handle call.
        // Populating must hang on the expansion itself: the count goes from 1 to 2, the second
        // being 0101 with its single child.
        f.tv_1->expand(f.tv_1->indexFromItem(item0101)); // as the expander does
        QCOMPARE(f.populated.size(), 2);
        QCOMPARE(item0101->childCount(), 1);
        f.tv_1->collapse(f.tv_1->indexFromItem(item0101));
        f.tv_1->expand(f.tv_1->indexFromItem(item0101));
        QCOMPARE(f.populated.size(), 2);

        rt::TreeViewItem read;
        QCOMPARE(f.tv_1->getItem(child, read), 1);
        // Set although the item was opened through the view and not by expandItem().
        QVERIFY(read.expandedOnce);
        // Levels count from 1 at the roots.
        QCOMPARE(read.level, 2);
    }

    void flaggedItemWithoutChildrenLosesItsExpander()
    {
        CategoryForm f;
        const long h02 = f.root(2);
        // Succeeds although the handler inserts nothing. Only then is it known that the item has
        // no children, so the indicator policy changes and the expander disappears.
        QCOMPARE(f.tv_1->expandItem(h02), 1);
        QCOMPARE(f.populated, QList<long>{h02});
        QCOMPARE(f.tv_1->topLevelItem(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    void navigationAndBadHandles_data()
    {
        QTest::addColumn<int>("navigation");
        QTest::addColumn<QString>("from"); // label, or "" for a handle that names nothing
        QTest::addColumn<QString>("to");   // label, or "" for -1
        using N = rt::TreeNavigation;
        QTest::newRow("root") << int(N::RootTreeItem) << ""
                              << "类别01";
        QTest::newRow("next") << int(N::NextTreeItem) << "类别01"
                              << "类别02";
        QTest::newRow("no next") << int(N::NextTreeItem) << "类别02"
                                 << "";
        QTest::newRow("previous") << int(N::PreviousTreeItem) << "类别02"
                                  << "类别01";
        QTest::newRow("parent") << int(N::ParentTreeItem) << "类别0102"
                                << "类别01";
        QTest::newRow("root has no parent") << int(N::ParentTreeItem) << "类别01"
                                            << "";
        QTest::newRow("child") << int(N::ChildTreeItem) << "类别01"
                               << "类别0101";
        QTest::newRow("no child") << int(N::ChildTreeItem) << "类别0102"
                                  << "";
        // No item carries the label "?", so the lookup in the test falls back to a handle that was
        // never given out.
        QTest::newRow("next of nothing") << int(N::NextTreeItem) << "?"
                                         << "";
    }
    void navigationAndBadHandles()
    {
        QFETCH(int, navigation);
        QFETCH(QString, from);
        QFETCH(QString, to);
        CategoryForm f;
        // Gives 0101 and 0102 their handles; before this only the two roots exist.
        f.tv_1->expandItem(f.root(1));
        QHash<QString, long> byLabel;
        // Handles are small positive numbers, so trying 1 to 19 finds the four items. It relies on
        // label() being empty for a handle that names nothing.
        for (long h = 1; h < 20; ++h)
            if (!f.tv_1->label(h).isEmpty())
                byLabel.insert(f.tv_1->label(h), h);
        // An empty label starts from 0, as the search for the root does; an unknown one from 999.
        const long start = from.isEmpty() ? 0 : byLabel.value(from, 999);
        const long found = f.tv_1->findItem(rt::TreeNavigation(navigation), start);
        if (to.isEmpty())
            QCOMPARE(found, -1L);
        else
            QCOMPARE(f.tv_1->label(found), to);
    }

    void itemFunctionsOnMissingHandles()
    {
        CategoryForm f;
        rt::TreeViewItem i;
        // A handle outside the tree must be refused by every call with -1, with no exception and
        // no new item.
        QCOMPARE(f.tv_1->getItem(999, i), -1);
        QCOMPARE(f.tv_1->setItem(999, i), -1);
        QCOMPARE(f.tv_1->expandItem(999), -1);
        QCOMPARE(f.tv_1->collapseItem(999), -1);
        QCOMPARE(f.tv_1->selectItem(999), -1);
        QCOMPARE(f.tv_1->deleteItem(999), -1);
        QCOMPARE(f.tv_1->insertItemLast(999, "x", 1), -1L);
    }

    void insertFirstSortAndDeleteSubtree()
    {
        CategoryForm f;
        const long h01 = f.root(1);
        f.tv_1->expandItem(h01);
        const long first = f.tv_1->insertItemFirst(0, "类别00", 3);
        QCOMPARE(f.tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0), first);
        // "b" goes in before "A" so that the order must come from sorting. Both also have to land
        // ahead of the two children that populating appended.
        const long b = f.tv_1->insertItemSort(h01, "b", 1);
        const long a = f.tv_1->insertItemSort(h01, "A", 1);
        QStringList labels;
        // Siblings are walked until findItem() answers -1, which ends the loop.
        for (long h = f.tv_1->findItem(rt::TreeNavigation::ChildTreeItem, h01); h > 0;
             h = f.tv_1->findItem(rt::TreeNavigation::NextTreeItem, h))
            labels << f.tv_1->label(h);
        QCOMPARE(labels, (QStringList{"A", "b", "类别0101", "类别0102"}));
        Q_UNUSED(b);
        // Five items go: h01 itself and its four children A, b, 0101 and 0102. 0101 was never
        // expanded, so it has nothing below it to count.
        const int before = f.tv_1->totalItems();
        QCOMPARE(f.tv_1->deleteItem(h01), 1); // with its five children
        QCOMPARE(f.tv_1->totalItems(), before - 5);
        // The handle of a child dies with its parent. getItem() wants an object to fill, and the
        // temporary one lives until the end of the statement.
        QCOMPARE(f.tv_1->getItem(a, *std::make_unique<rt::TreeViewItem>()), -1);
        // Handle 0 is the top of the tree, so this empties it and counts as success, unlike an
        // unknown handle.
        QCOMPARE(f.tv_1->deleteItem(0), 1);
        QCOMPARE(f.tv_1->totalItems(), 0);
        QCOMPARE(f.tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0), -1L);
    }

    void setItemAndSelectedPicture()
    {
        CategoryForm f;
        const long h = f.root(1);
        rt::TreeViewItem i;
        // Read first, then change: setItem() gets a complete item, so fields not meant to change,
        // such as the pictures, go back with the values they had.
        f.tv_1->getItem(h, i);
        i.label = "改名";
        i.data = rt::Value(42);
        QCOMPARE(f.tv_1->setItem(h, i), 1);
        rt::TreeViewItem back;
        f.tv_1->getItem(h, back);
        QCOMPARE(back.label, QString("改名"));
        QCOMPARE(back.data.toLong(), 42);
        // Moves the selection away from the first root so that its normal picture can be taken for
        // comparison. Both roots use the same two pictures, so this image also serves for the
        // second root below.
        QCOMPARE(f.tv_1->selectItem(f.root(2)), 1);
        const QImage closed = f.tv_1->topLevelItem(0)->icon(0).pixmap(16).toImage();
        QCOMPARE(f.tv_1->selectItem(h), 1);
        f.tv_1->getItem(h, back);
        QVERIFY(back.selected);
        // The current item shows its selected picture ("Open!"), the one it left its own.
        QVERIFY(f.tv_1->topLevelItem(0)->icon(0).pixmap(16).toImage() != closed);
        QCOMPARE(f.tv_1->topLevelItem(1)->icon(0).pixmap(16).toImage(), closed);
    }

    void mouseEvents()
    {
        CategoryForm f;
        QVERIFY(f.active);
        QList<long> clicked, right, doubled;
        QList<QPair<long, long>> changes;
        f.tv_1->onClicked = [&](long h) { clicked << h; };
        f.tv_1->onRightClicked = [&](long h) { right << h; };
        f.tv_1->onDoubleClicked = [&](long h) { doubled << h; };
        f.tv_1->onSelectionChanged = [&](long o, long n) { changes << qMakePair(o, n); };
        const long h01 = f.root(1);
        const long h02 = f.root(2);
        // Gives the click a known starting point. Since it raises no event, the list later holds
        // just the user's change, as old and new handle.
        f.tv_1->selectItem(h01); // from code: no event
        QVERIFY(changes.isEmpty());
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the tree widget.
        const QPoint at02 = f.tv_1->visualItemRect(f.tv_1->topLevelItem(1)).center();
        QTest::mouseClick(f.tv_1->viewport(), Qt::LeftButton, {}, at02);
        QCOMPARE(clicked, QList<long>{h02});
        QCOMPARE(changes, (QList<QPair<long, long>>{{h01, h02}}));
        QTest::mouseClick(f.tv_1->viewport(), Qt::RightButton, {}, at02);
        QCOMPARE(right, QList<long>{h02});
        // Below the two rows but inside the tree of 300 by 300. The event is still raised, with 0
        // for "no item".
        QTest::mouseClick(f.tv_1->viewport(), Qt::LeftButton, {}, QPoint(150, 280)); // empty space
        QCOMPARE(clicked.last(), 0L);
        QTest::mouseDClick(f.tv_1->viewport(), Qt::LeftButton, {}, at02);
        QCOMPARE(doubled, QList<long>{h02});
    }

    void failingPopulateIsCaughtAndNotRepeated()
    {
        // Records the message that the failing handler leads to, and is declared before the form
        // so that it outlasts it.
        tarvo::test::ScriptedDialogs dialogs;
        CategoryForm f;
        int calls = 0;
        // Replaces the form's handler in time: inserting the roots does not populate them, so no
        // call has been made yet.
        f.tv_1->onItemPopulate = [&](long) {
            ++calls;
            throw rt::RuntimeError("对象为空", rt::RuntimeError::NullObject);
        };
        QTreeWidgetItem* top = f.tv_1->topLevelItem(0);
        // The exception must not travel on through Qt's own code. The view catches it and shows
        // one message that names the control and the event.
        f.tv_1->expand(f.tv_1->indexFromItem(top)); // by the user: stops at the boundary
        QCOMPARE(calls, 1);
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QVERIFY(dialogs.messages().shown().first().text.contains("tv_1.itempopulate"));
        f.tv_1->collapse(f.tv_1->indexFromItem(top));
        f.tv_1->expand(f.tv_1->indexFromItem(top));
        // The first attempt counts even though it threw; otherwise each further expansion would
        // bring the message up again.
        QCOMPARE(calls, 1);
    }
};

int main(int argc, char** argv)
{
    // Widgets need the application object, so it comes before the tests and goes after them.
    rt::Application app(argc, argv);
    TestTreeView test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_treeview.moc"
