// The stock documents' store, without a window: numbers, the checks of a
// transfer save, stock of both stores before and after, failures that leave
// the stored copy whole, the demo transfers, and two processes saving at
// once.

#include "business/documents/number_service.h"
#include "business/masterdata/product_save.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/database.h"

#include <QProcess>

using bizcore::StockKind;
using bizcore::StoreOutcome;
using stockdoctest::kFrom;
using stockdoctest::kThird;
using stockdoctest::kTo;
using stockdoctest::lines;
using stockdoctest::rows;
using stockdoctest::run;
using stockdoctest::transfer;

namespace {

// Saves as a transfer; the one other kind saved in these tests, the overflow, calls
// saveStockDocument directly.
StoreOutcome save(const bizcore::StockDocument& d) { return saveStockDocument(StockKind::transfer(), d); }

// Every table a transfer save touches, in key order.
QStringList everything()
{
    // The snapshot taken before a save that must fail and compared after it. Each table's name
    // goes in ahead of its rows, so a difference shows which table changed. Keys are part of the
    // rows, so even a row deleted and written again with a new key counts as a change.
    QStringList all;
    for (const char* t : {"T_BillDb", "T_BillDbDetail", "T_Store", "T_Sys_Log"})
        all << QString::fromLatin1(t) << rows(QStringLiteral("SELECT * FROM %1 ORDER BY IID").arg(QLatin1String(t)));
    return all;
}

// A child process: saves `count` transfers of one line each, then prints "ok".
int saver(const QString& db, int count)
{
    // Exit code 2 means the process never got as far as saving, 1 that a save was refused.
    if (!stocktest::loadBizcore() || rt::sqlca().connect(db) != 0)
        return 2;
    // The child runs no fixture, so it sets the user and the working period itself before the
    // first save.
    gs_username = QStringLiteral("saver");
    gv_year = 2017;
    gv_month = 12;
    for (int i = 0; i < count; ++i) {
        // A document refers to its lines by pointer, so ls has to live until the save of this turn
        // is done.
        auto ls = lines({{"P1", "1"}});
        bizcore::StockDocument d = transfer(*ls);
        const StoreOutcome o = save(d);
        // The first failure ends the run. Its message goes to stderr, which the parent shows with
        // the exit code.
        if (!o.ok) {
            fprintf(stderr, "%s\n", qPrintable(o.message));
            return 1;
        }
    }
    printf("ok\n");
    return 0;
}

} // namespace

