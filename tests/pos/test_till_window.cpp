// The networked till window: its controls, its opening from the shop's
// caches, the totals, the lines kept across a close, the receipt template
// and the refit.

#include "business/till/held_sales.h"
#include "business/till/till_settings.h"
#include "pos/till/receipt_template.h"
#include "runtime/core/files.h"
#include "runtime/core/profile.h"
#include "runtime/core/textfile.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "tests/pos/till_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QScrollBar>

using rt::Decimal;
using rt::Value;
using namespace tilltest;

// Drives the till window as a whole: each test or data row gets a newly seeded two-shop fixture,
// sets the globals it varies, opens the till through it and reads back controls, grid and files.
// Globals, settings and files have to be in place before openTill, because the tests look at what
// the opening made of them. Sale lines come either by the cashier's way through putLines, or
// straight into the grid's data store followed by fu_js_row, which brings the line's figures and
// the totals up to date. The receipt template's text functions are tested without a window.
class TestTillWindow : public QObject {
    Q_OBJECT
    Fixture fx;

    // Lines put on the till as the cashier does: "size" scans a size
    // barcode (蓝 L), "batch" adds the product with a batch, "return" takes
    // shop 1's sold line (红 M) back, "clear" deletes every line.
    void putLines(const QString& steps);

private slots:
    // registerStandIn leaves a name alone that is already registered, so this has to run before
    // the first setUp loads the pos library.
    void initTestCase() { registerStandIn(QStringLiteral("pos::w_pos_th")); }
    // Runs before each data row as well, so no row sees the sale lines, scripts or column settings
    // of the one before it.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void opensWithTheShopsData();
    void salesmenOfTheStore_data();
    void salesmenOfTheStore();
    void totals_data();
    void totals();
    void linesKeptAcrossAClose();
    void unreadableKeptLinesAreNamedAndKept();
    void captionsAndColumns_data();
    void captionsAndColumns();
    void pageSize_data();
    void pageSize();
    void layoutText_data();
    void layoutText();
    void layoutTextMovesTaggedObjects();
    void templatePublished();
    void refitNeverNegative();
    void lineColumns_data();
    void lineColumns();
    void gridOfLinesGrabbed();
    void largeFiguresWhole_data();
    void largeFiguresWhole();
    void fiftyLinesClearOfTheTotals();
};

void TestTillWindow::opensWithTheShopsData()
{
    // openTill gives null when the window did not open; the check after it ends the test before w
    // is used.
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("POS收银管理（收银员：收银员）"));
    QCOMPARE(w->controls().size(), 53);
    QVERIFY(w->isMaximized());
    // The data grids that work behind the till; every other control must be visible, so a new
    // hidden one has to be added here and to the count above.
    const QList<QWidget*> hidden{w->dw_size, w->dw_print, w->dw_kc, w->dw_bill_m, w->dw_product, w->dw_th, w->dw_cust};
    // The comparison binds tighter than the "or": mdi_1 passes whether it is visible or not, each
    // other control only if its visibility is the opposite of being in the list.
    for (QWidget* c : w->controls())
        QVERIFY2(c->isVisibleTo(w) == !hidden.contains(c) || c == w->mdi_1, qPrintable(c->objectName()));
    QCOMPARE(gv_window.get(), static_cast<rt::Window*>(w));
    QCOMPARE(w->ddlb_ck->totalItems(), 2);
    QCOMPARE(w->ddlb_ck->text(), QStringLiteral("门店"));
    // Shop 2's stock, products and sizes never reach the till.
    QCOMPARE(w->dw_kc->rowCount(), 5);
    // Rows count from 1. The fixture begins each shop's names with "S" and its number, so a row
    // read from shop 2 would show "S2".
    for (int r = 1; r <= w->dw_kc->rowCount(); ++r)
        QVERIFY(w->dw_kc->getItemString(r, QStringLiteral("pname")).startsWith(QStringLiteral("S1")));
    QCOMPARE(w->dw_product->rowCount(), 2);
    QCOMPARE(w->dw_size->rowCount(), 2);
    QCOMPARE((QStringList{w->st_card->text(), w->st_zk->text(), w->st_ye->text(), w->st_jf->text(), w->st_zje->text()}),
             (QStringList{"", "0", "0", "0", "0"}));
    // The barcode field must have the focus from the start, so that a scan lands in it without a
    // click; enterText relies on this too, as it sends Enter to the focused widget.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_tm));
}

