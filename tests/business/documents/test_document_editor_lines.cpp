// The editors' shared line entry with the purchase parameters: a code that
// begins with the text, what a miss and a cancelled pick leave, stock rows
// compared exactly, the supplier's last price by batch, and every written
// line with its own defaults.

#include "business/documents/document_editor.h"
#include "business/masterdata/w_product_find.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/stock/stock_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using stocktest::rows;
using stocktest::run;

namespace {

QStringList g_answers, g_parms, g_opened;
QList<ProductPickResult> g_picks; // handed back as the picker's object, before any text answer

class PickerStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        g_parms << rt::message().stringParm.toString();
        g_opened << className();
        if (!g_picks.isEmpty()) {
            const ProductPickResult r = g_picks.takeFirst();
            QTimer::singleShot(0, this, [this, r] { rt::closeWithObject(this, r); });
            return;
        }
        const QString answer = g_answers.isEmpty() ? QString() : g_answers.takeFirst();
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }
};

bizcore::DocumentSpec purchaseLines()
{
    bizcore::DocumentSpec s;
    s.kind = bizcore::DocKind::Purchase;
    s.headTable = QStringLiteral("T_BillIn");
    s.lineTable = QStringLiteral("T_BillInDetail");
    s.headFlag = QStringLiteral("3");
    s.lineFlag = QStringLiteral("4");
    s.lastPriceOption = QStringLiteral("41");
    s.partnerColumn = QStringLiteral("SuppID");
    s.memberLevels = false;
    s.lines = bizcore::LineEntrySpec::purchase();
    s.codeFromStart = true;
    s.navigateLines = true;
    return s;
}

class LinesEditor : public bizcore::DocumentEditor {
public:
    explicit LinesEditor(bizcore::DocumentSpec spec = purchaseLines(), const char* lines = "dw_bill_det")
        : DocumentEditor(std::move(spec), bizcore::EditorLook{})
    {
        dw_det = new rt::DataWindow(client());
        dw_det->setDataObject(QString::fromLatin1(lines));
        dw_det->setEnterAction(rt::DataWindow::EnterAction::NextColumn);
        wireLineEntry();
        loadLookups(nullptr, nullptr, nullptr);
        loadColumnSettings();
    }
    int fu_js() override { return 1; }
    QString lineStore() const override { return store; }
    QString linePartner() const override { return partner; }
    bool lineScanMode() const override { return scan; }
    int lineDefaults(const QString& productId, const QString&) override
    {
        defaults << QStringLiteral("%1:%2").arg(dw_det->getRow()).arg(productId);
        return 1;
    }
    int lineCalc() override
    {
        ++calcs;
        return fu_calc();
    }
    bool lineCalcOn(const QString& column) const override { return calcOn.isEmpty() || calcOn.contains(column); }
    void lineFilled(int row, const QString& st, const QString& productId, const QString& batch,
                    const std::function<rt::Value(const char*)>& product) override
    {
        filled
            << QStringLiteral("%1:%2:%3:%4:%5").arg(row).arg(st, productId, batch, product("productname").toString());
    }
    QString store = QStringLiteral("产品库");
    QString partner = QStringLiteral("S1");
    QStringList defaults, filled, calcOn;
    int calcs = 0;
    bool scan = false;
};

bool setOption(const QString& id, const QString& value)
{
    return rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"), {value, id}) == 0
        && rt::sqlca().commit() == 0;
}

} // namespace

class TestDocumentEditorLines : public QObject {
    Q_OBJECT
    stocktest::Fixture fx;
    LinesEditor* w = nullptr;

