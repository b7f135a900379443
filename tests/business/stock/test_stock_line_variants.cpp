// The stock editors' lines as a stock variant, each editor driven as a
// person does (a code typed or a stock row picked, a quantity, 保存), on a
// file whose stock lines keep a size as a chain's do: a typed code stores
// the product's own colour and size, a picked colour and size row is stored
// and its stock row alone moves (the book quantity of a counted line is that
// row's).

#include "business/stock/w_bill_db_edit.h"
#include "business/stock/w_bill_pd_edit.h"
#include "business/stock/w_bill_sy_edit.h"

#include "business/masterdata/w_product_find.h"
#include "business/menus/item_table_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// The picker's stand-in: hands back the queued pick as its own object.
QList<ProductPickResult>& picks()
{
    static QList<ProductPickResult> p;
    return p;
}

class PickerStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        const ProductPickResult r = picks().isEmpty() ? ProductPickResult() : picks().takeFirst();
        QTimer::singleShot(0, this, [this, r] { rt::closeWithObject(this, r); });
    }
};

// P4 in a white S and a black L of 产品库, ten each; P5 of its own colour
// and size, held nowhere.
const char* kVariants =
    "INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Ys, Size, InPrice, Price) VALUES "
    "(4, 'P4', 'T恤', '件', '', '', 35, 79), (5, 'P5', '帆布鞋', '双', '灰色', '40', 89, 199);"
    "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, Ys, Size, Amount) VALUES "
    "(1, 'IN1', '2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', '白', 'S', 10), "
    "(2, 'IN1', '2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', '黑', 'L', 10);"
    "INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Ys, Size, InPrice, Price, Amount) VALUES "
    "(1, '产品库', 'P4', 'T恤', '', '白', 'S', 35, 79, 10), (2, '产品库', 'P4', 'T恤', '', '黑', 'L', 35, 79, 10)";

} // namespace

class TestStockLineVariants : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QList<QPointer<bizcore::StockDocumentEditor>> opened;

    // The kind's editor, new, with the header a save needs.
    bizcore::StockDocumentEditor* openEditor(const QString& kind)
    {
        rt::WindowRef ref =
            rt::openWithParm(QStringLiteral("w_bill_%1_edit").arg(kind), rt::Value(QStringLiteral("0")));
        auto* w = ref.as<bizcore::StockDocumentEditor>();
        if (!w)
            return nullptr;
        opened << w;
        w->show();
        w->activateWindow();
        QTest::qWaitForWindowActive(w);
        QApplication::processEvents();
        if (auto* db = qobject_cast<w_bill_db_edit*>(w))
            db->ddlb_drck->selectItem(kTo);
        return w;
    }
    // Text typed into the first line's code and Enter there, then the
    // quantity (a stocktaking's counted one) typed and left.
    void enterLine(bizcore::StockDocumentEditor* w, const QString& code, const QString& quantity)
    {
        if (w->dw_det->rowCount() < 1)
            w->dw_det->insertRow(0);
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setItem(1, QStringLiteral("productid"), code);
        w->dw_det->triggerEvent(QStringLiteral("ue_keyenter"));
        QApplication::processEvents();
        w->dw_det->setColumn(qobject_cast<w_bill_pd_edit*>(w) ? QStringLiteral("pdamount") : QStringLiteral("amount"));
        QApplication::processEvents();
        w->dw_det->setText(quantity);
        w->dw_det->acceptText();
        QApplication::processEvents();
    }
    void save(bizcore::StockDocumentEditor* w)
    {
        QVERIFY(w->menu);
        w->activateWindow();
        QApplication::processEvents();
        w->menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
    }
    static QString lineTable(const QString& kind)
    {
        return kind == QLatin1String("db") ? QStringLiteral("T_BillDbDetail")
            : kind == QLatin1String("sy")  ? QStringLiteral("T_BillSyDetail")
                                           : QStringLiteral("T_BillPdDetail");
    }