void TestTillWindow::salesmenOfTheStore_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("shown");
    // 乙 sells in the other store: the empty entry stays shown.
    QTest::newRow("a salesman of none") << "丙"
                                        << "丙";
    QTest::newRow("a salesman of the store") << "甲"
                                             << "甲";
    QTest::newRow("of another store") << "乙"
                                      << "";
    QTest::newRow("no salesman") << "收银员"
                                 << "";
}

void TestTillWindow::salesmenOfTheStore()
{
    QFETCH(QString, user);
    QFETCH(QString, shown);
    // Set before the opening, which picks the salesman shown by this name.
    gs_username = user;
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    QStringList items;
    for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
        items << w->ddlb_ywy->text(i);
    // 甲 belongs to the store 门店 and 丙 to no store, so both are offered; 乙 belongs to 仓库 and is
    // left out. The empty entry stands first.
    QCOMPARE(items, (QStringList{"", "S1张", "甲", "丙"}));
    QCOMPARE(w->ddlb_ywy->text(), shown);
}

void TestTillWindow::totals_data()
{
    // Lines: quantity, list price, selling price, points rate (mode 1).
    QTest::addColumn<QList<QList<int>>>("rows"); // in cents for prices
    QTest::addColumn<QStringList>("expected");   // quantity, before discount, points, total
    QTest::newRow("none") << QList<QList<int>>{} << QStringList{"0", "0", "0", "0"};
    // Quantity 2 + 1 = 3; before discount 2 × 10 + 1 × 5 = 25; total 2 × 9 + 1 × 5 = 23. Only the
    // first line earns points, 18 × 1 = 18, as the second has rate 0.
    QTest::newRow("two lines") << QList<QList<int>>{{2, 1000, 900, 1}, {1, 500, 500, 0}}
                               << QStringList{"3", "25", "18", "23"};
    // The returned piece counts negative throughout: 2 - 1 = 1 piece, 20 - 10 = 10 before
    // discount, 18 - 9 = 9 for both points and total.
    QTest::newRow("a return lowers every total")
        << QList<QList<int>>{{2, 1000, 900, 1}, {-1, 1000, 900, 1}} << QStringList{"1", "10", "9", "9"};
    // Totals may go below zero: -2 × 2.50 = -5. With rate 0 the points must read "0", without a
    // minus sign.
    QTest::newRow("returns only") << QList<QList<int>>{{-2, 250, 250, 0}} << QStringList{"-2", "-5", "0", "-5"};
}

void TestTillWindow::totals()
{
    QFETCH(QList<QList<int>>, rows);
    QFETCH(QStringList, expected);
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    // With no rows fu_js_row is never called, so the row "none" checks the zeros that the opening
    // itself puts in the labels.
    for (const QList<int>& l : rows) {
        const int r = w->dw_det->dataStore().insertRow(0);
        rt::DataStore& d = w->dw_det->dataStore();
        d.setItem(r, QStringLiteral("amount"), Decimal(l[0]));
        // Divided as decimals, so 250 cents become exactly 2.5 and no binary rounding reaches the
        // totals.
        d.setItem(r, QStringLiteral("storeprice"), Decimal(l[1]) / Decimal(100));
        d.setItem(r, QStringLiteral("price"), Decimal(l[2]) / Decimal(100));
        d.setItem(r, QStringLiteral("inprice"), Decimal(1));
        d.setItem(r, QStringLiteral("jffs"), Value(qint64(1)));
        d.setItem(r, QStringLiteral("dwjf"), Decimal(l[3]));
        // Called after all the fields are set, since the line's money and points and the four
        // labels are worked out from them.
        w->fu_js_row(r);
    }
    QCOMPARE((QStringList{w->st_sl->text(), w->st_zqje->text(), w->st_bcjf->text(), w->st_zje->text()}), expected);
}

