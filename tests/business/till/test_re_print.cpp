// The receipt re-print: the latest documents found by shown number or
// amount, the chosen one's receipt printed again and marked only when it
// printed.

#include "business/till/till_receipt.h"
#include "business/till/till_settings.h"
#include "business/till/w_pos_re_print.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/till/till_fixture.h"
#include "tests/business/till/tilldlg_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"

#include <QTemporaryDir>

using mdtest::runModal;

namespace {

// 105 documents: the five lowest numbers fall out of the list.
QString documents()
{
    // Row 7 becomes (7, 'XS0007', 'XS0007', 7). Amounts equal the row number except for row 100,
    // which gets 12.50: no other row has a fraction, so a search for 12.5 can match only XS0100.
    QString s = QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, BillMoney) VALUES ");
    for (int i = 1; i <= 105; ++i)
        s += QStringLiteral("(%1, 'XS%2', 'XS%2', %3)%4")
                 .arg(i)
                 .arg(i, 4, 10, QLatin1Char('0'))
                 .arg(i == 100 ? QStringLiteral("12.50") : QString::number(i))
                 .arg(i < 105 ? QStringLiteral(", ") : QString());
    // Only ShowNO changes; BillNO stays XS0101 and XS0102, so a hit on AB12 must come from the
    // shown number. AB123 starts with AB12 and would appear too if the search matched by prefix.
    s += QStringLiteral(";UPDATE T_Bill SET ShowNO = 'AB12' WHERE IID = 101;UPDATE T_Bill SET ShowNO = 'AB123' WHERE IID = 102");
    return s;
}

// A walk-in sale whose lines are named after tag; its number.
QString sale(const QString& tag, int lines)
{
    QStringList names;
    for (int i = 1; i <= lines; ++i)
        names << QStringLiteral("%1商品%2").arg(tag).arg(i);
    return tilltest::storedSale(names);
}

// COALESCE turns a NULL mark into an empty string, so an unmarked bill compares equal to
// QString(). A number that is not in T_Bill gives the same empty result through value(0).
QString isPrint(const QString& billNo)
{
    return tilldlgtest::rows("SELECT COALESCE(IsPrint, '') FROM T_Bill WHERE BillNO = ?", {billNo}).value(0);
}

// Rows count from 1. When no row holds billNo, the current row stays where it was.
void chooseBill(w_pos_re_print* w, const QString& billNo)
{
    for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
        if (w->dw_bill->getItemString(r, "billno") == billNo)
            w->dw_bill->setRow(r);
}

} // namespace

// Each test builds its own Till and works inside runModal, whose callback drives the open window.
// A failed check in such a callback leaves only the callback, so results needed later are carried
// out in locals and checked after the window is gone.
class TestRePrint : public QObject {
    Q_OBJECT
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/re-print-XXXXXX")};

