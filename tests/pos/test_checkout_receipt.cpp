// The networked till's receipt: its text block for each way of paying,
// member or not, in both scripts; a stored sale of the shop printed from
// the template the till settings name, read back from the PDF it made and
// from the print queues; marked printed only when it printed.

#include "business/till/till_settings.h"
#include "pos/checkout/shop_receipt.h"
#include "runtime/core/units.h"
#include "runtime/ui/dwpreview.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QFontMetricsF>
#include <QTemporaryDir>

#include <unistd.h>

using namespace postest;
using rt::Decimal;
using rt::Value;

// Drives the receipt code at three levels: receiptTexts for the bare text block, shopReceipt for
// the choice of template and printer, and printShopReceipt for the whole job. The printing tests
// store a sale through ShopDataService, write a PosSet.txt, print, and then check the outcome, the
// PDF text and the IsPrint column of the bill. A PrintFileScope sends most jobs to a file in the
// temporary folder, while onTheQueues uses real print queues. The tests share the fixture, the
// clock and the data stores as members, and init and cleanup set up and clear the database and the
// global formats and settings around each run.
class TestCheckoutReceipt : public QObject {
    Q_OBJECT

private slots:
    // With TARVO_KEEP_OUTPUT set to something, the folder and its PDFs stay after the run for a
    // look by eye; unset or empty, they are removed with the test object.
    void initTestCase() { out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT")); }
    // Qt Test calls this before each test function and before each data row, so a test may change
    // template 150, the options or the formats without putting them back.
    void init()
    {
        QVERIFY(fx.setUp());
        // The stored bill date and the day part of new bill numbers are compared with fixed text,
        // such as 2026-12-01T12:00:05, so the time must not move.
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
        gs_priceformat = QStringLiteral("########0.00");
        gs_amountformat = QStringLiteral("########0.##");
        gv_lang = QStringLiteral("1");
        // The shop's receipt over the built-in layout, five lines a page.
        QFile layout(QStringLiteral(TARVO_SOURCE_DIR "/pos/checkout/layouts/dw_pos_bill.dwo"));
        QVERIFY(layout.open(QIODevice::ReadOnly));
        // Row '5' is what makes printsTheSale expect blank filler rows. IsDefault '0' leaves room
        // for templateAndPrinter to add another template as the default.
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, StyleName, BillType, DwSyntax, Row, IsDefault) "
                    "VALUES (150, '1', '收银小票', '收银小票', '1', ?, '5', '0')",
                    {QString::fromUtf8(layout.readAll())}));
        // Committed, because the tests read results back through fx.other() and not through db().
        QCOMPARE(db().commit(), 0);
    }
    void cleanup()
    {
        // The till settings live in a global store, so without this reset the template and printer
        // names of one test would still be there in the next.
        bizcore::TillSettings::store().reset();
        clock.reset();
        fx.tearDown();
    }

    void textBlock_data();
    void textBlock();
    void printsTheSale();
    void heldSalePrintsAsStored();
    void onTheQueues();
    void notATillSale();
    void previewClosedLeavesItUnprinted();
    void brokenTemplateIsNamed();
    void chainsTemplatePrints();
    void templateAndPrinter_data();
    void templateAndPrinter();
    void shortSaleOnOneRollPage_data();
    void shortSaleOnOneRollPage();
    void largeFiguresWhole();