void TestTillWindow::linesKeptAcrossAClose()
{
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    rt::DataStore& d = w->dw_det->dataStore();
    for (int i = 0; i < 3; ++i) {
        const int r = d.insertRow(0);
        d.setItem(r, QStringLiteral("productid"), QStringLiteral("P%1").arg(i + 1));
        // The tab is also what separates the fields in the file, so the name must be escaped to
        // come back as one field; the quotes must survive as well.
        d.setItem(r, QStringLiteral("productname"), QStringLiteral("名\t称 'x'"));
        d.setItem(r, QStringLiteral("amount"), Decimal(i + 1));
        // Parsed from text to hold exactly 10.05, which a floating-point number cannot.
        d.setItem(r, QStringLiteral("price"), *Decimal::parse(QStringLiteral("10.05")));
        d.setItem(r, QStringLiteral("kc"), *Decimal::parse(QStringLiteral("2.5")));
        d.setItem(r, QStringLiteral("ndate"), QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
        w->fu_js_row(r);
    }
    // Taken after fu_js_row, so that the worked-out billmoney and jf are compared along with the
    // entered fields.
    const QStringList before =
        lines(w->dw_det, {"productid", "productname", "amount", "price", "billmoney", "kc", "ndate", "jf"});
    // Closing writes the file. From here w and d belong to a closed window and must not be used
    // until w is set again.
    fx.closeTill();
    const QString path = fx.folder->filePath(QStringLiteral("poslist.txt"));
    QVERIFY(QFileInfo::exists(path));
    // One line a sale line, the 65 fields, no heading; a name holding a tab
    // makes the file say its texts are escaped.
    const QStringList fileLines = rt::readTextFile(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Three sale lines and the marker line before them make 4.
    QCOMPARE(fileLines.size(), 4);
    QCOMPARE(fileLines.first(), QStringLiteral("#escaped"));
    // The marker line is skipped. 65 fields have 64 tabs between them; the name's own tab, written
    // unescaped, would make it 66.
    for (const QString& l : fileLines.mid(1))
        QCOMPARE(l.count(u'\t') + 1, 65);

    w = fx.openTill();
    QVERIFY(w);
    QCOMPARE(lines(w->dw_det, {"productid", "productname", "amount", "price", "billmoney", "kc", "ndate", "jf"}),
             before);
    // 1 + 2 + 3 = 6. The test does not call fu_js_row after reopening, so the opening has to
    // restore the totals together with the lines.
    QCOMPARE(w->st_sl->text(), QStringLiteral("6"));

    // An empty sale is kept as an empty file: the next opening starts empty.
    w->ue_scqbsp();
    fx.closeTill();
    // The file must be overwritten even when there is nothing to keep, or the three lines of the
    // earlier close would come back at the next opening.
    QCOMPARE(rt::readTextFile(path), QString());
    w = fx.openTill();
    QCOMPARE(w->dw_det->rowCount(), 0);
    QCOMPARE(w->st_zje->text(), QStringLiteral("0"));
}

void TestTillWindow::unreadableKeptLinesAreNamedAndKept()
{
    const QString path = fx.folder->filePath(QStringLiteral("poslist.txt"));
    // Three fields where a kept line has 65, written before the till opens so that the opening
    // meets it.
    QVERIFY(rt::writeTextFile(path, QStringLiteral("only\tthree\tfields\r\n")));
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    QCOMPARE(w->dw_det->rowCount(), 0);
    // One message, naming the file, tells the cashier why the sale is empty.
    QCOMPARE(fx.dialogs->messages().texts().size(), 1);
    QVERIFY(fx.dialogs->messages().texts().first().contains(QStringLiteral("poslist.txt")));
    // Read while the till is still open: the opening may refuse the lines but must not empty or
    // rewrite the file, which holds the only copy of them.
    QCOMPARE(rt::readTextFile(path), QStringLiteral("only\tthree\tfields\r\n"));
}

void TestTillWindow::captionsAndColumns_data()
{
    QTest::addColumn<QString>("lang");
    // The bits add up: 7 shows all, 2 only size. The colour column ys has no bit of its own and
    // follows the size setting, so those two expected values are equal in each row.
    QTest::addColumn<int>("flags"); // 1 batch, 2 size, 4 dimensions
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("names"); // the settings' batch and size captions, "|" between
    // st_jz, ck_t, ph visible, size visible, ys, gg, batch header, size header, hint
    QTest::addColumn<QStringList>("expected");
    // The space and the quotes in the size caption check that a heading's text reaches the layout
    // unharmed by its quoting.
    const QString named = QStringLiteral("串号|码 'x'");
    QTest::newRow("simplified, all shown") << "1" << 7 << "" << named
                                           << QStringList{"结账（F5）", "仓库", "1", "1", "1", "1", "串号", "码 'x'", "1"};
    // A column the settings hide still takes their caption: a line that
    // carries a size shows it.
    QTest::newRow("traditional, none shown, no hint")
        << "2" << 0 << "0" << named << QStringList{"結賬(F5)", "仓库", "0", "0", "0", "0", "串号", "码 'x'", "0"};
    // Only "1" or no entry of the test's own shows the hint; "yes" hides it just as "0" does.
    QTest::newRow("a hint value other than 1")
        << "1" << 2 << "yes" << named << QStringList{"结账（F5）", "仓库", "0", "1", "1", "0", "串号", "码 'x'", "0"};
    // Shown under no caption, the heading is empty; hidden, it is as designed.
    QTest::newRow("shown, the captions empty")
        << "1" << 3 << "" << "|" << QStringList{"结账（F5）", "仓库", "1", "1", "1", "0", "", "", "1"};
    QTest::newRow("hidden, the captions empty")
        << "1" << 0 << "" << "|" << QStringList{"结账（F5）", "仓库", "0", "0", "0", "0", "批号", "尺码", "1"};
}

void TestTillWindow::captionsAndColumns()
{
    QFETCH(QString, lang);
    QFETCH(int, flags);
    QFETCH(QString, help);
    QFETCH(QString, names);
    QFETCH(QStringList, expected);
    // These replace the values setUp gave, and must do so before openTill.
    gv_lang = lang;
    // Off is 2 here and 0 in lineColumns; both must hide the batch, since only 1 shows it.
    gv_showph = (flags & 1) ? 1 : 2;
    gv_showsize = (flags & 2) ? 1 : 0;
    gv_showgg = (flags & 4) ? 1 : 0;
    // Split at the first bar: "串号|码 'x'" gives 串号 and the rest, while "|" alone gives two empty
    // captions.
    gv_phname = names.section(u'|', 0, 0);
    gv_sizename = names.section(u'|', 1);
    // An empty value writes no entry, so those rows test what the till does without one.
    if (!help.isEmpty())
        rt::setProfileString(fx.folder->filePath(QStringLiteral("System.ini")), QStringLiteral("User"),
                             QStringLiteral("ShowHelp"), help);
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    rt::DataStore& d = w->dw_det->dataStore();
    // Any answer other than a plain 1 counts as hidden. No line is on the till here, so the
    // settings alone decide what shows.
    auto shown = [&](const char* c) {
        return d.describe(QString::fromLatin1(c) + QStringLiteral(".visible")) == QLatin1String("1")
            ? QStringLiteral("1")
            : QStringLiteral("0");
    };
    QCOMPARE((QStringList{w->st_jz->text(), w->ck_t->text(), shown("ph"), shown("size"), shown("ys"), shown("gg"),
                          d.describe(QStringLiteral("ph_t.text")), d.describe(QStringLiteral("size_t.text")),
                          w->st_14->isVisibleTo(w) ? "1" : "0"}),
             expected);
}

void TestTillWindow::pageSize_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("expected");
    // A height of 0 counts as missing, like an empty one; without both measures the whole text is
    // empty, margins included.
    QTest::newRow("no height") << "8"
                               << "0"
                               << "";
    QTest::newRow("no width") << ""
                              << "20"
                              << "";
    // Built with the same conversion, as units differ between the two axes. The third piece is a
    // plain 1, not a length, and the fourth is the argument passed as null, which must come out as
    // 0 cm.
    const QString units = QStringLiteral("*%1*%2*1*%3*%4")
                              .arg(rt::cmToUnits(0.5, rt::Axis::Y))
                              .arg(rt::cmToUnits(0.2, rt::Axis::X))
                              .arg(rt::cmToUnits(0, rt::Axis::Y))
                              .arg(rt::cmToUnits(1, rt::Axis::X));
    // Width and height are written in tenths of a centimetre: 7.5 becomes 75 and 20 becomes 200,
    // so half a centimetre is not lost.
    QTest::newRow("7.5 by 20") << "7.5"
                               << "20" << QStringLiteral("75*200") + units;
}

void TestTillWindow::pageSize()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, expected);
    // An empty text stands for a null field, so that the null case is tested and not an empty
    // string.
    auto v = [](const QString& t) { return t.isEmpty() ? Value() : Value(t); };
    QCOMPARE(pos::ReceiptTemplate::pageSizeText(v(width), v(height), Value(QStringLiteral("0.5")),
                                                Value(QStringLiteral("0.2")), Value(QStringLiteral("1")), Value(),
                                                Value(QStringLiteral("1"))),
             expected);
}

