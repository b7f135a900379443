/*
 * Works the label window as a user does, on a fresh installation with eight known products, and
 * checks what it shows, picks and prints. A script runs inside the open window and copies what it
 * sees into local variables, which are mostly compared after the window has closed. Clicks that
 * open a template picker or a print preview block until that window closes, so pick() and
 * printFromPreview() have to be called before the click. The print tests write a PDF and read it
 * back with command line tools, and skip those checks where a tool is missing. The chosen template
 * lives in the global gv_styleid, which cleanup() sets back.
 */
#include "business/devices/w_barcode_print.h"
#include "business/templates/w_bill_style.h"
#include "client/globals.h"
#include "common/w_printview.h"
#include "runtime/app/session.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/treeview.h"
#include "tests/business/devices/devices_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using clienttest::Installation;
using rt::Value;

namespace {

// Categories 01 > 0101 > 010101 > 01010101, 02, and one whose code holds a
// quote; products across them, one without a category; stock of two
// stores and batches.
const char* kData =
    "DELETE FROM T_Sys_Dict WHERE DictName = '商品类别';"
    "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
    "('000101', '0001', '商品类别', '01', '服装'), ('00010101', '0001', '商品类别', '0101', '上衣'), "
    "('0001010101', '0001', '商品类别', '010101', '衬衫'), "
    "('000101010101', '0001', '商品类别', '01010101', '长袖'), ('000102', '0001', '商品类别', '02', '鞋'), "
    "('00010''', '0001', '商品类别', '0''', '杂项');"
    "INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, TypeCode, TM, Spell, Price, Price2, GG, "
    "Unit, Manufacturer) VALUES "
    "(1, 'P001', '衬衫甲', '长袖', '01010101', 'T1', 'csj', 30, 28, '大', '件', '示例供应商'), "
    "(2, 'P002', '上衣乙', '上衣', '0101', 'T2', 'syy', 50, 45, '中', '件', NULL), "
    "(3, 'P003', '鞋丙', '鞋', '02', 'T3', 'xb', 80, NULL, '42', '双', NULL), "
    "(4, 'P004', '无类丁', NULL, '', NULL, 'wld', 5, NULL, NULL, '个', NULL), "
    "(5, 'P005', '空码戊', '服装', '01', '', 'kmw', 6, NULL, NULL, '个', NULL), "
    "(6, 'P006', 'O''Brien茶', '杂项', '0''', 'A''1', 'obc', 7, NULL, NULL, '盒', NULL), "
    "(7, 'P007', '负库存己', '鞋', '02', 'T7', 'fkcj', 8, NULL, NULL, '双', NULL), "
    "(8, 'P008', '零库存庚', '鞋', '02', 'T8', 'lkcg', 9, NULL, NULL, '双', NULL);"
    "INSERT INTO T_Store (IID, Ck, PID, Ph, TM, Amount) VALUES "
    "(1, '店甲', 'P001', '批1', 'T1', 1), (2, '店甲', 'P001', '批2', 't1', 2), (3, '店乙', 'P001', '', 'T1', 3), "
    "(4, '店甲', 'P002', '', 'T2', 2.5), (5, '店甲', 'P007', '', 'T7', -2), (6, '店甲', 'P008', '', 'T8', 0), "
    "(7, '店甲', 'X', '', '', 5), (8, '店甲', 'Y', '', NULL, 4), (9, '店甲', 'P006', '', 'A''1', 4)";

// Rows hidden by the filter are not counted, so the list is what the user sees, in the order
// shown.
QStringList shownCodes(w_barcode_print* w)
{
    QStringList out;
    for (int r = 1; r <= w->dw_product->rowCount(); ++r)
        out << w->dw_product->getItemString(r, QStringLiteral("productid"));
    return out;
}

// Gives the shown rows as one text, such as "P001=6 P002=3", so that a test compares codes and
// copies in one step. A null amount appears as "~" and cannot be mistaken for 0.
QString copies(w_barcode_print* w)
{
    QStringList out;
    for (int r = 1; r <= w->dw_product->rowCount(); ++r) {
        const Value v = w->dw_product->getItem(r, QStringLiteral("amount"));
        out << w->dw_product->getItemString(r, QStringLiteral("productid")) + u'='
                + (v.isNull() ? QStringLiteral("~") : QString::number(v.toLong()));
    }
    out.sort(); // a cleared filter puts the rows it hid last
    return out.join(u' ');
}

// The tree item whose data is code (0 for none), expanding its way there.
long itemOf(rt::TreeView* tv, const QString& code)
{
    // A breadth-first search that enters an item only if its data is a prefix of code. The root's
    // data is empty and fits any code: 01010101 is reached by way of 01, 0101 and 010101, and 02
    // is never expanded.
    QList<long> todo = {tv->findItem(rt::TreeNavigation::RootTreeItem, 0)};
    while (!todo.isEmpty()) {
        const long h = todo.takeFirst();
        rt::TreeViewItem item;
        // An empty tree gives no root handle, and the search then ends with 0.
        if (h <= 0 || tv->getItem(h, item) != 1)
            continue;
        if (item.data.toString() == code)
            return h;
        if (code.startsWith(item.data.toString())) {
            // The item is expanded before its children are listed, so that children added on
            // expanding are found too.
            tv->expandItem(h);
            for (long c = tv->findItem(rt::TreeNavigation::ChildTreeItem, h); c > 0;
                 c = tv->findItem(rt::TreeNavigation::NextTreeItem, c))
                todo << c;
        }
    }
    return 0;
}

// Lists direct children only, in the order of the tree; a handle of 0 or less ends the chain.
QStringList childLabels(rt::TreeView* tv, long h)
{
    QStringList out;
    for (long c = tv->findItem(rt::TreeNavigation::ChildTreeItem, h); c > 0;
         c = tv->findItem(rt::TreeNavigation::NextTreeItem, c))
        out << tv->label(c);
    return out;
}

// Picks the template iid in the next template picker (0: cancels it).
void pick(int iid)
{
    // Call this before the click that opens the picker: the click does not return until the picker
    // has closed, and the waiting timer is what closes it.
    devtest::whenModal<w_bill_style>([iid](w_bill_style* p) {
        if (iid == 0) {
            p->cb_cancel->triggerClicked();
            return;
        }
        // The row is looked up by its iid and not by position, so the order of the templates does
        // not matter. The iid has to be one the picker lists.
        const int row = p->dw_style->find(QStringLiteral("iid = %1").arg(iid), 1, p->dw_style->rowCount());
        p->dw_style->setRow(row);
        p->cb_ok->triggerClicked();
    });
}

// Prints from the next preview (noting that it opened).
void printFromPreview(bool* opened)
{
    // The flag is written when the preview comes up, so it has to outlive the click that prints.
    // If no preview opens it stays as it was, which is how printRun() sees that a run was stopped.
    devtest::whenModal<w_printview>([opened](w_printview* v) {
        *opened = true;
        v->ue_print();
    });
}

// Reads the "Pages:" line of pdfinfo, so "Pages:   6" gives 6. If the tool fails or prints no such
// line, nothing is captured and the result is 0.
int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(QString::fromUtf8(info.readAllStandardOutput()))
        .captured(1)
        .toInt();
}