private:
    // A failed QVERIFY in here marks the test as failed but leaves only this helper, so the
    // calling test runs on to its next line.
    void settings(const QByteArray& text)
    {
        QVERIFY(fx.folder->writeFile("PosSet.txt", text));
        QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    }
    // A stored sale of n shirts paid 50 in cash and 40 by card; its number.
    QString stored(int n)
    {
        // Every line is one piece at 10, and its name carries its number, so a test can look for
        // 衬衫1号 to 衬衫n号 and check their order.
        QList<Line> ls;
        for (int i = 1; i <= n; ++i)
            ls.append({"P1", QStringLiteral("衬衫%1号").arg(i), Decimal(1), Decimal(10), "红", "M", Decimal(1), {}});
        lines = tillLines(ls);
        // The total is 10 * n and the amount handed over 2 more: for n = 7 that is 70 and 72, and
        // the receipt shows 现金：72.00; for n = 3 it shows 32.00.
        pos::Sale s = sale(*lines, Decimal(10 * n), Decimal(10 * n + 2));
        s.cardno = QStringLiteral("C1");
        s.custname = QStringLiteral("会员");
        settle(s);
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
        // A failed save answers an empty string, so a caller that wants to tell this from a
        // printing failure checks the number first, as printsTheSale does.
        return o.ok ? o.billNo : QString();
    }
    QString isPrint(const QString& billNo)
    {
        // The shop is part of the condition because a bill number can occur in more than one shop.
        return rows(*fx.other(), "SELECT IsPrint FROM T_Bill WHERE BillNO = ? AND RegID = '1'", {billNo});
    }

    Fixture fx;
    std::unique_ptr<rt::FixedClock> clock;
    std::unique_ptr<rt::DataStore> lines;
    // printShopReceipt works on these three. They are members so that a test can look into them
    // after the job, as printsTheSale does with the rows of print and largeFiguresWhole with its
    // column properties.
    rt::DataStore print, pay, member;
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/pos-receipt-XXXXXX")};
};

void TestCheckoutReceipt::textBlock_data()
{
    // Amounts: xj zl yhk yhq wx zfb hyk qt ("" null); the member: card name jf jfhj hykye.
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("member");
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<QString>("rem"); // "|" for each line end
    QTest::addColumn<QString>("ways");
    using L = QStringList;
    // Card "0" is the customer without a membership: none of the rows using it expects card
    // number, name, points or balance in the block.
    const L walkIn{"0", "零售", "0", "0", "0"};
    // Cash and change share one line. The short text in ways has the cash alone, without the
    // change.
    QTest::newRow("cash with change") << L{"50", "8", "0", "0", "0", "0", "0", "0"} << "" << walkIn << true
                                      << "现金：50.00 找零：8.00||"
                                      << "现金：50.00";
    // A zero cash amount with zero change drops the cash line altogether. The blank before 银行卡 in
    // ways is there even when nothing precedes it.
    QTest::newRow("card alone") << L{"0", "0", "72.5", "0", "0", "0", "0", "0"} << "" << walkIn << true
                                << "银行卡：72.50||"
                                << " 银行卡：72.50";
    // Change alone is enough to bring up the cash line, with the cash shown as 0.00. The last
    // amount is null here, which counts like zero.
    QTest::newRow("change without cash") << L{"0", "5", "0", "0", "0", "0", "0", ""} << "" << walkIn << true
                                         << "现金：0.00 找零：5.00||"
                                         << "现金：0.00";
    // Null amounts print nothing, yet once there is cash its line shows the change too, even as
    // 0.00.
    QTest::newRow("cash and coupon") << L{"100", "0", "", "20", "", "", "", ""} << "" << walkIn << true
                                     << "现金：100.00 找零：0.00||优惠券支付：20.00||"
                                     << "现金：100.00优惠券支付：20.00";
    // The two texts name the same payment differently: 微信支付 in the block, 微信 in ways.
    QTest::newRow("card, WeChat and Alipay on one line")
        << L{"0", "0", "10", "0", "20", "30", "0", "0"} << "" << walkIn << true
        << "银行卡：10.00 微信支付：20.00 支付宝：30.00||"
        << " 银行卡：10.00 微信：20.00 支付宝：30.00";
    // The last amount is printed under the name given in way, and being negative does not hide it:
    // -5 with 欠款 reads 欠款：-5.00. The balance gets two decimals, 70.5 becoming 70.50.
    QTest::newRow("member card and credit, a member")
        << L{"0", "0", "0", "0", "0", "0", "30", "-5"} << "欠款" << L{"C1", "会员", "3", "13", "70.5"} << true
        << "会员卡支付：30.00||欠款：-5.00||会员卡号：C1||会员姓名：会员||本次积分：3||总 积 分：13||会员卡余额：70.50||"
        << "  会员卡支付：30.00欠款：-5.00";
    // Only the labels of the block change script. The customer's name stays as stored, and ways
    // keeps its simplified labels. The WeChat amount is zero, so Alipay starts its line.
    QTest::newRow("traditional, a member")
        << L{"50", "8", "10", "5", "0", "6", "30", "0"} << "" << L{"C1", "会员", "3", "13", "70"} << false
        << "現金：50.00 找零：8.00||銀行卡：10.00 優惠券支付：5.00||支付寶：6.00 會員卡支付：30.00||"
           "會員卡號：C1||會員姓名：会员||本次積分：3||總 積 分：13||會員卡余額：70.00||"
        << "现金：50.00 银行卡：10.00优惠券支付：5.00 支付宝：6.00  会员卡支付：30.00";
    // Only card "0" suppresses the member lines; an empty card number does not. Null points then
    // print as 0, while a null balance leaves the place after its label blank.
    QTest::newRow("an empty card is a member") << L{"1", "0", "0", "0", "0", "0", "0", "0"} << ""
                                               << L{"", "", "", "", ""} << true
                                               << "现金：1.00 找零：0.00||会员卡号：||会员姓名：||本次积分：0||"
                                                  "总 积 分：0||会员卡余额：||"
                                               << "现金：1.00";
    // Zero points and a zero balance are values of a member and still get their lines, unlike a
    // zero payment, which is left out.
    QTest::newRow("a member's card payment, no points earned")
        << L{"0", "0", "29", "0", "0", "0", "0", "0"} << "" << L{"C1", "会员", "0", "120", "0"} << true
        << "银行卡：29.00||会员卡号：C1||会员姓名：会员||本次积分：0||总 积 分：120||会员卡余额：0.00||"
        << " 银行卡：29.00";
}