void TestTillWindow::layoutText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a doubled quote") << "it''s"
                                     << "it's";
    // Each pair becomes one quote in a single pass: four give two. Repeating until no pair is left
    // would wrongly give one.
    QTest::newRow("four in a row") << "''''"
                                   << "''";
    QTest::newRow("no tag") << "text(name=t band=detail)"
                            << "text(name=t band=detail)";
    // What does not parse goes on as it came, for the print to name it.
    QTest::newRow("a tag in no layout") << "a tag=\"fore\" band=header x=1"
                                        << "a tag=\"fore\" band=header x=1";
}

void TestTillWindow::layoutText()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(pos::ReceiptTemplate::layoutText(stored), expected);
}

// The objects tagged "fore" stand in the foreground band with every other
// attribute they had, wherever the tag was written; the others stay.
void TestTillWindow::layoutTextMovesTaggedObjects()
{
    // t1 has its tag after the band and t2 before it; custid has none and must stay in detail. The
    // doubled quote in t1 checks that halving and moving work together.
    const QString stored = QStringLiteral(
        "release 1;\n"
        "rizazarori(units=0 processing=0)\n"
        "header(height=84)\n"
        "detail(height=96)\n"
        "summary(height=0)\n"
        "footer(height=0)\n"
        "table(column=(type=char(50) name=custid dbname=\"custid\"))\n"
        "text(name=t1 band=header tag=\"fore\" x=\"5\" y=\"4\" height=\"76\" width=\"300\" text=\"店''名\")\n"
        "text(name=t2 tag=\"fore\" band=detail x=\"9\" y=\"8\" height=\"76\" width=\"200\" text=\"b\")\n"
        "column(name=custid band=detail id=1 x=\"5\" y=\"4\" height=\"88\" width=\"300\")\n");
    const QString text = pos::ReceiptTemplate::layoutText(stored);
    const std::optional<rt::Layout> layout = rt::Layout::parse(text);
    // Must come before the first use of layout, which is empty when the text does not parse; the
    // text is then printed.
    QVERIFY2(layout, qPrintable(text));
    // The answers are joined by line breaks, so the closing "\n" followed by nothing means that
    // t1's tag is now empty.
    QCOMPARE(layout->describe(QStringLiteral("t1.band t1.x t1.y t1.text t1.tag")),
             QStringLiteral("foreground\n5\n4\n店'名\n"));
    QCOMPARE(layout->describe(QStringLiteral("t2.band t2.x t2.width")), QStringLiteral("foreground\n9\n200"));
    QCOMPARE(layout->describe(QStringLiteral("custid.band custid.x")), QStringLiteral("detail\n5"));
    // The closing quote is part of the search: band=foreground also contains "fore" and would
    // otherwise match.
    QVERIFY(!text.contains(QStringLiteral("fore\"")));
}

