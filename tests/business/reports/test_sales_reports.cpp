// The period, customer and product sales reports: every row and total right
// to the cent against sums the test makes itself from the tables, on the
// demo and on a generated month; the bounds, filters, labels and forms of
// the period line on a small fixture.

#include "business/reports/report_window.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/w_printview.h"
#include "frame/menu_relay.h"
#include "runtime/core/clock.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/window.h"
#include "tests/business/reports/sales_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/pdf_text.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace reporttest;
using bizcore::ReportWindow;

namespace {

// A report's rows keyed as the test keys its ledger lines.
struct Report {
    // The name handed to setDataObject; failure messages also start with it, so a wrong figure can
    // be traced to its layout.
    QString layout;
    // key and row have to spell the same period or partner in exactly the same text, because
    // checkAllReports compares the two maps key by key. A difference as small as "2018-1" against
    // "2018-01" would show up as one missing row and one surplus row.
    std::function<QString(const LedgerLine&)> key;   // of a ledger line
    std::function<QString(rt::DataStore&, int)> row; // of a report row
    // True for the layouts read for the column zl and the total s_zl. For the others both sides of
    // the comparison carry zero weight.
    bool weight = false;
};

// Drops the time of day, so deliveries at 09:00 and 15:00 on 2017-12-05 share the key
// "2017-12-05", as they share one row of a daily report.
QString ymd(const QDateTime& d) { return d.date().toString(QStringLiteral("yyyy-MM-dd")); }
// 2017-12-05 gives "2017-Q4", the same text quarterRow joins from the columns nyear and jd.
QString yq(const QDateTime& d) { return QStringLiteral("%1-Q%2").arg(d.date().year()).arg(quarterOf(d.date())); }
// The month is not padded: 1 January 2018 gives "2018-1". monthRow joins nyear and nmonth without
// padding too, so both have to change together.
QString ym(const QDateTime& d) { return QStringLiteral("%1-%2").arg(d.date().year()).arg(d.date().month()); }
QString y(const QDateTime& d) { return QString::number(d.date().year()); }

QString item(rt::DataStore& ds, int r, const char* c) { return ds.getItemString(r, QString::fromLatin1(c)); }
// Keeps a null apart from an empty text by giving it a visible key. The vehicle report is keyed
// this way, so a ledger line's carId must use the same "<null>" for the two to meet.
QString itemOrNull(rt::DataStore& ds, int r, const char* c)
{
    const rt::Value v = ds.getItem(r, QString::fromLatin1(c));
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}
QString quarterRow(rt::DataStore& ds, int r) { return item(ds, r, "nyear") + QStringLiteral("-Q") + item(ds, r, "jd"); }
QString monthRow(rt::DataStore& ds, int r) { return item(ds, r, "nyear") + u'-' + item(ds, r, "nmonth"); }
// The day as the row shows it.
QString dayRow(rt::DataStore& ds, int r)
{
    // Evaluated as an expression on the row rather than fetched with getItemString, then cut to
    // its date, so a time of day in the value cannot split or rename the key.
    return ds.evaluateValue(QStringLiteral("billdate"), r).toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The table that drives checkAllReports: a layout added here is checked against the ledger with no
// further code, provided it takes the same four retrieval arguments and has the columns and totals
// read there.
const QList<Report>& reports()
{
    // Built once, on the first call, so the returned reference stays good. Customer and product
    // keys use the name, not the code: C2 and C3 of the small fixture are both 好邻居 and are
    // expected in one row. The trailing true on the last two entries sets weight.
    static const QList<Report> all{
        {"dw_rpt_rb", [](const LedgerLine& l) { return ymd(l.sendDate); }, dayRow},
        {"dw_rpt_jb", [](const LedgerLine& l) { return yq(l.sendDate); }, quarterRow},
        {"dw_rpt_nb", [](const LedgerLine& l) { return y(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "nyear"); }},
        {"dw_rpt_car", [](const LedgerLine& l) { return l.carId; },
         [](rt::DataStore& ds, int r) { return itemOrNull(ds, r, "carid"); }},
        {"dw_rpt_khrb", [](const LedgerLine& l) { return l.custName + u'|' + ymd(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "custname") + u'|' + dayRow(ds, r); }},
        {"dw_rpt_khjb", [](const LedgerLine& l) { return l.custName + u'|' + yq(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "custname") + u'|' + quarterRow(ds, r); }},
        {"dw_rpt_khyb", [](const LedgerLine& l) { return l.custName + u'|' + ym(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "custname") + u'|' + monthRow(ds, r); }},
        {"dw_rpt_khnb", [](const LedgerLine& l) { return l.custName + u'|' + y(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "custname") + u'|' + item(ds, r, "nyear"); }},
        {"dw_rpt_spnb", [](const LedgerLine& l) { return l.productName + u'|' + y(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "productname") + u'|' + item(ds, r, "nyear"); }, true},
        {"dw_rpt_spjb", [](const LedgerLine& l) { return l.productName + u'|' + yq(l.sendDate); },
         [](rt::DataStore& ds, int r) { return item(ds, r, "productname") + u'|' + quarterRow(ds, r); }, true},
    };
    return all;
}

Decimal decItem(rt::DataStore& ds, int r, const char* c) { return decOr0(ds.getItem(r, QString::fromLatin1(c))); }

// The report's rows as sums by key; a key seen twice is a failure.
QMap<QString, Sums> actualRows(rt::DataStore& ds, const Report& rep, QStringList* twice)
{
    // A QMap is ordered by key, so the order in which the report returns its rows plays no part in
    // the comparison.
    QMap<QString, Sums> out;
    // Rows of a DataStore count from 1 up to and including rowCount.
    for (int r = 1; r <= ds.rowCount(); ++r) {
        const QString k = rep.row(ds, r);
        if (out.contains(k))
            *twice << k;
        // operator[] creates the entry when the key is new. For a repeated key the figures below
        // replace the earlier ones instead of adding up, which is why the key has been put into
        // twice before this point.
        Sums& s = out[k];
        s.amount = decItem(ds, r, "amount");
        // zl is read only where the layout is marked as having it. The fixed zero elsewhere lets
        // whole Sums be compared with one operator.
        s.zzl = rep.weight ? decItem(ds, r, "zl") : Decimal(0);
        s.inMoney = decItem(ds, r, "inmoney");
        s.billMoney = decItem(ds, r, "billmoney");
        s.lr = decItem(ds, r, "lr");
    }
    return out;
}

// One line per key for a failure message, in the order amount, weight, inMoney, billMoney, lr.
QString show(const QMap<QString, Sums>& m)
{
    // The texts go into a single arg call, which replaces the markers in one pass; a percent sign
    // inside a customer or product name is therefore not taken for a marker.
    QStringList out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out << QStringLiteral("%1: %2 %3 %4 %5 %6")
                   .arg(it.key(), it->amount.toString(), it->zzl.toString(), it->inMoney.toString(),
                        it->billMoney.toString(), it->lr.toString());
    return out.join(u'\n');
}

// Every report of the period against the ledger: rows, totals, and the day,
// quarter and year totals agreeing. cust and prod are chosen codes ("" all).
void checkAllReports(const QDateTime& start, const QDateTime& end, const QString& cust = {}, const QString& prod = {})
{
    // Read once for the whole loop, so the layouts are measured against one and the same state of
    // the tables.
    const QList<LedgerLine> ledger = readLedger();
    // Collects one line of totals per layout; after the loop these lines must all be equal.
    QStringList totals;
    for (const Report& rep : reports()) {
        rt::DataStore ds;
        // QVERIFY normally returns from this helper alone. The calling test then goes on with its
        // next statement, so one run can report failures of several calls.
        QVERIFY(ds.setDataObject(rep.layout) == 1);
        ds.setTransObject(rt::sqlca());
        // The retrieval arguments run start, end, product, customer, while this function takes the
        // customer first. Both are strings, so a swap would compile and filter by the wrong thing.
        // A negative result is a failed retrieve and is reported with the database's text.
        QVERIFY2(ds.retrieve({rt::Value(start), rt::Value(end), rt::Value(prod), rt::Value(cust)}) >= 0,
                 qPrintable(rep.layout + u' ' + ds.lastError()));
        // The expected sums come from the ledger lines in C++, not from the report's SQL, so an
        // error in the report's query cannot repeat itself on this side.
        QMap<QString, Sums> want = expected(ledger, start, end, [&](const LedgerLine& l) {
            // The codes are compared whole, so "C1" does not take in "C10". A line outside the
            // filter gets a null key, and the comparison below holds only if expected leaves such
            // lines out.
            if ((!cust.isEmpty() && l.custId != cust) || (!prod.isEmpty() && l.productId != prod))
                return QString();
            return rep.key(l);
        });
        // The ledger sums carry a weight whatever the layout, while actualRows gives zero for
        // layouts without one. Clearing it here keeps the equality test from failing on a figure
        // those layouts do not have.
        if (!rep.weight)
            for (Sums& s : want)
                s.zzl = Decimal(0);
        QStringList twice;
        const QMap<QString, Sums> got = actualRows(ds, rep, &twice);
        // Checked before the sums: with a doubled key the later row has replaced the earlier one,
        // and the difference printed below would mislead.
        QVERIFY2(twice.isEmpty(), qPrintable(rep.layout + QStringLiteral(" twice: ") + twice.join(u',')));
        // Equality covers the keys as well as the figures, so a missing row and a surplus row both
        // fail here.
        QVERIFY2(got == want,
                 qPrintable(rep.layout + QStringLiteral("\ngot:\n") + show(got) + "\nwant:\n" + show(want)));
        // The grand totals are added up from the expected rows, so the report's own total fields
        // are tested and not simply trusted to match its rows.
        Sums all;
        for (const Sums& s : want) {
            all.amount += s.amount;
            all.inMoney += s.inMoney;
            all.billMoney += s.billMoney;
            all.lr += s.lr;
            all.zzl += s.zzl;
        }
        // The total fields are evaluated on the last row. An empty report has no row 0 to ask for,
        // so it falls back to row 1.
        const int row = std::max(1, ds.rowCount());
        // Pairs the name of each total field in the layout with the sum it must show.
        for (auto [name, value] : {std::pair{"s_amount", all.amount}, std::pair{"s_billmoney", all.billMoney},
                                   std::pair{"s_inmoney", all.inMoney}, std::pair{"s_lr", all.lr}}) {
            const rt::Value v = ds.evaluateValue(QString::fromLatin1(name), row);
            QVERIFY2(decOr0(v) == value, qPrintable(rep.layout + u' ' + name + u' ' + v.toString()));
        }
        // s_zl is asked for on the weighted layouts alone, in step with the column zl in
        // actualRows.
        if (rep.weight)
            QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_zl"), row)), all.zzl);
        // Sales, quantity and profit in one text. The weight is left out because layouts without
        // it have just been set to zero and would differ from the product reports.
        totals << all.billMoney.toString() + u'/' + all.amount.toString() + u'/' + all.lr.toString();
    }
    // Equal lines collapse into one, so a size of 1 means the daily, quarterly, yearly, vehicle,
    // customer and product views add up to the same money. Each line was built from the ledger,
    // but the report's own totals have been matched to it above.
    totals.removeDuplicates();
    QVERIFY2(totals.size() == 1, qPrintable(totals.join(u' ')));
}

// The shipping list: one row per note of the period that is not voided.
void checkShippingList(const QDateTime& start, const QDateTime& end)
{
    rt::DataStore ds;
    QVERIFY(ds.setDataObject(QStringLiteral("dw_rpt_fhqd")) == 1);
    ds.setTransObject(rt::sqlca());
    // Product and customer are passed empty, in the same argument order as the sales layouts,
    // which asks for the notes of all partners.
    QVERIFY(ds.retrieve({rt::Value(start), rt::Value(end), rt::Value(QString()), rt::Value(QString())}) >= 0);
    // Each row becomes one text of five fields. A list is used and not a set, so a note listed
    // twice makes the comparison fail.
    QStringList got;
    for (int r = 1; r <= ds.rowCount(); ++r)
        got << item(ds, r, "orderno") + u'|' + item(ds, r, "linkman") + u'|' + item(ds, r, "tel") + u'|'
                + decItem(ds, r, "qkmoney").toShortString() + u'|' + item(ds, r, "rem1");
    // The whole of T_Bill is read without a condition, and the period and void rules are applied
    // below in C++. The expected rows thus do not lean on the query being tested.
    rt::RowSet heads;
    QCOMPARE(
        rt::sqlca().select(
            QStringLiteral("SELECT OrderNO, LinkMan, Tel, QkMoney, Rem1, SendDate, IsCancel FROM T_Bill"), {}, heads),
        0);
    QStringList want;
    for (int r = 1; r <= heads.rowCount(); ++r) {
        // Columns are numbered from 1 in the order of the SELECT: 6 is SendDate and 7 is IsCancel.
        // Changing the SELECT means changing these numbers.
        const QDateTime d = heads.value(r, 6).toDateTime();
        // Both bounds belong to the period. A note without a delivery moment is left out, and a
        // null IsCancel counts as not voided, just like 0.
        if (!d.isValid() || d < start || d > end || (!heads.value(r, 7).isNull() && heads.value(r, 7).toLong() != 0))
            continue;
        // The same five fields in the same order as in got. The money goes through toShortString
        // on both sides, so a different number of stored decimals does not matter.
        want << heads.value(r, 1).toString() + u'|' + heads.value(r, 2).toString() + u'|' + heads.value(r, 3).toString()
                + u'|' + decOr0(heads.value(r, 4)).toShortString() + u'|' + heads.value(r, 5).toString();
    }
    // Both lists are sorted because the order of the shipping list is not what is checked here.
    got.sort();
    want.sort();
    QCOMPARE(got, want);
}

// A note saved through the editor's save, then moved to a delivery moment.
QString note(const QString& cust, const QString& name, const QString& pid, const QString& pname, const char* amount,
             const char* price, const QDateTime& sendDate)
{
    // The note is saved under the calendar day of the delivery; its exact second is set by the
    // UPDATE further down.
    Note n{sendDate.date(), cust, name};
    n.lines << Line{pid, pname, dec(amount), dec(price), Decimal(0), Decimal(0)};
    // The save runs with 08:00 of that day, so a delivery moment such as 23:59:59 comes into the
    // table through the UPDATE alone.
    const QString no = saveNote(n, QDateTime(sendDate.date(), QTime(8, 0)));
    // The number is needed for the UPDATE, so an empty one stops before it. Both failures return
    // an empty string, which callers must check, since a note left unmoved would distort the
    // period tests.
    if (no.isEmpty()
        || !stocktest::run(QStringLiteral("UPDATE T_Bill SET SendDate = '%1' WHERE BillNO = '%2'")
                               .arg(sendDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), no)))
        return {};
    return no;
}

// Time parts left out mean midnight, so at(2017, 12, 1) is exactly the first moment of the
// December period.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int sec = 0) { return {QDate(y, m, d), QTime(h, mi, sec)}; }

// December 2017 around its bounds: C1 and C10 share a prefix, C2 and C3 a
// name, P1 and P10 a prefix; a void, a line without codes, two notes of one
// day at two times, a note stored under another quarter than its delivery's.
bool smallFixture()
{
    // The positions matter: further down nos[6] is voided, nos[7] loses its codes and nos[8] gets
    // another stored quarter. A note inserted before them shifts those steps onto the wrong notes.
    // December counts 3 + 6 + 5 + 6 + 7 + 4 = 31; the sales of 1 on 1 January, 9 on 30 November
    // and the voided 100 stay out.
    QStringList nos{note("C1", "一号店", "P1", "矿泉水", "2", "1.5", at(2017, 12, 1)),
                    note("C10", "十号店", "P10", "纯净水", "3", "2", at(2017, 12, 31, 23, 59, 59)),
                    note("C1", "一号店", "P1", "矿泉水", "1", "1", at(2018, 1, 1)),
                    note("C1", "一号店", "P1", "矿泉水", "1", "9", at(2017, 11, 30, 23, 59, 59)),
                    note("C2", "好邻居", "P1", "矿泉水", "1", "5", at(2017, 12, 5, 9)),
                    note("C3", "好邻居", "P10", "纯净水", "1", "6", at(2017, 12, 5, 15)),
                    note("C1", "一号店", "P1", "矿泉水", "100", "1", at(2017, 12, 10)),
                    note("C2", "好邻居", "P7", "话梅", "1", "7", at(2017, 12, 20)),
                    note("C5", "O'Brien", "P1", "矿泉水", "1", "4", at(2017, 12, 15))};
    // note returns an empty string when a save or its UPDATE failed; one such entry spoils the
    // fixture.
    if (nos.contains(QString()))
        return false;
    // The void comes first, and the script runs only if it succeeded. The caller gets one answer
    // for the whole preparation.
    return voidNote(nos[6])
        && stocktest::run(
               QStringLiteral("UPDATE T_BillDetail SET CustID = NULL, ProductID = NULL WHERE BillNO = '%1';"
                              "UPDATE T_Bill SET NYear = 2018, NMonth = 1, Jd = 1, BillDate = '2018-01-02 00:00:00' "
                              "WHERE BillNO = '%2'")
                   .arg(nos[7], nos[8]));
}

QStringList column(rt::DataWindow* dw, const QString& name)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, name);
    return out;
}

