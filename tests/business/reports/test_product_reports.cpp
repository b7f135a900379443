// The salesman, monthly and product reports, the product × day table and
// the in/out summary: every row and total right to the cent against sums
// the test makes itself from the tables, on the demo and a generated month;
// the day table's folding and its refused periods on a small fixture.

#include "business/reports/report_window.h"
#include "business/reports/statement_report.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/reports/sales_fixture.h"
#include "tests/client/client_fixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace reporttest;
using bizcore::ReportWindow;

namespace {

// Runs the report windows on a database the test fills, and compares their rows and totals with
// sums worked out here from the ledger lines. The check functions share one path: open the window,
// set the period, refresh, build the expected map from readLedger(), then compare row by row and
// total by total. The tests below choose the data and periods and call these checks, or spell out
// expected rows by hand for small cases. Both sides are matched by text keys, so these small
// formatters must give the same text for a ledger line and for a grid row.
QString ymd(const QDateTime& d) { return d.date().toString(QStringLiteral("yyyy-MM-dd")); }
// The month has no leading zero: April 2026 gives "2026-4", which is how monthRow joins the grid's
// separate year and month columns. Padding it on one side alone would make each single-digit month
// miss its match.
QString ym(const QDateTime& d) { return QStringLiteral("%1-%2").arg(d.date().year()).arg(d.date().month()); }
QString item(rt::DataStore& ds, int r, const char* c) { return ds.getItemString(r, QString::fromLatin1(c)); }
Decimal decItem(rt::DataStore& ds, int r, const char* c) { return decOr0(ds.getItem(r, QString::fromLatin1(c))); }
QString monthRow(rt::DataStore& ds, int r) { return item(ds, r, "nyear") + u'-' + item(ds, r, "nmonth"); }
// The date is brought to the same yyyy-MM-dd form as ymd(), so a time part or another display
// format in the grid can't spoil the match.
QString dayRow(rt::DataStore& ds, int r)
{
    return ds.evaluateValue(QStringLiteral("billdate"), r).toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// One grouped report: `key` names the group a ledger line belongs to, `row` names the group a grid
// row shows. The two must give identical text for the same group, as the comparison is map against
// map. `weight` says that the grid has a zl column and an s_zl total to check.
struct Report {
    QString window;
    std::function<QString(const LedgerLine&)> key;
    std::function<QString(rt::DataStore&, int)> row;
    bool weight = false;
};

// To add a report here, its grid needs the columns amount, inmoney, billmoney and lr and the
// totals s_amount, s_inmoney, s_billmoney and s_lr, as checkGroupedReports reads them from each
// entry. Keys of two parts are joined with "|", for example "矿泉水|2026-4".
const QList<Report>& reports()
{
    static const QList<Report> all{
        {"w_rpt_ywy", [](const LedgerLine& l) { return l.salesman; },
         [](rt::DataStore& ds, int r) { return item(ds, r, "salesmanname"); }},
        {"w_rpt_yb", [](const LedgerLine& l) { return ym(l.sendDate); }, monthRow},
        {"w_rpt_spyb", [](const LedgerLine& l) { return l.productName + u'|' + ym(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "productname") + u'|' + monthRow(ds, r); }, true},
        {"w_rpt_sprb", [](const LedgerLine& l) { return l.productName + u'|' + ymd(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "productname") + u'|' + dayRow(ds, r); }, true},
    };
    return all;
}

// Prints one group a line with the five sums in the order amount, zzl, inMoney, billMoney, lr, so
// the got and want blocks of a failure message can be compared line by line.
QString show(const QMap<QString, Sums>& m)
{
    QStringList out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out << QStringLiteral("%1: %2 %3 %4 %5 %6")
                   .arg(it.key(), it->amount.toString(), it->zzl.toString(), it->inMoney.toString(),
                        it->billMoney.toString(), it->lr.toString());
    return out.join(u'\n');
}

// Both boxes get midnight, also the end. The checks count lines up to 23:59:59 of the end date, so
// they expect the report itself to take in the whole last day.
void setPeriod(ReportWindow* w, const QDate& from, const QDate& to)
{
    w->dp_start->setValue(QDateTime(from, QTime(0, 0)));
    w->dp_end->setValue(QDateTime(to, QTime(0, 0)));
}

ReportWindow* openReport(const QString& name) { return rt::open(name).as<ReportWindow>(); }

// Setting the text alone starts no search; the Return key (13) does. A caller that needs a certain
// choice sets the search's `choose` hook before calling this.
void enter(rt::SingleLineEdit* box, const QString& text)
{
    box->setText(text);
    box->onKey(13, 0);
}

QDateTime at(const QDate& d, int h = 0, int m = 0, int s = 0) { return {d, QTime(h, m, s)}; }

// The four grouped reports through their windows against the ledger; the
// salesman's, the month's and the day's totals agree.
void checkGroupedReports(const QDate& from, const QDate& to, const QString& cust = {}, const QString& prod = {})
{
    const QList<LedgerLine> ledger = readLedger();
    // The end is inclusive to the second: a line sent at 23:59:59 on the last day counts, one at
    // 00:00:00 on the next day does not.
    const QDateTime start = at(from), end = at(to, 23, 59, 59);
    QStringList totals;
    for (const Report& rep : reports()) {
        ReportWindow* w = openReport(rep.window);
        QVERIFY2(w, qPrintable(rep.window));
        setPeriod(w, from, to);
        // The hooks stand in for the user's pick and answer with the very code that is typed
        // below, so a code that also begins other codes, as P1 begins P10, still ends on the one
        // wanted.
        w->custSearch->choose = [&](const QString&) { return cust; };
        w->prodSearch->choose = [&](const QString&) { return prod; };
        if (!cust.isEmpty())
            enter(w->sle_cust, cust);
        if (!prod.isEmpty())
            enter(w->sle_prod, prod);
        w->ue_refresh();
        rt::DataStore& ds = w->dw_rpt->dataStore();
        // The box filters are applied to the ledger here. A line of another customer or product
        // gets a null key in place of a group's name; an empty filter lets each line through to
        // the report's own key.
        QMap<QString, Sums> want = expected(ledger, start, end, [&](const LedgerLine& l) {
            if ((!cust.isEmpty() && l.custId != cust) || (!prod.isEmpty() && l.productId != prod))
                return QString();
            return rep.key(l);
        });
        QMap<QString, Sums> got;
        for (int r = 1; r <= ds.rowCount(); ++r) {
            const QString k = rep.row(ds, r);
            // A group shown on two rows has to be caught here: the second row would overwrite the
            // first in the map, and the comparison could then miss the split.
            QVERIFY2(!got.contains(k), qPrintable(rep.window + u' ' + k));
            Sums& s = got[k];
            s.amount = decItem(ds, r, "amount");
            s.zzl = rep.weight ? decItem(ds, r, "zl") : Decimal(0);
            s.inMoney = decItem(ds, r, "inmoney");
            s.billMoney = decItem(ds, r, "billmoney");
            s.lr = decItem(ds, r, "lr");
        }
        Sums all;
        for (Sums& s : want) {
            // For a report with no weight column both sides are set to zero, so the shared Sums
            // comparison still holds without claiming anything about weight.
            if (!rep.weight)
                s.zzl = Decimal(0);
            all.amount += s.amount;
            all.zzl += s.zzl;
            all.inMoney += s.inMoney;
            all.billMoney += s.billMoney;
            all.lr += s.lr;
        }
        QVERIFY2(got == want, qPrintable(rep.window + "\ngot:\n" + show(got) + "\nwant:\n" + show(want)));
        // Totals are evaluated on a row number of at least 1, so that a grid with no rows can
        // still be asked for its totals.
        const int row = std::max(1, ds.rowCount());
        for (auto [name, value] : {std::pair{"s_amount", all.amount}, std::pair{"s_billmoney", all.billMoney},
                                   std::pair{"s_inmoney", all.inMoney}, std::pair{"s_lr", all.lr}})
            QVERIFY2(decOr0(ds.evaluateValue(QString::fromLatin1(name), row)) == value,
                     qPrintable(rep.window + u' ' + name));
        if (rep.weight)
            QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_zl"), row)), all.zzl);
        // Collects money, quantity and profit of this report as one string, for the comparison
        // across the reports after the loop.
        totals << all.billMoney.toString() + u'/' + all.amount.toString() + u'/' + all.lr.toString();
        rt::close(w);
    }
    // The reports group the same lines in different ways, so their grand totals must be the same.
    // After duplicates go, exactly one string may be left; a second one means that some report
    // dropped or doubled lines.
    totals.removeDuplicates();
    QVERIFY2(totals.size() == 1, qPrintable(totals.join(u' ')));
}

// The day table against the ledger: per product code its quantity of each
// day (lines of quantity 0 left out), its amount and average price.
void checkDayTable(const QDate& from, const QDate& to)
{
    ReportWindow* w = openReport(QStringLiteral("w_rpt_spxs"));
    QVERIFY(w);
    setPeriod(w, from, to);
    w->ue_refresh();
    rt::DataStore& ds = w->dw_rpt->dataStore();
    // Expected figures of one product: quantities by day of the month, and the quantity and money
    // over the whole period.
    struct Want {
        QMap<int, Decimal> days;
        Decimal qty, money;
    };
    QMap<QString, Want> want;
    for (const LedgerLine& l : readLedger()) {
        // A line of quantity 0 is skipped before its product gets an entry, so a product with
        // nothing but such lines is expected to have no row.
        if (l.voided || l.sendDate < at(from) || l.sendDate > at(to, 23, 59, 59) || l.amount.isZero())
            continue;
        // The ledger writes a missing code as "<null>", while the grid shows it as empty text.
        // Turning it into an empty key puts lines with a null code and lines with an empty code
        // into one expected row.
        Want& x = want[l.productId == QLatin1String("<null>") ? QString() : l.productId];
        // Keyed by the day number alone, without the month, as the grid has one column a day
        // number. This is right only while no two dates of the period share a number: 25 April to
        // 2 May fills 25 to 30, 1 and 2.
        x.days[l.sendDate.date().day()] += l.amount;
        x.qty += l.amount;
        x.money += l.billMoney;
    }
    // An empty period still shows one row, so the count is never expected below 1. The loop after
    // it is skipped in that case, because that row belongs to no product.
    QCOMPARE(ds.rowCount(), std::max<int>(1, int(want.size())));
    Decimal total;
    for (int r = 1; r <= ds.rowCount() && !want.isEmpty(); ++r) {
        const QString id = item(ds, r, "productid");
        QVERIFY2(want.contains(id), qPrintable(id));
        const Want& x = want[id];
        // Goes through the columns c01 to c31, including days without sales: value(d) gives a
        // default Decimal for a day not in the map, so a quantity put in the wrong column fails
        // twice, where it is and where it should be.
        for (int d = 1; d <= 31; ++d)
            QVERIFY2(decItem(ds, r, qPrintable(QStringLiteral("c%1").arg(d, 2, 10, QLatin1Char('0'))))
                         == x.days.value(d),
                     qPrintable(id + u' ' + QString::number(d)));
        QCOMPARE(decItem(ds, r, "totalmoney"), x.money);
        QCOMPARE(decItem(ds, r, "totalnum"), x.qty);
        QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("c_sum"), r)), x.qty);
        // The average price is money over quantity, rounded to two places: 9 / 7 gives 1.29. Sales
        // and returns can bring the quantity to zero, so that case is settled as price 0 before
        // the division.
        const Decimal price = x.qty.isZero() || x.money.isZero() ? Decimal(0) : (x.money / x.qty).round(2);
        QCOMPARE(decItem(ds, r, "price"), price);
        total += x.money;
    }
    QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_c_summoney"), 1)), total);
    rt::close(w);
}

