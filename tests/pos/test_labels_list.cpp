// The networked label window's list over a chain's database: one row per
// product or per colour and size, the shop's stock of each row, the copies
// set from it, the search by code, name or pinyin, the heading sort.

#include "business/templates/w_bill_style.h"
#include "client/globals.h"
#include "frame/f_width.h"
#include "pos/labels/w_barcode_print.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/treeview.h"
#include "tests/business/devices/devices_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"

#include <QTimer>
#include <QtTest>
#include <algorithm>

using namespace postest;

namespace {

// The designer's stand-in: keeps the name it is opened with and closes.
class DesignerStandIn : public rt::ResponseWindow {
public:
    static QStringList& opened()
    {
        static QStringList names;
        return names;
    }
    void open() override
    {
        opened() << rt::message().stringParm.toString();
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }
};

// Phones in two colours and sizes (stock of one split over two stores, with
// a fraction), a product with its own barcode, one without, a quote in a
// name; and shop 2's look-alike.
bool seedLabels(rt::Transaction& t)
{
    return run(t,
               "INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Spell, GG, Unit, Price, TM) VALUES "
               "(601, '1', 'P7', '手机', 'SJ', '', '台', 1000, 'T7'), (602, '1', 'P8', '充电器', 'CDQ', '', '个', 50, "
               "'T8'), (603, '1', 'P9', 'O''Neil 机', 'ONJ', '', '个', 9, NULL), "
               "(604, '2', 'P7', 'S2', 'S2', '', '台', 1, 'S2')")
        && run(t,
               "INSERT INTO T_Product_Size (RegID, ProductID, ProductName, Ys, Size, TM, SortID) VALUES "
               "('1', 'P7', '手机', '黑', '64G', 'T7B', 2), ('1', 'P7', '手机', '白', '128G', NULL, 1), "
               "('2', 'P7', 'S2', '红', 'S2', 'S2', 1)")
        && run(t,
               // When each came in: the phones in two deliveries, the charger once.
               "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, GG, Ys, Size, Ph, Amount, NDate) VALUES "
               "(611, '1', '门店', 'P7', '手机', '', '黑', '64G', 'A1', 2.5, '2026-11-20 09:30:00'), "
               "(612, '1', '仓库', 'P7', '手机', '', '黑', '64G', 'A2', 1, '2026-12-01 14:05:00'), "
               "(613, '1', '门店', 'P7', '手机', '', '白', '128G', 'A3', 0, NULL), "
               "(614, '1', '门店', 'P8', '充电器', '', '', '', '', 2.4, '2026-11-02 08:00:00'), "
               "(615, '2', '门店', 'P8', 'S2', '', '', '', '', 99, '2026-12-09 10:00:00')");
}

QStringList shownRows(rt::DataWindow* dw, const char* extra = "kc")
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r) {
        QStringList cells;
        for (const char* c : {"productid", "ys", "size", "tm", extra})
            cells << tmpltest::cell(dw->getItem(r, QString::fromLatin1(c)));
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class TestLabelsList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(seedLabels(db()));
        QCOMPARE(db().commit(), 0);
    }
    void cleanup() { fx.tearDown(); }

    void opensWithItsControls();
    void listAndCopies();
    void listByCodeSizeAndColour();
    void closingKeepsTheWidths();
    void designerTemplateIsTheCurrentOne_data();
    void designerTemplateIsTheCurrentOne();
    void labelTemplateShipped();
    void categoriesOfTheShop_data();
    void categoriesOfTheShop();
    void searchAndSort_data();
    void searchAndSort();

private:
    Fixture fx;
};

// What the window shows when it opens: its own defaults, the toolbar row in
// its order, the rest hidden, and the sheet it prints two labels a row.
void TestLabelsList::opensWithItsControls()
{
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        QCOMPARE(w->ddlb_type->text(), QStringLiteral("8  Code128"));
        QCOMPARE(w->em_width->text(), QStringLiteral("80"));
        QCOMPARE(w->em_height->text(), QStringLiteral("20"));
        QList<QWidget*> row;
        for (QWidget* c : w->client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->isHidden() && c != w->gb_1 && w->gb_1->geometry().contains(c->geometry().center()))
                row << c;
        std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        QStringList names;
        for (QWidget* c : row)
            names << c->objectName();
        QCOMPARE(names,
                 (QStringList{"st_1", "sle_find", "pb_find", "cb_pm", "cb_kc", "cb_3", "cb_4", "cb_1", "st_2",
                              "ddlb_type", "st_3", "em_width", "st_4", "em_height"}));
        QCOMPARE(w->cb_print->objectName(), QStringLiteral("cb_4"));
        QCOMPARE(w->cb_print->text(), QStringLiteral("打印条码"));
        for (const char* name :
             {"dw_kc", "ole_tm", "dw_print2", "dw_print", "dw_size", "dw_prod", "dw_type2", "dw_type"}) {
            QWidget* c = w->client()->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
            QVERIFY2(c && c->isHidden(), name);
        }
        QVERIFY(w->tv_1->isVisible() && w->dw_product->isVisible());
        QCOMPARE(w->dw_print2->dataStore().columnCount(), 42);
        QCOMPARE(w->dw_print->dataStore().columnCount(), 21);
    });
}