void TestTillWindow::templatePublished()
{
    // SQL reads each doubled quote as one, so the column holds it''s; the template's own halving
    // then makes the it's expected below.
    QVERIFY(run(db(),
                "UPDATE T_Bill_Style SET BillWidth = 7.5, BillHeight = 20, Row = 12, DwSyntax = 'it''''s' "
                "WHERE RegID = '1'"));
    QCOMPARE(db().commit(), 0);
    // Marker values the opening would not publish itself, so that "kept" can be told from "set
    // again".
    gv_styleid = -1;
    gv_modelname = QStringLiteral("before");
    bizcore::TillSettings::setValue(bizcore::TillSettings::store(), QStringLiteral("ModelName"), QString());
    fx.openTill();
    QCOMPARE(gv_modelname, QStringLiteral("before")); // no setting: kept
    // Shop 2's template of the same name is never taken.
    bizcore::TillSettings::setValue(bizcore::TillSettings::store(), QStringLiteral("ModelName"),
                                    QStringLiteral("S1小票"));
    fx.openTill();
    QCOMPARE(gv_styleid, 101);
    QCOMPARE(gv_modelname, QStringLiteral("S1小票"));
    // Only the paper size is compared: 7.5 by 20 cm gives 75*200, and the margins after it are not
    // set by this test.
    QVERIFY(gv_possize.startsWith(QStringLiteral("75*200*")));
    QCOMPARE(gi_posrow, 12);
    QCOMPARE(gv_possyntax, QStringLiteral("it's"));
    // A name that finds no template of shop 1 clears what was published, unlike the empty setting
    // above, which leaves it as it was.
    bizcore::TillSettings::setValue(bizcore::TillSettings::store(), QStringLiteral("ModelName"),
                                    QStringLiteral("S2小票"));
    fx.openTill();
    QCOMPARE(gv_styleid, 0);
    QCOMPARE(gv_modelname, QString());
    QCOMPARE(gv_possize, QString());
}