void TestCheckoutReceipt::textBlock()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, way);
    QFETCH(QStringList, member);
    QFETCH(bool, simplified);
    QFETCH(QString, rem);
    QFETCH(QString, ways);
    // An empty text becomes a null Value, so a row can tell null from "0". Any other text has to
    // parse as a decimal, since the result is dereferenced unchecked.
    auto v = [](const QString& t) { return t.isEmpty() ? Value() : Value(*Decimal::parse(t)); };
    pos::ReceiptValues r;
    // The order must match that of the amounts column, because the loop below pairs the two by
    // index; each row therefore needs eight entries.
    Value* fields[] = {&r.xj, &r.zl, &r.yhk, &r.yhq, &r.wx, &r.zfb, &r.hyk, &r.qt};
    for (int i = 0; i < 8; ++i)
        *fields[i] = v(amounts[i]);
    r.qtWay = way;
    r.custId = member[0];
    r.custName = member[1];
    r.jf = v(member[2]);
    r.jfhj = v(member[3]);
    r.hykye = v(member[4]);
    // With closing line, address and phone empty, rem holds just the payment and member lines,
    // which is what the rem column describes.
    const pos::ReceiptTexts t = pos::receiptTexts(r, {}, {}, {}, simplified);
    // Each entry is followed by two line ends, so it reads as "||" in the expected text.
    QCOMPARE(QString(t.rem).replace(QStringLiteral("\r\n"), QStringLiteral("|")), rem);
    QCOMPARE(t.ways, ways);
    // The closing line, address and phone follow, each on a line of its own.
    const pos::ReceiptTexts more = pos::receiptTexts(r, QStringLiteral("谢谢惠顾"), QStringLiteral("某路1号"),
                                                     QStringLiteral("0000"), simplified);
    QCOMPARE(more.rem, t.rem + QStringLiteral("谢谢惠顾\r\n\r\n地址：某路1号\r\n\r\n")
                           + (simplified ? QStringLiteral("电话：") : QStringLiteral("電話："))
                           + QStringLiteral("0000\r\n\r\n"));
}