// The in/out summary against plain sums of purchase and delivery lines: a
// row for every product ever on a delivery line; one only purchased has none.
void checkInOut(const QDate& from, const QDate& to)
{
    ReportWindow* w = openReport(QStringLiteral("w_rpt_crhzb"));
    QVERIFY(w);
    setPeriod(w, from, to);
    w->ue_refresh();
    rt::DataStore& ds = w->dw_rpt->dataStore();
    const QDateTime start = at(from), end = at(to, 23, 59, 59);
    struct Want {
        Decimal inQty, inMoney, outQty, outMoney;
        bool operator==(const Want&) const = default;
    };
    QMap<QString, Want> want;
    for (const LedgerLine& l : readLedger()) {
        if (l.productId == QLatin1String("<null>") || l.productId.isEmpty())
            continue;
        // The entry is made before the line is tested for voiding, quantity and period. That order
        // gives a product its row of zeros when its delivery lines all fall outside the period.
        // Codes are lowered here and in the grid, so "p1" and "P1" are one product.
        Want& x = want[l.productId.toLower()];
        if (!l.voided && !l.amount.isZero() && l.sendDate >= start && l.sendDate <= end) {
            x.outQty += l.amount;
            x.outMoney += l.billMoney;
        }
    }
    rt::RowSet heads, lines;
    QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT BillNO, SendDate FROM T_BillIn"), {}, heads), 0);
    QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT BillNO, ProductID, Amount, BillMoney FROM T_BillInDetail"), {},
                                lines),
             0);
    // Purchase lines carry no date of their own, so each takes the SendDate of its head through
    // the note number, lowered on both sides.
    QHash<QString, QDateTime> sent;
    for (int r = 1; r <= heads.rowCount(); ++r)
        sent.insert(heads.value(r, 1).toString().toLower(), heads.value(r, 2).toDateTime());
    for (int r = 1; r <= lines.rowCount(); ++r) {
        const QDateTime d = sent.value(lines.value(r, 1).toString().toLower());
        const QString id = lines.value(r, 2).toString();
        // Skips a line whose head is not found (the date is then invalid) or lies outside the
        // period, and a product that has no entry from the delivery lines. No entry is added from
        // here, so a product that was only purchased stays out of the rows and the totals.
        if (id.isEmpty() || !d.isValid() || d < start || d > end || !want.contains(id.toLower()))
            continue;
        Want& x = want[id.toLower()];
        x.inQty += decOr0(lines.value(r, 3));
        x.inMoney += decOr0(lines.value(r, 4));
    }
    // A row is named as a delivery line of its code names it.
    rt::RowSet names;
    QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT ProductID, ProductName FROM T_BillDetail"), {}, names), 0);
    // One code can stand under several names on delivery lines, so all of them are kept and the
    // row may show any one. Names are trimmed here, so the row must show its name without outer
    // blanks.
    QMultiHash<QString, QString> namesOf;
    for (int r = 1; r <= names.rowCount(); ++r)
        namesOf.insert(names.value(r, 1).toString().toLower(), names.value(r, 2).toString().trimmed());
    QMap<QString, Want> got;
    Want all;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        const QString id = item(ds, r, "productid").toLower();
        QVERIFY2(!got.contains(id), qPrintable(id));
        got[id] = {decItem(ds, r, "inamount"), decItem(ds, r, "inmoney"), decItem(ds, r, "outamount"),
                   decItem(ds, r, "outmoney")};
        QVERIFY2(namesOf.values(id).contains(item(ds, r, "productname")), qPrintable(item(ds, r, "productname")));
    }
    // The key lists are compared first. A missing or extra product is thus reported as such, and
    // the value comparison below can't take a default entry for a real row of zeros.
    QCOMPARE(got.keys(), want.keys());
    for (auto it = want.begin(); it != want.end(); ++it) {
        QVERIFY2(got.value(it.key()) == *it, qPrintable(it.key()));
        all.inQty += it->inQty;
        all.inMoney += it->inMoney;
        all.outQty += it->outQty;
        all.outMoney += it->outMoney;
    }
    const int row = std::max(1, ds.rowCount());
    QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_inamount"), row)), all.inQty);
    QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_inmoney"), row)), all.inMoney);
    QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_outamount"), row)), all.outQty);
    QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_outmoney"), row)), all.outMoney);
    rt::close(w);
}