// What the scanner reads on each page of a PDF, page by page.
QStringList scanPages(const QString& pdf, const QTemporaryDir& dir)
{
    // Each page becomes one picture, and each picture one entry such as "CODE-128:T1"; a page
    // without a readable code gives an empty entry, so the list still matches the pages. The
    // folder has to be fresh, as any page*.png already in it would be scanned too.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
             dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(120000);
    QStringList out;
    // pdftoppm pads the page numbers to one width, so sorting by name keeps the order of the
    // pages.
    for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QProcess z;
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(f)});
        z.waitForFinished(60000);
        out << QString::fromUtf8(z.readAllStandardOutput()).trimmed();
    }
    return out;
}

} // namespace

// The PDFs of the print runs are gathered in m_out, one file per kind. The tests otherwise share
// nothing but the process globals that cleanup() resets.
class TestWBarcodePrint : public QObject {
    Q_OBJECT
    QTemporaryDir m_out{QDir::tempPath() + QStringLiteral("/labels-XXXXXX")};

    // Opens the window on the fixture and runs script in it.
    void inWindow(Installation& db, const std::function<void(w_barcode_print*)>& script, bool data = true)
    {
        // A check that fails here leaves this helper but not the calling test, whose variables
        // then keep their starting values.
        QVERIFY(db.ok);
        // A test that has loaded its own data passes false: running kData again would put the
        // deleted categories back.
        if (data)
            QVERIFY(devtest::run(db, kData));
        devtest::runDialog<w_barcode_print>(QStringLiteral("w_barcode_print"), script);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Setting TARVO_KEEP_OUTPUT to any text keeps the folder, so the PDFs can be looked at
        // after the run.
        m_out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        QVERIFY(devtest::loadLibraries());
    }
    void cleanup()
    {
        devtest::cancelPending();
        clienttest::resetSession(nullptr);
        // A print run leaves the picked template in this global, and the next test has to start
        // without one.
        gv_styleid = 0;
    }