void TestCheckoutReceipt::printsTheSale()
{
    const QString no = stored(7);
    QVERIFY(!no.isEmpty());
    // The blanks around the template name are deliberate: the lookup has to find 收银小票 without
    // them.
    settings("Title\t示范商店\r\nTitle2\t谢谢惠顾\r\nModelName\t 收银小票 \r\nPrinter\tPDF\r\n");
    const QString pdf = out.filePath(QStringLiteral("receipt.pdf"));
    bizcore::PrintOutcome o;
    {
        // The scope ends before the PDF is read, so the redirection covers just this one job.
        rt::PrintFileScope toFile(pdf);
        o = pos::printShopReceipt(no, print, pay, member, false);
    }
    QCOMPARE(o.result, PrintResult::Printed);
    QVERIFY(o.marked);
    QCOMPARE(isPrint(no), QStringLiteral("已打印"));
    // Row 5: the seven lines in their order, three blank ones after them.
    QCOMPARE(o.lines, 7);
    // With five lines a page, seven lines fill one page and two rows of the next, so three blanks
    // complete it: 7 + 3 = 10 rows in the store.
    QCOMPARE(o.fillers, 3);
    QCOMPARE(print.rowCount(), 10);
    for (int r = 1; r <= 7; ++r)
        QCOMPARE(print.getItemString(r, "productname"), QStringLiteral("衬衫%1号").arg(r));
    // A filler is a real row with null columns, so code that walks the store after printing meets
    // it behind the sale's own lines.
    QVERIFY(print.getItem(8, "productname").isNull());
    const QString text = tarvo::test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("示范商店")), qPrintable(text));
    // Each name must be found strictly behind the one before. A missing name gives -1 and fails
    // the same comparison.
    qsizetype at = 0;
    for (int i = 1; i <= 7; ++i) {
        const qsizetype next = text.indexOf(QStringLiteral("衬衫%1号").arg(i));
        QVERIFY2(next > at, qPrintable(text));
        at = next;
    }
    // The payment block after the lines; shop 2's sale of that number is not read.
    // (The PDF's text comes in compatibility form: "：" reads ":".)
    const auto in = [&](const char* shown) {
        return text.indexOf(QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC));
    };
    // The sale is the second of the day in shop 1, since the fixture already holds 202612010001,
    // hence the number ending in 2.
    for (const char* shown : {"现金：72.00", "找零：", "会员卡号：C1", "单号：" "202612010002"})
        QVERIFY2(in(shown) > 0, shown);
    QVERIFY2(in("现金：72.00") > in("衬衫7号") && in("会员卡号：C1") > in("现金：72.00"), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("S2")));
}

// The checkout prints the sale it holds with what the save answered,
// nothing read back: the receipt is the re-print's of the stored sale, a
// retry's that found the sale by its key too, a minute later, after the
// card paid and the points moved.
void TestCheckoutReceipt::heldSalePrintsAsStored()
{
    // 2 x 10 + 1 x 15 makes the total of 35 given to the sale below. The second line has neither
    // colour nor size.
    lines = tillLines({{"P1", QStringLiteral("衬衫"), Decimal(2), Decimal(10), "红", "M", Decimal(2), {}},
                       {"P2", QStringLiteral("短裤"), Decimal(1), Decimal(15), "", "", Decimal(1), {}}});
    pos::Sale s = sale(*lines, Decimal(35), Decimal(20));
    s.cardno = QStringLiteral("C1");
    s.custname = QStringLiteral("会员");
    // Part of the sale is paid from the member card, so the balance moves with the save and the
    // receipt must show the balance after it.
    s.pay.hyk = Decimal(20);
    settle(s);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    QVERIFY2(o.ok, qPrintable(o.message));
    // These three come from the answer of the save and are what the held receipt needs beyond the
    // sale itself. Normalizing drops trailing zeros, so the scale of the stored numbers does not
    // matter.
    QCOMPARE((QStringList{o.hykYe.normalized().toString(), o.jfHj.normalized().toString(),
                          o.billDate.toString(Qt::ISODate)}),
             (QStringList{"80", "13", "2026-12-01T12:00:05"}));
    settings("Title\t示范商店\r\nTitle2\t谢谢惠顾\r\nModelName\t收银小票\r\nPrinter\tPDF\r\n");
    int n = 0;
    // Prints one job into a PDF of its own and answers its text, or an empty string when the job
    // did not print.
    auto printed = [&](const std::function<bizcore::PrintOutcome()>& job) {
        const QString pdf = out.filePath(QStringLiteral("held%1.pdf").arg(++n));
        {
            rt::PrintFileScope toFile(pdf);
            if (job().result != PrintResult::Printed)
                return QString();
        }
        return tarvo::test::pdfText(pdf);
    };
    const QString read = printed([&] { return pos::printShopReceipt(o.billNo, print, pay, member, false); });
    // These checks also rule out that the comparisons below succeed by matching one empty text
    // with another.
    for (const char* shown : {"会员卡余额：80.00", "总 积 分：13", "2026-12-01 12:00:05", "衬衫", "短裤"})
        QVERIFY2(read.contains(QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC)), shown);
    const QString held =
        printed([&] { return pos::printShopReceipt(pos::ReceiptSale::saved(s, o), print, pay, member, false); });
    QCOMPARE(held, read);
    // The sale is sent again with a later time. The save answers repeated, and the receipt must
    // still carry the stored 12:00:05, not the 12:01:05 now in s.
    s.now = s.now.addSecs(60);
    const pos::SaleOutcome again = pos::ShopDataService().saveSale(s);
    QVERIFY(again.ok && again.repeated);
    QCOMPARE(
        printed([&] { return pos::printShopReceipt(pos::ReceiptSale::saved(s, again), print, pay, member, false); }),
        read);
    QCOMPARE(isPrint(o.billNo), QStringLiteral("已打印"));
}

