// The product query over one store's stock: one line per stock row of the
// store, with the row's own colour and size, and picks that carry them.

#include "business/masterdata/w_product_find.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"

using clienttest::Installation;

namespace {

// P1 in two colours in 门市 and once in 门市部; P2 only in 门市部; P3 without stock.
const char* kData = "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Ys, Size, InPrice, Price) VALUES "
                    "(1, 'P1', '衬衫', 'cs', '白', 'M', 6, 10), (2, 'P2', '裤子', 'kz', NULL, NULL, 12, 20), "
                    "(3, 'P3', '袜子', 'wz', NULL, NULL, 1, 2);"
                    "INSERT INTO T_Store (IID, Ck, PID, Ph, Ys, Size, InPrice, Price, Amount) VALUES "
                    "(1, '门市', 'P1', '', '红', 'M', 6, 11, 5), (2, '门市', 'P1', 'B1', '蓝', 'L', 6, 12, 2), "
                    "(3, '门市部', 'P1', '', '红', 'S', 6, 13, 1), (4, '门市部', 'P2', '', NULL, NULL, 12, 20, 4)";

// Puts the stock row's colour and size beside product and batch, as in P1^B1^蓝^L@2. An empty part
// leaves its separators standing, so P1^^红^M@5 is a row without a batch.
QString lines(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "productid") + "^" + dw->getItemString(r, "ph") + "^" + dw->getItemString(r, "ys")
                + "^" + dw->getItemString(r, "size") + "@" + dw->getItemDecimal(r, "amount").toShortString();
    return out.join(' ');
}

} // namespace

// Runs the w_product_find class under the window name w_product_find_kc, where a line stands for a
// stock row and products without stock in the store are left out.
class TestWProductFindKc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void init() { gs_userid = "admin"; }
    void cleanup() { clienttest::resetSession(nullptr); }

    void linesOfTheStore_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("lines");
        // P1's product record says 白 and M, yet the lines show 红 M and 蓝 L, which come from
        // T_Store. P2 and P3 have no stock in 门市 and do not appear.
        QTest::newRow("a store's rows, each its own variant") << "门市,"
                                                              << "P1^^红^M@5 P1^B1^蓝^L@2";
        // P2's colour and size are NULL in the stock row and read as empty strings, hence P2^^^@4.
        QTest::newRow("a store is compared whole") << "门市部,"
                                                   << "P1^^红^S@1 P2^^^@4";
        QTest::newRow("the search within the store") << "门市部,kz"
                                                     << "P2^^^@4";
        // wz is the Spell of P3, so the search does match a product, but without a stock row there
        // is no line to show.
        QTest::newRow("no stock of the product there") << "门市,wz"
                                                       << "";
    }
    void linesOfTheStore()
    {
        QFETCH(QString, parm);
        QFETCH(QString, lines);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        QString seen;
        // The :: reaches the function past the local variable of the same name.
        mdtest::runModal<w_product_find>("w_product_find_kc", rt::Value(parm),
                                         [&](w_product_find* w) { seen = ::lines(w->dw_product); });
        QCOMPARE(seen, lines);
    }

    void picksCarryColourAndSize()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        const QString text =
            mdtest::runModal<w_product_find>("w_product_find_kc", rt::Value("门市,"), [&](w_product_find* w) {
                // Ticks both rows of 门市, so the button hands back two picks of the same product
                // that differ in batch, colour and size.
                w->dw_product->setItem(1, "checkit", 1);
                w->dw_product->setItem(2, "checkit", 1);
                w->cb_1->triggerClicked();
            });
        // The returned text has product^batch^colour^size for each pick, in grid order.
        QCOMPARE(text, QStringLiteral("P1^^红^M,P1^B1^蓝^L"));
        const ProductPickResult* r = rt::message().object<ProductPickResult>();
        // The size is checked first because picks[1] is read next.
        QVERIFY(r && r->picks.size() == 2);
        // Joined as colour, size, batch and store, so one comparison covers the four fields of the
        // second pick.
        QCOMPARE(r->picks[1].ys + r->picks[1].size + r->picks[1].ph + r->picks[1].ck, QStringLiteral("蓝LB1门市"));
    }
};

QTEST_MAIN(TestWProductFindKc)
#include "test_w_product_find_kc.moc"
