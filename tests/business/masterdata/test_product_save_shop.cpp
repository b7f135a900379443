// A chain shop's product save as one unit of the shop: a new product, one
// whose variants' codes the save generates, and a product booked last month
// edited now (its count changed, or standing as counted), each from a fresh
// start of the connection's statement types. On a server the unit holds the
// shop's lock for at most 2 round trips; on either engine the stored rows
// are what the editor showed and every stock row is what the documents give.

#include "business/masterdata/product_save.h"
#include "business/masterdata/w_product_edit.h"
#include "client/globals.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QtTest>

using bizcore::ProductDraft;
using bizcore::ProductLine;
using bizcore::ProductSave;
using bizcore::SaveOutcome;
using rt::Value;
using stocktest::rows;

namespace {

// The clock a month after the stock was last booked.
const QDateTime kNow(QDate(2026, 4, 2), QTime(17, 30, 5));

// Shop 1's product 00012, counted 5 into 产品库 on a day of last month;
// shop 2's products, holding the barcodes shop 1 gives its new ones.
const char* kBookedLastMonth = R"SQL(
INSERT INTO T_Product (IID, RegID, ProductID, ProductName, GG, Unit, ProductType, TypeCode, Price, TM)
  VALUES (7, '1', '00012', '旧名', '小', '个', '日用', '02', 5, 'T1');
INSERT INTO T_Product (RegID, ProductID, ProductName, TM)
  VALUES ('2', '00030', '二号店商品', 'A1'), ('2', '00031', '二号店商品', 'A2');
INSERT INTO T_BillPd (RegID, BillNO, NYear, NMonth, NDate, Ck)
  VALUES ('1', '2026030001', 2026, 3, '2026-03-10 09:00:00', '产品库');
INSERT INTO T_BillPdDetail (RegID, BillNO, NDate, Ck, ProductID, Ph, AccAmount, PdAmount, Amount)
  VALUES ('1', '2026030001', '2026-03-10 09:00:00', '产品库', '00012', '', 0, 5, 5);
INSERT INTO T_Store (RegID, Ck, PID, Ph, PName, Ys, TM, Amount) VALUES ('1', '产品库', '00012', '', '旧名', '红', 'T1', 5);
)SQL";

ProductLine line(const char* ys, const char* tm, int amount)
{
    ProductLine l;
    l.ys = QString::fromUtf8(ys);
    l.tm = QString::fromUtf8(tm);
    l.amount = amount;
    return l;
}

// The form as the editor hands it over.
ProductDraft draft(qint64 iid, const QList<ProductLine>& lines)
{
    ProductDraft d;
    d.iid = iid;
    d.row = {{"productid", iid == 0 ? QStringLiteral("00020") : QStringLiteral("00012")},
             {"productname", QStringLiteral("茶杯")},
             {"gg", QStringLiteral("大")},
             {"unit", QStringLiteral("个")},
             {"producttype", QStringLiteral("日用")},
             {"typecode", QStringLiteral("02")},
             {"spell", QStringLiteral("cb")},
             {"inprice", Value(rt::Decimal(4))},
             {"price", Value(rt::Decimal::fromParts(650, 2))},
             {"price2", Value(rt::Decimal(6))},
             {"manufacturer", QStringLiteral("供货甲")},
             {"hh", QStringLiteral("02173005")}};
    d.lines = lines;
    if (lines.isEmpty())
        d.tm = QStringLiteral("T1");
    return d;
}

} // namespace