private slots:
    void initTestCase()
    {
        rt::ClassEntry e;
        e.name = QStringLiteral("w_product_find");
        e.library = QStringLiteral("tests");
        e.openMode = rt::OpenMode::NewInstance;
        e.factory = [] { return static_cast<QObject*>(new PickerStandIn); };
        rt::ClassRegistry::global().addClass(e);
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("ALTER TABLE T_BillDbDetail ADD COLUMN Size VARCHAR(255);"
                    "ALTER TABLE T_BillSyDetail ADD COLUMN Size VARCHAR(255);"
                    "ALTER TABLE T_BillPdDetail ADD COLUMN Size VARCHAR(255)"));
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        QVERIFY(run(kVariants));
        QVERIFY(run("INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三')"));
        picks().clear();
    }
    void cleanup()
    {
        for (auto& w : opened)
            if (w) {
                if (w->isLive())
                    w->markUnchanged();
                rt::close(w);
            }
        opened.clear();
        QApplication::processEvents();
        fx.tearDown();
    }

    void typedCodeIsTheProductsColour_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("transfer") << "db"
                                  << "0";
        QTest::newRow("loss") << "sy"
                              << "0";
        QTest::newRow("stocktaking") << "pd"
                                     << "0";
    }
    void typedCodeIsTheProductsColour()
    {
        QFETCH(QString, kind);
        QFETCH(QString, quantity);
        bizcore::StockDocumentEditor* w = openEditor(kind);
        QVERIFY(w);
        enterLine(w, QStringLiteral("P5"), quantity);
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productname")), QStringLiteral("帆布鞋"));
        save(w);
        QCOMPARE(rows(QStringLiteral("SELECT ProductID, Ys, Size FROM %1").arg(lineTable(kind))),
                 QStringList{"P5|灰色|40"});
    }

    // A black L picked: stored so, and only the black L row moves (a loss
    // of one, a transfer of one out into a black L row of the receiving
    // store, which held none of P4, a count of 9 against its own 10); the
    // stored document opened again shows it.
    void pickedRowIsStoredAndMoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("stored"); // the line's amount
        QTest::newRow("transfer") << "db"
                                  << "1"
                                  << "1";
        QTest::newRow("loss") << "sy"
                              << "1"
                              << "-1";
        QTest::newRow("stocktaking") << "pd"
                                     << "9"
                                     << "-1";
    }
    void pickedRowIsStoredAndMoved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, quantity);
        QFETCH(QString, stored);
        ProductPickResult r;
        r.cancelled = false;
        r.picks = {{QStringLiteral("P4"), QString(), kFrom, QStringLiteral("黑"), QStringLiteral("L")}};
        picks() << r;
        bizcore::StockDocumentEditor* w = openEditor(kind);
        QVERIFY(w);
        enterLine(w, QStringLiteral("P4"), quantity);
        if (kind == QLatin1String("pd"))
            QCOMPARE(w->dw_det->getItem(1, QStringLiteral("accamount")).toDecimal().toShortString(),
                     QStringLiteral("10"));
        save(w);
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QCOMPARE(rows(QStringLiteral("SELECT ProductID, Ys, Size, Amount FROM %1").arg(lineTable(kind))),
                 QStringList{"P4|黑|L|" + stored});
        QCOMPARE(rows("SELECT Ys, Size, Amount FROM T_Store WHERE Ck = '产品库' AND PID = 'P4' ORDER BY IID"),
                 (QStringList{"白|S|10", "黑|L|9"}));
        // The receiving store, which held no row of P4, gets the black L.
        if (kind == QLatin1String("db"))
            QCOMPARE(rows("SELECT Ys, Size, Amount FROM T_Store WHERE Ck = ? AND PID = 'P4' ORDER BY IID", {kTo}),
                     QStringList{"黑|L|1"});

        rt::WindowRef ref =
            rt::openWithParm(QStringLiteral("w_bill_%1_edit").arg(kind), rt::Value(QStringLiteral("1")));
        auto* shown = ref.as<bizcore::StockDocumentEditor>();
        QVERIFY(shown);
        opened << shown;
        QApplication::processEvents();
        QCOMPARE(shown->dw_det->rowCount(), 1);
        QCOMPARE(shown->dw_det->getItemString(1, QStringLiteral("ys")) + u'|'
                     + shown->dw_det->getItemString(1, QStringLiteral("size")),
                 QStringLiteral("黑|L"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestStockLineVariants t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_stock_line_variants.moc"
