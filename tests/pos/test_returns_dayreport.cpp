// The networked day report: only what the logged-in cashier handed over at
// the closings of the period counts, by way of payment and top-ups; the cash
// total in figures and in money words; a sum of nothing blank, counted as 0
// in the total.

#include "pos/till/w_pos_rpt.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"

using namespace postest;

namespace {

// Handed over at the bounds of 1 to 5 December and just past them; and rows
// that never count: not handed over, cash moved in and out, another
// cashier's, another shop's.
bool seedClosings(rt::Transaction& t)
{
    // The time of handing over decides, not the bill date: 401 is billed on 30 November but handed
    // over at 00:00:00 on 1 December, so it counts from the 1st. 402 sits on the last second of
    // the 5th and 403 on the midnight after it. Each remaining bill breaks one condition alone, so
    // a lost filter shows up as its own amount in the sums. For the top-ups, 411 carries 30 in
    // CzMoney and 70 in ZsMoney; the expected 30 shows that ZsMoney stays out.
    return run(t,
               "INSERT INTO T_BillOutPay (IID, RegID, BillNO, BillDate, RcdMan, PayFlag, IsEndDay, EndDayTime, Yfje, "
               "Xj, Hyk, Yhq, Qtzfje) VALUES "
               "(401, '1', 'B1', '2026-11-30 10:00:00', '收银员', 0, 1, '2026-12-01 00:00:00', 100, 60, 10, 20, 10), "
               "(402, '1', 'B2', '2026-12-05 10:00:00', '收银员', 0, 1, '2026-12-05 23:59:59', 50, 50, 0, 0, 0), "
               "(403, '1', 'B3', '2026-12-05 10:00:00', '收银员', 0, 1, '2026-12-06 00:00:00', 7, 7, 0, 0, 0), "
               "(404, '1', 'B4', '2026-12-02 10:00:00', '收银员', 0, 0, NULL, 9, 9, 0, 0, 0), "
               "(405, '1', 'B5', '2026-12-02 10:00:00', '收银员', 1, 1, '2026-12-02 20:00:00', 3, 3, 0, 0, 0), "
               "(406, '1', 'B6', '2026-12-02 10:00:00', '收银员', 2, 1, '2026-12-02 20:00:00', -4, -4, 0, 0, 0), "
               "(407, '1', 'B7', '2026-12-02 10:00:00', '收银员2', 0, 1, '2026-12-02 20:00:00', 5, 5, 0, 0, 0), "
               "(408, '2', 'B8', '2026-12-02 10:00:00', '收银员', 0, 1, '2026-12-02 20:00:00', 6, 6, 0, 0, 0)")
        && run(t,
               "INSERT INTO T_Recharge (IID, RegID, NDate, CustID, CzMoney, ZsMoney, RcdMan, IsEndDay, EndDayTime) "
               "VALUES (411, '1', '2026-12-02 10:00:00', 'C1', 30, 70, '收银员', 1, '2026-12-02 20:00:00'), "
               "(412, '1', '2026-12-02 10:00:00', 'C1', 8, 0, '收银员', 0, NULL), "
               "(413, '2', '2026-12-02 10:00:00', 'C1', 9, 0, '收银员', 1, '2026-12-02 20:00:00')");
}

// What one refresh showed, as text. figures joins the six sums with "|", and an empty place stands
// for a null sum, which keeps it apart from a real 0.
struct Report {
    QString date, user, figures, words, total;
};

// Opens the report window modally, sets the period, refreshes and copies the results out before
// the window goes. A QCOMPARE that fails in the lambda leaves only the lambda, so the caller then
// gets a Report with the remaining fields empty.
Report refresh(const QDate& from, const QDate& to)
{
    Report r;
    mdtest::runModal<pos::w_pos_rpt>("pos::w_pos_rpt", rt::Value(), [&](pos::w_pos_rpt* w) {
        QCOMPARE(w->ddplb_syy->totalItems(), 1);
        QCOMPARE(w->tab_1->pageVisible(1), true);
        QCOMPARE(w->tab_1->pageVisible(2), false);
        // Both pickers get 08:00, yet closings at 00:00:00 of the first day and 23:59:59 of the
        // last are expected to count: the time of day in the pickers must not narrow the period.
        w->dp_start->setValue(QDateTime(from, QTime(8, 0)));
        w->dp_end->setValue(QDateTime(to, QTime(8, 0)));
        w->cb_refresh->triggerClicked();
        rt::DataWindow* dw = w->dw_rpt;
        // One row is expected even when nothing was handed over; its sums are then null.
        QCOMPARE(dw->rowCount(), 1);
        r.date = dw->describe(QStringLiteral("t_date.text")).remove(u'"');
        r.user = dw->describe(QStringLiteral("t_user.text")).remove(u'"');
        QStringList figures;
        // normalized() drops trailing zeros, so the comparison does not depend on the scale the
        // database returns.
        for (const char* c : {"yfje", "xj", "hyk", "yhq", "qtzfje", "hycz"})
            figures << (dw->getItem(1, QString::fromLatin1(c)).isNull()
                            ? QString()
                            : dw->getItemDecimal(1, QString::fromLatin1(c)).normalized().toString());
        r.figures = figures.join(u'|');
        r.words = dw->describe(QStringLiteral("evaluate('c_money', 1)"));
        // The evaluated text is turned into a decimal and back, so 140.00 and 140 compare equal.
        r.total = rt::Value(dw->describe(QStringLiteral("evaluate('s_xj', 1)"))).toDecimal().normalized().toString();
    });
    return r;
}

} // namespace

class TestReturnsDayReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    // Qt Test runs init and cleanup around each data row, so the closings are seeded anew for each
    // period tested.
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(seedClosings(db()));
        QCOMPARE(db().commit(), 0);
    }
    void cleanup() { fx.tearDown(); }

    void handedOverWithinThePeriod_data();
    void handedOverWithinThePeriod();
    void cashTotalInWords_data();
    void cashTotalInWords();

private:
    Fixture fx;
};

void TestReturnsDayReport::handedOverWithinThePeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("figures"); // yfje|xj|hyk|yhq|qtzfje|hycz, "" blank
    QTest::addColumn<QString>("total");   // after "￥:"
    // Rows 401 and 402 add up: yfje 100 + 50 = 150, xj 60 + 50 = 110. The total is cash plus
    // top-ups, 110 + 30 = 140.
    QTest::newRow("first to fifth: both bounds count, the next midnight not")
        << QDate(2026, 12, 1) << QDate(2026, 12, 5) << "150|110|10|20|10|30"
        << "140";
    QTest::newRow("the fifth alone: no top-up") << QDate(2026, 12, 5) << QDate(2026, 12, 5) << "50|50|0|0|0|"
                                                << "50";
    QTest::newRow("the sixth") << QDate(2026, 12, 6) << QDate(2026, 12, 6) << "7|7|0|0|0|"
                               << "7";
    // Every bill closed on the 2nd is one that must not count, so the five bill sums are blank
    // while top-up 411 still gives a total of 30.
    QTest::newRow("top-ups only") << QDate(2026, 12, 2) << QDate(2026, 12, 2) << "|||||30"
                                  << "30";
    QTest::newRow("nothing handed over: blank") << QDate(2026, 12, 10) << QDate(2026, 12, 20) << "|||||"
                                                << "0";
    // A reversed period is not swapped: it finds nothing, though 1 to 5 December holds closings.
    QTest::newRow("end before start") << QDate(2026, 12, 5) << QDate(2026, 12, 1) << "|||||"
                                      << "0";
}

void TestReturnsDayReport::handedOverWithinThePeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, figures);
    QFETCH(QString, total);
    const Report r = refresh(from, to);
    QCOMPARE(r.figures, figures);
    QCOMPARE(r.total, total);
    QCOMPARE(r.user, QStringLiteral("收银员"));
    // The heading repeats the dates in the order entered, also when the end lies before the start.
    QCOMPARE(r.date, from.toString(Qt::ISODate) + QStringLiteral(" 至 ") + to.toString(Qt::ISODate));
}

void TestReturnsDayReport::cashTotalInWords_data()
{
    QTest::addColumn<QString>("xj");
    QTest::addColumn<QString>("hycz");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("words");
    // Here rows exist and add up to a real 0, unlike the blank sums of an empty period; the words
    // are empty all the same.
    QTest::newRow("0") << "0"
                       << "0"
                       << "0"
                       << "";
    QTest::newRow("0.05") << "0.05"
                          << "0"
                          << "0.05"
                          << "伍分";
    // Neither sum reaches the thousand million alone: 999999000 + 1000 = 1000000000, so the words
    // must come from the total with top-ups.
    QTest::newRow("1,000,000,000 with top-ups") << "999999000"
                                                << "1000"
                                                << "1000000000"
                                                << "壹拾亿元整";
}

void TestReturnsDayReport::cashTotalInWords()
{
    QFETCH(QString, xj);
    QFETCH(QString, hycz);
    QFETCH(QString, total);
    QFETCH(QString, words);
    // 20 December lies clear of the seeded closings, so these two rows alone make the total. The
    // amounts are bound as decimals made from text, which keeps 0.05 exact.
    QVERIFY(run(db(),
                "INSERT INTO T_BillOutPay (IID, RegID, BillNO, RcdMan, PayFlag, IsEndDay, EndDayTime, Yfje, Xj) "
                "VALUES (420, '1', 'C1', '收银员', 0, 1, '2026-12-20 20:00:00', ?, ?)",
                {rt::Value(xj).toDecimal(), rt::Value(xj).toDecimal()}));
    QVERIFY(run(db(),
                "INSERT INTO T_Recharge (IID, RegID, CzMoney, RcdMan, IsEndDay, EndDayTime) "
                "VALUES (421, '1', ?, '收银员', 1, '2026-12-20 20:00:00')",
                {rt::Value(hycz).toDecimal()}));
    QCOMPARE(db().commit(), 0);
    const Report r = refresh(QDate(2026, 12, 20), QDate(2026, 12, 20));
    QCOMPARE(r.total, total);
    QCOMPARE(r.words, words);
}

// The test class is declared in this source file, so the moc output has to be included here as
// well.
QTEST_MAIN(TestReturnsDayReport)
#include "test_returns_dayreport.moc"
