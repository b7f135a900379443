// The quotation list driven through its events: the days it covers, the
// editor it opens, and deleting the ticked quotations in one unit of work.

#include "business/orders/w_bill_bj_edit.h"
#include "business/orders/w_bill_bj_list.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/orders/quotation_fixture.h"
#include "tests/support/database.h"

#include "runtime/app/session.h"

#include <QApplication>
#include <QtTest>

using quotetest::rows;
using quotetest::run;

// A typical case stores quotations with seed, opens the window with openList, fires the window's
// events directly and then compares both the grid and the tables. Qt Test runs its slots on one
// object, so list outlives a case and cleanup has to reset it. The cases rely on seeded keys
// counting up from 1 in the order of the moments given.
class TestQuotationList : public QObject {
    Q_OBJECT

    quotetest::Fixture fx;
    w_bill_bj_list* list = nullptr;

    // Quotations of keys 1..n, recorded (NDate) at the moments given.
    void seed(const QStringList& recorded)
    {
        for (const QString& at : recorded) {
            auto ls = quotetest::lines({{"P1", "苹果", "2", "3"}});
            const auto saved = fx.save(quotetest::head("C1", "甲"), *ls);
            QVERIFY2(saved.ok, qPrintable(saved.message));
            // The list filters by NDate, so the moment is put there right after the save, on the
            // row whose key the save returned.
            QVERIFY(run(QStringLiteral("UPDATE T_Bill_Bj SET NDate = '%1' WHERE IID = %2").arg(at).arg(saved.iid)));
        }
        // Committed so that a later rollback, as in the case of the refused delete, cannot take
        // the seeded quotations with it.
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void openList()
    {
        list = rt::open(QStringLiteral("w_bill_bj_list")).as<w_bill_bj_list>();
        QVERIFY(list);
        // Work that opening has queued runs here, before a case reads the grid.
        QApplication::processEvents();
    }
    QList<int> keys() const
    {
        // Rows count from 1, and the keys come in display order, so a comparison with this list
        // checks the sorting as well as the contents.
        QList<int> out;
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            out << int(list->dw_bill->getItem(r, QStringLiteral("iid")).toLong());
        return out;
    }
    void tick(int iid) const
    {
        // Ticks by key, not by row number, and leaves the current row where it is. A key that is
        // not in the grid ticks nothing.
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            if (list->dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid)
                list->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
    }
    QStringList messages() const { return fx.dialogs->messages().texts(); }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        gs_menuname = QStringLiteral("报价单管理");
    }
    void cleanup()
    {
        // The window may already be gone when a case ends, so the handle is asked before closing.
        // The window goes and the pending events run before the fixture is torn down, so no window
        // is left working on a closed database.
        if (list && rt::WindowRef(list).isValid())
            rt::close(list);
        list = nullptr;
        QApplication::processEvents();
        gs_menuname.clear();
        fx.tearDown();
    }

    // From the first of the working month to today, by the day recorded.
    void opensOnTheWorkingMonth()
    {
        // Two moments lie one second outside the range and two exactly on its ends. With 20 March
        // as the working day, key 1 (28 February 23:59:59) and key 4 (21 March 00:00:00) drop out,
        // which leaves 2 and 3.
        seed({"2026-02-28 23:59:59", "2026-03-01 00:00:00", "2026-03-20 23:59:59", "2026-03-21 00:00:00"});
        openList();
        QCOMPARE(list->title(), QStringLiteral("报价单管理"));
        QCOMPARE(list->dp_start->value().toDateTime().date(), QDate(2026, 3, 1));
        QCOMPARE(list->dp_end->value().toDateTime().date(), QDate(2026, 3, 20));
        QCOMPARE(keys(), (QList<int>{2, 3}));
        QCOMPARE(list->st_1->text(), QStringLiteral("开单日期："));
    }