// A note of one line saved through the editor's save, then moved to a moment.
QString note(const QString& pid, const QString& pname, const char* amount, const char* price, const QDateTime& sent,
             const QString& cust = QStringLiteral("C1"))
{
    Note n;
    n.date = sent.date();
    n.custId = cust;
    n.custName = cust == QLatin1String("C1") ? QStringLiteral("一号店") : QStringLiteral("十号店");
    n.lines << Line{pid, pname, dec(amount), dec(price), Decimal(0), Decimal(0)};
    // The note is saved at eight in the morning of its day, and SendDate is then set straight in
    // the table. This lets a test place a line at an exact second such as 23:59:59. A failed save
    // or update returns an empty string, which callers must check.
    const QString no = saveNote(n, QDateTime(sent.date(), QTime(8, 0)));
    if (no.isEmpty()
        || !stocktest::run(QStringLiteral("UPDATE T_Bill SET SendDate = '%1' WHERE BillNO = '%2'")
                               .arg(sent.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), no)))
        return {};
    return no;
}

// Purchases written as plain rows: the summary only reads them.
bool purchase(int iid, const QString& date, const QString& pid, const char* amount, const char* money)
{
    // `iid` serves as IID and, behind "JH", as the note number that ties the line to its head: 1
    // gives JH1 in both tables. Use a new number for each purchase in a test. The line's name 采购名
    // appears on none of the delivery lines written here, so a summary row named after a purchase
    // would fail the name check.
    return stocktest::run(
        QStringLiteral("INSERT INTO T_BillIn (IID, BillNO, ShowNO, SendDate, BillDate, SuppID, SuppName) VALUES "
                       "(%1, 'JH%1', 'JH%1', '%2', '%2', 'G1', '供货一');"
                       "INSERT INTO T_BillInDetail (IID, BillNO, ProductID, ProductName, Amount, BillMoney) VALUES "
                       "(%1, 'JH%1', '%3', '采购名', %4, %5)")
            .arg(iid)
            .arg(date, pid, QString::fromLatin1(amount), QString::fromLatin1(money)));
}

} // namespace

