// The cheque window: the form from a template, capital words, checks,
// printing and recording, the cheque list and the payment records.
#include "business/menus/m_bill_pjdy.h"
#include "business/templates/w_bill_pjdy.h"
#include "common/f_print.h"
#include "common/w_printview.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/window.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using rt::Value;
using tmpltest::rows;
using tmpltest::run;
using tmpltest::value;
using tmpltest::whenModal;

namespace {

// Runs a program to its end and returns only its standard output. A tool that is missing or fails
// to start gives an empty string, so the caller's check on the text fails rather than this
// function.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    // Text extracted from a PDF may use compatibility forms of characters, such as full-width
    // digits. NFKC folds them to the plain ones, without which contains() could miss text that was
    // printed correctly.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Imitates a user's entry: the value is stored first, then the change handler is called by hand
// with the same text, and it does the conversion. Queued events run last, so the fields are
// settled when the test reads them.
void type(w_bill_pjdy* w, const char* column, const QString& text)
{
    w->dw_zp->setItem(1, QString::fromLatin1(column), Value(text));
    w->dw_zp_itemchanged(1, QString::fromLatin1(column), text);
    QCoreApplication::processEvents();
}

// Fills the fields the checks require.
void fill(w_bill_pjdy* w)
{
    // The blanks around the payee are intended: the print test expects the name to be recorded
    // with them.
    w->dw_zp->setItem(1, QStringLiteral("skr"), Value(QStringLiteral(" 示例供应商 ")));
    w->dw_zp->setItem(1, QStringLiteral("bankname"), Value(QStringLiteral("示例银行")));
    w->dw_zp->setItem(1, QStringLiteral("bankacc"), Value(QStringLiteral("6200001")));
    w->dw_zp->setItem(1, QStringLiteral("password"), Value(QStringLiteral("123456")));
    // Goes through type() because the amount needs converting: 1234.5 becomes capital words in
    // bigmoney and the number 1234.5 in billmoney, the field that the amount check looks at.
    type(w, "bigmoney", QStringLiteral("1234.5"));
}

// Answers the preview: prints it, or closes it without printing.
void answerPreview(bool print)
{
    // Must be called before ue_print, which opens the preview and waits for it. The flag is
    // captured by value since this function has returned by the time the preview appears.
    whenModal([print] {
        // The preview is searched for among the top-level widgets. isLive() passes over preview
        // objects that still exist but are no longer in use, and the return stops after the first
        // live one, so QFAIL is reached only when there is none.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive()) {
                if (print)
                    p->ue_print();
                else
                    p->ue_exit();
                return;
            }
        QFAIL("no preview");
    });
}

} // namespace

