// The payment reconciliation: a customer's sheet against sums the test makes
// itself from plain reads of the tables, the search and the picker, what a
// failed search leaves, the statements' check command opening it, and the
// print through the preview onto the CUPS queue.

#include "business/accounts/account_ledger.h"
#include "business/accounts/partner_search.h"
#include "business/accounts/payment_book.h"
#include "business/reports/statement_report.h"
#include "business/reports/w_rpt_dzd_hkdz.h"
#include "client/globals.h"
#include "common/f_print.h"
#include "common/w_printview.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/session.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/reports/sales_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace reporttest;
using bizcore::w_rpt_dzd_hkdz;

namespace {

// Runs act on the reconciliation once it is modal, then closes it; open
// opens it (by its name unless given).
void withSheet(const std::function<void(w_rpt_dzd_hkdz*)>& act, const std::function<void()>& open = {})
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto* w = qobject_cast<w_rpt_dzd_hkdz*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            act(w);
            if (rt::WindowRef(w).isValid())
                rt::close(w);
        } else if (++*tries > tarvo::test::modalWaitTicks) {
            timer->deleteLater();
        }
    });
    timer->start();
    if (open)
        open();
    else
        rt::open(QStringLiteral("w_rpt_dzd_hkdz"));
}

// The sheet as a user opens it: the customer statement, then its 货款对账
// (the menu's event, its item hidden).
void withSheetOfStatement(const std::function<void(w_rpt_dzd_hkdz*)>& act)
{
    auto* statement = rt::open(QStringLiteral("w_rpt_dzd")).as<bizcore::StatementReport>();
    QVERIFY(statement);
    withSheet(act, [statement] { statement->triggerEvent("ue_Check"); });
    rt::close(statement);
}

// The customer typed into the box, Enter.
void typeCustomer(w_rpt_dzd_hkdz* w, const QString& text)
{
    w->sle_cust->setFocus();
    w->sle_cust->selectAll();
    QTest::keyClicks(w->sle_cust, text);
    QTest::keyClick(w->sle_cust, Qt::Key_Return);
}

void enter(w_rpt_dzd_hkdz* w, const QString& text)
{
    w->sle_cust->setText(text);
    w->sle_cust->onKey(13, 0);
}

Line line(const char* pid, const char* amount, const char* price)
{
    return {QString::fromLatin1(pid), QStringLiteral("矿泉水"), dec(amount), dec(price), Decimal(0), Decimal(0)};
}

QString note(const char* cust, const QList<Line>& lines, const QDate& day)
{
    Note n;
    n.date = day;
    n.custId = QString::fromLatin1(cust);
    n.custName = n.custId == u"C1" ? QStringLiteral("一号店") : QStringLiteral("十号店");
    n.lines = lines;
    return saveNote(n, QDateTime(day, QTime(9, 0)));
}

bool receipt(int iid, const char* cust, const QDateTime& at, const char* money, const char* payer = "李四",
             const char* billNo = nullptr)
{
    return rt::sqlca().execute(
               QStringLiteral("INSERT INTO T_BillOutPay (IID, BillNO, CustID, CustName, NDate, BillDate, LinkMan, "
                              "PayTypeName, PayMoney) VALUES (?, ?, ?, '', ?, ?, ?, '现金', ?)"),
               {iid, billNo ? QString::fromLatin1(billNo) : QStringLiteral("SK%1").arg(iid), QString::fromLatin1(cust),
                at, at, QString::fromUtf8(payer), rt::Value(dec(money))})
        == 0
        && rt::sqlca().commit() == 0;
}

// What the sheet must hold, summed here from rows read one by one: the
// customer's notes up to the end of today, not voided, per month of their
// date, each by its amount due (a till sale by its credit, one without
// credit not at all); the notes counted; the payments newest first: the
// receipts that are neither a till sale's nor the cash drawer's, and what
// each note (no till sale) was paid on delivery.
struct Expected {
    QList<std::tuple<int, int, int, Decimal>> months;
    QList<std::pair<QString, Decimal>> receipts;
};

