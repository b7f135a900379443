// Losses, overflows and stocktakings through their store, without a window:
// the sign a loss type gives its lines, the numbers of both kinds (and the
// product editor's stocktakings in the same series), re-saves that rebuild
// the stock of dropped lines, failures that leave the stored copy whole, the
// delete's stock test, the demo's documents, and two processes saving both
// kinds at once.

#include "business/documents/number_service.h"
#include "business/masterdata/product_save.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QProcess>

using bizcore::StockKind;
using bizcore::StoreOutcome;
using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::lines;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// Layout names handed to lines(): one grid for losses and overflows, another for counts. A line is
// given as product, quantity, batch, price and book quantity. For a count the quantity is the
// difference, so a book of 10 with -3 means 7 were counted.
const QString kLossLines = QStringLiteral("dw_bill_sy_det");
const QString kCountLines = QStringLiteral("dw_bill_pd_det");

// Builds on the fixture's transfer document, so a transfer's second field serves here for the loss
// type. Stocktakings have no type and leave `second` empty. The result is a new document; a
// re-save must set isNew, iid, billNo and showNo itself.
bizcore::StockDocument document(rt::DataStore& ls, const QString& store = kFrom, const QString& second = {})
{
    bizcore::StockDocument d = stockdoctest::transfer(ls, store, second);
    d.rem = QStringLiteral("月末");
    return d;
}

// `type` travels in document()'s `second` argument, not in its store argument. It decides the sign
// of the booked lines, whatever sign the grid holds.
StoreOutcome saveLoss(rt::DataStore& ls, const QString& type, const QString& store = kFrom)
{
    return saveStockDocument(StockKind::loss(), document(ls, store, type));
}

StoreOutcome saveCount(rt::DataStore& ls, const QString& store = kFrom)
{
    return saveStockDocument(StockKind::stocktaking(), document(ls, store));
}

// Snapshot for comparing before and after. Each table's name goes in ahead of its rows, so a
// failed comparison shows which table changed, and a row can't pass for one of another table.
// ORDER BY IID keeps the order steady between two calls.
QStringList everything(const StockKind& k)
{
    QStringList all;
    for (const QString& t : {k.headTable, k.lineTable, QStringLiteral("T_Store"), QStringLiteral("T_Sys_Log")})
        all << t << rows(QStringLiteral("SELECT * FROM %1 ORDER BY IID").arg(t));
    return all;
}

// A child process: saves `count` losses and stocktakings of one line each,
// in turn, then prints "ok".
int saver(const QString& db, int count)
{
    // The child never runs the fixture's setUp, so it has to load the library and connect on its
    // own. Exit code 2 means that this start failed, 1 that a save was refused.
    if (!stocktest::loadBizcore() || rt::sqlca().connect(db) != 0)
        return 2;
    // The user and the accounting period are session globals. They are set per process, so the
    // child doesn't inherit them from the parent.
    gs_username = QStringLiteral("saver");
    gv_year = 2017;
    gv_month = 12;
    for (int i = 0; i < count; ++i) {
        // Each round takes 1 of P1 by a loss and adds 1 of P2 by a stocktaking, so the final stock
        // follows from the number of rounds alone.
        auto loss = lines({{"P1", "1"}}, kLossLines);
        StoreOutcome o = saveLoss(*loss, QStringLiteral("报损"));
        // This `count` hides the parameter only inside the loop body; the loop's condition still
        // reads the number of rounds. The book quantity stays 0 in every round because a
        // stocktaking books its difference, here +1, and not the counted quantity.
        auto count = lines({{"P2", "1", {}, "2", "0"}}, kCountLines);
        if (o.ok)
            o = saveCount(*count);
        if (!o.ok) {
            // The parent shows both output streams when a child's exit code isn't 0, so the
            // store's message ends up in the failing test's output.
            fprintf(stderr, "%s\n", qPrintable(o.message));
            return 1;
        }
    }
    // Reached only when every save succeeded; the parent goes by the exit code, not by this text.
    printf("ok\n");
    return 0;
}

} // namespace

