// The payment reconciliation: a customer's sheet against sums the test makes
// itself from plain reads of the tables, the search and the picker, what a
// failed search leaves, the statements' check command opening it, and the
// print through the preview onto the CUPS queue.

#include "business/accounts/partner_search.h"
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

// Runs act on the reconciliation once it is modal, then closes it.
void withSheet(const std::function<void(w_rpt_dzd_hkdz*)>& act)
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
    rt::open(QStringLiteral("w_rpt_dzd_hkdz"));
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
// customer's lines of notes not voided nor till sales, up to the end of
// today, net of their discounts (none as 0), per month of the delivery date;
// the notes counted; the receipts that are no till sale's, newest first.
struct Expected {
    QList<std::tuple<int, int, int, Decimal>> months;
    QList<std::pair<QString, Decimal>> receipts;
};

Expected expectedOf(const QString& cust, const QDateTime& end)
{
    Expected e;
    QMap<std::pair<int, int>, std::pair<QSet<QString>, Decimal>> byMonth;
    const QStringList lines = stocktest::rows(
        QStringLiteral("SELECT BillNO || '|' || COALESCE(CAST(BillMoney AS VARCHAR(40)), '') || '|' || "
                       "COALESCE(CAST(ZkMoney AS VARCHAR(40)), '') FROM T_BillDetail WHERE CustID = ?"),
        {cust});
    for (const QString& l : lines) {
        const QStringList f = l.split(u'|');
        const QStringList head = stocktest::rows(
            QStringLiteral("SELECT COALESCE(IsCancel, 0) || '|' || COALESCE(IsPos, 0) || '|' || SendDate FROM T_Bill "
                           "WHERE BillNO = ?"),
            {f[0]});
        if (head.size() != 1)
            continue;
        const QStringList h = head.first().split(u'|');
        const QDateTime sent = QDateTime::fromString(h[2].left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (h[0].toInt() != 0 || h[1].toInt() == 1 || sent > end)
            continue;
        auto& m = byMonth[{sent.date().year(), sent.date().month()}];
        m.first.insert(f[0]);
        m.second += (f[1].isEmpty() ? Decimal(0) : dec(f[1].toLatin1().constData()))
            - (f[2].isEmpty() ? Decimal(0) : dec(f[2].toLatin1().constData()));
    }
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
        e.months.append({it.key().first, it.key().second, int(it.value().first.size()), it.value().second});
    const QStringList pays = stocktest::rows(
        QStringLiteral("SELECT p.NDate || '|' || CAST(p.PayMoney AS VARCHAR(40)) FROM T_BillOutPay p WHERE "
                       "p.CustID = ? AND NOT EXISTS (SELECT 1 FROM T_Bill b WHERE b.BillNO = p.BillNO AND b.IsPos = 1) "
                       "ORDER BY p.NDate DESC"),
        {cust});
    for (const QString& p : pays) {
        const QDateTime at = QDateTime::fromString(p.section(u'|', 0, 0).left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (at <= end)
            e.receipts.append({at.toString(QStringLiteral("yyyy-MM-dd")), dec(p.section(u'|', 1).toLatin1().constData())});
    }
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
            // March: two notes (the void and the till sale not among them);
            // its lines 7.5 + 7 - 2.5 and 11 - 1.5.
            QCOMPARE(e.months[2], (std::tuple{2026, 3, 2, dec("21.5")}));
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

    // What a user sees, into docs/screens.
    void screen()
    {
        bool ran = false;
        withSheet([&](w_rpt_dzd_hkdz* w) {
            ran = true;
            enter(w, QStringLiteral("一号"));
            QCoreApplication::processEvents();
            QDir().mkpath(QStringLiteral(TARVO_SOURCE_DIR "/docs/screens"));
            QVERIFY(w->grab().save(QStringLiteral(TARVO_SOURCE_DIR "/docs/screens/w_rpt_dzd_hkdz.png")));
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
            QDir().mkpath(QStringLiteral(TARVO_SOURCE_DIR "/docs/screens"));
            QProcess png;
            png.start(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
                       queued.first().path, QStringLiteral(TARVO_SOURCE_DIR "/docs/screens/w_rpt_dzd_hkdz_print")});
            QVERIFY(png.waitForFinished(60000) && png.exitCode() == 0);
        });
        QVERIFY(ran);
        QCOMPARE(previews, 1);
        QCOMPARE(result, PrintResult::Printed);
    }
};

QTEST_MAIN(TestReconciliation)
#include "test_reconciliation.moc"