Expected expectedOf(const QString& cust, const QDateTime& end)
{
    Expected e;
    auto moneyOf = [](const QString& t) { return t.isEmpty() ? Decimal(0) : dec(t.toLatin1().constData()); };
    auto at = [](const QString& t) { return QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    QMap<std::pair<int, int>, std::pair<int, Decimal>> byMonth;
    QList<std::pair<QDateTime, Decimal>> paid;
    const QStringList heads = stocktest::rows(
        QStringLiteral("SELECT COALESCE(IsCancel, 0) || '|' || COALESCE(IsPos, 0) || '|' || NDate || '|' || "
                       "COALESCE(CAST(YsMoney AS VARCHAR(40)), '') || '|' || COALESCE(CAST(QkMoney AS VARCHAR(40)), "
                       "'') || '|' || COALESCE(CAST(PayMoney AS VARCHAR(40)), '') FROM T_Bill WHERE CustID = ?"),
        {cust});
    for (const QString& head : heads) {
        const QStringList h = head.split(u'|');
        const QDateTime day = at(h[2]);
        const bool till = h[1].toInt() == 1;
        if (h[0].toInt() != 0 || day > end)
            continue;
        const Decimal due = moneyOf(till ? h[4] : h[3]);
        if (!till || !due.isZero()) {
            auto& m = byMonth[{day.date().year(), day.date().month()}];
            ++m.first;
            m.second += due;
        }
        if (!till && !moneyOf(h[5]).isZero())
            paid.append({day, moneyOf(h[5])});
    }
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
        e.months.append({it.key().first, it.key().second, it.value().first, it.value().second});
    const QStringList pays = stocktest::rows(
        QStringLiteral("SELECT p.NDate || '|' || CAST(p.PayMoney AS VARCHAR(40)) FROM T_BillOutPay p WHERE "
                       "p.CustID = ? AND COALESCE(p.PayFlag, 0) NOT IN (1, 2, 3) AND NOT EXISTS (SELECT 1 FROM "
                       "T_Bill b WHERE b.BillNO = p.BillNO AND b.IsPos = 1)"),
        {cust});
    for (const QString& p : pays)
        if (const QDateTime day = at(p.section(u'|', 0, 0)); day <= end)
            paid.append({day, moneyOf(p.section(u'|', 1))});
    std::stable_sort(paid.begin(), paid.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [day, money] : std::as_const(paid))
        e.receipts.append({day.toString(QStringLiteral("yyyy-MM-dd")), money});
    return e;
}

// C1: March (two notes, one of three lines, one line with a discount),
// January (one note), February (a line whose discount is empty), a voided
// note in March, a note delivered after today; a till sale with its
// payment. Five receipts and one after today. C10: one note and one
// receipt. Today is 2026-04-10.
bool fixture()
{
    if (!stocktest::run(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES "
                                       "(901, 'C1', '一号店', 'yhd'), (902, 'C10', '十号店', 'shd'), "
                                       "(903, 'C2', '二号店', 'ehd')")))
        return false;
    const QStringList nos{
        note("C1", {line("P1", "3", "2.5"), line("P1", "1", "7"), line("P2", "-1", "2.5")}, QDate(2026, 3, 2)),
        note("C1", {line("P1", "10", "1.1")}, QDate(2026, 3, 20)),
        note("C1", {line("P1", "4", "3")}, QDate(2026, 1, 15)),
        note("C1", {line("P1", "2", "0.35")}, QDate(2026, 2, 7)),
        note("C1", {line("P1", "100", "1")}, QDate(2026, 3, 25)),
        note("C1", {line("P1", "50", "1")}, QDate(2026, 4, 20)),
        note("C10", {line("P1", "9", "1")}, QDate(2026, 2, 3)),
    };
    if (nos.contains(QString()) || !voidNote(nos[4]))
        return false;
    const QString till = saveTillSale(QStringLiteral("一号店"), {line("P1", "5", "2")}, QDateTime(QDate(2026, 3, 3), QTime(11, 0)));
    if (till.isEmpty())
        return false;
    return stocktest::run(QStringLiteral("UPDATE T_BillDetail SET ZkMoney = 1.5 WHERE BillNO = '%1' AND Amount = 10;"
                                         "UPDATE T_BillDetail SET ZkMoney = NULL WHERE BillNO = '%2';"
                                         "UPDATE T_Bill SET CustID = 'C1' WHERE BillNO = '%3';"
                                         "UPDATE T_BillDetail SET CustID = 'C1' WHERE BillNO = '%3';"
                                         "UPDATE T_BillOutPay SET CustID = 'C1' WHERE BillNO = '%3'")
                                  .arg(nos[1], nos[3], till))
        && receipt(101, "C1", QDateTime(QDate(2026, 1, 20), QTime(10, 0)), "10")
        && receipt(102, "C1", QDateTime(QDate(2026, 2, 1), QTime(10, 0)), "3.3", "王五")
        && receipt(103, "C1", QDateTime(QDate(2026, 3, 1), QTime(10, 0)), "5")
        && receipt(104, "C1", QDateTime(QDate(2026, 3, 30), QTime(10, 0)), "0.7")
        && receipt(105, "C1", QDateTime(QDate(2026, 4, 10), QTime(8, 0)), "20")
        && receipt(106, "C1", QDateTime(QDate(2026, 4, 11), QTime(8, 0)), "99")
        && receipt(107, "C10", QDateTime(QDate(2026, 2, 4), QTime(8, 0)), "9");
}