class TestProductSaveShop : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        // Captions untranslated: an empty language table.
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    void oneUnit_data()
    {
        QTest::addColumn<qint64>("iid");
        QTest::addColumn<QList<ProductLine>>("lines");
        // Shop 1's products: code, colour, barcode, name.
        QTest::addColumn<QStringList>("products");
        // Shop 1's stock rows: code, colour, barcode, amount, name, price, maker, dated.
        QTest::addColumn<QStringList>("stock");
        // The lines the save counted: code, book, count, difference, remark.
        QTest::addColumn<QStringList>("counted");
        QTest::newRow("new product") << qint64(0) << QList<ProductLine>{line("红", "A1", 5)}
                                     << QStringList{"00012|~|T1|旧名", "00020|红|A1|茶杯"}
                                     << QStringList{"00012|红|T1|5|旧名|~|~|0", "00020|红|A1|5|茶杯|6.5|供货甲|1"}
                                     << QStringList{"00020|0|5|5|新增产品信息"};
        QTest::newRow("generated codes")
            << qint64(0) << QList<ProductLine>{line("红", "A1", 2), line("蓝", "A2", 3), line("绿", "", -1)}
            << QStringList{"00012|~|T1|旧名", "00020|红|A1|茶杯", "00021|蓝|A2|茶杯", "00022|绿|~|茶杯"}
            << QStringList{"00012|红|T1|5|旧名|~|~|0", "00020|红|A1|2|茶杯|6.5|供货甲|1",
                           "00021|蓝|A2|3|茶杯|6.5|供货甲|1", "00022|绿|~|-1|茶杯|6.5|供货甲|1"}
            << QStringList{"00020|0|2|2|新增产品信息", "00021|0|3|3|新增产品信息", "00022|0|-1|-1|新增产品信息"};
        QTest::newRow("edited a month on, counted again")
            << qint64(7) << QList<ProductLine>{line("红", "T1", 8)} << QStringList{"00012|红|T1|茶杯"}
            << QStringList{"00012|红|T1|8|茶杯|6.5|供货甲|0"} << QStringList{"00012|5|8|3|修改产品信息"};
        QTest::newRow("edited a month on, stock as counted")
            << qint64(7) << QList<ProductLine>{line("红", "T1", 5)} << QStringList{"00012|红|T1|茶杯"}
            << QStringList{"00012|红|T1|5|茶杯|6.5|供货甲|0"} << QStringList{};
        QTest::newRow("edited a month on, no stock line")
            << qint64(7) << QList<ProductLine>{} << QStringList{"00012|~|T1|茶杯"}
            << QStringList{"00012|红|T1|5|旧名|~|~|0"} << QStringList{};
    }
    void oneUnit()
    {
        QFETCH(qint64, iid);
        QFETCH(QList<ProductLine>, lines);
        QFETCH(QStringList, products);
        QFETCH(QStringList, stock);
        QFETCH(QStringList, counted);
        QVERIFY(chain.make(kBookedLastMonth));
        QVERIFY(chain.as(1));
        gs_username = QStringLiteral("张三");
        gv_year = 2026;
        gv_month = 4;
        rt::Transaction& owner = *chain.owner;
        // As a new process meets the server.
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        const SaveOutcome out = ProductSave::save(draft(iid, lines), kNow, QDir::tempPath());
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY2(out.saved, qPrintable(out.message));
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the shop's lock (%2)")
                                    .arg(units.front().trips)
                                    .arg(units.front().first)));
        }

        // The products as the form held them, the edited one under its own key.
        QCOMPARE(rows(owner,
                      "SELECT ProductID, COALESCE(Ys, '~'), COALESCE(TM, '~'), ProductName FROM T_Product "
                      "WHERE RegID = '1' ORDER BY ProductID"),
                 products);
        QCOMPARE(rows(owner,
                      "SELECT GG, Unit, ProductType, TypeCode, Spell, InPrice, Price, Price2, Manufacturer, HH "
                      "FROM T_Product WHERE RegID = '1' AND IID = ?",
                      {out.keys.value(0)}),
                 QStringList{"大|个|日用|02|cb|4|6.5|6|供货甲|02173005"});
        if (iid != 0)
            QCOMPARE(out.keys, QList<qint64>{iid});
        QCOMPARE(rows(owner, "SELECT ProductName FROM T_Product WHERE RegID = '2'"),
                 (QStringList{"二号店商品", "二号店商品"}));

        QCOMPARE(rows(owner,
                      "SELECT PID, COALESCE(Ys, '~'), COALESCE(TM, '~'), Amount, PName, Price, "
                      "COALESCE(SuppName, '~'), CASE WHEN NDate IS NULL THEN 0 ELSE 1 END FROM T_Store "
                      "WHERE RegID = '1' AND Ck = '产品库' ORDER BY PID"),
                 stock);
        // Every stock row is what the documents give its key.
        QCOMPARE(rows(owner, "SELECT s.PID, s.Amount FROM T_Store s WHERE s.RegID = '1' ORDER BY s.PID"),
                 rows(owner,
                      "SELECT d.ProductID, SUM(d.Amount) FROM T_BillPdDetail d WHERE d.RegID = '1' "
                      "AND d.Ck = '产品库' GROUP BY d.ProductID ORDER BY d.ProductID"));

        QCOMPARE(rows(owner,
                      "SELECT d.ProductID, d.AccAmount, d.PdAmount, d.Amount, d.Rem FROM T_BillPdDetail d "
                      "JOIN T_BillPd h ON h.RegID = d.RegID AND h.BillNO = d.BillNO WHERE d.RegID = '1' "
                      "AND h.NMonth = 4 ORDER BY d.ProductID"),
                 counted);
        QCOMPARE(out.billNo.isEmpty(), counted.isEmpty());
        QCOMPARE(rows(owner, "SELECT COUNT(*) FROM T_BillPd WHERE RegID = '1' AND NMonth = 4"),
                 QStringList{counted.isEmpty() ? "0" : "1"});
    }

    // Later on the same connection as at first: a new product, then an
    // edit that counts another; shop 1's, and the office's, which sees
    // every shop's rows, of a code shop 1 holds too.
    void laterAndTheOffice_data()
    {
        QTest::addColumn<int>("session");
        QTest::addColumn<QString>("added");
        QTest::newRow("shop 1") << 1 << "00040";
        QTest::newRow("the office") << 0 << "00012";
    }
    void laterAndTheOffice()
    {
        QFETCH(int, session);
        QFETCH(QString, added);
        QVERIFY(chain.make(kBookedLastMonth));
        // A file opens whole: only a server keeps the office from a shop's rows.
        if (session == 0 && !chain.db->onServer())
            QSKIP("a file keeps no shop's rows apart");
        QVERIFY(chain.as(session));
        gs_username = QStringLiteral("张三");
        gv_year = 2026;
        gv_month = 4;
        rt::sqlengine::forgetPostgresTypes();
        ProductDraft fresh = draft(0, {line("红", "B1", 5)});
        fresh.row.insert(QStringLiteral("productid"), added);
        // The edit: shop 1's product booked last month, or the office's new one.
        ProductDraft edit = draft(session == 1 ? 7 : 0, {line("红", session == 1 ? "T1" : "B1", 9)});
        SaveOutcome out;
        for (ProductDraft* d : {&fresh, &edit}) {
            if (d == &edit && session == 0) {
                edit.iid = out.keys.value(0);
                edit.row.insert(QStringLiteral("productid"), added);
            }
            rt::sqlengine::takeLockedUnits();
            out = ProductSave::save(*d, kNow, QDir::tempPath());
            const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
            QVERIFY2(out.saved, qPrintable(out.message));
            if (chain.db->onServer()) {
                QCOMPARE(int(units.size()), 1);
                QVERIFY2(units.front().trips <= 2, qPrintable(QString::number(units.front().trips)));
            }
        }
        QCOMPARE(rows(*chain.owner,
                      "SELECT COALESCE(RegID, ''), PID, Amount FROM T_Store WHERE Ck = '产品库' ORDER BY RegID, PID"),
                 session == 1 ? (QStringList{"1|00012|9", "1|00040|5"}) : (QStringList{"|00012|9", "1|00012|5"}));
    }

    // The editor's 确定 over a count changed with 修改: the save and what
    // the editor reads after it, 2 round trips in all.
    void editorsOk()
    {
        QVERIFY(chain.make(kBookedLastMonth));
        QVERIFY(chain.as(1));
        gs_username = QStringLiteral("张三");
        gv_showys = 1;
        tarvo::test::ScriptedDialogs dialogs;
        qint64 trips = -1, locked = -1;
        bool open = true;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QStringLiteral("7")), [&](w_product_edit* w) {
            w->show();
            QCoreApplication::processEvents();
            QCOMPARE(w->dw_kc->rowCount(), 1);
            QCOMPARE(w->sle_amount->text(), QStringLiteral("5"));
            w->dw_edit->setItem(1, QStringLiteral("productname"), QStringLiteral("茶杯"));
            w->sle_amount->setFocus();
            w->sle_amount->selectAll();
            QTest::keyClicks(w->sle_amount, QStringLiteral("9"));
            QTest::mouseClick(w->st_edit, Qt::LeftButton);
            rt::sqlengine::takeLockedUnits();
            const qint64 before = rt::sqlca().roundTrips();
            QTest::mouseClick(w->cb_ok, Qt::LeftButton);
            trips = rt::sqlca().roundTrips() - before;
            for (const rt::sqlengine::LockedUnit& u : rt::sqlengine::takeLockedUnits())
                locked = std::max(locked, qint64(u.trips));
            open = w->isLive();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QVERIFY(!open);
        if (chain.db->onServer()) {
            QVERIFY2(trips <= 2, qPrintable(QString::number(trips)));
            QVERIFY2(locked >= 1 && locked <= 2, qPrintable(QString::number(locked)));
        }
        QCOMPARE(rows(*chain.owner, "SELECT ProductName FROM T_Product WHERE IID = 7"), QStringList{"茶杯"});
        QCOMPARE(rows(*chain.owner, "SELECT Amount FROM T_Store WHERE RegID = '1' AND PID = '00012'"),
                 QStringList{"9"});
        QCOMPARE(
            rows(*chain.owner, "SELECT AccAmount, PdAmount, Amount FROM T_BillPdDetail WHERE Rem = '修改产品信息'"),
            QStringList{"5|9|4"});
    }
};

QTEST_MAIN(TestProductSaveShop)
#include "test_product_save_shop.moc"