    void bounds_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("expected");
        // Both pickers stand on 10 March. Keys 2 and 3 are the first and the last second of that
        // day, while 1 and 4 miss it by one second on either side.
        QTest::newRow("one day, both ends") << QDate(2026, 3, 10) << QDate(2026, 3, 10) << QList<int>{2, 3};
        QTest::newRow("the day before") << QDate(2026, 3, 9) << QDate(2026, 3, 9) << QList<int>{1};
        // A reversed range gives an empty list; the two ends are not swapped.
        QTest::newRow("start after end") << QDate(2026, 3, 11) << QDate(2026, 3, 10) << QList<int>{};
        // BillDate is set to 15 January on all four quotations, so a January range would find them
        // if that column were used. It finds none, because NDate is still in March.
        QTest::newRow("the quotation date plays no part") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QList<int>{};
    }
    void bounds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        seed({"2026-03-09 23:59:59", "2026-03-10 00:00:00", "2026-03-10 23:59:59", "2026-03-11 00:00:00"});
        QVERIFY(run("UPDATE T_Bill_Bj SET BillDate = '2026-01-15 00:00:00'"));
        QCOMPARE(rt::sqlca().commit(), 0);
        openList();
        // The times of day are chosen to do harm if they counted: a start of 15:00 would lose the
        // quotation of 00:00:00, and an end of 01:00 the one of 23:59:59. Only the dates may
        // matter.
        list->dp_start->setValue(rt::Value(QDateTime(from, QTime(15, 0))));
        list->dp_end->setValue(rt::Value(QDateTime(to, QTime(1, 0))));
        QTest::mouseClick(list->pb_find, Qt::LeftButton);
        QTEST(keys(), "expected");
    }

    // The row number stays over a refresh; a click on the heading sorts nothing.
    void refreshKeepsTheRowAndHeadingsDoNotSort()
    {
        seed({"2026-03-02 10:00:00", "2026-03-03 10:00:00", "2026-03-04 10:00:00"});
        openList();
        // The leading 0 makes the number of key 3 sort before those starting with Bj, so a refresh
        // has to bring a different order: 3, 1, 2.
        QVERIFY(run("UPDATE T_Bill_Bj SET BillNO = '0' || BillNO WHERE IID = 3"));
        QCOMPARE(rt::sqlca().commit(), 0);
        list->dw_bill->setRow(2);
        list->ue_refresh();
        QCOMPARE(keys(), (QList<int>{3, 1, 2})); // by number
        // What is kept is the row number, not the quotation: row 2 held key 2 before the refresh
        // and holds key 1 after it.
        QCOMPARE(list->dw_bill->getRow(), 2);
        QVERIFY(list->dw_bill->isSelected(2));
        // The third argument is the row, 0 for a click on a heading; the last one names the object
        // clicked.
        list->dw_bill->triggerEvent("clicked", {0, 0, 0, QStringLiteral("custname_t")});
        QCOMPARE(keys(), (QList<int>{3, 1, 2}));
    }

    void deleteWithoutTheRight()
    {
        seed({"2026-03-02 10:00:00"});
        openList();
        // The user is changed after the window has opened, so the right has to be looked up when
        // the delete is asked for. The single message shows that the refusal comes before the
        // question.
        gs_userid = QStringLiteral("zs");
        tick(1);
        list->ue_del();
        QCOMPARE(messages(), QStringList{"您没有删除权限，请联系管理员授权！"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Bj"), QStringList{"1"});
    }

    // Nothing ticked: the highlighted quotation, the one the question names,
    // after the question; with no row either, a word and nothing deleted.
    void deleteNoneTicked_data()
    {
        QTest::addColumn<int>("row"); // 0: an empty list
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("yes") << 2 << 1 << QStringList{"您确定要删除当前单据吗？"};
        QTest::newRow("no") << 2 << 2 << QStringList{"您确定要删除当前单据吗？"};
        // The answer 1 stands ready here too, but must have no effect: the text shown is a notice,
        // not a question.
        QTest::newRow("no row") << 0 << 1 << QStringList{"请先选择要删除的单据！"};
    }
    void deleteNoneTicked()
    {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        seed({"2026-03-02 10:00:00", "2026-03-03 10:00:00"});
        openList();
        if (row)
            list->dw_bill->setRow(row);
        else
            list->dw_bill->reset();
        // Read before the delete, because the refresh after it removes the row from the grid. With
        // the reset grid there is no row to read from, although both quotations are still in the
        // table.
        const QString gone = row ? list->dw_bill->getItemString(row, QStringLiteral("iid")) : QString();
        // The answer has to be set before ue_del, which puts its question while it runs; 1 is yes
        // and 2 is no.
        fx.dialogs->messages().answer(answer);
        list->ue_del();
        QCOMPARE(messages(), shown);
        QStringList expected = {"1", "2"};
        if (answer == 1 && row)
            expected.removeAll(gone);
        QCOMPARE(rows("SELECT IID FROM T_Bill_Bj ORDER BY IID"), expected);
    }

    void deleteAnsweredNo()
    {
        seed({"2026-03-02 10:00:00"});
        openList();
        tick(1);
        fx.dialogs->messages().answer(2);
        list->ue_del();
        QCOMPARE(messages(), QStringList{"您确定要删除当前单据吗？"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Bj"), QStringList{"1"});
    }

    // The ticked ones go, wherever the current row is; printed ones too; no log.
    void deleteThreeTicked()
    {
        seed({"2026-03-02 10:00:00", "2026-03-03 10:00:00", "2026-03-04 10:00:00", "2026-03-05 10:00:00"});
        QVERIFY(run("UPDATE T_Bill_Bj SET IsPrint = '1' WHERE IID = 3"));
        QCOMPARE(rt::sqlca().commit(), 0);
        openList();
        // Taken once the window is open, so that a difference afterwards can only come from the
        // delete.
        const QStringList logs = rows("SELECT * FROM T_Sys_Log ORDER BY RowKey");
        for (int iid : {1, 3, 4})
            tick(iid);
        // The current row is the one quotation left unticked. It has to survive, since ticks take
        // precedence over the highlighted row.
        list->dw_bill->setRow(2);
        fx.dialogs->messages().answer(1);
        list->ue_del();
        QCOMPARE(messages(), QStringList{"您确定要删除当前单据吗？"});
        QCOMPARE(rows("SELECT IID FROM T_Bill_Bj"), QStringList{"2"});
        // Detail lines hang on the quotation by BillNO. If lines of a deleted quotation stayed
        // behind, the left side would list more numbers than the one remaining head.
        QCOMPARE(rows("SELECT DISTINCT BillNO FROM T_BillBjDetail"), rows("SELECT BillNO FROM T_Bill_Bj"));
        QCOMPARE(rows("SELECT * FROM T_Sys_Log ORDER BY RowKey"), logs);
        QCOMPARE(keys(), QList<int>{2}); // refreshed
    }

    void deleteFailureAtTheSecondKeepsAll()
    {
        seed({"2026-03-02 10:00:00", "2026-03-03 10:00:00", "2026-03-04 10:00:00"});
        openList();
        const QStringList heads = rows("SELECT * FROM T_Bill_Bj ORDER BY IID");
        const QStringList details = rows("SELECT * FROM T_BillBjDetail ORDER BY IID");
        const QString second = rows("SELECT BillNO FROM T_Bill_Bj WHERE IID = 2").value(0);
        // The trigger refuses the detail lines of the second quotation. The first one, ahead of it
        // in the list, can be deleted without complaint, so it is still there afterwards only if
        // the whole unit of work is rolled back.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail",
                                           "BEFORE DELETE ON T_BillBjDetail WHEN OLD.BillNO = '" + second + "'",
                                           "refused"));
        // Without this commit the rollback under test could undo the trigger as well.
        QCOMPARE(rt::sqlca().commit(), 0);
        for (int iid : {1, 2, 3})
            tick(iid);
        fx.dialogs->messages().answer(1);
        list->ue_del();
        QCOMPARE(messages().size(), 2);
        QVERIFY2(messages().at(1).startsWith(QStringLiteral("删除报价单没有成功！"))
                     && messages().at(1).contains(QStringLiteral("refused")),
                 qPrintable(messages().at(1)));
        QCOMPARE(rows("SELECT * FROM T_Bill_Bj ORDER BY IID"), heads);
        QCOMPARE(rows("SELECT * FROM T_BillBjDetail ORDER BY IID"), details);
        for (int r = 1; r <= 3; ++r) // not refreshed: the ticks stay
            QCOMPARE(list->dw_bill->getItemString(r, "checkit"), QStringLiteral("1"));
    }

    // View opens the current row's quotation by its IID, new an empty one.
    void viewAndNewOpenTheEditor()
    {
        seed({"2026-03-02 10:00:00", "2026-03-03 10:00:00"});
        openList();
        list->dw_bill->setRow(2);
        list->ue_view();
        auto* shown = qobject_cast<w_bill_bj_edit*>(rt::Session::instance().findOpenWindow("w_bill_bj_edit"));
        QVERIFY(shown);
        QCOMPARE(shown->sle_iid->text(), QStringLiteral("2"));
        QCOMPARE(shown->ii_show, 1);
        list->ue_new();
        auto* fresh = qobject_cast<w_bill_bj_edit*>(rt::Session::instance().findOpenWindow("w_bill_bj_edit"));
        // Two editors are open at once: new must not reuse the one that shows quotation 2.
        QVERIFY(fresh && fresh != shown);
        QCOMPARE(fresh->ii_show, 0);
        // The number is Bj, year and month, then a four-digit counter. The two seeded quotations
        // took 0001 and 0002, so the next is 0003.
        QCOMPARE(fresh->sle_showno->text(), QStringLiteral("Bj2026030003"));
        // Both editors are closed here because cleanup closes just the list.
        rt::close(fresh);
        rt::close(shown);
        QApplication::processEvents();
    }

    // A quotation saved in an editor the list opened shows at once.
    void savedInItsEditorShows()
    {
        seed({"2026-03-02 10:00:00"});
        openList();
        QCOMPARE(keys(), QList<int>{1});
        list->ue_new();
        auto* fresh = qobject_cast<w_bill_bj_edit*>(rt::Session::instance().findOpenWindow("w_bill_bj_edit"));
        QVERIFY(fresh);
        fresh->sle_cust->setText(QStringLiteral("C1"));
        fresh->sle_custname->setText(QStringLiteral("甲"));
        fresh->dw_det->insertRow(0);
        fresh->dw_det->setItem(1, QStringLiteral("productid"), QStringLiteral("P1"));
        fresh->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral("苹果"));
        fresh->triggerEvent(QStringLiteral("ue_save"));
        QCOMPARE(messages().last(), QStringLiteral("报价单保存成功！"));
        // No ue_refresh is called in this case; the save in the editor has to bring the list up to
        // date by itself.
        QCOMPARE(keys(), (QList<int>{1, 2}));
        rt::close(fresh);
        QApplication::processEvents();
    }

    // Centred at its normal size; a double click on a row opens nothing.
    void centredAndNoDoubleClick()
    {
        seed({"2026-03-02 10:00:00"});
        openList();
        QVERIFY(!(list->windowState() & Qt::WindowMaximized));
        const int before = rt::Session::instance().openWindows().size();
        // Row 1 is passed, so this is a double click on a real quotation. Comparing the number of
        // open windows catches a window of whatever class.
        list->dw_bill->triggerEvent("doubleclicked", {0, 0, 1, QStringLiteral("billno")});
        QCOMPARE(rt::Session::instance().openWindows().size(), before);
    }

    void viewWithoutARowOpensNothing()
    {
        // Nothing is seeded, so the list opens empty and has no current row to view.
        openList();
        const int before = rt::Session::instance().openWindows().size();
        list->ue_view();
        QCOMPARE(rt::Session::instance().openWindows().size(), before);
    }
};

QTEST_MAIN(TestQuotationList)
#include "test_w_bill_bj_list.moc"
