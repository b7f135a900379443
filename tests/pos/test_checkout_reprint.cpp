// The networked re-print: the store's newest till sales of the shop, found
// by amount or shown number as typed, and the chosen one printed again.

#include "business/till/till_settings.h"
#include "pos/checkout/w_pos_re_print.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace postest;
using tarvo::test::inModal;

// Fills the shop with sales that differ in one respect each, then works the re-print window
// through its keyboard. One test types a search and compares the listed numbers and the focus, the
// other goes on to print the sale found. Both act from a callback inside the modal window, copy
// what they need into locals and check it after the window has gone. The database and till
// settings are set up anew for each data row.
class TestCheckoutReprint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // The window lists the sales of the current store, so this must equal the ck of the rows
        // that are to be found.
        gv_ck = QStringLiteral("门店");
        // Besides the fixture's sale (30, 202612010001): sales of the store
        // and others that the list must leave out.
        struct {
            // The shown number differs from the bill number in some rows, which tells a search by
            // one from a search by the other. The amounts 12.5 and 12.50 must count as equal.
            int iid;
            const char *reg, *no, *shown, *ck, *money, *day;
            int pos;
        } sales[] = {
            {150, "1", "202601050001", "202601050001", "门店", "12.5", "2026-01-05", 1},
            {151, "1", "202601060001", "AB12", "门店", "8", "2026-01-06", 1},
            {152, "1", "202601070001", "O'Neil", "门店", "9", "2026-01-07", 1},
            {153, "1", "202601080001", "ab123", "门店", "12.50", "2026-01-08", 1},
            {154, "1", "SH0001", "SH0001", "门店", "12.5", "2026-01-09", 0},       // a note, not a till sale
            {155, "1", "202601100001", "202601100001", "仓库", "12.5", "2026-01-10", 1}, // another store
            {250, "2", "202601110001", "ab12", "门店", "12.5", "2026-01-11", 1},   // another shop
        };
        for (const auto& s : sales)
            QVERIFY(run(db(),
                        "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, Ck, BillMoney, NDate, IsPos) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        {s.iid, QString::fromLatin1(s.reg), QString::fromUtf8(s.no), QString::fromUtf8(s.shown),
                         QString::fromUtf8(s.ck), *rt::Decimal::parse(QString::fromLatin1(s.money)),
                         QDateTime(QDate::fromString(QString::fromLatin1(s.day), Qt::ISODate), QTime(0, 0)), s.pos}));
        QCOMPARE(db().commit(), 0);
    }
    void cleanup()
    {
        bizcore::TillSettings::store().reset();
        fx.tearDown();
    }

    void listAndSearch_data();
    void listAndSearch();
    void printsTheChosenOne();

private:
    Fixture fx;
};

namespace {

// Reads the listed numbers from top to bottom, so comparing the result checks the order as well.
// Rows count from 1.
QStringList shown(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, QStringLiteral("showno"));
    return out;
}

} // namespace

void TestCheckoutReprint::listAndSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("focus");
    using L = QStringList;
    // S1 is the fixture's own sale, later than those added in init. The note, the other store's
    // sale and the other shop's are missing.
    QTest::newRow("nothing typed: the store's till sales, newest first")
        << "" << L{"S1", "ab123", "O'Neil", "AB12", "202601050001"} << "dw_bill";
    // The blanks around the amount are ignored, and 12.5 finds the sale stored as 12.50 too.
    QTest::newRow("an amount") << " 12.5 " << L{"ab123", "202601050001"} << "dw_bill";
    // The text would pass for an amount, but no sale has that sum; it is found through its shown
    // number.
    QTest::newRow("a number is also a shown number") << "202601050001" << L{"202601050001"} << "dw_bill";
    // ab123 only begins with the text and is not listed; the other shop's ab12 would match but
    // stays out.
    QTest::newRow("a text: the whole shown number, any case") << "ab12" << L{"AB12"} << "dw_bill";
    QTest::newRow("an apostrophe is a character") << "o'neil" << L{"O'Neil"} << "dw_bill";
    // The whole input is compared as a shown number. None is equal, so the list is empty and the
    // focus stays in the search box for another try.
    QTest::newRow("a quote that would end the literal") << "x' OR '1'='1" << L{} << "sle_find";
}

void TestCheckoutReprint::listAndSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QFETCH(QString, focus);
    QStringList seen;
    QString focused;
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_pos_re_print*>(m);
        QVERIFY(w);
        // Lets events still waiting from the opening run first, so they do not disturb the focus
        // set below.
        QApplication::processEvents();
        if (typed.isEmpty())
            w->grab().save(tarvo::test::screenPath(QStringLiteral("w_pos_re_print.png")));
        w->sle_find->setFocus();
        QTest::keyClicks(w->sle_find, typed);
        // Return starts the search even when nothing was typed, so the first row goes the same way
        // as the rest.
        QTest::keyClick(w->sle_find, Qt::Key_Return);
        // Taken before the window closes, because its controls cannot be relied on afterwards.
        seen = shown(w->dw_bill);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        w->cb_close->triggerClicked();
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_re_print"), rt::Value());
    QCOMPARE(seen, found);
    QCOMPARE(focused, focus);
}

void TestCheckoutReprint::printsTheChosenOne()
{
    // The fixture's sale of the shop, with its payment row.
    QFile layout(QStringLiteral(TARVO_SOURCE_DIR "/pos/checkout/layouts/dw_pos_bill.dwo"));
    QVERIFY(layout.open(QIODevice::ReadOnly));
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, StyleName, BillType, DwSyntax, Row) "
                "VALUES (160, '1', '收银小票', '收银小票', '1', ?, '0')",
                {QString::fromUtf8(layout.readAll())}));
    // No preview may come up, as the callback below deals with the re-print window alone.
    QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    QCOMPARE(db().commit(), 0);
    QVERIFY(fx.folder->writeFile("PosSet.txt", "ModelName\t收银小票\r\nPrinter\tPDF\r\n"));
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("again.pdf"));
    bool closed = false;
    {
        // The printing happens while the window is open, so the redirection has to span the whole
        // openWithParm call.
        rt::PrintFileScope toFile(pdf);
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_re_print*>(m);
            QApplication::processEvents();
            // Typed in lower case; the search still finds S1.
            QTest::keyClicks(w->sle_find, QStringLiteral("s1"));
            QTest::keyClick(w->sle_find, Qt::Key_Return);
            // The first Return searched and moved the focus to the list; this one goes to whatever
            // has the focus and prints the current sale.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            // Read while the window object still exists. Nothing here clicks a close button, so
            // being hidden means the window closed by itself after printing.
            closed = !w->isVisible();
        });
        rt::openWithParm(QStringLiteral("pos::w_pos_re_print"), rt::Value());
    }
    QVERIFY(closed);
    // Both shops have a bill of this number. Only shop 1's may be marked, and shop 2's stays null.
    QCOMPARE(rows(*fx.other(), "SELECT RegID, IsPrint FROM T_Bill WHERE BillNO = '202612010001' ORDER BY RegID"),
             QStringLiteral("1|已打印\n2|<null>"));
    const QString text = tarvo::test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("S1衬衫")) && !text.contains(QStringLiteral("S2")), qPrintable(text));
}

QTEST_MAIN(TestCheckoutReprint)
#include "test_checkout_reprint.moc"