void TestCheckoutReceipt::onTheQueues()
{
    // Without a PrintFileScope the jobs of this test go to actual queues, so it can run only where
    // those exist.
    if (!tarvo::test::havePdfQueue())
        QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
    tarvo::test::SocketQueue own;
    // Failing to make the queue is excused only without root rights; as root it is a failure,
    // reported by the check that follows.
    if (!own.isReady() && geteuid() != 0)
        QSKIP("making a print queue takes root (lpadmin)");
    QVERIFY2(own.isReady(), qPrintable(own.error()));
    const QString no = stored(3);
    // Ends in the middle of the Printer entry, so each use below completes it with a queue name
    // and a line end.
    const QByteArray set = "Title\t示范商店\r\nModelName\t收银小票\r\nPrinter\t";
    settings(set + own.name().toUtf8() + "\r\n");
    QCOMPARE(pos::printShopReceipt(no, print, pay, member, false).result, PrintResult::Printed);
    const QList<QByteArray> jobs = own.waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    const QString text = tarvo::test::pdfBytesText(jobs.first());
    QVERIFY2(text.contains(QStringLiteral("示范商店")), qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("衬衫1号")) < text.indexOf(QStringLiteral("衬衫3号")));
    QVERIFY(text.indexOf(QStringLiteral("衬衫3号"))
            < text.indexOf(QStringLiteral("现金：32.00").normalized(QString::NormalizationForm_KC)));

    // Set up before the job is sent, so that the PDF it makes counts as new among those already in
    // the folder.
    tarvo::test::PdfQueueWatch watch;
    settings(set + "PDF\r\n");
    QCOMPARE(pos::printShopReceipt(no, print, pay, member, false).result, PrintResult::Printed);
    const QList<tarvo::test::QueuedPdf> made = watch.newFiles(1, no);
    QVERIFY2(made.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
    QVERIFY(made.first().pages >= 1);
    QCOMPARE(isPrint(no), QStringLiteral("已打印"));
}

// Covers three ways to miss: a bill of this shop without a payment, a paid bill of another shop,
// and a number no bill has. Each is refused with the same message and the result Cancelled.
void TestCheckoutReceipt::notATillSale()
{
    settings("ModelName\t收银小票\r\nPrinter\tPDF\r\n");
    // A note of the shop without a payment row, and shop 2's till sale.
    QVERIFY(run(db(), "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, IsPrint) VALUES (160, '1', 'SH1', 'SH1', '未打印')"));
    // SH2 has both its bill and its payment, so the shop alone is the reason it must be refused.
    QVERIFY(run(db(),
                "INSERT INTO T_BillOutPay (IID, RegID, BillNO, PayXj, PayFlag) VALUES (260, '2', 'SH2', 5, 0)"));
    QVERIFY(run(db(), "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, IsPrint) VALUES (261, '2', 'SH2', 'SH2', '未打印')"));
    QCOMPARE(db().commit(), 0);
    for (const char* no : {"SH1", "SH2", "没有"}) {
        // Cleared for every number, since the check below wants exactly one message from each
        // call.
        fx.dialogs->messages().clear();
        const bizcore::PrintOutcome o = pos::printShopReceipt(QString::fromUtf8(no), print, pay, member);
        QCOMPARE(o.result, PrintResult::Cancelled);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"该单据不是前台收银单据，不能在此打印！"});
    }
    QCOMPARE(rows(*fx.other(), "SELECT IsPrint FROM T_Bill WHERE BillNO LIKE 'SH%' ORDER BY RegID"),
             QStringLiteral("未打印\n未打印"));
}

