/*
 * Checks how paper names, paper codes, Qt page sizes and input slots map to each other, and how
 * printers are listed and selected. Paper lookups run inside a temporary program folder, because
 * the registry and Papers.ini there can change the sizes of the forms. Printer selection is tested
 * on a fake system installed for the length of one test, while the last test queries the machine's
 * own printers and is skipped when there are none. Sizes of paper forms are whole tenths of a
 * millimetre throughout, whereas QPageSize is asked in millimetres.
 */
#include "runtime/core/registry.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/platform/printers/papers.h"
#include "runtime/platform/printers/printersystem.h"
#include "tests/support/program_folder.h"

#include <QSet>
#include <QtTest>

using rt::FakePrinterSystem;
using rt::PrinterInfo;

// QtTest pairs each slot with the one of the same name ending in _data and runs it once per row,
// so the two names must change together.
class TestPrinters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paperByName_data();
    void paperByName();
    void paperByCode_data();
    void paperByCode();
    void standardTableIsOneToOne();
    void pageSizeForCode();
    void configuredFormSizes();
    void binCodes_data();
    void binCodes();
    void currentPrinter();
    void realSystem();
};

void TestPrinters::paperByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("size");
    // Sizes are in tenths of a millimetre: 2100 by 2970 is 210 by 297 mm.
    QTest::newRow("A4") << "A4" << 9 << QSize(2100, 2970);
    QTest::newRow("Letter") << "Letter" << 1 << QSize(2159, 2794);
    QTest::newRow("Legal") << "Legal" << 5 << QSize(2159, 3556);
    QTest::newRow("Executive") << "Executive" << 7 << QSize(1842, 2667);
    QTest::newRow("A3") << "A3" << 8 << QSize(2970, 4200);
    QTest::newRow("A5") << "A5" << 11 << QSize(1480, 2100);
    QTest::newRow("B5 (JIS)") << "B5 (JIS)" << 13 << QSize(1820, 2570);
    QTest::newRow("B4 (ISO)") << "B4 (ISO)" << 42 << QSize(2500, 3530);
    QTest::newRow("Envelope #10") << "Envelope #10" << 20 << QSize(1048, 2413);
    QTest::newRow("PRC 16K") << "PRC 16K" << 93 << QSize(1460, 2150);
    // From here on the rows are the program's own forms, numbered 257 to 264 without a gap.
    // Several share one size, so a form cannot be found again from its size.
    QTest::newRow("receipt") << "收据" << 257 << QSize(2410, 930);
    QTest::newRow("delivery note") << "送货单" << 258 << QSize(2410, 1400);
    QTest::newRow("stock out") << "出库单" << 259 << QSize(2410, 1400);
    QTest::newRow("stock in") << "入库单" << 260 << QSize(2410, 1400);
    QTest::newRow("waybill") << "快递单" << 261 << QSize(2300, 1270);
    QTest::newRow("statement") << "对账" << 262 << QSize(2410, 2790);
    QTest::newRow("repair") << "维修单" << 263 << QSize(2410, 1400);
    // This form has the size of A4 but keeps its own code, 264 instead of 9.
    QTest::newRow("P") << "P" << 264 << QSize(2100, 2970);
    // Names match exactly, with case.
    QTest::newRow("a4") << "a4" << 0 << QSize();
    QTest::newRow("A4 blank") << "A4 " << 0 << QSize();
    QTest::newRow("letter") << "letter" << 0 << QSize();
    QTest::newRow("p") << "p" << 0 << QSize();
    QTest::newRow("empty") << "" << 0 << QSize();
    QTest::newRow("Qt's name") << "Letter / ANSI A" << 0 << QSize();
}

void TestPrinters::paperByName()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QSize, size);
    // Keeps settings from elsewhere out of the lookup, so the built-in sizes in the table apply.
    tarvo::test::ProgramFolder folder;
    const auto form = rt::paperFormByName(name);
    // Code 0 in a row means that no form may be found; the size column is not read then.
    QCOMPARE(form.has_value(), code != 0);
    if (form) {
        QCOMPARE(form->code, code);
        QCOMPARE(form->size, size);
        QCOMPARE(form->name, name);
    }
}

