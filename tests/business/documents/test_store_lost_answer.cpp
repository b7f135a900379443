// A desk's save on the server whose commit answer is lost on the way (the
// commit carried out, or never seen), made in the delivery note's editor as
// its user makes it: the store does not say it stored nothing. Connected
// again, it asks by the head key its attempt took (an edit by the change
// stamp it wrote) under the shop's lock, and answers the stored note or
// stores it once; the editor tells its user which, once, and the note, its
// lines and its stock are there once. Its delete likewise.

#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_store.h"
#include "business/documents/lost_answer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/database.h"
#include "tests/support/lossy_link.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using bizcore::DocumentStore;
using deliverytest::rows;
using deliverytest::run;

class TestStoreLostAnswer : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    QPointer<w_bill_edit> w;

    bool openOn(qint64 iid)
    {
        w = (iid ? rt::openWithParm(QStringLiteral("w_bill_edit"), rt::Value(QString::number(iid)))
                 : rt::open(QStringLiteral("w_bill_edit")))
                .as<w_bill_edit>();
        if (!w)
            return false;
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return false;
        QApplication::processEvents();
        return true;
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        if (QWidget* f = QApplication::focusWidget())
            QTest::keyClick(f, k, m);
        QApplication::processEvents();
    }

    QStringList other(const QString& sql)
    {
        return stocktest::rowsApart(tarvo::test::databaseParm(fx.dbPath()), sql);
    }

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', '根', 8, 10);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Zk, AccMoney, SellMoney, PayMoney) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', 0, 0, 0, 0)"));
    }
    void cleanup()
    {
        if (w) {
            w->markUnchanged();
            rt::close(w);
        }
        QApplication::processEvents();
        rt::sqlca().disconnect();
        fx.tearDown();
    }

    void noteSettled_data()
    {
        QTest::addColumn<bool>("edit");      // a stored note saved again, else a new one
        QTest::addColumn<bool>("delivered"); // the commit reached the server
        QTest::newRow("new, stored") << false << true;
        QTest::newRow("new, never committed") << false << false;
        QTest::newRow("edit, stored") << true << true;
        QTest::newRow("edit, never committed") << true << false;
    }
    void noteSettled()
    {
        QFETCH(bool, edit);
        QFETCH(bool, delivered);
        std::optional<qint64> stamp;
        qint64 storedIid = 0;
        if (edit) {
            auto three = deliverytest::lines({{"P1", "钢管", "3", "10"}});
            const auto stored = fx.save(deliverytest::head("1001", "示例五金店", rt::Decimal(30)), *three);
            QVERIFY2(stored.ok, qPrintable(stored.message));
            stamp = DocumentStore::storedStamp(QStringLiteral("T_Bill"), stored.iid);
            QVERIFY(stamp);
            storedIid = stored.iid;
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        tarvo::test::LossyLink link;
        const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
        if (viaLink.isEmpty())
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(viaLink), 0);

        QVERIFY(openOn(edit ? storedIid : 0));
        if (!edit) {
            w->sle_cust->setText(QStringLiteral("1001"));
            w->sle_custname->setText(QStringLiteral("示例五金店"));
            w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
            w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
            w->dw_det->setItem(1, "price", rt::Value(rt::Decimal(10)));
        }
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("amount"));
        QApplication::processEvents();
        w->dw_det->setText(QStringLiteral("5"));
        key(Qt::Key_Return);
        fx.dialogs->messages().clear();
        link.loseNextCommitAnswer(delivered);
        key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(link.lost());
        const QString told = bizcore::lostAnswerText(
            bizcore::LostUnit::Document, delivered ? bizcore::LostAnswer::WasStored : bizcore::LostAnswer::StoredNow);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{told});
        QCOMPARE(told,
                 delivered ? QStringLiteral("保存时网络中断，重新连接后查明：这张单据已经保存。")
                           : QStringLiteral("保存时网络中断，重新连接后查明这张单据没有保存，现已保存一次。"));
        // Once: one note with its line, the stock moved by it alone.
        const QStringList note = other("SELECT IID, BillNO FROM T_Bill");
        QCOMPARE(note.size(), 1);
        const qint64 iid = note.first().section(u'|', 0, 0).toLongLong();
        if (edit)
            QCOMPARE(iid, storedIid);
        QCOMPARE(other("SELECT BillNO, ProductID, Amount FROM T_BillDetail"),
                 QStringList{note.first().section(u'|', 1) + QStringLiteral("|P1|5")});
        QCOMPARE(other("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-5"});
        if (edit)
            QCOMPARE(DocumentStore::storedStamp(QStringLiteral("T_Bill"), iid), std::optional<qint64>(*stamp + 1));
    }

    // The editor's 删除 of a stored note whose commit answer is lost: asked
    // under the shop's lock whether the note is gone, it is found deleted
    // or deleted now, once, and the editor says which; nothing of the note
    // is left and its stock is back.
    void deleteSettled_data()
    {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("deleted") << true;
        QTest::newRow("never committed") << false;
    }
    void deleteSettled()
    {
        QFETCH(bool, delivered);
        auto three = deliverytest::lines({{"P1", "钢管", "3", "10"}});
        const auto stored = fx.save(deliverytest::head("1001", "示例五金店", rt::Decimal(30)), *three);
        QVERIFY2(stored.ok, qPrintable(stored.message));
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(other("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-3"});
        tarvo::test::LossyLink link;
        const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
        if (viaLink.isEmpty())
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(viaLink), 0);
        QVERIFY(openOn(stored.iid));
        fx.dialogs->messages().clear();
        fx.dialogs->messages().answer(1); // 是: delete it
        link.loseNextCommitAnswer(delivered);
        w->ue_del();
        QVERIFY(link.lost());
        const QString told = bizcore::lostAnswerText(
            bizcore::LostUnit::Delete, delivered ? bizcore::LostAnswer::WasStored : bizcore::LostAnswer::StoredNow);
        QCOMPARE(fx.dialogs->messages().texts(),
                 (QStringList{QStringLiteral("您确定要删除当前送货单吗？"), told, QStringLiteral("送货单删除成功！")}));
        QCOMPARE(other("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(other("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
        QCOMPARE(other("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE PID = 'P1'"), QStringList{"0"});
        QCOMPARE(other("SELECT SellMoney FROM T_Customer WHERE CustID = '1001'"), QStringList{"0"});
    }
};

QTEST_MAIN(TestStoreLostAnswer)
#include "test_store_lost_answer.moc"