void TestCheckoutReceipt::previewClosedLeavesItUnprinted()
{
    const QString no = stored(2);
    settings("ModelName\t收银小票\r\nPrinter\tPDF\r\n");
    // Option 42 set to 是 brings up the preview; the tests that print without one through the same
    // call set it to 否.
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '42'"));
    QCOMPARE(db().commit(), 0);
    QStringList opened;
    // Has to be armed before printing, because the preview is modal and the call returns only
    // after it has been closed.
    tarvo::test::closeNextModal(&opened);
    const bizcore::PrintOutcome o = pos::printShopReceipt(no, print, pay, member);
    QCOMPARE(o.result, PrintResult::PreviewedOnly);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(isPrint(no), QStringLiteral("未打印"));
}

void TestCheckoutReceipt::brokenTemplateIsNamed()
{
    const QString no = stored(1);
    // The sale is stored first and the template broken afterwards, so only the printing can fail.
    // The syntax stops inside its table part.
    QVERIFY(run(db(), "UPDATE T_Bill_Style SET DwSyntax = 'release 1; table(' WHERE IID = 150"));
    QCOMPARE(db().commit(), 0);
    settings("ModelName\t收银小票\r\nPrinter\tPDF\r\n");
    const bizcore::PrintOutcome o = pos::printShopReceipt(no, print, pay, member, false);
    QVERIFY(!o.printed());
    QVERIFY2(o.message.contains(QStringLiteral("收银小票")), qPrintable(o.message));
    QCOMPARE(isPrint(no), QStringLiteral("未打印"));
}

// The chain's own receipt template is the built-in layout; a shop's copy of
// it prints, as the chain demo's till settings name it.
void TestCheckoutReceipt::chainsTemplatePrints()
{
    QFile layout(QStringLiteral(TARVO_SOURCE_DIR "/pos/checkout/layouts/dw_pos_bill.dwo"));
    QVERIFY(layout.open(QIODevice::ReadOnly));
    QCOMPARE(rows(*fx.other(), "SELECT BillType, BaseDw, Row FROM T_Bill_Style WHERE RegID = '' AND ReportDw = '收银小票'"),
             QStringLiteral("1|dw_pos_bill|0"));
    QList<Value> text;
    QCOMPARE(db().selectInto("SELECT DwSyntax FROM T_Bill_Style WHERE RegID = '' AND ReportDw = '收银小票'", {}, text),
             0);
    // Blanks and line ends at either end are ignored, but inside, the database's copy and the
    // layout file must agree, so a change to one needs the same change to the other.
    QCOMPARE(text.value(0).toString().trimmed(), QString::fromUtf8(layout.readAll()).trimmed());
    QVERIFY(run(db(), "DELETE FROM T_Bill_Style WHERE IID = 150")); // the shop's own of that name
    // The copy belongs to shop 1 and keeps the name the till settings look for, with the syntax
    // taken over unchanged.
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, BillType, Row) "
                "SELECT 151, '1', StyleName, ReportDw, BaseDw, DwSyntax, BillType, Row FROM T_Bill_Style "
                "WHERE RegID = '' AND ReportDw = '收银小票'"));
    QCOMPARE(db().commit(), 0);
    QFile set(QStringLiteral(TARVO_SOURCE_DIR "/db/chain/demo/PosSet.txt"));
    QVERIFY(set.open(QIODevice::ReadOnly));
    settings(set.readAll());
    const QString no = stored(2);
    const QString pdf = out.filePath(QStringLiteral("chain.pdf"));
    bizcore::PrintOutcome o;
    {
        rt::PrintFileScope toFile(pdf);
        o = pos::printShopReceipt(no, print, pay, member, false);
    }
    QCOMPARE(o.result, PrintResult::Printed);
    QCOMPARE(isPrint(no), QStringLiteral("已打印"));
    QVERIFY(tarvo::test::pdfText(pdf).contains(QStringLiteral("衬衫2号")));
}

