/*
 * Drives the stock movement window w_store_acc over a small set of documents and checks the lines
 * it lists, their signs and totals, the product search and the delete event. Each test builds its
 * own Installation, runs kMoves into it and only then opens the window, so no database rows pass
 * from one test to the next. The session and the globals are shared, and cleanup resets them. The
 * expected lists and totals follow from the amounts in kMoves: whoever changes one there must work
 * out the others again.
 */
#include "business/stock/w_store_acc.h"
#include "client/globals.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/scripted_dialogs.h"

using clienttest::Installation;

namespace {

// Every kind for P1, and lines of P10 that a product test must not catch.
const char* kMoves =
    "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
    "('00069901', '0006', '仓库', 'A', 'A'), ('00069902', '0006', '仓库', 'B', 'B');"
    "INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (1, 'P1', '一'), (2, 'P10', '十');"
    "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, SuppName, Amount, InPrice) VALUES "
    "(1, 'I1', '2026-01-01 08:00:00', 'P1', '一', 'A', '甲', 10, 2), (2, 'I2', '2026-01-02 08:00:00', 'P1', '一', 'A', '甲', -3, 2), "
    "(3, 'I3', '2026-01-03 08:00:00', 'P1', '一', 'A', '甲', 0, 2), (4, 'I4', '2026-01-03 09:00:00', 'P10', '十', 'A', '甲', 7, 1);"
    "INSERT INTO T_BillDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, CustName, Amount, InPrice, IsCancel) VALUES "
    "(1, 'N1', '2026-01-04 08:00:00', 'P1', '一', 'A', '乙', 4, 2, 0), (2, 'N2', '2026-01-05 08:00:00', 'P1', '一', 'A', '乙', 9, 2, 1);"
    "INSERT INTO T_BillDbDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Drck, Amount, InPrice) VALUES "
    "(1, 'D1', '2026-01-06 08:00:00', 'P1', '一', 'A', 'B', 2, 2);"
    "INSERT INTO T_BillSyDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Drck, Amount, InPrice) VALUES "
    "(1, 'S1', '2026-01-07 08:00:00', 'P1', '一', 'A', '报损', -1, 2), (2, 'S2', '2026-01-08 08:00:00', 'P1', '一', 'B', '报溢', 1, 2);"
    "INSERT INTO T_BillPdDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Amount, InPrice) VALUES "
    "(1, 'P1', '2026-01-09 08:00:00', 'P1', '一', 'A', 5, 2), (2, 'P2', '2026-01-10 08:00:00', 'P1', '一', 'B', -2, 2)";

// Gives each row as "billno rem ck amount" in row order, so a comparison with a list also pins the
// sorting. The short form of the amount keeps decimals out of the expected texts: "JHI1 进货 A 10".
QStringList lines(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "billno") + " " + dw->getItemString(r, "rem") + " " + dw->getItemString(r, "ck")
                + " " + dw->getItemDecimal(r, "amount").toShortString();
    return out;
}

} // namespace