void TestTillWindow::refitNeverNegative()
{
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    // The grid takes the width less 80 units; 60 - 80 = -20 has to be held at 0.
    w->fitTo(60);
    for (QWidget* c :
         {static_cast<QWidget*>(w->dw_det), static_cast<QWidget*>(w->gb_1), static_cast<QWidget*>(w->gb_2)})
        QCOMPARE(w->unitsOf(c).width(), 0);
    // 6000 - 80 = 5920 for the grid and the lower box, while the line ln_1 runs to the full 6000.
    w->fitTo(6000);
    QCOMPARE(w->unitsOf(w->dw_det).width(), 5920);
    QCOMPARE(w->unitsOf(w->gb_2).width(), 5920);
    QCOMPARE(w->unitsOf(w->ln_1).x() + w->unitsOf(w->ln_1).width(), 6000);
}

// Needs an open till. A failed check in here returns only from this helper, so the calling test
// still runs on, and a step with an unknown word is passed over without notice.
void TestTillWindow::putLines(const QString& steps)
{
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step == QLatin1String("size")) {
            // enterText types into the field but sends Enter to whatever has the focus, so the
            // barcode field must hold it, as it does right after the opening.
            enterText(fx.till->sle_tm, QStringLiteral("88001"));
        } else if (step == QLatin1String("batch")) {
            QVERIFY(fx.till->addItem({QStringLiteral("P2"), QStringLiteral("SN12345"), QString(), QString()},
                                     QStringLiteral("门店"), true));
        } else if (step == QLatin1String("return")) {
            st_parm back;
            back.value01 = QStringLiteral("101");
            back.value02 = QStringLiteral("1");
            scripts()[QStringLiteral("pos::w_pos_th")].records << back;
            rt::triggerEvent(fx.till, QStringLiteral("ue_thgl"));
        } else if (step == QLatin1String("clear")) {
            rt::triggerEvent(fx.till, QStringLiteral("ue_scqbsp"));
            QCOMPARE(fx.till->dw_det->rowCount(), 0);
        }
    }
}

void TestTillWindow::lineColumns_data()
{
    QTest::addColumn<int>("flags"); // the settings: 1 batch, 2 size and colour
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("shown"); // of ph, ys and size, each with its heading
    QTest::newRow("settings show them") << 3 << "" << "ph ys size";
    QTest::newRow("settings hide them, no lines") << 0 << "" << "";
    QTest::newRow("a size barcode's line") << 0 << "size" << "ys size";
    QTest::newRow("a line with a batch") << 0 << "batch" << "ph";
    QTest::newRow("a coloured line taken back") << 0 << "return" << "ys size";
    // Once the last line carrying a colour, size or batch is gone, the columns it brought in must
    // hide again.
    QTest::newRow("the lines deleted") << 0 << "size batch clear" << "";
    // Settings and lines add up: the batch shows by its setting, colour and size because of the
    // line.
    QTest::newRow("batch shown, a size's line") << 1 << "size" << "ph ys size";
}

// The grid shows the colour, size and batch a line carries; a column hidden
// takes its heading with it, and the shown ones stand side by side in their
// designed order, each heading over its column.
void TestTillWindow::lineColumns()
{
    QFETCH(int, flags);
    QFETCH(QString, lines);
    QFETCH(QString, shown);
    gv_showph = (flags & 1) ? 1 : 0;
    gv_showsize = (flags & 2) ? 1 : 0;
    // The dimensions column is missing from the designed order below; shown, it would open a gap
    // there and fail the spacing check.
    gv_showgg = 0;
    QVERIFY(fx.openTill());
    putLines(lines);
    rt::DataStore& d = fx.till->dw_det->dataStore();
    // Answers may come in quotes, which are taken off first; what is not a number becomes 0 and so
    // reads as hidden.
    auto number = [&](const QString& path) { return d.describe(path).remove(u'"').toInt(); };
    QStringList on;
    for (const char* c : {"ph", "ys", "size"}) {
        const QString name = QString::fromLatin1(c);
        const bool column = number(name + QStringLiteral(".visible")) == 1;
        QCOMPARE(number(name + QStringLiteral("_t.visible")) == 1, column);
        if (column)
            on << name;
    }
    QCOMPARE(on.join(u' '), shown);
    // The order on screen. It differs from the fixed order ph, ys, size in which the shown columns
    // are collected above.
    const QStringList designed{"productid", "productname", "unit", "ys",         "size", "ph",        "amount",
                               "storeprice", "zk",         "price", "billmoney", "jf",   "kc",        "rem"};
    int right = -1;
    for (const QString& c : designed) {
        if (number(c + QStringLiteral(".visible")) != 1)
            continue;
        const int x = number(c + QStringLiteral(".x"));
        QCOMPARE(number(c + QStringLiteral("_t.x")), x);
        QCOMPARE(number(c + QStringLiteral("_t.width")), number(c + QStringLiteral(".width")));
        // The first shown column has no neighbour to measure from. Each later one starts 9 units
        // after the last shown one ends: a column at 100 that is 200 wide puts the next at 309.
        // Hidden columns are skipped without moving right, so they may leave no hole.
        if (right >= 0)
            QVERIFY2(x == right + 9, qPrintable(c));
        right = x + number(c + QStringLiteral(".width"));
    }
}