    // Two stored sales and the till's receipt on the "PDF" printer, the
    // preview as preview says.
    bool twoSales(tilldlgtest::Till& till, QString& first, QString& second, bool preview)
    {
        if (!till.ok())
            return false;
        // Both execute and commit return 0 on success. Option 42 is the preview switch, with 是 for
        // on and 否 for off, and it must be stored before the receipt formats are taken below.
        if (rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '42'"),
                                {preview ? QStringLiteral("是") : QStringLiteral("否")})
                != 0
            || rt::sqlca().commit() != 0)
            return false;
        bizcore::till::takeReceiptFormats(); // as the till does when it opens
        gs_keytype = QStringLiteral("1");
        // The settings file holds one tab-separated key and value per line. It has to be written
        // before load() reads it, and its Title is the shop name looked for in the printed text.
        rt::writeTextFile(bizcore::TillSettings::filePath(),
                          QStringLiteral("Title\t禾丰小店\r\nModelName\tPOS小票\r\nPrinter\tPDF\r\n"));
        bizcore::TillSettings::load(bizcore::TillSettings::store());
        // The tags 甲 and 乙 keep the goods names of the two sales apart, so the text of a receipt
        // tells which sale it belongs to.
        first = sale(QStringLiteral("甲"), 2);
        second = sale(QStringLiteral("乙"), 3);
        return !first.isEmpty() && !second.isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Setting TARVO_KEEP_OUTPUT to a non-empty value keeps the directory with the printed PDF
        // after the run.
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        QVERIFY(mdtest::loadLibraries());
    }
    void cleanup() { clienttest::resetSession(nullptr); }

    void find_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The blanks around the text and the lower case must both be ignored, while AB123 must
        // stay out of the result.
        QTest::newRow("shown number, any case") << " ab12 " << QStringList{"AB12"};
        // Typed as 12.5 but stored as 12.50, so the amount has to be compared as a number and not
        // as text.
        QTest::newRow("an amount") << "12.5" << QStringList{"XS0100"};
        QTest::newRow("the same amount") << "12.50" << QStringList{"XS0100"};
        // The apostrophe must be taken as part of the search text and not as the end of an SQL
        // string; no document holds it, so the list comes back empty.
        QTest::newRow("an apostrophe") << "a'b" << QStringList{};
        QTest::newRow("nothing typed") << "  " << QStringList{};
    }
    void find()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(documents()));
        // Starts true because only the cases that find nothing press the print button and read the
        // window's state.
        bool stayed = true;
        runModal<w_pos_re_print>("w_pos_re_print", rt::Value(), [&](w_pos_re_print* w) {
            QCOMPARE(w->dw_bill->rowCount(), 100);
            QCOMPARE(w->dw_bill->getItemString(1, "billno"), QStringLiteral("XS0105"));
            w->sle_find->setText(typed);
            // 13 is the Enter key, which starts the search.
            w->sle_find->onKey(13, 0);
            // Blank input leaves the full list of 100 in place. The return ends only this
            // callback, and the checks after runModal still run; the empty shown value of this
            // case is never compared.
            if (typed.trimmed().isEmpty()) {
                QCOMPARE(w->dw_bill->rowCount(), 100);
                return;
            }
            QStringList got;
            for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
                got << w->dw_bill->getItemString(r, "showno");
            QCOMPARE(got, shown);
            // Nothing found: printing does nothing and the window stays.
            if (shown.isEmpty()) {
                w->cb_print->triggerClicked();
                stayed = w->isLive();
            }
        });
        QVERIFY(stayed);
        QCOMPARE(till.shown(), QStringList());
        // Searching, and printing with an empty list, must leave every document unmarked.
        QCOMPARE(tilldlgtest::rows("SELECT COUNT(*) FROM T_Bill WHERE IsPrint = '1'"), QStringList{"0"});
    }

    // The chosen sale's receipt goes to the printer; only that sale is marked
    // and the window closes.
    void printsTheChosenSale()
    {
        tilldlgtest::Till till;
        QString first, second;
        QVERIFY(twoSales(till, first, second, false));
        const QString pdf = out.filePath(QStringLiteral("re-print.pdf"));
        bool closed = false;
        {
            // The scope sends the print to the PDF and ends with this block, before the file is
            // read below.
            rt::PrintFileScope toFile(pdf);
            runModal<w_pos_re_print>("w_pos_re_print", rt::Value(), [&](w_pos_re_print* w) {
                // The first sale is the older one. The list in find() starts with its highest
                // number, so a print that ignored the choice and took the top row would show up
                // here.
                chooseBill(w, first);
                // This goes the way of Enter on the list; the preview test presses the button
                // instead, so both ways of starting a print are covered.
                w->dw_bill->triggerEvent(QStringLiteral("ue_keyenter"));
                // Read inside the callback, while w can still be asked.
                closed = !w->isLive();
            });
        }
        QVERIFY(closed);
        QCOMPARE(till.shown(), QStringList());
        QCOMPARE(isPrint(first), QStringLiteral("1"));
        QCOMPARE(isPrint(second), QString());
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("禾丰小店")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("甲商品1")) && text.contains(QStringLiteral("甲商品2")), qPrintable(text));
        // The first sale's goods alone are not enough: a receipt that mixed in lines of the second
        // sale would pass the check above.
        QVERIFY2(!text.contains(QStringLiteral("乙商品")), qPrintable(text));
    }

    // With the preview asked for, a preview closed without printing marks
    // nothing; the window closes all the same.
    void previewClosedUnprintedMarksNothing()
    {
        tilldlgtest::Till till;
        QString first, second;
        QVERIFY(twoSales(till, first, second, true));
        QStringList opened;
        bool closed = false;
        runModal<w_pos_re_print>("w_pos_re_print", rt::Value(), [&](w_pos_re_print* w) {
            chooseBill(w, second);
            // Has to be set up before the click, because the click does not come back until the
            // preview has been closed.
            tarvo::test::closeNextModal(&opened);
            w->cb_print->triggerClicked();
            closed = !w->isLive();
        });
        QVERIFY(closed);
        // Proves that the preview really came up. Without it, the empty marks below would also fit
        // a button that did nothing.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(isPrint(first), QString());
        QCOMPARE(isPrint(second), QString());
    }
};

QTEST_MAIN(TestRePrint)
#include "test_re_print.moc"