void TestLabelsList::listAndCopies()
{
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        w->ue_refresh();
        // The fixture's shirt and trousers: dimensions their stock rows lack.
        QCOMPARE(
            shownRows(w->dw_product),
            (QStringList{"P1|红|M||0", "P2|||P2|0", "P7|白|128G||0", "P7|黑|64G|T7B|3.5", "P8|||T8|2.4", "P9|||P9|0"}));
        w->cb_pm->triggerClicked();
        QCOMPARE(shownRows(w->dw_product, "amount").last(), QStringLiteral("P9|||P9|1"));
        w->cb_kc->triggerClicked();
        QVERIFY(rettest::screen(w, "pos_w_barcode_print"));
        QCOMPARE(shownRows(w->dw_product, "amount"), (QStringList{"P7|黑|64G|T7B|4", "P8|||T8|2"}));
        w->cb_3->triggerClicked();
        QCOMPARE(w->dw_product->rowCount(), 6);
        for (int r = 1; r <= w->dw_product->rowCount(); ++r)
            QCOMPARE(w->dw_product->getItem(r, QStringLiteral("amount")).toLong(), 0);
        // What the cashier reads: no copies on any row, and the date column
        // at 1900-01-01 00:00 on every row, whatever the stock rows say.
        w->dw_product->setRow(0);
        QCOMPARE(rettest::shownTexts(w->dw_product->dataStore(), "amount"), QStringList(6, QStringLiteral("0")));
        QCOMPARE(rettest::shownTexts(w->dw_product->dataStore(), "ndate"),
                 QStringList(6, QStringLiteral("1900-01-01 00:00")));
    });
}

// The list stands in the order of code, then size, then colour, not in the
// order of the variants.
void TestLabelsList::listByCodeSizeAndColour()
{
    QVERIFY(run(db(),
                "INSERT INTO T_Product_Size (RegID, ProductID, ProductName, Ys, Size, TM, SortID) VALUES "
                "('1', 'P7', '手机', '红', '128G', 'T7R', 0)"));
    QCOMPARE(db().commit(), 0);
    QStringList shown;
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        QTRY_VERIFY(w->dw_product->rowCount() > 0); // the list the opening posted
        shown = shownRows(w->dw_product);
    });
    QCOMPARE(shown,
             (QStringList{"P1|红|M||0", "P2|||P2|0", "P7|白|128G||0", "P7|红|128G|T7R|0", "P7|黑|64G|T7B|3.5",
                          "P8|||T8|2.4", "P9|||P9|0"}));
}

// The product list's column widths, as the user left them, are kept for
// the next time when the window closes.
void TestLabelsList::closingKeepsTheWidths()
{
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        w->dw_product->modify(QStringLiteral("productname.width=777 tm.width=321"));
    });
    rt::DataStore next;
    QCOMPARE(next.setDataObject(QStringLiteral("pos::dw_barcode_list")), 1);
    QCOMPARE(next.describe(QStringLiteral("productname.width")), QStringLiteral("480"));
    QCOMPARE(f_setwidth(next), 1);
    QCOMPARE(
        (QStringList{next.describe(QStringLiteral("productname.width")), next.describe(QStringLiteral("tm.width"))}),
        (QStringList{"777", "321"}));
}

void TestLabelsList::designerTemplateIsTheCurrentOne_data()
{
    QTest::addColumn<bool>("chosen"); // the picker's answer: the shop's label, or cancelled
    QTest::newRow("chosen") << true;
    QTest::newRow("picker cancelled") << false;
}

// 标签设计 chooses the template of the next run, which becomes the current
// template, and opens it in the designer; a cancelled picker changes neither.
void TestLabelsList::designerTemplateIsTheCurrentOne()
{
    QFETCH(bool, chosen);
    if (!rt::ClassRegistry::global().findClass(QStringLiteral("w_edit"))) {
        rt::ClassEntry e;
        e.name = QStringLiteral("w_edit");
        e.library = QStringLiteral("tests");
        e.openMode = rt::OpenMode::NewInstance;
        e.factory = [] { return static_cast<QObject*>(new DesignerStandIn); };
        rt::ClassRegistry::global().addClass(e);
    }
    DesignerStandIn::opened().clear();
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, DwSyntax, BillType) SELECT 9931, '1', "
                "StyleName, 'S1标签', DwSyntax, BillType FROM T_Bill_Style WHERE IID = 9930"));
    QCOMPARE(db().commit(), 0);
    gv_styleid = 77;
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        devtest::whenModal<w_bill_style>([chosen](w_bill_style* p) {
            if (!chosen) {
                p->cb_cancel->triggerClicked();
                return;
            }
            p->dw_style->setRow(p->dw_style->find(QStringLiteral("iid = 9931"), 1, p->dw_style->rowCount()));
            p->cb_ok->triggerClicked();
        });
        w->cb_1->triggerClicked();
    });
    QCOMPARE(gv_styleid, chosen ? 9931 : 77);
    QCOMPARE(DesignerStandIn::opened(), chosen ? QStringList{"S1标签"} : QStringList{});
    gv_styleid = 0;
}