// A note as the editor saves it, paid `paid` on delivery, with the head's
// discount and deposit; its number, "" when it failed.
QString accountNote(const char* cust, const QDate& day, const QList<Line>& lines, const char* paid,
                    const char* discount = "0", const char* deposit = "0")
{
    auto grid = lineGrid(lines);
    Decimal total;
    for (int r = 1; r <= grid->rowCount(); ++r)
        total += grid->getItem(r, QStringLiteral("billmoney")).toDecimal();
    bizcore::delivery::BillHead h =
        deliverytest::head(QString::fromLatin1(cust), QStringLiteral("客户") + QString::fromLatin1(cust), total,
                           dec(paid));
    h.date = day;
    h.linkMan = QStringLiteral("王五");
    h.zkMoney = dec(discount);
    h.yfMoney = dec(deposit);
    h.qkMoney = total - h.zkMoney - h.yfMoney - h.payMoney;
    h.sumArrears = h.qkMoney;
    const auto r = bizcore::delivery::saveBill(h, *grid, {}, QDateTime(day, QTime(9, 0)));
    return r.ok ? r.billNo : QString();
}

// One customer a case (K1 to K8), each note of 100 unless said, today
// 2026-04-10: K1 paid 40 on delivery; K2 paid later by a receipt of 100;
// K3 a head discount of 10 and 50 paid; K4 a deposit of 30 and 20 paid; K5
// a till sale of 50 on 30 credit; K6 a note paid 30 and voided; K7 a note
// of 50 today and one paid 10 tomorrow; K8 a cash drawer row of 20 under
// its code.
bool accountCases()
{
    QStringList values;
    for (int i = 1; i <= 8; ++i)
        values << QStringLiteral("(%1, 'K%2', '客户K%2', 'k%2')").arg(950 + i).arg(i);
    if (!stocktest::run(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES ")
                        + values.join(u',')))
        return false;
    const QList<Line> hundred{line("P1", "10", "10")};
    const QDate march(2026, 3, 5);
    bizcore::PaymentEntry later;
    later.partnerId = QStringLiteral("K2");
    later.at = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
    later.year = 2026;
    later.month = 4;
    later.payType = QStringLiteral("转账");
    later.amount = dec("100");
    later.recordedBy = QStringLiteral("管理员");
    const QString voided = accountNote("K6", march, hundred, "30");
    return !accountNote("K1", march, hundred, "40").isEmpty() && !accountNote("K2", march, hundred, "0").isEmpty()
        && bizcore::PaymentBook::save(later).ok && !accountNote("K3", march, hundred, "50", "10").isEmpty()
        && !accountNote("K4", march, hundred, "20", "0", "30").isEmpty()
        && !saveTillSale(QStringLiteral("客户K5"), {line("P1", "5", "10")}, QDateTime(march, QTime(11, 0)),
                         QStringLiteral("K5"), dec("30"))
                .isEmpty()
        && !voided.isEmpty() && voidNote(voided)
        && !accountNote("K7", QDate(2026, 4, 10), {line("P1", "5", "10")}, "0").isEmpty()
        && !accountNote("K7", QDate(2026, 4, 11), hundred, "10").isEmpty()
        && !accountNote("K8", march, hundred, "0").isEmpty()
        && stocktest::run(QStringLiteral("INSERT INTO T_BillOutPay (IID, BillNO, CustID, CustName, NDate, BillDate, "
                                         "PayMoney, PayFlag) VALUES (990, '20260401100000', 'K8', '中途入款', "
                                         "'2026-04-01 10:00:00', '2026-04-01 10:00:00', 20, 1)"));
}

