// The repair order editor on shop 1 of two shops with the same numbers and
// codes: a stored order opened by its key and saved in place, lines taken
// from sales orders, the head defaults of the head settings, the lines laid
// out by the line settings, and a production order printed on the shop's
// "生产单"; shop 2's rows are never read or changed.

#include "business/delivery/w_bill_dd_select.h"
#include "client/globals.h"
#include "frame/w_frame.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/print_queues.h"
#include "tests/support/program_folder.h"

#include <QApplication>

using namespace postest;
using pos::w_bill_wx_edit;
using rt::Value;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 20, 30));

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Opens the editor by name (with a key: that order) and runs script in it.
void editor(const QString& key, const std::function<void(w_bill_wx_edit*)>& script)
{
    clienttest::whenModal([script] {
        settle();
        auto* w = clienttest::openWindow<w_bill_wx_edit>(QStringLiteral("w_bill_wx_edit"));
        QVERIFY(w);
        script(w);
        if (w->isLive()) {
            w->markUnchanged(); // what a script left open is not asked about
            rt::close(w);
        }
    });
    rt::message().clear();
    if (key.isEmpty())
        frame::openByName(QStringLiteral("w_bill_wx_edit"), true);
    else
        rt::openWithParm(QStringLiteral("w_bill_wx_edit"), Value(key));
}

bool option(const char* id, const QString& value)
{
    return run(db(), QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"),
               {value, QString::fromLatin1(id)});
}

QString shop2()
{
    QString all;
    for (const char* t : {"T_Bill_Wx", "T_BillWxDetail", "T_Bill_Dd", "T_BillDdDetail", "t_bill_sc", "t_billscdetail",
                          "T_Store", "T_Customer", "T_BillOutPay"})
        all +=
            rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = '2' ORDER BY IID").arg(QString::fromLatin1(t)));
    return all;
}

// A line typed in: its code, name, one piece at the price, computed as the
// grid computes it.
void putLine(w_bill_wx_edit* w, int row, const char* code, const char* name, const char* price)
{
    w->dw_det->setItem(row, QStringLiteral("productid"), QString::fromLatin1(code));
    w->dw_det->setItem(row, QStringLiteral("productname"), QString::fromUtf8(name));
    w->dw_det->setItem(row, QStringLiteral("amount"), Value(rt::Decimal(1)));
    w->dw_det->setItem(row, QStringLiteral("price"), Value(*rt::Decimal::parse(QString::fromLatin1(price))));
    w->dw_det->setRow(row);
    w->lineCalc();
}

// A stored repair order of a shop with three lines stored out of order.
bool storeOrder(const QString& reg)
{
    const QString m = QStringLiteral("S") + reg;
    if (!run(db(),
             "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO, NYear, NMonth, NDate, SendDate, BillDate, CustID, "
             "CustName, Address, LinkMan, Tel, Ck, SalesmanName, PayType, OrderNO, Rem, Rem1, Rem3, Config, "
             "ReturnFactory, BillMoney, Zk, ZkMoney, YfMoney, PayMoney, QkMoney, PreArrears, SumArrears, "
             "BillStatus, IsCheck, IsSk) VALUES (?, ?, '202612100007', 'WX202612100007', 2026, 12, ?, ?, ?, 'C1', ?, "
             "'东街1号', '李四', '13900000000', ?, ?, '02', 'SN77', '旧备注', ?, '不开机', '64G', '送厂维修', "
             "1234.5, 9.5, 0, -3, 0, 0, 12.5, 12.5, '2026-12-10 等待维修', '未审核', '未结账')",
             {reg + QStringLiteral("-K"), reg, QDateTime(QDate(2026, 12, 10), QTime(9, 30)),
              QDateTime(QDate(2026, 12, 10), QTime(9, 30)), QDateTime(QDate(2026, 12, 10), QTime(9, 30)), m + "会员",
              m + "门店", m + "张", m + "手机"}))
        return false;
    const std::pair<int, const char*> lines[] = {{3, "屏幕"}, {1, "电池"}, {2, "人工"}};
    for (const auto& [sort, name] : lines)
        if (!run(db(),
                 "INSERT INTO T_BillWxDetail (IID, RegID, BillNO, ProductID, ProductName, Amount, Price, BillMoney, "
                 "SortID, Ck) VALUES (?, ?, '202612100007', ?, ?, 1, ?, ?, ?, ?)",
                 {QStringLiteral("%1-L%2").arg(reg).arg(sort), reg, QStringLiteral("X%1").arg(sort),
                  m + QString::fromUtf8(name), sort * 10, sort * 10, sort, m + "门店"}))
            return false;
    return true;
}