class TestWStoreAcc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Runs after every data row, a failed one too. deleteWritesNothing leaves its user in
    // gs_userid, and without the reset a later row would open its window as that user.
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
        gs_userid.clear();
    }

    // The sign depends on the kind of document. A sale stored as 4 is listed as -4, while
    // purchases, losses and counts keep their stored sign. One transfer of 2 gives two lines, -2
    // for its Ck and 2 for its Drck. I3 with amount 0 and the cancelled N2 appear in none of the
    // lists.
    void kindsAndSigns_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("total");
        // 10 - 3 - 4 - 2 + 2 - 1 + 1 + 5 - 2 = 6; the two halves of the transfer cancel out over
        // all stores.
        QTest::newRow("全部") << "全部" << QStringList{"JHI1 进货 A 10", "THI2 退货 A -3", "XSN1 销售 A -4",
                                                       "DBD1 调出 A -2", "DBD1 调入 B 2",  "BSS1 报损 A -1",
                                                       "BSS2 报溢 B 1",  "PDP1 盘点 A 5",  "PDP2 盘点 B -2"}
                              << "6.000000";
        // Only the outgoing half of the transfer belongs to A: 10 - 3 - 4 - 2 - 1 + 5 = 5.
        QTest::newRow("A") << "A" << QStringList{"JHI1 进货 A 10", "THI2 退货 A -3", "XSN1 销售 A -4",
                                                 "DBD1 调出 A -2", "BSS1 报损 A -1", "PDP1 盘点 A 5"}
                           << "5.000000";
        // B gets the incoming half: 2 + 1 - 2 = 1.
        QTest::newRow("B") << "B" << QStringList{"DBD1 调入 B 2", "BSS2 报溢 B 1", "PDP2 盘点 B -2"} << "1.000000";
    }
    void kindsAndSigns()
    {
        QFETCH(QString, store);
        QFETCH(QStringList, expected);
        QFETCH(QString, total);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kMoves));
        auto* w = rt::open("w_store_acc").as<w_store_acc>();
        QVERIFY(w);
        // Store and product have to be in place before ue_Refresh, because the list it leaves is
        // the one compared.
        w->ddplb_ck->selectItem(store);
        w->sle_pid->setText("P1");
        w->triggerEvent("ue_Refresh");
        QCOMPARE(lines(w->dw_bill), expected);
        // The sum comes from the DataWindow's own expression over all rows and is compared as
        // text, so the six decimals are part of the expected value.
        QCOMPARE(w->dw_bill->describe("evaluate('sum(amount for all)', 1)"), total);
        if (store == "全部") {
            // Without a product every product is listed, P10 too.
            w->sle_pid->clear();
            w->triggerEvent("ue_Refresh");
            // Nine lines of P1 and the one of P10 make 10. The zero and the cancelled document
            // stay out without a product filter too.
            QCOMPARE(w->dw_bill->rowCount(), expected.size() + 1);
            w->show();
            QCoreApplication::processEvents();
            // A picture is saved only when TARVO_SCREENS names a folder; an ordinary run writes
            // none.
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty())
                w->grab().save(out + "/w_store_acc.png");
        }
    }

    // The product search: a code from its start, a name or pinyin code
    // anywhere, not the 规格; none found empties both boxes, and
    // an emptied box drops the chosen product.
    void productSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pid");
        QTest::newRow("code from its start") << "P10"
                                             << "十"
                                             << "P10";
        // "10" occurs in P10 but not at its start, so the code does not match.
        QTest::newRow("code inside misses") << "10"
                                            << ""
                                            << "";
        QTest::newRow("name anywhere") << "十"
                                       << "十"
                                       << "P10";
        // The test writes 粗 into GG of P1, so a search that looked there would find a product and
        // fail this row.
        QTest::newRow("规格 not searched") << "粗"
                                                    << ""
                                                    << "";
    }
    void productSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, pid);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kMoves));
        QVERIFY(db.exec("UPDATE T_Product SET GG = '粗' WHERE ProductID = 'P1'"));
        auto* w = rt::open("w_store_acc").as<w_store_acc>();
        QVERIFY(w);
        // A product is already chosen, so a miss has something to empty and a hit must replace P1
        // with P10.
        w->sle_pid->setText(QStringLiteral("P1"));
        w->sle_name->setText(typed);
        // Key 13 is Enter, which runs the search on the typed text.
        w->sle_name->onKey(13, 0);
        QCOMPARE(w->sle_name->text(), name);
        QCOMPARE(w->sle_pid->text(), pid);
        // After a miss sle_pid is empty already, so emptying the name could show nothing there.
        if (!pid.isEmpty()) {
            w->sle_name->setText(QString());
            w->sle_name->onModified();
            QCOMPARE(w->sle_pid->text(), QString());
        }
    }

    // Both stock windows' search boxes select their text on taking the focus.
    void searchBoxSelectsOnFocus()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kMoves));
        for (const char* name : {"w_store_acc", "w_store"}) {
            // Both windows are handled as plain rt::Window and their controls found by object
            // name, so one loop serves two classes.
            auto* w = rt::open(QString::fromLatin1(name)).as<rt::Window>();
            QVERIFY(w);
            w->show();
            w->activateWindow();
            // Qt delivers focus events only within the active window, hence the wait.
            QVERIFY(QTest::qWaitForWindowActive(w));
            auto* box = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_name"));
            auto* grid = w->findChild<rt::DataWindow*>(QStringLiteral("dw_bill"));
            QVERIFY(box && grid);
            box->setText(QStringLiteral("苹果汁"));
            // The grid takes the focus first, so that the box really gains it in the next step and
            // gets its focus event.
            grid->setFocus(Qt::OtherFocusReason);
            box->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QCOMPARE(box->selectedText(), QStringLiteral("苹果汁"));
            rt::close(w);
        }
    }

    void deleteWritesNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        // The answer 1 lies ready but no question is asked: the refusal is the only message.
        QTest::newRow("no right") << "u1" << 1 << QStringList{"您没有删除权限，请联系管理员授权！"};
        // Answer 2 declines and answer 1 agrees; the rows and tables must come out the same for
        // both.
        QTest::newRow("admin, no") << "admin" << 2 << QStringList{"您确定要删除当前单据吗？"};
        QTest::newRow("admin, yes") << "admin" << 1 << QStringList{"您确定要删除当前单据吗？"};
    }
    void deleteWritesNothing()
    {
        QFETCH(QString, user);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kMoves));
        gs_userid = user;
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_store_acc").as<w_store_acc>();
        QVERIFY(w);
        const int before = w->dw_bill->rowCount();
        // The answer must be set beforehand, because the box opens and is answered inside
        // triggerEvent.
        dialogs.messages().answer(answer);
        w->dw_bill->setRow(1);
        w->triggerEvent("ue_Del");
        w->triggerEvent("ue_Price"); // not declared here: nothing
        QCOMPARE(dialogs.messages().texts(), messages);
        QCOMPARE(w->dw_bill->rowCount(), before);
        // Four purchase rows and two sale rows of kMoves make 6, counting the zero and the
        // cancelled one that the window does not list.
        QCOMPARE(
            db.value("SELECT (SELECT COUNT(*) FROM T_BillInDetail) + (SELECT COUNT(*) FROM T_BillDetail)").toLong(), 6);
    }
};

QTEST_MAIN(TestWStoreAcc)
#include "test_w_store_acc.moc"