// The customer's balance in the current account from its first document to
// the end of today.
Decimal accountBalance(const QString& code)
{
    const QStringList first = stocktest::rows(
        QStringLiteral("SELECT MIN(d) FROM (SELECT MIN(NDate) AS d FROM T_Bill WHERE CustID = ? UNION ALL SELECT "
                       "MIN(NDate) FROM T_BillOutPay WHERE CustID = ?) x"),
        {code, code});
    bizcore::AccountLedger::Query q;
    q.start = QDateTime::fromString(first.value(0).left(10), QStringLiteral("yyyy-MM-dd"));
    if (!q.start.isValid())
        q.start = w_rpt_dzd_hkdz::sheetEnd();
    q.end = w_rpt_dzd_hkdz::sheetEnd();
    q.partnerId = code;
    return bizcore::AccountLedger::statement(bizcore::AccountLedger::Side::Customer, q).closing;
}

// An amount as the closing line writes it, two decimals.
QString cents(const Decimal& d) { return QString::number(d.toDouble(), 'f', 2); }

QString sheetText(w_rpt_dzd_hkdz* w, const char* object)
{
    return w->dw_dz->dataStore().describe(QString::fromLatin1(object) + QStringLiteral(".text"));
}

// A computed field's value on the sheet's first row.
QString computed(w_rpt_dzd_hkdz* w, const char* name)
{
    return w->dw_dz->getItemString(1, QString::fromLatin1(name));
}

// The sheet as printed into a PDF file: its text.
QString printedText(w_rpt_dzd_hkdz* w)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        rt::PrintFileScope toFile(pdf);
        if (printDataStore(w->dw_dz->dataStore()) != PrintResult::Printed)
            return QString();
    }
    return tarvo::test::pdfText(pdf);
}

} // namespace