// Both pickers get midnight. The end day must still count in full, as the note at 23:59:59 on 31
// December shows in countedLines. Tests call ue_refresh afterwards to load the rows.
void setPeriod(ReportWindow* w, const QDate& from, const QDate& to)
{
    w->dp_start->setValue(QDateTime(from, QTime(0, 0)));
    w->dp_end->setValue(QDateTime(to, QTime(0, 0)));
}

void enter(rt::SingleLineEdit* box, const QString& text)
{
    // Setting the text alone does not choose a partner; the Enter key (13) sent next starts the
    // search. periodLine uses that difference when it types over a customer already taken.
    box->setText(text);
    box->onKey(13, 0);
}

// Reads a total field at row 1, also when the report has no rows. The short form drops trailing
// zeros, so the tests compare with "31" or "0" and not "31.00".
QString total(ReportWindow* w, const char* name = "s_billmoney")
{
    return decOr0(w->dw_rpt->dataStore().evaluateValue(QString::fromLatin1(name), 1)).toShortString();
}

} // namespace

// The tests open real report windows by name, drive them as a user would and read back the
// DataWindow. Qt runs init and cleanup around each test function and each of its data rows, so
// every case starts on a fresh fixture; tests that need the demo swap the fixture themselves.
class TestSalesReports : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

    // The result is null when the opened window is not a ReportWindow, so callers check it before
    // use.
    ReportWindow* openReport(const QString& name)
    {
        rt::WindowRef w = rt::open(name);
        return w.as<ReportWindow>();
    }

