// The statements of account: the filter of every combination of document
// number, class or configured column and paid state, quoted; the lines of a
// taken or typed customer right to the cent on a generated month; templates
// that lack objects, are broken or missing; printing by option 42, the
// export read back, the designer opened by name.

#include "business/accounts/w_bill_pay.h"
#include "business/accounts/w_bill_wlz.h"
#include "business/delivery/w_bill_list.h"
#include "business/reports/statement_report.h"
#include "business/templates/open_designer.h"
#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/f_print.h"
#include "common/w_printview.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/reports/sales_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace reporttest;
using bizcore::StatementReport;

namespace {

QStringList opened;

// The designer while the test runs without it: notes how it was opened.
class DesignerStandIn : public rt::MainWindow {
public:
    // The request does not come as an argument but in the global message object, so it has to be
    // read here, while the opening is under way. An opening without a request is noted as
    // "w_edit:?", which no expected text equals.
    void open() override
    {
        const auto* request = rt::message().object<bizcore::DesignRequest>();
        opened << QStringLiteral("w_edit:") + (request ? request->name + u'/' + request->kind : QStringLiteral("?"));
    }
};

// The pointer must be checked before use; each test follows the call with QVERIFY(w), so a window
// that did not open fails the test and does not crash it.
StatementReport* openStatement(const QString& name) { return rt::open(name).as<StatementReport>(); }

// Both boxes get midnight of their day, yet the last day counts in full: supplierStatement ends
// its period on 31 January and still expects the purchase sent that day at 23:59:59.
void setPeriod(StatementReport* w, const QDate& from, const QDate& to)
{
    w->dp_start->setValue(QDateTime(from, QTime(0, 0)));
    w->dp_end->setValue(QDateTime(to, QTime(0, 0)));
}

// The key code 13 goes straight to the handler, so neither focus nor a shown window is needed.
// Setting the text only fills the box; the Enter is what starts the search in the customer box or
// the refresh in the number box.
void enter(rt::SingleLineEdit* box, const QString& text)
{
    box->setText(text);
    box->onKey(13, 0);
}

QStringList products(StatementReport* w)
{
    // Rows count from 1. The names are kept in row order, so comparing the list checks the filter
    // and the sorting at once.
    QStringList out;
    for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
        out << w->dw_rpt->getItemString(r, QStringLiteral("productname"));
    return out;
}

Decimal sales(StatementReport* w)
{
    // Decimal keeps the sum exact, so the tests can compare with ==, and a null amount adds 0.
    // Only the rows the filter has left are counted.
    Decimal sum;
    for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
        sum += decOr0(w->dw_rpt->getItem(r, QStringLiteral("billmoney")));
    return sum;
}

// A note of the lines given, saved through the editor's save; its number.
QString note(const QString& cust, const QString& name, const QList<Line>& lines, const QDate& day)
{
    // The number returned is empty when the save fails, which is what the fixtures test for. The
    // order text differs by customer: C10 gets one with an apostrophe and everyone else 杭州, so the
    // filter rows on "杭" and on "O'B" each pick out different notes.
    Note n;
    n.date = day;
    n.custId = cust;
    n.custName = name;
    n.lines = lines;
    n.orderNo = cust == QLatin1String("C10") ? QStringLiteral("O'Brien路") : QStringLiteral("杭州");
    return saveNote(n, QDateTime(day, QTime(8, 0)));
}

Line line(const char* pid, const char* name, const char* amount, const char* price)
{
    // The code must be plain Latin-1, while the name may be Chinese. Amount and price are given as
    // text so that 1.5 or 166.6 never passes through a binary float.
    return {QString::fromLatin1(pid), QString::fromUtf8(name), dec(amount), dec(price), Decimal(0), Decimal(0)};
}

// January 2026: two notes of C1 (one paid), one of C10, a return line, a
// void and a note of February.
QStringList smallFixture()
{
    // The positions matter: "#0" and "#1" in the rows of filters are indexes into this list, and
    // nos[1] and nos[3] are the paid and the voided note below. With the void, the February note
    // and the -1 line left out, January shows 矿泉水 (2 x 1.5 = 3), 纯净水 (6) and 话梅 (6), in that order
    // of date.
    const QStringList nos{
        note("C1", "一号店", {line("P1", "矿泉水", "2", "1.5")}, QDate(2026, 1, 5)),
        note("C10", "十号店", {line("P10", "纯净水", "1", "6")}, QDate(2026, 1, 6)),
        note("C1", "一号店", {line("P7", "话梅", "3", "2"), line("P1", "矿泉水", "-1", "1.5")}, QDate(2026, 1, 31)),
        note("C1", "一号店", {line("P1", "矿泉水", "50", "1")}, QDate(2026, 1, 10)),
        note("C1", "一号店", {line("P1", "矿泉水", "70", "1")}, QDate(2026, 2, 1)),
    };
    // Every note is first marked unpaid and then nos[1] alone paid; the other way round the paid
    // mark would be overwritten. The classes are chosen so that 饮料 is the beginning of 饮料水, which
    // lets one prefix match two products. Any step that fails yields an empty list, so callers
    // need a single check.
    if (nos.contains(QString()) || !voidNote(nos[3])
        || !stocktest::run(QStringLiteral("UPDATE T_BillDetail SET ProductType = '饮料' WHERE ProductID = 'P1';"
                                          "UPDATE T_BillDetail SET ProductType = '饮料水' WHERE ProductID = 'P10';"
                                          "UPDATE T_BillDetail SET ProductType = '零食' WHERE ProductID = 'P7';"
                                          "UPDATE T_Bill SET IsSk = '未收款';"
                                          "UPDATE T_Bill SET IsSk = '已收款', PayMoney = BillMoney, QkMoney = 0 "
                                          "WHERE BillNO = '%1'")
                               .arg(nos[1])))
        return {};
    return nos;
}

// The small fixture and a note saved last, under the last number, dated
// before the others and unpaid.
bool smallFixtureWithAnEarlyNote()
{
    if (smallFixture().isEmpty())
        return false;
    // The note is saved as of 30 January, and afterwards only its BillDate is moved to the 2nd. So
    // it has the last number but the earliest date; without that, order by number and order by
    // date would look alike and the sorting tests would prove nothing.
    const QString early = note("C1", "一号店", {line("P10", "纯净水", "4", "6")}, QDate(2026, 1, 30));
    return !early.isEmpty()
        && stocktest::run(QStringLiteral("UPDATE T_Bill SET IsSk = '未收款', BillDate = '2026-01-02 00:00:00' "
                                         "WHERE BillNO = '%1'")
                              .arg(early));
}

QString builtInText(const char* name)
{
    // Read from the source tree, in binary mode, so the CRLF line ends survive;
    // templateWithoutTheirObjects splits on them. A file that cannot be opened gives an empty
    // string, and the checks for "B.IID FROM" in the sorting tests then fail.
    QFile f(tarvo::test::sourcePath(QStringLiteral("business/templates/layouts/%1.dwo").arg(QLatin1String(name))));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using Whose = std::function<bool(const LedgerLine&)>;

// The statement of each case (a taken code, "typed:" a typed name, "" all)
// against the ledger: its lines, Σ 销售额 and the summary's sum.
void checkStatementLines(const QDate& from, const QDate& to, const QList<std::pair<QString, Whose>>& cases)
{
    // The expected figures come from the ledger as the fixture reads it, not from the window, so a
    // mistake in the statement's own query or filter cannot hide itself.
    const QList<LedgerLine> ledger = readLedger();
    const QDateTime start(from, QTime(0, 0)), end(to, QTime(23, 59, 59));
    // A line counts when its note is not void, was sent within the period, has a positive amount
    // and belongs to the case. Return lines, such as the -1 in smallFixture, are left out of both
    // the count and the sum.
    auto want = [&](const std::function<bool(const LedgerLine&)>& whose) {
        Decimal sum;
        int count = 0;
        for (const LedgerLine& l : ledger)
            if (!l.voided && l.sendDate >= start && l.sendDate <= end && l.amount.sign() > 0 && whose(l)) {
                sum += l.billMoney;
                ++count;
            }
        return std::pair{sum, count};
    };
    // One window serves all cases, so each case starts with what the last one left in the boxes.
    // The "" branch clears nothing and must therefore come first, before a customer is taken or
    // typed. A failed check returns from this helper only, so callers should keep it as their last
    // statement.
    StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
    QVERIFY(w);
    setPeriod(w, from, to);
    // The window opens on 未收款; without this the paid notes would be missing while the ledger sum
    // includes them.
    w->ddplb_sk->setText(QStringLiteral("全部"));
    for (const auto& [who, whose] : cases) {
        if (who.startsWith(QLatin1String("typed:"))) {
            // A customer taken by an earlier case is dropped first, so that the text stands as
            // typed. mid(6) cuts the six characters of "typed:", so "typed:好邻" leaves 好邻.
            w->custSearch->clear();
            w->sle_cust->setText(who.mid(6));
            w->ue_refresh();
        } else if (who.isEmpty()) {
            w->ue_refresh();
        } else {
            // The callback answers the search in place of a person choosing from a list. The code
            // is copied into it because the callback stays in custSearch after this turn of the
            // loop has ended.
            w->custSearch->choose = [code = who](const QString&) { return code; };
            enter(w->sle_cust, who); // a taken customer refreshes
        }
        const auto [sum, count] = want(whose);
        // A case that matches no ledger line would pass with 0 rows and a sum of 0, so the data
        // must contain at least one.
        QVERIFY2(count > 0, qPrintable(who));
        QCOMPARE(w->dw_rpt->rowCount(), count);
        QVERIFY2(sales(w) == sum, qPrintable(who + u' ' + sales(w).toString() + u' ' + sum.toString()));
        // The summary is worked out by the layout's own expression, which is separate from the
        // rows added up in sales; both must reach the ledger's sum.
        QCOMPARE(decOr0(w->dw_rpt->dataStore().evaluateValue(QStringLiteral("s_billmoney"), 1)), sum);
    }
}

} // namespace

// Qt Test calls init before and cleanup after every test function and every data row, so fx is set
// up anew each time. A failed QCOMPARE or QVERIFY leaves the function at once, and statements
// after it, such as putting a global back, do not run.
class TestStatements : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private Q_SLOTS:
    void initTestCase()
    {
        // The libraries are loaded before the registry is searched, since the search below should
        // see whatever classes they bring.
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        if (!rt::ClassRegistry::global().findClass(QStringLiteral("w_edit"))) {
            rt::ClassEntry e;
            e.name = QStringLiteral("w_edit");
            e.library = QStringLiteral("tests");
            e.kind = rt::ClassKind::Window;
            e.openMode = rt::OpenMode::NewInstance;
            // The registry takes a QObject pointer, hence the cast; the lambda would otherwise
            // return the derived type.
            e.factory = [] { return static_cast<QObject*>(new DesignerStandIn); };
            rt::ClassRegistry::global().addClass(e);
        }
    }
    // The year, month and edition are process-wide globals, so they are set again for each test.
    // That also undoes the edition "3" of receiptEdition when one of its checks fails before it
    // restores the value.
    void init()
    {
        QVERIFY(fx.setUp());
        gv_year = 2026;
        gv_month = 1;
        gv_systype = QStringLiteral("1");
    }
    // The session is reset while the fixture still stands, and only then is the fixture taken
    // down; keep the two in this order.
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // The filter of the boxes as they stand: its text (each value through
    // the quoting) and the lines it leaves.
    void filters_data()
    {
        QTest::addColumn<QString>("number"); // "#n": the n-th note's number
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("customer"); // taken by the search
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("message");
        // The January lines of smallFixture by date: the 5th, the 6th and the 31st. The February
        // note is never expected, because filters sets the period to January, nor is the voided
        // one.
        const QStringList all{"矿泉水", "纯净水", "话梅"};
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "全部"
                                 << ""
                                 << "" << all << false;
        // A note without any mark counts as unpaid, which is why the text tests for null as well
        // as for a different mark. The only paid note is the one with 纯净水, so that line drops out.
        QTest::newRow("opening: unpaid") << ""
                                         << ""
                                         << ""
                                         << "未收款"
                                         << ""
                                         << "(IsNull(IsSk) OR IsSk <> '已收款')" << QStringList{"矿泉水", "话梅"} << false;
        QTest::newRow("number alone") << "#1"
                                      << ""
                                      << ""
                                      << "全部"
                                      << ""
                                      << "BillNO = '#1'" << QStringList{"纯净水"} << false;
        // Note 1 is the paid one. Asking for its number does not override the paid state; both
        // conditions hold together and nothing is left.
        QTest::newRow("number, then unpaid") << "#1"
                                             << ""
                                             << ""
                                             << "未收款"
                                             << ""
                                             << "BillNO = '#1' AND (IsNull(IsSk) OR IsSk <> '已收款')" << QStringList{} << false;
        // Each of the quotes typed comes out as ~', so the whole text stays one literal. It is
        // compared with the numbers as it stands and matches none; if the quotes closed the
        // literal, the OR would let every line through.
        QTest::newRow("a quote in the number") << "' OR '1'='1"
                                               << ""
                                               << ""
                                               << "全部"
                                               << ""
                                               << "BillNO = '~' OR ~'1~'=~'1'" << QStringList{} << false;
        // The number is compared with =, not Like, so % stands for itself and does not match
        // everything.
        QTest::newRow("wildcards in the number are plain") << "%"
                                                           << ""
                                                           << ""
                                                           << "全部"
                                                           << ""
                                                           << "BillNO = '%'" << QStringList{} << false;
        // A class matches by its beginning: 饮料% takes 饮料 of P1 and 饮料水 of P10 but not 零食 of P7.
        QTest::newRow("class first") << ""
                                     << "商品类别"
                                     << "饮料"
                                     << "全部"
                                     << ""
                                     << "(ProductType Like '饮料%')" << QStringList{"矿泉水", "纯净水"} << false;
        QTest::newRow("class, then paid")
            << ""
            << "商品类别"
            << "饮料"
            << "已收款"
            << ""
            << "(ProductType Like '饮料%') AND (IsSk = '已收款')" << QStringList{"纯净水"} << false;
        // The three conditions always come in this order, number, column, paid state, joined by
        // AND. A configured column matches anywhere in the text, with % on both sides, unlike the
        // class, so 杭 finds 杭州.
        QTest::newRow("number, column, paid") << "#0"
                                              << "订单编号"
                                              << "杭"
                                              << "未收款"
                                              << ""
                                              << "BillNO = '#0' AND (String(OrderNO) Like '%杭%') AND (IsNull(IsSk) OR IsSk <> '已收款')"
                                              << QStringList{"矿泉水"} << false;
        // The apostrophe is escaped inside the Like pattern too: O'B becomes O~'B and finds only
        // the note of C10, whose order text is O'Brien路.
        QTest::newRow("a quote in the value") << ""
                                              << "订单编号"
                                              << "O'B"
                                              << "全部"
                                              << ""
                                              << "(String(OrderNO) Like '%O~'B%')" << QStringList{"纯净水"} << false;
        // The condition is dropped as a whole, so all lines show, and exactly one message tells
        // the user so.
        QTest::newRow("a column the template lacks: no condition, a message") << ""
                                                                              << "付款方式"
                                                                              << "现金"
                                                                              << "全部"
                                                                              << ""
                                                                              << "" << all << true;
        // Unlike the row above, a caption that is not among the settings is passed over without a
        // message.
        QTest::newRow("a caption no setting has") << ""
                                                  << "无此列"
                                                  << "x"
                                                  << "全部"
                                                  << ""
                                                  << "" << all << false;
        // The code is compared for equality. C10 begins with C1, so a prefix match would wrongly
        // bring in 纯净水.
        QTest::newRow("a taken customer by its code") << ""
                                                      << ""
                                                      << ""
                                                      << "全部"
                                                      << "C1"
                                                      << "(CustID = 'C1')" << QStringList{"矿泉水", "话梅"} << false;
    }
    void filters()
    {
        QFETCH(QString, number);
        QFETCH(QString, condition);
        QFETCH(QString, value);
        QFETCH(QString, paid);
        QFETCH(QString, customer);
        QFETCH(QString, filter);
        QFETCH(QStringList, lines);
        QFETCH(bool, message);
        const QStringList nos = smallFixture();
        QVERIFY(!nos.isEmpty());
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        // Opening: the empty condition, the unpaid notes.
        QCOMPARE(w->ddlb_tj->text(), QString());
        // List items count from 1, so totalItems() is the index of the last one: the class stands
        // after the configured columns.
        QCOMPARE(w->ddlb_tj->text(w->ddlb_tj->totalItems()), QStringLiteral("商品类别"));
        QCOMPARE(w->ddplb_sk->text(), QStringLiteral("未收款"));
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        if (!customer.isEmpty()) {
            w->custSearch->choose = [&](const QString&) { return customer; };
            enter(w->sle_cust, customer);
        }
        // The numbers exist only after the notes are saved, so "#n" is filled in here, in the
        // input and below in the expected filter. Five notes need a single digit; with more than
        // ten, "#1" would also hit the start of "#10".
        for (int i = 0; i < nos.size(); ++i)
            number.replace(QStringLiteral("#%1").arg(i), nos[i]);
        for (int i = 0; i < nos.size(); ++i)
            filter.replace(QStringLiteral("#%1").arg(i), nos[i]);
        w->sle_bill->setText(number);
        w->ddlb_tj->setText(condition);
        w->sle_value->setText(value);
        w->ddplb_sk->setText(paid);
        // Taking a customer above has already refreshed the statement once, so the messages are
        // emptied here and only those of the refresh below are counted.
        fx.dialogs->messages().clear();
        enter(w->sle_bill, number); // Enter refreshes
        // The text is compared whole, brackets and spaces included, so any change in how
        // filterText joins its parts shows up here. It is given the data store of the report whose
        // rows are checked next.
        QCOMPARE(w->filterText(w->dw_rpt->dataStore()), filter);
        QCOMPARE(products(w), lines);
        QCOMPARE(fx.dialogs->messages().texts().size(), message ? 1 : 0);
    }