// Sales orders A and B of a shop: A with three lines, B with two.
bool storeSalesOrders(const QString& reg)
{
    const QString m = QStringLiteral("S") + reg;
    const QDateTime day(QDate(2026, 12, 12), QTime(8, 0));
    if (!run(db(),
             "INSERT INTO T_Bill_Dd (IID, RegID, BillNO, ShowNO, NYear, NMonth, NDate, SendDate, CustID, CustName, "
             "Address, LinkMan, Tel, OrderNO, RcdMan) VALUES (?, ?, 'DA', 'DDA', 2026, 12, ?, ?, 'C1', ?, ?, '王五', "
             "'13700000000', 'SN-A', '收银员'), (?, ?, 'DB', 'DDB', 2026, 12, ?, ?, 'C9', '别人', '', '', '', '', "
             "'收银员')",
             {reg.toInt() * 10 + 1, reg, day, QDateTime(QDate(2026, 12, 20), QTime(15, 0)), m + "订单客户",
              m + "西街2号", reg.toInt() * 10 + 2, reg, day, day}))
        return false;
    struct L {
        const char* no;
        const char* name;
        const char* amount;
        const char* price;
    };
    const L lines[] = {{"DA", "主板", "2", "15.5"},
                       {"DA", "外壳", "1", "30"},
                       {"DA", "螺丝", "3", "0.333"},
                       {"DB", "屏幕", "1", "200"},
                       {"DB", "人工", "1", "50"}};
    int n = 0;
    for (const L& l : lines)
        if (!run(db(),
                 "INSERT INTO T_BillDdDetail (IID, RegID, BillNO, ProductID, ProductName, ProductType, Amount, "
                 "Price, InPrice, BillMoney, Zk, Ys) VALUES (?, ?, ?, ?, ?, '类别', ?, ?, 1, 999, 9, NULL)",
                 {reg.toInt() * 100 + ++n, reg, QString::fromLatin1(l.no), QStringLiteral("Q%1").arg(n),
                  m + QString::fromUtf8(l.name), Value(*rt::Decimal::parse(QString::fromLatin1(l.amount))),
                  Value(*rt::Decimal::parse(QString::fromLatin1(l.price)))}))
            return false;
    return true;
}

// A production order SC001 of a shop with its lines.
bool storeProductionOrder(const QString& reg, int lines)
{
    const QString m = QStringLiteral("S") + reg;
    if (!run(db(),
             "INSERT INTO t_bill_sc (IID, RegID, BillNO, ShowNO, NDate, CustID, CustName, Tel, BillMoney, IsCheck) "
             "VALUES (?, ?, 'SC001', 'SC001', ?, 'C1', ?, '13800000000', 100, '未审核')",
             {reg.toInt(), reg, kNow, m + "生产客户"}))
        return false;
    for (int i = 1; i <= lines; ++i)
        if (!run(db(),
                 "INSERT INTO t_billscdetail (IID, RegID, BillNO, ProductID, ProductName, Amount, Price, BillMoney, "
                 "SortID) VALUES (?, ?, 'SC001', 'P1', ?, 1, 10, 10, ?)",
                 {reg.toInt() * 100 + i, reg, m + QStringLiteral("产品%1").arg(i), lines + 1 - i}))
            return false;
    return true;
}

QStringList column(rt::DataWindow* dw, const char* name)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, QString::fromLatin1(name));
    return out;
}

} // namespace