// A sale of a size barcode's line, a batch line and a return, the settings
// hiding all three columns: what the cashier sees.
void TestTillWindow::gridOfLinesGrabbed()
{
    gv_showph = gv_showsize = gv_showgg = 0;
    QVERIFY(fx.openTill());
    putLines(QStringLiteral("size batch return"));
    // The batch line leaves colour and size empty, and the line taken back has amount -1.
    QCOMPARE(lines(fx.till->dw_det, {"productid", "ys", "size", "ph", "amount"}),
             (QStringList{"P1|蓝|L||1", "P2|||SN12345|1", "P1|红|M||-1"}));
    // Every heading fits its column: 单位 is read whole.
    rt::DataStore& d = fx.till->dw_det->dataStore();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    const QFontMetricsF fm(font);
    for (const char* h : {"unit_t", "ys_t", "size_t", "ph_t", "storeprice_t", "price_t"}) {
        const QString name = QString::fromLatin1(h);
        const qreal has = rt::unitsToPixelsF(d.describe(name + QStringLiteral(".width")).remove(u'"').toInt(),
                                             rt::Axis::X);
        // Four pixels are kept free beside the text, so a heading that only just fits still fails.
        QVERIFY2(fm.horizontalAdvance(d.describe(name + QStringLiteral(".text")).remove(u'"')) + 4 <= has,
                 qPrintable(name));
    }
    // Qt's own resize, in pixels; the events are then processed so that the new size is laid out
    // before the picture is taken.
    fx.till->QWidget::resize(1280, 720);
    QApplication::processEvents();
    QVERIFY(fx.till->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_pos_lines.png"))));
}

void TestTillWindow::largeFiguresWhole_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("cents"); // the price
    // 99999 × 2.37 = 236997.63, and the last row gives -99999 × 99.99 = -9998900.01, where the
    // minus sign needs room too.
    QTest::newRow("99,999 × 2.37") << 99999 << 237;
    QTest::newRow("9,999,999.99 yuan") << 1 << 999999999;
    QTest::newRow("99,999 taken back") << -99999 << 9999;
}