    // What the window holds when it opens.
    void opens()
    {
        Installation db;
        QStringList items, codes, level1;
        QString standard, width, height, amounts, headings;
        bool rootChildren = false;
        inWindow(db, [&](w_barcode_print* w) {
            // The window's list counts from 1, the copy in items from 0; this matters for the
            // positions checked below.
            for (int i = 1; i <= w->ddlb_type->totalItems(); ++i)
                items << w->ddlb_type->text(i);
            standard = w->ddlb_type->text();
            width = w->em_width->text();
            height = w->em_height->text();
            codes = shownCodes(w);
            amounts = copies(w);
            const long root = w->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
            rt::TreeViewItem item;
            w->tv_1->getItem(root, item);
            rootChildren = item.children;
            level1 = childLabels(w->tv_1, root);
            // The headings are joined in this fixed order with one blank after each. Quotes around
            // a described text are dropped, and the last blank is trimmed before the comparison.
            for (const char* c : {"productid_t", "productname_t", "producttype_t", "gg_t", "tm_t", "size_t", "price_t",
                                  "ys_t", "unit_t", "amount_t"})
                headings +=
                    w->dw_product->describe(QString::fromLatin1(c) + QStringLiteral(".text")).remove('"') + u' ';
        });
        QCOMPARE(items.size(), 24);
        QCOMPARE(items.first(), QStringLiteral("1  EAN13"));
        // Position 9 is the tenth item, so its text has to begin with 10: the number in front must
        // agree with the place in the list.
        QCOMPARE(items.at(9), QStringLiteral("10  Code128B"));
        QCOMPARE(items.at(16), QStringLiteral("17  Inteleave25"));
        QCOMPARE(items.last(), QStringLiteral("24  PDF417"));
        QCOMPARE(standard, QStringLiteral("8  Code128"));
        QCOMPARE(width, QStringLiteral("120"));
        QCOMPARE(height, QStringLiteral("20"));
        QCOMPARE(codes, QStringList({"P001", "P002", "P003", "P004", "P005", "P006", "P007", "P008"}));
        // Every product opens with one copy, also those without stock or without a barcode.
        QCOMPARE(amounts, QStringLiteral("P001=1 P002=1 P003=1 P004=1 P005=1 P006=1 P007=1 P008=1"));
        QVERIFY(rootChildren);
        // The quote in the key 00010' sorts before the digits in 000101 and 000102, which puts 杂项
        // first.
        QCOMPARE(level1, QStringList({"杂项", "服装", "鞋"})); // in key order
        QCOMPARE(headings.trimmed(), QStringLiteral("商品编码 商品名称 商品类别 规格 条码 尺码 单价 颜色 单位 份数"));
    }

