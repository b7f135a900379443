// The round trips each desk save of a chain's shop waits on while it holds
// the shop's lock, every other till of the shop waiting with it: from the
// login and the desk of the chain demo's shop 1, the repair editor's new
// order (维修登记 保存), a device booked in (维修管理 新增), the processing
// window's save, the customer editor
// (客户资料 新增 确定, and 修改 确定 of a member, the editor 会员办理 opens too),
// a repair order's delete (维修管理 删除), a purchase marked paid (采购管理
// 付款), a delivery note (送货单开单 Ctrl+S)
// and the other stock documents of the desk (调拔单, 损溢单, 盘点单, 进货单),
// and a list's 新增 → 保存 (调拔单, 损溢单, 盘点单, 订单) with its re-read;
// each unit the save ran at most 3 trips inside the lock, and the figures
// stored as the save meant them.

#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_list.h"
#include "business/masterdata/w_cust.h"
#include "business/masterdata/w_cust_edit.h"
#include "business/menus/m_cust.h"
#include "business/purchases/purchase_store.h"
#include "business/purchases/w_bill_in_list.h"
#include "business/stock/stock.h"
#include "business/stock/stock_documents.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/repair/w_bill_wx_wxgl.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/events.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"

#include <QKeyEvent>
#include <QTimer>
#include <QtTest>

using postest::ChainClient;
using rt::Value;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Typed as a user types it, key by key.
void typeInto(QWidget* w, const QString& text)
{
    w->setFocus(Qt::OtherFocusReason);
    settle();
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &down);
    }
}

} // namespace

