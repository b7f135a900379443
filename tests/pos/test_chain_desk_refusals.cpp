// What the staff of the chain demo's shop 1 are told when a delete or a save
// cannot be done: another session of the shop holds the shop's lock past
// the wait (on a server its row FOR UPDATE, on a file BEGIN IMMEDIATE) and
// every list's 删除, its question answered 是, and a save of each kind say
// that the data is in use, once, and leave the document as it was; the
// server ends the session at each trip of a save and of a delete and what
// is said is the lost connection, never nothing; a delete whose commit
// answer is lost is settled and told, done once.

#include "business/delivery/bill_store.h"
#include "business/documents/document_list.h"
#include "business/documents/document_store.h"
#include "business/documents/lost_answer.h"
#include "business/orders/order_store.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/stock_documents.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/engine.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/lossy_link.h"

#include <QtTest>

#include <memory>

using postest::ChainClient;
using rt::Value;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

const QString kHeld = QStringLiteral("其他客户端正在使用这些数据，请稍后重试！");

// The kinds of the desk's document lists.
enum class Kind { Delivery, Purchase, Transfer, Loss, Stocktaking, Order };

struct KindOf {
    Kind kind;
    const char* group;  // the desk's group
    const char* list;   // its list window
    const char* head;   // the head table
    const char* layout; // the lines' layout
};

const KindOf kKinds[] = {
    {Kind::Delivery, "销售管理", "w_bill_list", "T_Bill", "dw_bill_det"},
    {Kind::Purchase, "采购管理", "w_bill_in_list", "T_BillIn", "dw_bill_in_det"},
    {Kind::Transfer, "库存管理", "w_bill_db_list", "T_BillDb", "dw_bill_db_det"},
    {Kind::Loss, "库存管理", "w_bill_sy_list", "T_BillSy", "dw_bill_sy_det"},
    {Kind::Stocktaking, "库存管理", "w_bill_pd_list", "T_BillPd", "dw_bill_pd_det"},
    {Kind::Order, "销售管理", "w_bill_dd_list", "T_Bill_Dd", "dw_bill_dd_det"},
};

const KindOf& kindOf(Kind k)
{
    for (const KindOf& o : kKinds)
        if (o.kind == k)
            return o;
    return kKinds[0];
}

// Another session of the shop in the middle of its unit: it holds the
// shop's lock until it ends.
class LockHolder {
public:
    explicit LockHolder(const tarvo::test::ChainDatabase& chain)
    {
        m_held = m_t.connect(chain.shopParm(QStringLiteral("1"))) == 0
            && m_t.executeScript(chain.onServer() ? QStringLiteral("BEGIN; SELECT 1 FROM t_shoplogin WHERE loginname = "
                                                                   "session_user FOR UPDATE")
                                                  : QStringLiteral("BEGIN IMMEDIATE"))
                == 0;
    }
    ~LockHolder()
    {
        m_t.executeScript(QStringLiteral("ROLLBACK"));
        m_t.disconnect();
    }
    bool held() const { return m_held; }

private:
    rt::Transaction m_t;
    bool m_held = false;
};

} // namespace

