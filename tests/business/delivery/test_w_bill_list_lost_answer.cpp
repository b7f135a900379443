// The delivery list's 作废, 审核, 反审核, 收款 and 签回 given from its toolbar
// on a server whose commit answer is lost on the way (the commit carried
// out, or never seen): the list tells what is stored, the stored note is
// that of a twin given the same command without the loss, once, and the
// list shows it. And each command on a note another deleted meanwhile says
// so and stores nothing.

#include "business/delivery/w_billstatus.h"
#include "business/documents/lost_answer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/list_fixture.h"
#include "tests/support/database.h"
#include "tests/support/lossy_link.h"

#include <QAction>
#include <QTimer>
#include <QtTest>

using deliverytest::head;
using deliverytest::lines;
using listtest::rows;
using listtest::run;

namespace {

// Picks the sign-back state in w_billstatus once it is up.
void pickSignBack(const QString& state)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, state, tries] {
        if (auto* w = qobject_cast<w_billstatus*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            w->ddlb_type->selectItem(w->ddlb_type->findItem(state));
            w->cb_ok->triggerClicked();
        } else if (++*tries > 500) {
            timer->deleteLater();
        }
    });
    timer->start();
}

// A command as its user gives it: its toolbar button, and what its boxes
// and dialog are answered.
struct Command {
    const char* button;
    const char* stored; // the note's state before it ("IsCheck = '已审核'")
    QStringList told;   // what the user is shown on success
    int trips;          // its round trips, the password's and the dialog's reads among them
};

Command commandOf(const QString& name)
{
    if (name == u"作废")
        return {"m_作废",
                "",
                {QStringLiteral("单据一经作废不可恢复，您确定要作废这张单据吗？"), QStringLiteral("作废成功！")},
                3};
    if (name == u"审核")
        return {"m_审核", "", {QStringLiteral("审核成功！")}, 1};
    if (name == u"反审核")
        return {"m_反审核", "IsCheck = '已审核', CheckMan = '李四'", {QStringLiteral("反审核成功！")}, 2};
    if (name == u"收款")
        return {"m_收款", "", {QStringLiteral("收款成功！")}, 1};
    return {"m_发货", "", {}, 2};
}

// What a command stores of the note, its lines and their stock.
const char* const kNote = "SELECT b.IsCancel, b.IsCheck, b.CheckMan, b.IsSk, b.BillStatus, b.PayMoney, b.QkMoney, "
                          "d.IsCancel, d.Amount FROM T_Bill b JOIN T_BillDetail d ON d.BillNO = b.BillNO "
                          "WHERE b.CustID = '%1'";

} // namespace

class TestWBillListLostAnswer : public QObject {
    Q_OBJECT
    listtest::Fixture fx;

    QStringList other(const QString& sql)
    {
        return stocktest::rowsApart(tarvo::test::databaseParm(fx.dbPath()), sql);
    }
    bool otherDeletes(qint64 iid)
    {
        rt::Transaction t;
        return t.connect(tarvo::test::databaseParm(fx.dbPath())) == 0
            && t.execute(
                   QStringLiteral("DELETE FROM T_BillDetail WHERE BillNO = (SELECT BillNO FROM T_Bill WHERE IID = ?)"),
                   {iid})
            == 0
            && t.execute(QStringLiteral("DELETE FROM T_Bill WHERE IID = ?"), {iid}) == 0 && t.commit() == 0;
    }