class TestRepairEditorOrders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        rt::setFixedClock(kNow);
        QVERIFY(fx.setUp());
        QVERIFY(option("9", QStringLiteral("[年][月][日][流水号]")) && option("8", QStringLiteral("4"))
                && option("7", QString()));
        for (const QString& reg : {QStringLiteral("1"), QStringLiteral("2")})
            QVERIFY(run(db(),
                        "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                        "('00980001', ?, '0098', '支付方式', '01', '现金'), ('00980002', ?, '0098', '支付方式', "
                        "'02', '欠款')",
                        {reg, reg}));
        QVERIFY(run(db(),
                    "UPDATE T_Customer SET AccMoney = 12.5, SellMoney = 300, PayMoney = 287.5, "
                    "Address = '客户地址' WHERE RegID = '1'"));
        QCOMPARE(db().commit(), 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
        rt::setFixedClock({});
    }

    // Opened with the key of a stored order: its head as stored, its lines
    // by their order, the pay way by its code; saved, it stays one order
    // with the change in place.
    void storedOrder()
    {
        QVERIFY(storeOrder(QStringLiteral("1")) && storeOrder(QStringLiteral("2")) && db().commit() == 0);
        // A second store of the shop to move the order to.
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                    "('00990002', '1', '0099', '仓库', '0002', 'S1分店')")
                && db().commit() == 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        const QString before = shop2();
        QHash<QString, QString> seen;
        QStringList lines;
        editor(QStringLiteral("1-K"), [&](w_bill_wx_edit* w) {
            seen["new"] = QString::number(w->ii_isnew);
            seen["showno"] = w->sle_showno->text();
            seen["iid"] = w->sle_iid->text();
            seen["date"] = w->dp_date->value().toDateTime().toString(Qt::ISODate);
            seen["cust"] = w->sle_cust->text() + u'|' + w->sle_custname->text() + u'|' + w->sle_address->text();
            seen["way"] = w->ddlb_paytype->text().left(2);
            seen["store"] = w->ddlb_ck->text();
            seen["staff"] = w->ddlb_ywy->text();
            seen["fields"] = w->sle_linkman->text() + u'|' + w->sle_tel->text() + u'|' + w->sle_orderno->text() + u'|'
                + w->sle_rems[0]->text() + u'|' + w->sle_rems[2]->text();
            seen["money"] =
                w->em_zk->text() + u'|' + w->em_yf->text() + u'|' + w->em_qqhk->text() + u'|' + w->em_billmoney->text();
            seen["stored"] = QString::number(w->dw_bill_det->rowCount());
            lines = column(w->dw_det, "productname");
            w->sle_rem->setText(QStringLiteral("新备注"));
            // Every head field the editor has is the user's to change.
            w->ddlb_ck->selectItem(QStringLiteral("S1分店"));
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                if (w->ddlb_paytype->text(i).startsWith(QStringLiteral("现金")))
                    w->ddlb_paytype->selectItem(i);
            w->dp_date->setValue(Value(QDateTime(QDate(2026, 12, 12), QTime(0, 0))));
            w->sle_rems[9]->setText(QStringLiteral("2026-12-20"));
            w->sle_rems[12]->setText(QStringLiteral("SN-OLD"));
            w->cb_1->click();
        });
        QCOMPARE(seen["new"], QStringLiteral("0"));
        QCOMPARE(seen["showno"], QStringLiteral("WX202612100007"));
        QCOMPARE(seen["iid"], QStringLiteral("1-K"));
        QCOMPARE(seen["date"], QStringLiteral("2026-12-10T09:30:00"));
        QCOMPARE(seen["cust"], QStringLiteral("C1|S1会员|东街1号"));
        QCOMPARE(seen["way"], QStringLiteral("欠款"));
        QCOMPARE(seen["store"], QStringLiteral("S1门店"));
        QCOMPARE(seen["staff"], QStringLiteral("S1张"));
        QCOMPARE(seen["fields"], QStringLiteral("李四|13900000000|SN77|S1手机|不开机"));
        // The amounts as stored, the receivable from the lines.
        QCOMPARE(seen["money"], QStringLiteral("9.50|-3.00|12.50|60.00"));
        QCOMPARE(seen["stored"], QStringLiteral("3"));
        QCOMPARE(lines, (QStringList{"S1电池", "S1人工", "S1屏幕"}));
        QVERIFY2(fx.dialogs->messages().texts().isEmpty(), qPrintable(fx.dialogs->messages().texts().join(u'\n')));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("1"));
        QCOMPARE(rows(db(), "SELECT Rem, BillNO, Config, ReturnFactory, IsCheck FROM T_Bill_Wx WHERE IID = '1-K'"),
                 QStringLiteral("新备注|202612100007|64G|送厂维修|未审核"));
        // The store, way, repair date and spare fields as changed; the order
        // date as stored.
        QCOMPARE(rows(db(),
                      "SELECT Ck, PayType, PayTypeName, SendDate, NDate, NMonth, Rem10, Rem13 FROM T_Bill_Wx "
                      "WHERE IID = '1-K'"),
                 QStringLiteral("S1分店|01|现金|2026-12-12 00:00:00|2026-12-10 09:30:00|12|2026-12-20|SN-OLD"));
        QCOMPARE(rows(db(), "SELECT DISTINCT Ck FROM T_BillWxDetail WHERE RegID = '1'"), QStringLiteral("S1分店"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE RegID = '1'"), QStringLiteral("3"));
        QCOMPARE(shop2(), before);
    }

    // A new order starts with the head settings' defaults of the customer's
    // name and the note, trimmed.
    void newOrderTakesNameAndNoteDefaults()
    {
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Col (IID, RegID, ColName, CnName, ColLen, SortID, TableFlag, ColDefault) "
                    "VALUES (9001, '', ' CustName ', '客户名称', 400, 90, '13', ' 散客 '), "
                    "(9002, '', 'Rem', '维修备注', 400, 91, '13', '旧'), "
                    "(9003, '', 'Rem', '维修备注', 400, 92, '13', '保修期内')")
                && db().commit() == 0);
        QString shown;
        editor(QString(), [&](w_bill_wx_edit* w) { shown = w->sle_custname->text() + u'|' + w->sle_rem->text(); });
        QCOMPARE(shown, QStringLiteral("散客|保修期内"));
    }

    // The repairer and the pay way's code are the order's own: the head
    // stores both, the order opened again shows that repairer, and its save
    // in place keeps it on the head and every line.
    void repairerAndWayStored()
    {
        editor(QString(), [&](w_bill_wx_edit* w) {
            w->sle_custname->setText(QStringLiteral("路人"));
            putLine(w, 1, "X1", "人工", "30");
            w->ddlb_ywy->selectItem(QStringLiteral("S1张"));
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                if (w->ddlb_paytype->text(i).startsWith(QStringLiteral("现金")))
                    w->ddlb_paytype->setText(w->ddlb_paytype->text(i));
            w->cb_1->click();
        });
        QCOMPARE(rows(db(), "SELECT SalesManname, PayType, PayTypeName FROM T_Bill_Wx"),
                 QStringLiteral("S1张|01|现金"));
        const QString key = rows(db(), "SELECT IID FROM T_Bill_Wx");
        QString staff;
        editor(key, [&](w_bill_wx_edit* w) {
            staff = w->ddlb_ywy->text();
            w->sle_rem->setText(QStringLiteral("改"));
            w->cb_1->click();
        });
        QCOMPARE(staff, QStringLiteral("S1张"));
        QCOMPARE(rows(db(),
                      "SELECT h.SalesManname, d.SalesmanID, h.Rem FROM T_Bill_Wx h JOIN T_BillWxDetail d ON "
                      "d.BillNO = h.BillNO AND d.RegID = h.RegID"),
                 QStringLiteral("S1张|S1张|改"));
    }

    // A customer named without a code is given the save's moment as its
    // code, head and lines alike; the next such order its own, so that two
    // customers typed by name never share one row and its totals.
    void nameOnlyCustomerGetsClockCode()
    {
        for (const char* name : {"路人甲", "路人乙"})
            editor(QString(), [&](w_bill_wx_edit* w) {
                w->sle_custname->setText(QString::fromUtf8(name));
                putLine(w, 1, "X1", "人工", "30");
                w->cb_1->click();
            });
        QCOMPARE(rows(db(),
                      "SELECT h.CustID, h.CustName, d.CustID FROM T_Bill_Wx h JOIN T_BillWxDetail d ON "
                      "d.BillNO = h.BillNO AND d.RegID = h.RegID ORDER BY h.BillNO"),
                 QStringLiteral("20261214102030|路人甲|20261214102030\n20261214102031|路人乙|20261214102031"));
        QCOMPARE(rows(db(),
                      "SELECT CustID, CustName FROM T_Customer WHERE RegID = '1' AND CustName LIKE '路人%' "
                      "ORDER BY CustID"),
                 QStringLiteral("20261214102030|路人甲\n20261214102031|路人乙"));
    }

    // Once fu_setdw has laid the lines out, a line lacking a column the
    // settings require is refused naming its caption, that line marked and
    // nothing stored; the first line in order wins.
    void requiredColumns_data()
    {
        QTest::addColumn<QString>("second");  // the second line's price
        QTest::addColumn<QString>("outcome"); // what was said, the marked line; or the orders stored
        QTest::newRow("a price of 0") << "0"
                                      << "请输入零件单价后再进行保存！|2|0";
        QTest::newRow("a price given") << "0.5"
                                       << "|0|1";
    }
    void requiredColumns()
    {
        QFETCH(QString, second);
        QVERIFY(run(db(),
                    "UPDATE T_Bill_Col SET Bt = '1', CnName = '零件单价', ColType = '数字' WHERE TableFlag = "
                    "'14' AND ColName = 'Price'")
                && db().commit() == 0);
        int marked = 0;
        editor(QString(), [&](w_bill_wx_edit* w) {
            QCOMPARE(w->fu_setdw(), 1);
            w->sle_custname->setText(QStringLiteral("路人"));
            putLine(w, 1, "X1", "人工", "30");
            putLine(w, 2, "X2", "贴膜", second.toLatin1().constData());
            w->cb_1->click();
            if (w->isLive())
                for (int r = 1; r <= w->dw_det->rowCount(); ++r)
                    if (w->dw_det->isSelected(r))
                        marked = r;
        });
        QTEST(fx.dialogs->messages().texts().join(u'|') + u'|' + QString::number(marked) + u'|'
                  + rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"),
              "outcome");
    }

    // Another shop's key, or none of any order: the editor stays as it
    // opened, with no lines and no number.
    void keyOfNoOrder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("shop 2's order") << "2-K";
        QTest::newRow("no order") << "nothing's";
    }
    void keyOfNoOrder()
    {
        QFETCH(QString, key);
        QVERIFY(storeOrder(QStringLiteral("2")) && db().commit() == 0);
        QString shown;
        int lines = -1;
        editor(key, [&](w_bill_wx_edit* w) {
            shown = w->sle_showno->text() + u'|' + w->sle_custname->text() + u'|' + w->sle_iid->text();
            lines = w->dw_det->rowCount();
        });
        QCOMPARE(shown, QStringLiteral("||"));
        QCOMPARE(lines, 0);
    }

    // "ue_dd" sent by name: the picker lists the shop's orders; the lines of
    // those ticked in their order, each amount quantity by price; the head
    // and (after a customer search) the customer's figures from the first.
    // A cancelled pick, or OK with nothing ticked, changes nothing.
    void fromSalesOrders_data()
    {
        QTest::addColumn<QStringList>("tick"); // "" = close the picker
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("summary");
        const QStringList untouched(20, QString());
        QTest::newRow("two orders")
            << QStringList{"DA", "DB"} << true << QStringList{"S1主板", "S1外壳", "S1螺丝", "S1屏幕", "S1人工"}
            << "C1|S1订单客户|S1西街2号|王五|13700000000|SN-A|2026-12-20T15:00:00"
            << "客户信息：S1订单客户 累计应收金额：300.00  累计实收金额：287.50  累计欠款金额：12.50|"
               "1.00|12.50";
        QTest::newRow("no search before")
            << QStringList{"DB"} << false << QStringList{"S1屏幕", "S1人工"} << "C9|别人|||||2026-12-12T08:00:00"
            << "|0.00|0.00";
        QTest::newRow("closed") << QStringList{""} << false << untouched << "||||||2026-12-14T00:00:00"
                                << "|0.00|0.00";
        QTest::newRow("nothing ticked") << QStringList{} << false << untouched << "||||||2026-12-14T00:00:00"
                                        << "|0.00|0.00";
    }
    void fromSalesOrders()
    {
        QFETCH(QStringList, tick);
        QFETCH(bool, searched);
        QVERIFY(storeSalesOrders(QStringLiteral("1")) && storeSalesOrders(QStringLiteral("2")) && db().commit() == 0);
        const QString before = shop2();
        QStringList names, money, listed;
        QString head, summary;
        editor(QString(), [&](w_bill_wx_edit* w) {
            if (searched) {
                w->sle_cust->setText(QStringLiteral("C1"));
                w->sle_cust_enter();
            }
            // The header's own text, to see that a pick overwrites it.
            w->sle_tel->setText(QString());
            clienttest::whenModal([&] {
                auto* p = clienttest::openWindow<w_bill_dd_select>(QStringLiteral("w_bill_dd_select"));
                QVERIFY(p);
                listed = column(p->dw_bill, "billno");
                if (tick == QStringList{""}) {
                    rt::close(p);
                    return;
                }
                for (const QString& no : tick)
                    p->dw_bill->setItem(listed.indexOf(no) + 1, QStringLiteral("checkit"), Value(qint64(1)));
                p->cb_ok_clicked();
            });
            if (searched)
                fx.dialogs->messages().answer(2); // "是否保存？": the customer typed gives way to the order's
            w->triggerEvent(QStringLiteral("ue_dd"));
            names = column(w->dw_det, "productname");
            for (int r = 1; r <= w->dw_det->rowCount(); ++r)
                // The type is not taken: the line keeps its own.
                money << w->dw_det->getItemString(r, QStringLiteral("billmoney")) + u'/'
                        + w->dw_det->getItemString(r, QStringLiteral("producttype")) + u'/'
                        + w->dw_det->getItemString(r, QStringLiteral("zk"));
            head = QStringList{w->sle_cust->text(),
                               w->sle_custname->text(),
                               w->sle_address->text(),
                               w->sle_linkman->text(),
                               w->sle_tel->text(),
                               w->sle_orderno->text(),
                               w->dp_date->value().toDateTime().toString(Qt::ISODate)}
                       .join(u'|');
            summary = w->st_msg->text() + u'|' + w->em_zk->text() + u'|' + w->em_qqhk->text();
            if (names.size() == 5)
                QCOMPARE(w->em_billmoney->text(), QStringLiteral("312.00"));
        });
        QCOMPARE(listed.size(), 2); // the shop's own orders only
        // A customer typed before the pick is an unsaved change: asked about.
        QCOMPARE(fx.dialogs->messages().texts().contains(QStringLiteral("是否保存？")), searched);
        QTEST(names, "names");
        QTEST(head, "head");
        QTEST(summary, "summary");
        if (names.size() == 5)
            QCOMPARE(money, (QStringList{"31.00//9.00", "30.00//9.00", "1.00//9.00", "200.00//9.00", "50.00//9.00"}));
        QCOMPARE(shop2(), before);
    }

    // The head settings' defaults once the customer is chosen: today, now,
    // the customer's columns by reference where the setting has a length,
    // else the text itself; the edit box of the field named exactly.
    void headDefaults_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("len"); // "" no value
        QTest::addColumn<QString>("deflt");
        QTest::addColumn<int>("field"); // Rem number, 0 OrderNO, -1 Rem
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << " Rem2 "
                              << "10"
                              << " date " << 2 << "2026-12-14";
        QTest::newRow("datetime") << "Rem3"
                                  << ""
                                  << "datetime" << 3 << "2026-12-14 10:20:30";
        QTest::newRow("Date is a text") << "Rem3"
                                        << "10"
                                        << "Date" << 3 << "Date";
        QTest::newRow("a reference") << "Rem4"
                                     << "20"
                                     << "[address]" << 4 << "客户地址";
        QTest::newRow("last character dropped") << "Rem4"
                                                << "20"
                                                << "[address)" << 4 << "客户地址";
        QTest::newRow("no length: the text") << "Rem4"
                                             << "0"
                                             << "[address]" << 4 << "[address]";
        QTest::newRow("a number") << "OrderNO"
                                  << "5"
                                  << "<accmoney>" << 0 << "12.5";
        QTest::newRow("letter case") << "rem5"
                                     << "10"
                                     << "甲" << 5 << "已填";
        QTest::newRow("an unknown column") << "Rem6"
                                           << "10"
                                           << "[nosuch]" << 6 << "已填";
        QTest::newRow("the remark") << "Rem"
                                    << "10"
                                    << "中文默认" << -1 << "中文默认";
        QTest::newRow("empty keeps") << "Rem7"
                                     << "10"
                                     << "  " << 7 << "已填";
    }
    void headDefaults()
    {
        QFETCH(QString, col);
        QFETCH(QString, len);
        QFETCH(QString, deflt);
        QFETCH(int, field);
        QString shown, listText, filtered;
        editor(QString(), [&](w_bill_wx_edit* w) {
            rt::SingleLineEdit* f = field == 0 ? w->sle_orderno : field < 0 ? w->sle_rem : w->sle_rems[field - 1];
            f->setText(QStringLiteral("已填"));
            if (field > 0) {
                w->ddlb_rems[field - 1]->addItem(QStringLiteral("列表"));
                w->ddlb_rems[field - 1]->setText(QStringLiteral("列表"));
            }
            w->sle_cust->setText(QStringLiteral("C1"));
            QVERIFY(w->dw_col_m->rowCount() > 0); // the chain's head settings
            w->dw_col_m->reset();
            const int r = w->dw_col_m->insertRow(0);
            w->dw_col_m->setItem(r, QStringLiteral("colname"), col);
            w->dw_col_m->setItem(r, QStringLiteral("collen"), len.isEmpty() ? Value() : Value(len.toLongLong()));
            w->dw_col_m->setItem(r, QStringLiteral("coldefault"), deflt);
            // The customer found as the code's Enter finds it, then the defaults.
            w->sle_cust_enter();
            QCOMPARE(w->fu_setdefault(), 1);
            shown = f->text();
            listText = field > 0 ? w->ddlb_rems[field - 1]->text() : QStringLiteral("列表");
            filtered = QString::number(w->dw_cust->rowCount());
        });
        QTEST(shown, "shown");
        QCOMPARE(listText, QStringLiteral("列表"));
        QCOMPARE(filtered, QStringLiteral("1"));
    }

    // The lines laid out by the chain's line settings: each shown column its
    // caption and its ColLen as width, a column of length 0 hidden; the
    // settings stay in dw_col.
    void lineLayout()
    {
        QVERIFY(run(db(),
                    "UPDATE T_Bill_Col SET CnName = '配件名称', ColLen = 777 WHERE TableFlag = '14' AND "
                    "ColName = 'ProductName'")
                && run(db(), "UPDATE T_Bill_Col SET ColLen = 0 WHERE TableFlag = '14' AND ColName = 'Unit'")
                && db().commit() == 0);
        QString caption, width, unit, settings;
        editor(QString(), [&](w_bill_wx_edit* w) {
            QCOMPARE(w->fu_setdw(), 1);
            caption = w->dw_det->describe(QStringLiteral("productname_t.text"));
            width = w->dw_det->describe(QStringLiteral("productname.width"));
            unit = w->dw_det->describe(QStringLiteral("unit.visible"));
            settings = QString::number(w->dw_col->rowCount());
        });
        QCOMPARE(caption, QStringLiteral("配件名称"));
        QCOMPARE(width, QStringLiteral("777"));
        QCOMPARE(unit, QStringLiteral("0"));
        QCOMPARE(settings, rows(db(), "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '14'"));
    }

    // One text, and a print grid's visible texts and text columns, in
    // traditional characters; numbers and hidden objects stay.
    void traditional()
    {
        if (!rt::traditionalAvailable())
            QSKIP("no OpenCC table on this machine");
        QString one, title, hidden, name, amount;
        editor(QString(), [&](w_bill_wx_edit* w) {
            one = w->fu_gbtobig(QStringLiteral("维修单 A1，开机"));
            rt::DataStore& g = w->dw_print->dataStore();
            QVERIFY(
                g.create(QStringLiteral(
                    "release 1;\nrizazarori(units=0)\nheader(height=100)\ndetail(height=80)\n"
                    "table(column=(type=char(50) name=pname dbname=\"pname\") column=(type=decimal(2) name=amt "
                    "dbname=\"amt\"))\n"
                    "text(name=t_1 band=header text=\"生产单\" x=\"0\" y=\"0\" height=\"60\" width=\"400\")\n"
                    "text(name=t_2 band=header text=\"隐藏\" visible=\"0\" x=\"0\" y=\"0\" height=\"60\" width=\"400\")\n"
                    "column(name=pname band=detail id=1 x=\"0\" y=\"0\" height=\"60\" width=\"400\")\n"
                    "column(name=amt band=detail id=2 x=\"400\" y=\"0\" height=\"60\" width=\"400\")\n"))
                == 1);
            const int r = g.insertRow(0);
            g.setItem(r, QStringLiteral("pname"), QStringLiteral("电池组"));
            g.setItem(r, QStringLiteral("amt"), Value(*rt::Decimal::parse(QStringLiteral("2.5"))));
            QCOMPARE(w->fu_setbig(), 1);
            title = g.describe(QStringLiteral("t_1.text"));
            hidden = g.describe(QStringLiteral("t_2.text"));
            name = g.getItemString(1, QStringLiteral("pname"));
            amount = g.getItemString(1, QStringLiteral("amt"));
        });
        QCOMPARE(one, QStringLiteral("維修單 A1，開機"));
        QCOMPARE(title, QStringLiteral("生產單"));
        QCOMPARE(hidden, QStringLiteral("隐藏"));
        QCOMPARE(name, QStringLiteral("電池組"));
        QCOMPARE(amount, QStringLiteral("2.50"));
    }

    // The production order on the shop's "生产单": none gives 0 and prints
    // nothing; printed on the settings' printer it is marked, its seven
    // lines filled up to the template's ten; a preview closed unprinted
    // marks nothing.
    void production_data()
    {
        QTest::addColumn<QString>("how"); // "none", "print", "preview"
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("marked");
        QTest::newRow("no template") << "none" << 0 << "";
        QTest::newRow("printed") << "print" << 1 << "已打印";
        QTest::newRow("previewed only") << "preview" << 1 << "";
    }
    void production()
    {
        QFETCH(QString, how);
        if (how == u"print" && !tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        QVERIFY(storeProductionOrder(QStringLiteral("1"), 7) && storeProductionOrder(QStringLiteral("2"), 2));
        // Each shop's copy of the chain's template; shop 2's never taken.
        const char* copy = "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, Row, "
                           "BillType, IsDefault) SELECT ?, ?, StyleName, ReportDw, BaseDw, DwSyntax, Row, BillType, "
                           "IsDefault FROM T_Bill_Style WHERE RegID = '' AND ReportDw = '生产单'";
        if (how != u"none")
            QVERIFY(run(db(), copy, {1691, QStringLiteral("1")}));
        QVERIFY(run(db(), copy, {2691, QStringLiteral("2")}));
        QVERIFY(option("42", how == u"preview" ? QStringLiteral("是") : QStringLiteral("否")) && db().commit() == 0);
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), QByteArray("[Print]\r\nPrinter=PDF\r\n")));
        const QString before = shop2();
        const tarvo::test::PdfQueueWatch watch;
        int result = -1, printRows = -1;
        QString firstLine, lastLine;
        editor(QString(), [&](w_bill_wx_edit* w) {
            if (how == u"preview")
                clienttest::whenModal([] {
                    if (QWidget* m = QApplication::activeModalWidget())
                        if (auto* win = qobject_cast<rt::Window*>(m))
                            rt::close(win);
                });
            result = w->fu_print(QStringLiteral("SC001"));
            printRows = w->dw_print->rowCount();
            if (printRows > 0) {
                firstLine = w->dw_print->getItemString(1, QStringLiteral("t_billscdetail_productname"));
                lastLine = w->dw_print->getItemString(printRows, QStringLiteral("t_billscdetail_productname"));
            }
        });
        QTEST(result, "result");
        QFETCH(QString, marked);
        QCOMPARE(rows(db(), "SELECT COALESCE(IsPrint, '') FROM t_bill_sc WHERE RegID = '1'"), marked);
        if (how != u"none") {
            QCOMPARE(printRows, 10);
            QCOMPARE(firstLine, QStringLiteral("S1产品7")); // the lines by their order
            QCOMPARE(lastLine, QString());
        }
        if (how == u"print") {
            const tarvo::test::QueuedPdf made = watch.firstMatching(
                [](const tarvo::test::QueuedPdf& q) { return q.path.contains(QStringLiteral("SC001")); });
            QVERIFY2(!made.path.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
            QCOMPARE(made.pages, 1);
        }
        QVERIFY2(fx.dialogs->messages().texts().isEmpty(), qPrintable(fx.dialogs->messages().texts().join(u'\n')));
        QCOMPARE(shop2(), before);
    }

    // The production order's title is shown black, readable and near the
    // top whatever the shop's template gives it: a small one low down and
    // hidden grows, moves up and shows; one just large and high enough stays.
    void productionTitle_data()
    {
        QTest::addColumn<QString>("given"); // y, width, height, visible
        QTest::addColumn<QString>("printed");
        QTest::newRow("small, low, hidden") << "600|150|60|0"
                                            << "100|1500|100|1|0";
        QTest::newRow("just large and high enough") << "500|200|80|1"
                                                    << "500|200|80|1|0";
    }
    void productionTitle()
    {
        QFETCH(QString, given);
        const QStringList g = given.split(u'|');
        QVERIFY(storeProductionOrder(QStringLiteral("1"), 2));
        rt::RowSet chain;
        QCOMPARE(
            db().select(QStringLiteral("SELECT DwSyntax FROM T_Bill_Style WHERE RegID = '' AND ReportDw = '生产单'"),
                        {}, chain),
            0);
        QCOMPARE(chain.rowCount(), 1);
        QString layout = chain.value(1, 1).toString();
        const QString seeded = QStringLiteral("text(name=t_title band=header alignment=\"2\" text=\"\" border=\"0\" "
                                              "color=\"33554432\" x=\"0\" y=\"16\" height=\"100\" width=\"3600\"");
        QVERIFY(layout.contains(seeded));
        layout.replace(seeded,
                       QStringLiteral("text(name=t_title band=header alignment=\"2\" text=\"\" border=\"0\" "
                                      "color=\"255\" x=\"0\" y=\"%1\" height=\"%3\" width=\"%2\" "
                                      "visible=\"%4\"")
                           .arg(g.at(0), g.at(1), g.at(2), g.at(3)));
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, Row, BillType, "
                    "IsDefault) VALUES (1691, '1', '生产单', '生产单', 'dw_bill_sc_print', ?, 10, '生产单', '1')",
                    {layout}));
        QVERIFY(option("42", QStringLiteral("是")) && db().commit() == 0);
        QString printed;
        editor(QString(), [&](w_bill_wx_edit* w) {
            clienttest::whenModal([] {
                if (auto* win = qobject_cast<rt::Window*>(QApplication::activeModalWidget()))
                    rt::close(win);
            });
            QCOMPARE(w->fu_print(QStringLiteral("SC001")), 1);
            rt::DataStore& d = w->dw_print->dataStore();
            QStringList t;
            for (const char* a : {"y", "width", "height", "visible", "color"})
                t << d.describe(QStringLiteral("t_title.") + QString::fromLatin1(a)).remove(u'"');
            printed = t.join(u'|');
        });
        QTEST(printed, "printed");
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairEditorOrders)
#include "test_repair_editor_orders.moc"
