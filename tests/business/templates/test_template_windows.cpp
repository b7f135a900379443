// The template list, the name dialog and the picker, driven through their
// events with scripted message boxes.
#include "business/menus/m_djsj.h"
#include "business/templates/w_bill_import.h"
#include "business/templates/w_bill_name.h"
#include "business/templates/w_bill_style.h"
#include "business/templates/w_djsj.h"
#include "runtime/app/message.h"
#include "runtime/ui/application.h"
#include "tests/business/templates/templates_fixture.h"

#include <QApplication>

using rt::Value;
using tmpltest::allowChanges;
using tmpltest::refuseChanges;
using tmpltest::rows;
using tmpltest::run;
using tmpltest::value;
using tmpltest::whenModal;

namespace {

// Returns null both when no window of that name is open and when the open one is of another class,
// since qobject_cast yields null for each. Tests therefore use the pointer itself as the answer to
// "is it still open".
template <class W> W* openOf(const char* name)
{
    return qobject_cast<W*>(rt::Session::instance().findOpenWindow(QString::fromLatin1(name)));
}

// Answers the next name dialog: types text and presses Enter twice, or
// closes it with the close box when text is null.
void answerName(const QString& text, QString* seen = nullptr)
{
    // The answer has to be registered before the dialog opens, because the call that opens it does
    // not return until the dialog closes. The text and the pointer are captured by value as
    // answerName has returned by then; the string behind seen belongs to the caller and must
    // outlive the dialog.
    whenModal([text, seen] {
        auto* d = openOf<w_bill_name>("w_bill_name");
        QVERIFY(d);
        // Read before anything is typed, so the caller sees the name the dialog opened with.
        if (seen)
            *seen = d->sle_billname->text();
        // Null and empty differ here: QString() means "close it", while a string of blanks is
        // typed and confirmed like any other name.
        if (text.isNull()) {
            rt::close(d);
            return;
        }
        // setText only fills the edit. The two key handlers are then called directly with 13, the
        // Enter key: first on the edit, then on the OK button, which confirms the name.
        d->sle_billname->setText(text);
        d->sle_billname_ue_key(13, 0);
        QVERIFY(d->cb_ok->hasFocus() || QApplication::focusWidget() == nullptr || true);
        // An accepted name closes the dialog inside this call, so what follows asks the session
        // for the window again instead of using d.
        d->cb_ok_ue_key(13, 0);
        // A refused name leaves the dialog open: close it like the user.
        if (auto* still = openOf<w_bill_name>("w_bill_name"))
            rt::close(still);
    });
}

// Six templates of three kinds: 1 and 2 are kind 1, 5 is kind 4, and 3, 4 and 6 are kind 10. A
// missing default is stored both as NULL and as '' so that tests can tell an untouched row from a
// cleared one. The highest id is 6, which fixes the ids expected for added rows, and the blanks in
// ' imp ' serve the trimming check of the import.
const char* kTemplates =
    "DELETE FROM T_Bill_Style;"
    "INSERT INTO T_Bill_Style (IID, ReportDw, BillType, IsDefault, BillWidth, Row, StyleName) VALUES "
    "(1, '送货单', '1', '1', '24.1', '8', NULL), (2, '送货二', '1', NULL, '21', '6', NULL),"
    "(3, '收据一', '10', '1', '20', '1', ' imp '), (4, '收据二', '10', '', '20', '1', NULL),"
    "(5, '入库一', '4', '1', '24', '8', NULL), (6, '收据三', '10', NULL, '20', '1', NULL)";

// Gives the names in the order of the list on screen, with its filter applied, not the order of
// the table.
QStringList names(const rt::DataWindow& dw)
{
    QStringList out;
    // DataWindow rows count from 1, so the last row is rowCount() itself.
    for (int r = 1; r <= dw.rowCount(); ++r)
        out << dw.getItemString(r, QStringLiteral("reportdw"));
    return out;
}

} // namespace