    // Enter in the product column of row with the text typed there.
    int enterCode(int row, const QString& text)
    {
        while (w->dw_det->rowCount() < row)
            w->dw_det->insertRow(0);
        w->dw_det->setRow(row);
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setItem(row, QStringLiteral("productid"), text);
        const int r = w->lineKeyEnter();
        QApplication::processEvents();
        return r;
    }
    // A scanning editor with the delivery's or the order's line entry, BC30
    // coloured, one empty line.
    bool scanningEditor(const QString& kind)
    {
        delete w;
        if (!run("UPDATE T_Product SET YS = '红' WHERE ProductID = 'BC30'"))
            return false;
        bizcore::DocumentSpec spec = purchaseLines();
        spec.lines =
            kind == QLatin1String("order") ? bizcore::LineEntrySpec::order() : bizcore::LineEntrySpec::delivery();
        w = new LinesEditor(spec);
        w->scan = true;
        w->show();
        w->dw_det->insertRow(0);
        return true;
    }
    // A code as a scanner types it into the last line's code cell.
    bool scanIntoTheLastLine(const QString& code)
    {
        w->dw_det->setRow(w->dw_det->rowCount());
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setText(code);
        const bool taken = w->dw_det->acceptText() == 1;
        QApplication::processEvents();
        return taken;
    }
    QString line(int row, const char* columns)
    {
        QStringList out;
        for (const QString& c : QString::fromLatin1(columns).split(u','))
            out << stocktest::cell(w->dw_det->getItem(row, c));
        return out.join(u'|');
    }

private slots:
    void initTestCase()
    {
        rt::ClassEntry e;
        e.name = QStringLiteral("w_product_find");
        e.library = QStringLiteral("tests");
        e.kind = rt::ClassKind::Window;
        e.openMode = rt::OpenMode::NewInstance;
        e.factory = [] { return static_cast<QObject*>(new PickerStandIn); };
        rt::ClassRegistry::global().addClass(e);
        e.name = QStringLiteral("w_product_find_standin");
        rt::ClassRegistry::global().addClass(e);
        // After the stand-in, so that it wins over the library's picker.
        QVERIFY(stocktest::loadBizcore());
    }
    void init()
    {
        QVERIFY(fx.setUp());
        g_answers.clear();
        g_parms.clear();
        g_opened.clear();
        g_picks.clear();
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price, Bzs, "
                    "ProductType, Zl) VALUES "
                    "(1, 'GX10', '钢线', 'GX', 'Φ2', '卷', 4, 9, 12, '线材', 1.5),"
                    "(2, 'AGX20', '铝线', 'LX', 'Φ3', '卷', 5, 10, 6, '线材', 2),"
                    "(3, 'BC30', '钢板', 'GB', '2mm', '张', 30, 40, 1, '板材', 8);"
                    "INSERT INTO T_Store (IID, CK, PID, PName, Ph, InPrice, Price, Amount) VALUES "
                    "(1, '产品库二', 'GX10', '钢线', 'B1', 5, 8, 3),"
                    "(2, '产品库', 'BC30', '钢板', 'L1', 31, 41, 2)"));
        w = new LinesEditor;
        w->show();
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        fx.tearDown();
    }

    // A code must begin with the text; name, pinyin and size (规格) need
    // only contain it.
    void searchMatchesCodeFromItsStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("product");
        QTest::newRow("code from start") << "GX1"
                                         << "GX10";
        QTest::newRow("code in middle misses, name not") << "钢板"
                                                         << "BC30";
        QTest::newRow("pinyin in small letters") << "lx"
                                                 << "AGX20";
        QTest::newRow("size") << "2mm"
                              << "BC30";
        QTest::newRow("code in middle only") << "X20"
                                             << "";
        QTest::newRow("quote stays literal") << "G'X"
                                             << "";
    }
    void searchMatchesCodeFromItsStart()
    {
        QFETCH(QString, text);
        QFETCH(QString, product);
        enterCode(1, text);
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productid")), product.isEmpty() ? text : product);
        QCOMPARE(g_parms, QStringList());
    }

    void missClearsTheDescriptionAndKeepsTheRest()
    {
        enterCode(1, QStringLiteral("GX10"));
        QCOMPARE(line(1, "productid,producttype,zl,bzs,bz"), QStringLiteral("GX10|线材|~|12|12"));
        w->dw_det->setItem(1, QStringLiteral("zl"), rt::Value(rt::Decimal(3)));
        QCOMPARE(enterCode(1, QStringLiteral("ZZZ")), 0);
        QCOMPARE(line(1, "productid,productname,gg,ys,unit,ph,amount,inprice,price,billmoney,producttype,zl"),
                 QStringLiteral("ZZZ||||||0|0|0|0|线材|3"));
    }

    void cancelledPickChangesNothing()
    {
        enterCode(1, QStringLiteral("GX10"));
        g_answers = {QString()};
        QCOMPARE(enterCode(1, QStringLiteral("线")), 0);
        QCOMPARE(g_parms, QStringList{QStringLiteral("产品库,线")});
        QCOMPARE(line(1, "productid,productname,inprice,price"), QStringLiteral("线|钢线|4|9"));
    }

    // A stock row of a store whose name only begins with the receiving
    // store's is not counted and gives no price.
    void stockRowsOfTheStoreAndProductOnly()
    {
        QVERIFY(run("INSERT INTO T_Store (IID, CK, PID, PName, Ph, InPrice, Price, Amount) VALUES "
                    "(3, '产品库', 'BC30', '钢板', 'L2', 32, 42, 1)"));
        enterCode(1, QStringLiteral("GX10"));
        QCOMPARE(line(1, "ph,inprice,price"), QStringLiteral("|4|9"));
        // Two batches of the store open the picker for one product.
        g_answers = {QStringLiteral("BC30^L2")};
        enterCode(2, QStringLiteral("BC"));
        QCOMPARE(g_parms, QStringList{QStringLiteral("产品库,BC")});
        QCOMPARE(line(2, "productid,ph,inprice,price"), QStringLiteral("BC30|L2|32|42"));
    }

    // The delivery's lines and a scan priced as typed count only the chosen
    // product's own rows of the store: TS1 has none, while TS10 (whose code
    // holds TS1's) and another store beginning with the store's name have.
    void stockRowsOfTheChosenProduct_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line"); // productid|inprice|price
        QTest::newRow("name of the product without stock") << false << "铜线"
                                                           << "TS1|6|11";
        QTest::newRow("stock only in a longer store name") << false << "GX10"
                                                           << "GX10|4|9";
        QTest::newRow("scanned code inside another") << true << "TS1"
                                                     << "TS1|6|11";
        QTest::newRow("scanned, longer store name") << true << "GX10"
                                                    << "GX10|4|9";
    }
    void stockRowsOfTheChosenProduct()
    {
        QFETCH(bool, scan);
        QFETCH(QString, typed);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price) VALUES "
                    "(4, 'TS1', '铜线', 'TX', '卷', 6, 11), (5, 'TS10', '铜排', 'TP', '条', 7, 12);"
                    "INSERT INTO T_Store (IID, CK, PID, PName, Ph, InPrice, Price, Amount) VALUES "
                    "(3, '产品库', 'TS10', '铜排', 'T9', 8, 13, 5)"));
        delete w;
        bizcore::DocumentSpec spec = purchaseLines();
        spec.lines = bizcore::LineEntrySpec::delivery();
        spec.lines.scanPricedAsTyped = scan;
        w = new LinesEditor(spec);
        w->scan = scan;
        w->show();
        if (scan) {
            w->dw_det->insertRow(0);
            QVERIFY(scanIntoTheLastLine(typed));
        } else {
            enterCode(1, typed);
            QCOMPARE(line(1, "ph"), QString());
        }
        QVERIFY(g_parms.isEmpty());
        QTEST(line(1, "productid,inprice,price"), "line");
    }

    void lastPriceOfTheSupplierBatchAndProduct_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("price");
        QTest::newRow("newest of the batch")
            << "是"
            << "(1,'S1','BC30','L1','2017-01-05',7.5),(2,'S1','BC30','L1','2017-01-01',6)"
            << "7.5";
        QTest::newRow("same date: the later line")
            << "是"
            << "(1,'S1','BC30','L1','2017-01-05',7),(2,'S1','BC30','L1','2017-01-05',7.25)"
            << "7.25";
        QTest::newRow("newest is zero") << "是"
                                        << "(1,'S1','BC30','L1','2017-01-05',0),(2,'S1','BC30','L1','2017-01-01',6)"
                                        << "41";
        QTest::newRow("other batch only") << "是"
                                          << "(1,'S1','BC30','L9','2017-01-05',7.5)"
                                          << "41";
        QTest::newRow("other supplier") << "是"
                                        << "(1,'S2','BC30','L1','2017-01-05',7.5)"
                                        << "41";
        QTest::newRow("option off") << "否"
                                    << "(1,'S1','BC30','L1','2017-01-05',7.5)"
                                    << "41";
    }
    void lastPriceOfTheSupplierBatchAndProduct()
    {
        QFETCH(QString, option);
        QFETCH(QString, stored);
        QFETCH(QString, price);
        QVERIFY(setOption(QStringLiteral("41"), option));
        QVERIFY(run("INSERT INTO T_BillInDetail (IID, SuppID, ProductID, Ph, NDate, Price) VALUES " + stored));
        enterCode(1, QStringLiteral("BC30"));
        QCOMPARE(line(1, "ph,inprice,price"), QStringLiteral("L1|31|") + price);
    }

    // Three picked products: the line where Enter was pressed and two new
    // lines at the end, each with its defaults; that line stays current.
    void everyWrittenLineTakesItsDefaults()
    {
        w->dw_det->insertRow(0);
        w->dw_det->insertRow(0);
        g_answers = {QStringLiteral("GX10^,AGX20^,BC30^L1")};
        enterCode(1, QStringLiteral("X"));
        QCOMPARE(w->dw_det->rowCount(), 4);
        QCOMPARE(line(1, "productid"), QStringLiteral("GX10"));
        QCOMPARE(line(2, "productid"), QStringLiteral("~"));
        QCOMPARE(line(3, "productid,ph,price"), QStringLiteral("AGX20||10"));
        QCOMPARE(line(4, "productid,ph,price"), QStringLiteral("BC30|L1|41"));
        QCOMPARE(w->defaults, (QStringList{"1:GX10", "3:AGX20", "4:BC30"}));
        QCOMPARE(w->dw_det->getRow(), 1);
    }

    // The stock documents' entry beside the purchase's: the stock batch's
    // price whatever the partner paid last, a stock row without prices
    // keeping the product's, a product added since the open read from the
    // database, and no defaults or computation of the filled lines; the
    // kind's hook sees every written line.
    void stockEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lines"); // productid|ph|inprice|price|productname
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("stock") << "stock" << QStringList{"BC30|L1|31|41|钢板", "GX10|N1|4|9|钢线", "NEW1||2|3|新品"}
                               << QStringList{"1:产品库:BC30:L1:钢板", "2:产品库:GX10:N1:钢线", "3:产品库:NEW1::新品"}
                               << QStringList{};
        QTest::newRow("purchase") << "purchase" << QStringList{"BC30|L1|31|7.5|钢板", "GX10|N1|~|~|钢线"}
                                  << QStringList{"1:产品库:BC30:L1:钢板", "2:产品库:GX10:N1:钢线"}
                                  << QStringList{"1:BC30", "2:GX10"};
    }
    void stockEntry()
    {
        QFETCH(QString, kind);
        delete w;
        QVERIFY(setOption(QStringLiteral("41"), QStringLiteral("是")));
        QVERIFY(run("INSERT INTO T_BillInDetail (IID, SuppID, ProductID, Ph, NDate, Price) VALUES "
                    "(1, 'S1', 'BC30', 'L1', '2017-01-05', 7.5);"
                    "INSERT INTO T_Store (IID, CK, PID, PName, Ph, InPrice, Price, Amount) VALUES "
                    "(3, '产品库', 'GX10', '钢线', 'N1', NULL, NULL, 1)"));
        bizcore::DocumentSpec spec = purchaseLines();
        if (kind == QLatin1String("stock"))
            spec.lines = bizcore::LineEntrySpec::stock();
        w = new LinesEditor(spec);
        w->show();
        QVERIFY(run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, InPrice, Price) VALUES (4, 'NEW1', '新品', 2, 3)"));
        g_answers = {QStringLiteral("BC30^L1,GX10^N1,NEW1^")};
        QCOMPARE(enterCode(1, QStringLiteral("X")), 1);
        QStringList got;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            got << line(r, "productid,ph,inprice,price,productname");
        QTEST(got, "lines");
        QTEST(w->filled, "filled");
        QTEST(w->defaults, "defaults");
        if (kind == QLatin1String("stock"))
            QCOMPARE(w->calcs, 0);
        QCOMPARE(w->dw_det->getRow(), 1);
    }

    // What the picker hands back as its own object wins over its text; an
    // object saying cancelled leaves the line as typed.
    // A pick over a store's stock names its variant: the line takes its
    // colour, and only the stock row of that batch, colour and size of the
    // store prices it (else the product's prices stand).
    void pickedVariantPricedByItsStockRow_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("line"); // ys|ph|inprice|price
        QTest::newRow("colour and size held") << "红"
                                              << "M"
                                              << "红|L1|33|43";
        QTest::newRow("other size held") << "红"
                                         << "L"
                                         << "红|L1|34|44";
        QTest::newRow("size held only elsewhere") << "蓝"
                                                  << "M"
                                                  << "蓝|L1|30|40";
        QTest::newRow("size not held") << "红"
                                       << "XL"
                                       << "红|L1|30|40";
        QTest::newRow("empty size, none so") << "红"
                                             << ""
                                             << "红|L1|30|40";
    }
    void pickedVariantPricedByItsStockRow()
    {
        QFETCH(QString, colour);
        QFETCH(QString, size);
        QFETCH(QString, line);
        QVERIFY(run("UPDATE T_Product SET YS = '黑' WHERE ProductID = 'BC30';"
                    "INSERT INTO T_Store (IID, CK, PID, PName, Ph, Ys, Size, InPrice, Price, Amount) VALUES "
                    "(4, '产品库', 'BC30', '钢板', 'L1', '红', 'M', 33, 43, 1),"
                    "(5, '产品库', 'BC30', '钢板', 'L1', '红', 'L', 34, 44, 1),"
                    "(6, '产品库二', 'BC30', '钢板', 'L1', '蓝', 'M', 35, 45, 1)"));
        w->dw_det->insertRow(0);
        w->fillLines({{QStringLiteral("BC30"), QStringLiteral("L1"), colour, size}}, 1, w->partner, w->store);
        QApplication::processEvents();
        QCOMPARE(this->line(1, "ys,ph,inprice,price"), line);
    }

    // A typed code is the product's own colour and size in every editor's
    // line entry (the store's one stock row's where it holds one), and only
    // a stock row of that colour and size prices it.
    void typedCodeIsTheProductsVariant_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stock"); // the store's rows of BC30: ys:size:inprice, "" none
        QTest::addColumn<QString>("line");  // ys|size|inprice (ys|inprice where the grid keeps no size)
        const QStringList kinds{"delivery", "purchase", "order", "stock"};
        for (const QString& k : kinds) {
            const bool sized = k != QLatin1String("order");
            QTest::addRow("%s, no stock row", qPrintable(k)) << k << "" << (sized ? "灰色|40|30" : "灰色|30");
            QTest::addRow("%s, its own row", qPrintable(k)) << k << "灰色:40:33" << (sized ? "灰色|40|33" : "灰色|33");
            QTest::addRow("%s, the store's one row", qPrintable(k)) << k << "黑:L:34" << (sized ? "黑|L|34" : "黑|34");
        }
    }
    void typedCodeIsTheProductsVariant()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stock);
        QFETCH(QString, line);
        QVERIFY(run("UPDATE T_Product SET Ys = '灰色', Size = '40' WHERE ProductID = 'BC30';"
                    "DELETE FROM T_Store WHERE PID = 'BC30'"));
        if (!stock.isEmpty())
            QVERIFY(
                run(QStringLiteral("INSERT INTO T_Store (IID, CK, PID, PName, Ph, Ys, Size, InPrice, Price, Amount) "
                                   "VALUES (4, '产品库', 'BC30', '钢板', '', '%1', '%2', %3, 43, 1)")
                        .arg(stock.section(u':', 0, 0), stock.section(u':', 1, 1), stock.section(u':', 2, 2))));
        delete w;
        bizcore::DocumentSpec spec = purchaseLines();
        spec.lines = kind == QLatin1String("delivery") ? bizcore::LineEntrySpec::delivery()
            : kind == QLatin1String("order")           ? bizcore::LineEntrySpec::order()
            : kind == QLatin1String("stock")           ? bizcore::LineEntrySpec::stock()
                                                       : bizcore::LineEntrySpec::purchase();
        // The order's grid keeps no size.
        w = new LinesEditor(spec, kind == QLatin1String("order") ? "dw_bill_dd_det" : "dw_bill_det");
        w->show();
        QCOMPARE(enterCode(1, QStringLiteral("BC30")), 1);
        QCOMPARE(g_opened, QStringList());
        QCOMPARE(this->line(1, kind == QLatin1String("order") ? "ys,inprice" : "ys,size,inprice"), line);
    }

    // Further picks go below the entered line: inserted (nothing there
    // overwritten) or, by default, over the lines that follow.
    void furtherPicksBelowTheEnteredLine_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("lines");
        QTest::newRow("insert below the first") << true << 1 << "GX10,BC30"
                                                << "GX10|BC30|X2|X3";
        QTest::newRow("insert, unknown one skipped") << true << 2 << "GX10,ZZZ,BC30"
                                                     << "X1|GX10|BC30|X3";
        QTest::newRow("insert below the last") << true << 3 << "GX10,BC30"
                                               << "X1|X2|GX10|BC30";
        QTest::newRow("overwrite (delivery)") << false << 1 << "GX10,BC30"
                                              << "GX10|BC30|X3";
        QTest::newRow("overwrite, new past the last") << false << 3 << "GX10,BC30"
                                                      << "X1|X2|GX10|BC30";
    }
    void furtherPicksBelowTheEnteredLine()
    {
        QFETCH(bool, insert);
        QFETCH(int, row);
        QFETCH(QString, picks);
        QFETCH(QString, lines);
        delete w;
        bizcore::DocumentSpec spec = purchaseLines();
        spec.lines = bizcore::LineEntrySpec::delivery();
        spec.lines.insertFurtherItems = insert;
        w = new LinesEditor(spec);
        w->show();
        for (int r = 1; r <= 3; ++r)
            w->dw_det->setItem(w->dw_det->insertRow(0), QStringLiteral("productid"), QStringLiteral("X%1").arg(r));
        QList<bizcore::PickedProduct> items;
        for (const QString& code : picks.split(u','))
            items.append({code, QString(), QString(), QString()});
        w->fillLines(items, row, w->partner, w->store);
        QApplication::processEvents();
        QStringList codes;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            codes << w->dw_det->getItemString(r, QStringLiteral("productid"));
        QCOMPARE(codes.join(u'|'), lines);
    }

    // The editor names its picker; the search goes to that one.
    void theEditorsPickerIsOpened()
    {
        delete w;
        bizcore::DocumentSpec spec = purchaseLines();
        spec.lines.picker = QStringLiteral("w_product_find_standin");
        w = new LinesEditor(spec);
        w->show();
        g_answers = {QStringLiteral("BC30^L1")};
        QCOMPARE(enterCode(1, QStringLiteral("钢")), 1);
        QCOMPARE(g_parms, QStringList{QStringLiteral("产品库,钢")});
        QCOMPARE(g_opened, QStringList{QStringLiteral("w_product_find_standin")});
        QCOMPARE(line(1, "productid,ph"), QStringLiteral("BC30|L1"));
    }

    void pickerObjectWinsOverItsText()
    {
        ProductPickResult picked;
        picked.text = QStringLiteral("GX10^");
        picked.cancelled = false;
        picked.picks = {{QStringLiteral("BC30"), QStringLiteral("L1"), QStringLiteral("产品库")}};
        g_picks = {picked, ProductPickResult()};
        QCOMPARE(enterCode(1, QStringLiteral("X")), 1);
        QCOMPARE(line(1, "productid,ph"), QStringLiteral("BC30|L1"));
        QCOMPARE(enterCode(2, QStringLiteral("X")), 0);
        QCOMPARE(line(2, "productid,productname"), QStringLiteral("X|~"));
    }

    // Only the columns the editor names recompute on a change.
    void changedColumnsThatCompute_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("calcs");
        QTest::newRow("named") << "amount" << 1;
        QTest::newRow("other") << "rem" << 0;
    }
    void changedColumnsThatCompute()
    {
        QFETCH(QString, column);
        w->calcOn = {QStringLiteral("amount")};
        w->dw_det->insertRow(0);
        w->dw_det->setRow(1);
        w->dw_det->setColumn(column);
        w->dw_det->setText(QStringLiteral("5"));
        QCOMPARE(w->dw_det->acceptText(), 1);
        QTEST(w->calcs, "calcs");
    }

    // Scanned codes with the delivery's and the order's line entry: a new
    // product fills its line with one piece and opens the next line, a
    // second scan raises that line; Enter then stays in the code column only
    // where the entry says so.
    void scannedCodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<int>("enter");
        // The order's lines take no colour from the product.
        QTest::newRow("delivery") << "delivery"
                                  << "BC30|钢板|红|1|40" << 0;
        QTest::newRow("order") << "order"
                               << "BC30|钢板|~|1|40" << 1;
    }
    void scannedCodes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, filled);
        QFETCH(int, enter);
        QVERIFY(scanningEditor(kind));
        for (const char* code : {"GX10", "GX10", "BC30"})
            QVERIFY(scanIntoTheLastLine(QString::fromLatin1(code)));
        QCOMPARE(w->dw_det->rowCount(), 3);
        QCOMPARE(line(1, "productid,productname,amount,bzs,zzl,price,billmoney"),
                 QStringLiteral("GX10|钢线|2|12|3|9|18"));
        QCOMPARE(line(2, "productid,productname,ys,amount,billmoney"), filled);
        QCOMPARE(line(3, "productid,productname,amount"), QStringLiteral("~|~|~"));
        QCOMPARE(w->dw_det->getRow(), 3);
        w->dw_det->setColumn(QStringLiteral("amount"));
        w->dw_det->setColumn(QStringLiteral("productid"));
        QCOMPARE(w->lineKeyEnter(), enter);
        if (enter == 1)
            QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("productid"));
    }

    // A second scan merges into the line of the same product only where the
    // line holds what the scan would write: the product's colour for the
    // delivery (which writes it), the scanned line's own colour for the order
    // (which does not), and the batch the scanned line holds for both.
    // Steps: a code scans into the last line; "ys=X" / "ph=X" set line 1.
    void scanMergeComparesWhatTheScanWrites_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("lines"); // productid|ys|ph|amount
        QTest::newRow("delivery: same colour merges") << "delivery"
                                                      << "BC30 BC30" << QStringList{"BC30|红|~|2", "|~|~|~"};
        QTest::newRow("delivery: colour changed on the line")
            << "delivery"
            << "BC30 ys=蓝 BC30" << QStringList{"BC30|蓝|~|1", "BC30|红|~|1", "~|~|~|~"};
        QTest::newRow("delivery: colourless product merges") << "delivery"
                                                             << "GX10 GX10" << QStringList{"GX10|~|~|2", "|~|~|~"};
        QTest::newRow("delivery: batch on the line")
            << "delivery"
            << "BC30 ph=L1 BC30" << QStringList{"BC30|红|L1|1", "BC30|红|~|1", "~|~|~|~"};
        QTest::newRow("delivery: two products")
            << "delivery"
            << "BC30 GX10 BC30" << QStringList{"BC30|红|~|2", "GX10|~|~|1", "|~|~|~"};
        QTest::newRow("order: merges without colour") << "order"
                                                      << "BC30 BC30" << QStringList{"BC30|~|~|2", "|~|~|~"};
        QTest::newRow("order: colour typed on the line")
            << "order"
            << "BC30 ys=蓝 BC30" << QStringList{"BC30|蓝|~|1", "BC30|~|~|1", "~|~|~|~"};
    }
    void scanMergeComparesWhatTheScanWrites()
    {
        QFETCH(QString, kind);
        QFETCH(QString, steps);
        QVERIFY(scanningEditor(kind));
        for (const QString& step : steps.split(u' ')) {
            if (step.contains(u'=')) {
                w->dw_det->setItem(1, step.section(u'=', 0, 0), step.section(u'=', 1));
                continue;
            }
            QVERIFY(scanIntoTheLastLine(step));
        }
        QStringList got;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            got << line(r, "productid,ys,ph,amount");
        QTEST(got, "lines");
    }

    // Scanning with the stock row's prices: with the last-price option a
    // new line takes cost, price and batch from the store's stock row, and a
    // last price above 0 of the partner for that batch wins; without the
    // option (or the row) the product's stand.
    void scanWithTheStockRow_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("last"); // batch:price of the partner's earlier line, "" none
        QTest::addColumn<QString>("line"); // ph|inprice|price
        QTest::newRow("option off") << "否"
                                    << "BC30"
                                    << "L1:55"
                                    << "|30|40";
        QTest::newRow("stock row, no last price") << "是"
                                                  << "BC30"
                                                  << ""
                                                  << "L1|31|41";
        QTest::newRow("stock row, last price 0") << "是"
                                                 << "BC30"
                                                 << "L1:0"
                                                 << "L1|31|41";
        QTest::newRow("stock row, last price") << "是"
                                               << "BC30"
                                               << "L1:55"
                                               << "L1|31|55";
        QTest::newRow("last price of another batch") << "是"
                                                     << "BC30"
                                                     << "L2:55"
                                                     << "L1|31|41";
        QTest::newRow("no stock row in the store") << "是"
                                                   << "GX10"
                                                   << ":7"
                                                   << "|4|7";
    }
    void scanWithTheStockRow()
    {
        QFETCH(QString, option);
        QFETCH(QString, code);
        QFETCH(QString, last);
        QVERIFY(setOption(QStringLiteral("41"), option));
        if (!last.isEmpty())
            QVERIFY(run(QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, NDate, SuppID, ProductID, Ph, Price) "
                                       "VALUES (1, 'J1', '2026-12-01', 'S1', '%1', '%2', %3)")
                            .arg(code, last.section(u':', 0, 0), last.section(u':', 1))));
        delete w;
        bizcore::DocumentSpec spec = purchaseLines();
        spec.lines = bizcore::LineEntrySpec::delivery();
        spec.lines.scanColumns << QStringLiteral("ph");
        spec.lines.scanStockRow = true;
        w = new LinesEditor(spec);
        w->scan = true;
        w->show();
        w->dw_det->insertRow(0);
        QVERIFY(scanIntoTheLastLine(code));
        QTEST(line(1, "ph,inprice,price"), "line");
        // The same code again joins the line of that batch only.
        w->dw_det->setItem(1, QStringLiteral("ph"), QStringLiteral("X9"));
        QVERIFY(scanIntoTheLastLine(code));
        QCOMPARE(w->dw_det->rowCount(), 3);
        w->dw_det->setItem(1, QStringLiteral("ph"), w->dw_det->getItem(2, QStringLiteral("ph")));
        w->dw_det->setItem(1, QStringLiteral("amount"), -1);
        QVERIFY(scanIntoTheLastLine(code));
        QCOMPARE(line(1, "amount") + u',' + line(2, "amount"), QStringLiteral("-1,2"));
    }

    // A refused save: the message said, the named control focused, the named
    // line current and the only one highlighted; an empty message says nothing.
    void refusalShownFocusedAndMarked_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("markRow");
        QTest::newRow("field") << "客户名称不能为空！"
                               << "sle_cust" << 0;
        QTest::newRow("line") << "第2行没有数量"
                              << "" << 2;
        QTest::newRow("line past the last") << "x"
                                            << "" << 9;
        QTest::newRow("already said") << ""
                                      << "" << 0;
    }
    void refusalShownFocusedAndMarked()
    {
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(int, markRow);
        auto* cust = new QLineEdit(w->client());
        cust->setObjectName(QStringLiteral("sle_cust"));
        cust->show();
        for (int i = 0; i < 3; ++i)
            w->dw_det->insertRow(0);
        w->dw_det->setRow(1);
        w->dw_det->selectRow(3, true);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->dw_det->setFocus();
        QStringList said;
        w->showRefusal(message, focus, markRow, [&](const QString& t) { said << t; });
        QCOMPARE(said, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(cust->hasFocus(), !focus.isEmpty());
        const int current = markRow >= 1 && markRow <= 3 ? markRow : 1;
        QCOMPARE(w->dw_det->getRow(), current);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(w->dw_det->isSelected(r), current == markRow ? r == markRow : r == 3);
    }

    // The line steps: no wrap-around, the reached line the only highlighted.
    void navigationThroughTheLines_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("to");
        QTest::newRow("first") << 3 << 1 << 1;
        QTest::newRow("previous") << 2 << 2 << 1;
        QTest::newRow("previous on the first") << 1 << 2 << 1;
        QTest::newRow("next") << 1 << 3 << 2;
        QTest::newRow("next on the last") << 3 << 3 << 3;
        QTest::newRow("last") << 1 << 4 << 3;
    }
    void navigationThroughTheLines()
    {
        QFETCH(int, from);
        QFETCH(int, flag);
        QFETCH(int, to);
        QCOMPARE(w->fu_seek(flag), 1); // an empty grid: nothing to move
        for (int i = 0; i < 3; ++i)
            w->dw_det->insertRow(0);
        w->dw_det->setRow(from);
        QCOMPARE(w->fu_seek(flag), 1);
        QCOMPARE(w->dw_det->getRow(), to);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(w->dw_det->isSelected(r), r == to);
    }
};

QTEST_MAIN(TestDocumentEditorLines)
#include "test_document_editor_lines.moc"