// Tests of the store against a real database file, which fx owns. Qt Test calls init and cleanup
// around each test function and each of its data rows, so what one case writes is not there for
// the next. Expected dates and numbers rest on the fixture's clock, which starts at 2017-12-08
// 10:00:00.
class TestStockDocuments : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // The month's serial: one above the largest of the clock's month as a
    // number, whatever the working period; a full serial gets a digit wider.
    void numbers_data()
    {
        QTest::addColumn<QString>("stored"); // BillNO of T_BillDb rows, "," between
        QTest::addColumn<int>("workingMonth");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty month") << "" << 12 << "2017120001";
        // The largest number is inserted first, so taking the last row's number instead would give
        // 0008.
        QTest::newRow("0041 -> 0042") << "2017120041,2017120007" << 12 << "2017120042";
        QTest::newRow("another month's") << "2017110099" << 12 << "2017120001";
        // The serial is appended to year and month without a fixed width: 201712 and 10000 give
        // eleven digits.
        QTest::newRow("9999 -> 10000") << "2017129999" << 12 << "20171210000";
        // Compared as text, 2017129999 is above 20171210000 and the next number would be 10000
        // again. Comparing as numbers finds 10000 and goes on to 10001.
        QTest::newRow("past 10000") << "2017129999,20171210000" << 12 << "20171210001";
        // The clock is in December, so the number starts with 201712, while the row is filed under
        // month 3.
        QTest::newRow("working period is not the calendar's") << "2017120005" << 3 << "2017120006";
    }
    void numbers()
    {
        QFETCH(QString, stored);
        QFETCH(int, workingMonth);
        QFETCH(QString, next);
        // The rows put in by hand get keys from 101 up. They are all filed under month 1, so only
        // the number itself can tell which month's series they belong to.
        int iid = 100;
        for (const QString& no : stored.split(u',', Qt::SkipEmptyParts))
            QVERIFY(run(QStringLiteral("INSERT INTO T_BillDb (IID, BillNO, ShowNO, NYear, NMonth) VALUES (%1, '%2', "
                                       "'DB%2', 2017, 1)")
                            .arg(++iid)
                            .arg(no)));
        // Set before the document is built, so that it is saved under this working month.
        gv_month = workingMonth;
        QVERIFY(fx.stockIn(kFrom, "P1", "5"));
        auto ls = lines({{"P1", "1"}});
        const StoreOutcome o = save(transfer(*ls));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.billNo, next);
        QCOMPARE(o.showNo, QStringLiteral("DB") + next);
        // The quarter follows the working month by whole-number division: month 12 gives 14 / 3 =
        // 4, month 3 gives 5 / 3 = 1.
        QCOMPARE(
            rows("SELECT NYear, NMonth, Jd, ShowNO FROM T_BillDb WHERE BillNO = ?", {next}),
            QStringList{QStringLiteral("2017|%1|%2|DB%3").arg(workingMonth).arg((workingMonth + 2) / 3).arg(next)});
    }

    // The product editor's stocktaking numbers and the stocktaking rule are one series.
    void stocktakingNumbersAreOneSeries()
    {
        // The day comes from the program's clock, not the computer's, which is why the expected
        // year and month can be fixed.
        const QDate day = rt::now().date();
        QCOMPARE(bizcore::ProductSave::stocktakingNumber(day), QStringLiteral("2017120001"));
        // One row in the table has to move both ways of numbering on to 0002.
        QVERIFY(run("INSERT INTO T_BillPd (IID, BillNO, ShowNO) VALUES (1, '2017120001', 'PD2017120001')"));
        const bizcore::ProposedNumber p = bizcore::NumberService::propose(StockKind::stocktaking().numbers, day);
        QCOMPARE(p.billNo, QStringLiteral("2017120002"));
        QCOMPARE(p.showNo, QStringLiteral("PD2017120002"));
        // Still 0002 after the proposal above: proposing a number does not use it up, only a
        // stored row does.
        QCOMPARE(bizcore::ProductSave::stocktakingNumber(day), QStringLiteral("2017120002"));
    }

    void saveChecks_data()
    {
        // Batch comes third here but fourth in the lines below; the test body reorders each into
        // what its helper takes.
        QTest::addColumn<QString>("stock"); // store:product:batch:amount, "," between
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("lines");   // product:amount:batch, "," between
        QTest::addColumn<QString>("message"); // "" saves
        QTest::addColumn<int>("marked");
        const QString to = kTo;
        // Each line fits alone, the sum 6 + 6 = 12 does not. The marked row is the one at which
        // the sum passes 10.
        QTest::newRow("stock 10, 6 and 6") << "产品库:P1::10" << to << "P1:6:,P1:6:"
                                           << "【钢管】库存为10，不够进行调拔！" << 2;
        QTest::newRow("stock 10, 10") << "产品库:P1::10" << to << "P1:10:"
                                      << "" << 0;
        QTest::newRow("stock 10, 4 and 6") << "产品库:P1::10" << to << "P1:4:,P1:6:"
                                           << "" << 0;
        QTest::newRow("no stock row") << "" << to << "P1:1:"
                                      << "【钢管】库存为0，不够进行调拔！" << 1;
        // The product has 11 in all and 8 are asked for, but B2 holds 1 and gives 2, so the test
        // has to go by batch.
        QTest::newRow("batches apart") << "产品库:P1:B1:10,产品库:P1:B2:1" << to << "P1:6:B1,P1:2:B2"
                                       << "【钢管】库存为1，不够进行调拔！" << 2;
        QTest::newRow("batch case") << "产品库:P1:B1:10" << to << "P1:6:b1"
                                    << "" << 0;
        // The 10 are in a store that is neither sender nor receiver here, so they must not count.
        QTest::newRow("another store's stock") << "二号库:P1::10" << kThird << "P1:1:"
                                               << "【钢管】库存为0，不够进行调拔！" << 1;
        // A line that moves nothing passes without a stock row; the same goes for a line with no
        // quantity below.
        QTest::newRow("quantity 0") << "" << to << "P1:0:"
                                    << "" << 0;
        QTest::newRow("no quantity") << "" << to << "P1::"
                                     << "" << 0;
        // P2 has no stock at all, yet the message is about the sign, not about the stock.
        QTest::newRow("quantity -1") << "产品库:P1::10" << to << "P1:1:,P2:-1:"
                                     << "数量不能为负数！" << 2;
        // Refusals about the document's head mark row 0, as no line is at fault.
        QTest::newRow("no receiving store") << "产品库:P1::10"
                                            << ""
                                            << "P1:1:"
                                            << "收货仓库不能为空！" << 0;
        QTest::newRow("same store") << "产品库:P1::10" << kFrom << "P1:1:"
                                    << "收货仓库不能与发货仓库相同！" << 0;
        // "~" stands for a line without a product code and is turned into a null string by the
        // test body.
        QTest::newRow("no product code") << "产品库:P1::10" << to << "P1:1:,~:1:"
                                         << "请输入产品名称后再进行保存！" << 2;
        // More keys than one read takes: each batch holds its number, and
        // the short one is found past the first read.
        QStringList many, enough, short131;
        // Batch i holds i and is asked for exactly i, so a figure handed to the wrong batch would
        // leave some batch short. In the failing set batch 131 is asked for 132.
        for (int i = 1; i <= 140; ++i) {
            many << QStringLiteral("产品库:P1:B%1:%1").arg(i);
            enough << QStringLiteral("P1:%1:B%1").arg(i);
            short131 << QStringLiteral("P1:%1:B%2").arg(i == 131 ? 132 : i).arg(i);
        }
        QTest::newRow("140 batches, the 131st short")
            << many.join(u',') << to << short131.join(u',') << "【钢管】库存为131，不够进行调拔！" << 131;
        QTest::newRow("140 batches, all there") << many.join(u',') << to << enough.join(u',') << "" << 0;
    }
    void saveChecks()
    {
        QFETCH(QString, stock);
        QFETCH(QString, to);
        QFETCH(QString, lines);
        QFETCH(QString, message);
        QFETCH(int, marked);
        // Empty parts are skipped, so an empty stock text puts in no rows instead of one broken
        // one.
        for (const QString& s : stock.split(u',', Qt::SkipEmptyParts)) {
            const QStringList f = s.split(u':');
            QVERIFY(fx.stockIn(f[0], f[1], f[3], f[2]));
        }
        QList<stockdoctest::Line> ls;
        for (const QString& l : lines.split(u',')) {
            const QStringList f = l.split(u':');
            ls << stockdoctest::Line{f[0] == u"~" ? QString() : f[0], f[1], f[2]};
        }
        // Qualified because the fetched text named lines hides the helper of the same name.
        auto grid = stockdoctest::lines(ls);
        // Taken after the stock is in and before the save, so any difference at the end is the
        // save's own.
        const QStringList before = everything();
        const StoreOutcome o = save(transfer(*grid, kFrom, to));
        QCOMPARE(o.ok, message.isEmpty());
        // A case meant to pass ends here; what a successful save writes is checked in
        // saveAndSaveAgain.
        if (o.ok)
            return;
        QCOMPARE(o.message, message);
        QCOMPARE(o.markRow, marked);
        QCOMPARE(everything(), before);
    }

    // A transfer tests the stock row each line takes from, and deleting an
    // overflow the row it added to: 1002's 白40 holds 4 of the product's 49
    // in 产品库, a colour without a row nothing. Lines that keep a size as a
    // chain's do; a first edition's keep none, so that a white line moves
    // the product's own 白39, as the rebuild counts it.
    void stockByRow_data()
    {
        QTest::addColumn<QString>("kind");      // "调拔" saved, "报溢" saved and then its delete tested
        QTest::addColumn<bool>("sized");        // the lines keep a size
        QTest::addColumn<QStringList>("lines"); // colour|size|quantity
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("marked");
        const QString used = QStringLiteral("【产品库】中【鞋】库存已被使用，不能删除！");
        const QString short4 = QStringLiteral("【鞋】库存为4，不够进行调拔！");
        QTest::newRow("a transfer of six 白40") << "调拔" << true << QStringList{"白|40|6"} << short4 << 1;
        QTest::newRow("a transfer of six 白39") << "调拔" << true << QStringList{"白|39|6"} << "" << 0;
        QTest::newRow("a transfer's 白40 lines summed")
            << "调拔" << true << QStringList{"白|40|2", "||30", "白|40|3"} << short4 << 3;
        QTest::newRow("a transfer of a colour without a row")
            << "调拔" << true << QStringList{"白|39|1", "黑|40|1"} << "【鞋】库存为0，不够进行调拔！" << 2;
        // The size 40 in the grid has no column to be kept in, so the 30 are tested against 白39
        // and pass. Held against 白40 they would be refused.
        QTest::newRow("a first edition's transfer: white is 白39")
            << "调拔" << false << QStringList{"白|40|30"} << "" << 0;
        QTest::newRow("deleting an overflow of six 白40") << "报溢" << true << QStringList{"白|40|6"} << used << 0;
        QTest::newRow("deleting an overflow of six 白39") << "报溢" << true << QStringList{"白|39|6"} << "" << 0;
        QTest::newRow("deleting an overflow of a colour without a row")
            << "报溢" << true << QStringList{"黑|40|1"} << used << 0;
    }
    void stockByRow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, sized);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QFETCH(int, marked);
        if (sized) {
            // Both detail tables get the column, as the cases save transfers and overflows.
            // Without it the tables stay as a first edition's.
            QVERIFY(run("ALTER TABLE T_BillDbDetail ADD COLUMN Size VARCHAR(255);"
                        "ALTER TABLE T_BillSyDetail ADD COLUMN Size VARCHAR(255)"));
            // The connection is opened anew after the tables change, so the save works on one that
            // was made with the Size columns in place.
            rt::sqlca().disconnect();
            QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        }
        QVERIFY(stocktest::shoeRows(kFrom));
        QList<stockdoctest::Line> ls;
        for (const QString& l : lines)
            ls << stockdoctest::Line{"1002", l.section('|', 2)};
        const bool transferring = kind == u"调拔";
        auto grid =
            stockdoctest::lines(ls, transferring ? QStringLiteral("dw_bill_db_det") : QStringLiteral("dw_bill_sy_det"));
        // DataStore rows count from 1, the list from 0. Colour and size are set in every case,
        // also where the table cannot store the size.
        for (int r = 1; r <= lines.size(); ++r) {
            grid->setItem(r, "ys", lines.at(r - 1).section('|', 0, 0));
            grid->setItem(r, "size", lines.at(r - 1).section('|', 1, 1));
        }
        if (transferring) {
            // A transfer is judged by the save itself, as in saveChecks: a refusal has to name the
            // line and leave the tables as they were.
            const QStringList before = everything();
            const StoreOutcome o = save(transfer(*grid));
            QCOMPARE(o.ok, message.isEmpty());
            if (o.ok)
                return;
            QCOMPARE(o.message, message);
            QCOMPARE(o.markRow, marked);
            QCOMPARE(everything(), before);
            return;
        }
        // For an overflow the second party of the document is the kind's name, not a receiving
        // store.
        const StoreOutcome o = saveStockDocument(StockKind::loss(), transfer(*grid, kFrom, kind));
        QVERIFY2(o.ok, qPrintable(o.message));
        // The rows are laid out again after the save, so the delete is tested against a 白40 of 4.
        // Taking 6 back would leave -2, while 白39 with 36 can give up 6. Without this step the
        // overflow's own 6 would still be there to take back.
        QVERIFY(stocktest::shoeRows(kFrom));
        // This asks for the refusal of a delete; an empty text means the delete may go ahead.
        QCOMPARE(stockdoctest::deleteRefusal(StockKind::loss(), {o.billNo}), message);
    }

    // What a save writes, head and lines; a re-save of the same lines passes
    // the stock test it took from, keeps number and key and is logged as a change.
    void saveAndSaveAgain()
    {
        // P1 has exactly what the transfer takes, so the second save meets an empty shelf in the
        // sending store.
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        QVERIFY(fx.stockIn(kFrom, "P2", "5", "B7"));
        auto ls = lines({{"P1", "10", {}, "2.5"}, {"P2", "1.5", "B7", "30"}});
        const StoreOutcome first = save(transfer(*ls));
        QVERIFY2(first.ok, qPrintable(first.message));
        // The head's totals come from the lines: 10 + 1.5 = 11.5 pieces and 10 × 2.5 + 1.5 × 30 =
        // 70.
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, Address, SalesmanID, "
                      "SalesmanName, LinkMan, Tel, Rem, BillNum, BillMoney, Ck, Drck, RcdMan FROM T_BillDb"),
                 QStringList{"1|2017120001|DB2017120001|2017|12|4|2017-12-08 10:00:00|2017-12-08 10:00:00|2017-12-08 "
                             "00:00:00||张三|张三|||补货|11.5|70|产品库|二号库|管理员"});
        QCOMPARE(
            rows("SELECT BillNO, NDate, Ck, Drck, SalesmanID, ProductID, ProductName, GG, Unit, Ph, Amount, Price, "
                 "InPrice, InMoney, BillMoney FROM T_BillDbDetail ORDER BY IID"),
            (QStringList{"2017120001|2017-12-08 10:00:00|产品库|二号库|张三|P1|钢管||~||10|2.5|1|10|25",
                         "2017120001|2017-12-08 10:00:00|产品库|二号库|张三|P2|角钢||~|B7|1.5|30|1|1.5|45"}));
        // The sending store's P1 came down to 0 and is not listed any more; its P2 is 5 - 1.5 =
        // 3.5.
        QCOMPARE(fx.stock(), (QStringList{"二号库|P1||10", "二号库|P2|B7|1.5", "产品库|P2|B7|3.5"}));

        // Moved on by a minute before the second document is built, so that its time tells the two
        // saves apart: 10:01 against 10:00.
        rt::advanceClock(60);
        bizcore::StockDocument again = transfer(*ls);
        // A re-save is told by isNew being false together with the stored key and number. Left
        // new, the document would get a number of its own.
        again.isNew = false;
        again.iid = first.iid;
        again.billNo = first.billNo;
        again.showNo = first.showNo;
        const StoreOutcome second = save(again);
        QVERIFY2(second.ok, qPrintable(second.message));
        QCOMPARE(second.iid, first.iid);
        QCOMPARE(rows("SELECT IID, BillNO, NDate FROM T_BillDb"), QStringList{"1|2017120001|2017-12-08 10:01:00"});
        // The same stock as after the first save: the stored copy's 10 count as available again,
        // though the sending store has none, and the lines are not booked twice.
        QCOMPARE(fx.stock(), (QStringList{"二号库|P1||10", "二号库|P2|B7|1.5", "产品库|P2|B7|3.5"}));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey"),
                 (QStringList{"新增调拔单：2017120001", "修改调拔单：2017120001"}));
    }

    // Before and after: a re-save without a line rebuilds its stock in both
    // stores; one into another store takes back what the first brought.
    void resaveRebuildsBothStores()
    {
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        QVERIFY(fx.stockIn(kFrom, "P2", "10"));
        auto ls = lines({{"P1", "4"}, {"P2", "3"}});
        const StoreOutcome first = save(transfer(*ls));
        QVERIFY(first.ok);
        QCOMPARE(fx.stock(), (QStringList{"二号库|P1||4", "二号库|P2||3", "产品库|P1||6", "产品库|P2||7"}));
        // P2 is now on the stored copy alone. Its stock is put right only if the save also looks
        // at the keys of the lines it replaces.
        ls->deleteRow(2);
        bizcore::StockDocument again = transfer(*ls, kFrom, kThird);
        again.isNew = false;
        again.iid = first.iid;
        again.billNo = first.billNo;
        QVERIFY(save(again).ok);
        // P2's 3 return to the sender, 7 + 3 = 10. 二号库 loses both products, and P1's 4 are now in
        // 三号库.
        QCOMPARE(fx.stock(), (QStringList{"三号库|P1||4", "产品库|P1||6", "产品库|P2||10"}));
        QCOMPARE(rows("SELECT ProductID, Ck, Drck FROM T_BillDbDetail"), QStringList{"P1|产品库|三号库"});
    }

    // A re-save may not take back from the receiving store what it has sent
    // on since, whether it goes to another store or brings less.
    void resaveKeepsTheReceivingStoreWhole_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("quantity");
        // The receiving store got 6 and sent 5 on, so 1 is left; taking back the 6 gives 1 - 6 =
        // -5.
        QTest::newRow("to another store") << QString(kThird) << "6";
        // The new 2 would bring the store to -3, but the message names the stock without the
        // stored copy, which is -5 here too.
        QTest::newRow("less into the same store") << QString(kTo) << "2";
    }
    void resaveKeepsTheReceivingStoreWhole()
    {
        QFETCH(QString, to);
        QFETCH(QString, quantity);
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        auto ls = lines({{"P1", "6"}});
        const StoreOutcome first = save(transfer(*ls));
        QVERIFY(first.ok);
        auto onward = lines({{"P1", "5"}});
        // This second transfer uses up the goods the first one brought; it has to succeed for the
        // re-save to have anything to trip over.
        QVERIFY(save(transfer(*onward, kTo, kThird)).ok);
        ls->setItem(1, QStringLiteral("amount"), rt::Decimal(quantity.toInt()));
        bizcore::StockDocument again = transfer(*ls, kFrom, to);
        again.isNew = false;
        again.iid = first.iid;
        again.billNo = first.billNo;
        // Taken after the onward transfer, so it holds both documents and both log entries.
        const QStringList before = everything();
        const StoreOutcome o = save(again);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("【钢管】库存为-5，不够进行调拔！"));
        QCOMPARE(everything(), before);
    }

    // A failure at a line, the stock or the log leaves the stored copy whole
    // and the number where it was.
    void failureLeavesTheStoredCopyWhole_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("line 3") << "BEFORE INSERT ON T_BillDbDetail WHEN NEW.ProductID = 'P3'"
                                << "数据保存没有成功4！refused here";
        // P3 has stock in the sending store only. The transfer needs a new row for it in the
        // receiving one, and that insert is what the trigger refuses.
        QTest::newRow("stock") << "BEFORE INSERT ON T_Store WHEN NEW.PID = 'P3'"
                               << "";
        // An empty message here means the text is not checked, only that the save fails and
        // changes nothing.
        QTest::newRow("log") << "BEFORE INSERT ON T_Sys_Log"
                             << "";
    }
    void failureLeavesTheStoredCopyWhole()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        for (const char* p : {"P1", "P2", "P3"})
            QVERIFY(fx.stockIn(kFrom, QString::fromLatin1(p), "10"));
        auto ls = lines({{"P1", "1"}, {"P2", "1"}});
        const StoreOutcome first = save(transfer(*ls));
        QVERIFY(first.ok);
        // Put in after the first save, which has to go through to leave a stored copy.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused here"));
        // Committed on its own, so that undoing the failed save does not undo the trigger as well.
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything();
        auto more = lines({{"P1", "2"}, {"P2", "2"}, {"P3", "2"}});
        // The same lines are tried as a new document and as a change of the stored one. The
        // snapshot serves for both, so the first failure must not leave anything for the second to
        // find.
        for (qint64 key : {qint64(0), first.iid}) {
            bizcore::StockDocument d = transfer(*more);
            d.isNew = key == 0;
            d.iid = key;
            d.billNo = key ? first.billNo : QString();
            const StoreOutcome o = save(d);
            QVERIFY(!o.ok);
            // The first ten characters run up to and including "4！", so the step number is
            // compared and the database's own text after it is not.
            if (!message.isEmpty())
                QVERIFY2(o.message.startsWith(message.left(10)), qPrintable(o.message));
            QCOMPARE(everything(), before);
        }
    }

    // A re-save whose removal of the stored copy fails says which part.
    void storedCopyThatCannotGo_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        // The digit after the mark tells the part that could not be removed: 1 for the head, 2 for
        // the lines.
        QTest::newRow("head") << "BEFORE DELETE ON T_BillDb"
                              << "数据保存没有成功！1";
        QTest::newRow("lines") << "BEFORE DELETE ON T_BillDbDetail"
                               << "数据保存没有成功！2";
    }
    void storedCopyThatCannotGo()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
        auto ls = lines({{"P1", "1"}});
        const StoreOutcome first = save(transfer(*ls));
        QVERIFY(first.ok);
        // The trigger refuses deletes, which a new document does not need; the re-save has to
        // clear the stored copy and so runs into it.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything();
        bizcore::StockDocument again = transfer(*ls);
        again.isNew = false;
        again.iid = first.iid;
        again.billNo = first.billNo;
        const StoreOutcome o = save(again);
        QVERIFY(!o.ok);
        // The message has to carry both the step and the database's reason.
        QVERIFY2(o.message.startsWith(message) && o.message.contains(QStringLiteral("refused here")),
                 qPrintable(o.message));
        QCOMPARE(everything(), before);
    }

    // The demo transfer saved again by the store keeps its totals and the
    // stock; the demo's other transfers are what the store writes.
    void demoTransfersAreTheStores()
    {
        // init has already set up the usual fixture. It is dropped, and the base class's setUp is
        // called by its qualified name to get the demo data without the derived one's
        // preparations, which are then done here. cleanup still tears the result down.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        QVERIFY(stocktest::loadBizcore());
        gs_username = QStringLiteral("admin");
        // Guards the loop below, which would pass without checking anything on a database with no
        // transfers.
        QVERIFY(rows("SELECT COUNT(*) FROM T_BillDb").value(0).toInt() >= 3);
        // Ordered by store, product and batch and read without the row key, so a row that is
        // rebuilt under another key still compares equal.
        const QStringList stock = rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph");
        const QStringList heads = rows("SELECT IID FROM T_BillDb ORDER BY IID");
        for (const QString& iid : heads) {
            // The order of these columns fixes the indexes of h used below, and the same list is
            // read again after the save. A column added to one has to be added to the other.
            const QStringList h = rows("SELECT BillNO, ShowNO, Ck, Drck, SalesmanName, Rem, SendDate, NDate, BillNum, "
                                       "BillMoney, NYear, NMonth, Jd FROM T_BillDb WHERE IID = ?",
                                       {iid.toInt()})
                                      .value(0)
                                      .split(u'|');
            const QStringList linesBefore = rows(
                "SELECT ProductID, ProductName, GG, Unit, Ph, Amount, Price, InPrice, InMoney, BillMoney, Ck, Drck, "
                "SalesmanID, NDate FROM T_BillDbDetail WHERE BillNO = ? ORDER BY IID",
                {h[0]});
            rt::DataStore ls;
            // The data object comes first, then the connection, then retrieve, which needs both.
            QVERIFY(ls.setDataObject(QStringLiteral("dw_bill_db_det")) == 1);
            ls.setTransObject(rt::sqlca());
            QVERIFY(ls.retrieve({h[0]}) > 0);
            bizcore::StockDocument d;
            d.isNew = false;
            d.iid = iid.toLongLong();
            d.billNo = h[0];
            d.showNo = h[1];
            d.ck = h[2];
            d.second = h[3];
            d.salesman = h[4];
            d.rem = h[5];
            d.sendDate = QDate::fromString(h[6].left(10), Qt::ISODate);
            // The stored time is handed back as the document's own, so the saved row can be
            // compared in full instead of differing in its date.
            d.now = QDateTime::fromString(h[7], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            d.year = h[10].toInt();
            d.month = h[11].toInt();
            // The total quantity, total money and quarter in h are not passed on; the store has to
            // work them out from the lines and the month and arrive at the same values.
            d.lines = &ls;
            const StoreOutcome o = save(d);
            QVERIFY2(o.ok, qPrintable(h[0] + u' ' + o.message));
            QCOMPARE(rows("SELECT BillNO, ShowNO, Ck, Drck, SalesmanName, Rem, SendDate, NDate, BillNum, BillMoney, "
                          "NYear, NMonth, Jd FROM T_BillDb WHERE IID = ?",
                          {iid.toInt()})
                         .value(0),
                     h.join(u'|'));
            QCOMPARE(
                rows("SELECT ProductID, ProductName, GG, Unit, Ph, Amount, Price, InPrice, InMoney, BillMoney, Ck, "
                     "Drck, SalesmanID, NDate FROM T_BillDbDetail WHERE BillNO = ? ORDER BY IID",
                     {h[0]}),
                linesBefore);
        }
        // Compared once after all transfers have been saved again, so a shift left by any of them
        // would show.
        QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph"), stock);
    }

    // Two processes saving transfers into one database: every key and number once.
    void twoProcessesSave()
    {
        QVERIFY(fx.stockIn(kFrom, "P1", "1000"));
        // The parent lets go of the database before the children start, so it is not a third party
        // to their locking.
        rt::sqlca().disconnect();
        QList<QProcess*> children;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // This variable is what makes the same program act as a saver instead of running the
            // tests.
            env.insert(QStringLiteral("TARVO_TRANSFER_DB"), tarvo::test::databaseParm(fx.dbPath()));
            p->setProcessEnvironment(env);
            // start returns at once, so the second child is running while the first one saves.
            p->start(QCoreApplication::applicationFilePath(), {});
            children << p;
        }
        for (QProcess* p : children) {
            // Waits up to three minutes for a child, as the two may hold each other up. A child
            // that failed shows its output in the test's message.
            QVERIFY(p->waitForFinished(180000));
            QVERIFY2(p->exitCode() == 0, qPrintable(p->readAllStandardOutput() + p->readAllStandardError()));
        }
        // Connected again for the queries below and for cleanup, which expects an open database.
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        // Two children with 20 transfers make 40. Equal counts of rows, keys and numbers mean that
        // none was given twice and none lost.
        QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT IID), COUNT(DISTINCT BillNO) FROM T_BillDb"),
                 QStringList{"40|40|40"});
        QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT IID) FROM T_BillDbDetail"), QStringList{"40|40"});
        // 40 single pieces moved, 1000 - 40 = 960: an update lost between the two processes would
        // show here.
        QCOMPARE(fx.stock(), (QStringList{"二号库|P1||40", "产品库|P1||960"}));
    }
};

// Takes the place of QTEST_MAIN because the program has two roles. The variable is looked at
// before any test object exists, so a child neither runs tests nor starts children of its own.
int main(int argc, char** argv)
{
    const QString db = qEnvironmentVariable("TARVO_TRANSFER_DB");
    if (!db.isEmpty()) {
        QCoreApplication app(argc, argv);
        return saver(db, 20);
    }
    QCoreApplication app(argc, argv);
    TestStockDocuments t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_stock_documents.moc"