private Q_SLOTS:
    // Runs once before the first test. The second load is not tried when the first has failed.
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // The working month the tests start from. opening sets another one to show that the first
        // period does not depend on it.
        gv_year = 2017;
        gv_month = 12;
    }
    void cleanup()
    {
        // The session is reset while the fixture still stands, and only then is the fixture torn
        // down.
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // A period's first date typed with its dashes, as a person writes a
    // date, is the date typed.
    void dateTypedWithDashes()
    {
        ReportWindow* w = openReport(QStringLiteral("w_rpt_ywy"));
        QVERIFY(w);
        // Focus, and with it the step of leaving a field, works only in an active window, so the
        // test waits for activation before it types.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->dp_start->setFocus();
        // Select all first, so that the typed characters replace the date held and are not put in
        // the middle of it.
        QTest::keyClick(w->dp_start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->dp_start, QStringLiteral("2026-01-01"));
        // Leaving the field by Tab is what ends the entry; text and value are compared after that.
        QTest::keyClick(w->dp_start, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(w->dp_start->text(), QStringLiteral("2026-01-01"));
        QCOMPARE(w->dp_start->value().toDate(), QDate(2026, 1, 1));
        rt::close(w);
    }

    // A typed date that is none (2026-13-45) is refused when the field is
    // left, by Tab, Enter or a click elsewhere: a message names the field,
    // the date it held comes back and the focus stays.
    void dateThatIsNoneIsRefused_data()
    {
        // The name of one of the two pickers, turned into the widget in the test.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave"); // 0 Tab, 1 Enter, 2 a click into the product box
        // Eight digits without dashes; the other two cases type dashes, so refusal is tested for
        // both ways of writing.
        QTest::newRow("month 13, Tab") << "dp_start"
                                       << "20261345" << 0;
        QTest::newRow("30 February, Enter") << "dp_end"
                                            << "2026-02-30" << 1;
        QTest::newRow("day 45, a click elsewhere") << "dp_start"
                                                   << "2026-01-45" << 2;
    }
    void dateThatIsNoneIsRefused()
    {
        QFETCH(QString, picker);
        QFETCH(QString, typed);
        QFETCH(int, leave);
        ReportWindow* w = openReport(QStringLiteral("w_rpt_crhzb"));
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        rt::DatePicker* dp = picker == u"dp_start" ? w->dp_start : w->dp_end;
        // Value and shown text are both kept, because the refusal has to restore both.
        const QDateTime before = dp->value().toDateTime();
        const QString shown = dp->text();
        // Emptied here so that the comparisons below see just the messages caused by this entry.
        fx.dialogs->messages().clear();
        dp->setFocus();
        QTest::keyClick(dp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dp, typed);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList()); // nothing said while typing
        if (leave == 0)
            QTest::keyClick(dp, Qt::Key_Tab);
        else if (leave == 1)
            QTest::keyClick(dp, Qt::Key_Return);
        else
            QTest::mouseClick(w->sle_prod, Qt::LeftButton);
        // Lets events queued by leaving the field run, so that message, focus and value are looked
        // at in their final state.
        QApplication::processEvents();
        // The whole list is compared, so a second message for the same bad date, say from Enter
        // and the loss of focus together, would fail too.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("日期：输入的日期不存在！")});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dp));
        QCOMPARE(dp->value().toDateTime(), before);
        QCOMPARE(dp->text(), shown);
        // A real date typed then is taken, and Tab moves on.
        QTest::keyClick(dp, Qt::Key_A, Qt::ControlModifier);
        // Typed without dashes this time. The value must become 28 February 2026, and the message
        // count checked below must still be 1.
        QTest::keyClicks(dp, QStringLiteral("20260228"));
        QTest::keyClick(dp, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(dp->value().toDate(), QDate(2026, 2, 28));
        QVERIFY(QApplication::focusWidget() != static_cast<QWidget*>(dp));
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        rt::close(w);
    }

    // The printed page and the exported workbook, read back by pdftotext and
    // a spreadsheet program, carry the figures the report shows.
    void printAndExportShowTheSameFigures()
    {
        // Both outside programs are needed for reading the results back. Without them the test is
        // skipped and does not count as failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            QSKIP("pdftotext or ssconvert missing");
        QVERIFY(smallFixture());
        // Adds a sale that does not end on a whole cent: 2.5 × 1.01 = 2.525, expected as 2.53.
        // Customer 一号店 then has 2 + 2.5 = 4.5 pieces and 3 + 2.53 = 5.53 in December.
        QVERIFY(!note("C1", "一号店", "P1", "矿泉水", "2.5", "1.01", at(2017, 12, 2)).isEmpty());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_khyb"));
        QVERIFY(w);
        setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        w->ue_refresh();
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        {
            // Printing goes to the PDF while this object lives. The inner block ends it before the
            // file is read.
            rt::PrintFileScope toFile(pdf);
            // Must be arranged before ue_print: the preview is modal and holds that call until it
            // is dealt with. The callback looks for the live preview among the top-level windows
            // and prints from it.
            clienttest::whenModal([] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive())
                        p->ue_print();
            });
            w->ue_print();
        }
        const QString printed = tarvo::test::pdfText(pdf);
        const QString book = out.filePath(QStringLiteral("report.xlsx"));
        // The answer to the save dialog is laid down beforehand, since ue_export asks for the file
        // name while it runs.
        fx.dialogs->answerFileSave(book);
        // The opener is replaced by one that just reports success, so no spreadsheet program
        // starts on the exported book. The previous opener is put back right after the export.
        const auto previous = setExcelOpener([](const QString&) { return true; });
        w->ue_export();
        setExcelOpener(previous);
        QProcess convert;
        // ssconvert chooses the output format by the file extension, here CSV, which can be
        // compared line by line.
        convert.start(QStringLiteral("ssconvert"), {book, out.filePath(QStringLiteral("report.csv"))});
        // Allows two minutes. A program that could not be started also ends up as false here.
        QVERIFY(convert.waitForFinished(120000));
        QFile csv(out.filePath(QStringLiteral("report.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList sheet = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Rows as shown: name, month, quantity, sales, cost, profit.
        const QStringList shown{"一号店 2017-12 4.5 5.53 0.00 5.53", "十号店 2017-12 3 6.00 0.00 6.00",
                                "好邻居 2017-12 3 18.00 0.00 18.00", "O'Brien 2017-12 1 4.00 0.00 4.00"};
        QVERIFY2(sheet.size() >= 8, qPrintable(sheet.join(u'\n')));
        QVERIFY2(sheet.at(1).contains(QStringLiteral("日期：2017-12-01 至 2017-12-31")), qPrintable(sheet.at(1)));
        for (const QString& row : shown) {
            // The expected rows are split at blanks, so a customer name used here must not contain
            // one.
            const QStringList f = row.split(u' ');
            // The page shows the layout's forms; the workbook the numbers.
            QVERIFY2(printed.contains(QRegularExpression(f[0] + QStringLiteral("\\s+") + f[1] + QStringLiteral("\\s+")
                                                         + QRegularExpression::escape(f[2]) + QStringLiteral("\\s+")
                                                         + QRegularExpression::escape(f[3]))),
                     qPrintable(row + u'\n' + printed));
            bool found = false;
            for (const QString& line : sheet) {
                // Name and month are compared as text, the name without the quotes CSV may put
                // around it. Quantity and sales are compared as numbers, because the workbook may
                // hold 18 where the page shows 18.00.
                QStringList c = line.split(u',');
                found = found
                    || (c.size() >= 6 && c[0].remove(u'"') == f[0] && c[1] == f[1]
                        && decOr0(rt::Value(c[2])) == dec(qPrintable(f[2]))
                        && decOr0(rt::Value(c[3])) == dec(qPrintable(f[3])));
            }
            QVERIFY2(found, qPrintable(row + u'\n' + sheet.join(u'\n')));
        }
        // The totals are the sums of the four rows: 4.5 + 3 + 3 + 1 = 11.5 pieces and 5.53 + 6 +
        // 18 + 4 = 33.53 in sales.
        QVERIFY2(printed.contains(QRegularExpression(QStringLiteral("合计\\s+11.5\\s+33.53"))), qPrintable(printed));
        QVERIFY2(sheet.join(u'\n').contains(QStringLiteral("11.5,33.53")), qPrintable(sheet.join(u'\n')));
    }

    // The products' reports print a quantity grouped as the other reports
    // do, on its line and in the total: "2,400,052", not "2400052.00".
    void productQuantitiesGrouped_data()
    {
        QTest::addColumn<QString>("report");
        for (const char* name : {"w_rpt_sprb", "w_rpt_spyb", "w_rpt_spjb", "w_rpt_spnb"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void productQuantitiesGrouped()
    {
        QFETCH(QString, report);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        // Price 2: the sales figure (4,800,104.00) holds no copy of the quantity.
        QVERIFY(!note("C1", "一号店", "P1", "矿泉水", "2400052", "2", at(2017, 12, 2)).isEmpty());
        ReportWindow* w = openReport(report);
        QVERIFY(w);
        setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        w->ue_refresh();
        // One note gives one row, on which the count of two figures in the print depends: one on
        // the line, one in the total.
        QCOMPARE(w->dw_rpt->rowCount(), 1);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        {
            // Same order as in the print test above: redirect to the file, arrange the modal
            // callback, print, and leave the block before reading.
            rt::PrintFileScope toFile(pdf);
            clienttest::whenModal([] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive())
                        p->ue_print();
            });
            w->ue_print();
        }
        const QString printed = tarvo::test::pdfText(pdf);
        // Exactly two grouped figures are expected. The second condition makes sure that neither
        // place prints the number without its commas.
        QVERIFY2(printed.count(QStringLiteral("2,400,052")) == 2 && !printed.contains(QStringLiteral("2400052")),
                 qPrintable(printed));
        rt::close(w);
    }

    // The report follows the window: 120 narrower and 700 lower than the
    // window itself, at 3000 × 2000 units 2880 × 1300.
    void reportFollowsTheWindowsSize()
    {
        ReportWindow* w = openReport(QStringLiteral("w_rpt_rb"));
        QVERIFY(w);
        // Leaves a maximised state, in which a size set by resize would not hold.
        w->showNormal();
        QCoreApplication::processEvents();
        // The window's height counts the strip of the design the desk's
        // toolbar hides.
        const int strip = w->property("rt_hiddenStrip").toInt();
        // The qualified call goes to Qt's own resize, which works in pixels, hence the conversion
        // from units. The strip is taken off because the window adds it back when it reports its
        // height.
        w->QWidget::resize(rt::unitsToPixels(3000, rt::Axis::X), rt::unitsToPixels(2000, rt::Axis::Y) - strip);
        QCoreApplication::processEvents();
        // Converting units to whole pixels and back loses a little, so a difference of 2 units is
        // allowed here and 3 for the report.
        QVERIFY2(qAbs(w->widthUnits() - 3000) <= 2 && qAbs(w->heightUnits() - 2000) <= 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(w->widthUnits()).arg(w->heightUnits())));
        const int width = rt::pixelsToUnits(w->dw_rpt->width(), rt::Axis::X);
        const int height = rt::pixelsToUnits(w->dw_rpt->height(), rt::Axis::Y);
        QVERIFY2(qAbs(width - 2880) <= 3, qPrintable(QString::number(width)));
        QVERIFY2(qAbs(height - 1300) <= 3, qPrintable(QString::number(height)));
        rt::close(w);
    }

    // What a user sees of five reports on the demo's first quarter: rows,
    // totals and the period line drawn (PNGs in the temporary folder).
    void screensOfTheDemo()
    {
        // init has already set up the ordinary fixture; it is taken down so that the demo data can
        // be loaded in its place. cleanup later tears down whichever one stands.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        gs_username = QStringLiteral("管理员");
        for (const char* name : {"w_rpt_rb", "w_rpt_jb", "w_rpt_car", "w_rpt_fhqd", "w_rpt_khyb"}) {
            ReportWindow* w = openReport(QString::fromLatin1(name));
            QVERIFY(w);
            w->setWindowState(Qt::WindowNoState);
            // A fixed pixel size, again through Qt's own resize, gives the pictures the same
            // dimensions from run to run.
            w->QWidget::resize(1280, 800);
            setPeriod(w, QDate(2026, 1, 1), QDate(2026, 3, 31));
            w->ue_refresh();
            QVERIFY(w->dw_rpt->rowCount() > 0);
            w->show();
            QCoreApplication::processEvents();
            const QImage shot = w->grab().toImage();
            QVERIFY(!shot.isNull());
            // Named after the report, so a later run overwrites the picture of an earlier one.
            QVERIFY(shot.save(QDir::temp().filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
            rt::close(w);
        }
    }

    // A generated month on the editor's and the till's saves: every report
    // right to the cent, for all, for one customer and for one product.
    void generatedMonthToTheCent()
    {
        const Month m = generateMonth(QDate(2026, 4, 1), 240);
        QCOMPARE(m.billNos.size(), 240);
        // A month without voided notes or without till sales would let the checks pass while
        // leaving those cases untested.
        QVERIFY(!m.voided.isEmpty() && !m.tillSales.isEmpty());
        // The end is the last second of 30 April, since the bounds are compared with full delivery
        // moments; midnight would cut off the sales of that day.
        const QDateTime start(QDate(2026, 4, 1), QTime(0, 0)), end(QDate(2026, 4, 30), QTime(23, 59, 59));
        checkAllReports(start, end);
        checkAllReports(start, end, QStringLiteral("C1"));
        checkAllReports(start, end, {}, QStringLiteral("P1"));
        // A stretch inside the month, so that notes lie outside both bounds and a report ignoring
        // its period would show too much.
        checkAllReports(QDateTime(QDate(2026, 4, 10), QTime(0, 0)), QDateTime(QDate(2026, 4, 20), QTime(23, 59, 59)));
        checkShippingList(start, end);
    }

    // The demo's three months, right to the cent.
    void demoToTheCent()
    {
        // Swaps the ordinary fixture for the demo data, as in screensOfTheDemo.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0)), end(QDate(2026, 3, 31), QTime(23, 59, 59));
        checkAllReports(start, end);
        // Starts a month later and narrows to one customer, so the period and the customer filter
        // are tested together.
        checkAllReports(QDateTime(QDate(2026, 2, 1), QTime(0, 0)), end, QStringLiteral("100001"));
        checkShippingList(start, end);
    }

    // Bounds, filters, voids, codeless lines and days: what the daily report
    // counts, by its rows and its total.
    void countedLines_data()
    {
        QTest::addColumn<QString>("cust");   // typed into the customer box
        QTest::addColumn<QString>("picked"); // the picker's answer among several
        QTest::addColumn<QString>("prod");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("sum");
        // Five days for six counted notes: the two notes of 5 December, at 09:00 and 15:00, share
        // one row.
        const QStringList all{"2017-12-01", "2017-12-05", "2017-12-15", "2017-12-20", "2017-12-31"};
        // 31 = 3 + 6 + 5 + 6 + 7 + 4. The voided 100, the 9 of 30 November and the 1 of 1 January
        // are left out, while the 7 without codes is counted.
        QTest::newRow("all: bounds in, voids and the day after out, codeless lines in") << ""
                                                                                        << ""
                                                                                        << "" << all << "31";
        // Typing C1 finds C10 as well, so the picker is asked. Filtering by prefix would give 3 +
        // 6 = 9 in place of 3.
        QTest::newRow("C1 picked among C1 and C10 is C1 alone") << "C1"
                                                                << "C1"
                                                                << "" << QStringList{"2017-12-01"} << "3";
        QTest::newRow("C10") << "C10"
                             << ""
                             << "" << QStringList{"2017-12-31"} << "6";
        // C2 and C3 carry the same name, and both have a sale on 5 December. Filtering by name
        // would add the 5 of C2 to the 6 of C3.
        QTest::newRow("a namesake is its own code") << "C3"
                                                    << ""
                                                    << "" << QStringList{"2017-12-05"} << "6";
        // P1 sold 3 on the 1st, 5 on the 5th and 4 on the 15th, together 12. The 6 sold on the 5th
        // was P10 and must not slip in.
        QTest::newRow("P1 without P10") << ""
                                        << ""
                                        << "矿泉" << QStringList{"2017-12-01", "2017-12-05", "2017-12-15"} << "12";
        QTest::newRow("C10 and P1: nothing") << "C10"
                                             << ""
                                             << "矿泉" << QStringList{} << "0";
    }
    void countedLines()
    {
        QFETCH(QString, cust);
        QFETCH(QString, picked);
        QFETCH(QString, prod);
        QFETCH(QStringList, days);
        QFETCH(QString, sum);
        QVERIFY(smallFixture());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_rb"));
        QVERIFY(w);
        setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        // Stands in for the picker and returns the wanted code. It refers to picked of this
        // function, so it must not be called after the test has ended. The product texts used here
        // match a single product, so only the customer search needs it.
        w->custSearch->choose = [&](const QString&) { return picked; };
        if (!cust.isEmpty())
            enter(w->sle_cust, cust); // a taken customer refreshes
        if (!prod.isEmpty())
            enter(w->sle_prod, prod);
        w->ue_refresh();
        QStringList shown;
        for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
            shown << dayRow(w->dw_rpt->dataStore(), r);
        // Compares the order too: the days must come out ascending, one row each.
        QCOMPARE(shown, days);
        QCOMPARE(total(w), sum);
    }

    // The period and the stored quarter differ: the delivery date decides.
    void periodsComeFromTheDeliveryDate()
    {
        QVERIFY(smallFixture());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_khjb"));
        QVERIFY(w);
        // From October to March, so that the period covers two quarters in two years and the
        // grouping has something to separate.
        setPeriod(w, QDate(2017, 10, 1), QDate(2018, 3, 31));
        w->ue_refresh();
        QStringList rows;
        for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
            rows << w->dw_rpt->getItemString(r, "custname") + u' '
                    + w->dw_rpt->dataStore().evaluate(QStringLiteral("c_month"), r) + u' '
                    + decItem(w->dw_rpt->dataStore(), r, "billmoney").toShortString();
        // 一号店 has 3 + 9 = 12 in the fourth quarter and the 1 of 1 January in the next. O'Brien
        // stays in 2017 although its stored quarter says 2018. C2 and C3 share a name and
        // therefore a row: 5 + 7 + 6 = 18.
        QCOMPARE(rows,
                 (QStringList{"O'Brien 2017年4季度 4", "一号店 2017年4季度 12", "一号店 2018年1季度 1",
                              "十号店 2017年4季度 6", "好邻居 2017年4季度 18"}));
    }

    // The period line: the window's separator, the partners filtered by.
    void periodLine_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("cust");
        QTest::addColumn<QString>("prod");
        QTest::addColumn<QString>("overTyped"); // typed over the taken customer afterwards
        QTest::addColumn<QString>("line");
        QTest::newRow("daily, none") << "w_rpt_rb"
                                     << ""
                                     << ""
                                     << ""
                                     << "日期：2017-12-01 - 2017-12-31";
        // The daily report joins the dates with "-", the other windows below with "至". The
        // partners appear by their full names although only part of each was typed.
        QTest::newRow("daily, both") << "w_rpt_rb"
                                     << "十号"
                                     << "纯净"
                                     << ""
                                     << "日期：2017-12-01 - 2017-12-31 客户：十号店 商品：纯净水";
        QTest::newRow("quarterly, customer") << "w_rpt_jb"
                                             << "十号"
                                             << ""
                                             << ""
                                             << "日期：2017-12-01 至 2017-12-31 客户：十号店";
        QTest::newRow("typed over the customer keeps it") << "w_rpt_khyb"
                                                          << "十号"
                                                          << ""
                                                          << "一号"
                                                          << "日期：2017-12-01 至 2017-12-31 客户：十号店";
        QTest::newRow("shipping list, product") << "w_rpt_fhqd"
                                                << ""
                                                << "话梅"
                                                << ""
                                                << "日期：2017-12-01 至 2017-12-31 商品：话梅";
    }
    void periodLine()
    {
        QFETCH(QString, window);
        QFETCH(QString, cust);
        QFETCH(QString, prod);
        QFETCH(QString, overTyped);
        QFETCH(QString, line);
        QVERIFY(smallFixture());
        // Set before the window opens; t_user is expected to show it later.
        gs_username = QStringLiteral("管理员");
        ReportWindow* w = openReport(window);
        QVERIFY(w);
        setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        if (!cust.isEmpty())
            enter(w->sle_cust, cust);
        // The total after the customer was taken and before anything is typed over it. It is
        // compared again at the end for the case with overTyped.
        const QString narrowed = total(w);
        if (!prod.isEmpty())
            enter(w->sle_prod, prod);
        // Text without Enter: the search does not run, so the customer taken earlier must remain
        // the filter even though the box now reads differently.
        if (!overTyped.isEmpty())
            w->sle_cust->setText(overTyped);
        w->ue_refresh();
        w->ue_refresh(); // twice: the same line
        rt::DataStore& ds = w->dw_rpt->dataStore();
        QCOMPARE(ds.describe(QStringLiteral("t_title2.text")), line);
        // The shipping list is not asked for t_user, unlike the other layouts.
        if (window != QLatin1String("w_rpt_fhqd"))
            QCOMPARE(ds.describe(QStringLiteral("t_user.text")), QStringLiteral("管理员"));
        // With C10 taken the total is 6. It must neither change to the figure of 一号店 nor widen to
        // the 31 of all customers.
        if (!overTyped.isEmpty()) {
            QCOMPARE(total(w), narrowed);
            QVERIFY(total(w) != QStringLiteral("31")); // every customer's
        }
    }

    // End before start: no rows, the line as chosen; totals empty.
    void endBeforeStart()
    {
        QVERIFY(smallFixture());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_nb"));
        QVERIFY(w);
        // The dates are deliberately reversed; the window must neither swap nor correct them, as
        // the line checked below shows.
        setPeriod(w, QDate(2017, 12, 31), QDate(2017, 12, 1));
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->rowCount(), 0);
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("t_title2.text")),
                 QStringLiteral("日期：2017-12-31 至 2017-12-01"));
        QCOMPARE(total(w), QStringLiteral("0"));
    }

    // The quick search of both boxes: none, one, several × picked, cancelled,
    // a code the window did not load; quotes and wildcards.
    void quickSearch_data()
    {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // "-": the picker must not open
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QStringList noCustomer{"系统中没有该客户的资料！"};
        QTest::newRow("customer none: the message, boxes emptied") << false << "无此客户"
                                                                   << "-"
                                                                   << ""
                                                                   << "" << noCustomer;
        // The blanks around the text must not prevent the match, and the box then shows the full
        // name.
        QTest::newRow("customer one by name") << false << " 十号 "
                                              << "-"
                                              << "十号店"
                                              << "C10" << none;
        // C1 is also the start of C10, so an exact code still leads to the picker.
        QTest::newRow("customer several, picked") << false << "C1"
                                                  << "C1"
                                                  << "一号店"
                                                  << "C1" << none;
        QTest::newRow("customer several, cancelled") << false << "C1"
                                                     << ""
                                                     << "C1"
                                                     << "" << none;
        // The picker answers with a code that the loaded list does not contain. The outcome equals
        // a cancel: the typed text stays and no code is set.
        QTest::newRow("customer several, not loaded") << false << "C1"
                                                      << "C99"
                                                      << "C1"
                                                      << "" << none;
        // C2 and C3 have the same name and so the same initials, which is why the picker is asked.
        // The code tells which of the two was taken.
        QTest::newRow("customer pinyin in capitals") << false << "HLJ"
                                                     << "C3"
                                                     << "好邻居"
                                                     << "C3" << none;
        QTest::newRow("customer quote") << false << "O'B"
                                        << "-"
                                        << "O'Brien"
                                        << "C5" << none;
        // If the quotes ended the SQL text, the condition would be true for each customer and the
        // picker would open. Taken as plain text it matches nobody.
        QTest::newRow("customer quotes add no condition") << false << "' OR '1'='1"
                                                          << "-"
                                                          << ""
                                                          << "" << noCustomer;
        QTest::newRow("product none: emptied, silent") << true << "无此商品"
                                                       << "-"
                                                       << ""
                                                       << "" << none;
        QTest::newRow("product one by name") << true << "话"
                                             << "-"
                                             << "话梅"
                                             << "P7" << none;
        // The product picker can return several rows joined by commas, each starting with the code
        // and "^". The first one counts.
        QTest::newRow("product several, the first picked row") << true << "P1"
                                                               << "P10^B1,P1^"
                                                               << "纯净水"
                                                               << "P10" << none;
        QTest::newRow("product several, cancelled") << true << "P1"
                                                    << ""
                                                    << "P1"
                                                    << "" << none;
        // The underscore stands for exactly one character, so P_0 fits P10 but not P1 or P7.
        QTest::newRow("product wildcard") << true << "P_0"
                                          << "-"
                                          << "纯净水"
                                          << "P10" << none;
    }
    void quickSearch()
    {
        QFETCH(bool, product);
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, box);
        QFETCH(QString, code);
        QFETCH(QStringList, messages);
        QVERIFY(smallFixture());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_khrb"));
        QVERIFY(w);
        // One reference for either search, so both boxes go through the same steps; they differ in
        // the widgets and in the form of the picker's answer.
        bizcore::PartnerSearch& search = product ? *w->prodSearch : *w->custSearch;
        bool asked = false;
        search.choose = [&](const QString&) {
            asked = true;
            // Everything before the first "^": "P10^B1,P1^" becomes "P10". An empty answer stays
            // empty and means cancel.
            return product ? picked.section(u'^', 0, 0) : picked;
        };
        fx.dialogs->messages().clear();
        enter(product ? w->sle_prod : w->sle_cust, typed);
        // Asked must be true exactly when the row does not hold "-". A picker opened needlessly
        // fails just like one that was left out.
        QCOMPARE(asked, picked != QLatin1String("-"));
        QCOMPARE((product ? w->sle_prod : w->sle_cust)->text(), box);
        QCOMPARE((product ? w->sle_prod_id : w->sle_cust_id)->text(), code);
        QCOMPARE(fx.dialogs->messages().texts(), messages);
    }

    // One highlighted row, the current one, through the four moves.
    void navigation()
    {
        QVERIFY(smallFixture());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_rb"));
        QVERIFY(w);
        setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->rowCount(), 5);
        // Collects the highlighted rows, so that a highlight left behind on the previous row is
        // seen as a second entry.
        auto selected = [w] {
            QList<int> rows;
            for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
                if (w->dw_rpt->isSelected(r))
                    rows << r;
            return rows;
        };
        w->dw_rpt->setRow(3);
        // Starting from row 3: to the first, one back (stays at 1), to the last, one on (stays at
        // 5), one back to 4, one on to 5. The moves must stop at both ends and not wrap around.
        const QList<std::pair<const char*, int>> steps{{"ue_First", 1}, {"ue_Prev", 1}, {"ue_End", 5},
                                                       {"ue_Next", 5},  {"ue_Prev", 4}, {"ue_Next", 5}};
        for (const auto& [event, row] : steps) {
            w->triggerEvent(QString::fromLatin1(event));
            QCOMPARE(w->dw_rpt->getRow(), row);
            QCOMPARE(selected(), QList<int>{row});
        }
        // The third argument is the clicked row. A click must move the highlight to row 2 and take
        // it off row 5.
        w->dw_rpt->triggerEvent(QStringLiteral("clicked"), {0, 0, 2, QStringLiteral("amount")});
        QCOMPARE(selected(), QList<int>{2});
    }

    // A caption sorts ascending by its column; period labels by their dates,
    // across years.
    void captionSort()
    {
        QVERIFY(smallFixture());
        // A sale in March 2017 gives a label from an earlier part of the year, so the order by
        // date can be told from the order in which the notes were saved.
        QVERIFY(!note("C1", "一号店", "P1", "矿泉水", "1", "2", at(2017, 3, 3)).isEmpty());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_khyb"));
        QVERIFY(w);
        setPeriod(w, QDate(2017, 1, 1), QDate(2018, 1, 31));
        w->ue_refresh();
        auto labels = [w] {
            QStringList out;
            for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
                out << w->dw_rpt->dataStore().evaluate(QStringLiteral("c_month"), r);
            return out;
        };
        // Row 0 means the click fell on a caption; the object name, the column with "_t" added,
        // says which one.
        w->dw_rpt->triggerEvent(QStringLiteral("clicked"), {0, 0, 0, QStringLiteral("billmoney_t")});
        // The smallest sum is the 1.00 of January 2018, so it stands first when the order is
        // ascending.
        QCOMPARE(column(w->dw_rpt, QStringLiteral("billmoney")).first(), QStringLiteral("1.00"));
        w->dw_rpt->triggerEvent(QStringLiteral("clicked"), {0, 0, 0, QStringLiteral("c_month_t")});
        // The second click on the same caption must leave the order ascending; a toggle would put
        // 2018-01 first.
        w->dw_rpt->triggerEvent(QStringLiteral("clicked"), {0, 0, 0, QStringLiteral("c_month_t")});
        // Seven rows: four customers in December 2017 and one row each for March, November and
        // January.
        QCOMPARE(labels(), (QStringList{"2017-03", "2017-11", "2017-12", "2017-12", "2017-12", "2017-12", "2018-01"}));
        // Neither the title nor the unit sorts.
        w->dw_rpt->triggerEvent(QStringLiteral("clicked"), {0, 0, 0, QStringLiteral("t_title")});
        QCOMPARE(labels().first(), QStringLiteral("2017-03"));
    }

    // A failed retrieve shows the database's error and keeps no old rows.
    void failedRetrieveLeavesNoRows()
    {
        QVERIFY(smallFixture());
        ReportWindow* w = openReport(QStringLiteral("w_rpt_car"));
        QVERIFY(w);
        setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->rowCount(), 1);
        // Takes the table away from the report's query, so the next retrieve fails in the database
        // itself.
        QVERIFY(stocktest::run(QStringLiteral("ALTER TABLE T_BillDetail RENAME TO T_BillDetail_x")));
        fx.dialogs->messages().clear();
        // A different period from the first refresh, so the title line can show that it was
        // renewed although the retrieve failed.
        setPeriod(w, QDate(2017, 11, 1), QDate(2017, 12, 31));
        w->ue_refresh();
        // Renamed back before the checks, since a failing check leaves the function at once and
        // would skip this step.
        QVERIFY(stocktest::run(QStringLiteral("ALTER TABLE T_BillDetail_x RENAME TO T_BillDetail")));
        QCOMPARE(w->dw_rpt->rowCount(), 0);
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("t_title2.text")),
                 QStringLiteral("日期：2017-11-01 至 2017-12-31"));
    }

    // Opening: the calendar month's first day to today (the working month
    // is another), texts translated once, the vehicle report's texts left as
    // stored.
    void opening()
    {
        gv_year = 2017;
        // The working month is November, so a start of 1 December can only come from the calendar
        // date.
        gv_month = 11;
        gv_lang = QStringLiteral("3");
        ReportWindow* w = openReport(QStringLiteral("w_rpt_rb"));
        QVERIFY(w);
        QCOMPARE(w->periodStart(), at(2017, 12, 1));
        // The end is today's last second, with 8 December 2017 as the day the test runs on.
        QCOMPARE(w->periodEnd(), at(2017, 12, 8, 23, 59, 59));
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("amount_t.text")), QStringLiteral("Quantity"));
        QCOMPARE(w->title(), QStringLiteral("Daily Product Sales"));
        // A refresh must leave the translated caption as it is and not bring back the stored text
        // or translate a second time.
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("amount_t.text")), QStringLiteral("Quantity"));
        ReportWindow* car = openReport(QStringLiteral("w_rpt_car"));
        QVERIFY(car);
        QCOMPARE(car->dw_rpt->dataStore().describe(QStringLiteral("amount_t.text")), QStringLiteral("数量"));
        // gv_lang is global, so it is set back for the tests that follow.
        gv_lang = QStringLiteral("1");
    }

    // Two reports and the customer list open: the menu's click reaches the
    // one activated last; once it closed, nothing.
    void menuReachesTheActivatedWindow()
    {
        QVERIFY(smallFixture());
        ReportWindow* a = openReport(QStringLiteral("w_rpt_rb"));
        ReportWindow* b = openReport(QStringLiteral("w_rpt_nb"));
        QVERIFY(a && b);
        rt::WindowRef cust = rt::open(QStringLiteral("w_cust"));
        QVERIFY(cust.isValid());
        // Both reports stand on row 1 of loaded data, so a move to the last row is visible and can
        // be attributed to one window.
        for (ReportWindow* w : {a, b}) {
            setPeriod(w, QDate(2017, 12, 1), QDate(2017, 12, 31));
            w->ue_refresh();
            w->dw_rpt->setRow(1);
        }
        // a was opened before b and the customer list. Activating it makes it the target, so the
        // order of opening must not decide.
        a->activate();
        QVERIFY(frame::relayToWindow(QStringLiteral("ue_End")));
        QCOMPARE(a->dw_rpt->getRow(), 5);
        QCOMPARE(b->dw_rpt->getRow(), 1);
        // Kept for comparing addresses after the close; it is not used to reach the window again.
        rt::Window* closed = a;
        rt::close(a);
        QCoreApplication::processEvents();
        // The closed report takes nothing: the click goes nowhere, or to the
        // window activated after it.
        QVERIFY(gv_window.get() != closed);
        // With no window registered the relay must return false. If another window became active
        // after the close, this check does not apply.
        if (!gv_window.isValid())
            QVERIFY(!frame::relayToWindow(QStringLiteral("ue_End")));
        b->activate();
        QVERIFY(frame::relayToWindow(QStringLiteral("ue_Close")));
        QCoreApplication::processEvents();
        QVERIFY(!b->isLive());
        // Closing through the menu must hit b alone and leave the customer list open.
        QVERIFY(cust.isValid());
    }

    // Print: Cancel in the printer set-up prints nothing.
    void printCancelledInTheSetUp()
    {
        ReportWindow* w = openReport(QStringLiteral("w_rpt_rb"));
        QVERIFY(w);
        // The answer 0 stands for Cancel and has to be in place before ue_print asks for the
        // printer.
        fx.dialogs->answerPrinterSetup(0);
        bool previewed = false;
        // Should the preview open after all, this notes it and closes it. Otherwise the modal
        // window would hold ue_print and the test would hang instead of failing.
        clienttest::whenModal([&] {
            if (auto* p = rt::Session::instance().findOpenWindow(QStringLiteral("w_printview"))) {
                previewed = true;
                rt::close(qobject_cast<rt::Window*>(p));
            }
        });
        w->ue_print();
        QCoreApplication::processEvents();
        // Exactly one set-up shows that printing got as far as the dialog, so the missing preview
        // is due to the cancel.
        QCOMPARE(fx.dialogs->printerSetups(), 1);
        QVERIFY(!previewed);
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class, for its slots to be found.
QTEST_MAIN(TestSalesReports)
#include "test_sales_reports.moc"