// Each test starts from a fresh fixture with 10 of P1 in 产品库 and nothing else booked. The stock
// expected in the tests is worked out from that 10, so changing it in init() changes most of their
// numbers.
class TestLossStocktaking : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;

private slots:
    void init()
    {
        // When a check in init() fails, Qt Test skips the test function, so no test runs on a
        // half-built database.
        QVERIFY(fx.setUp());
        QVERIFY(fx.stockIn(kFrom, "P1", "10"));
    }
    void cleanup() { fx.tearDown(); }

    // A loss takes away and an overflow adds, whatever sign was typed: the
    // line's quantity and money, the head's totals, the stock and the
    // movement's label.
    void lossSigns_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // Amount|InMoney|BillMoney of the line
        QTest::addColumn<QString>("stock");  // of 产品库 P1 afterwards
        // Traced: the typed 3 becomes -3. The purchase price of 1 gives InMoney -3, the price of 2
        // gives BillMoney -6, and the stock goes from 10 to 7.
        QTest::newRow("loss typed 3") << "报损"
                                      << "3"
                                      << "-3|-3|-6"
                                      << "7";
        // The same result as for 3: a typed minus must not turn the loss into a gain, which would
        // leave 13.
        QTest::newRow("loss typed -3") << "报损"
                                       << "-3"
                                       << "-3|-3|-6"
                                       << "7";
        QTest::newRow("overflow typed 3") << "报溢"
                                          << "3"
                                          << "3|3|6"
                                          << "13";
        // The counterpart for the other type: -3 is stored as 3, and the stock goes from 10 to 13.
        QTest::newRow("overflow typed -3") << "报溢"
                                           << "-3"
                                           << "3|3|6"
                                           << "13";
        // Zero has no sign to set. The line is still saved and the stock stays at 10.
        QTest::newRow("loss of 0") << "报损"
                                   << "0"
                                   << "0|0|0"
                                   << "10";
    }
    void lossSigns()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, stock);
        auto ls = lines({{"P1", typed}}, kLossLines);
        const StoreOutcome o = saveLoss(*ls, type);
        QVERIFY2(o.ok, qPrintable(o.message));
        // Brings numbers to one short form, so that the database's way of writing them doesn't
        // matter. It dereferences the parse result, so it is only for fields that hold a number.
        auto num = [](const QString& v) { return rt::Decimal::parse(v)->toShortString(); };
        const QStringList line =
            rows("SELECT Amount, InMoney, BillMoney, Drck, Ck FROM T_BillSyDetail").value(0).split(u'|');
        QCOMPARE(QStringList({num(line[0]), num(line[1]), num(line[2])}).join(u'|'), stored);
        // The line repeats its head's type in Drck and its store in Ck; the movement query further
        // down relies on the type being there.
        QCOMPARE(line.mid(3), (QStringList{type, kFrom}));
        const QStringList head = rows("SELECT BillNum, BillMoney, Sylx, ShowNO FROM T_BillSy").value(0).split(u'|');
        // The head has no InMoney, so the middle part of `stored` is left out: from "-3|-3|-6" the
        // head must match "-3|-6".
        QCOMPARE(num(head[0]) + u'|' + num(head[1]), stored.section(u'|', 0, 0) + u'|' + stored.section(u'|', 2, 2));
        QCOMPARE(head[2], type);
        QCOMPARE(head[3], QStringLiteral("BS") + o.billNo);
        // Compared as numbers, since the stock column may come back as text such as 7.0.
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE Ck = ? AND PID = 'P1'", {kFrom}).value(0).toDouble(),
                 stock.toDouble());
        // The stock movements name each line by its type.
        rt::DataStore acc;
        QVERIFY(acc.setDataObject(QStringLiteral("dw_store_acc")) == 1);
        acc.setTransObject(rt::sqlca());
        // At least two movements are expected: the opening 10 from init() and this document's
        // line. That holds for the loss of 0 too, whose line must still be listed.
        QVERIFY(acc.retrieve({kFrom, QStringLiteral("P1")}) >= 2);
        QStringList labels;
        // DataStore rows count from 1, so the loop includes rowCount(). Only rows whose number
        // starts with BS belong to this document; the opening stock is passed over.
        for (int r = 1; r <= acc.rowCount(); ++r)
            if (acc.getItemString(r, QStringLiteral("billno")).startsWith(u"BS"))
                labels << acc.getItemString(r, QStringLiteral("rem"));
        QCOMPARE(labels, QStringList{type});
    }

    // Lines of both types' sums: the head totals are the stored lines'.
    void lossTotals()
    {
        // Mixed signs are typed on purpose. All three lines are stored as taking away, so the head
        // gets -2 - 3 - 1.5 = -6.5; adding up the typed values would give 0.5.
        auto ls = lines({{"P1", "2"}, {"P2", "-3"}, {"P3", "1.5"}}, kLossLines);
        QVERIFY(saveLoss(*ls, QStringLiteral("报损")).ok);
        QCOMPARE(rows("SELECT BillNum, BillMoney FROM T_BillSy").value(0).split(u'|').join(u' '),
                 rows("SELECT SUM(Amount), SUM(BillMoney) FROM T_BillSyDetail").value(0).split(u'|').join(u' '));
        QCOMPARE(rt::Decimal::parse(rows("SELECT BillNum FROM T_BillSy").value(0))->toShortString(),
                 QStringLiteral("-6.5"));
    }

    // "BS" and "PD" numbers by the clock's month; the product editor's
    // stocktakings are of the same series as the editor's.
    void numbers_data()
    {
        // The expected numbers are built as year, month and a counter of at least four digits,
        // with the fixture's clock standing in December 2017.
        QTest::addColumn<int>("kind"); // 1 loss, 2 stocktaking
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("first loss") << 1 << ""
                                    << "2017120001";
        // The highest stored number counts, not the last one inserted: 0041 comes first and 0007
        // after it, and the next is 0042.
        QTest::newRow("loss 0041") << 1 << "2017120041,2017120007"
                                   << "2017120042";
        // The counter isn't cut off at four digits. After 9999 it grows to 10000, which makes the
        // number eleven characters long.
        QTest::newRow("loss 9999") << 1 << "2017129999"
                                   << "20171210000";
        // A number of November doesn't carry over; December starts at 0001 although 0099 is
        // stored.
        QTest::newRow("last month's count") << 2 << "2017110099"
                                            << "2017120001";
        QTest::newRow("count 9999") << 2 << "2017129999"
                                    << "20171210000";
        // Guards against picking the highest number as text. There "2017129999" sorts after
        // "20171210000", because 9 beats 1 at the seventh character, and 20171210000 would be
        // given out twice.
        QTest::newRow("count past 10000") << 2 << "2017129999,20171210000"
                                          << "20171210001";
    }
    void numbers()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QString, next);
        const StockKind& k = kind == 1 ? StockKind::loss() : StockKind::stocktaking();
        int iid = 100;
        // The heads are stored with NMonth 1 although their numbers say December, and they still
        // count. So the series follows the digits of BillNO, not the period columns. An empty
        // `stored` inserts nothing, because empty parts are skipped.
        for (const QString& no : stored.split(u',', Qt::SkipEmptyParts))
            QVERIFY(run(QStringLiteral("INSERT INTO %1 (IID, BillNO, NYear, NMonth) VALUES (%2, '%3', 2017, 1)")
                            .arg(k.headTable)
                            .arg(++iid)
                            .arg(no)));
        // One line serves both kinds: as an overflow it adds 1, as a stocktaking it raises a book
        // of 10 to 11.
        auto ls = lines({{"P1", "1", {}, "2", "10"}}, kind == 1 ? kLossLines : kCountLines);
        const StoreOutcome o = kind == 1 ? saveLoss(*ls, QStringLiteral("报溢")) : saveCount(*ls);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.billNo, next);
        // ShowNO is the kind's prefix in front of the same number, so BS and PD documents may
        // share the digits.
        QCOMPARE(o.showNo, (kind == 1 ? QStringLiteral("BS") : QStringLiteral("PD")) + next);
    }

    // The product editor's stocktaking and the editor's on one day take
    // turns in one series.
    void productEditorAndEditorOnOneDay()
    {
        // The day comes from the runtime's clock, the one the saves go by. With the machine's date
        // the proposal would belong to another month.
        const QDate day = rt::now().date();
        auto ls = lines({{"P1", "1", {}, "2", "10"}}, kCountLines);
        QCOMPARE(saveCount(*ls).billNo, QStringLiteral("2017120001"));
        // Asking for a number stores nothing. The insert that follows plays the product editor's
        // own save and makes 0002 taken.
        QCOMPARE(bizcore::ProductSave::stocktakingNumber(day), QStringLiteral("2017120002"));
        QVERIFY(run("INSERT INTO T_BillPd (IID, BillNO, ShowNO, NYear, NMonth, Ck, Rem) VALUES "
                    "(50, '2017120002', 'PD2017120002', 2017, 12, '产品库', '编辑产品信息')"));
        auto more = lines({{"P2", "1", {}, "2", "0"}}, kCountLines);
        const StoreOutcome o = saveCount(*more);
        QCOMPARE(o.billNo, QStringLiteral("2017120003"));
        // The next key follows the highest one in the table, here the 50 inserted by hand.
        QCOMPARE(o.iid, qint64(51));
        // Losses have a series of their own: with three stocktakings stored, the first loss is
        // still 0001.
        QCOMPARE(bizcore::NumberService::propose(StockKind::loss().numbers, day).billNo, QStringLiteral("2017120001"));
    }

    // A stocktaking books the difference; its book and counted quantities
    // are stored as the line had them.
    void stocktakingBooksTheDifference()
    {
        // Traced: P1 has a book of 10 and a difference of -3, so 7 were counted and the money is
        // -3 * 2 = -6. P2 in batch B1 has a book of 0 and 4 more, so 4 were counted and the money
        // is 4 * 5 = 20. The head gets 1 and 14.
        auto ls = lines({{"P1", "-3", {}, "2", "10"}, {"P2", "4", "B1", "5", "0"}}, kCountLines);
        const StoreOutcome o = saveCount(*ls);
        QVERIFY2(o.ok, qPrintable(o.message));
        // Unlike the helper in lossSigns, this one takes a whole row: fields that don't parse as a
        // number, such as the product, the store or an empty batch, pass through unchanged.
        auto num = [](const QString& row) {
            QStringList out;
            for (const QString& v : row.split(u'|'))
                out << (rt::Decimal::parse(v) ? rt::Decimal::parse(v)->toShortString() : v);
            return out.join(u'|');
        };
        const QStringList ls2 =
            rows("SELECT ProductID, Ph, AccAmount, PdAmount, Amount, BillMoney, Ck FROM T_BillPdDetail ORDER BY IID");
        QCOMPARE(num(ls2.value(0)), QStringLiteral("P1||10|7|-3|-6|产品库"));
        QCOMPARE(num(ls2.value(1)), QStringLiteral("P2|B1|0|4|4|20|产品库"));
        QCOMPARE(num(rows("SELECT BillNum, BillMoney, ShowNO FROM T_BillPd").value(0)),
                 QStringLiteral("1|14|PD2017120001"));
        // The stock moves by the difference: P1 from 10 to 7, and P2 gets 4 under its batch.
        // Booking the counted 7 would have made 17.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||7", "产品库|P2|B1|4"}));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log"), QStringList{"新增盘点单：2017120001"});
        // Saved again: one head under its key, "修改".
        bizcore::StockDocument again = document(*ls);
        // isNew off, together with the first save's key and numbers, makes this a change of the
        // stored document. document() alone would describe a new one.
        again.isNew = false;
        again.iid = o.iid;
        again.billNo = o.billNo;
        again.showNo = o.showNo;
        QVERIFY(saveStockDocument(StockKind::stocktaking(), again).ok);
        QCOMPARE(rows("SELECT IID, BillNO FROM T_BillPd"), QStringList{"1|2017120001"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey").value(1), QStringLiteral("修改盘点单：2017120001"));
        // Unchanged, so the second save replaces the first booking. Booking on top of it would
        // leave P1 at 4 and P2 at 8.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||7", "产品库|P2|B1|4"}));
        // Deleted: no log line.
        QVERIFY(bizcore::removeStockDocument(StockKind::stocktaking(), o.iid).ok);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPd"), QStringList{"0"});
        // The two lines are those of the first save and the change; the delete adds none.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log"), QStringList{"2"});
    }

    // A re-save of a loss that drops a line rebuilds that line's stock too.
    void resaveWithALineDropped()
    {
        QVERIFY(fx.stockIn(kFrom, "P2", "10"));
        auto ls = lines({{"P1", "2"}, {"P2", "3"}}, kLossLines);
        const StoreOutcome first = saveLoss(*ls, QStringLiteral("报损"));
        QVERIFY(first.ok);
        // Traced: P1 goes from 10 to 8 and P2 from 10 to 7, both by the loss.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||8", "产品库|P2||7"}));
        // Rows count from 1, so this drops P2's line and leaves P1's.
        ls->deleteRow(2);
        bizcore::StockDocument again = document(*ls, kFrom, QStringLiteral("报损"));
        again.isNew = false;
        again.iid = first.iid;
        again.billNo = first.billNo;
        again.showNo = first.showNo;
        const StoreOutcome o = saveStockDocument(StockKind::loss(), again);
        QVERIFY2(o.ok, qPrintable(o.message));
        // P2 is back at 10 although the saved grid no longer names it, so the save must also look
        // at the lines stored before. P1 stays at 8: its quantity is taken once, whatever sign the
        // grid holds by now.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||8", "产品库|P2||10"}));
        QCOMPARE(rows("SELECT IID, BillNum FROM T_BillSy").value(0).section(u'|', 0, 0), QString::number(first.iid));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillSyDetail"), QStringList{"1"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey").value(1),
                 QStringLiteral("修改损溢单：") + first.billNo);
        // Deleted: no log line.
        QVERIFY(bizcore::removeStockDocument(StockKind::loss(), first.iid).ok);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillSy"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log"), QStringList{"2"});
    }

    // A failure at the third line leaves the stored copy, its stock and the
    // log as they were, for both kinds.
    void failureAtLineThree_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("loss") << 1;
        QTest::newRow("stocktaking") << 2;
    }
    void failureAtLineThree()
    {
        QFETCH(int, kind);
        const StockKind& k = kind == 1 ? StockKind::loss() : StockKind::stocktaking();
        const QString layout = kind == 1 ? kLossLines : kCountLines;
        auto ls = lines({{"P1", "1", {}, "2", "10"}}, layout);
        const StoreOutcome first = saveStockDocument(k, document(*ls, kFrom, QStringLiteral("报溢")));
        QVERIFY(first.ok);
        // The trigger refuses P3 only. The first two lines therefore get in before the third
        // fails, and there is something to undo.
        QVERIFY(tarvo::test::refuseChanges(
            rt::sqlca(), "t_fail", QStringLiteral("BEFORE INSERT ON %1 WHEN NEW.ProductID = 'P3'").arg(k.lineTable),
            "refused here"));
        // Committed before the save under test, so that the trigger isn't part of the transaction
        // which that save has to take back.
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything(k);
        // P1's quantity changes from 1 to 2 and P2 is new, so a partly kept save would show in the
        // lines, in the head's totals or in the stock.
        auto more = lines({{"P1", "2", {}, "2", "10"}, {"P2", "1", {}, "2", "0"}, {"P3", "1", {}, "2", "0"}}, layout);
        bizcore::StockDocument again = document(*more, kFrom, QStringLiteral("报溢"));
        again.isNew = false;
        again.iid = first.iid;
        again.billNo = first.billNo;
        again.showNo = first.showNo;
        const StoreOutcome o = saveStockDocument(k, again);
        QVERIFY(!o.ok);
        // The message must have both the editor's own wording for this step and the database's
        // reason.
        QVERIFY2(o.message.startsWith(QStringLiteral("数据保存没有成功4！")) && o.message.contains(u"refused here"),
                 qPrintable(o.message));
        QCOMPARE(everything(k), before);
    }

    // The delete's test: what the documents added must still be there, per
    // store, product and batch, summed over every ticked document.
    void deleteTest_data()
    {
        QTest::addColumn<QString>("stock");     // product:batch:amount booked in 产品库 first
        QTest::addColumn<QString>("documents"); // per document "type;product:amount:batch,…", "/" between
        QTest::addColumn<QString>("sold");      // product:batch:amount sold from 产品库 afterwards
        QTest::addColumn<QString>("ticked");    // document numbers 1.., "," between
        QTest::addColumn<QString>("message");   // "" passes
        // Names the store and the product by name, not by number: 角钢 is P2, the product used in
        // every refused row.
        const QString used = QStringLiteral("【产品库】中【角钢】库存已被使用，不能删除！");
        QTest::newRow("overflow still there") << ""
                                              << "报溢;P2:5:"
                                              << ""
                                              << "1"
                                              << "";
        // 5 were added and 1 was sold. The 4 left don't cover the 5 that a delete would take back.
        QTest::newRow("overflow partly sold") << ""
                                              << "报溢;P2:5:"
                                              << "P2::1"
                                              << "1" << used;
        // Batch A has 5 - 1 = 4 left against 5 added. The 20 in batch B must not make up for it,
        // although store and product are the same.
        QTest::newRow("batch A against batch B") << "P2:B:20"
                                                 << "报溢;P2:5:A"
                                                 << "P2:A:1"
                                                 << "1" << used;
        // 3 + 2 + 2 - 4 leaves 3. Each line's 2 would pass alone, but together they need 4, so
        // lines of one key must be summed first.
        QTest::newRow("two lines of one key") << "P2::3"
                                              << "报溢;P2:2:,P2:2:"
                                              << "P2::4"
                                              << "1" << used;
        // The limit itself passes: 4 + 4 - 4 leaves 4, exactly what the two lines added.
        QTest::newRow("two lines of one key, enough") << "P2::4"
                                                      << "报溢;P2:2:,P2:2:"
                                                      << "P2::4"
                                                      << "1"
                                                      << "";
        // 1 + 1 + 1 - 2 leaves 1. Either document could go alone, but both ticked together need 2.
        QTest::newRow("two ticked documents") << "P2::1"
                                              << "报溢;P2:1:/报溢;P2:1:"
                                              << "P2::2"
                                              << "1,2" << used;
        // The same stock with one document ticked: the 1 left covers its 1, and the unticked
        // document isn't counted.
        QTest::newRow("one of two") << "P2::1"
                                    << "报溢;P2:1:/报溢;P2:1:"
                                    << "P2::2"
                                    << "2"
                                    << "";
        // The stock stands at 1 - 5 - 1 = -5 and the delete still passes, because taking back a
        // loss only adds stock.
        QTest::newRow("a loss gives back") << "P2::1"
                                           << "报损;P2:5:"
                                           << "P2::1"
                                           << "1"
                                           << "";
        QTest::newRow("stocktaking gain used") << ""
                                               << "盘点;P2:3:"
                                               << "P2::1"
                                               << "1" << used;
        // 5 - 3 - 2 leaves 0, but a shortage works like a loss: its delete gives 3 back.
        QTest::newRow("stocktaking shortage") << "P2::5"
                                              << "盘点;P2:-3:"
                                              << "P2::2"
                                              << "1"
                                              << "";
    }
    void deleteTest()
    {
        QFETCH(QString, stock);
        QFETCH(QString, documents);
        QFETCH(QString, sold);
        QFETCH(QString, ticked);
        QFETCH(QString, message);
        if (!stock.isEmpty()) {
            // Here the batch comes before the amount, while stockIn() takes the amount first;
            // hence f[2] ahead of f[1].
            const QStringList f = stock.split(u':');
            QVERIFY(fx.stockIn(kFrom, f[0], f[2], f[1]));
        }
        // The first document decides the kind for the whole row, so a row can't mix stocktakings
        // with losses.
        const bool counting = documents.startsWith(u"盘点");
        const StockKind& k = counting ? StockKind::stocktaking() : StockKind::loss();
        QStringList numbers;
        for (const QString& doc : documents.split(u'/')) {
            const QString type = doc.section(u';', 0, 0);
            QList<stockdoctest::Line> ls;
            for (const QString& l : doc.section(u';', 1).split(u',')) {
                const QStringList f = l.split(u':');
                // In `documents` the amount comes before the batch, the other way round than in
                // `stock` and `sold`. A stocktaking gets a book of 0, so its counted quantity
                // equals its difference.
                ls.append({f[0], f[1], f[2], QStringLiteral("2"), counting ? QStringLiteral("0") : QString()});
            }
            auto grid = lines(ls, counting ? kCountLines : kLossLines);
            const StoreOutcome o = saveStockDocument(k, document(*grid, kFrom, counting ? QString() : type));
            QVERIFY2(o.ok, qPrintable(o.message));
            numbers << o.billNo;
            // Moves the clock on, so that the next document isn't saved at the same moment.
            rt::advanceClock(60);
        }
        if (!sold.isEmpty()) {
            const QStringList f = sold.split(u':');
            // The sale is written straight into the line table, which doesn't update T_Store. The
            // f_store() call after it brings the stock of that store, product and batch up to
            // date; without it the delete test would still see the unsold quantity.
            QVERIFY(run(QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, Amount, Ph, "
                                       "Ck, IsCancel) VALUES (900, 'S900', '%1', '%1', %2, '%3', '%4', 0)")
                            .arg(f[0], f[2], f[1], kFrom)));
            QVERIFY(f_store(kFrom, f[0], f[1]));
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        QStringList chosen;
        // Ticks count from 1, the list from 0.
        for (const QString& n : ticked.split(u','))
            chosen << numbers.value(n.toInt() - 1);
        QCOMPARE(stockdoctest::deleteRefusal(k, chosen), message);
    }

    // The demo's losses, overflows and stocktakings are what the store
    // writes: numbers with their kind's prefix, heads whose totals are their
    // lines', lines carrying the head's store (and type), a loss's lines
    // taking away and an overflow's adding.
    void demoDocuments()
    {
        // init() has already built a database without the demo. It is taken down first, then the
        // base fixture's setUp is called by its qualified name to ask for the demo data.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillSy WHERE ShowNO <> 'BS' || BillNO"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPd WHERE ShowNO <> 'PD' || BillNO"), QStringList{"0"});
        // Without a least number of documents, the checks for wrong rows would also pass on empty
        // tables.
        QVERIFY(rows("SELECT COUNT(*) FROM T_BillSy").value(0).toInt() >= 3);
        QVERIFY(rows("SELECT COUNT(*) FROM T_BillPd").value(0).toInt() >= 2);
        for (const StockKind* k : {&StockKind::loss(), &StockKind::stocktaking()}) {
            // Lists the numbers of the wrong heads rather than counting them, so that a failure
            // names the documents. COALESCE makes a head without lines compare as 0, and the small
            // margins allow for rounding in the sums.
            const QStringList mismatched =
                rows(QStringLiteral(
                         "SELECT h.BillNO FROM %1 h WHERE ABS(COALESCE(h.BillNum, 0) - (SELECT COALESCE(SUM(Amount), "
                         "0) FROM %2 d WHERE d.BillNO = h.BillNO)) > 0.000001 OR ABS(COALESCE(h.BillMoney, 0) - "
                         "(SELECT COALESCE(SUM(BillMoney), 0) FROM %2 d WHERE d.BillNO = h.BillNO)) > 0.001 OR "
                         "EXISTS (SELECT 1 FROM %2 d WHERE d.BillNO = h.BillNO AND d.Ck <> h.Ck)")
                         .arg(k->headTable, k->lineTable));
            QCOMPARE(mismatched, QStringList());
        }
        // A quantity of 0 passes for both types; only the wrong sign or a type other than the
        // head's is counted.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillSyDetail d JOIN T_BillSy h ON h.BillNO = d.BillNO WHERE d.Drck <> "
                      "h.Sylx OR (h.Sylx = '报损' AND d.Amount > 0) OR (h.Sylx = '报溢' AND d.Amount < 0)"),
                 QStringList{"0"});
        // The booked quantity must be counted minus book. The money may differ from quantity times
        // price by half a cent, which leaves room for rounding.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPdDetail WHERE ABS(PdAmount - AccAmount - Amount) > 0.000001 OR "
                      "ABS(Amount * Price - BillMoney) > 0.005"),
                 QStringList{"0"});
    }

    // Two processes saving losses and stocktakings into one database: every
    // key and number once.
    void twoProcessesSave()
    {
        // Comes on top of the 10 from init(), so P1 starts at 1010.
        QVERIFY(fx.stockIn(kFrom, "P1", "1000"));
        // The parent lets go of the database first, so that only the two children compete for it.
        rt::sqlca().disconnect();
        QList<QProcess*> children;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The variable is what turns this same program into a saver; without it the child
            // would run the tests.
            env.insert(QStringLiteral("TARVO_LOSSPD_DB"), tarvo::test::databaseParm(fx.dbPath()));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            children << p;
        }
        // Both children are started before the first wait, so their saves overlap. Waiting inside
        // the starting loop would run them one after the other. Each wait ends after three minutes
        // at the latest.
        for (QProcess* p : children) {
            QVERIFY(p->waitForFinished(180000));
            QVERIFY2(p->exitCode() == 0, qPrintable(p->readAllStandardOutput() + p->readAllStandardError()));
        }
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        // Two children with 15 rounds each make 30 heads per table. A key or number given out
        // twice would make its distinct count smaller than 30.
        for (const char* t : {"T_BillSy", "T_BillPd"})
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT IID), COUNT(DISTINCT BillNO), "
                                         "COUNT(DISTINCT ShowNO) FROM %1")
                              .arg(QLatin1String(t))),
                     QStringList{"30|30|30|30"});
        for (const char* t : {"T_BillSyDetail", "T_BillPdDetail"})
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT IID) FROM %1").arg(QLatin1String(t))),
                     QStringList{"30|30"});
        // Traced: P1 goes from 1010 down by 30 losses of 1 to 980, and P2 from 0 up by 30
        // differences of 1 to 30. An update lost between the processes would show here even with
        // all documents stored.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||980", "产品库|P2||30"}));
    }
};

// The variable is looked at before any test runs. Otherwise each child started by twoProcessesSave
// would run the whole suite and start children of its own.
int main(int argc, char** argv)
{
    const QString db = qEnvironmentVariable("TARVO_LOSSPD_DB");
    if (!db.isEmpty()) {
        QCoreApplication app(argc, argv);
        // 15 rounds per child is the number behind the 30 documents and the final stock expected
        // in twoProcessesSave; change them together.
        return saver(db, 15);
    }
    QCoreApplication app(argc, argv);
    TestLossStocktaking t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_loss_stocktaking.moc"