    // A generated month: a taken customer's lines are its own (C1 is not
    // C10), typed text is the beginning of the names; Σ 销售额 is the test's
    // own sum of the positive lines of the period.
    void linesToTheCent()
    {
        // One number comes back for each note saved, so the size tells whether the whole month was
        // made.
        const Month m = generateMonth(QDate(2026, 4, 1), 240);
        QCOMPARE(m.billNos.size(), 240);
        // The case for all customers comes first, since checkStatementLines does not empty the
        // customer box for it. C1 with C10 tests codes that begin alike, and C3 with C2 names that
        // are equal, where only the code can tell the lines apart.
        const QList<std::pair<QString, Whose>> cases{
            {"", [](const LedgerLine&) { return true; }},
            {"C1", [](const LedgerLine& l) { return l.custId == QLatin1String("C1"); }},
            {"C10", [](const LedgerLine& l) { return l.custId == QLatin1String("C10"); }},
            {"C3", [](const LedgerLine& l) { return l.custId == QLatin1String("C3"); }}, // a namesake of C2
            {"typed:好邻", [](const LedgerLine& l) { return l.custName.startsWith(QStringLiteral("好邻")); }},
        };
        checkStatementLines(QDate(2026, 4, 1), QDate(2026, 4, 20), cases);
    }