void TestCheckoutReceipt::templateAndPrinter_data()
{
    // The shop's templates: "收银小票" and "第二联", the kind's default
    // (what the picker answers when no one can be asked).
    QTest::addColumn<QByteArray>("posSet"); // ModelName, ModelName2
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("printer");
    // The settings name 收银小票, so template 150 is taken although 152 is the kind's default.
    QTest::newRow("one named") << QByteArray("ModelName\t收银小票\r\n") << 150 << "一号机";
    QTest::newRow("one named, blanks around") << QByteArray("ModelName\t 收银小票 \r\n") << 150 << "一号机";
    QTest::newRow("none named: picked") << QByteArray() << 152 << "一号机";
    // Two different names leave the choice to the picker, which answers 152. That is the template
    // ModelName2 names, so Printer2 goes with it.
    QTest::newRow("two named: picked, the second's printer")
        << QByteArray("ModelName\t收银小票\r\nModelName2\t第二联\r\n") << 152 << "二号机";
    // When both entries name the picked template the first match wins, and Printer2 is not used.
    QTest::newRow("two named the same: the first's printer")
        << QByteArray("ModelName\t第二联\r\nModelName2\t第二联\r\n") << 152 << "一号机";
}

void TestCheckoutReceipt::templateAndPrinter()
{
    QFETCH(QByteArray, posSet);
    QFETCH(int, chosen);
    QFETCH(QString, printer);
    // Template 152 shares the syntax of 150 and differs in name, row count and being the default,
    // so the chosen id alone shows which rule applied.
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, StyleName, BillType, DwSyntax, Row, IsDefault) "
                "SELECT 152, '1', '第二联', '第二联', '1', DwSyntax, '0', '1' FROM T_Bill_Style WHERE IID = 150"));
    QCOMPARE(db().commit(), 0);
    // Each posSet is empty or ends with a line end, so the printer entries can simply be appended.
    settings(posSet + "Printer\t一号机\r\nPrinter2\t二号机\r\n");
    const QString no = stored(1);
    // Only the prepared request is examined, so the two printers are mere names here.
    const pos::ShopReceipt r = pos::shopReceipt(no, pay, member, false);
    QVERIFY2(r.ok, qPrintable(r.refused.message));
    QCOMPARE(r.request.templateId, chosen);
    QCOMPARE(r.request.printer, printer);
}

void TestCheckoutReceipt::shortSaleOnOneRollPage_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("two lines") << 2;
    QTest::newRow("three lines") << 3;
}

// The chain's receipt on its 58 mm roll, as a shop's copy of it prints after
// a checkout with the chain demo's till settings: on the default printer
// (none is set) without asking; a short sale is one page, the shop's name
// whole, the block under the lines with every line it holds.
void TestCheckoutReceipt::shortSaleOnOneRollPage()
{
    // This local hides the member of the same name; stored() still fills the member.
    QFETCH(int, lines);
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    QVERIFY(run(db(), "DELETE FROM T_Bill_Style WHERE IID = 150"));
    // Unlike the copy in chainsTemplatePrints, this one takes over the paper size, offsets and
    // orientation as well, because the page itself is measured below.
    QVERIFY(
        run(db(),
            "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, "
            "BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, Ori, BillType, IsDefault, Rem, Maker, MakeDate) "
            "SELECT 151, '1', StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, BillTop, BillLeft, "
            "MoveTop, MoveLeft, Row, IsShowSort, Ori, BillType, IsDefault, Rem, Maker, MakeDate FROM T_Bill_Style "
            "WHERE RegID = '' AND ReportDw = '收银小票'"));
    QCOMPARE(db().commit(), 0);
    QFile set(QStringLiteral(TARVO_SOURCE_DIR "/db/chain/demo/PosSet.txt"));
    QVERIFY(set.open(QIODevice::ReadOnly));
    settings(set.readAll());
    const QString no = stored(lines);
    const QString pdf = out.filePath(QStringLiteral("roll%1.pdf").arg(lines));
    bizcore::PrintOutcome o;
    {
        rt::PrintFileScope toFile(pdf);
        o = pos::printShopReceipt(no, print, pay, member);
    }
    // Neither a printer dialog nor a message may appear, as the cashier is not to be asked
    // anything after a checkout.
    QCOMPARE(fx.dialogs->printerSetups(), 0);
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
    QCOMPARE(o.result, PrintResult::Printed);
    const tarvo::test::QueuedPdf made = tarvo::test::pdfInfo(pdf);
    QCOMPARE(made.pages, 1);
    // 58 mm are 58 / 25.4 * 72, about 164.4 points; the width may differ from that by less than 3
    // points.
    QVERIFY2(qAbs(made.pageSize.width() - 58 / 25.4 * 72) < 3, qPrintable(made.pageText()));
    const QString text = tarvo::test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("杭州禾丰商贸有限公司")), qPrintable(text));
    const auto kc = [](const char* shown) {
        return QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC);
    };
    for (const char* shown : {"会员卡余额：", "谢谢惠顾"})
        QVERIFY2(text.contains(kc(shown)), shown);
    // The telephone under the name, and last in the block.
    QCOMPARE(text.count(kc("电话：0571-80000000")), 2);
}