void TestPrinters::paperByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pageSizeId");
    QTest::newRow("1") << 1 << "Letter" << int(QPageSize::Letter);
    QTest::newRow("5") << 5 << "Legal" << int(QPageSize::Legal);
    QTest::newRow("8") << 8 << "A3" << int(QPageSize::A3);
    QTest::newRow("9") << 9 << "A4" << int(QPageSize::A4);
    QTest::newRow("11") << 11 << "A5" << int(QPageSize::A5);
    QTest::newRow("12") << 12 << "B4 (JIS)" << int(QPageSize::JisB4);
    QTest::newRow("13") << 13 << "B5 (JIS)" << int(QPageSize::JisB5);
    QTest::newRow("24 is ANSI C") << 24 << "C size sheet" << int(QPageSize::AnsiC);
    QTest::newRow("70") << 70 << "A6" << int(QPageSize::A6);
    // The program's forms have a name but no page size id of Qt, so they answer Custom just as
    // unknown codes do.
    QTest::newRow("258 form") << 258 << "送货单" << int(QPageSize::Custom);
    QTest::newRow("0") << 0 << "" << int(QPageSize::Custom);
    QTest::newRow("14 has no form") << 14 << "" << int(QPageSize::Custom);
    QTest::newRow("256 custom") << 256 << "" << int(QPageSize::Custom);
    QTest::newRow("265 beyond the forms") << 265 << "" << int(QPageSize::Custom);
    QTest::newRow("negative") << -9 << "" << int(QPageSize::Custom);
}

void TestPrinters::paperByCode()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(int, pageSizeId);
    tarvo::test::ProgramFolder folder;
    const auto form = rt::paperFormByCode(code);
    // A code without a form is compared as an empty name, which is how the table writes it.
    QCOMPARE(form ? form->name : QString(), name);
    QCOMPARE(int(rt::pageSizeForPaperCode(code)), pageSizeId);
    // The way back is checked for real ids alone. Codes such as 0, 14 and 258 all give Custom, so
    // Custom cannot lead back to one of them.
    if (pageSizeId != QPageSize::Custom)
        QCOMPARE(rt::paperCodeForPageSize(QPageSize::PageSizeId(pageSizeId)), code);
}

void TestPrinters::standardTableIsOneToOne()
{
    QSet<int> codes;
    QSet<QString> names;
    QSet<int> ids;
    for (const rt::PaperForm& f : rt::standardPaperForms()) {
        QVERIFY2(!codes.contains(f.code), qPrintable(QString::number(f.code)));
        QVERIFY2(!names.contains(f.name), qPrintable(f.name));
        codes.insert(f.code);
        names.insert(f.name);
        const QPageSize::PageSizeId id = rt::pageSizeForPaperCode(f.code);
        QVERIFY(id != QPageSize::Custom);
        // Two codes with the same id would make the way back from the id ambiguous.
        QVERIFY(!ids.contains(id));
        ids.insert(id);
        QCOMPARE(rt::paperCodeForPageSize(id), f.code);
        QVERIFY2(f.code > 0 && f.code < rt::CustomPaperCode, qPrintable(f.name));
        // Sizes are the page size's own, in tenths of a millimetre.
        const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
        // One tenth of slack is needed because the table holds whole numbers: Executive is 184.15
        // mm wide, or 1841.5 tenths, and is listed as 1842.
        QVERIFY2(qAbs(f.size.width() - mm.width() * 10) <= 1 && qAbs(f.size.height() - mm.height() * 10) <= 1,
                 qPrintable(f.name));
    }
    // An empty table would pass the loop without a single check, so its length is tested too.
    QVERIFY(codes.size() > 60);
    // Ids without a paper number have code 0.
    QCOMPARE(rt::paperCodeForPageSize(QPageSize::Custom), 0);
    // A0 is a real page size of Qt, yet it has no code here and gives 0 like Custom.
    QCOMPARE(rt::paperCodeForPageSize(QPageSize::A0), 0);
}