class TestReconciliation : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    std::unique_ptr<rt::FixedClock> today;

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        QVERIFY(fx.setUp());
        gv_year = 2026;
        gv_month = 4;
        gv_systype = QStringLiteral("1");
        gv_reguser = QStringLiteral("杭州禾丰商贸有限公司");
        QVERIFY(fixture());
        today = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 4, 10), QTime(16, 30)));
    }
    void cleanup()
    {
        today.reset();
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // Typed "一号" finds one customer: the sheet at once, each row equal to
    // the sums made here, the totals and the closing line from them.
    void sheetEqualsOwnSums()
    {
        const Expected e = expectedOf(QStringLiteral("C1"), w_rpt_dzd_hkdz::sheetEnd());
        QCOMPARE(e.months.size(), 3);
        QCOMPARE(e.receipts.size(), 5);
        bool ran = false;
        withSheet([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            QCOMPARE(sheetText(w, "t_title"), QStringLiteral("杭州禾丰商贸有限公司"));
            QCOMPARE(w->dw_dz->rowCount(), 0);
            enter(w, QStringLiteral("一号"));
            QCOMPARE(w->sle_cust_id->text(), QStringLiteral("C1"));
            QCOMPARE(w->sle_cust->text(), QStringLiteral("一号店"));
            QCOMPARE(sheetText(w, "t_cust"), QStringLiteral("客户：一号店"));
            QCOMPARE(w->dw_dz->rowCount(), 5);
            Decimal delivered, received;
            int notes = 0;
            for (int r = 1; r <= 5; ++r) {
                const bool m = r <= e.months.size();
                const auto [year, month, count, money] = m ? e.months[r - 1] : std::tuple{0, 0, 0, Decimal(0)};
                QCOMPARE(w->dw_dz->getItem(r, "nyear").toLong(), qint64(year));
                QCOMPARE(w->dw_dz->getItem(r, "nmonth").toLong(), qint64(month));
                QCOMPARE(w->dw_dz->getItem(r, "hds").toLong(), qint64(count));
                QCOMPARE(w->dw_dz->getItem(r, "fhje").toDecimal(), money);
                QCOMPARE(w->dw_dz->getItemString(r, "ndate"), e.receipts[r - 1].first);
                QCOMPARE(w->dw_dz->getItem(r, "fkje").toDecimal(), e.receipts[r - 1].second);
                delivered += money;
                received += e.receipts[r - 1].second;
                notes += count;
            }
            // March: two notes (the void and the till sale not among them)
            // due 7.5 + 7 - 2.5 and 11: a line's discount is no part of what
            // a note is due, in the account or here.
            QCOMPARE(e.months[2], (std::tuple{2026, 3, 2, dec("23")}));
            QCOMPARE(w->dw_dz->getItemString(1, "fkr"), QStringLiteral("李四"));
            QCOMPARE(w->dw_dz->getItemString(4, "fkr"), QStringLiteral("王五"));
            QCOMPARE(w->dw_dz->getItemString(4, "fkfs"), QStringLiteral("现金"));
            QCOMPARE(computed(w, "compute_3"), QString::number(notes));
            QCOMPARE(w->dw_dz->getItem(1, "s_fhje").toDecimal(), delivered);
            QCOMPARE(w->dw_dz->getItem(1, "s_fkje").toDecimal(), received);
            QCOMPARE(computed(w, "compute_4"),
                     QStringLiteral("1.截止：2026年04月10日货款合计：%1 - 已收款:%2 = 结余欠款：%3")
                         .arg(cents(delivered), cents(received), cents(delivered - received)));
            QVERIFY(delivered < received); // owed less than paid: the minus sign
            QVERIFY(computed(w, "compute_4").endsWith(u'-' + cents(received - delivered)));
            // Refreshing twice gives the same rows.
            w->cb_refresh->triggerClicked();
            QCOMPARE(w->dw_dz->rowCount(), 5);
            // A name typed over the chosen one: the rows of the code, the
            // line of the text.
            w->sle_cust->setText(QStringLiteral("一号店（总店）"));
            w->cb_refresh->triggerClicked();
            QCOMPARE(w->dw_dz->rowCount(), 5);
            QCOMPARE(sheetText(w, "t_cust"), QStringLiteral("客户：一号店（总店）"));
        });
        QVERIFY(ran);
    }

    // Each case's sheet, opened by the statement's 货款对账 and the
    // customer typed in: its months and payments those read here from the
    // tables, a note's payment on delivery a row of its own, and the
    // closing balance that of the customer's current account.
    void closingIsTheAccountsBalance_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("newest"); // the first payment row: date, payer, way, amount
        QTest::addColumn<QString>("closing");
        QTest::newRow("paid in part on delivery") << "K1" << 1 << "2026-03-05 王五 现金 40.00" << "60.00";
        QTest::newRow("paid later by a receipt") << "K2" << 1 << "2026-04-02  转账 100.00" << "0.00";
        QTest::newRow("head discount") << "K3" << 1 << "2026-03-05 王五 现金 50.00" << "40.00";
        QTest::newRow("deposit") << "K4" << 1 << "2026-03-05 王五 现金 20.00" << "50.00";
        QTest::newRow("till sale on credit") << "K5" << 1 << "" << "30.00";
        QTest::newRow("voided note") << "K6" << 0 << "" << "0.00";
        QTest::newRow("note dated after today") << "K7" << 1 << "" << "50.00";
        QTest::newRow("the till's cash drawer") << "K8" << 1 << "" << "100.00";
    }
    void closingIsTheAccountsBalance()
    {
        QFETCH(QString, code);
        QFETCH(int, rows);
        QFETCH(QString, newest);
        QFETCH(QString, closing);
        QVERIFY(accountCases());
        const Expected e = expectedOf(code, w_rpt_dzd_hkdz::sheetEnd());
        QCOMPARE(std::max(e.months.size(), e.receipts.size()), qsizetype(rows));
        QCOMPARE(cents(accountBalance(code)), closing);
        bool ran = false;
        withSheetOfStatement([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            typeCustomer(w, code);
            QCOMPARE(w->sle_cust_id->text(), code);
            QCOMPARE(w->dw_dz->rowCount(), rows);
            for (int r = 1; r <= rows; ++r) {
                const bool m = r <= e.months.size(), p = r <= e.receipts.size();
                QCOMPARE(w->dw_dz->getItem(r, "hds").toLong(), qint64(m ? std::get<2>(e.months[r - 1]) : 0));
                QCOMPARE(w->dw_dz->getItem(r, "fhje").toDecimal(), m ? std::get<3>(e.months[r - 1]) : Decimal(0));
                QCOMPARE(w->dw_dz->getItemString(r, "ndate"), p ? e.receipts[r - 1].first : QString());
                QCOMPARE(w->dw_dz->getItem(r, "fkje").toDecimal(), p ? e.receipts[r - 1].second : Decimal(0));
            }
            const QString first = rows < 1 || w->dw_dz->getItemString(1, "ndate").isEmpty()
                ? QString()
                : QStringList{w->dw_dz->getItemString(1, "ndate"), w->dw_dz->getItemString(1, "fkr"),
                              w->dw_dz->getItemString(1, "fkfs"), cents(w->dw_dz->getItem(1, "fkje").toDecimal())}
                      .join(u' ');
            QCOMPARE(first, newest);
            const Decimal owed = w->dw_dz->getItem(1, "s_fhje").toDecimal() - w->dw_dz->getItem(1, "s_fkje").toDecimal();
            QCOMPARE(cents(owed), closing);
            QVERIFY2(computed(w, "compute_4").endsWith(QStringLiteral("结余欠款：") + closing),
                     qPrintable(computed(w, "compute_4")));
        });
        QVERIFY(ran);
    }

    // The work lists' layouts carry the statements made from the account's
    // rules (what a note is due, what was paid on it, which rows are a
    // customer's payments), so that they count as the account does.
    void workListsCarryTheAccountsRules()
    {
        for (const auto& [layout, want] : {std::pair{"dw_rpt_dzd_fh", w_rpt_dzd_hkdz::deliveriesSql()},
                                           std::pair{"dw_rpt_dzd_sk", w_rpt_dzd_hkdz::paymentsSql()}}) {
            rt::DataStore ds;
            QCOMPARE(ds.setDataObject(QString::fromLatin1(layout)), 1);
            if (ds.getSQLSelect() != want)
                qInfo().noquote() << "expected query of" << layout << ":" << want;
            QVERIFY(ds.getSQLSelect() == want);
        }
    }

    // Every customer of the demo at the end of 2026: the sheet closes on
    // the balance its current account shows.
    void demoCustomersCloseOnTheirAccounts()
    {
        today.reset();
        fx.tearDown();
        QVERIFY(fx.setUp(true));
        today = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 29), QTime(10, 0)));
        const QStringList codes = stocktest::rows(QStringLiteral(
            "SELECT DISTINCT CustID FROM T_Bill WHERE CustID IN (SELECT CustID FROM T_Customer) ORDER BY CustID"));
        QVERIFY(codes.size() > 3);
        QStringList want, got;
        for (const QString& code : codes)
            want << code + u' ' + cents(accountBalance(code));
        bool ran = false;
        withSheetOfStatement([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            for (const QString& code : codes) {
                typeCustomer(w, code);
                const Decimal owed =
                    w->dw_dz->getItem(1, "s_fhje").toDecimal() - w->dw_dz->getItem(1, "s_fkje").toDecimal();
                got << w->sle_cust_id->text() + u' ' + cents(owed);
            }
        });
        QVERIFY(ran);
        QCOMPARE(got, want);
    }

    // C10: one month, one receipt. A customer of neither: no rows, the
    // totals zero and the head, headings and totals still shown.
    void oneOrNone_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("closing");
        QTest::newRow("C10") << "C10" << 1 << "货款合计：9.00 - 已收款:9.00 = 结余欠款：0.00";
        QTest::newRow("C2") << "C2" << 0 << "货款合计：0.00 - 已收款:0.00 = 结余欠款：0.00";
    }
    void oneOrNone()
    {
        QFETCH(QString, code);
        QFETCH(int, rows);
        QFETCH(QString, closing);
        bool ran = false;
        withSheet([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            w->custSearch->choose = [code](const QString& text) { return text.isEmpty() ? code : QString(); };
            w->pb_1->triggerClicked();
            QCOMPARE(w->sle_cust_id->text(), code);
            QCOMPARE(w->dw_dz->rowCount(), rows);
            // The page's text in compatibility form (full-width colons as ":").
            auto plain = [](QString t) { return t.normalized(QString::NormalizationForm_KC).remove(u' '); };
            const QString text = plain(printedText(w));
            QVERIFY2(text.contains(plain(closing)), qPrintable(text));
            for (const char* shown : {"杭州禾丰商贸有限公司", "对账单", "年份", "付款金额", "合计：", "(盖章)",
                                      "确认人：(签名)", "日期：2026-04-10 16:30"})
                QVERIFY2(text.contains(plain(QString::fromUtf8(shown))), shown);
        });
        QVERIFY(ran);
    }

    // After C1's sheet: a text nobody matches (told), several matched and
    // the picker closed, the picker button closed: both boxes and the sheet
    // emptied each time.
    void failedSearchLeavesNoSheet_data()
    {
        QTest::addColumn<QString>("typed"); // "" for the picker button
        QTest::addColumn<bool>("told");
        QTest::addColumn<QStringList>("asked"); // what the picker was opened with
        QTest::newRow("nobody") << "无此客户" << true << QStringList{};
        QTest::newRow("several, none picked") << "号店" << false << QStringList{"号店"};
        QTest::newRow("button, none picked") << "" << false << QStringList{QString()};
    }
    void failedSearchLeavesNoSheet()
    {
        QFETCH(QString, typed);
        QFETCH(bool, told);
        QFETCH(QStringList, asked);
        bool ran = false;
        QStringList opened;
        withSheet([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            enter(w, QStringLiteral("一号"));
            QVERIFY(w->dw_dz->rowCount() > 0);
            w->custSearch->choose = [&opened](const QString& text) {
                opened << text;
                return QString();
            };
            fx.dialogs->messages().clear();
            if (typed.isEmpty())
                w->pb_1->triggerClicked();
            else
                enter(w, typed);
            QCOMPARE(w->sle_cust->text(), QString());
            QCOMPARE(w->sle_cust_id->text(), QString());
            QCOMPARE(w->dw_dz->rowCount(), 0);
            QCOMPARE(sheetText(w, "t_cust"), QStringLiteral("客户："));
            QCOMPARE(fx.dialogs->messages().texts(),
                     told ? QStringList{QStringLiteral("系统中没有该客户的资料！")} : QStringList{});
        });
        QVERIFY(ran);
        QCOMPARE(opened, asked);
    }

    // 对账 of both statements, sent by name as a menu sends it, opens the
    // reconciliation modally.
    void checkOfTheStatementsOpensIt()
    {
        for (const char* name : {"w_rpt_dzd", "w_rpt_in_dzd"}) {
            auto* s = rt::open(QString::fromLatin1(name)).as<bizcore::StatementReport>();
            QVERIFY(s);
            QStringList opened;
            tarvo::test::closeNextModal(&opened);
            s->triggerEvent("ue_check");
            QCOMPARE(opened, QStringList{QStringLiteral("w_rpt_dzd_hkdz")});
            rt::close(s);
        }
    }

    // What a user sees, into the screens folder.
    void screen()
    {
        bool ran = false;
        withSheet([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            enter(w, QStringLiteral("一号"));
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_rpt_dzd_hkdz.png"))));
        });
        QVERIFY(ran);
    }

    // 打印: the set-up (Cancel prints nothing), then the preview on A4, whose
    // print puts the sheet on the CUPS queue "PDF"; its page read back.
    void printsThroughThePreview()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        bool ran = false;
        int previews = 0;
        PrintResult result = PrintResult::Failed;
        withSheet([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            enter(w, QStringLiteral("一号"));
            fx.dialogs->answerPrinterSetup(0);
            w->cb_print->triggerClicked();
            fx.dialogs->answerPrinterSetup(1);
            fx.dialogs->choosePrinter(QStringLiteral("PDF"));
            clienttest::whenModal([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive()) {
                        ++previews;
                        QCOMPARE(gs_paper, QStringLiteral("A4"));
                        p->ue_print();
                    }
            });
            const tarvo::test::PdfQueueWatch watch;
            w->cb_print->triggerClicked();
            result = lastPrintResult();
            // The queue names the file after the job, the sheet's layout.
            const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("dw_rpt_dzd_hkdz"));
            QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
            QCOMPARE(queued.first().pages, 1);
            QVERIFY2(queued.first().isPageMm(210, 297), qPrintable(queued.first().pageText()));
            QProcess png;
            png.start(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-singlefile"), queued.first().path,
                       tarvo::test::screenPath(QStringLiteral("w_rpt_dzd_hkdz_print"))});
            QVERIFY(png.waitForFinished(60000) && png.exitCode() == 0);
        });
        QVERIFY(ran);
        QCOMPARE(previews, 1);
        QCOMPARE(result, PrintResult::Printed);
    }
};

QTEST_MAIN(TestReconciliation)
#include "test_reconciliation.moc"