// 99,999 pieces at 2.37 on the chain's 58 mm receipt: every figure, the
// line's and the totals', is printed whole within its column.
void TestCheckoutReceipt::largeFiguresWhole()
{
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    QVERIFY(run(db(), "DELETE FROM T_Bill_Style WHERE IID = 150"));
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, "
                "BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, Ori, BillType, IsDefault, Rem, Maker, "
                "MakeDate) SELECT 151, '1', StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, BillTop, "
                "BillLeft, MoveTop, MoveLeft, Row, IsShowSort, Ori, BillType, IsDefault, Rem, Maker, MakeDate FROM "
                "T_Bill_Style WHERE RegID = '' AND ReportDw = '收银小票'"));
    QCOMPARE(db().commit(), 0);
    QFile set(QStringLiteral(TARVO_SOURCE_DIR "/db/chain/demo/PosSet.txt"));
    QVERIFY(set.open(QIODevice::ReadOnly));
    settings(set.readAll());
    // Grouping makes the quantity one character wider, 99,999 instead of 99999, which is the
    // harder case for the column.
    gs_amountformat = QStringLiteral("#,##0.##;-#,##0.##; ");
    // The price is divided as a Decimal to stay exact: 99999 x 2.37 = 236997.63, the very figure
    // given below as total and as payment.
    lines = tillLines({{"P1", QStringLiteral("衬衫"), Decimal(99999), Decimal(237) / Decimal(100), "红", "M",
                        Decimal(99999), {}}});
    pos::Sale s = sale(*lines, Decimal(23699763) / Decimal(100), Decimal(23699763) / Decimal(100));
    settle(s);
    const pos::SaleOutcome saved = pos::ShopDataService().saveSale(s);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const QString pdf = out.filePath(QStringLiteral("large.pdf"));
    bizcore::PrintOutcome o;
    {
        rt::PrintFileScope toFile(pdf);
        o = pos::printShopReceipt(saved.billNo, print, pay, member);
    }
    QCOMPARE(o.result, PrintResult::Printed);
    // Pairs the name of a layout object with the text it must hold. Money follows the price format
    // set in init and so has no grouping.
    const QList<std::pair<const char*, const char*>> figures{{"amount", "99,999"},
                                                             {"s_amount", "99,999"},
                                                             {"price", "2.37"},
                                                             {"billmoney", "236997.63"},
                                                             {"s_billmoney", "236997.63"}};
    // Answers 0 when the property is not a number. A missing width then becomes an available width
    // of -2 and fails the check instead of slipping through.
    auto number = [&](const QString& path) { return print.describe(path).remove(u'"').toInt(); };
    for (const auto& [object, shown] : figures) {
        const QString name = QString::fromLatin1(object);
        QFont font(print.describe(name + QStringLiteral(".font.face")).remove(u'"'));
        font.setPointSizeF(rt::fontPointsFromHeight(number(name + QStringLiteral(".font.height"))));
        // Two pixels are kept back from the column, so a figure that would only just touch its
        // edge does not pass.
        const qreal has = rt::unitsToPixelsF(number(name + QStringLiteral(".width")), rt::Axis::X) - 2;
        QVERIFY2(QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(shown)) <= has,
                 qPrintable(name + QStringLiteral(" at %1 pt").arg(font.pointSizeF())));
    }
    const QString text = tarvo::test::pdfText(pdf);
    // The measuring shows that the figures fit; this shows that they really reached the paper.
    QVERIFY2(text.contains(QStringLiteral("99,999")) && text.contains(QStringLiteral("236997.63")), qPrintable(text));
}

QTEST_MAIN(TestCheckoutReceipt)
#include "test_checkout_receipt.moc"