void TestPrinters::pageSizeForCode()
{
    tarvo::test::ProgramFolder folder;
    const QPageSize a4 = rt::pageSizeForCode(9);
    QCOMPARE(a4.id(), QPageSize::A4);
    const QPageSize form = rt::pageSizeForCode(258);
    QVERIFY(form.isValid());
    // These are the form's 2410 by 1400 tenths, turned into millimetres.
    QCOMPARE(form.size(QPageSize::Millimeter), QSizeF(241, 140));
    QCOMPARE(form.name(), QStringLiteral("送货单"));
    // Codes without a form give an invalid page size instead of falling back to a default such as
    // A4.
    QVERIFY(!rt::pageSizeForCode(256).isValid());
    QVERIFY(!rt::pageSizeForCode(0).isValid());
}

void TestPrinters::configuredFormSizes()
{
    tarvo::test::ProgramFolder folder;
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01\\Papers");
    folder.writeFile("Papers.ini",
                     QStringLiteral("[Papers]\r\n送货单=210x139.7\r\n收据=200x100\r\n快递单=wide\r\n").toUtf8());
    // Blanks around the x are accepted, and 101.6 mm becomes 1016 tenths. This name is in the file
    // too, with 200x100, which must lose.
    QVERIFY(rt::Registry::user().setString(key, QStringLiteral("收据"), QStringLiteral("241 x 101.6")));
    // Two numbers, but not a usable size. The file has no entry for this name, so the built-in
    // 2410 by 2790 must come back.
    QVERIFY(rt::Registry::user().setString(key, QStringLiteral("对账"), QStringLiteral("0x0")));

    // The registry wins over the file, the file over the built-in size;
    // texts that are no size count as missing.
    QCOMPARE(rt::paperFormByName(QStringLiteral("收据"))->size, QSize(2410, 1016));
    QCOMPARE(rt::paperFormByName(QStringLiteral("送货单"))->size, QSize(2100, 1397));
    // The file says "wide" for this form, which counts as missing, so the built-in size applies.
    QCOMPARE(rt::paperFormByName(QStringLiteral("快递单"))->size, QSize(2300, 1270));
    QCOMPARE(rt::paperFormByName(QStringLiteral("对账"))->size, QSize(2410, 2790));
    // Codes do not move with the sizes.
    QCOMPARE(rt::paperFormByName(QStringLiteral("送货单"))->code, 258);
    // The page size built from a code follows the configured size as well, here the 210 by 139.7
    // mm of the file.
    QCOMPARE(rt::pageSizeForCode(258).size(QPageSize::Millimeter), QSizeF(210, 139.7));
}

void TestPrinters::binCodes_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("code");
    QTest::newRow("Upper") << "Upper" << 1;
    // Several keywords may share a code, as here and with Manual and ManualFeed, so a code does
    // not lead back to one keyword.
    QTest::newRow("OnlyOne") << "OnlyOne" << 1;
    // Lower case is accepted here, unlike with paper names, where "a4" finds nothing.
    QTest::newRow("lower case") << "lower" << 2;
    QTest::newRow("Middle") << "Middle" << 3;
    QTest::newRow("Manual") << "Manual" << 4;
    QTest::newRow("ManualFeed") << "ManualFeed" << 4;
    QTest::newRow("Envelope") << "Envelope" << 5;
    QTest::newRow("EnvManual") << "EnvManual" << 6;
    QTest::newRow("Auto") << "Auto" << 7;
    QTest::newRow("Tractor") << "Tractor" << 8;
    QTest::newRow("LargeCapacity") << "LargeCapacity" << 11;
    QTest::newRow("Cassette") << "Cassette" << 14;
    QTest::newRow("FormSource") << "FormSource" << 15;
    // A slot name that is not in the mapping gives 0, the same as an empty one.
    QTest::newRow("driver's own") << "Tray3" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestPrinters::binCodes()
{
    QFETCH(QString, keyword);
    QFETCH(int, code);
    QCOMPARE(rt::binCodeForInputSlot(keyword), code);
}