class TestWBillPjdy : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;
    // Shared by all the tests of the class and removed, with its files, when the test object is
    // destroyed.
    QTemporaryDir out;

    // Opens the window and brings it to the state most tests need: the first template current and
    // the form built from it. The tests about a broken or absent template open the window
    // themselves, since fu_setdw would already have run here.
    w_bill_pjdy* openWindow()
    {
        auto* w = rt::open(QStringLiteral("w_bill_pjdy")).as<w_bill_pjdy>();
        if (w) {
            gv_window = w;
            // The row is made current before fu_setdw, which builds the form for the chosen
            // template.
            w->dw_pj->setRow(1);
            w->fu_setdw();
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // The clock stands still at 19 February 2015, 20:41:54. The dates on the cheque, the end
        // of the list period and the time of a record all follow from it, so they can be compared
        // as fixed text.
        rt::setFixedClock(QDateTime(QDate(2015, 2, 19), QTime(20, 41, 54)));
        // The working year and month, set before a window opens because the start of its period is
        // taken from them.
        gv_year = 2015;
        gv_month = 2;
    }
    void cleanup() { fx.tearDown(); }

    void opens()
    {
        w_bill_pjdy* w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("票据打印"));
        QCOMPARE(w->dw_pj->rowCount(), 1);
        QCOMPARE(w->dw_pj->getItemString(1, "reportdw"), QStringLiteral("工商银行支票"));
        // The period runs from the first day of the working month to the current day of the fixed
        // clock, here 1 to 19 February.
        QCOMPARE(w->dp_start->value().toDate(), QDate(2015, 2, 1));
        QCOMPARE(w->dp_end->value().toDate(), QDate(2015, 2, 19));
        // The cheque, the list and the payment records lie on the same rectangle, so a tab must
        // hide the others when it shows its own.
        QCOMPARE(w->dw_list->geometry(), w->dw_back->geometry());
        QCOMPARE(w->dw_fkjl->geometry(), w->dw_back->geometry());
        QStringList dates;
        for (const char* c : {"date_yy", "date_y", "date_mm", "date_m", "date_dd", "date_d"})
            dates << w->dw_zp->getItemString(1, QString::fromLatin1(c));
        // Each date part is kept twice, in capital words and in figures. The year goes digit by
        // digit, 2015 to 贰零壹伍, while 02 becomes 零贰 and 19 becomes 壹拾玖.
        QCOMPARE(dates, QStringList({"贰零壹伍", "2015", "零贰", "02", "壹拾玖", "19"}));
        QCOMPARE(w->dw_zp->getItemString(1, "skr"), QString());
    }

    void tabsShowTheirViews()
    {
        w_bill_pjdy* w = openWindow();
        // isVisible() is false for a child as long as its window is hidden, so without show()
        // every entry would read false.
        w->show();
        // The order in the list is background, cheque form, cheque list, payment records. The
        // first two belong together and appear on the first tab.
        const auto shown = [w] {
            return QList<bool>{w->dw_back->isVisible(), w->dw_zp->isVisible(), w->dw_list->isVisible(),
                               w->dw_fkjl->isVisible()};
        };
        QCOMPARE(shown(), QList<bool>({true, true, false, false}));
        w->tab_1->selectTab(3);
        QCOMPARE(shown(), QList<bool>({false, false, false, true}));
        // A template chosen on the third tab keeps the payment records shown.
        w->fu_setdw();
        QCOMPARE(shown(), QList<bool>({false, false, false, true}));
        w->tab_1->selectTab(2);
        QCOMPARE(shown(), QList<bool>({false, false, true, false}));
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("words");
        // Typing into a words field fills two fields: the words replace what was typed, and the
        // figures go to the companion.
        QTest::addColumn<QString>("figures"); // of the companion field
        QTest::newRow("month 12") << "date_mm"
                                  << "12"
                                  << "壹拾贰"
                                  << "12";
        // Figures are padded to two places, 7 to 07, and the words follow the padding with a
        // leading 零.
        QTest::newRow("day 7") << "date_dd"
                               << "7"
                               << "零柒"
                               << "07";
        // A ten without units keeps its zero in words: 10 gives 壹拾零.
        QTest::newRow("day 10") << "date_dd"
                                << "10"
                                << "壹拾零"
                                << "10";
        // The year is padded to four places, so 3 becomes 0003 and four words.
        QTest::newRow("year 3") << "date_yy"
                                << "3"
                                << "零零零叁"
                                << "0003";
        QTest::newRow("amount") << "bigmoney"
                                << "1234.5"
                                << "壹仟贰佰叁拾肆元伍角整"
                                << "1234.5";
        // An emptied amount is not left blank: the words field shows 0.00 and the number becomes
        // 0.
        QTest::newRow("amount emptied") << "bigmoney"
                                        << ""
                                        << "0.00"
                                        << "0";
        // An emptied date behaves differently from an amount: its words are cleared, but the
        // figures keep the 19 that the form opened with.
        QTest::newRow("date emptied") << "date_dd"
                                      << ""
                                      << ""
                                      << "19";
    }
    void conversions()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, words);
        QFETCH(QString, figures);
        w_bill_pjdy* w = openWindow();
        type(w, qPrintable(field), typed);
        // A date field's companion has the same name less its last letter, date_mm to date_m; the
        // amount has a companion with a name of its own.
        const QString companion = field == QLatin1String("bigmoney") ? QStringLiteral("billmoney") : field.chopped(1);
        QCOMPARE(w->dw_zp->getItemString(1, field), words);
        // The amount is a decimal and is compared in its short form, 1234.5 without trailing
        // zeros; the date figures are text, where the leading zero counts.
        QCOMPARE(field == QLatin1String("bigmoney") ? w->dw_zp->getItemDecimal(1, companion).toShortString()
                                                    : w->dw_zp->getItemString(1, companion),
                 figures);
    }

    void figuresConvertNothing()
    {
        w_bill_pjdy* w = openWindow();
        // Conversion runs one way only. Typing figures leaves the words alone: bigmoney stays
        // empty, and date_mm keeps the 零贰 of the opening date though date_m now says 05.
        type(w, "billmoney", QStringLiteral("88"));
        type(w, "date_m", QStringLiteral("05"));
        QCOMPARE(w->dw_zp->getItemString(1, "bigmoney"), QString());
        QCOMPARE(w->dw_zp->getItemString(1, "date_mm"), QStringLiteral("零贰"));
    }

    void enterMovesOnExceptInFjxx()
    {
        w_bill_pjdy* w = openWindow();
        w->dw_zp->setColumn(QStringLiteral("skr"));
        // The result tells the two cases apart: 1 when Enter has moved on to another field, 0 in
        // fjxx. The column reached is not fixed here, only that it is no longer skr.
        QCOMPARE(w->dw_zp_keyenter(), 1);
        QVERIFY(w->dw_zp->getColumnName().toLower() != QLatin1String("skr"));
        w->dw_zp->setColumn(QStringLiteral("fjxx"));
        QCOMPARE(w->dw_zp_keyenter(), 0);
    }

    void pickersOpenByName()
    {
        w_bill_pjdy* w = openWindow();
        // A value to lose: if closing a picker without a choice wrote an empty name, this one
        // would be gone.
        w->dw_zp->setItem(1, QStringLiteral("bankname"), Value(QStringLiteral("旧")));
        // The master-data pickers open by name; closed without a choice, they change nothing.
        QStringList opened;
        // Each call deals with one dialog, so it is repeated before every double-click. Both add
        // to the same list, which therefore also shows the order of opening.
        tarvo::test::closeNextModal(&opened);
        w->dw_zp_doubleclicked(QStringLiteral("bankname"));
        tarvo::test::closeNextModal(&opened);
        w->dw_zp_doubleclicked(QStringLiteral("skr"));
        QCOMPARE(opened.size(), 2);
        QVERIFY2(opened.at(0).contains(QStringLiteral("w_dict_select")), qPrintable(opened.join(u',')));
        QVERIFY2(opened.at(1).contains(QStringLiteral("w_supp_select")), qPrintable(opened.join(u',')));
        QCOMPARE(w->dw_zp->getItemString(1, "bankname"), QStringLiteral("旧"));
    }

    void checks_data()
    {
        // Changes to a form that is otherwise completely filled, so that each row breaks only what
        // it names.
        QTest::addColumn<QString>("change"); // column=value;…
        QTest::addColumn<QString>("message");
        // The month on the form is 02, and February has no 30th day.
        QTest::newRow("30 February") << "date_d=30"
                                     << "出票日期不正确，请重新输入！";
        // Reaching the payee message proves that the date passed, since the date is checked first.
        // It also shows that a payee of blanks counts as empty.
        QTest::newRow("no leading zeros pass") << "date_m=2;date_d=3;skr=   "
                                               << "收款人不能为空，请重新输入！";
        // With four fields empty only the first failure is reported, which fixes the order of the
        // checks: payee before bank, account and amount.
        QTest::newRow("all empty: payee first") << "skr=;bankname=;bankacc=;billmoney=0"
                                                << "收款人不能为空，请重新输入！";
        QTest::newRow("bank name") << "bankname= "
                                   << "付款行名称不能为空，请重新输入！";
        QTest::newRow("account") << "bankacc="
                                 << "出票人账号不能为空，请重新输入！";
        QTest::newRow("amount 0") << "billmoney=0"
                                  << "开票金额不能为空，请重新输入！";
        // With no changes the filled form passes, and fu_check answers with an empty text.
        QTest::newRow("passes") << ""
                                << "";
    }
    void checks()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        w_bill_pjdy* w = openWindow();
        fill(w);
        // Runs after fill() so that the changes override it. Skipping empty parts makes an empty
        // list no change at all, and "skr=" yields the column skr with an empty value.
        for (const QString& c : change.split(u';', Qt::SkipEmptyParts))
            w->dw_zp->setItem(1, c.section(u'=', 0, 0), Value(c.section(u'=', 1)));
        QCOMPARE(w->fu_check(), message);
    }

    void printRecordsOnlyWhatPrinted()
    {
        // The cheque picture is put in place on purpose: only then does its absence from the
        // printed file prove that printing leaves it out.
        QVERIFY(fx.ship(QStringLiteral("ZpImg/工商银行支票.png")));
        // Keys with a gap, 7 and 12: the next one must be 13, from the highest key and not from
        // the number of rows.
        QVERIFY(run("INSERT INTO T_Bill_Pj (IID, Skr) VALUES (7, 'x'), (12, 'y')"));
        w_bill_pjdy* w = openWindow();
        fill(w);
        // Reset so that the 4 found after the cancelled preview must have been set by this
        // ue_print: the style is noted even when nothing is printed.
        gv_styleid = 0;
        // A cancelled preview records nothing.
        answerPreview(false);
        w->ue_print();
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Pj"), QStringLiteral("2"));
        QCOMPARE(gv_styleid, 4);
        // Printed to a file: recorded with the next number, the maker and the time.
        const QString pdf = out.filePath(QStringLiteral("cheque.pdf"));
        {
            // Sends printing to the file while the scope lasts. The block ends it before the
            // checks, so nothing later is written there by accident.
            rt::PrintFileScope toFile(pdf);
            answerPreview(true);
            fx.dialogs->answerPrinterSetup(-1); // no set-up dialog to show: the set-up stands
            w->ue_print();
        }
        // The row is filtered by keys above 12, the old maximum. It holds the payee with its
        // blanks, the amount as number and words, and the maker and time of the fixed clock, while
        // BillType and IsPrint stay NULL, shown as "~".
        QCOMPARE(
            rows("SELECT IID, Skr, BillMoney, BigMoney, Maker, NDate, Date_y, Date_m, Date_d, "
                 "COALESCE(BillType, '~'), COALESCE(IsPrint, '~') FROM T_Bill_Pj WHERE IID > 12"),
            QStringList({"13| 示例供应商 |1234.5|壹仟贰佰叁拾肆元伍角整|测试员|2015-02-19 20:41:54|2015|02|19|~|~"}));
        const QString stored = value("SELECT Password FROM T_Bill_Pj WHERE IID = 13");
        QVERIFY(stored != QLatin1String("123456"));
        // The password is not stored as typed, but unprotectText must give it back; both sides
        // have to keep the same form for old records to stay readable.
        QCOMPARE(rt::unprotectText(stored), QStringLiteral("123456"));
        // The form takes over the key of the record just written.
        QCOMPARE(w->dw_zp->getItem(1, "iid").toLong(), 13);
        QCOMPARE(fx.dialogs->printerSetups(), 2);
        // The fields are printed, the picture is not.
        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("示例供应商")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("6200001")));
        QVERIFY(text.contains(QStringLiteral("123456")));
        QVERIFY(!text.contains(QStringLiteral("支票存根")));
        const QString images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QCOMPARE(images.split(u'\n', Qt::SkipEmptyParts).size(), 2); // the heading lines only
        // Printing the same form again records a second cheque.
        {
            rt::PrintFileScope toFile(pdf);
            answerPreview(true);
            w->ue_print();
        }
        // The form already carries key 13 at the second print. It is not written over that record;
        // the key is determined anew and gives 14.
        QCOMPARE(rows("SELECT IID, Skr FROM T_Bill_Pj WHERE IID > 12 ORDER BY IID"),
                 QStringList({"13| 示例供应商 ", "14| 示例供应商 "}));
    }

    void printsThroughCupsQueue()
    {
        // Only machines with a CUPS queue named PDF can run this test. If lpstat itself is
        // missing, the output is empty and the test is skipped as well.
        if (!runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")})
                 .contains(QStringLiteral("PDF")))
            QSKIP("no CUPS queue \"PDF\" on this machine");
        QVERIFY(fx.ship(QStringLiteral("ZpImg/工商银行支票.png")));
        // Created before printing, so that the search below can tell the new file from those
        // already in the folder.
        const tarvo::test::PdfQueueWatch watch;
        w_bill_pjdy* w = openWindow();
        fill(w);
        // The printer name is set on the print object itself, which directs the job to the queue
        // without a set-up by the user.
        w->dw_print->modify(QStringLiteral("rizazarori.print.printername='PDF'"));
        answerPreview(true);
        w->ue_print();
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Pj"), QStringLiteral("1"));
        // Other tests' jobs may land first: the cheque is the new page of its own size.
        const QString made = watch.firstMatching([](const tarvo::test::QueuedPdf& q) {
                                      // Accepts the page lying or standing, since the queue may
                                      // turn it.
                                      return q.isPageMm(80, 225) || q.isPageMm(225, 80);
                                  }).path;
        QVERIFY2(!made.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
        // The queue's file carries its text as drawn glyphs: look at the page.
        const QString info = runTool(QStringLiteral("pdfinfo"), {made});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // pdfinfo gives points, 72 to the inch: about 637.8 points / 72 * 25.4 is 225 mm. Rounding
        // takes up the small difference left by the conversion.
        QList<int> mm{qRound(size.captured(1).toDouble() / 72 * 25.4), qRound(size.captured(2).toDouble() / 72 * 25.4)};
        // Sorted, so that the comparison holds for both orientations.
        std::sort(mm.begin(), mm.end());
        QCOMPARE(mm, QList<int>({80, 225}));
        QCOMPARE(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), made})
                     .split(u'\n', Qt::SkipEmptyParts)
                     .size(),
                 2);
        // Given without an extension, because pdftoppm adds ".png" to the name itself.
        const QString png = out.filePath(QStringLiteral("cups"));
        // At 72 dots per inch a pixel is one point, so the page is about 227 by 638 pixels. The
        // limit of a twentieth below is then some 7200 dark pixels, far less than a full picture
        // would leave.
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 made, png});
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // Counts the pixels darker than mid-grey. The lower bound catches an empty page, the upper
        // one a page on which the cheque picture was printed too.
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ink += qGray(page.pixel(x, y)) < 128;
        // Fields, not a cheque picture: a little ink on a white page.
        QVERIFY2(ink > 50 && ink < page.width() * page.height() / 20, qPrintable(QString::number(ink)));
    }

    void negativeAmountAsksFirst()
    {
        w_bill_pjdy* w = openWindow();
        fill(w);
        // Entered after fill(), so that every other check passes and the question about the amount
        // is really reached.
        type(w, "bigmoney", QStringLiteral("-5"));
        fx.dialogs->messages().answer(2);
        w->ue_print();
        QCOMPARE(fx.shown(), QStringList({"开票金额为负数，您确定要打印吗？"}));
        // Declining stops everything that follows: no printer set-up is counted and no cheque is
        // recorded.
        QCOMPARE(fx.dialogs->printerSetups(), 0);
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Pj"), QStringLiteral("0"));
    }

    void brokenTemplateIsNamedNotBuilt()
    {
        // The text breaks off inside a bracket and can't be built. It is written before the window
        // opens, so the list already carries it.
        QVERIFY(run("UPDATE T_Bill_Style SET DwSyntax = 'release 1; table(' WHERE BillType = '3'"));
        auto* w = rt::open(QStringLiteral("w_bill_pjdy")).as<w_bill_pjdy>();
        w->dw_pj->setRow(1);
        // Drops whatever was shown on opening, so that the single message counted below comes from
        // this call of fu_setdw.
        fx.dialogs->messages().clear();
        QCOMPARE(w->fu_setdw(), 1);
        QCOMPARE(fx.shown().size(), 1);
        QVERIFY(fx.shown().first().startsWith(QStringLiteral("票据模板格式不正确！")));
        // On a template that can't be built the window keeps its own form with one row, so the
        // other commands still have a form to work on.
        QCOMPARE(w->dw_zp->dataObject(), QStringLiteral("dw_zp_001"));
        QCOMPARE(w->dw_zp->rowCount(), 1);
    }

    void printBeforeAnyTemplate()
    {
        QVERIFY(run("DELETE FROM T_Bill_Style WHERE BillType = '3'"));
        auto* w = rt::open(QStringLiteral("w_bill_pjdy")).as<w_bill_pjdy>();
        QCOMPARE(w->dw_pj->rowCount(), 0);
        // With no row to choose, fu_setdw does nothing and returns 0, unlike the 1 returned for a
        // template that can't be built.
        QCOMPARE(w->fu_setdw(), 0);
        QCOMPARE(w->dw_zp->dataObject(), QStringLiteral("dw_zp_001"));
        // Neither printing nor designing has a template to work with, and both return without a
        // message.
        w->ue_print();
        w->ue_sj();
        QCOMPARE(fx.shown(), QStringList());
    }

    void chequeListPeriodAndPayee_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("all") << "" << QStringList{"张三", "张记", "李张", "末秒"};
        // The blanks are trimmed and the name is matched from its beginning: 张 finds 张三 and 张记 but
        // not 李张.
        QTest::newRow("prefix") << " 张 " << QStringList{"张三", "张记"};
        // A typed % keeps its meaning as a wildcard, so 李张 is found as well.
        QTest::newRow("wildcard") << "%张" << QStringList{"张三", "张记", "李张"};
        // The quotes must reach the query as part of the name. Taken as SQL, the condition would
        // hold for every row and the list would not be empty.
        QTest::newRow("quote is text") << "张' OR '1'='1" << QStringList{};
    }
    void chequeListPeriodAndPayee()
    {
        QFETCH(QString, payee);
        QFETCH(QStringList, listed);
        // The rows sit on the edges of the period, 1 to 19 February: midnight on the 1st and
        // 23:59:59 on the 19th are inside, midnight on the 20th is outside. Row 6 lies within the
        // period but has a NULL payee, and it is not listed even when no payee is given.
        QVERIFY(run("INSERT INTO T_Bill_Pj (IID, Skr, NDate) VALUES (1, '张三', '2015-02-10 08:00:00'),"
                    "(2, '张记', '2015-02-19 12:00:00'), (3, '李张', '2015-02-01 00:00:00'),"
                    "(4, '末秒', '2015-02-19 23:59:59'), (5, '次日', '2015-02-20 00:00:00'),"
                    "(6, NULL, '2015-02-11 00:00:00')"));
        w_bill_pjdy* w = openWindow();
        w->sle_supp->setText(payee);
        w->ue_refresh();
        QStringList got;
        for (int r = 1; r <= w->dw_list->rowCount(); ++r)
            got << w->dw_list->getItemString(r, "skr");
        // Both lists are sorted because this test is about which cheques are listed, not their
        // order.
        got.sort();
        listed.sort();
        QCOMPARE(got, listed);
    }

    // ue_New opens the purchase editor on a new purchase ("0"), then reads
    // the lists again; the form stays as it was.
    void newOpensThePurchaseEditor()
    {
        w_bill_pjdy* w = openWindow();
        QCOMPARE(w->dw_list->rowCount(), 0);
        w->dw_zp->setItem(1, QStringLiteral("skr"), rt::Value(QStringLiteral("供应商甲")));
        // Inserted after the window has read its lists, so the row can appear only if ue_New reads
        // them again.
        QVERIFY(run("INSERT INTO T_Bill_Pj (IID, Skr, NDate) VALUES (1, 'a', '2015-02-10 08:00:00')"));
        w->triggerEvent(QStringLiteral("ue_New"));
        QCOMPARE(fx.shown(), QStringList());
        // The event has already returned while the editor is still open, so it can be looked up
        // directly and needs no modal answer.
        auto* editor =
            qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_in_edit")));
        QVERIFY(editor);
        rt::close(editor);
        QCOMPARE(w->dw_list->rowCount(), 1);
        QCOMPARE(w->dw_zp->getItemString(1, "skr"), QStringLiteral("供应商甲"));
    }

    void navigationAndRestoredRow()
    {
        QVERIFY(run("INSERT INTO T_Bill_Pj (IID, Skr, NDate) VALUES (1, 'a', '2015-02-10 08:00:00'),"
                    "(2, 'b', '2015-02-11 08:00:00'), (3, 'c', '2015-02-12 08:00:00')"));
        w_bill_pjdy* w = openWindow();
        // Past either end the row stays put: next on row 3 remains at 3, and prev on row 1 remains
        // at 1.
        w->ue_end();
        QCOMPARE(w->dw_list->getRow(), 3);
        w->ue_next();
        QCOMPARE(w->dw_list->getRow(), 3);
        w->ue_first();
        w->ue_prev();
        QCOMPARE(w->dw_list->getRow(), 1);
        w->ue_next();
        w->ue_refresh();
        // The reload comes back to row 2, where the user was, and not to the first row. The
        // highlight has to follow the current row, so it is checked separately.
        QCOMPARE(w->dw_list->getRow(), 2);
        QVERIFY(w->dw_list->isSelected(2));
    }

    // The purchases first, then the payments, each by key, whatever their
    // dates.
    void paymentRecordsInKeyOrder()
    {
        // The dates run against the keys: by date the order would be FK08, JH06, FK07, JH05. That
        // way a list sorted by date can't pass.
        QVERIFY(run("INSERT INTO T_BillIn (IID, ShowNO, NDate, BillDate, SuppID, SuppName, BillMoney) VALUES "
                    "(5, 'JH05', '2015-02-18 09:00:00', '2015-02-18 00:00:00', 'S1', '供应商甲', 1), "
                    "(6, 'JH06', '2015-02-02 09:00:00', '2015-02-02 00:00:00', 'S1', '供应商甲', 1);"
                    "INSERT INTO T_BillInPay (IID, BillNO, NDate, BillDate, SuppID, SuppName, PayMoney) VALUES "
                    "(7, 'FK07', '2015-02-17 10:00:00', '2015-02-17 00:00:00', 'S2', '供应商乙', 1), "
                    "(8, 'FK08', '2015-02-01 10:00:00', '2015-02-01 00:00:00', 'S2', '供应商乙', 1)"));
        w_bill_pjdy* w = openWindow();
        QStringList got;
        for (int r = 1; r <= w->dw_fkjl->rowCount(); ++r)
            got << w->dw_fkjl->getItemString(r, "billno");
        QCOMPARE(got, (QStringList{"JH05", "JH06", "FK07", "FK08"}));
    }

    void paymentRecords()
    {
        // The two purchases separate the dates. JH01 has a BillDate in January but an NDate of 3
        // February and is listed; JH02 has an NDate of 31 January and is not. The period therefore
        // goes by NDate.
        QVERIFY(
            run("INSERT INTO T_BillIn (IID, ShowNO, NDate, BillDate, SuppID, SuppName, BillMoney, PayMoney, YhMoney, "
                "QkMoney) VALUES (1, 'JH01', '2015-02-03 09:00:00', '2015-01-28 00:00:00', 'S1', '供应商甲', 500, 300, "
                "0, 200), (2, 'JH02', '2015-01-31 09:00:00', '2015-01-31 00:00:00', 'S1', '供应商甲', 50, 0, 0, 50);"
                "INSERT INTO T_BillInPay (IID, BillNO, NDate, BillDate, SuppID, SuppName, PayMoney) VALUES "
                "(1, 'FK01', '2015-02-19 10:00:00', '2015-02-19 00:00:00', 'S2', '供应商乙', 1000)"));
        w_bill_pjdy* w = openWindow();
        QCOMPARE(w->dw_fkjl->rowCount(), 2);
        QStringList got;
        for (int r = 1; r <= 2; ++r)
            got << w->dw_fkjl->getItemString(r, "billtype") + ":" + w->dw_fkjl->getItemString(r, "qkmoney");
        got.sort();
        // A purchase counts with what is still owed, 500 less 300 paid, which is 200; a payment
        // counts as a negative amount.
        QCOMPARE(got, QStringList({"付款:-1000.00", "进货:200.00"}));
        // The total over both rows: 200 - 1000 = -800.
        QCOMPARE(
            w->dw_fkjl->dataStore().evaluate(QStringLiteral("string(s_qkmoney, '########0.00;-########0.00; ')"), 1),
            QStringLiteral("-800.00"));
        // Only the purchase adds to this total; the payment of 1000 leaves it at 500.
        QCOMPARE(w->dw_fkjl->dataStore().evaluate(QStringLiteral("s_billmoney"), 1), QStringLiteral("500.00"));
        // A double-click copies payee and amount onto the cheque.
        const int pay = w->dw_fkjl->find(QStringLiteral("billtype = '付款'"), 1, 2);
        // Filled in beforehand to prove that the copy touches only the payee and the amount and
        // leaves the other fields alone.
        w->dw_zp->setItem(1, QStringLiteral("yt"), Value(QStringLiteral("货款")));
        w->dw_fkjl_doubleclicked(pay);
        QCOMPARE(w->dw_zp->getItemString(1, "skr"), QStringLiteral("供应商乙"));
        // The list shows the payment as -1000, but the cheque gets the positive amount, in figures
        // and in words.
        QCOMPARE(w->dw_zp->getItemDecimal(1, "billmoney").toShortString(), QStringLiteral("1000"));
        QCOMPARE(w->dw_zp->getItemString(1, "bigmoney"), QStringLiteral("壹仟元整"));
        QCOMPARE(w->dw_zp->getItemString(1, "yt"), QStringLiteral("货款"));
        QCOMPARE(w->tab_1->selectedTab(), 1);
        // Row 0 means that no record was hit, as on the heading. The payee copied before must
        // stay.
        w->dw_fkjl_doubleclicked(0);
        QCOMPARE(w->dw_zp->getItemString(1, "skr"), QStringLiteral("供应商乙"));
    }

    void menuReachesTheWindow()
    {
        w_bill_pjdy* w = openWindow();
        QCOMPARE(w->menu->captions(), QStringList({"刷新", "打印", "设计", "首条", "上条", "下条", "末条", "退出"}));
        // Starts at 1 so that the 0 afterwards shows the menu's print command resetting it.
        gi_isprintbig = 1;
        // The form is not filled here, so printing ends at the first failed check, the payee. That
        // message proves that the click reached the window without needing a preview.
        w->menu->click(bizcore::ItemTableMenu::itemName(QStringLiteral("打印")));
        QCOMPARE(gi_isprintbig, 0);
        QCOMPARE(fx.shown(), QStringList({"收款人不能为空，请重新输入！"}));
        w->menu->click(bizcore::ItemTableMenu::itemName(QStringLiteral("设计")));
        QVERIFY(fx.shown().last().contains(QStringLiteral("w_edit")));
        w->menu->click(bizcore::ItemTableMenu::itemName(QStringLiteral("退出")));
        QVERIFY(!rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_pjdy")));
    }

    void screen()
    {
        // The pictures have to be in place before the window opens, or it would be drawn without
        // them.
        for (const char* f : {"ZpImg/工商银行支票.png", "icons/candle.gif", "icons/logout.gif"})
            QVERIFY(fx.ship(QString::fromUtf8(f)));
        w_bill_pjdy* w = openWindow();
        fill(w);
        w->dw_zp->setItem(1, QStringLiteral("yt"), Value(QStringLiteral("货款")));
        w->dw_zp->setItem(1, QStringLiteral("billno"), Value(QStringLiteral("No.0001")));
        w->dw_zp->setItem(1, QStringLiteral("fjxx"), Value(QStringLiteral("二月货款")));
        w->dw_zp->setItem(1, QStringLiteral("bankno"), Value(QStringLiteral("100")));
        w->show();
        QCoreApplication::processEvents();
        // Names the folder for the picture, with the temporary folder as the default. The folder
        // must exist, as saving a pixmap does not create it. The picture is for looking at;
        // nothing is compared with it.
        const QString target = qEnvironmentVariable("TARVO_SCREENS_DIR");
        w->grab().save((target.isEmpty() ? QDir::tempPath() : target) + QStringLiteral("/w_bill_pjdy.png"));
    }
};

QTEST_MAIN(TestWBillPjdy)
#include "test_w_bill_pjdy.moc"