    // A note of customer cust with one line of product pid, stored as the
    // command finds it.
    qint64 note(const char* cust, const char* pid, const Command& c)
    {
        auto ls = lines({{pid, "管", "2", "10"}});
        const auto r = fx.save(head(cust, "甲", rt::Decimal(20)), *ls);
        if (!r.ok)
            return 0;
        if (*c.stored
            && !run(QStringLiteral("UPDATE T_Bill SET %1 WHERE IID = %2").arg(QString::fromUtf8(c.stored)).arg(r.iid)))
            return 0;
        return r.iid;
    }
    // The command given from the list's toolbar on the note of key iid.
    void give(const QString& name, qint64 iid)
    {
        const Command c = commandOf(name);
        fx.dialogs->messages().clear();
        if (name == u"作废")
            fx.dialogs->messages().answer(1); // 是
        if (name == u"签回")
            pickSignBack(QStringLiteral("已签回"));
        fx.choose(int(iid));
        QAction* button = fx.list->menu->toolbarAction(QString::fromUtf8(c.button));
        QVERIFY(button);
        button->trigger();
        QApplication::processEvents();
    }
    // What the list shows of the note.
    QString shown(qint64 iid)
    {
        const int row = fx.rowOf(int(iid));
        QStringList parts;
        for (const char* col : {"iscancel", "ischeck", "issk", "billstatus"})
            parts << fx.list->dw_bill->getItemString(row, QString::fromLatin1(col));
        return parts.join(u'|');
    }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(deliverytest::setOption("45", QString())); // 反审核 asks no password
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price) VALUES "
                    "(901, 'LP1', '管', 'G', '根', 8, 10), (902, 'LP2', '管', 'G', '根', 8, 10);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Zk, AccMoney, SellMoney, PayMoney) "
                    "VALUES (901, 'LC1', '甲', 'J', 0, 0, 0, 0), (902, 'LC2', '甲', 'J', 0, 0, 0, 0)"));
    }
    void cleanup()
    {
        fx.closeList();
        rt::sqlca().disconnect();
        fx.tearDown();
    }

    void lostAnswer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("delivered"); // the commit reached the server
        for (const char* c : {"作废", "审核", "反审核", "收款", "签回"}) {
            QTest::addRow("%s, stored", c) << QString::fromUtf8(c) << true;
            QTest::addRow("%s, never committed", c) << QString::fromUtf8(c) << false;
        }
    }
    void lostAnswer()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QFETCH(QString, command);
        QFETCH(bool, delivered);
        const Command c = commandOf(command);
        const qint64 twin = note("LC2", "LP2", c), lost = note("LC1", "LP1", c);
        QVERIFY(twin && lost);
        QCOMPARE(rt::sqlca().commit(), 0);
        // The twin given the command without a loss.
        QVERIFY(fx.openList());
        fx.list->rb_all->click();
        const qint64 trips = rt::sqlca().roundTrips();
        give(command, twin);
        QCOMPARE(fx.messages(), c.told);
        QCOMPARE(int(rt::sqlca().roundTrips() - trips), c.trips);
        const QString twinShown = shown(twin);
        fx.closeList();

        tarvo::test::LossyLink link;
        const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
        if (viaLink.isEmpty())
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(viaLink), 0);
        QVERIFY(fx.openList());
        fx.list->rb_all->click();
        link.loseNextCommitAnswer(delivered);
        give(command, lost);
        QVERIFY(link.lost());
        // Told what the settling found, as every unit's lost answer is, then
        // as the twin was (after 作废's question); and shown it.
        QStringList told = c.told;
        told.insert(command == u"作废" ? 1 : 0,
                    bizcore::lostAnswerText(bizcore::LostUnit::Command,
                                            delivered ? bizcore::LostAnswer::WasStored : bizcore::LostAnswer::StoredNow,
                                            command));
        QCOMPARE(fx.messages(), told);
        QCOMPARE(shown(lost), twinShown);
        const QStringList stored = other(QString::fromLatin1(kNote).arg("LC1"));
        QCOMPARE(stored, other(QString::fromLatin1(kNote).arg("LC2")));
        QCOMPARE(stored.size(), 1);
        const QString expected = command == u"作废" ? "1|未审核|~|未收款|未发货|0|20|1|2"
            : command == u"审核"                    ? "0|已审核|管理员|未收款|未发货|0|20|0|2"
            : command == u"反审核"                  ? "0|未审核|李四|未收款|未发货|0|20|0|2"
            : command == u"收款"                    ? "0|未审核|~|已收款|未发货|0|20|0|2"
                                                    : "0|未审核|~|未收款|已签回|0|20|0|2";
        QCOMPARE(stored.first(), expected);
        // The stock and the customer's totals as the twin's: the voided
        // note's taken out once.
        QCOMPARE(other("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE PID = 'LP1'"),
                 other("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE PID = 'LP2'"));
        QCOMPARE(other("SELECT SellMoney, AccMoney, PayMoney FROM T_Customer WHERE CustID = 'LC1'"),
                 other("SELECT SellMoney, AccMoney, PayMoney FROM T_Customer WHERE CustID = 'LC2'"));
        QCOMPARE(other("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE PID = 'LP1'"),
                 QStringList{command == u"作废" ? "0" : "-2"});
    }

    // Another deleted the note after the list showed it: the command says
    // so, stores nothing, and the list still shows what it read.
    void noteDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("told");
        const QString gone = QStringLiteral("该单据已被其他用户删除！");
        QTest::newRow("作废") << "作废" << QStringList{"单据一经作废不可恢复，您确定要作废这张单据吗？", gone};
        for (const char* c : {"审核", "反审核", "收款", "签回"})
            QTest::newRow(c) << QString::fromUtf8(c) << QStringList{gone};
    }
    void noteDeletedMeanwhile()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, told);
        const qint64 iid = note("LC1", "LP1", commandOf(command));
        QVERIFY(iid);
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(fx.openList());
        fx.list->rb_all->click();
        const QString before = shown(iid);
        const QStringList bills = rows("SELECT * FROM T_Bill");
        QVERIFY(bills.size() == 1);
        QVERIFY(otherDeletes(iid));
        const QStringList stock = rows("SELECT * FROM T_Store ORDER BY IID");
        const QStringList customers = rows("SELECT * FROM T_Customer ORDER BY IID");
        give(command, iid);
        QCOMPARE(fx.messages(), told);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
        QCOMPARE(rows("SELECT * FROM T_Store ORDER BY IID"), stock);
        QCOMPARE(rows("SELECT * FROM T_Customer ORDER BY IID"), customers);
        QCOMPARE(shown(iid), before);
    }
};

QTEST_MAIN(TestWBillListLostAnswer)
#include "test_w_bill_list_lost_answer.moc"