// The networked labels choose among kind "13": one ships, the built-in label.
void TestLabelsList::labelTemplateShipped()
{
    QCOMPARE(rows(db(),
                  "SELECT n.StyleName, n.ReportDw, n.IsDefault, n.DwSyntax = f.DwSyntax, LENGTH(n.DwSyntax) > 100 "
                  "FROM T_Bill_Style n JOIN T_Bill_Style f ON f.BillType = '11' AND f.StyleName = n.StyleName "
                  "WHERE n.BillType = '13'"),
             QStringLiteral("dw_pos_lable|门店商品标签|1|1|1"));
}

void TestLabelsList::categoriesOfTheShop_data()
{
    QTest::addColumn<QString>("code"); // the category opened; "" the top
    QTest::addColumn<QStringList>("children");
    QTest::newRow("top: two-character codes of the shop") << "" << QStringList{"服装", "数码"};
    QTest::newRow("01") << "01" << QStringList{"上衣"};
    QTest::newRow("0101") << "0101" << QStringList{"衬衫"};
    QTest::newRow("010101: the last but one level") << "010101" << QStringList{"长袖衬衫"};
}

// Categories nest by two characters a level; codes of odd length belong to
// no level, and shop 2's never show.
void TestLabelsList::categoriesOfTheShop()
{
    QFETCH(QString, code);
    QFETCH(QStringList, children);
    QVERIFY(run(
        db(),
        "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
        "('c1', '1', '0002', '商品类别', '01', '服装'), ('c2', '1', '0002', '商品类别', '0101', '上衣'), "
        "('c3', '1', '0002', '商品类别', '010101', '衬衫'), ('c4', '1', '0002', '商品类别', '01010101', '长袖衬衫'), "
        "('c5', '1', '0002', '商品类别', '02', '数码'), ('c6', '1', '0002', '商品类别', '011', '三位'), "
        "('c7', '2', '0002', '商品类别', '03', 'S2类'), ('c8', '2', '0002', '商品类别', '0102', 'S2下')"));
    QCOMPARE(db().commit(), 0);
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        rt::TreeView* tv = w->tv_1;
        long h = tv->findItem(rt::TreeNavigation::RootTreeItem, 0);
        for (qsizetype at = 2; at <= code.size(); at += 2) {
            tv->expandItem(h);
            long c = tv->findItem(rt::TreeNavigation::ChildTreeItem, h);
            rt::TreeViewItem item;
            while (c > 0 && (tv->getItem(c, item) != 1 || item.data.toString() != code.left(at)))
                c = tv->findItem(rt::TreeNavigation::NextTreeItem, c);
            QVERIFY2(c > 0, qPrintable(code.left(at)));
            h = c;
        }
        tv->expandItem(h);
        QStringList labels;
        for (long c = tv->findItem(rt::TreeNavigation::ChildTreeItem, h); c > 0;
             c = tv->findItem(rt::TreeNavigation::NextTreeItem, c))
            labels << tv->label(c);
        QCOMPARE(labels, children);
    });
}

void TestLabelsList::searchAndSort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // the row's code, colour and size
    QTest::newRow("code") << "P8"
                          << "P8||";
    QTest::newRow("name with a quote") << "O'N"
                                       << "P9||";
    QTest::newRow("pinyin in small letters") << "sj"
                                             << "P7|白|128G";
    QTest::newRow("not there") << "XYZ"
                               << "";
}

void TestLabelsList::searchAndSort()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        w->ue_refresh();
        w->dw_product->setRow(1);
        w->sle_find->setText(typed);
        w->pb_find->triggerClicked();
        const int row = w->dw_product->getRow();
        const QString at = found.isEmpty()
            ? QString()
            : QStringList{w->dw_product->getItemString(row, "productid"), w->dw_product->getItemString(row, "ys"),
                          w->dw_product->getItemString(row, "size")}
                  .join(u'|');
        QCOMPARE(at, found);
        if (found.isEmpty())
            QCOMPARE(row, 1);
        // A heading sorts ascending, the same one again descending.
        w->dw_product_clicked(0, QStringLiteral("productid_t"));
        QCOMPARE(w->dw_product->getItemString(1, "productid"), QStringLiteral("P1"));
        w->dw_product_clicked(0, QStringLiteral("productid_t"));
        QCOMPARE(w->dw_product->getItemString(1, "productid"), QStringLiteral("P9"));
    });
}

QTEST_MAIN(TestLabelsList)
#include "test_labels_list.moc"