void TestPrinters::currentPrinter()
{
    FakePrinterSystem fake;
    // While this lives, PrinterSystem::instance() is the fake; the next line asks through
    // instance(), the later ones ask the fake directly.
    FakePrinterSystem::Scope scope(fake);
    QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), QString());
    QVERIFY(!fake.setCurrentPrinter(QStringLiteral("Office")));

    fake.addPrinter(PrinterInfo{"Office", "LPT1:", "DRV5", "2nd floor"});
    fake.addPrinter(PrinterInfo{"收银机", "usb://pos", "POS-58", ""});
    // Until one is set, the default printer is the current one.
    QCOMPARE(fake.currentPrinter(), QString());
    // Adding printers made neither of them the default, so the current printer was still empty
    // until this call.
    fake.setDefault(QStringLiteral("Office"));
    // The text is name, driver and port, separated by tabs. PrinterInfo above lists the port
    // before the driver, so the two change places.
    QCOMPARE(fake.currentPrinter(), QStringLiteral("Office\tDRV5\tLPT1:"));

    QVERIFY(fake.setCurrentPrinter(QStringLiteral("收银机")));
    QCOMPARE(fake.currentPrinter(), QStringLiteral("收银机\tPOS-58\tusb://pos"));
    // An unknown name, or one in another case, changes nothing.
    QVERIFY(!fake.setCurrentPrinter(QStringLiteral("Nowhere")));
    QVERIFY(!fake.setCurrentPrinter(QStringLiteral("office")));
    QVERIFY(!fake.setCurrentPrinter(QString()));
    // After three refused calls the earlier choice must still stand; an empty name does not clear
    // it either.
    QCOMPARE(fake.currentPrinter(), QStringLiteral("收银机\tPOS-58\tusb://pos"));
    // A current printer that was removed gives way to the default.
    fake.removePrinter(QStringLiteral("收银机"));
    QCOMPARE(fake.currentPrinter(), QStringLiteral("Office\tDRV5\tLPT1:"));
}

void TestPrinters::realSystem()
{
    rt::PrinterSystem& system = rt::PrinterSystem::instance();
    const QList<PrinterInfo> printers = system.printers();
    if (printers.isEmpty())
        QSKIP("no printer is installed on this machine");
    for (const PrinterInfo& p : printers) {
        QVERIFY(!p.name.isEmpty());
        QCOMPARE(system.printer(p.name)->name, p.name);
        QVERIFY(system.jobCount(p.name) >= 0);
        rt::DeviceSettings s;
        // Success is 1, and a printer that does not exist gives -1, as the end of this test
        // checks.
        QCOMPARE(system.readSettings(p.name, s), 1);
        QVERIFY(s.orientation == 1 || s.orientation == 2);
        QVERIFY(s.paperSize > 0);
        const QList<rt::PrinterPaper> papers = system.papers(p.name);
        QVERIFY(!papers.isEmpty());
        for (const rt::PrinterPaper& paper : papers) {
            QVERIFY(!paper.name.isEmpty());
            QVERIFY(paper.size.width() > 0 && paper.size.height() > 0);
            // Papers with the custom code are left out, since that code does not stand for one
            // named paper. For the others the printer's name must agree with the form table.
            if (paper.code != rt::CustomPaperCode)
                QCOMPARE(rt::paperFormByCode(paper.code)->name, paper.name);
        }
        rt::DeviceSettings merged = s;
        // Merging settings that were just read from the same printer must keep the paper size.
        QCOMPARE(system.mergeSettings(p.name, merged), 1);
        QCOMPARE(merged.paperSize, s.paperSize);
    }
    const QString def = system.defaultPrinterName();
    // A machine can have printers and no default, so an empty name is accepted; a name that is
    // given must belong to a known printer.
    if (!def.isEmpty())
        QVERIFY(system.printer(def).has_value());
    // -1 tells an unknown printer from one with an empty queue, which gives 0.
    QCOMPARE(system.jobCount(QStringLiteral("no such printer here")), -1);
    rt::DeviceSettings none;
    QCOMPARE(system.readSettings(QStringLiteral("no such printer here"), none), -1);
}

QTEST_MAIN(TestPrinters)
#include "test_printers.moc"