// A new fixture is set up before each test and torn down after it, so notes and purchases of one
// test don't reach the next. Tests on the demo data swap the fixture at their start.
class TestProductReports : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // Pins the global year and month, so the tests don't depend on the day they run.
        gv_year = 2026;
        gv_month = 1;
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // A generated month: the four grouped reports, the day table and the
    // summary right to the cent, for all, one customer and one product.
    void generatedMonthToTheCent()
    {
        const Month m = generateMonth(QDate(2026, 4, 1), 240);
        QCOMPARE(m.billNos.size(), 240);
        // Placed around the edges of April: the second one falls in its last second and counts,
        // the third at midnight of 1 May does not. Odd cents and a broken quantity (3.5 for 10.35)
        // would show rounding in the sums.
        QVERIFY(purchase(1, "2026-04-02 00:00:00", "P1", "100", "7.01")
                && purchase(2, "2026-04-30 23:59:59", "P9", "3.5", "10.35")
                && purchase(3, "2026-05-01 00:00:00", "P2", "1", "1"));
        const QDate from(2026, 4, 1), to(2026, 4, 30);
        checkGroupedReports(from, to);
        checkGroupedReports(from, to, QStringLiteral("C1"));
        checkGroupedReports(from, to, {}, QStringLiteral("P1"));
        // A part of the month, so that lines before and after the period have to be left out.
        checkGroupedReports(QDate(2026, 4, 10), QDate(2026, 4, 20));
        checkDayTable(from, to);
        // Crosses the end of a month without repeating a day number, which the day table accepts:
        // columns 25 to 30 are April's, 1 and 2 are May's.
        checkDayTable(QDate(2026, 4, 25), QDate(2026, 5, 2));
        checkInOut(from, to);
        // The three purchases above all lie outside these days, so the incoming side must be zero
        // while the deliveries are still counted.
        checkInOut(QDate(2026, 4, 10), QDate(2026, 4, 20));
    }

    // The demo's first quarter, right to the cent.
    void demoToTheCent()
    {
        // init() has already set up the usual fixture, so it is taken down first. The qualified
        // call then runs the base class's setUp and not the one of deliverytest::Fixture.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        checkGroupedReports(QDate(2026, 1, 1), QDate(2026, 3, 31));
        checkGroupedReports(QDate(2026, 2, 1), QDate(2026, 3, 31), QStringLiteral("100001"));
        // One month only: a quarter would put several dates into the same day column, and the
        // report refuses such a period.
        checkDayTable(QDate(2026, 2, 1), QDate(2026, 2, 28));
        checkInOut(QDate(2026, 1, 1), QDate(2026, 3, 31));
        checkInOut(QDate(2026, 2, 1), QDate(2026, 2, 28));
    }

    // Lines of amount 0 and empty salesmen: the salesman report counts them
    // as the monthly report does.
    void salesmanCountsEveryLine()
    {
        // Price 0 with quantity 5: the line adds no money but its quantity must still be counted.
        QVERIFY(!note("P1", "矿泉水", "5", "0", at(QDate(2026, 1, 3))).isEmpty());
        const QString no = note("P1", "矿泉水", "2", "1.5", at(QDate(2026, 1, 4)));
        QVERIFY(!no.isEmpty());
        // The name is set to NULL after saving, to get a note without a salesman.
        QVERIFY(stocktest::run(QStringLiteral("UPDATE T_Bill SET SalesmanName = NULL WHERE BillNO = '%1'").arg(no)));
        ReportWindow* w = openReport(QStringLiteral("w_rpt_ywy"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ue_refresh();
        QStringList rows;
        for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
            rows << item(w->dw_rpt->dataStore(), r, "salesmanname") + u' '
                    + decItem(w->dw_rpt->dataStore(), r, "amount").toShortString() + u' '
                    + decItem(w->dw_rpt->dataStore(), r, "billmoney").toShortString();
        // The note without a salesman forms a group of its own under an empty name: 2 at 1.5 makes
        // 3. 张三 keeps the 5 pieces for no money.
        QCOMPARE(rows, (QStringList{" 2 3", "张三 5 0"}));
    }

    // The day table: which column a line goes to, prices, returns, an empty
    // period, and the periods refused because two dates share a column.
    void dayTable_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows"); // product: day=quantity …, price, amount
        QTest::addColumn<bool>("refused");
        // P1 has 1 at 3, 4 at 1 and 2 at 1: 7 pieces for 9, so the price is 9 / 7 = 1.29. Columns
        // are listed by day number, which puts 1 February before 28 January.
        QTest::newRow("28 January to 3 February")
            << QDate(2026, 1, 28) << QDate(2026, 2, 3) << QStringList{"P1: 1=2 28=1 31=4 | 1.29 9", "P2: 3=-1 | 5 -5"}
            << false;
        // On 5 January 1 at 2 and 2 at 1 share a column as 3 pieces. With 1 at 3 and 4 at 1, P1
        // comes to 8 pieces for 11, and 11 / 8 = 1.375 rounds to 1.38. P3 shows the gift of 2
        // pieces at price 0; its line of quantity 0 leaves no mark on day 11.
        QTest::newRow("a month of 31 days, two prices a day")
            << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QStringList{"P1: 5=3 28=1 31=4 | 1.38 11", "P3: 10=2 | 0 0"}
            << false;
        QTest::newRow("empty period: one row of zeros")
            << QDate(2026, 3, 1) << QDate(2026, 3, 31) << QStringList{": | 0 0"} << false;
        QTest::newRow("end before start: empty")
            << QDate(2026, 2, 3) << QDate(2026, 1, 28) << QStringList{": | 0 0"} << false;
        // Both 5 January and 5 February would need column c05. One day less, up to 4 February,
        // would still have a column for each date.
        QTest::newRow("5 January to 5 February: refused")
            << QDate(2026, 1, 5) << QDate(2026, 2, 5) << QStringList{} << true;
        QTest::newRow("a year: refused") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QStringList{} << true;
    }
    void dayTable()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        QFETCH(bool, refused);
        gs_username = QStringLiteral("管理员");
        // The last note, 9 pieces on 4 February, lies outside each accepted period of the table.
        // It is there for the first refresh, which needs a grid that can be recognised afterwards.
        const QList<std::tuple<const char*, const char*, const char*, const char*, QDateTime>> notes{
            {"P1", "矿泉水", "1", "2", at(QDate(2026, 1, 5), 9)},
            {"P1", "矿泉水", "2", "1", at(QDate(2026, 1, 5), 15)}, // another price the same day
            {"P1", "矿泉水", "1", "3", at(QDate(2026, 1, 28))},
            {"P1", "矿泉水", "4", "1", at(QDate(2026, 1, 31), 23, 59, 59)},
            {"P1", "矿泉水", "2", "1", at(QDate(2026, 2, 1))},
            {"P2", "绿茶", "-1", "5", at(QDate(2026, 2, 3))}, // a return
            {"P3", "话梅", "2", "0", at(QDate(2026, 1, 10))}, // a gift
            {"P3", "话梅", "0", "4", at(QDate(2026, 1, 11))}, // quantity 0: not counted
            {"P1", "矿泉水", "9", "9", at(QDate(2026, 2, 4))},
        };
        for (const auto& [pid, name, amount, price, when] : notes)
            QVERIFY(!note(QString::fromLatin1(pid), QString::fromUtf8(name), amount, price, when).isEmpty());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_spxs"));
        QVERIFY(w);
        // A first refresh, so that a refused one has something to keep.
        setPeriod(w, QDate(2026, 2, 4), QDate(2026, 2, 4));
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->rowCount(), 1);
        // Forgets what the first refresh may have said, so the count below belongs to the second
        // refresh alone.
        fx.dialogs->messages().clear();
        setPeriod(w, from, to);
        w->ue_refresh();
        rt::DataStore& ds = w->dw_rpt->dataStore();
        QCOMPARE(fx.dialogs->messages().texts().size(), refused ? 1 : 0);
        // A refused period gives one message and leaves the grid as it was: still the single row
        // with 9 in column c04, and still the old dates on the period line, so the title never
        // names a period that the rows don't show.
        if (refused) {
            QCOMPARE(ds.rowCount(), 1);
            QCOMPARE(decItem(ds, 1, "c04"), dec("9"));
            QCOMPARE(ds.describe(QStringLiteral("t_title2.text")), QStringLiteral("日期：2026-02-04 至 2026-02-04"));
            return;
        }
        QStringList shown;
        for (int r = 1; r <= ds.rowCount(); ++r) {
            // Writes only the days with a quantity, so an expected row stays short. A quantity in
            // a column that should be empty still shows up as an extra "day=quantity".
            QString s = item(ds, r, "productid") + u':';
            for (int d = 1; d <= 31; ++d) {
                const Decimal q = decItem(ds, r, qPrintable(QStringLiteral("c%1").arg(d, 2, 10, QLatin1Char('0'))));
                if (!q.isZero())
                    s += QStringLiteral(" %1=%2").arg(d).arg(q.toShortString());
            }
            s += QStringLiteral(" | ") + decItem(ds, r, "price").toShortString() + u' '
                + decItem(ds, r, "totalmoney").toShortString();
            shown << s;
        }
        QCOMPARE(shown, rows);
        // The period line and the user at every refresh, an empty one too.
        QCOMPARE(ds.describe(QStringLiteral("t_title2.text")),
                 QStringLiteral("日期：%1 至 %2")
                     .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))));
        QCOMPARE(ds.describe(QStringLiteral("t_user.text")), QStringLiteral("管理员"));
    }

    // The summary: the product box narrows it to that product; voided lines
    // and lines of quantity 0 count nothing; a product only purchased has
    // its row.
    void inOutSummary()
    {
        // P1 is the one product that moves anything: 2 at 1.5, which makes 3. P10 has a line of
        // quantity 0 and a voided one, enough for a row but not for a figure.
        QVERIFY(!note("P1", "矿泉水", "2", "1.5", at(QDate(2026, 1, 5))).isEmpty());
        QVERIFY(!note("P10", "纯净水", "0", "3", at(QDate(2026, 1, 6))).isEmpty());
        const QString voided = note("P10", "纯净水", "7", "1", at(QDate(2026, 1, 7)));
        QVERIFY(voidNote(voided));
        // P7 is bought for 20.5 and never delivered, so this money must appear neither in a row
        // nor in the total.
        QVERIFY(purchase(1, "2026-01-08 00:00:00", "P7", "5", "20.5"));
        QVERIFY(stocktest::run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, GG) VALUES (9001, 'P7', ' 话梅 ', '100g')"));
        // The product renamed since: the rows keep the lines' names.
        QCOMPARE(stocktest::rows("SELECT ProductName FROM T_Product WHERE ProductID = 'P1'"), QStringList{"矿泉水"});
        QVERIFY(stocktest::run("UPDATE T_Product SET ProductName = '改名', GG = '改规格' WHERE ProductID = 'P1'"));
        checkInOut(QDate(2026, 1, 1), QDate(2026, 1, 31));
        ReportWindow* w = openReport(QStringLiteral("w_rpt_crhzb"));
        QVERIFY(w);
        QVERIFY(!w->sle_cust->isVisibleTo(w));
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        // P1 is typed but the hook picks P10. The one row expected below is P10's, which shows
        // that the choice made in the search narrows the report, not the text typed.
        w->prodSearch->choose = [](const QString&) { return QStringLiteral("P10"); };
        enter(w->sle_prod, QStringLiteral("P1"));
        w->ue_refresh();
        rt::DataStore& ds = w->dw_rpt->dataStore();
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(item(ds, 1, "productid"), QStringLiteral("P10"));
        QCOMPARE(decItem(ds, 1, "outamount"), Decimal(0));
        QVERIFY(ds.describe(QStringLiteral("t_title2.text")).endsWith(QStringLiteral(" 商品：纯净水")));
        // Drops the chosen product, so the next refresh covers all products again.
        w->prodSearch->clear();
        w->ue_refresh();
        // P7, bought and never on a delivery line, has no row and counts in
        // no total; P10, which moved nothing in the period, reads zeros.
        QCOMPARE((QStringList{item(ds, 1, "productid"), item(ds, 2, "productid")}), (QStringList{"P1", "P10"}));
        QCOMPARE((QStringList{item(ds, 1, "productname"), item(ds, 2, "productname")}),
                 (QStringList{"矿泉水", "纯净水"}));
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_inmoney"), 1)), Decimal(0));
        // Renders the grid as for the screen to check the text a user reads, not the stored
        // values: a zero must appear as "0" or "0.00", and not as a blank.
        rt::DataStoreRenderSource source(ds);
        rt::RenderOptions options;
        options.screen = true;
        rt::Renderer renderer(source, options);
        QVERIFY(renderer.pageCount() >= 1);
        QHash<QString, QStringList> shown;
        // Gathers the drawn texts by object name. A column is drawn once for each row, so its list
        // has one text a row in page order: outamount gives "2" for P1, then "0" for P10. A total
        // such as s_inmoney is drawn once.
        for (const rt::PlacedObject& po : renderer.pageObjects(0))
            if (po.object->kind == u"column" || po.object->kind == u"compute")
                shown[po.object->name().toLower()] << renderer.objectText(po);
        QCOMPARE(shown.value(QStringLiteral("inamount")), (QStringList{"0", "0"}));
        QCOMPARE(shown.value(QStringLiteral("inmoney")), (QStringList{"0.00", "0.00"}));
        QCOMPARE(shown.value(QStringLiteral("outamount")), (QStringList{"2", "0"}));
        QCOMPARE(shown.value(QStringLiteral("outmoney")), (QStringList{"3.00", "0.00"}));
        QCOMPARE(shown.value(QStringLiteral("s_inmoney")), QStringList{"0.00"});
    }

    // Every report of this family exported and read back by a spreadsheet
    // program: the title lines, as many lines as the grid, its first cell.
    void exportsReadBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title2");
        QTest::addColumn<QString>("key"); // a cell of the first line shown as text
        const QString period = QStringLiteral("日期：2026-02-01 至 2026-02-28");
        const QList<std::pair<const char*, const char*>> windows{
            {"w_rpt_ywy", "salesmanname"}, {"w_rpt_yb", "c_month"},        {"w_rpt_spyb", "productname"},
            {"w_rpt_sprb", "productname"}, {"w_rpt_spxs", "productname"},  {"w_rpt_crhzb", "productid"},
            {"w_rpt_dzd", "productname"},  {"w_rpt_in_dzd", "productname"}};
        for (const auto& [w, key] : windows)
            QTest::newRow(w) << QString::fromLatin1(w) << period << QString::fromLatin1(key);
        // These two are given an empty title2, which turns off the check of the period line for
        // them.
        QTest::newRow("w_rpt_yszk") << QStringLiteral("w_rpt_yszk") << QString() << QStringLiteral("custname");
        QTest::newRow("w_rpt_yfzk") << QStringLiteral("w_rpt_yfzk") << QString() << QStringLiteral("suppname");
    }
    void exportsReadBack()
    {
        QFETCH(QString, window);
        QFETCH(QString, title2);
        QFETCH(QString, key);
        // The read-back needs an outside program, so where it isn't installed the test is skipped
        // and not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            QSKIP("ssconvert missing");
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        ReportWindow* w = openReport(window);
        QVERIFY(w);
        setPeriod(w, QDate(2026, 2, 1), QDate(2026, 2, 28));
        // The cast gives null for windows that are not statements, so 全部 is set on statements
        // alone, and before the refresh.
        if (auto* statement = qobject_cast<bizcore::StatementReport*>(w))
            statement->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        rt::DataWindow* dw = w->dw_rpt;
        QVERIFY(dw->rowCount() > 0);
        QTemporaryDir out;
        const QString book = out.filePath(QStringLiteral("r.xlsx"));
        // The answer must be waiting before the export starts, as the export asks for the file
        // name while it runs.
        fx.dialogs->answerFileSave(book);
        // The stub reports success without starting any program on the exported file. The previous
        // opener is put back right after the export, ahead of the checks, so a failing check can't
        // leave the stub in place for later tests.
        const auto previous = setExcelOpener([](const QString&) { return true; });
        w->triggerEvent(QStringLiteral("ue_Export"));
        setExcelOpener(previous);
        QProcess convert;
        convert.start(QStringLiteral("ssconvert"), {book, out.filePath(QStringLiteral("r.csv"))});
        QVERIFY(convert.waitForFinished(120000));
        QFile csv(out.filePath(QStringLiteral("r.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Empty lines are dropped, so the indexes below count only lines with text: 0 is the title
        // and 1 the period line where there is one.
        const QStringList sheet = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        rt::DataStore& ds = dw->dataStore();
        QVERIFY2(sheet.value(0).contains(ds.describe(QStringLiteral("t_title.text"))), qPrintable(sheet.value(0)));
        if (!title2.isEmpty())
            QVERIFY2(sheet.value(1).contains(title2), qPrintable(sheet.value(1)));
        // A lower bound: the sheet must hold the grid's rows and at least three lines more.
        // Further lines, such as totals, don't fail it.
        QVERIFY2(sheet.size() >= dw->rowCount() + 3, qPrintable(sheet.join(u'\n')));
        // The key can be a column of the data or a computed field, such as c_month may be. Only a
        // column has a number of 1 or more; anything else is evaluated as an expression on row 1.
        const QString first =
            ds.columnNumber(key) >= 1 ? ds.getItemString(1, key).trimmed() : ds.evaluate(key, 1).trimmed();
        QVERIFY(!first.isEmpty());
        QVERIFY2(sheet.join(u'\n').contains(first), qPrintable(first));
    }

    // What a user sees of each report on the demo (PNGs into
    // $TARVO_SCREENS, else the temporary folder).
    void screensOfTheDemo()
    {
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        gs_username = QStringLiteral("管理员");
        const QString dir =
            qEnvironmentVariableIsSet("TARVO_SCREENS") ? qEnvironmentVariable("TARVO_SCREENS") : QDir::tempPath();
        for (const char* name : {"w_rpt_ywy", "w_rpt_yb", "w_rpt_spyb", "w_rpt_sprb", "w_rpt_spxs", "w_rpt_yszk",
                                 "w_rpt_yfzk", "w_rpt_dzd", "w_rpt_in_dzd", "w_rpt_crhzb"}) {
            ReportWindow* w = openReport(QString::fromLatin1(name));
            QVERIFY(w);
            // The window state is cleared before resizing, since a maximised window would not keep
            // the fixed size that makes the pictures comparable.
            w->setWindowState(Qt::WindowNoState);
            w->QWidget::resize(1280, 800);
            // The day table refuses a quarter, as its dates would share columns, so it gets
            // February alone.
            if (qstrcmp(name, "w_rpt_spxs") == 0)
                setPeriod(w, QDate(2026, 2, 1), QDate(2026, 2, 28));
            else
                setPeriod(w, QDate(2026, 1, 1), QDate(2026, 3, 31));
            if (auto* statement = qobject_cast<bizcore::StatementReport*>(w))
                statement->ddplb_sk->setText(QStringLiteral("全部"));
            w->ue_refresh();
            QVERIFY2(w->dw_rpt->rowCount() > 0, name);
            w->show();
            // Lets the pending layout and paint events run, so that the picture shows the window
            // in its final size.
            QCoreApplication::processEvents();
            const QImage shot = w->grab().toImage();
            QVERIFY(!shot.isNull());
            QVERIFY(shot.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
            rt::close(w);
        }
    }

    // Opening in English: the listed headings are translated; the
    // receivables keep their frame as created, the sales by day their layout.
    void openingTranslates()
    {
        // Set before the windows open, because the texts are translated on opening.
        gv_lang = QStringLiteral("3");
        ReportWindow* w = openReport(QStringLiteral("w_rpt_ywy"));
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Sales by Salesman"));
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("salesmanname_t.text")), QStringLiteral("Salesman"));
        ReportWindow* s = openReport(QStringLiteral("w_rpt_spxs"));
        QVERIFY(s);
        // The sales by day translate the frame only, no text of the layout.
        QCOMPARE(s->dw_rpt->dataStore().describe(QStringLiteral("c_sum_t.text")), QStringLiteral("数量合计"));
        QCOMPARE(s->dw_rpt->dataStore().describe(QStringLiteral("t_title.text")), QStringLiteral("商品销售明细表"));
        ReportWindow* b = openReport(QStringLiteral("w_rpt_yszk"));
        QVERIFY(b);
        // The title and the caption stay Chinese while a heading inside the grid is translated, so
        // frame and grid have to be checked apart.
        QCOMPARE(b->title(), QStringLiteral("应收账款"));
        QCOMPARE(b->st_kh->text(), QStringLiteral("客户名称:"));
        QCOMPARE(b->dw_rpt->dataStore().describe(QStringLiteral("address_t.text")), QStringLiteral("Address"));
        // The language is a global that outlives the windows, so it is set to "1" again at the
        // end.
        gv_lang = QStringLiteral("1");
    }
};

QTEST_MAIN(TestProductReports)
#include "test_product_reports.moc"