// The line's figures and the totals show whole: each cell's and label's
// text within its width, the totals' labels clear of what follows them.
void TestTillWindow::largeFiguresWhole()
{
    QFETCH(int, quantity);
    QFETCH(int, cents);
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    rt::DataStore& d = w->dw_det->dataStore();
    const int r = d.insertRow(0);
    const Decimal price = Decimal(cents) / Decimal(100);
    d.setItem(r, QStringLiteral("productid"), QStringLiteral("P1"));
    d.setItem(r, QStringLiteral("amount"), Decimal(quantity));
    d.setItem(r, QStringLiteral("storeprice"), price);
    d.setItem(r, QStringLiteral("price"), price);
    d.setItem(r, QStringLiteral("kc"), Decimal(quantity));
    // Mode 1 with rate 1 makes the points as large as the money, so the points column and label
    // are tested at full length.
    d.setItem(r, QStringLiteral("jffs"), Value(qint64(1)));
    d.setItem(r, QStringLiteral("dwjf"), Decimal(1));
    w->fu_js_row(r);
    // Rounded to cents with trailing zeros dropped, the form in which the label shows it.
    const QString total = (Decimal(quantity) * price).round(2).normalized().toString();
    QCOMPARE(w->st_zje->text(), total);
    QCOMPARE(w->st_sl->text(), QString::number(quantity));

    auto number = [&](const QString& path) { return d.describe(path).remove(u'"').toInt(); };
    for (const char* c : {"amount", "storeprice", "price", "billmoney", "jf", "kc"}) {
        const QString name = QString::fromLatin1(c);
        const Value v = d.getItem(r, name);
        const QString text = v.toDecimal().round(2).normalized().toString();
        QFont font(d.describe(name + QStringLiteral(".font.face")).remove(u'"'));
        // Measured in the column's own font, so a change of font or size in the layout is covered
        // as well.
        font.setPointSizeF(rt::fontPointsFromHeight(number(name + QStringLiteral(".font.height"))));
        const qreal has = rt::unitsToPixelsF(number(name + QStringLiteral(".width")), rt::Axis::X);
        QVERIFY2(QFontMetricsF(font).horizontalAdvance(text) + 2 <= has, qPrintable(name + u' ' + text));
    }
    // Each label with the widget to its right; the points label has none to run into. Both
    // positions count from the parent, so the comparison holds only while the two share one.
    const QList<std::pair<rt::StaticText*, QWidget*>> labels{
        {w->st_sl, w->st_zqje_t}, {w->st_zqje, w->st_bcjf_t}, {w->st_bcjf, nullptr}, {w->st_zje, w->st_jz}};
    for (const auto& [label, next] : labels) {
        const int ends = label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
        QVERIFY2(ends <= label->x() + label->width(), qPrintable(label->objectName() + u' ' + label->text()));
        if (!next)
            continue;
        // The caption beside it, painted over it, starts after its text.
        QVERIFY2(ends <= next->x(), qPrintable(label->objectName()));
    }
    // One row only, since the others would write over the same picture.
    if (quantity == 99999) {
        w->QWidget::resize(1280, 720);
        QApplication::processEvents();
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_pos_large_figures.png"))));
    }
}

// Fifty lines, the last scrolled into view: every row shown lies above the
// totals strip, which is never painted over a row.
void TestTillWindow::fiftyLinesClearOfTheTotals()
{
    pos::w_bill_pos* w = fx.openTill();
    QVERIFY(w);
    w->QWidget::resize(1280, 720);
    QApplication::processEvents();
    rt::DataStore& d = w->dw_det->dataStore();
    for (int i = 1; i <= 50; ++i) {
        const int r = d.insertRow(0);
        d.setItem(r, QStringLiteral("productid"), QStringLiteral("P%1").arg(i));
        d.setItem(r, QStringLiteral("amount"), Decimal(1));
        d.setItem(r, QStringLiteral("price"), Decimal(i));
        w->fu_js_row(r);
    }
    // The heights come from the layout, so the row positions worked out below follow a change of
    // its design.
    const int rowPx =
        rt::unitsToPixels(d.describe(QStringLiteral("rizazarori.detail.height")).remove(u'"').toInt(), rt::Axis::Y);
    const int headPx =
        rt::unitsToPixels(d.describe(QStringLiteral("rizazarori.header.height")).remove(u'"').toInt(), rt::Axis::Y);
    // The top of the totals strip in window coordinates, the same ones the row's bottom is mapped
    // to.
    const int strip = w->st_sl_t->mapTo(w, QPoint(0, 0)).y();
    w->dw_det->scrollToRow(1);
    for (int row : {20, 50}) {
        // The row brought into view as the cursor reaches it, whole.
        w->dw_det->scrollToRow(row);
        QApplication::processEvents();
        const QWidget* view = w->dw_det->viewport();
        // The row's place in the viewport: below the heading, after the rows before it, less what
        // is scrolled away. With a heading of 30, rows of 25 and a scroll of 100, row 20 starts at
        // 30 + 19 × 25 - 100 = 405.
        const int top = headPx + (row - 1) * rowPx - w->dw_det->verticalScrollBar()->value();
        const int bottom = view->mapTo(w, QPoint(0, top + rowPx)).y();
        // Saved before the check, so that a failing last row still leaves its picture.
        if (row == 50)
            QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_pos_fifty_lines.png"))));
        // Below the heading and above the strip: a row half under either of them counts as not
        // shown.
        QVERIFY2(top >= headPx && bottom <= strip,
                 qPrintable(QStringLiteral("row %1 ends at %2, the strip starts at %3").arg(row).arg(bottom).arg(strip)));
    }
}

// The class is declared in a .cpp file, so the moc output included after this is what supplies its
// meta-object; without it the program does not link.
QTEST_MAIN(TestTillWindow)
#include "test_till_window.moc"