    // The demo's quarter: all customers, one taken, one typed.
    void demoLinesToTheCent()
    {
        // init has already set up the plain fixture, so it is taken down before the other one goes
        // up. The call is qualified to reach the base fixture's own setUp with its argument;
        // cleanup takes this one down in the usual way.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        checkStatementLines(QDate(2026, 1, 1), QDate(2026, 3, 31),
                            {{"", [](const LedgerLine&) { return true; }},
                             {"100001", [](const LedgerLine& l) { return l.custId == QLatin1String("100001"); }}});
    }

    // The built-in statement orders nothing on the server: its layout sorts
    // the lines by date, number and line as they come, at opening and at
    // every refresh after it; a note saved last, under the last number,
    // dated before the others comes first.
    void refreshesSorted()
    {
        QVERIFY(smallFixtureWithAnEarlyNote());
        const QString layout = builtInText("dw_rpt_dzd");
        // This guards what the test rests on: the query ends its column list with B.IID and has no
        // ORDER BY. Were an ORDER BY added to the layout, the rows would arrive sorted and the
        // layout's sort would go untested.
        QVERIFY(layout.contains(u"B.IID FROM") && !layout.contains(u"ORDER BY"));
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        // The test sets no period, so the one the window opens with has to cover January. The
        // clock is therefore fixed before the window is opened.
        rt::FixedClock january(QDateTime(QDate(2026, 1, 31), QTime(12, 0)));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        // The window opens on the unpaid notes, so the 纯净水 here is the early note's, dated the
        // 2nd, not that of the paid C10 note. The 5th and the 31st follow.
        QCOMPARE(products(w), (QStringList{"纯净水", "矿泉水", "话梅"}));
        w->ue_refresh();
        QCOMPARE(products(w), (QStringList{"纯净水", "矿泉水", "话梅"}));
    }

    // A template of the office's own that orders nothing (no ORDER BY, no
    // sort of its own) opens with its rows by date, number and line.
    void firstRefreshSorted()
    {
        QVERIFY(smallFixtureWithAnEarlyNote());
        QString layout = builtInText("dw_rpt_dzd");
        // The pattern takes the line break before the sort entry along with it, so no blank line
        // is left in the layout. [^"]* stops at the closing quote, so nothing after the entry is
        // lost.
        layout.remove(QRegularExpression(QStringLiteral("\\r?\\n sort=\"[^\"]*\"")));
        // remove does nothing when the pattern is not found, so the result is checked before it is
        // stored; otherwise the test could run on a layout that still sorts.
        QVERIFY(layout.contains(u"B.IID FROM") && !layout.contains(u"ORDER BY") && !layout.contains(u" sort="));
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("对账单"), layout));
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        rt::FixedClock january(QDateTime(QDate(2026, 1, 31), QTime(12, 0)));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        QCOMPARE(products(w), (QStringList{"纯净水", "矿泉水", "话梅"}));
        // The layout had no sort left, so this one was set by the window. It names the column IID,
        // which the template must therefore still retrieve.
        QCOMPARE(w->dw_rpt->dataStore().sortText(), QStringLiteral("BillDate,BillNO,IID"));
    }

    // The lines come in the order the server's ORDER BY by date, number and
    // line gives, also where a third of the month's notes share one moment
    // (the number and the line decide among them).
    void linesInTheServersOrder()
    {
        QCOMPARE(generateMonth(QDate(2026, 4, 1), 240).billNos.size(), 240);
        // Only BillDate is changed, so the notes keep their SendDate and stay within the period.
        // For a third of them the date no longer decides, and the number and then the line have
        // to.
        QVERIFY(stocktest::run(QStringLiteral("UPDATE T_Bill SET BillDate = '2026-04-10 08:00:00' WHERE IID % 3 = 0")));
        rt::RowSet want;
        // The reference comes from the server itself. The join treats a null RegID and an empty
        // one as equal, and the conditions are those of the ledger check: sent in the period,
        // positive amount, not void. A return of 0 means the query ran.
        QCOMPARE(rt::sqlca().select(
                     QStringLiteral("SELECT A.BillNO, B.IID FROM T_Bill A JOIN T_BillDetail B ON A.BillNO = B.BillNO "
                                    "AND COALESCE(A.RegID, '') = COALESCE(B.RegID, '') WHERE A.SendDate >= ? AND "
                                    "A.SendDate <= ? AND B.Amount > 0 AND COALESCE(A.IsCancel, 0) = 0 "
                                    "ORDER BY A.BillDate, A.BillNO, B.IID"),
                     {rt::Value(QDateTime(QDate(2026, 4, 1), QTime(0, 0))),
                      rt::Value(QDateTime(QDate(2026, 4, 30), QTime(23, 59, 59)))},
                     want),
                 0);
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 4, 1), QDate(2026, 4, 30));
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        rt::DataWindow* dw = w->dw_rpt;
        // More lines than the 240 notes means that some notes have several, so the order of lines
        // within a note is tested as well.
        QVERIFY(want.rowCount() > 240);
        QCOMPARE(dw->rowCount(), want.rowCount());
        // Number and line together identify a row, so comparing both at each position proves the
        // order and not merely the same set. Columns of the row set count from 1, like its rows.
        for (int r = 1; r <= dw->rowCount(); ++r) {
            QCOMPARE(dw->getItemString(r, QStringLiteral("billno")), want.value(r, 1).toString());
            QCOMPARE(dw->getItemNumber(r, QStringLiteral("iid")), double(want.value(r, 2).toLong()));
        }
    }

    // A long statement's end in view: ctrl+End on its grid shows the last
    // line and the 合计 under it inside the window (the grid, lower than
    // the other reports', ended under the window's edge).
    void longStatementEndsInView()
    {
        QCOMPARE(generateMonth(QDate(2026, 4, 1), 240).billNos.size(), 240);
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        // Positions and sizes are checked below, so the window must really be on the screen and
        // laid out, not just created.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        setPeriod(w, QDate(2026, 4, 1), QDate(2026, 4, 30));
        // The paid state is left at 未收款 as opened; the generated month still gives more than 240
        // lines, far more than fit in view.
        w->ue_refresh();
        rt::DataWindow* dw = w->dw_rpt;
        QVERIFY(dw->rowCount() > 240);
        dw->setFocus();
        // A key press goes to the widget that holds the focus, which may be a child of the grid,
        // so the test asks for that one and falls back to the grid itself when none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dw, Qt::Key_End,
                        Qt::ControlModifier);
        QCOMPARE(dw->getRow(), dw->rowCount());
        QWidget* client = dw->parentWidget();
        // geometry is in the parent's coordinates and bottom() is the last row of pixels, not the
        // one after it. A grid at 0 with a height of 600 has its bottom at 599, which just fits a
        // client 600 high; hence < and not <=.
        QVERIFY2(dw->geometry().bottom() < client->height(),
                 qPrintable(QStringLiteral("the grid ends at %1 in a client %2 high")
                                .arg(dw->geometry().bottom())
                                .arg(client->height())));
        for (const QString& shown : {QStringLiteral("s_billdate"), QStringLiteral("s_billmoney")}) {
            // Row 0 asks for an object outside the detail rows, here the ones in the summary. An
            // empty rectangle means that the object is not shown at all, so it is ruled out before
            // the position is tested.
            const QRect r = dw->objectRect(shown, 0);
            QVERIFY2(!r.isEmpty() && dw->viewport()->rect().contains(r), qPrintable(shown));
        }
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_rpt_dzd_end.png"))));
        // The last line must be wholly visible together with the summary; scrolling that shows one
        // at the cost of the other would fail here.
        const QRect last = dw->cellRect(dw->rowCount(), QStringLiteral("productname"));
        QVERIFY2(!last.isEmpty() && dw->viewport()->rect().contains(last),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(last.x()).arg(last.y()).arg(last.width()).arg(last.height())));
    }

    // A template without the title line, the price column or the user:
    // it refreshes, prints and exports all the same.
    void templateWithoutTheirObjects()
    {
        QVERIFY(!smallFixture().isEmpty());
        QStringList kept;
        // The space at the end of each prefix makes the name match in full, so an object whose
        // name merely begins with price would be kept. Splitting and joining on CRLF leaves all
        // other lines unchanged.
        for (const QString& l : builtInText("dw_rpt_dzd").split(QStringLiteral("\r\n")))
            if (!l.startsWith(QLatin1String("text(name=t_title2 ")) && !l.startsWith(QLatin1String("text(name=t_user "))
                && !l.startsWith(QLatin1String("column(name=price ")))
                kept << l;
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        QVERIFY(
            bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("对账单"), kept.join(QStringLiteral("\r\n"))));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        QCOMPARE(products(w), (QStringList{"矿泉水", "纯净水", "话梅"}));
        rt::DataStore& ds = w->dw_rpt->dataStore();
        // Setting the text of a missing object returns false and does nothing else. The check also
        // proves that the window runs on the trimmed template and not on the built-in one.
        QVERIFY(!bizcore::report::setLayoutText(ds, QStringLiteral("t_title2"), QString()));
        QTemporaryDir out;
        {
            // While this object lives, print jobs go to the file. The braces end it before the PDF
            // is read back below.
            rt::PrintFileScope toFile(out.filePath(QStringLiteral("s.pdf")));
            // The answer is queued before the print call, which asks for it; 1 goes on with the
            // job and 0 cancels, as printing shows.
            fx.dialogs->answerPrinterSetup(1);
            w->ue_statement_print();
        }
        QVERIFY(tarvo::test::pdfText(out.filePath(QStringLiteral("s.pdf"))).contains(QStringLiteral("纯净水")));
        const QString book = out.filePath(QStringLiteral("s.xlsx"));
        fx.dialogs->answerFileSave(book);
        // The opener is replaced so that no spreadsheet program starts after the export. The
        // former one is kept and put back, because it is shared by the whole process.
        const auto previous = setExcelOpener([](const QString&) { return true; });
        w->ue_export();
        setExcelOpener(previous);
        QVERIFY(QFileInfo(book).size() > 0);
    }

    // A broken or missing template is named, and no lines show; the
    // template is found by its kind and name, whatever its key.
    void brokenOrMissingTemplate_data()
    {
        // Each change is one SQL statement run after a good refresh; lines is what the next
        // refresh must show.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("lines");
        QTest::newRow("broken text") << "UPDATE T_Bill_Style SET DwSyntax = 'release 1; table(column=(' WHERE IID = 70"
                                     << 0;
        QTest::newRow("no row") << "DELETE FROM T_Bill_Style WHERE IID = 70" << 0;
        // The row and its name are still there, but under another kind, so it must not be found.
        // Looking the template up by name alone would show 2 lines here.
        QTest::newRow("another kind's") << "UPDATE T_Bill_Style SET BillType = '1' WHERE IID = 70" << 0;
        // Only the key changes, and the statement still shows its 2 lines. A lookup by the fixed
        // key would find nothing.
        QTest::newRow("under another key") << "UPDATE T_Bill_Style SET IID = 9070 WHERE IID = 70" << 2;
    }
    void brokenOrMissingTemplate()
    {
        QFETCH(QString, change);
        QFETCH(int, lines);
        QVERIFY(!smallFixture().isEmpty());
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ue_refresh();
        // The two unpaid January lines, 矿泉水 and 话梅, since the paid state is left as opened. This
        // shows the statement worked before the change, so 0 lines afterwards are due to the
        // change.
        QCOMPARE(w->dw_rpt->rowCount(), 2);
        QVERIFY(stocktest::run(change));
        fx.dialogs->messages().clear();
        // The same window is refreshed, not a new one opened, so the template has to be read again
        // at every refresh; one kept from before would still show 2 lines.
        w->ue_refresh();
        QCOMPARE(w->dw_rpt->rowCount(), lines);
        // The only row with lines is the template under another key, and it must also raise no
        // message. The failing rows go on to the single message naming the template.
        if (lines > 0) {
            QCOMPARE(fx.dialogs->messages().texts(), QStringList());
            return;
        }
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY2(fx.dialogs->messages().texts().first().contains(QStringLiteral("“对账单”")),
                 qPrintable(fx.dialogs->messages().texts().first()));
    }

    // Option 42: "否" prints at once, pages in order; "是" opens the preview
    // on "对账"; Cancel in the set-up prints nothing.
    void printing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        QVERIFY(generateMonth(QDate(2026, 4, 1), 120).billNos.size() == 120);
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 4, 1), QDate(2026, 4, 30));
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        QVERIFY(w->dw_rpt->rowCount() > 100);
        QTemporaryDir out;
        // With KEEP_PDF set the file goes to /tmp, where it outlives the temporary folder and can
        // be looked at after the run.
        const QString pdf = qEnvironmentVariableIsSet("KEEP_PDF") ? QStringLiteral("/tmp/direct.pdf")
                                                                  : out.filePath(QStringLiteral("direct.pdf"));
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        {
            rt::PrintFileScope toFile(pdf);
            // The cancelled job comes first, while no file exists yet; after a real print the
            // file's absence could no longer be tested.
            fx.dialogs->answerPrinterSetup(0);
            w->ue_statement_print();
            QVERIFY(!QFileInfo::exists(pdf));
            fx.dialogs->answerPrinterSetup(1);
            w->ue_statement_print();
        }
        const QString text = tarvo::test::pdfText(pdf);
        // The second character in the class is a radical that looks like 页; text taken out of a
        // PDF may carry it in place of the ordinary one. Spaces around the number are allowed for
        // the same reason.
        const QRegularExpression page(QStringLiteral("第\\s*(\\d+)\\s*[页⻚]"));
        QList<int> pages;
        for (auto it = page.globalMatch(text); it.hasNext();)
            pages << it.next().captured(1).toInt();
        // With a single page the check of the order below would pass without showing anything, so
        // at least two are needed.
        QVERIFY2(pages.size() > 1, qPrintable(text.right(1500)));
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages[i], i + 1);
        // The lines in the grid's order across the pages.
        const QString first = w->dw_rpt->getItemString(1, QStringLiteral("showno"));
        const QString last = w->dw_rpt->getItemString(w->dw_rpt->rowCount(), QStringLiteral("showno"));
        // The first line's number must occur in the text, and the last occurrence of the last
        // line's number must come after it.
        QVERIFY(text.indexOf(first) >= 0 && text.lastIndexOf(last) > text.indexOf(first));

        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("是")));
        QString paper;
        // The preview is modal and would hold up ue_statement_print, so the code that closes it is
        // set up before that call. It reads gs_paper while the preview is open and then closes it;
        // if no preview appears, paper stays empty and the comparison below fails.
        clienttest::whenModal([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive()) {
                    paper = gs_paper;
                    rt::close(p);
                }
        });
        fx.dialogs->answerPrinterSetup(1);
        w->ue_statement_print();
        QCOMPARE(paper, QStringLiteral("对账"));
        QCOMPARE(lastPrintResult(), PrintResult::PreviewedOnly);
    }

    // The print settings' printer takes the job: the CUPS queue "PDF".
    void printsToTheCupsQueue()
    {
        QProcess lp;
        // The test depends on a queue of the machine, so it asks for it first and skips when
        // lpstat is missing, does not finish within ten seconds or does not name the queue.
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        if (!lp.waitForFinished(10000) || !lp.readAllStandardOutput().contains("PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine");
        QVERIFY(!smallFixture().isEmpty());
        // The printer is named through System.ini in the program folder, so the test covers the
        // path from the settings to the job. gs_keytype is a global as well and is emptied again
        // after printing.
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\n"));
        gs_keytype = QStringLiteral("1");
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ue_refresh();
        fx.dialogs->answerPrinterSetup(1);
        // Cleared right before the call, so that a message left from opening or refreshing is not
        // taken for a printing error.
        fx.dialogs->messages().clear();
        w->ue_statement_print();
        gs_keytype.clear();
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
        QCOMPARE(lastPrintResult(), PrintResult::Printed);
    }

    // The export read back by a spreadsheet program: title, period, lines.
    void exportReadBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            QSKIP("ssconvert missing");
        QVERIFY(!smallFixture().isEmpty());
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        QTemporaryDir out;
        const QString book = out.filePath(QStringLiteral("s.xlsx"));
        fx.dialogs->answerFileSave(book);
        const auto previous = setExcelOpener([](const QString&) { return true; });
        w->ue_export();
        setExcelOpener(previous);
        QProcess convert;
        convert.start(QStringLiteral("ssconvert"), {book, out.filePath(QStringLiteral("s.csv"))});
        // The converter is a separate program and gets up to two minutes. The CSV it writes is
        // then searched as plain text, which checks the content of the workbook without relying on
        // the code that wrote it.
        QVERIFY(convert.waitForFinished(120000));
        QFile csv(out.filePath(QStringLiteral("s.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(csv.readAll());
        QVERIFY2(sheet.contains(QStringLiteral("商品销售对账单")), qPrintable(sheet));
        // The title line carries the period and the customer as set in the boxes; with none taken
        // it reads 全部.
        QVERIFY2(sheet.contains(QStringLiteral("日期：2026-01-01 至 2026-01-31 客户：全部")), qPrintable(sheet));
        for (const char* p : {"矿泉水", "纯净水", "话梅"})
            QVERIFY2(sheet.contains(QString::fromUtf8(p)), p);
        // The amount looked for is 2 x 1.5 = 3 from the first note. How it is written depends on
        // the cell's number format, so three spellings are accepted.
        QVERIFY2(sheet.contains(QStringLiteral(",3,")) || sheet.contains(QStringLiteral(",3.00,"))
                     || sheet.contains(QStringLiteral(",\"3.00\",")),
                 qPrintable(sheet));
    }

    // 设计 opens the designer on the template by name, then refreshes.
    void designOpensTheDesigner()
    {
        QVERIFY(!smallFixture().isEmpty());
        for (const char* name : {"w_rpt_dzd", "w_rpt_in_dzd"}) {
            StatementReport* w = openStatement(QString::fromLatin1(name));
            QVERIFY(w);
            setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
            // The grid is emptied first, so rows seen after the event can only come from a refresh
            // that followed the designer.
            w->dw_rpt->reset();
            opened.clear();
            w->triggerEvent(QStringLiteral("ue_Sj"));
            // Named with its kind, so that a template gone is made again as one.
            QCOMPARE(opened, QStringList{QStringLiteral("w_edit:") + w->templateName() + u'/' + w->templateKind()});
            // smallFixture saves no purchases, so only the customer statement has lines to show:
            // the two unpaid ones of January.
            if (w->side() == StatementReport::Side::Customers)
                QCOMPARE(w->dw_rpt->rowCount(), 2);
        }
    }

    // The paid state is the stored mark, whatever the document still owes
    // (a receipt settles the account, never the document's own figure).
    void storedMarkDecides()
    {
        // The mark and the figure owed are varied independently. 月结欠款 is marked paid and still
        // owes 7906, yet counts as paid; 未标记结清 owes 0 and counts as unpaid. qk is text put into
        // the SQL without quotes, so that NULL can be given too.
        struct Case {
            const char *product, *mark, *qk;
            bool unpaid;
        };
        const QList<Case> cases{
            {"月结欠款", "已付款", "7906", false}, {"付清", "已付款", "0", false},
            {"退货结清", "已付款", "0", false},   {"未标记欠款", "未付款", "10", true},
            {"未标记结清", "未付款", "0", true},  {"退货未结", "已付款", "-16", false},
            {"无欠款列", "已付款", "NULL", false},
        };
        QString heads, lines;
        for (int i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            // arg fills the lowest number first and every place where it occurs, so %2 gives the
            // key and both JH numbers. For i = 0 the comma is empty and the row begins (1, 'JH1',
            // 'JH1'; later rows begin with a comma, which makes one list of values.
            heads += QStringLiteral("%1(%2, 'JH%2', 'JH%2', '2026-01-05 00:00:00', '2026-01-05 00:00:00', 'G1', "
                                    "'甲供', '%3', %4)")
                         .arg(i ? QStringLiteral(",") : QString())
                         .arg(i + 1)
                         .arg(QString::fromUtf8(c.mark), QLatin1String(c.qk));
            // Each purchase gets exactly one line under the same JH number, so a product name in
            // the statement stands for one case of the table.
            lines += QStringLiteral("%1(%2, 'JH%2', '甲供', 'P1', '%3', 1, 1, 1)")
                         .arg(i ? QStringLiteral(",") : QString())
                         .arg(i + 1)
                         .arg(QString::fromUtf8(c.product));
        }
        QVERIFY(stocktest::run(
            QStringLiteral("INSERT INTO T_BillIn (IID, BillNO, ShowNO, SendDate, BillDate, SuppID, SuppName, IsSk, "
                           "QkMoney) VALUES ")
            + heads
            + QStringLiteral("; INSERT INTO T_BillInDetail (IID, BillNO, SuppName, ProductID, ProductName, Amount, "
                             "Price, BillMoney) VALUES ")
            + lines));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_in_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        for (const bool unpaid : {true, false}) {
            w->ddplb_sk->setText(unpaid ? QStringLiteral("未付款") : QStringLiteral("已付款"));
            w->ue_refresh();
            // All purchases share one date, so they are listed by number, which is the order of
            // the table; the expected names can be gathered by a plain walk through it.
            QStringList expected;
            for (const Case& c : cases)
                if (c.unpaid == unpaid)
                    expected << QString::fromUtf8(c.product);
            QCOMPARE(products(w), expected);
            // 状态 is the purchase's stored state, not its payment.
            for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
                QCOMPARE(w->dw_rpt->getItemString(r, QStringLiteral("billstatus")), QString());
        }
        // Five of the seven cases are marked paid. Counting them in the table after both refreshes
        // shows that the statement has not rewritten any mark.
        QCOMPARE(stocktest::rows("SELECT COUNT(*) FROM T_BillIn WHERE IsSk = '已付款'"), QStringList{"5"});
    }

    // A note saved owing, marked paid in the note list and settled by a
    // receipt in the customer's account: the statement of unpaid notes no
    // longer lists it, the one of paid notes does.
    void notePaidLaterLeavesUnpaid()
    {
        // Both are needed later: the receipt is booked on the customer's AccMoney, and the
        // salesman's name is chosen in the payment window.
        QVERIFY(stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES (1, 'C1', '一号店', 'yhd');"
                               "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (901, 'S901', '收款员')"));
        Note n;
        n.date = QDate(2026, 1, 12);
        n.custId = QStringLiteral("C1");
        n.custName = QStringLiteral("一号店");
        n.lines = {line("P7", "话梅", "18", "2")};
        const QString no = saveNote(n, QDateTime(n.date, QTime(8, 0)));
        QVERIFY(!no.isEmpty());
        const QString head = QStringLiteral("SELECT IsSk, QkMoney FROM T_Bill WHERE BillNO = '%1'").arg(no);
        // 18 x 2 = 36 is owed in full. rows joins the columns of a row with |, so mark and figure
        // are checked together.
        QCOMPARE(stocktest::rows(head), QStringList{"未收款|36"});
        // value(0) gives an empty text when no row comes back, so a missing customer fails the
        // comparison and does not read past the list.
        const auto balance = [] {
            return stocktest::rows("SELECT AccMoney FROM T_Customer WHERE CustID = 'C1'").value(0);
        };
        QCOMPARE(balance(), QStringLiteral("36"));

        // 送货单管理 → 收款 on the note.
        {
            rt::WindowRef ref = rt::open(QStringLiteral("w_bill_list"));
            auto* list = ref.as<w_bill_list>();
            QVERIFY(list);
            // Lets work that was queued during opening run, so that the list is filled before it
            // is searched.
            QApplication::processEvents();
            // 0 stands for not found, since rows count from 1; it is checked before the row is
            // selected.
            int row = 0;
            for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
                if (list->dw_bill->getItemString(r, QStringLiteral("billno")) == no)
                    row = r;
            QVERIFY(row > 0);
            list->dw_bill->setRow(row);
            fx.dialogs->messages().clear();
            list->triggerEvent(QStringLiteral("ue_sk"));
            QCOMPARE(fx.dialogs->messages().texts(), QStringList{"收款成功！"});
            rt::close(list);
            QApplication::processEvents();
        }
        // Marking the note changes IsSk only. QkMoney stays at 36, which is why the statement must
        // go by the mark and not by what is owed.
        QCOMPARE(stocktest::rows(head), QStringList{"已收款|36"});

        // 往来账查询 → 收款 of 36.00 for the customer.
        {
            rt::WindowRef ref = rt::open(QStringLiteral("w_bill_wlz"));
            auto* wlz = ref.as<w_bill_wlz>();
            QVERIFY(wlz);
            QApplication::processEvents();
            wlz->dp_start->setValue(QDateTime(n.date, QTime(0, 0)));
            wlz->dp_end->setValue(QDateTime(n.date, QTime(0, 0)));
            wlz->triggerEvent(QStringLiteral("ue_refresh"));
            int row = 0;
            for (int r = 1; r <= wlz->dw_bill->rowCount() && !row; ++r)
                if (wlz->dw_bill->getItemString(r, QStringLiteral("custid")) == QLatin1String("C1"))
                    row = r;
            QVERIFY(row > 0);
            wlz->dw_bill->setRow(row);
            // The answer to the question before saving is queued here, ahead of the window that
            // asks it.
            fx.dialogs->messages().answer(1); // 您确定所有数据都正确了吗？
            bool paid = false;
            // The payment window is modal, so its handling is set up before ue_sk opens it.
            // Capturing by reference works because ue_sk returns only after that window is gone.
            clienttest::whenModal([&] {
                auto* w = clienttest::openWindow<w_bill_pay>(QStringLiteral("w_bill_pay"));
                // When the window has not come up, paid stays false and the check after the event
                // reports it along with the messages shown.
                if (!w)
                    return;
                w->em_paymoney->setValue(rt::Value(dec("36")));
                w->ddlb_ywy->setText(QStringLiteral("收款员"));
                // The entry is found by its beginning, so text after 现金 in the list does not
                // matter. The list counts from 1.
                for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                    if (w->ddlb_paytype->text(i).startsWith(QStringLiteral("现金")))
                        w->ddlb_paytype->selectItem(i);
                w->ue_save();
                // A save that succeeds closes the window, so a window no longer live is the sign
                // of success. One still open has to be closed by hand, or the modal call would
                // never return.
                paid = !w->isLive();
                if (w->isLive())
                    rt::close(w);
            });
            wlz->triggerEvent(QStringLiteral("ue_sk"));
            QVERIFY2(paid, qPrintable(fx.dialogs->messages().texts().join(u'/')));
            rt::close(wlz);
            QApplication::processEvents();
        }
        // The receipt of 36 brings the account from 36 to 0, while the note itself keeps its own
        // figure.
        QCOMPARE(balance(), QStringLiteral("0"));

        // Opened only after both steps, so it reads the final state. The first refresh must not
        // list the note and the second must, which rules out that it is merely missing.
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ddplb_sk->setText(QStringLiteral("未收款"));
        w->ue_refresh();
        QCOMPARE(products(w), QStringList());
        w->ddplb_sk->setText(QStringLiteral("已收款"));
        w->ue_refresh();
        QCOMPARE(products(w), QStringList{"话梅"});
        QCOMPARE(w->dw_rpt->getItemString(1, QStringLiteral("issk")), QStringLiteral("已收款"));
    }

    // The supplier statement: purchases of the period, the supplier's paid
    // state and an exact configured column.
    void supplierStatement()
    {
        // The dates test the edges of January: JH2, sent at 23:59:59 on the 31st, belongs to it,
        // and JH3, sent at midnight on 1 February, does not. JH4 has no paid mark, and only JH1
        // gets a stored state.
        QVERIFY(stocktest::run(
            "INSERT INTO T_BillIn (IID, BillNO, ShowNO, SendDate, BillDate, SuppID, SuppName, IsSk, OrderNO) VALUES "
            "(1, 'JH1', 'JH1', '2026-01-05 00:00:00', '2026-01-05 00:00:00', 'G1', '甲供', '未付款', 'A1'),"
            "(2, 'JH2', 'JH2', '2026-01-31 23:59:59', '2026-01-31 00:00:00', 'G2', '甲供二', '已付款', 'A12'),"
            "(3, 'JH3', 'JH3', '2026-02-01 00:00:00', '2026-02-01 00:00:00', 'G1', '甲供', '未付款', 'A1'),"
            "(4, 'JH4', 'JH4', '2026-01-20 00:00:00', '2026-01-20 00:00:00', 'G2', '甲供二', NULL, 'A4');"
            "UPDATE T_BillIn SET BillStatus = '1' WHERE IID = 1;"
            "INSERT INTO T_BillInDetail (IID, BillNO, SuppName, ProductID, ProductName, Amount, Price, BillMoney) VALUES "
            "(1, 'JH1', '甲供', 'P1', '矿泉水', 10, 1, 10), (2, 'JH1', '甲供', 'P2', '绿茶', -2, 3, -6),"
            "(3, 'JH2', '甲供二', 'P1', '矿泉水', 1.25, 4, 5), (4, 'JH3', '甲供', 'P1', '矿泉水', 9, 9, 81),"
            "(5, 'JH4', '甲供二', 'P3', '红茶', 1, 166.6, 166.6);"
            "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'G1', '甲供', 'jg'), (2, 'G2', "
            "'甲供二', 'jge')"));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_in_dzd"));
        QVERIFY(w);
        QCOMPARE(w->st_kh->text(), QStringLiteral("供应商:"));
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        // Opened on what is still owed: a purchase without a paid mark (part
        // paid) is owed too; 状态 shows the stored state through its code
        // table, whatever the payment.
        QCOMPARE(w->ddplb_sk->text(), QStringLiteral("未付款"));
        w->ue_refresh();
        // JH1 gives two lines and JH4 one, in order of date; JH2 is paid. The -2 of 绿茶 is listed
        // as well: unlike the customer statement, this one keeps return lines.
        QCOMPARE(products(w), (QStringList{"矿泉水", "绿茶", "红茶"}));
        QStringList states;
        for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
            states << w->dw_rpt->getItemString(r, QStringLiteral("billstatus"));
        QCOMPARE(states, (QStringList{"1", "1", ""}));
        // The code table holds pairs of shown text and stored value, divided by a tab, so the
        // stored "1" is shown as 已打印.
        QVERIFY(w->dw_rpt->describe(QStringLiteral("billstatus.values"))
                    .startsWith(QStringLiteral("已打印\t1/未打印\t0/")));
        // The qualified call is Qt's own resize, in pixels, whatever the window class defines
        // under the same name.
        w->QWidget::resize(1400, 600);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_rpt_in_dzd_unpaid.png"))));
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        QCOMPARE(products(w), (QStringList{"矿泉水", "绿茶", "红茶", "矿泉水"}));
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("t_title2.text")),
                 QStringLiteral("日期：2026-01-01 至 2026-01-31 供应商：全部"));
        w->ddplb_sk->setText(QStringLiteral("已付款"));
        w->ue_refresh();
        // Only JH2 is marked paid: 1.25 x 4 = 5.
        QCOMPARE(sales(w), dec("5"));
        // A taken supplier is its own code, and the statement waits.
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->custSearch->choose = [](const QString&) { return QStringLiteral("G1"); };
        enter(w->sle_cust, QStringLiteral("甲"));
        QCOMPARE(w->sle_cust->text(), QStringLiteral("甲供"));
        // Taking a supplier does not refresh, unlike taking a customer. The sum is still the 5 of
        // the paid purchases although the state box already says 全部.
        QCOMPARE(sales(w), dec("5"));
        w->ue_refresh();
        // Now the two lines of JH1 count, 10 - 6 = 4. The 81 of JH3 is the same supplier's but
        // falls in February.
        QCOMPARE(sales(w), dec("4"));
        QCOMPARE(w->filterText(w->dw_rpt->dataStore()), QStringLiteral("(SuppID = 'G1')"));
    }

    // The product box of both statements: a product taken stays the filter
    // under text typed over its name, and the title line names it as it was
    // taken; a box emptied by hand filters by no product, though its hidden
    // code stays.
    void productBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("edit"); // "" none, "over": typed over, "empty": emptied by keys
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("titleEnd");
        // Both windows go through the same three edits. They differ in the word for the partner
        // and in their lines: the purchases made in the test have no 话梅.
        for (const char* window : {"w_rpt_dzd", "w_rpt_in_dzd"}) {
            const QString partner = QLatin1String(window) == QLatin1String("w_rpt_dzd") ? "客户：全部" : "供应商：全部";
            const QStringList all = QLatin1String(window) == QLatin1String("w_rpt_dzd")
                ? QStringList{"矿泉水", "纯净水", "话梅"}
                : QStringList{"矿泉水", "纯净水"};
            QTest::newRow(qPrintable(QStringLiteral("%1, taken").arg(window)))
                << window << "" << QStringList{"纯净水"} << partner + " 商品：纯净水";
            QTest::newRow(qPrintable(QStringLiteral("%1, typed over").arg(window)))
                << window << "over" << QStringList{"纯净水"} << partner + " 商品：纯净水";
            QTest::newRow(qPrintable(QStringLiteral("%1, emptied").arg(window))) << window << "empty" << all << partner;
        }
    }
    void productBox()
    {
        QFETCH(QString, window);
        QFETCH(QString, edit);
        QFETCH(QStringList, lines);
        QFETCH(QString, titleEnd);
        QVERIFY(!smallFixture().isEmpty());
        // The spelling is stored in capitals and typed in small letters below, so the search must
        // ignore case. Exactly one product has to match, otherwise Enter would not take it
        // directly.
        QVERIFY(stocktest::run(
            "UPDATE T_Product SET Spell = 'CJS' WHERE ProductID = 'P10';"
            "INSERT INTO T_BillIn (IID, BillNO, ShowNO, SendDate, BillDate, SuppID, SuppName) VALUES "
            "(1, 'JH1', 'JH1', '2026-01-05 00:00:00', '2026-01-05 00:00:00', 'G1', '甲供');"
            "INSERT INTO T_BillInDetail (IID, BillNO, SuppName, ProductID, ProductName, Amount, Price, BillMoney) VALUES "
            "(1, 'JH1', '甲供', 'P1', '矿泉水', 10, 1, 10), (2, 'JH1', '甲供', 'P10', '纯净水', 2, 3, 6)"));
        StatementReport* w = openStatement(window);
        QVERIFY(w);
        setPeriod(w, QDate(2026, 1, 1), QDate(2026, 1, 31));
        w->ddplb_sk->setText(QStringLiteral("全部"));
        // Taken by its pinyin, one match.
        QTest::keyClicks(w->sle_prod, QStringLiteral("cjs"));
        // Real key events are used here and not enter(), because the test is about what typing and
        // deleting do to the box and its hidden code.
        QTest::keyClick(w->sle_prod, Qt::Key_Return);
        QCOMPARE(w->sle_prod->text(), QStringLiteral("纯净水"));
        QCOMPARE(w->sle_prod_id->text(), QStringLiteral("P10"));
        if (edit == QLatin1String("over")) {
            QTest::keyClick(w->sle_prod, Qt::Key_A, Qt::ControlModifier);
            // The text typed over the name is not confirmed with Enter, so no new search starts
            // and P10 stays the product taken.
            QTest::keyClicks(w->sle_prod, QStringLiteral("kqs"));
            QCOMPARE(w->sle_prod->text(), QStringLiteral("kqs"));
        } else if (edit == QLatin1String("empty")) {
            QTest::keyClick(w->sle_prod, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w->sle_prod, Qt::Key_Delete);
            QCOMPARE(w->sle_prod->text(), QString());
        }
        // Editing the name box changes neither the code box nor the list.
        QCOMPARE(w->sle_prod_id->text(), QStringLiteral("P10"));
        QCOMPARE(w->dw_product->rowCount(), 1);
        QTest::keyClick(w->sle_bill, Qt::Key_Return); // Enter in 单号 refreshes
        // The hidden code is P10 in all three cases. It filters as long as the name box holds any
        // text, even "kqs", and is passed over when the box is empty; that box therefore decides
        // whether there is a product filter at all.
        QCOMPARE(products(w), lines);
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("t_title2.text")),
                 QStringLiteral("日期：2026-01-01 至 2026-01-31 ") + titleEnd);
    }

    // The supplier statement shows its rows as its template retrieves them,
    // at opening too: a template ordered by line, last first.
    void supplierStatementAsRetrieved()
    {
        // JH2 has the later number but the earlier BillDate, so ordering by date, by line and by
        // line backwards gives three different results and the expected list fits only the last.
        QVERIFY(stocktest::run(
            "INSERT INTO T_BillIn (IID, BillNO, ShowNO, SendDate, BillDate, SuppID, SuppName) VALUES "
            "(1, 'JH1', 'JH1', '2026-01-05 00:00:00', '2026-01-05 00:00:00', 'G1', '甲供'),"
            "(2, 'JH2', 'JH2', '2026-01-06 00:00:00', '2026-01-03 00:00:00', 'G1', '甲供');"
            "INSERT INTO T_BillInDetail (IID, BillNO, SuppName, ProductID, ProductName, Amount, Price, BillMoney) VALUES "
            "(1, 'JH1', '甲供', 'P1', '甲', 1, 1, 1), (2, 'JH1', '甲供', 'P2', '乙', 1, 1, 1),"
            "(3, 'JH2', '甲供', 'P3', '丙', 1, 1, 1)"));
        QString layout = builtInText("dw_rpt_in_dzd");
        // The column is added as the last one in the table definition and, just below, as the last
        // one in the SELECT, so the two lists stay in step.
        layout.replace(QStringLiteral(" column=(type=char(255) name=issk dbname=\"A.IsSk\")"),
                       QStringLiteral(" column=(type=char(255) name=issk dbname=\"A.IsSk\")\r\n"
                                      " column=(type=long name=iid dbname=\"B.IID\")"));
        layout.replace(QStringLiteral(", A.IsSk FROM"), QStringLiteral(", A.IsSk, B.IID FROM"));
        layout.replace(QStringLiteral(" ORDER BY A.BillDate, A.BillNO, B.IID"), QStringLiteral(" ORDER BY B.IID DESC"));
        // replace leaves the text as it is when nothing matches, so a change in the built-in
        // layout shows up here and not as a puzzling order further down.
        QVERIFY(layout.contains(u"B.IID FROM") && layout.contains(u"ORDER BY B.IID DESC"));
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("采购对账单"), layout));
        rt::FixedClock january(QDateTime(QDate(2026, 1, 31), QTime(12, 0)));
        StatementReport* w = openStatement(QStringLiteral("w_rpt_in_dzd"));
        QVERIFY(w);
        // The column for a sort by date, number and line is there, so the rows below are not
        // unsorted merely because the window lacked it. The empty sort text at the end confirms
        // that none was set.
        QVERIFY(w->dw_rpt->dataStore().columnNumber(QStringLiteral("iid")) >= 1);
        // By date, number and line it would read 丙, 甲, 乙.
        QCOMPARE(products(w), (QStringList{"丙", "乙", "甲"}));
        QCOMPARE(w->dw_rpt->dataStore().sortText(), QString());
    }

    // The receipt edition names the statement and its product box its own way.
    void receiptEdition()
    {
        // The edition is set before the window is opened, as its title and labels are read right
        // afterwards without a refresh.
        gv_systype = QStringLiteral("3");
        StatementReport* w = openStatement(QStringLiteral("w_rpt_dzd"));
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("收费统计"));
        QCOMPARE(w->st_prod->text(), QStringLiteral("项目"));
        gv_systype = QStringLiteral("1");
    }
};

// Supplies main with a QApplication, which the windows need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestStatements)
#include "test_statements.moc"