class TestChainDeskLockTrips : public QObject, ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    QStringList table;

    QString owner(const QString& sql, const QList<Value>& params = {})
    {
        return postest::rows(demo->owner, sql, params);
    }
    // The units the save ran, each within 3 trips inside the lock; false
    // when it ran none.
    bool lockedWithin(const QString& road)
    {
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        bool ok = !units.empty();
        for (const rt::sqlengine::LockedUnit& u : units) {
            table << QStringLiteral("%1\t%2\t%3").arg(road).arg(u.trips).arg(u.first.left(80));
            if (u.trips > 3) {
                qWarning().noquote() << road << u.trips << "round trips inside the lock, the first" << u.first;
                ok = false;
            }
        }
        if (units.empty())
            qWarning().noquote() << road << "took no lock";
        return ok;
    }
    // The demo was made under the machine's clock, months after the fixed
    // one: the figures it kept at those later month starts are none a shop
    // holds on the day of its documents.
    bool dropLaterKept()
    {
        const Value fixed(QDateTime(QDate(2026, 3, 2), QTime(17, 30)));
        return postest::run(demo->owner, "DELETE FROM T_PartnerKept WHERE KeptDate > ?", {fixed})
            && postest::run(demo->owner, "DELETE FROM T_StoreKept WHERE KeptDate > ?", {fixed})
            && demo->owner.commit() == 0;
    }
    QString stock(const QString& product)
    {
        return owner("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE RegID = '1' AND PID = ?", {product});
    }
    // The stock of a store's product, its rows (one by colour and size)
    // summed.
    QString stockIn(const QString& store, const QString& product)
    {
        return owner("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE RegID = '1' AND Ck = ? AND PID = ? AND "
                     "COALESCE(Ph, '') = ''",
                     {store, product});
    }
    // What a store's product has recorded: each stock row's amount and
    // each kept balance.
    QString recorded(const QString& store, const QString& product)
    {
        const QList<Value> key{store, product};
        return owner("SELECT string_agg(IID || '=' || Amount, ' ' ORDER BY IID) FROM T_Store WHERE RegID = '1' AND "
                     "Ck = ? AND PID = ? AND COALESCE(Ph, '') = ''",
                     key)
            + u'/'
            + owner("SELECT string_agg(KeptDate || '=' || Amount, ' ' ORDER BY KeptDate) FROM T_StoreKept WHERE "
                    "RegID = '1' AND Ck = ? AND PID = ? AND Ph = ''",
                    key);
    }
    // How the journal's newest row of a store's product's stock says it changed.
    QString journalled(const QString& store, const QString& product)
    {
        return owner("SELECT UploadType FROM T_UploadData WHERE RegID = '1' AND TableName = 't_store' AND DataID = "
                     "(SELECT MIN(IID) FROM T_Store WHERE RegID = '1' AND Ck = ? AND PID = ? AND COALESCE(Ph, '') = "
                     "'') ORDER BY IID DESC LIMIT 1",
                     {store, product});
    }
    // The line's product code typed into the cell and entered, as a user
    // fills a line.
    static void typeCode(rt::DataWindow* grid, int row, const QString& code)
    {
        const QRect cell = grid->objectRect(QStringLiteral("productid"), row);
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        if (!demo->chain.onServer())
            QSKIP("the lock's round trips are a server's");
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
        rt::sqlengine::takeLockedUnits();
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }
    void cleanupTestCase()
    {
        if (!table.isEmpty())
            qInfo().noquote() << "\nround trips inside the lock\n" + table.join(u'\n');
    }

    // 维修登记: a new order for a customer typed by name alone, one part
    // from the store; the order, its customer and the part's stock.
    void repairEditorSave()
    {
        const QString orders = owner("SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'");
        bool saved = false;
        QString ck;
        clienttest::whenModal([&] {
            settle();
            auto* w = clienttest::openWindow<pos::w_bill_wx_edit>(QStringLiteral("w_bill_wx_edit"));
            QVERIFY(w);
            settle();
            typeInto(w->sle_custname, QStringLiteral("锁内顾客"));
            typeCode(w->dw_det, 1, QStringLiteral("1003"));
            QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productid")), QStringLiteral("1003"));
            ck = w->ddlb_ck->text().trimmed();
            rt::sqlengine::takeLockedUnits();
            w->cb_1->click();
            settle();
            saved = lockedWithin(QStringLiteral("维修登记 保存"));
            if (w->isLive()) {
                w->markUnchanged();
                rt::close(w);
            }
        });
        const QString before = stock(QStringLiteral("1003"));
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_edit")));
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(saved);
        QCOMPARE(owner("SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QString::number(orders.toInt() + 1));
        const QString head = owner("SELECT h.CustID, c.CustName, d.ProductID, d.Amount FROM T_Bill_Wx h JOIN "
                                   "T_Customer c ON c.RegID = h.RegID AND c.CustID = h.CustID JOIN T_BillWxDetail d "
                                   "ON d.RegID = h.RegID AND d.BillNO = h.BillNO WHERE h.RegID = '1' AND h.CustName = "
                                   "'锁内顾客'");
        QCOMPARE(head.section(u'|', 1), QStringLiteral("锁内顾客|1003|1"));
        QCOMPARE(head.section(u'|', 0, 0).size(), 14); // a code of the clock
        QVERIFY(!ck.isEmpty());
        QCOMPARE(stock(QStringLiteral("1003")).toDouble(), before.toDouble() - 1);
        const QString totals = "SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Customer WHERE RegID = '1' AND "
                               "CustID = ?";
        const QString code = head.section(u'|', 0, 0);
        const QString stored = owner(totals, {code});
        QVERIFY(rt::callGlobalFunction(QStringLiteral("f_custacc"), {code}).toBool());
        QCOMPARE(owner(totals, {code}), stored);
    }

    // 维修管理 新增: a device booked in for a customer named alone, who
    // gets a code of the clock.
    void intakeSave()
    {
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        bool saved = false;
        clienttest::whenModal([&] {
            settle();
            auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>("w_bill_wx_reg");
            QVERIFY(reg);
            typeInto(reg->sle_custname, QStringLiteral("锁内送修"));
            rt::sqlengine::takeLockedUnits();
            reg->cb_ok->click();
            settle();
            saved = lockedWithin(QStringLiteral("维修管理 新增 保存"));
            if (reg->isLive())
                rt::close(reg);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(saved);
        const QString head = owner("SELECT h.CustID, c.CustName, h.BillMoney FROM T_Bill_Wx h JOIN T_Customer c ON "
                                   "c.RegID = h.RegID AND c.CustID = h.CustID WHERE h.RegID = '1' AND h.CustName = "
                                   "'锁内送修'");
        QCOMPARE(head.section(u'|', 1), QStringLiteral("锁内送修|0"));
        QCOMPARE(head.section(u'|', 0, 0).size(), 14); // a code of the clock
    }

    // The processing window's save of a stored order, a part added: the
    // order's lines and the part's stock.
    void processingSave()
    {
        QVERIFY(dropLaterKept());
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list && list->dw_bill->rowCount() > 0);
        list->dw_bill->setRow(1);
        const QString iid = list->dw_bill->getItemString(1, QStringLiteral("iid"));
        const QString before = stock(QStringLiteral("1003"));
        const QString lines = owner("SELECT COUNT(*) FROM T_BillWxDetail d JOIN T_Bill_Wx h ON h.RegID = d.RegID AND "
                                    "h.BillNO = d.BillNO WHERE h.RegID = '1' AND h.IID = ? AND d.ProductID = '1003'",
                                    {iid});
        bool saved = false;
        clienttest::whenModal([&] {
            settle();
            auto* p = clienttest::openWindow<pos::w_bill_wx_wxgl>("w_bill_wx_wxgl");
            QVERIFY(p);
            p->cb_ins->click();
            settle();
            typeCode(p->dw_det, p->dw_det->rowCount(), QStringLiteral("1003"));
            p->sle_rem->setText(QStringLiteral("锁内处理"));
            rt::sqlengine::takeLockedUnits();
            p->cb_1->click();
            settle();
            saved = lockedWithin(QStringLiteral("维修处理 保存"));
            if (p->isLive()) {
                p->markUnchanged();
                rt::close(p);
            }
        });
        list->ue_edit();
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(saved);
        QCOMPARE(owner("SELECT Rem FROM T_Bill_Wx WHERE RegID = '1' AND IID = ?", {iid}), QStringLiteral("锁内处理"));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_BillWxDetail d JOIN T_Bill_Wx h ON h.RegID = d.RegID AND h.BillNO = "
                       "d.BillNO WHERE h.RegID = '1' AND h.IID = ? AND d.ProductID = '1003'",
                       {iid}),
                 QString::number(lines.toInt() + 1));
        QCOMPARE(stock(QStringLiteral("1003")).toDouble(), before.toDouble() - 1);
        // The customer's totals written with the commit are what a rebuild
        // from nothing writes.
        const QString customer = owner("SELECT CustID FROM T_Bill_Wx WHERE RegID = '1' AND IID = ?", {iid});
        const QString totals = "SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Customer WHERE RegID = '1' AND "
                               "CustID = ?";
        const QString stored = owner(totals, {customer});
        QVERIFY(rt::callGlobalFunction(QStringLiteral("f_custacc"), {customer}).toBool());
        QCOMPARE(owner(totals, {customer}), stored);
    }

    // 维修管理 删除 of an order with a part from the store: the order, its
    // lines and payments go, the part goes back to the store's stock and
    // the store's kept balances of it are voided, its reads before the
    // question and its writes with the commit.
    void repairListDelete()
    {
        const QString order = owner("SELECT h.IID, h.ShowNO, d.Ck FROM T_Bill_Wx h JOIN T_BillWxDetail d ON d.RegID = "
                                    "h.RegID AND d.BillNO = h.BillNO WHERE h.RegID = '1' AND d.ProductID = '1003' "
                                    "ORDER BY h.IID LIMIT 1");
        const QString iid = order.section(u'|', 0, 0), showNo = order.section(u'|', 1, 1), ck = order.section(u'|', 2);
        QVERIFY(!iid.isEmpty());
        const QString parts =
            owner("SELECT SUM(d.Amount) FROM T_BillWxDetail d JOIN T_Bill_Wx h ON h.RegID = d.RegID "
                  "AND h.BillNO = d.BillNO WHERE h.RegID = '1' AND h.IID = ? AND d.ProductID = '1003'",
                  {iid});
        QVERIFY(
            postest::run(demo->owner,
                         "INSERT INTO T_BillOutPay (IID, BillNO, PayMoney, PayFlag, RegID) VALUES (987654, ?, 5, 0, "
                         "'1')",
                         {showNo})
            && postest::run(demo->owner,
                            "INSERT INTO T_StoreKept (Ck, PID, Ph, KeptDate, Amount, RegID) VALUES (?, '1003', '', ?, "
                            "1, '1')",
                            {ck, Value(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))})
            && demo->owner.commit() == 0);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        int row = 0;
        for (int r = 1; r <= list->dw_bill->rowCount() && !row; ++r)
            if (list->dw_bill->getItemString(r, QStringLiteral("iid")) == iid)
                row = r;
        QVERIFY(row > 0);
        list->dw_bill->setRow(row);
        const QString before = stock(QStringLiteral("1003"));
        rt::sqlengine::takeLockedUnits();
        // As a new process meets it: no statement's parameter types known.
        rt::sqlengine::forgetPostgresTypes();
        const qint64 trips = rt::sqlca().roundTrips();
        list->ue_del();
        settle();
        const qint64 took = rt::sqlca().roundTrips() - trips;
        QVERIFY(lockedWithin(QStringLiteral("维修管理 删除")));
        QVERIFY2(took <= 2, qPrintable(QStringLiteral("%1 round trips, the goal 2").arg(took)));
        const QStringList said = dialogs->messages().texts();
        QCOMPARE(said.size(), 1); // the question, naming what it received
        QVERIFY2(said.first().contains(showNo.trimmed()) && said.first().contains(QStringLiteral("已收款")),
                 qPrintable(said.first()));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1' AND IID = ?", {iid}), QStringLiteral("0"));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_BillWxDetail d WHERE d.RegID = '1' AND NOT EXISTS (SELECT 1 FROM "
                       "T_Bill_Wx h WHERE h.RegID = d.RegID AND h.BillNO = d.BillNO)"),
                 QStringLiteral("0"));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND BillNO = ?", {showNo}),
                 QStringLiteral("0"));
        QVERIFY(parts.toDouble() > 0);
        QCOMPARE(stock(QStringLiteral("1003")).toDouble(), before.toDouble() + parts.toDouble());
        QCOMPARE(owner("SELECT COUNT(*) FROM T_StoreKept WHERE RegID = '1' AND PID = '1003' AND Ck = ?", {ck}),
                 QStringLiteral("0"));
        // The list shows the page without it.
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            QVERIFY(list->dw_bill->getItemString(r, QStringLiteral("iid")) != iid);
        rt::close(list);
    }

    // 采购管理 付款 of a purchase the list shows unpaid (one stored today):
    // the mark goes with the commit, one trip in all. Marked by another
    // client since the list was read: refused by the stored state, its
    // rollback the only other trip inside the lock, the state read after it.
    void purchaseMarkPaid_data()
    {
        QTest::addColumn<bool>("meanwhile");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("locked"); // round trips inside the lock
        QTest::addColumn<int>("most");   // round trips in all
        QTest::newRow("unpaid") << false << "收款成功！" << 1 << 1;
        QTest::newRow("paid meanwhile") << true << "该单据已经收款，不能重复收款！" << 2 << 3;
    }
    void purchaseMarkPaid()
    {
        QFETCH(bool, meanwhile);
        QFETCH(QString, said);
        QFETCH(int, locked);
        QFETCH(int, most);
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(QStringLiteral("dw_bill_in_det")), 1);
        const int line = lines.insertRow(0);
        lines.setItem(line, QStringLiteral("productid"), QStringLiteral("1003"));
        lines.setItem(line, QStringLiteral("productname"),
                      owner("SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = '1003'"));
        lines.setItem(line, QStringLiteral("amount"), Value(rt::Decimal(1)));
        lines.setItem(line, QStringLiteral("price"), Value(rt::Decimal(3)));
        lines.setItem(line, QStringLiteral("billmoney"), Value(rt::Decimal(3)));
        bizcore::purchase::PurchaseHead h;
        h.date = rt::now().date();
        h.suppName = QStringLiteral("付款供应商");
        h.ck = owner("SELECT MIN(Ck) FROM T_Store WHERE RegID = '1' AND PID = '1003'");
        const bizcore::StoreOutcome saved = bizcore::purchase::savePurchase(h, lines, {}, rt::now());
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QVERIFY(clickDesk(frame, QStringLiteral("采购管理"), QStringLiteral("w_bill_in_list")));
        auto* list = clienttest::openWindow<w_bill_in_list>("w_bill_in_list");
        QVERIFY(list);
        int row = 0;
        for (int r = 1; r <= list->dw_bill->rowCount() && !row; ++r)
            if (list->dw_bill->getItemString(r, QStringLiteral("suppname")) == h.suppName)
                row = r;
        QVERIFY2(row > 0, "the list does not show the purchase");
        QCOMPARE(list->dw_bill->getItemString(row, QStringLiteral("issk")), QStringLiteral("未付款"));
        const QString billNo = list->dw_bill->getItemString(row, QStringLiteral("billno"));
        const QString stored = "SELECT COALESCE(IsSk, '~') FROM T_BillIn WHERE RegID = '1' AND BillNO = ?";
        if (meanwhile)
            QVERIFY(postest::run(demo->owner, "UPDATE T_BillIn SET IsSk = '已付款' WHERE RegID = '1' AND BillNO = ?",
                                 {billNo})
                    && demo->owner.commit() == 0);
        list->dw_bill->setRow(row);
        dialogs->messages().clear();
        rt::sqlengine::takeLockedUnits();
        // As a new process meets it: no statement's parameter types known.
        rt::sqlengine::forgetPostgresTypes();
        const qint64 trips = rt::sqlca().roundTrips();
        list->ue_sk();
        settle();
        const qint64 took = rt::sqlca().roundTrips() - trips;
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(dialogs->messages().texts(), QStringList{said});
        QCOMPARE(owner(stored, {billNo}), QStringLiteral("已付款"));
        QCOMPARE(list->dw_bill->getItemString(row, QStringLiteral("issk")), QStringLiteral("已付款"));
        table << QStringLiteral("采购管理 付款 (%1)\t%2 in all")
                     .arg(QString::fromUtf8(QTest::currentDataTag()))
                     .arg(took);
        QCOMPARE(units.size(), size_t(1));
        QVERIFY2(
            units.front().trips <= locked,
            qPrintable(
                QStringLiteral("%1 round trips inside the lock, the most %2").arg(units.front().trips).arg(locked)));
        QVERIFY2(took <= most, qPrintable(QStringLiteral("%1 round trips, the most %2").arg(took).arg(most)));
        rt::close(list);
    }

    // 客户资料 新增 确定, then a member's 修改 确定.
    void customerEditors()
    {
        QVERIFY(clickDesk(frame, QStringLiteral("基础资料"), QStringLiteral("w_cust")));
        auto* list = clienttest::openWindow<w_cust>("w_cust");
        QVERIFY(list);
        QString code;
        bool saved = false;
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_cust_edit>("w_cust_edit");
            QVERIFY(e);
            code = e->sle_code->text();
            e->sle_name->setText(QStringLiteral("锁内会员"));
            e->sle_pym->setText(QStringLiteral("SNHY"));
            rt::sqlengine::takeLockedUnits();
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            saved = lockedWithin(QStringLiteral("客户资料 新增 确定"));
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_新增"));
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(saved);
        QCOMPARE(owner("SELECT CustName, Spell FROM T_Customer WHERE RegID = '1' AND CustID = ?", {code}),
                 QStringLiteral("锁内会员|SNHY"));
        // A member, as 会员办理 opens the same list and editor: 修改 确定.
        int row = 0;
        for (int r = 1; r <= list->dw_list->rowCount() && !row; ++r)
            if (list->dw_list->getItemString(r, QStringLiteral("custid")).trimmed() == u"V0003")
                row = r;
        QVERIFY(row > 0);
        list->dw_list->setRow(row);
        saved = false;
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_cust_edit>("w_cust_edit");
            QVERIFY(e);
            e->sle_address->setText(QStringLiteral("锁内地址"));
            rt::sqlengine::takeLockedUnits();
            QTest::mouseClick(e->cb_ok, Qt::LeftButton);
            saved = lockedWithin(QStringLiteral("会员 修改 确定"));
            if (e->isLive())
                rt::close(e);
        });
        list->menu->click(QStringLiteral("m_修改"));
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(saved);
        QCOMPARE(owner("SELECT Address FROM T_Customer WHERE RegID = '1' AND CustID = 'V0003'"),
                 QStringLiteral("锁内地址"));
    }

    // 送货单开单: a new note of one line for a customer of the shop, Ctrl+S.
    void deliveryNoteSave()
    {
        QVERIFY(dropLaterKept());
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_bill_edit")));
        auto* w = clienttest::openWindow<w_bill_edit>("w_bill_edit");
        QVERIFY(w);
        settle();
        const QString owed = owner("SELECT COALESCE(SellMoney, 0) FROM T_Customer WHERE RegID = '1' AND CustID = "
                                   "'V0002'");
        w->sle_cust->setText(QStringLiteral("V0002"));
        w->sle_custname->setText(owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'"));
        typeCode(w->dw_det, 1, QStringLiteral("1003"));
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productid")), QStringLiteral("1003"));
        w->dw_det->setItem(1, "price", Value(rt::Decimal(7)));
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("amount"));
        settle();
        w->dw_det->setText(QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        rt::sqlengine::takeLockedUnits();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(lockedWithin(QStringLiteral("送货单开单 保存")));
        QCOMPARE(owner("SELECT d.ProductID, d.Amount, d.Price FROM T_BillDetail d JOIN T_Bill b ON b.RegID = d.RegID "
                       "AND b.BillNO = d.BillNO WHERE b.RegID = '1' AND b.CustID = 'V0002' AND b.IsPos = 0 ORDER BY "
                       "b.IID DESC LIMIT 1"),
                 QStringLiteral("1003|2|7"));
        QCOMPARE(
            owner("SELECT COALESCE(SellMoney, 0) FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'").toDouble(),
            owed.toDouble() + 14);
        w->markUnchanged();
        // What the save wrote is what a recount from the lines writes.
        const QString ck = owner("SELECT Ck FROM T_Bill WHERE RegID = '1' AND CustID = 'V0002' AND IsPos = 0 ORDER BY "
                                 "IID DESC LIMIT 1");
        QCOMPARE(journalled(ck, QStringLiteral("1003")), QStringLiteral("update"));
        const QString stored = recorded(ck, QStringLiteral("1003"));
        QVERIFY(f_store(ck, QStringLiteral("1003"), QString()));
        QCOMPARE(recorded(ck, QStringLiteral("1003")), stored);
        const QString totals = "SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Customer WHERE RegID = '1' AND "
                               "CustID = 'V0002'";
        const QString kept = owner(totals);
        QVERIFY(rt::callGlobalFunction(QStringLiteral("f_custacc"), {QStringLiteral("V0002")}).toBool());
        QCOMPARE(owner(totals), kept);
    }

    // A note the store's stock cannot cover (option 47 否): the save's own
    // text shown, nothing stored, the unit within its trips.
    void deliveryNoteRefused()
    {
        QVERIFY(postest::run(demo->owner, "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'")
                && demo->owner.commit() == 0);
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_bill_edit")));
        auto* w = clienttest::openWindow<w_bill_edit>("w_bill_edit");
        QVERIFY(w);
        settle();
        const QString notes = owner("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
        w->sle_cust->setText(QStringLiteral("V0002"));
        w->sle_custname->setText(owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'"));
        typeCode(w->dw_det, 1, QStringLiteral("1003"));
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("amount"));
        settle();
        w->dw_det->setText(QStringLiteral("9000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        const QString ck = w->ddlb_ck->text().trimmed();
        const QString before = stockIn(ck, QStringLiteral("1003"));
        rt::sqlengine::takeLockedUnits();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        settle();
        const QString name = owner("SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = '1003'");
        QCOMPARE(dialogs->messages().texts(),
                 QStringList{QStringLiteral("【%1】当前库存为%2，不足本单销售数量！")
                                 .arg(name, rt::Decimal::parse(before).value_or(rt::Decimal(0)).toShortString())});
        QVERIFY(lockedWithin(QStringLiteral("送货单开单 保存 库存不足")));
        QCOMPARE(owner("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), notes);
        QCOMPARE(stockIn(ck, QStringLiteral("1003")), before);
        w->markUnchanged();
    }

    // A stored note of 1002 白 40 edited to 1001 黑 L and 白 S: the keys it
    // moves from and to, their colour and size rows among them, rebuilt
    // within the save's two trips inside the lock, each as a recount from
    // the lines leaves it.
    void deliveryNoteMovedToOtherKeys()
    {
        QVERIFY(dropLaterKept());
        const QString ck = QStringLiteral("一店门市");
        auto grid = [&](const QList<QStringList>& ls) {
            auto ds = std::make_unique<rt::DataStore>();
            if (ds->setDataObject(QStringLiteral("dw_bill_det")) != 1)
                return ds;
            for (const QStringList& l : ls) {
                const int r = ds->insertRow(0);
                ds->setItem(r, QStringLiteral("productid"), l.at(0));
                ds->setItem(r, QStringLiteral("productname"),
                            owner("SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = ?", {l.at(0)}));
                ds->setItem(r, QStringLiteral("ys"), l.at(1));
                ds->setItem(r, QStringLiteral("size"), l.at(2));
                ds->setItem(r, QStringLiteral("amount"), Value(rt::Decimal(1)));
                ds->setItem(r, QStringLiteral("price"), Value(rt::Decimal(5)));
                ds->setItem(r, QStringLiteral("billmoney"), Value(rt::Decimal(5)));
            }
            return ds;
        };
        bizcore::delivery::BillHead h;
        h.date = rt::now().date();
        h.custId = QStringLiteral("V0002");
        h.custName = owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'");
        h.ck = ck;
        h.qkMoney = rt::Decimal(5);
        h.sumArrears = rt::Decimal(5);
        const QString rowsOf = QStringLiteral("SELECT PID, Ys, Size, Amount FROM T_Store WHERE RegID = '1' AND Ck = ? "
                                              "AND PID IN ('1001', '1002') ORDER BY PID, Ys, Size");
        const QStringList start = owner(rowsOf, {ck}).split(u'\n');
        auto before = grid({{"1002", "白", "40"}});
        const bizcore::delivery::SaveResult first = bizcore::delivery::saveBill(h, *before, {}, rt::now());
        QVERIFY2(first.ok, qPrintable(first.message));
        h.isNew = false;
        h.iid = first.iid;
        h.billNo = first.billNo;
        h.showNo = first.showNo;
        h.stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_Bill"), Value(first.iid));
        h.qkMoney = rt::Decimal(10);
        h.sumArrears = rt::Decimal(10);
        auto after = grid({{"1001", "黑", "L"}, {"1001", "白", "S"}});
        rt::sqlengine::takeLockedUnits();
        const bizcore::delivery::SaveResult edited = bizcore::delivery::saveBill(h, *after, {}, rt::now());
        QVERIFY2(edited.ok, qPrintable(edited.message));
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(int(units.size()), 1);
        QVERIFY2(units.front().trips <= 2,
                 qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                .arg(units.front().trips)
                                .arg(units.front().first)));
        // 1002 as it was, 1001 黑 L and 白 S one less each.
        const QString stored = owner(rowsOf, {ck});
        QStringList moved = start;
        for (QString& r : moved)
            if (r.startsWith(QStringLiteral("1001|黑|L|")) || r.startsWith(QStringLiteral("1001|白|S|")))
                r = r.section(u'|', 0, 2) + u'|' + QString::number(r.section(u'|', 3).toDouble() - 1);
        QCOMPARE(stored.split(u'\n'), moved);
        QVERIFY(f_store(ck, QStringLiteral("1001"), QString()) && f_store(ck, QStringLiteral("1002"), QString()));
        QCOMPARE(owner(rowsOf, {ck}), stored);
    }

    // A list's 新增, its form filled as its user fills it, then 保存: the
    // save and the list's re-read of what it stored within the 2 trips of
    // the unit that holds the shop's lock, none after its commit, the list
    // showing the saved document.
    void listNewSave_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("list");
        QTest::newRow("调拔单") << "库存管理"
                                << "w_bill_db_list";
        QTest::newRow("损溢单") << "库存管理"
                                << "w_bill_sy_list";
        QTest::newRow("盘点单") << "库存管理"
                                << "w_bill_pd_list";
        QTest::newRow("订单") << "销售管理"
                              << "w_bill_dd_list";
    }
    void listNewSave()
    {
        QFETCH(QString, group);
        QFETCH(QString, list);
        QVERIFY(dropLaterKept());
        QVERIFY(clickDesk(frame, group, list));
        settle();
        auto* l = clienttest::openWindow<bizcore::DocumentList>(list);
        QVERIFY(l);
        const int listed = l->dw_bill->rowCount();
        const std::function<void()> add = commandOf(l, QStringLiteral("新增"));
        QVERIFY(add);
        qint64 took = -1;
        std::vector<rt::sqlengine::LockedUnit> units;
        QString showNo;
        bool filled = false;
        auto fillAndSave = [&](bizcore::DocumentEditor* e) {
            auto* store = e->findChild<rt::DropDownListBox*>(QStringLiteral("ddlb_ck"));
            const QString ck = store ? store->text().trimmed() : QString();
            if (auto* second = e->findChild<rt::DropDownListBox*>(QStringLiteral("ddlb_drck")); second && store)
                for (int i = 1; i <= second->totalItems(); ++i)
                    if (!second->text(i).trimmed().isEmpty() && second->text(i).trimmed() != ck) {
                        second->selectItem(i);
                        break;
                    }
            auto* code = e->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_cust"));
            if (auto* name = e->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_custname")); name && code) {
                code->setText(QStringLiteral("V0002"));
                name->setText(owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'"));
            }
            const QString pid = owner("SELECT PID FROM T_Store WHERE RegID = '1' AND Ck = ? AND Amount > 1 GROUP BY "
                                      "PID HAVING COUNT(*) = 1 ORDER BY PID LIMIT 1",
                                      {ck.isEmpty() ? QStringLiteral("一店门市") : ck});
            if (pid.isEmpty())
                return;
            if (e->dw_det->rowCount() < 1)
                e->dw_det->insertRow(0);
            settle();
            typeCode(e->dw_det, 1, pid);
            e->dw_det->setFocus();
            e->dw_det->setRow(1);
            e->dw_det->setColumn(QStringLiteral("amount"));
            settle();
            e->dw_det->setText(QStringLiteral("1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
            filled = e->dw_det->getItemString(1, QStringLiteral("productid")).trimmed() == pid;
            const std::function<void()> save = commandOf(e, QStringLiteral("保存"));
            if (!filled || !save)
                return;
            rt::sqlengine::takeLockedUnits();
            const qint64 start = rt::sqlca().roundTrips();
            save();
            settle();
            took = rt::sqlca().roundTrips() - start;
            units = rt::sqlengine::takeLockedUnits();
            showNo = e->isLive() ? e->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_showno"))->text() : QString();
        };
        const QList<QObject*> before = rt::Session::instance().openWindows();
        // A modal editor is filled as it shows, one beside the list after.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* e = qobject_cast<bizcore::DocumentEditor*>(QApplication::activeModalWidget())) {
                watch.stop();
                settle();
                fillAndSave(e);
                if (e->isLive()) {
                    e->markUnchanged();
                    rt::close(e);
                }
            }
        });
        watch.start();
        add();
        settle();
        watch.stop();
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* e = qobject_cast<bizcore::DocumentEditor*>(o); e && !before.contains(o) && took < 0) {
                fillAndSave(e);
                if (e->isLive()) {
                    e->markUnchanged();
                    rt::close(e);
                }
            }
        settle();
        QVERIFY2(filled, qPrintable(dialogs->messages().texts().join(u'\n')));
        QCOMPARE(int(units.size()), 1);
        QVERIFY2(units.front().trips <= 2,
                 qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                .arg(units.front().trips)
                                .arg(units.front().first)));
        QVERIFY2(took <= 2, qPrintable(QStringLiteral("%1 round trips").arg(took)));
        // The list re-read what was stored, from the answers of the commit's trip.
        QCOMPARE(l->dw_bill->rowCount(), listed + 1);
        const qint64 start = rt::sqlca().roundTrips();
        settle();
        QCOMPARE(rt::sqlca().roundTrips() - start, qint64(0));
    }

    // The other stock documents of the desk (库存管理 调拔单, 损溢单, 盘点单;
    // 采购管理 进货单), each new with one line of a product the store holds
    // (a transfer's to a store that holds it too): the stock moved, and
    // what a recount from the lines finds.
    void stockDocumentSaves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("moved"); // in the first store; a transfer's second gains it
        QTest::newRow("调拔单") << "transfer" << -2;
        QTest::newRow("损溢单 报损") << "loss" << -2;
        QTest::newRow("盘点单") << "stocktaking" << 2;
        QTest::newRow("进货单") << "purchase" << 2;
    }
    void stockDocumentSaves()
    {
        QFETCH(QString, kind);
        QFETCH(int, moved);
        QVERIFY(dropLaterKept());
        // The line moves the stock row that holds it, as a pick of it does.
        const QString held =
            owner("SELECT PID, Ck, COALESCE(Ys, ''), COALESCE(Size, '') FROM T_Store WHERE RegID = '1' AND "
                  "COALESCE(Ph, '') = '' AND Amount >= 4 ORDER BY PID, Ck, Ys, Size LIMIT 1");
        QVERIFY2(!held.isEmpty(), "the demo's shop holds no stock");
        const QString pid = held.section(u'|', 0, 0), ck = held.section(u'|', 1, 1), to = QStringLiteral("二号库");
        const QString layout = kind == u"transfer" ? "dw_bill_db_det"
            : kind == u"loss"                      ? "dw_bill_sy_det"
            : kind == u"stocktaking"               ? "dw_bill_pd_det"
                                                   : "dw_bill_in_det";
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(layout), 1);
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), pid);
        lines.setItem(r, QStringLiteral("productname"),
                      owner("SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = ?", {pid}));
        if (lines.columnNumber(QStringLiteral("ys")) > 0)
            lines.setItem(r, QStringLiteral("ys"), held.section(u'|', 2, 2));
        if (lines.columnNumber(QStringLiteral("size")) > 0)
            lines.setItem(r, QStringLiteral("size"), held.section(u'|', 3, 3));
        lines.setItem(r, QStringLiteral("amount"), Value(rt::Decimal(2)));
        lines.setItem(r, QStringLiteral("price"), Value(rt::Decimal(3)));
        lines.setItem(r, QStringLiteral("billmoney"), Value(rt::Decimal(6)));
        bizcore::StockDocument d;
        d.ck = ck;
        d.second = kind == u"transfer" ? to : kind == u"loss" ? QStringLiteral("报损") : QString();
        d.sendDate = rt::now().date();
        d.year = d.sendDate.year();
        d.month = d.sendDate.month();
        d.now = rt::now();
        d.lines = &lines;
        const bizcore::StockKind& k = kind == u"transfer" ? bizcore::StockKind::transfer()
            : kind == u"loss"                             ? bizcore::StockKind::loss()
                                                          : bizcore::StockKind::stocktaking();
        // The receiving store's first transfer makes its stock row, in
        // trips of its own; the next is the one measured.
        if (kind == u"transfer") {
            const bizcore::StoreOutcome first = bizcore::saveStockDocument(k, d);
            QVERIFY2(first.ok, qPrintable(first.message));
        }
        // The demo's stock rows as a recount from its lines finds them (a
        // recount of a key without lines would add it a row of nothing).
        const QStringList stores = kind == u"transfer" ? QStringList{ck, to} : QStringList{ck};
        for (const QString& store : stores)
            QVERIFY(f_store(store, pid, QString()));
        const double from = stockIn(ck, pid).toDouble(), into = stockIn(to, pid).toDouble();
        rt::sqlengine::takeLockedUnits();
        bizcore::StoreOutcome o;
        if (kind == u"purchase") {
            bizcore::purchase::PurchaseHead h;
            h.date = rt::now().date();
            h.suppName = QStringLiteral("锁内供应商"); // typed by name: a code of the clock
            h.ck = ck;
            o = bizcore::purchase::savePurchase(h, lines, {}, rt::now());
        } else {
            o = bizcore::saveStockDocument(k, d);
        }
        QVERIFY2(o.ok, qPrintable(o.message));
        QVERIFY(lockedWithin(QString::fromUtf8(QTest::currentDataTag())));
        QCOMPARE(stockIn(ck, pid).toDouble(), from + moved);
        QCOMPARE(stockIn(to, pid).toDouble(), kind == u"transfer" ? into + 2 : into);
        QCOMPARE(journalled(ck, pid), QStringLiteral("update"));
        for (const QString& store : stores) {
            const QString stored = recorded(store, pid);
            QVERIFY(f_store(store, pid, QString()));
            QCOMPARE(recorded(store, pid), stored);
        }
        if (kind == u"purchase") {
            const QString totals =
                "SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier WHERE RegID = '1' AND "
                "SuppID = ?";
            const QString supplier = owner("SELECT SuppID FROM T_Supplier WHERE RegID = '1' AND SuppName = ?",
                                           {QStringLiteral("锁内供应商")});
            QCOMPARE(owner(totals, {supplier}), QStringLiteral("1|6|0|6"));
            const QString kept = owner(totals, {supplier});
            QVERIFY(rt::callGlobalFunction(QStringLiteral("f_suppacc"), {supplier}).toBool());
            QCOMPARE(owner(totals, {supplier}), kept);
        }
    }
};

QTEST_MAIN(TestChainDeskLockTrips)
#include "test_chain_desk_lock_trips.moc"