    // The category tree: a click shows the category and all below it.
    void tree_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("children");
        // P004 has no category, so the root is the only item under which it shows.
        QTest::newRow("root: every product")
            << "" << QStringList{"P001", "P002", "P003", "P004", "P005", "P006", "P007", "P008"} << true;
        // Matched by the start of the code: P001 has 01010101, P002 has 0101 and P005 has 01
        // itself.
        QTest::newRow("01 and all below") << "01" << QStringList{"P001", "P002", "P005"} << true;
        QTest::newRow("0101") << "0101" << QStringList{"P001", "P002"} << true;
        QTest::newRow("an 8-character code") << "01010101" << QStringList{"P001"} << false;
        // The quote has to reach the filter as part of the code; taken as the end of a quoted text
        // it would break the filter expression.
        QTest::newRow("a code holding a quote") << "0'" << QStringList{"P006"} << false;
        QTest::newRow("02") << "02" << QStringList{"P003", "P007", "P008"} << false;
    }
    void tree()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, shown);
        QFETCH(bool, children);
        Installation db;
        QStringList codes;
        bool hasChildren = false;
        int highlighted = 0;
        inWindow(db, [&](w_barcode_print* w) {
            const long h = itemOf(w->tv_1, code);
            // A failure here leaves the script only. The window is still closed by runDialog(),
            // and the comparisons after it fail on the empty list.
            QVERIFY(h > 0);
            rt::TreeViewItem item;
            w->tv_1->getItem(h, item);
            hasChildren = item.children;
            // The handler is called with the item's handle, so no mouse position has to be worked
            // out.
            w->tv_1->onClicked(h);
            codes = shownCodes(w);
            for (int r = 1; r <= w->dw_product->rowCount(); ++r)
                if (w->dw_product->isSelected(r))
                    highlighted = highlighted * 10 + r;
        });
        QCOMPARE(codes, shown);
        QCOMPARE(hasChildren, children);
        QCOMPARE(highlighted, 1);
    }

    // Expanding, collapsing and expanding again adds nothing twice; an
    // empty dictionary leaves the root alone, which shows every product.
    void treeEdges()
    {
        {
            // The inner block ends this installation before the second one is set up.
            Installation db;
            QStringList first, again;
            inWindow(db, [&](w_barcode_print* w) {
                const long h = itemOf(w->tv_1, QStringLiteral("01"));
                w->tv_1->expandItem(h);
                first = childLabels(w->tv_1, h);
                w->tv_1->collapseItem(h);
                w->tv_1->expandItem(h);
                again = childLabels(w->tv_1, h);
            });
            // Just the direct child is expected: 衬衫 lies one level further down, under 上衣.
            QCOMPARE(first, QStringList{"上衣"});
            QCOMPARE(again, first);
        }
        Installation db;
        QVERIFY(db.ok);
        // kData ends without a semicolon, so the added statement brings its own. The delete comes
        // last, after kData has put the categories in.
        QVERIFY(devtest::run(
            db, QString::fromUtf8(kData) + QStringLiteral(";DELETE FROM T_Sys_Dict WHERE DictName = '商品类别'")));
        bool children = true;
        int items = 0, shown = 0;
        inWindow(
            db,
            [&](w_barcode_print* w) {
                const long root = w->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
                rt::TreeViewItem item;
                w->tv_1->getItem(root, item);
                children = item.children;
                items = w->tv_1->totalItems();
                w->tv_1->onClicked(root);
                shown = w->dw_product->rowCount();
            },
            false);
        QVERIFY(!children);
        QCOMPARE(items, 1);
        // With no categories left the products still have their type codes, and a click on the
        // root has to show all eight.
        QCOMPARE(shown, 8);
    }

    // The search moves to the first shown match: code and name as typed,
    // pinyin code without regard to case; a quote is a character; % a
    // wildcard; no match leaves the row as it was.
    void search_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("by code") << ""
                                 << "P003"
                                 << "P003";
        QTest::newRow("by name") << ""
                                 << "上衣"
                                 << "P002";
        // P008 has the pinyin code lkcg, so the capitals LKC find it, and the start of the code is
        // enough.
        QTest::newRow("capitals find the pinyin code") << ""
                                                       << "LKC"
                                                       << "P008";
        // In the cases where nothing is found the expected code is P001, the row the window opened
        // on.
        QTest::newRow("code as typed: lower case finds nothing") << ""
                                                                 << "p003"
                                                                 << "P001";
        QTest::newRow("an apostrophe") << ""
                                       << "O'B"
                                       << "P006";
        // If the typed quotes ended the text in the search expression, the added condition would
        // hold for any row. Taken as characters they match nothing.
        QTest::newRow("a quote widens nothing") << ""
                                                << "' OR '1'='1"
                                                << "P001";
        QTest::newRow("% stays a wildcard") << ""
                                            << "P%7"
                                            << "P007";
        QTest::newRow("empty: the first shown row") << "02"
                                                    << ""
                                                    << "P003";
        // 上衣 would find P002, but category 02 hides that product, so the row stays on P003, the
        // first one shown.
        QTest::newRow("only the shown rows") << "02"
                                             << "上衣"
                                             << "P003";
    }
    void search()
    {
        QFETCH(QString, category);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        Installation db;
        QString at;
        inWindow(db, [&](w_barcode_print* w) {
            // The category is clicked before the search, since it decides which rows can be found.
            if (!category.isEmpty())
                w->tv_1->onClicked(itemOf(w->tv_1, category));
            w->sle_find->setText(typed);
            // The search is started by the Return key; setting the text is not enough.
            QTest::keyClick(w->sle_find, Qt::Key_Return);
            const int row = w->dw_product->getRow();
            // With no current row the code stays empty, which matches none of the expected values.
            at = row > 0 ? w->dw_product->getItemString(row, QStringLiteral("productid")) : QString();
        });
        QCOMPARE(at, found);
    }

    // A header sorts ascending, the same header again descending, then
    // ascending; another header ascending; the highlighted row stays.
    void sorting()
    {
        Installation db;
        QStringList orders;
        inWindow(db, [&](w_barcode_print* w) {
            auto click = [&](const QString& header) {
                // The third argument is the row and the fourth the name of the object clicked. Row
                // 0 with a name ending in "_t" stands for a click on a heading.
                w->dw_product->triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(0), Value(header)});
                orders << shownCodes(w).mid(0, 3).join(u',');
            };
            click(QStringLiteral("productname_t"));
            click(QStringLiteral("productname_t"));
            click(QStringLiteral("productname_t"));
            click(QStringLiteral("price_t"));
            // A click on a data row must move the highlight to row 3 and take it off row 1. The
            // outcome is kept as "1" or "0" in the same list as the orders.
            w->dw_product->triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(3), Value("tm")});
            orders << QString::number(w->dw_product->isSelected(3) && !w->dw_product->isSelected(1));
        });
        // 上衣乙 < 无类丁 < … in the runtime's text order; price 5, 6, 7 first.
        QCOMPARE(orders.size(), 5);
        // The first and third order must agree and the second differ, which proves the change of
        // direction without fixing how Chinese names compare.
        QCOMPARE(orders.at(0), orders.at(2));
        QVERIFY(orders.at(0) != orders.at(1));
        // Prices 5, 6 and 7 belong to P004, P005 and P006. A new heading starts ascending again,
        // whatever direction the last one had.
        QCOMPARE(orders.at(3), QStringLiteral("P004,P005,P006"));
        QCOMPARE(orders.at(4), QStringLiteral("1"));
    }

    // Copies from the stock: every store and batch of the barcode summed
    // (letter case aside), rounded half away from zero; then only products
    // with copies show.
    void stockCopies_data()
    {
        QTest::addColumn<QString>("category"); // chosen before
        QTest::addColumn<QString>("copiesAfter");
        QTest::newRow("all products")
            << ""
            << "P001=6 P002=3 P006=4"; // T1 1+2+3, T2 2.5, A'1 4; 0, -2, no stock, null and empty hidden
        // Just the shown rows P003, P007 and P008 take their stock (0, -2 and 0), and they then
        // drop out. The five products outside the category keep the one copy they had and now
        // show, as the new filter goes by copies and no longer by category.
        QTest::newRow("a category chosen before: the others keep theirs") << "02"
                                                                          << "P001=1 P002=1 P004=1 P005=1 P006=1";
    }
    void stockCopies()
    {
        QFETCH(QString, category);
        QFETCH(QString, copiesAfter);
        Installation db;
        QString after, hidden, byName, none;
        inWindow(db, [&](w_barcode_print* w) {
            if (!category.isEmpty())
                w->tv_1->onClicked(itemOf(w->tv_1, category));
            w->cb_kc->triggerClicked();
            after = copies(w);
            // Clearing the filter brings back the rows without copies, so their amounts can be
            // read as well.
            w->dw_product->setFilter(QString());
            w->dw_product->filter();
            hidden = copies(w);
            // The stock button is clicked once more so that cb_pm starts from a filtered grid: it
            // has to set the hidden rows back to one copy too and show them again.
            w->cb_kc->triggerClicked();
            w->cb_pm->triggerClicked();
            byName = copies(w);
            w->cb_3->triggerClicked();
            none = copies(w);
        });
        QCOMPARE(after, copiesAfter);
        // Rows that are hidden still hold their result: P007 keeps -2, and products without stock
        // or without a barcode get 0, not null. P001 sums 1 + 2 + 3, where the 2 is stored under
        // "t1".
        if (category.isEmpty())
            QCOMPARE(hidden, QStringLiteral("P001=6 P002=3 P003=0 P004=0 P005=0 P006=4 P007=-2 P008=0"));
        QCOMPARE(byName, QStringLiteral("P001=1 P002=1 P003=1 P004=1 P005=1 P006=1 P007=1 P008=1"));
        // All eight rows still show with 0 copies, so cb_3 clears the amounts without hiding
        // anything, unlike the stock button.
        QCOMPARE(none, QStringLiteral("P001=0 P002=0 P003=0 P004=0 P005=0 P006=0 P007=0 P008=0"));
    }

    // A stock quantity rounds half away from zero to whole copies, whatever
    // form the engine gives the sum in.
    void stockRounding_data()
    {
        QTest::addColumn<Value>("quantity");
        QTest::addColumn<Value>("copies");
        QTest::newRow("2.5 decimal") << Value(*rt::Decimal::parse(QStringLiteral("2.5"))) << Value(3);
        QTest::newRow("2.5 binary") << Value(2.5) << Value(3);
        QTest::newRow("a binary sum just below 2.5") << Value(1.1 + 1.3999999999999999) << Value(3);
        QTest::newRow("2.4") << Value(2.4) << Value(2);
        // Away from zero also holds below zero: -2.5 gives -3, not -2.
        QTest::newRow("-2.5") << Value(-2.5) << Value(-3);
        QTest::newRow("whole") << Value(7) << Value(7);
        // A missing quantity stays null and does not become 0.
        QTest::newRow("no quantity") << Value() << Value();
    }
    void stockRounding()
    {
        QFETCH(Value, quantity);
        QFETCH(Value, copies);
        const Value got = w_barcode_print::copiesOfStock(quantity);
        // The null state is compared first; the numbers are looked at only when copies are
        // expected.
        QCOMPARE(got.isNull(), copies.isNull());
        if (!copies.isNull())
            QCOMPARE(got.toLong(), copies.toLong());
    }

    // Label design: the picker (kind "11"), then the designer on the chosen
    // template by its name; a cancelled picker opens nothing.
    void design()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        QStringList kinds;
        bool designer = false;
        devtest::runDialog<w_barcode_print>(QStringLiteral("w_barcode_print"), [&](w_barcode_print* w) {
            // This first picker notes its kind and is cancelled, so nothing may open after it.
            // pick() notes nothing, which is why one entry is expected in kinds.
            devtest::whenModal<w_bill_style>([&kinds](w_bill_style* p) {
                kinds << p->is_billtype;
                p->cb_cancel->triggerClicked();
            });
            w->cb_1->triggerClicked();
            // The second wait is set up after the first click has returned; set up earlier, it
            // could act on the first picker.
            pick(5);
            w->cb_1->triggerClicked();
            // Looked up while the label window is still open, as the script ends with that window
            // being closed.
            designer = rt::Session::instance().findOpenWindow(QStringLiteral("w_edit")) != nullptr;
        });
        QCOMPARE(kinds, QStringList{"11"});
        // The designer belongs to a later library: opened when it is there,
        // else its absence is named, once.
        if (!designer) {
            QCOMPARE(dialogs.messages().texts().size(), 1);
            QVERIFY(dialogs.messages().texts().first().contains(QStringLiteral("w_edit")));
        }
    }

    // A print run: the template picked (kind "11"), the labels of the shown
    // rows by their copies, one picture per barcode, the preview and the
    // job; or what stops it before anything prints.
    void printRun_data()
    {
        // kind selects the set-up in printRun() and also names the PDF, so the runs do not
        // overwrite one another. Rows with previewed false are those that must stop before the
        // preview.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("labels"); // pname of each label row
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("previewed");
        // The labels follow the rows of the grid, with the copies of one product next to each
        // other.
        const QStringList six = {"衬衫甲", "衬衫甲", "上衣乙", "鞋丙", "鞋丙", "鞋丙"};
        QTest::newRow("row 5: 2, 1 and 3 copies") << "print" << six << "" << true;
        QTest::newRow("a cancelled picker keeps the last template") << "again" << six << "" << true;
        QTest::newRow("cancelled before any: the built-in label") << "builtin" << six << "" << true;
        QTest::newRow("a barcode that names no file: its labels without a picture, named after the run")
            << "slash" << six << "条码含有不能用作文件名的字符（\\ / :），这些标签没有条码图片：\nP002 a/b" << true;
        // T1 is not a number, so it cannot be an EAN13. The run stops at P001, the first row with
        // copies, and prints no label at all.
        QTest::newRow("a text the standard refuses")
            << "ean13" << QStringList{} << "条码打印没有成功：P001\n条码不能按所选条码标准编码：T1" << false;
        QTest::newRow("label printer not installed")
            << "absent" << QStringList{} << "条码打印机没有安装，没有打印：没有这台打印机" << false;
        QTest::newRow("printer set-up cancelled") << "setup" << QStringList{} << "" << false;
    }
    void printRun()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, labels);
        QFETCH(QString, said);
        QFETCH(bool, previewed);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(devtest::run(db, kData));
        // Changed after the data is in and before the window opens, since the window reads the
        // products on opening. The text a/b cannot name a file.
        if (kind == u"slash")
            QVERIFY(db.exec(QStringLiteral("UPDATE T_Product SET TM = 'a/b' WHERE ProductID = 'P002'")));
        // Replaces the whole settings file, so the usual settings are written again in front of
        // the added section.
        if (kind == u"absent")
            QVERIFY(db.folder.writeFile(QStringLiteral("System.ini"),
                                        QByteArray(clienttest::kLocalIni)
                                            + "[Print]\r\nBarCodePrinter=没有这台打印机\r\n"));
        tarvo::test::ScriptedDialogs dialogs;
        // The answer 0 cancels the printer set-up dialog. It has to be laid down before the click
        // that brings the dialog up.
        if (kind == u"setup")
            dialogs.answerPrinterSetup(0);
        const QString pdf = m_out.filePath(kind + QStringLiteral(".pdf"));
        QStringList rows;
        bool opened = false;
        QStringList pictures;
        devtest::runDialog<w_barcode_print>(QStringLiteral("w_barcode_print"), [&](w_barcode_print* w) {
            const QHash<QString, int> want = {{"P001", 2}, {"P002", 1}, {"P003", 3}};
            // Products not in want are set to 0 copies, as the window opens with one copy for each
            // and they would print too.
            for (int r = 1; r <= w->dw_product->rowCount(); ++r)
                w->dw_product->setItem(r, QStringLiteral("amount"),
                                       Value(want.value(w->dw_product->getItemString(r, "productid"), 0)));
            if (kind == u"ean13")
                w->ddlb_type->selectItem(1);
            // Print output goes to this file while the object lives, that is, until the script
            // ends.
            rt::PrintFileScope toFile(pdf);
            // Prints once with template 5, then removes the file and clears gv_styleid. Whatever
            // is found afterwards, the PDF and the 5, can then only come from the second run,
            // whose picker is cancelled.
            if (kind == u"again") {
                pick(5);
                bool first = false;
                printFromPreview(&first);
                w->cb_print->triggerClicked();
                QVERIFY(first);
                QFile::remove(pdf);
                gv_styleid = 0;
                pick(0);
            } else if (kind == u"builtin") {
                // 77 is a marker: the run has to fall back on the built-in label and leave this
                // number as it is.
                gv_styleid = 77;
                pick(0);
            } else {
                pick(5);
            }
            // The waits for picker and preview can stand side by side, as each looks for its own
            // window class. If the run stops early the preview's wait is left over, and cleanup()
            // drops it.
            printFromPreview(&opened);
            w->cb_print->triggerClicked();
            // The label rows are read here because dw_print belongs to the window, which is closed
            // after the script.
            for (int r = 1; r <= w->dw_print->rowCount(); ++r)
                rows << w->dw_print->getItemString(r, QStringLiteral("pname"));
            pictures = QDir(db.folder.filePath(QStringLiteral("BarCode"))).entryList(QDir::Files);
        });
        QCOMPARE(dialogs.messages().texts().size(), said.isEmpty() ? 0 : 1);
        if (!said.isEmpty())
            QVERIFY2(dialogs.messages().texts().first().startsWith(said),
                     qPrintable(dialogs.messages().texts().first()));
        QCOMPARE(opened, previewed);
        // A PDF must exist exactly when a preview was expected: a stopped run may not leave a file
        // behind.
        QCOMPARE(QFile::exists(pdf), previewed);
        if (!previewed) {
            // A cancelled set-up shows no message, so the count is what proves that the dialog
            // came up at all.
            if (kind == u"setup")
                QCOMPARE(dialogs.printerSetups(), 1);
            return;
        }
        QCOMPARE(rows, labels);
        if (kind == u"slash") {
            // T2.bmp is missing because P002 now has the text a/b; the other two pictures are made
            // as usual.
            QCOMPARE(pictures, QStringList({"T1.bmp", "T3.bmp"}));
            return;
        }
        QCOMPARE(pictures, QStringList({"T1.bmp", "T2.bmp", "T3.bmp"}));
        if (kind == u"builtin") {
            QCOMPARE(gv_styleid, 77); // left alone
            // The skip comes after the checks that need no outside tool, so those count on any
            // machine.
            if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
                QSKIP("poppler-utils are not installed");
            // The number of pages is left open for the built-in label; with template 5 it is
            // checked exactly.
            QVERIFY(pdfPages(pdf) >= 1);
            QVERIFY(tarvo::test::pdfText(pdf).contains(QStringLiteral("衬衫甲")));
            return;
        }
        QCOMPARE(gv_styleid, 5);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("poppler-utils are not installed");
        // Template 5 puts one label on a page: 2 + 1 + 3 copies make six pages.
        QCOMPARE(pdfPages(pdf), 6);
        const QString text = tarvo::test::pdfText(pdf);
        // The first three are product names; 零售价 is in none of the product data, so it must come
        // from the template's own text.
        for (const char* name : {"衬衫甲", "上衣乙", "鞋丙", "零售价"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), qPrintable(text));
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg is not installed");
        QTemporaryDir dir;
        // Reading the codes off the rendered pages checks the whole way from grid to paper: the
        // right picture, on the right label, in the right order.
        QCOMPARE(
            scanPages(pdf, dir),
            QStringList({"CODE-128:T1", "CODE-128:T1", "CODE-128:T2", "CODE-128:T3", "CODE-128:T3", "CODE-128:T3"}));
    }

    // To the machine's PDF queue named by "BarCodePrinter": 2, 1 and 3
    // copies on the shipped template; the scanner reads the six codes off
    // the queue's file. (The queue distils through PostScript, which keeps
    // the text as glyphs only: printRun reads the names in the same job's
    // file.)
    void toCupsQueue()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
            QSKIP("zbarimg or CUPS is not installed");
        QProcess lp;
        // Asks for the state of the queue called PDF; a machine without it skips the test.
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        lp.waitForFinished(10000);
        if (!QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        Installation db(QString::fromLatin1(clienttest::kLocalIni)
                        + QStringLiteral("[Print]\r\nBarCodePrinter=PDF\r\n"));
        QVERIFY(db.ok);
        QVERIFY(devtest::run(db, kData));
        // Must be created before the print starts, so that files already in the queue's folder do
        // not count as new.
        const tarvo::test::PdfQueueWatch watch;
        tarvo::test::ScriptedDialogs dialogs;
        bool opened = false;
        devtest::runDialog<w_barcode_print>(QStringLiteral("w_barcode_print"), [&](w_barcode_print* w) {
            const QHash<QString, int> want = {{"P001", 2}, {"P002", 1}, {"P003", 3}};
            for (int r = 1; r <= w->dw_product->rowCount(); ++r)
                w->dw_product->setItem(r, QStringLiteral("amount"),
                                       Value(want.value(w->dw_product->getItemString(r, "productid"), 0)));
            pick(5);
            printFromPreview(&opened);
            w->cb_print->triggerClicked();
        });
        QVERIFY(opened);
        // With a printer named in the settings the set-up dialog must not appear.
        QCOMPARE(dialogs.printerSetups(), 0);
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        const QStringList want = {"CODE-128:T1", "CODE-128:T1", "CODE-128:T2",
                                  "CODE-128:T3", "CODE-128:T3", "CODE-128:T3"};
        // Other tests' jobs may land beside this one: the job is the new file
        // of six pages whose codes scan as printed.
        const tarvo::test::QueuedPdf mine = watch.firstMatching([&](const tarvo::test::QueuedPdf& q) {
            QTemporaryDir dir;
            // The page count is compared first, which spares rendering and scanning files that
            // cannot be the job. Each candidate gets its own folder, so pages of one are never
            // scanned as another's.
            return q.pages == 6 && scanPages(q.path, dir) == want;
        });
        QVERIFY2(!mine.path.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
        // m_out is normally removed at the end, so the copy is made only when the output is to be
        // kept.
        if (!qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"))
            QFile::copy(mine.path, m_out.filePath(QStringLiteral("cups.pdf")));
    }

    // The window on the demo firm, as a user sees it (TARVO_SCREENS names
    // the folder of the picture).
    void demoScreen()
    {
        Installation db;
        QVERIFY(db.ok);
        // Replaces the installation's database before the window opens; kData is not loaded here,
        // so no exact products can be expected.
        QVERIFY(tarvo::test::freshDatabase(db.folder.filePath(QStringLiteral("Database/Database.mdb")), true));
        QImage shot;
        int rows = 0;
        devtest::runDialog<w_barcode_print>(QStringLiteral("w_barcode_print"), [&](w_barcode_print* w) {
            const long root = w->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
            // Opens the first category so that the picture shows more than one level of the tree.
            w->tv_1->expandItem(w->tv_1->findItem(rt::TreeNavigation::ChildTreeItem, root));
            rows = w->dw_product->rowCount();
            // Lets the expanded tree be laid out and painted before the window is grabbed.
            QApplication::processEvents();
            shot = w->grab().toImage();
        });
        QVERIFY(rows > 0);
        QVERIFY(!shot.isNull());
        // The checks above run in any case; the picture is written only when TARVO_SCREENS names a
        // folder.
        if (!qEnvironmentVariableIsEmpty("TARVO_SCREENS"))
            shot.save(qEnvironmentVariable("TARVO_SCREENS") + QStringLiteral("/w_barcode_print.png"));
    }
};

QTEST_MAIN(TestWBarcodePrint)
#include "test_w_barcode_print.moc"