class TestChainDeskRefusals : public QObject, ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    std::unique_ptr<tarvo::test::LossyLink> link;
    QString pid, ck;  // a product the shop holds, and its store
    QString ys, size; // the colour and size of the stock row that holds it

    QString owner(const QString& sql, const QList<Value>& params = {})
    {
        const QString out = postest::rows(demo->owner, sql, params);
        demo->owner.commit();
        return out;
    }
    // What the shop has stored of every kind, and its stock.
    QString stored()
    {
        QStringList out;
        for (const KindOf& k : kKinds)
            out << owner(
                QStringLiteral("SELECT COUNT(*), COALESCE(MAX(IID), 0) FROM %1 WHERE RegID = '1'").arg(k.head));
        out << owner("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE RegID = '1' AND PID = ?", {pid});
        return out.join(u' ');
    }
    // The client started with these lines in System.ini, through the link
    // where it is one.
    bool startClient(const QString& more)
    {
        QString ini = this->ini(QStringLiteral("1"), more);
        if (link) {
            const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
            const QString host = pg.section("host=", 1).section(' ', 0, 0);
            if (!host.startsWith(u'/') || !link->start(host, pg.section("port=", 1).section(' ', 0, 0)))
                return false;
            ini.replace(QStringLiteral("DbServer=%1:").arg(host), QStringLiteral("DbServer=%1:").arg(link->folder()));
        }
        if (!demo->folder.writeFile("System.ini", ini.toUtf8()))
            return false;
        app = std::make_unique<delivo>();
        frame = start(*app);
        return frame != nullptr;
    }

    // A document of the kind with one line of the product, saved as the
    // shop's staff save it (edit: the stored one of iid saved again); its
    // outcome.
    bizcore::StoreOutcome save(Kind kind, qint64 iid = 0)
    {
        const KindOf& k = kindOf(kind);
        rt::DataStore lines;
        lines.setDataObject(QString::fromLatin1(k.layout));
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), pid);
        lines.setItem(r, QStringLiteral("productname"),
                      owner("SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = ?", {pid}));
        // The line moves the row that holds it, as a pick of it does.
        if (lines.columnNumber(QStringLiteral("ys")) > 0)
            lines.setItem(r, QStringLiteral("ys"), ys);
        if (lines.columnNumber(QStringLiteral("size")) > 0)
            lines.setItem(r, QStringLiteral("size"), size);
        lines.setItem(r, QStringLiteral("amount"), Value(rt::Decimal(1)));
        lines.setItem(r, QStringLiteral("price"), Value(rt::Decimal(3)));
        lines.setItem(r, QStringLiteral("billmoney"), Value(rt::Decimal(3)));
        const QString table = QString::fromLatin1(k.head);
        const std::optional<qint64> stamp = iid ? bizcore::DocumentStore::storedStamp(table, iid) : std::nullopt;
        const QString billNo = iid
            ? owner(QStringLiteral("SELECT BillNO FROM %1 WHERE RegID = '1' AND IID = ?").arg(table), {iid})
            : QString();
        switch (kind) {
        case Kind::Delivery: {
            bizcore::delivery::BillHead h;
            h.isNew = iid == 0;
            h.iid = iid;
            h.stamp = stamp;
            h.billNo = h.showNo = billNo;
            h.date = rt::now().date();
            h.custId = QStringLiteral("V0002");
            h.custName = owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'");
            h.ck = ck;
            h.qkMoney = h.sumArrears = rt::Decimal(3);
            const bizcore::delivery::SaveResult s = bizcore::delivery::saveBill(h, lines, {}, rt::now());
            bizcore::StoreOutcome o;
            o.ok = s.ok;
            o.message = s.message;
            o.iid = s.iid;
            return o;
        }
        case Kind::Purchase: {
            bizcore::purchase::PurchaseHead h;
            h.isNew = iid == 0;
            h.iid = iid;
            h.stamp = stamp;
            h.billNo = h.showNo = billNo;
            h.date = rt::now().date();
            h.suppName = QStringLiteral("锁外供应商");
            h.ck = ck;
            return bizcore::purchase::savePurchase(h, lines, {}, rt::now());
        }
        case Kind::Order: {
            bizcore::orders::OrderHead h;
            h.isNew = iid == 0;
            h.iid = iid;
            h.stamp = stamp;
            h.billNo = h.showNo = billNo;
            h.sendDate = rt::now().date();
            h.custId = QStringLiteral("V0002");
            h.custName = owner("SELECT CustName FROM T_Customer WHERE RegID = '1' AND CustID = 'V0002'");
            h.ck = ck;
            return bizcore::orders::saveOrder(h, lines, {}, rt::now());
        }
        default: break;
        }
        bizcore::StockDocument d;
        d.isNew = iid == 0;
        d.iid = iid;
        d.stamp = stamp;
        d.billNo = billNo;
        d.ck = ck;
        d.second = kind == Kind::Transfer ? QStringLiteral("二号库")
            : kind == Kind::Loss          ? QStringLiteral("报损")
                                          : QString();
        d.sendDate = rt::now().date();
        d.year = d.sendDate.year();
        d.month = d.sendDate.month();
        d.now = rt::now();
        d.lines = &lines;
        const bizcore::StockKind& sk = kind == Kind::Transfer ? bizcore::StockKind::transfer()
            : kind == Kind::Loss                              ? bizcore::StockKind::loss()
                                                              : bizcore::StockKind::stocktaking();
        return bizcore::saveStockDocument(sk, d);
    }

    // The kind's list opened from the desk, the document of iid its current
    // row; null when it is not listed.
    bizcore::DocumentList* listWith(Kind kind, qint64 iid)
    {
        const KindOf& k = kindOf(kind);
        if (!clickDesk(frame, QString::fromUtf8(k.group), QString::fromLatin1(k.list)))
            return nullptr;
        settle();
        auto* list = qobject_cast<bizcore::DocumentList*>(rt::Session::instance().findOpenWindow(k.list));
        if (!list)
            return nullptr;
        if (list->rb_all)
            list->rb_all->setChecked(true);
        list->ue_refresh();
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            if (list->dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid) {
                list->dw_bill->setRow(r);
                return list;
            }
        return nullptr;
    }
    // The list's 删除 as its user gives it, the question answered 是.
    static bool deleteFrom(bizcore::DocumentList* list)
    {
        const std::function<void()> command = commandOf(list, QStringLiteral("删除"));
        if (!command)
            return false;
        command();
        settle();
        return true;
    }

    void kinds()
    {
        QTest::addColumn<int>("kind");
        for (const KindOf& k : kKinds)
            QTest::newRow(k.list) << int(k.kind);
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        const QString held =
            owner("SELECT PID, Ck, COALESCE(Ys, ''), COALESCE(Size, '') FROM T_Store WHERE RegID = '1' AND "
                  "COALESCE(Ph, '') = '' AND Amount >= 4 ORDER BY Amount DESC, PID, Ck, Ys, Size LIMIT 1");
        QVERIFY2(!held.isEmpty(), "the demo's shop holds no stock");
        pid = held.section(u'|', 0, 0);
        ck = held.section(u'|', 1, 1);
        ys = held.section(u'|', 2, 2);
        size = held.section(u'|', 3, 3);
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
        link.reset();
    }

    // The list's 删除 and the kind's save (a new one and the stored one
    // again) while another session holds the shop's lock: each says the
    // data is in use, and nothing of the shop changed; once it is let go
    // the delete goes through.
    void heldLock_data() { kinds(); }
    void heldLock()
    {
        QFETCH(int, kind);
        // A statement time-out of 3 s: the wait for the lock is four fifths of it.
        QVERIFY2(startClient(QStringLiteral("DbTimeout=3\r\n")), qPrintable(dialogs->messages().texts().join('\n')));
        const bizcore::StoreOutcome made = save(Kind(kind));
        QVERIFY2(made.ok, qPrintable(made.message));
        bizcore::DocumentList* list = listWith(Kind(kind), made.iid);
        QVERIFY(list);
        dialogs->messages().clear();
        const QString before = stored();
        {
            LockHolder other(demo->chain);
            QVERIFY(other.held());
            QVERIFY(deleteFrom(list));
            const QStringList said = dialogs->messages().texts();
            QCOMPARE(said.size(), 2);
            QCOMPARE(said.last(), kHeld);
            QCOMPARE(stored(), before);
            const bizcore::StoreOutcome fresh = save(Kind(kind));
            QVERIFY(!fresh.ok);
            QCOMPARE(fresh.message, kHeld);
            // A file's wait is 10 s: the stored one's save again on a server alone.
            if (demo->chain.onServer()) {
                const bizcore::StoreOutcome again = save(Kind(kind), made.iid);
                QVERIFY(!again.ok);
                QCOMPARE(again.message, kHeld);
            }
            QCOMPARE(stored(), before);
        }
        dialogs->messages().clear();
        QVERIFY(deleteFrom(list));
        QCOMPARE(owner(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = '1' AND IID = ?")
                           .arg(QString::fromLatin1(kindOf(Kind(kind)).head)),
                       {made.iid}),
                 QStringLiteral("0"));
    }

    // The server ends the session (pg_terminate_backend from another
    // connection) as the n-th trip of a save, a new one and the stored one
    // again, and of the list's 删除 is sent, for every n the action takes:
    // what was done is done once or not at all, and what fails says the
    // connection was lost.
    void endedAtEachTrip_data() { kinds(); }
    void endedAtEachTrip()
    {
        QFETCH(int, kind);
        if (!demo->chain.onServer())
            QSKIP("a server's session that ends (TARVO_TEST_PG)");
        link = std::make_unique<tarvo::test::LossyLink>();
        QVERIFY2(startClient(QString()), "the client through the link");
        // The engine's sentence for a unit that lost its connection, or the
        // connection's own text where a step shows it itself (f_log).
        const QString lost = QStringLiteral("与数据库服务器的连接已中断");
        QVERIFY(rt::sqlengine::lostChangesText().startsWith(lost));
        // The shop's sessions (the client's alone) ended, and gone, at those sends.
        const QString login = demo->chain.shopLogin(QStringLiteral("1"));
        // Only the server's superuser may end a shop's session.
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString superuser =
            QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
                .arg(pg.section("host=", 1).section(' ', 0, 0), pg.section("port=", 1).section(' ', 0, 0),
                     demo->chain.database(), pg.section("user=", 1).section(' ', 0, 0));
        const auto endAt = [&](int n, int times) {
            link->beforeSend(
                n,
                [login, superuser] {
                    rt::Transaction killer;
                    if (killer.connect(superuser) != 0)
                        return;
                    const QString shops = QStringLiteral("FROM pg_stat_activity WHERE usename = ? AND pid <> "
                                                         "pg_backend_pid()");
                    QList<Value> row;
                    if (killer.selectInto(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + shops, {login},
                                          row)
                        != 0)
                        qWarning().noquote() << "not ended:" << killer.sqlErrText();
                    for (int i = 0; i < 500; ++i) {
                        killer.commit();
                        if (killer.selectInto(QStringLiteral("SELECT COUNT(*) ") + shops, {login}, row) != 0
                            || row.value(0).toLong() == 0)
                            break;
                        QThread::msleep(5);
                    }
                    killer.disconnect();
                },
                times);
        };
        const QString table = QString::fromLatin1(kindOf(Kind(kind)).head);
        const bizcore::StoreOutcome made = save(Kind(kind));
        QVERIFY2(made.ok, qPrintable(made.message));
        for (int edit = 0; edit < 2; ++edit) {
            for (int n = 1;; ++n) {
                QVERIFY(n < 40);
                const QString count = owner(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = '1'").arg(table));
                endAt(n, 1);
                const bizcore::StoreOutcome o = save(Kind(kind), edit ? made.iid : 0);
                const bool ended = link->beforeRan();
                link->beforeSend(0, {});
                const QString now = owner(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = '1'").arg(table));
                const QString at = QStringLiteral("%1 trip %2: %3").arg(edit ? "edit" : "new").arg(n).arg(o.message);
                if (o.ok) {
                    QVERIFY2(now.toInt() == count.toInt() + (edit ? 0 : 1), qPrintable(at));
                } else {
                    QVERIFY2(o.message.contains(lost), qPrintable(at));
                    QVERIFY2(now == count, qPrintable(at));
                }
                if (!ended)
                    break;
            }
        }
        // A delete's unit runs again as a save's does (and a lost commit
        // answer is settled): a trip ended inside it is done once or not at
        // all, and a delete that fails says the connection was lost.
        int ends = 0;
        for (int n = 1;; ++n) {
            QVERIFY(n < 40);
            const bizcore::StoreOutcome doc = save(Kind(kind));
            QVERIFY2(doc.ok, qPrintable(doc.message));
            bizcore::DocumentList* list = listWith(Kind(kind), doc.iid);
            QVERIFY(list);
            dialogs->messages().clear();
            // The trip and the two after it: the delete's own again on a new
            // connection among them.
            endAt(n, 3);
            QVERIFY(deleteFrom(list));
            const bool ended = link->beforeRan();
            link->beforeSend(0, {});
            const QStringList said = dialogs->messages().texts();
            const bool gone =
                owner(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = '1' AND IID = ?").arg(table), {doc.iid})
                == u"0";
            const QString at = QStringLiteral("delete trip %1: %2").arg(n).arg(said.join(u'|'));
            rt::close(list);
            settle();
            if (!gone) {
                QCOMPARE(said.size(), 2);
                QVERIFY2(said.last().contains(lost), qPrintable(at));
            }
            if (!ended)
                break;
            ++ends;
        }
        QVERIFY(ends > 0);
    }

    // A list's 删除 whose commit answer the link loses (the commit carried
    // out, or never seen): settled by what is left of the documents under
    // the shop's lock, deleted once, and the user told which; the shop's
    // documents, stock and partner totals as the same delete leaves them
    // without the loss, that is as before the document was saved.
    void deleteAnswerLost_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("delivered");
        for (const KindOf& k : kKinds) {
            QTest::addRow("%s, deleted", k.list) << int(k.kind) << true;
            QTest::addRow("%s, never committed", k.list) << int(k.kind) << false;
        }
    }
    void deleteAnswerLost()
    {
        QFETCH(int, kind);
        QFETCH(bool, delivered);
        if (!demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        link = std::make_unique<tarvo::test::LossyLink>();
        QVERIFY2(startClient(QString()), "the client through the link");
        const auto figures = [&] {
            return stored() + u' '
                + owner("SELECT COALESCE(SUM(SellMoney), 0), COALESCE(SUM(AccMoney), 0) FROM T_Customer WHERE "
                        "RegID = '1'")
                + u' '
                + owner("SELECT COALESCE(SUM(SellMoney), 0), COALESCE(SUM(AccMoney), 0) FROM T_Supplier WHERE "
                        "RegID = '1'");
        };
        const QString before = figures();
        const bizcore::StoreOutcome made = save(Kind(kind));
        QVERIFY2(made.ok, qPrintable(made.message));
        QVERIFY(figures() != before);
        bizcore::DocumentList* list = listWith(Kind(kind), made.iid);
        QVERIFY(list);
        dialogs->messages().clear();
        link->loseNextCommitAnswer(delivered);
        QVERIFY(deleteFrom(list));
        QVERIFY(link->lost());
        const QStringList said = dialogs->messages().texts();
        const QString told = bizcore::lostAnswerText(
            bizcore::LostUnit::Delete, delivered ? bizcore::LostAnswer::WasStored : bizcore::LostAnswer::StoredNow);
        QVERIFY2(said.size() >= 2 && said.at(1) == told, qPrintable(said.join(u'|')));
        QCOMPARE(figures(), before);
    }
};

QTEST_MAIN(TestChainDeskRefusals)
#include "test_chain_desk_refusals.moc"