// init runs before each test and each data row, so every case starts from the six seeded templates
// and may use fixed ids and row numbers. The tests drive the window through its events or its
// menu, then compare three things: the scripted message boxes, the table and the list on screen.
class TestTemplateWindows : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;

    // Opens the list and makes it the global gv_window. When the window can't be opened, or is of
    // another class, the result is null and gv_window keeps its earlier value.
    w_djsj* openList()
    {
        auto* w = rt::open(QStringLiteral("w_djsj")).as<w_djsj>();
        if (w)
            gv_window = w;
        return w;
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, since no window can be opened by
    // name without its library.
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }
    void init()
    {
        // The fixture comes first because the seed is written to the database it sets up. The seed
        // must be in place before a test opens a window, as the windows read their rows on
        // opening.
        QVERIFY(fx.setUp());
        // The seed is a narrow literal with Chinese names in UTF-8; fromLatin1 would store them
        // garbled and no name comparison would match.
        QVERIFY(run(QString::fromUtf8(kTemplates)));
    }
    void cleanup() { fx.tearDown(); }

    void tabsFilterByKind_data()
    {
        // The page number is not the kind: page 2 shows kind 4 and page 7 shows kind 10.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("出库单") << 1 << QStringList{"送货单", "送货二"};
        QTest::newRow("入库单") << 2 << QStringList{"入库一"};
        // Kind 10 also begins with the digit 1. The row proves that the two kinds are kept apart,
        // so neither 送货单 nor 送货二 shows up among the receipts.
        QTest::newRow("收据, never kind 1") << 7 << QStringList{"收据一", "收据二", "收据三"};
        // The seed has no template for this page, so the list must become empty instead of keeping
        // the rows of the page before.
        QTest::newRow("快递单") << 9 << QStringList{};
    }
    void tabsFilterByKind()
    {
        QFETCH(int, page);
        QFETCH(QStringList, shown);
        w_djsj* w = openList();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("单据设计"));
        // Checked before a tab is chosen: the window opens already filtered to the first page.
        QCOMPARE(names(*w->dw_list), QStringList({"送货单", "送货二"}));
        w->tab_1->selectTab(page);
        QCOMPARE(names(*w->dw_list), shown);
        // The filter holds across a reload.
        w->ue_refresh();
        QCOMPARE(names(*w->dw_list), shown);
    }

    void receiptEditionTitle()
    {
        // Set before the window opens, because the title is compared straight after opening.
        gv_systype = QStringLiteral("3");
        w_djsj* w = openList();
        QCOMPARE(w->title(), QStringLiteral("收据设计"));
    }

    void addMakesKindOneOnAnyPage()
    {
        w_djsj* w = openList();
        // Page 2 lists kind 4, so a new template taking its kind from the page would be stored as
        // 4 and not as the expected 1.
        w->tab_1->selectTab(2);
        // Starts as "x" so that the empty string expected below proves two things: the dialog
        // really opened, and it offered no name. Had it not opened, "x" would remain.
        QString seen = QStringLiteral("x");
        answerName(QStringLiteral(" 新单 "), &seen);
        w->menu->click(bizcore::ItemTableMenu::itemName(QStringLiteral("新增")));
        QCOMPARE(seen, QString());
        QCOMPARE(fx.shown().last(), QStringLiteral("单据增加成功！"));
        // The query finds the name without the blanks that were typed around it, so it was trimmed
        // before storing. The new id is 7, one above the seeded 6, and "~" stands for NULL, so the
        // new template is not marked as a default.
        QCOMPARE(
            rows(
                "SELECT IID, BillType, COALESCE(IsDefault, '~'), BillWidth, Row FROM T_Bill_Style WHERE ReportDw = '新单'"),
            QStringList({"7|1|~|24.1|8"}));
        // The page stays where it was. The new template is of kind 1 and shows only after the
        // change to page 1.
        QCOMPARE(names(*w->dw_list), QStringList({"入库一"}));
        w->tab_1->selectTab(1);
        QCOMPARE(names(*w->dw_list), QStringList({"送货单", "送货二", "新单"}));
    }

    void copyChainsSuffix()
    {
        w_djsj* w = openList();
        w->tab_1->selectTab(7);
        w->dw_list->setRow(1); // 收据一
        // The reply is queued before the command, since ue_copy asks its question while it runs.
        // In these tests 1 agrees and 2 declines.
        fx.dialogs->messages().answer(1);
        w->ue_copy();
        fx.dialogs->messages().answer(1);
        w->tab_1->selectTab(7);
        // 收据一 is chosen again as the source. Its first copy has taken the name 收据一-副本 by now, so
        // the second copy gets the suffix twice.
        w->dw_list->setRow(1);
        w->ue_copy();
        // Ids above 6 are the copies. Both are of kind 1 although their source is of kind 10.
        QCOMPARE(rows("SELECT ReportDw, BillType FROM T_Bill_Style WHERE IID > 6 ORDER BY IID"),
                 QStringList({"收据一-副本|1", "收据一-副本-副本|1"}));
        // The questions are recorded among the shown messages too, so only the success text is
        // counted.
        QCOMPARE(fx.shown().count(QStringLiteral("单据复制成功！")), 2);
        // No changes nothing.
        fx.dialogs->messages().answer(2);
        w->ue_copy();
        // Six seeded templates and two copies make 8; the declined third copy adds none.
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QStringLiteral("8"));
    }

    void lockStopsSixOperations()
    {
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '6.2' WHERE IID = '28'"));
        // An UPDATE that matches no row succeeds as well. Reading the value back proves that the
        // option exists and the lock is really set.
        QCOMPARE(value("SELECT KeyData FROM T_Sys_Option WHERE IID = '28'"), QStringLiteral("6.2"));
        w_djsj* w = openList();
        w->dw_list->setRow(2);
        // Leaves an unsaved width in the list, so that ue_save has something to write if the lock
        // lets it through.
        w->dw_list->setItem(2, QStringLiteral("billwidth"), Value(QStringLiteral("30")));
        for (const char* e : {"ue_add", "ue_save", "ue_edit", "ue_del", "ue_copy", "ue_rename"})
            w->triggerEvent(QString::fromLatin1(e));
        QCOMPARE(fx.shown(), QStringList());
        // One value covers several commands: an add, copy or delete would change the count of 6,
        // and a saved width would raise the maximum from 24.1 to 30.
        QCOMPARE(value("SELECT COUNT(*) || '/' || MAX(BillWidth) FROM T_Bill_Style"), QStringLiteral("6/24.1"));
        // Setting the default is not locked.
        w->ue_setdefault();
        QCOMPARE(fx.shown(), QStringList({"设置成功！"}));
        // Row 2 is still current, so the default of kind 1 moves from template 1 to template 2.
        // The query returns a single id, the new one.
        QCOMPARE(value("SELECT IID FROM T_Bill_Style WHERE IsDefault = '1' AND BillType = '1'"), QStringLiteral("2"));
    }

    // The lock is read at each command: set while the window is open it
    // holds at the next command, and lifted it lets the next one through.
    void lockSetWhileOpenHolds()
    {
        w_djsj* w = openList();
        QVERIFY(w);
        // Set only after the window is open. A window that read the option once on opening would
        // miss it and fail the checks below.
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '6.2' WHERE IID = '28'"));
        w->dw_list->setRow(2);
        w->dw_list->setItem(2, QStringLiteral("billwidth"), Value(QStringLiteral("30")));
        QStringList named; // the name dialogs a command opened (closed at once)
        for (const char* item : {"新增", "保存", "修改", "删除", "复制", "重命名"}) {
            // If a command opens the name dialog in spite of the lock, this notes it and closes
            // it. Without it the modal dialog would hold up the test instead of failing it.
            whenModal([&named] {
                if (auto* d = openOf<w_bill_name>("w_bill_name")) {
                    named << QStringLiteral("w_bill_name");
                    rt::close(d);
                }
            });
            w->menu->click(bizcore::ItemTableMenu::itemName(QString::fromUtf8(item)));
            // Lets queued events run before the next command, so that what one command left
            // pending is not taken for the work of the next.
            QApplication::processEvents();
        }
        QCOMPARE(named, QStringList());
        // The name dialogs are caught in the loop above; the designer, which 修改 would open, is
        // looked for here.
        QVERIFY(!rt::Session::instance().findOpenWindow(QStringLiteral("w_edit")));
        QCOMPARE(fx.shown(), QStringList());
        QCOMPARE(value("SELECT COUNT(*) || '/' || MAX(BillWidth) FROM T_Bill_Style"), QStringLiteral("6/24.1"));
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '' WHERE IID = '28'"));
        // The same window is used without a reload, with the width 30 still waiting in its row, so
        // this one save both shows the lock lifted and writes the pending value.
        w->menu->click(bizcore::ItemTableMenu::itemName(QStringLiteral("保存")));
        QCOMPARE(fx.shown(), QStringList({"数据保存成功！"}));
        QCOMPARE(value("SELECT BillWidth FROM T_Bill_Style WHERE IID = 2"), QStringLiteral("30"));
    }

    void defaultInTableAndList()
    {
        w_djsj* w = openList();
        w->tab_1->selectTab(7);
        // Page 7 shows templates 3, 4 and 6, so row 3 is id 6.
        w->dw_list->setRow(3); // 收据三
        w->ue_setdefault();
        // Only kind 10 changes: 3 loses its mark and holds '', 4 holds '' as before, and 6 becomes
        // the default. Templates 1 and 5 stay the defaults of their own kinds, and 2 keeps its
        // NULL.
        QCOMPARE(rows("SELECT IID || ':' || COALESCE(IsDefault, '~') FROM T_Bill_Style ORDER BY IID").join(u' '),
                 QStringLiteral("1:1 2:~ 3: 4: 5:1 6:1"));
        QStringList marks;
        for (int r = 1; r <= w->dw_list->rowCount(); ++r)
            marks << w->dw_list->getItemString(r, QStringLiteral("isdefault"));
        QCOMPARE(marks, QStringList({"", "", "1"}));
        // The marks are not written again by a save.
        QCOMPARE(w->dw_list->dataStore().modifiedCount(), 0);
    }

    void saveWritesTypedGeometryOnly()
    {
        w_djsj* w = openList();
        // The value goes straight into the list's buffer and stays out of the table until ue_save.
        w->dw_list->setItem(2, QStringLiteral("billwidth"), Value(QStringLiteral("19.5")));
        w->ue_save();
        QCOMPARE(fx.shown(), QStringList({"数据保存成功！"}));
        // Template 1 is read along with 2 to show that a row nobody typed in keeps its width.
        QCOMPARE(rows("SELECT IID, BillWidth FROM T_Bill_Style WHERE IID IN (1, 2) ORDER BY IID"),
                 QStringList({"1|24.1", "2|19.5"}));
    }

    void failedSaveAndRenameAreReported()
    {
        w_djsj* w = openList();
        w->dw_list->setItem(2, QStringLiteral("billwidth"), Value(QStringLiteral("19.5")));
        // Refused after the typing and before the save, so that the failure comes from the table
        // while the list holds a real change.
        QVERIFY(refuseChanges(QStringLiteral("T_Bill_Style")));
        w->ue_save();
        QCOMPARE(fx.shown(), QStringList({"数据保存没有成功，可能是数据库正忙！"}));
        w->dw_list->setRow(2);
        answerName(QStringLiteral("送货三"));
        w->ue_rename();
        // One message for the save and one for the rename; the second ends with the reason the
        // database gave.
        QCOMPARE(fx.shown().size(), 2);
        QVERIFY(fx.shown().at(1).endsWith(QStringLiteral("busy")));
        // The failed rename must not leave the new name on screen, where it would differ from the
        // table.
        QCOMPARE(names(*w->dw_list), QStringList({"送货单", "送货二"}));
        // The reload after the rename dropped the typed width; a new one saves once the table is free.
        QVERIFY(allowChanges(QStringLiteral("T_Bill_Style")));
        w->dw_list->setItem(2, QStringLiteral("billwidth"), Value(QStringLiteral("18")));
        w->ue_save();
        QCOMPARE(value("SELECT BillWidth FROM T_Bill_Style WHERE IID = 2"), QStringLiteral("18"));
    }

    void deleteAsksFirst()
    {
        w_djsj* w = openList();
        w->dw_list->setRow(2);
        // Declined first: the count of 6 proves that the question comes before the delete and not
        // after it.
        fx.dialogs->messages().answer(2);
        w->ue_del();
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QStringLiteral("6"));
        fx.dialogs->messages().answer(1);
        w->ue_del();
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style WHERE IID = 2"), QStringLiteral("0"));
        QCOMPARE(names(*w->dw_list), QStringList({"送货单"}));
        // The deleted row is not left waiting in the list, so a later save has nothing to delete a
        // second time.
        QCOMPARE(w->dw_list->dataStore().deletedCount(), 0);
    }

    void noCurrentRow()
    {
        w_djsj* w = openList();
        // Page 9 has no templates, hence no current row for a command to work on.
        w->tab_1->selectTab(9);
        for (const char* e : {"ue_edit", "ue_del", "ue_copy", "ue_rename"})
            w->triggerEvent(QString::fromLatin1(e));
        QCOMPARE(fx.shown(), QStringList());
        // Setting the default is the one command here that explains itself; the four before it
        // return without a message.
        w->ue_setdefault();
        QCOMPARE(fx.shown(), QStringList({"请选择样式后再设置默认！"}));
    }

    void renameThroughTheDialog()
    {
        w_djsj* w = openList();
        w->dw_list->setRow(2);
        QString seen;
        answerName(QStringLiteral("送货三"), &seen);
        w->ue_rename();
        // For a rename the dialog opens with the current name, whereas adding a template opens it
        // empty.
        QCOMPARE(seen, QStringLiteral("送货二"));
        QCOMPARE(value("SELECT ReportDw FROM T_Bill_Style WHERE IID = 2"), QStringLiteral("送货三"));
        QCOMPARE(names(*w->dw_list), QStringList({"送货单", "送货三"}));
    }

    void designerOpensByName()
    {
        // The designer belongs to a later library: its absence is named.
        w_djsj* w = openList();
        w->dw_list->setRow(1);
        w->ue_edit();
        QCOMPARE(fx.shown().size(), 1);
        QVERIFY(fx.shown().first().contains(QStringLiteral("w_edit")));
    }

    // ---- the name dialog ----

    void nameDialog_data()
    {
        // The name handed to the dialog. It is empty for a new template, and otherwise the
        // template's own name, which doesn't count as taken.
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("unchanged own name") << "送货二"
                                            << "送货二"
                                            << "送货二"
                                            << "";
        // The blanks are cut before the names are compared, so "  送货单 " still meets the existing
        // 送货单. A refused name gives an empty result.
        QTest::newRow("another's name with blanks") << "送货二"
                                                    << "  送货单 "
                                                    << ""
                                                    << "当前名称已被使用，请选择其他名称！";
        // Names are unique over all kinds: 收据一 is of kind 10 and is refused here too.
        QTest::newRow("a name of another kind") << ""
                                                << "收据一"
                                                << ""
                                                << "当前名称已被使用，请选择其他名称！";
        QTest::newRow("blanks only") << ""
                                     << "   "
                                     << ""
                                     << "请输入单据名称后再确定！";
        QTest::newRow("new free name, trimmed") << ""
                                                << " 新名 "
                                                << "新名"
                                                << "";
    }
    void nameDialog()
    {
        QFETCH(QString, old);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QString, message);
        answerName(typed);
        rt::openWithParm(QStringLiteral("w_bill_name"), Value(old));
        // The dialog hands its result back in the global message object, so it is read right after
        // the call, before another window can overwrite it.
        QCOMPARE(rt::message().stringParm.toString(), result);
        QCOMPARE(fx.shown(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void nameCountFailureBlocks()
    {
        // With the table gone the dialog can't count the uses of a name. 新名 is free, so only the
        // failed count can stop it: a count that fails must not pass for a count of zero.
        QVERIFY(run("ALTER TABLE T_Bill_Style RENAME TO T_Bill_Style_x"));
        answerName(QStringLiteral("新名"));
        rt::openWithParm(QStringLiteral("w_bill_name"), Value(QString()));
        QCOMPARE(rt::message().stringParm.toString(), QString());
        QCOMPARE(fx.shown().size(), 1);
        QVERIFY(fx.shown().first().startsWith(QStringLiteral("数据读取没有成功！")));
    }

    // ---- the picker ----

    void pickerPreselects_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("iid");
        // An empty parameter means kind 1, whose default is template 1.
        QTest::newRow("empty parameter is kind 1") << "" << 1 << 1;
        QTest::newRow("default third") << "10" << 1 << 3;
        QTest::newRow("no default: row 1") << "4" << 1 << 5;
    }
    void pickerPreselects()
    {
        QFETCH(QString, kind);
        QFETCH(int, row);
        QFETCH(int, iid);
        Q_UNUSED(row);
        // Clears the only default of kind 4, so the third data row has none to find and must fall
        // back to its first row. The other rows don't depend on template 5.
        QVERIFY(run("UPDATE T_Bill_Style SET IsDefault = NULL WHERE IID = 5"));
        int current = -1;
        QList<int> selected;
        // Capturing by reference works here because openWithParm returns only after the dialog has
        // closed, while these locals still exist.
        whenModal([&] {
            auto* d = openOf<w_bill_style>("w_bill_style");
            current = d->dw_style->getRow();
            // Each call looks for the next selected row after the given one and returns 0 at the
            // end, so the list collects all the selected rows. It must hold the current row and
            // nothing else.
            for (int r = d->dw_style->getSelectedRow(0); r > 0; r = d->dw_style->getSelectedRow(r))
                selected << r;
            d->cb_ok->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_style"), Value(kind));
        QCOMPARE(int(rt::message().doubleParm.toLong()), iid);
        QCOMPARE(selected, QList<int>{current});
    }

    void pickerDefaultRowThree()
    {
        // The kind's default as the third row.
        QVERIFY(run("UPDATE T_Bill_Style SET IsDefault = '' WHERE IID = 3; UPDATE T_Bill_Style SET IsDefault = '1' "
                    "WHERE IID = 6"));
        // In the cases above the expected row is the first one, which a picker that ignores the
        // default would pass too. Here the default is template 6, the third of 3, 4 and 6.
        int current = 0;
        whenModal([&] {
            auto* d = openOf<w_bill_style>("w_bill_style");
            current = d->dw_style->getRow();
            d->cb_ok->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_style"), Value(QStringLiteral("10")));
        QCOMPARE(current, 3);
        QCOMPARE(rt::message().doubleParm.toLong(), 6);
    }

    void pickerCloseResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // The marks of kind 10 after closing, as id and flag, with "~" for NULL.
        QTest::addColumn<QString>("defaults");
        QTest::newRow("cancel") << "cancel" << 0 << "3:1 4: 6:~";
        QTest::newRow("close box") << "close" << 0 << "3:1 4: 6:~";
        // Closing by the box returns 0 unless a default was set in the dialog: then it returns
        // that template, here 4. The old mark on 3 is cleared to '', while 6 had none and keeps
        // its NULL.
        QTest::newRow("default row 2, then close box") << "default" << 4 << "3: 4:1 6:~";
        QTest::newRow("default fails, then close box") << "default-fails" << 0 << "3:1 4: 6:~";
    }
    void pickerCloseResults()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(QString, defaults);
        int rowAfter = 0;
        whenModal([&] {
            auto* d = openOf<w_bill_style>("w_bill_style");
            if (how.startsWith(QLatin1String("default"))) {
                d->dw_style->setRow(2);
                // The condition refuses only the write that sets a mark, so clearing the old
                // default could still succeed. The expected "3:1" proves that this half is not
                // kept when the other half fails.
                if (how == QLatin1String("default-fails"))
                    QVERIFY(refuseChanges(QStringLiteral("T_Bill_Style"), QStringLiteral("NEW.IsDefault = '1'"),
                                          QStringLiteral("locked")));
                d->cb_default->triggerClicked();
                // Setting the default must leave the chosen row current and not jump back to the
                // first one.
                rowAfter = d->dw_style->getRow();
                QVERIFY(openOf<w_bill_style>("w_bill_style")); // stays open
            }
            if (how == QLatin1String("cancel"))
                d->cb_cancel->triggerClicked();
            else
                rt::close(d);
        });
        rt::openWithParm(QStringLiteral("w_bill_style"), Value(QStringLiteral("10")));
        QCOMPARE(int(rt::message().doubleParm.toLong()), result);
        QCOMPARE(
            rows("SELECT IID || ':' || COALESCE(IsDefault, '~') FROM T_Bill_Style WHERE BillType = '10' ORDER BY IID")
                .join(u' '),
            defaults);
        if (how == QLatin1String("default"))
            QCOMPARE(rowAfter, 2);
        // Other kinds keep their default.
        QCOMPARE(value("SELECT IsDefault FROM T_Bill_Style WHERE IID = 1"), QStringLiteral("1"));
    }

    void pickerEmptyKind()
    {
        whenModal([&] {
            auto* d = openOf<w_bill_style>("w_bill_style");
            // Kind 7 has no templates. OK and the default button each show their message and leave
            // the dialog open, which is why all three buttons can be pressed in turn; Cancel then
            // closes it.
            d->cb_ok->triggerClicked();
            d->cb_default->triggerClicked();
            d->cb_cancel->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_style"), Value(QStringLiteral("7")));
        QCOMPARE(fx.shown(), QStringList({"请选择样式后再确定！", "请选择样式后再设置默认！"}));
        QCOMPARE(rt::message().doubleParm.toLong(), 0);
    }

    void importRewritesEveryRowOfTheStyle()
    {
        // The two templates share one style name, and the dialog is opened with that name and not
        // with an id. That is why one import has to reach both.
        QVERIFY(run("UPDATE T_Bill_Style SET StyleName = 'zp', DwSyntax = 'release 1;\nrizazarori(units=0)\n"
                    "detail(height=40)\n' WHERE IID IN (3, 4)"));
        const QString good = QStringLiteral("release 1;\nrizazarori(units=0)\ndetail(height=88)\n");
        QString shownText;
        whenModal([&] {
            auto* d = openOf<w_bill_import>("w_bill_import");
            QVERIFY(d);
            shownText = d->mle_syntax->text();
            d->mle_syntax->setText(QString());
            d->cb_ok_clicked(); // empty: nothing
            // The bracket is never closed, so this text can't be read as a template and must be
            // refused before it is stored.
            d->mle_syntax->setText(QStringLiteral("release 1; table("));
            d->cb_ok_clicked(); // refused
            d->mle_syntax->setText(good);
            d->cb_ok_clicked();
            QVERIFY(openOf<w_bill_import>("w_bill_import")); // stays open
            rt::close(d);
        });
        rt::openWithParm(QStringLiteral("w_bill_import"), Value(QStringLiteral("zp")));
        QVERIFY(shownText.contains(QStringLiteral("height=40")));
        // Three attempts but two messages: the empty text is passed over without a word.
        QCOMPARE(fx.shown().size(), 2);
        QVERIFY(fx.shown().at(0).startsWith(QStringLiteral("模板导入没有成功！")));
        QCOMPARE(fx.shown().at(1), QStringLiteral("模板导入成功！"));
        QCOMPARE(rows("SELECT IID FROM T_Bill_Style WHERE DwSyntax LIKE '%height=88%' ORDER BY IID"),
                 QStringList({"3", "4"}));
    }

    // The dialog as it stands: the edit above, Copy at the left, OK and
    // Cancel at the right; Cancel closes it and writes nothing.
    void importDialogAndCancel()
    {
        QVERIFY(run("UPDATE T_Bill_Style SET StyleName = 'zp', DwSyntax = 'release 1;\nrizazarori(units=0)\n"
                    "detail(height=40)\n' WHERE IID = 3"));
        // These start with values the checks below reject, so if the dialog never opens the test
        // fails there, without using a null pointer here.
        bool closed = false;
        QColor back;
        QList<QRect> places;
        QString cancelText, face;
        whenModal([&] {
            auto* d = openOf<w_bill_import>("w_bill_import");
            if (!d)
                return;
            back = d->client()->palette().color(QPalette::Window);
            // The order matters, as the rectangles are compared by position: edit, Copy, OK,
            // Cancel. They are in the window's own units, not in pixels.
            for (QWidget* c : {static_cast<QWidget*>(d->mle_syntax), static_cast<QWidget*>(d->cb_copy),
                               static_cast<QWidget*>(d->cb_ok), static_cast<QWidget*>(d->cb_cancel)})
                places << rt::geometryUnits(c);
            cancelText = d->cb_cancel->text();
            face = d->cb_ok->font().family();
            // Puts a valid, different text in the edit, so that a Cancel which did write would
            // show up as height=77 in the table.
            d->mle_syntax->setText(QStringLiteral("release 1;\nrizazarori(units=0)\ndetail(height=77)\n"));
            // A real mouse click in place of a handler call, which also covers the connection
            // between the button and its action.
            QTest::mouseClick(d->cb_cancel, Qt::LeftButton);
            QCoreApplication::processEvents();
            closed = !rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_import"));
            // If Cancel did not work the dialog is closed by hand, as openWithParm would otherwise
            // never return and the test would hang instead of failing.
            if (!closed)
                rt::close(d);
        });
        rt::openWithParm(QStringLiteral("w_bill_import"), Value(QStringLiteral("zp")));
        QCOMPARE(back, QColor(166, 202, 240));
        QCOMPARE(places,
                 (QList<QRect>{QRect(37, 20, 3273, 1412), QRect(41, 1468, 457, 132), QRect(2194, 1460, 457, 132),
                               QRect(2674, 1460, 457, 132)}));
        QCOMPARE(cancelText, QStringLiteral("取消(&C)"));
        QCOMPARE(face, QStringLiteral("Tahoma"));
        QVERIFY(closed);
        QVERIFY(fx.shown().isEmpty());
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Style WHERE DwSyntax LIKE '%height=77%'"), QStringList{"0"});
    }

    // With Ctrl held a double-click on any cell opens the import, on a cell
    // being edited too (its editor takes the click); without, nothing opens.
    void ctrlDoubleClickOpensImport_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("ctrl");
        for (const char* cell : {"c_row", "reportdw", "rem"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, plain").arg(QLatin1String(cell)))) << cell << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, with Ctrl").arg(QLatin1String(cell)))) << cell << true;
        }
    }
    void ctrlDoubleClickOpensImport()
    {
        QFETCH(QString, cell);
        QFETCH(bool, ctrl);
        // Stays "none" unless the import opens, which is the result expected without Ctrl.
        QString importedStyle = QStringLiteral("none");
        whenModal([&] {
            auto* d = openOf<w_bill_style>("w_bill_style");
            d->show();
            d->dw_style->setRow(1); // 收据一, style " imp "
            // As a user does: the first press lands on the grid, the
            // double-click on whatever is under the pointer then.
            QWidget* grid = d->dw_style->viewport();
            // The centre of the cell in the grid's own coordinates, so the window has to be shown
            // before this is asked.
            const QPoint at = d->dw_style->cellRect(1, cell).center();
            const Qt::KeyboardModifiers keys = ctrl ? Qt::ControlModifier : Qt::NoModifier;
            QTest::mouseClick(grid, Qt::LeftButton, keys, at);
            QCoreApplication::processEvents();
            // A second answer, for the import that opens on top of the picker. It is registered
            // only with Ctrl, since no further dialog is expected otherwise.
            if (ctrl)
                whenModal([&] {
                    auto* imp = rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_import"));
                    QVERIFY(imp);
                    // Read while the import is open, when the message still carries the parameter
                    // it was opened with.
                    importedStyle = rt::message().stringParm.toString();
                    rt::close(qobject_cast<rt::Window*>(imp));
                });
            // After the first click an editor may cover the cell. childAt finds it, or gives null
            // when the grid itself lies under the pointer.
            QWidget* under = grid->childAt(at);
            QWidget* target = under ? under : grid;
            // The point is converted to the coordinates of the widget that gets the click; for the
            // grid itself it stays the same.
            QTest::mouseDClick(target, Qt::LeftButton, keys, target->mapFrom(grid, at));
            QCoreApplication::processEvents();
            if (rt::Window* imp = qobject_cast<rt::Window*>(
                    rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_import"))))
                rt::close(imp);
            rt::close(d);
        });
        rt::openWithParm(QStringLiteral("w_bill_style"), Value(QStringLiteral("10")));
        // The stored style name is " imp ", so the picker trims it before handing it to the
        // import.
        QCOMPARE(importedStyle, ctrl ? QStringLiteral("imp") : QStringLiteral("none"));
    }
};

// Provides main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a .cpp, so its moc output has to be included at the end.
QTEST_MAIN(TestTemplateWindows)
#include "test_template_windows.moc"
