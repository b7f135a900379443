// A shop's client from its own start, as the cashier meets it: the chain's
// demo and a program folder set up for shop 1, the login, then the desk's
// till, repair windows and payment list. Nothing here fills what the
// sign-in should: the till sells only if the start-up opened the shop's
// session.

#include "business/masterdata/w_cust_select.h"
#include "business/masterdata/w_fhtx.h"
#include "business/stock/w_store.h"
#include "client/application.h"
#include "client/w_login.h"
#include "common/w_printview.h"
#include "frame/w_frame.h"
#include "pos/cash/daily_book.h"
#include "pos/cash/w_salary.h"
#include "pos/checkout/w_pos_sl.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_paylist.h"
#include "pos/till/w_pos_th.h"
#include "runtime/app/events.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/windowwalk.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/chain_client.h"
#include "tests/shell/clipped_texts.h"
#include "tests/support/database.h"
#include "tests/support/exported_rows.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pg_server.h"
#include "tests/support/print_queues.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

namespace {

// The backend of the client's connection, stopped as a server that no longer
// answers; it goes on when the guard goes, and by itself after a minute
// whatever becomes of the test (a process of its own), so that a test that
// fails while it waits never leaves the shared server with a frozen backend.
class FrozenBackend {
public:
    FrozenBackend()
    {
        QList<rt::Value> row;
        if (rt::sqlca().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, row) != 0
            || rt::sqlca().commit() != 0)
            return;
        m_pid = pid_t(row.value(0).toLong());
        if (m_pid <= 0)
            return;
        QProcess::startDetached(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("sleep 60; kill -CONT %1").arg(m_pid)});
        if (::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    ~FrozenBackend() { resume(); }
    FrozenBackend(const FrozenBackend&) = delete;
    FrozenBackend& operator=(const FrozenBackend&) = delete;
    bool stopped() const { return m_pid > 0; }
    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

// While it lives, every modal window of the system that opens is noted by
// its class and closed with its close box (no choice made).
class ModalWatch {
public:
    ModalWatch()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
                opened << w->className();
                w->QWidget::close();
            }
        });
        m_timer.start();
    }
    QStringList opened;

private:
    QTimer m_timer;
};

} // namespace

class TestChainSignin : public QObject {
    Q_OBJECT
    postest::ChainClient shop;

    w_frame* start(delivo& app, const QString& commandline = QString()) { return shop.start(app, commandline); }
    // The client started, the till opened by its icon on the desk; null
    // when either did not.
    pos::w_bill_pos* tillFromTheDesk(delivo& app)
    {
        w_frame* frame = start(app);
        if (!frame || !clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        return clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
    }
    // The client started with a statement time-out of that many seconds,
    // the till opened from the desk on the sales floor; null when it did not.
    pos::w_bill_pos* tillWithTimeout(delivo& app, int timeout)
    {
        if (!shop.demo->folder.writeFile(
                "System.ini", shop.ini(QStringLiteral("1"), QStringLiteral("DbTimeout=%1\r\n").arg(timeout)).toUtf8()))
            return nullptr;
        auto* till = tillFromTheDesk(app);
        if (!till || till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        return till;
    }
    static bool clickDesk(w_frame* w, const QString& group, const QString& window)
    {
        return postest::ChainClient::clickDesk(w, group, window);
    }

private slots:
    void initTestCase() { QVERIFY(postest::ChainClient::loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(shop.setUp(&why), qPrintable(why));
    }
    void cleanup() { shop.tearDown(); }

    // The sign-in's log row goes with the desk's reads, under the login's
    // second, also where a row holds that second already; the desk shows
    // the same either way.
    void signInLogsItsRow_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("second taken") << true;
        QTest::newRow("second free") << false;
    }
    void signInLogsItsRow()
    {
        QFETCH(bool, taken);
        rt::Transaction& owner = shop.demo->owner;
        auto logged = [&] {
            rt::RowSet r;
            if (owner.select(QStringLiteral("SELECT IID, UserName FROM T_Sys_Log WHERE RegID = '1' AND Log = ? "
                                            "ORDER BY RowKey"),
                             {rt::Value(QStringLiteral("登录系统"))}, r)
                != 0)
                return owner.sqlErrText();
            QStringList out;
            for (int i = 1; i <= r.rowCount(); ++i)
                out << r.value(i, 1).toString() + u'|' + r.value(i, 2).toString();
            owner.commit();
            return out.join(u' ');
        };
        const QString before = logged();
        if (taken)
            QVERIFY2(owner.execute(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log, RegID) VALUES "
                                                  "('20260302173000', ?, 'x', '其他', '1')"),
                                   {rt::Value(QDateTime(QDate(2026, 3, 2), QTime(17, 30)))})
                             >= 0
                         && owner.commit() == 0,
                     qPrintable(owner.sqlErrText()));
        delivo app;
        w_frame* frame = start(app);
        QVERIFY2(frame, qPrintable(shop.dialogs->messages().texts().join('\n')));
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        const QString row = QStringLiteral("20260302173000|admin");
        QCOMPARE(logged(), before.isEmpty() ? row : before + u' ' + row);
        QVERIFY(postest::ChainClient::deskWindows(frame, QStringLiteral("门店管理"))
                    .contains(QStringLiteral("w_bill_pos")));
    }

    // The desk's till sells a scanned product and a scanned size at once.
    void tillFromTheDeskSells()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY2(frame, qPrintable(shop.dialogs->messages().texts().join('\n')));
        QCOMPARE(gv_regid, 1);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->totalItems() > 0);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        // The cup's own barcode, then a white M T-shirt's size barcode.
        for (const char* code : {"2000001000038", "2000002010029"}) {
            till->sle_tm->setText(QString::fromLatin1(code));
            till->sle_tm_enter();
            QApplication::processEvents();
        }
        QCOMPARE(till->dw_det->rowCount(), 2);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("productid")), QStringLiteral("1003"));
        QCOMPARE(till->dw_det->getItemString(2, QStringLiteral("productid")), QStringLiteral("1001"));
        QCOMPARE(till->dw_det->getItemString(2, QStringLiteral("ys")), QStringLiteral("白"));
        QCOMPARE(till->dw_det->getItemString(2, QStringLiteral("size")), QStringLiteral("M"));
        QCOMPARE(till->st_zje->text(), QStringLiteral("138"));
        QVERIFY2(!shop.dialogs->messages().texts().join('\n').contains(QStringLiteral("没有")),
                 qPrintable(shop.dialogs->messages().texts().join('\n')));
    }

    // A till sale is handed over at the counter: the reminder the login
    // shows lists the day's notes awaiting delivery, none of the day's till
    // sales (stored "未发货" for the day they were made).
    void reminderLeavesTillSalesOut()
    {
        QList<rt::Value> row;
        QCOMPARE(shop.demo->owner.selectInto("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND IsPos = 1 AND "
                                             "BillStatus = '未发货' AND SendDate >= '2026-03-02 00:00:00' AND "
                                             "SendDate <= '2026-03-02 23:59:59'",
                                             {}, row),
                 0);
        QVERIFY(row.value(0).toLong() > 0);
        QVERIFY2(
            shop.demo->owner.execute("INSERT INTO T_Bill (RegID, BillNO, ShowNO, NDate, BillDate, SendDate, CustName, "
                                     "BillStatus, BillMoney, RcdMan) VALUES ('1', 'XS202603020001', "
                                     "'XS202603020001', '2026-03-02 09:00:00', '2026-03-02 09:00:00', "
                                     "'2026-03-02 00:00:00', '张丽', '未发货', 120, 'admin')")
                    >= 0
                && shop.demo->owner.commit() == 0,
            qPrintable(shop.demo->owner.sqlErrText()));
        delivo app;
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        QStringList listed;
        clienttest::loginAs(QStringLiteral("admin"), QStringLiteral("888888"), [&] {
            auto* reminder = qobject_cast<w_fhtx*>(rt::Session::instance().findOpenWindow("w_fhtx"));
            if (!reminder)
                return;
            for (int r = 1; r <= reminder->dw_tx->rowCount(); ++r)
                listed << reminder->dw_tx->getItemString(r, QStringLiteral("billno"));
            rt::close(reminder);
        });
        rt::Session::instance().start(&app, QString());
        QApplication::processEvents();
        QVERIFY(clienttest::openWindow<w_frame>("w_frame"));
        QCOMPARE(listed, QStringList{QStringLiteral("XS202603020001")});
    }

    // The server stops answering (the till's backend frozen) as the cashier
    // presses F5: the till's read before the checkout ends within the
    // statement time-out and its grace, says that reading failed (nothing
    // was to be saved), and leaves the till with its line; once the server
    // answers again, F5 opens the checkout.
    void frozenServerAtTheTillsF5()
    {
        if (!shop.demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        const int timeout = 2;
        delivo app;
        auto* till = tillWithTimeout(app, timeout);
        QVERIFY(till);
        QVERIFY(till->ddlb_ywy->selectItem(QStringLiteral("陈小燕")) > 0);
        QTest::keyClicks(till->sle_tm, QStringLiteral("2000001000038"));
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        QCOMPARE(till->dw_det->rowCount(), 1);
        const QString bills = QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
        QList<rt::Value> row;
        QCOMPARE(shop.demo->owner.selectInto(bills, {}, row), 0);
        const qint64 before = row.value(0).toLong();

        // What the checkout window would be, noted and closed.
        ModalWatch modal;

        shop.dialogs->messages().clear();
        FrozenBackend frozen;
        QVERIFY(frozen.stopped());
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(till->sle_tm, Qt::Key_F5);
        const qint64 took = clock.elapsed();
        frozen.resume();
        const QString said = shop.dialogs->messages().texts().join(u'|');
        QVERIFY2(took < (timeout + 2) * 1000 + 3000, qPrintable(QString::number(took)));
        QVERIFY2(said.startsWith(QStringLiteral("数据读取没有成功！")) && said.contains(QStringLiteral("没有答复"))
                     && !said.contains(u'|') && !said.contains(QStringLiteral("保存")),
                 qPrintable(said));
        QCOMPARE(modal.opened, QStringList());
        QVERIFY(till->isVisible());
        QCOMPARE(till->dw_det->rowCount(), 1);

        // The server answers again: the same key opens the checkout.
        QTest::keyClick(till->sle_tm, Qt::Key_F5);
        QTRY_VERIFY2(modal.opened.size() == 1 && modal.opened.first().endsWith(QStringLiteral("w_pos_pay")),
                     qPrintable(modal.opened.join(u',') + shop.dialogs->messages().texts().join(u'|')));
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(shop.demo->owner.selectInto(bills, {}, row), 0);
        QCOMPARE(row.value(0).toLong(), before);
    }

    // The server stops answering as the cashier scans: whichever read the
    // code needs first (a size barcode's stock row, a product's stock, a
    // serial's) ends within the deadline and says that reading failed; no
    // line is added (none at no price) and the code stays for another Enter,
    // which adds the line at its price once the server answers.
    void frozenServerAtAScan_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("price");
        QTest::newRow("size barcode") << "2000002010029"
                                      << "1001"
                                      << "79";
        QTest::newRow("product barcode") << "2000001000038"
                                         << "1003"
                                         << "59";
        QTest::newRow("serial") << "SN26030002"
                                << "1004"
                                << "299";
    }
    void frozenServerAtAScan()
    {
        if (!shop.demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(QString, price);
        const int timeout = 1;
        delivo app;
        auto* till = tillWithTimeout(app, timeout);
        QVERIFY(till);
        shop.dialogs->messages().clear();
        FrozenBackend frozen;
        QVERIFY(frozen.stopped());
        // A picker the scan would open instead is closed, noted.
        ModalWatch modal;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(till->sle_tm, code);
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        const qint64 took = clock.elapsed();
        frozen.resume();
        const QString said = shop.dialogs->messages().texts().join(u'|');
        QVERIFY2(took < (timeout + 2) * 1000 + 3000, qPrintable(QString::number(took)));
        QVERIFY2(said.startsWith(QStringLiteral("数据读取没有成功！")) && said.contains(QStringLiteral("没有答复"))
                     && !said.contains(u'|'),
                 qPrintable(said));
        QCOMPARE(till->dw_det->rowCount(), 0);
        QCOMPARE(till->sle_tm->text(), code);
        QCOMPARE(modal.opened, QStringList());

        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("productid")), product);
        QCOMPARE(till->dw_det->getItem(1, QStringLiteral("price")).toDecimal().normalized().toString(), price);
        QCOMPARE(shop.dialogs->messages().texts().size(), 1);
    }

    // A pair losing its primary as the cashier scans (here: no server of
    // the pair takes the shop's login, one refusing the port, the other the
    // login): one notice naming each server once, never a box per scan nor
    // libpq's English; the scans made meanwhile are kept, and taken in
    // their order once a server takes the session again, by the till's own
    // retry.
    void pairFailingOverAtScans()
    {
        if (!shop.demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const QString dead = QString::number(closed.serverPort());
        closed.close();
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString server =
            pg.section("host=", 1).section(' ', 0, 0) + u':' + pg.section("port=", 1).section(' ', 0, 0);
        const QString login = shop.demo->chain.shopLogin(QStringLiteral("1"));
        QVERIFY(shop.demo->folder.writeFile("System.ini",
                                            shop.ini(QStringLiteral("1"))
                                                .replace(QStringLiteral("DbServer=%1/").arg(server),
                                                         QStringLiteral("DbServer=127.0.0.1:%1,%2/").arg(dead, server))
                                                .toUtf8()));
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        QTest::keyClicks(till->sle_tm, QStringLiteral("2000001000038"));
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        QCOMPARE(till->dw_det->rowCount(), 1);
        shop.dialogs->messages().clear();

        rt::Transaction su;
        QCOMPARE(su.connect(tarvo::test::serverConnectString(QStringLiteral("postgres"))), 0);
        QVERIFY(su.execute(QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(login)) >= 0);
        QList<rt::Value> row;
        QCOMPARE(su.selectInto(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                              "WHERE usename = ?"),
                               {rt::Value(login)}, row),
                 0);
        QCOMPARE(su.commit(), 0);
        for (const char* code : {"2000002010029", "2000001000038", "SN26030002"}) {
            QTest::keyClicks(till->sle_tm, QString::fromLatin1(code));
            QTest::keyClick(till->sle_tm, Qt::Key_Return);
        }
        const QString notice = till->serverNotice();
        QCOMPARE(notice, QStringLiteral("正在重新连接数据库服务器 127.0.0.1:%1、%2…").arg(dead, server));
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->sle_tm->text(), QString());

        QVERIFY(su.execute(QStringLiteral("ALTER ROLE %1 LOGIN").arg(login)) >= 0);
        QCOMPARE(su.commit(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(till->serverNotice().isEmpty(), 15000);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QStringList lines;
        for (int r = 1; r <= till->dw_det->rowCount(); ++r)
            lines << till->dw_det->getItemString(r, QStringLiteral("productid")) + u'×'
                    + till->dw_det->getItem(r, QStringLiteral("amount")).toDecimal().normalized().toString();
        QCOMPARE(lines, (QStringList{"1003×2", "1001×1", "1004×1"}));
    }

    // The pair's primary stops answering as the cashier scans (here: the
    // backend of the till's connection frozen): once the read has waited a
    // second the notice stands, while the line is not there yet, as for a
    // server lost; no box, and the scan is not lost: its line comes once a
    // server answers, and the notice goes.
    void pairHangingAtAScan()
    {
        if (!shop.demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const QString dead = QString::number(closed.serverPort());
        closed.close();
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString server =
            pg.section("host=", 1).section(' ', 0, 0) + u':' + pg.section("port=", 1).section(' ', 0, 0);
        QVERIFY(shop.demo->folder.writeFile("System.ini",
                                            shop.ini(QStringLiteral("1"), QStringLiteral("DbTimeout=3\r\n"))
                                                .replace(QStringLiteral("DbServer=%1/").arg(server),
                                                         QStringLiteral("DbServer=127.0.0.1:%1,%2/").arg(dead, server))
                                                .toUtf8()));
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        const auto scan = [till] {
            QTest::keyClicks(till->sle_tm, QStringLiteral("2000001000038"));
            QTest::keyClick(till->sle_tm, Qt::Key_Return);
        };
        scan();
        QCOMPARE(till->dw_det->rowCount(), 1);
        shop.dialogs->messages().clear();
        // What the till shows as its notice comes up: the notice and the
        // line's quantity then.
        struct NoticeWatch : QObject {
            pos::w_bill_pos* till = nullptr;
            QStringList seen;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && qobject_cast<QLabel*>(o) && o->parent() == till)
                    seen << till->serverNotice() + u'|'
                            + till->dw_det->getItem(1, QStringLiteral("amount")).toDecimal().normalized().toString();
                return false;
            }
        } watch;
        watch.till = till;
        qApp->installEventFilter(&watch);
        {
            FrozenBackend frozen;
            QVERIFY(frozen.stopped());
            scan();
        }
        qApp->removeEventFilter(&watch);
        const QString waiting = QStringLiteral("正在重新连接数据库服务器 127.0.0.1:%1、%2…").arg(dead, server);
        QVERIFY2(!watch.seen.isEmpty() && watch.seen.first() == waiting + QStringLiteral("|1"),
                 qPrintable(watch.seen.join(u',')));
        QTRY_VERIFY_WITH_TIMEOUT(till->serverNotice().isEmpty(), 15000);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->dw_det->getItem(1, QStringLiteral("amount")).toDecimal().normalized().toString(),
                 QStringLiteral("2"));
    }

    // The pair loses its primary as the cashier presses 结账 (F5), again and
    // again (here: no server of the pair takes the shop's login): one notice,
    // the scan's, no box a press; once a connect through the pair has had
    // its time, the notice says why in the system's words; the checkout is
    // kept and opens once a server takes the session again, or, when none
    // does within a failover's time, the cashier is told once and no
    // checkout opens later by itself. Pressed while the sale's only scan is
    // held (no line in the grid yet), the checkout waits behind it.
    void pairFailingOverAtCheckout_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("scanHeld"); // the line is scanned after the primary is lost
        QTest::newRow("a server answers") << true << false;
        QTest::newRow("none within the wait") << false << false;
        QTest::newRow("behind a held scan") << true << true;
    }
    void pairFailingOverAtCheckout()
    {
        if (!shop.demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QFETCH(bool, answers);
        QFETCH(bool, scanHeld);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const QString dead = QString::number(closed.serverPort());
        closed.close();
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString server =
            pg.section("host=", 1).section(' ', 0, 0) + u':' + pg.section("port=", 1).section(' ', 0, 0);
        const QString login = shop.demo->chain.shopLogin(QStringLiteral("1"));
        QVERIFY(shop.demo->folder.writeFile("System.ini",
                                            shop.ini(QStringLiteral("1"))
                                                .replace(QStringLiteral("DbServer=%1/").arg(server),
                                                         QStringLiteral("DbServer=127.0.0.1:%1,%2/").arg(dead, server))
                                                .toUtf8()));
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        QVERIFY(till->ddlb_ywy->selectItem(QStringLiteral("陈小燕")) > 0);
        const auto scan = [till] {
            QTest::keyClicks(till->sle_tm, QStringLiteral("2000001000038"));
            QTest::keyClick(till->sle_tm, Qt::Key_Return);
        };
        if (!scanHeld)
            scan();
        QCOMPARE(till->dw_det->rowCount(), scanHeld ? 0 : 1);
        shop.dialogs->messages().clear();
        ModalWatch modal;

        rt::Transaction su;
        QCOMPARE(su.connect(tarvo::test::serverConnectString(QStringLiteral("postgres"))), 0);
        QVERIFY(su.execute(QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(login)) >= 0);
        QList<rt::Value> row;
        QCOMPARE(su.selectInto(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                              "WHERE usename = ?"),
                               {rt::Value(login)}, row),
                 0);
        QCOMPARE(su.commit(), 0);
        if (scanHeld) {
            scan();
            QCOMPARE(till->dw_det->rowCount(), 0);
        }
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(till->sle_tm, Qt::Key_F5);
        const QString waiting = QStringLiteral("正在重新连接数据库服务器 127.0.0.1:%1、%2…").arg(dead, server);
        QCOMPARE(till->serverNotice(), waiting + QStringLiteral("\n连上后继续结账"));
        QVERIFY(till->checkoutKept());
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QCOMPARE(modal.opened, QStringList());

        // Past a connect through both servers: why, in the system's words.
        rt::advanceClock(9);
        const QString why = QStringLiteral("没有连上数据库服务器：127.0.0.1:%1 拒绝连接；%2 ").arg(dead, server);
        QTRY_VERIFY_WITH_TIMEOUT(till->serverNotice().contains(why), 15000);
        QVERIFY2(till->serverNotice().startsWith(waiting + u'\n')
                     && till->serverNotice().endsWith(QStringLiteral("\n连上后继续结账")),
                 qPrintable(till->serverNotice()));
        QVERIFY2(!till->serverNotice().contains(QStringLiteral("connection to server")),
                 qPrintable(till->serverNotice()));
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());

        if (!answers) {
            rt::advanceClock(60);
            QTRY_VERIFY_WITH_TIMEOUT(!shop.dialogs->messages().texts().isEmpty(), 15000);
            const QStringList said = shop.dialogs->messages().texts();
            // Once: the servers named after the sentence.
            QVERIFY2(said.size() == 1 && said.first().startsWith(QStringLiteral("没有连上数据库服务器，本单还没有结账"))
                         && said.first().contains(QStringLiteral("（F5）！") + why.section(u'：', 1))
                         && said.first().count(QStringLiteral("没有连上数据库服务器")) == 1,
                     qPrintable(said.join(u'|')));
            QVERIFY(!till->checkoutKept());
            QVERIFY2(!till->serverNotice().contains(QStringLiteral("结账")), qPrintable(till->serverNotice()));
        }
        QVERIFY(su.execute(QStringLiteral("ALTER ROLE %1 LOGIN").arg(login)) >= 0);
        QCOMPARE(su.commit(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(till->serverNotice().isEmpty(), 15000);
        if (answers)
            QTRY_VERIFY2(modal.opened.size() == 1 && modal.opened.first().endsWith(QStringLiteral("w_pos_pay")),
                         qPrintable(modal.opened.join(u',') + shop.dialogs->messages().texts().join(u'|')));
        QApplication::processEvents();
        QCOMPARE(modal.opened.size(), answers ? 1 : 0);
        QCOMPARE(shop.dialogs->messages().texts().size(), answers ? 0 : 1);
        QCOMPARE(till->dw_det->rowCount(), 1);
    }

    // The server stops answering (the backend of the till's connection
    // frozen) as the cashier opens a window of the till, the repair desk or
    // the drawer, or as it reads its list: the first read waits one
    // deadline, then says, once, that reading failed (never that a save
    // did); the window stays usable and the next read goes on anew. Where
    // the first read is one the user does not see (a grid's number widths
    // as its layout is taken), the window's own reads go on anew on a fresh
    // connection, and nothing is said.
    void frozenServerReadsAreSaid()
    {
        if (!shop.demo->chain.onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        const int timeout = 1;
        QVERIFY(shop.demo->folder.writeFile(
            "System.ini", shop.ini(QStringLiteral("1"), QStringLiteral("DbTimeout=%1\r\n").arg(timeout)).toUtf8()));
        delivo app;
        QVERIFY(start(app));
        // By qualified name, with what the till hands each; a list reads
        // when it opens or at its 查询.
        const QList<std::pair<const char*, const char*>> windows{
            {"pos::w_bill_pos", nullptr},
            {"pos::w_cust_select", "V000"},
            {"pos::w_pos_hycz", "V0001"},
            {"pos::w_pos_hycz_list", nullptr},
            {"pos::w_pos_hyjf", "V0001"},
            {"pos::w_pos_paylist", nullptr},
            {"pos::w_pos_re_print", nullptr},
            {"pos::w_pos_rpt", nullptr},
            {"pos::w_print_set", nullptr},
            {"pos::w_pos_th", "退货管理"},
            {"pos::w_chzz", "SN"},
            {"pos::w_bill_wx_list", nullptr},
            {"pos::w_bill_wx_reg", nullptr},
            {"pos::w_bill_wx_edit", nullptr},
            {"pos::w_bill_wx_wxgl", nullptr},
            {"pos::w_bill_wx_find", "SN"},
            {"pos::w_bill_wx_tj", nullptr},
            {"pos::w_pos_accend", nullptr},
            {"pos::w_pos_accend_rpt", nullptr},
            {"pos::w_pos_case_list", nullptr},
            {"pos::w_pos_xjcr", "1"},
            {"pos::w_pos_xjcr_list", ""},
            {"pos::w_rcsr", nullptr},
            {"pos::w_rczc", nullptr},
            {"pos::w_rcsz_edit", "K2"},
            {"pos::w_salary", nullptr},
        };
        rt::WalkPlan plan;
        for (const auto& [cls, parm] : windows)
            if (parm)
                plan.entries[QString::fromLatin1(cls)].parm = rt::Value(QString::fromUtf8(parm));
        QStringList wrong;
        int said = 0;
        for (const auto& [cls, parm] : windows) {
            FrozenBackend frozen;
            QVERIFY(frozen.stopped());
            QElapsedTimer clock;
            clock.start();
            const rt::WalkStep step =
                rt::walkWindow(QString::fromLatin1(cls), rt::CloseWay::Close, plan, [](rt::Window& w) {
                    if (auto* returns = qobject_cast<pos::w_pos_th*>(&w)) {
                        returns->sle_value->setText(QStringLiteral("SN"));
                        returns->cb_find->triggerClicked();
                    } else {
                        w.triggerEvent(QStringLiteral("ue_refresh"));
                    }
                    QCoreApplication::processEvents();
                });
            const qint64 took = clock.elapsed();
            frozen.resume();
            const bool saysRead = step.boxes.size() == 1 && step.boxes.first().contains(QStringLiteral("没有答复"))
                && (step.boxes.first().contains(QStringLiteral("数据读取没有成功！"))
                    || step.boxes.first().startsWith(QStringLiteral("数据窗口错误")))
                && !step.boxes.first().contains(QStringLiteral("保存"));
            said += saysRead ? 1 : 0;
            if (!step.shown || !step.faults.isEmpty() || (!saysRead && !step.boxes.isEmpty())
                || took >= (timeout + 2) * 1000 + 4000)
                wrong << QStringLiteral("%1: %2 ms, said [%3]%4")
                             .arg(QLatin1String(cls))
                             .arg(took)
                             .arg(step.boxes.join(QStringLiteral(" | ")),
                                  step.faults.isEmpty() ? QString() : QStringLiteral(", ") + step.faults.join("; "));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        QVERIFY(said > 0);
    }

    // A serial sold at the till and the store's serials in 库存查询 (opened
    // from the till) stand under the caption the shop's column setting gives
    // the batch column ("串号" in the chain's demo), each serial whole.
    void serialColumnAsTheSettingNamesIt()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QCOMPARE(gv_phname, QStringLiteral("串号"));
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        QTest::keyClicks(till->sle_tm, QStringLiteral("SN26030002"));
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("ph")), QStringLiteral("SN26030002"));
        QApplication::processEvents();

        rt::triggerEvent(till, QStringLiteral("ue_kccx"));
        QApplication::processEvents();
        auto* stock = clienttest::openWindow<w_store>("w_store");
        QVERIFY(stock);
        QVERIFY(stock->dw_bill->find(QStringLiteral("ph = 'SN26030003'"), 1, stock->dw_bill->rowCount()) > 0);

        QStringList wrong;
        for (rt::DataWindow* grid : {till->dw_det, stock->dw_bill}) {
            const QString caption = grid->describe(QStringLiteral("ph_t.text")).remove(u'"');
            if (caption != QStringLiteral("串号") || grid->describe(QStringLiteral("ph.visible")) != QLatin1String("1"))
                wrong << grid->dataObject() + QStringLiteral(": ph under \"%1\"").arg(caption);
            for (const shelltest::Clipped& c : shelltest::clippedIn(QStringLiteral("serials"), *grid))
                if (c.where.endsWith(QStringLiteral(" ph")) || c.where.endsWith(QStringLiteral(" ph_t")))
                    wrong << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                                 .arg(c.where, c.text)
                                 .arg(c.needs)
                                 .arg(c.has);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // The card field's text finds the shop's members by a card number's
    // beginning (the picker lists the shop's three, the cashier takes the
    // third by its row number) and by a pinyin part in capitals; the
    // quantity dialog takes a quantity with decimals.
    void memberSearchAndQuantity()
    {
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till);
        QStringList listed;
        clienttest::whenModal([&] {
            auto* p = clienttest::openWindow<::w_cust_select>(QStringLiteral("pos::w_cust_select"));
            if (!p)
                return;
            for (int r = 1; r <= p->dw_select->rowCount(); ++r)
                listed << p->dw_select->getItemString(r, QStringLiteral("custname"));
            p->dw_select_ue_key(51, 0); // row 3
        });
        till->sle_card->setText(QStringLiteral(" V000 "));
        till->sle_card_enter();
        QCOMPARE(listed, (QStringList{"张丽", "刘强", "演示会员"}));
        QCOMPARE(till->st_card->text(), QStringLiteral("V0003"));
        QCOMPARE(till->st_jb->text(), QStringLiteral("金卡会员"));
        till->sle_card->setText(QStringLiteral("SH"));
        till->sle_card_enter();
        QCOMPARE(till->st_card->text(), QStringLiteral("V0003"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(till->sle_tm));

        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        till->sle_tm->setText(QStringLiteral("2000001000038"));
        till->sle_tm_enter();
        QCOMPARE(till->dw_det->rowCount(), 1);
        clienttest::whenModal([] {
            auto* q = clienttest::openWindow<pos::w_pos_sl>(QStringLiteral("pos::w_pos_sl"));
            if (!q)
                return;
            q->em_sl->setText(QStringLiteral("1.5"));
            q->cb_ok->triggerClicked();
        });
        rt::triggerEvent(till, QStringLiteral("ue_xgsl"));
        QCOMPARE(till->dw_det->getItem(1, QStringLiteral("amount")).toDecimal().normalized().toString(),
                 QStringLiteral("1.5"));
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
    }

    // The repair list's intake and the desk's repair editor offer the
    // shop's stores, pay ways and staff.
    void repairWindowsHoldTheShopsLists()
    {
        // Codes typed into lines are barcodes (the chain's scan mode).
        QVERIFY(shop.demo->owner.execute("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '29'") >= 0
                && shop.demo->owner.commit() == 0);
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        QStringList intakeStores, intakeWays;
        clienttest::whenModal([&] {
            auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>("w_bill_wx_reg");
            if (!reg)
                return;
            intakeStores = postest::shownItems(reg->ddlb_ck);
            intakeWays = postest::shownItems(reg->ddlb_paytype);
            reg->cb_close->triggerClicked();
            if (reg->isLive())
                rt::close(reg);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QApplication::processEvents();
        QVERIFY2(intakeStores.contains(QStringLiteral("一店门市")), qPrintable(intakeStores.join(',')));
        QVERIFY(!intakeStores.contains(QStringLiteral("二店门市")));
        QVERIFY2(intakeWays.contains(QStringLiteral("现金")), qPrintable(intakeWays.join(',')));
        rt::close(list);

        // The editor is modal: what it offers is read while it shows.
        QStringList stores, ways, staff;
        QString part;
        clienttest::whenModal([&] {
            auto* editor = clienttest::openWindow<pos::w_bill_wx_edit>("w_bill_wx_edit");
            if (!editor)
                return;
            stores = postest::shownItems(editor->ddlb_ck);
            ways = postest::shownItems(editor->ddlb_paytype);
            staff = postest::shownItems(editor->ddlb_ywy);
            // A part's code, as the technician types it into a line, once
            // the shop's stock has loaded behind the shown window.
            QCoreApplication::processEvents();
            editor->ddlb_ck->selectItem(QStringLiteral("一店门市"));
            editor->dw_det->setRow(1);
            editor->dw_det->setColumn("productid");
            editor->dw_det->setText(QStringLiteral("1003"));
            editor->dw_det->acceptText();
            QCoreApplication::processEvents();
            part = editor->dw_det->getItemString(1, QStringLiteral("productname"));
            editor->markUnchanged(); // only what it offers is looked at
            rt::close(editor);
        });
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_edit")));
        QVERIFY2(stores.contains(QStringLiteral("一店门市")), qPrintable(stores.join(',')));
        QVERIFY(!stores.contains(QStringLiteral("二店门市")));
        QVERIFY2(ways.contains(QStringLiteral("现金")), qPrintable(ways.join(',')));
        QVERIFY2(staff.contains(QStringLiteral("陈小燕")), qPrintable(staff.join(',')));
        QVERIFY(!staff.join(',').contains(QStringLiteral("二店")));
        QCOMPARE(part, QStringLiteral("保温杯"));
    }

    // The till's payment list over every store of the user lists the day's sales.
    void paymentListShowsTheDay()
    {
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till);
        QString store;
        int rows = -1;
        clienttest::whenModal([&] {
            auto* list = clienttest::openWindow<pos::w_pos_paylist>("w_pos_paylist");
            if (!list)
                return;
            store = list->ddlb_ck->text();
            rt::triggerEvent(list, QStringLiteral("ue_refresh"));
            rows = list->dw_main->rowCount();
            rt::close(list);
        });
        rt::triggerEvent(till, QStringLiteral("ue_yymxcx"));
        QApplication::processEvents();
        QCOMPARE(store, QStringLiteral("全部"));
        // Every takings row of the shop's day: the four sales and whatever
        // else the demo took.
        QList<rt::Value> day;
        QCOMPARE(
            shop.demo->owner.selectInto("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 0 "
                                        "AND BillDate >= '2026-03-02 00:00:00' AND BillDate <= '2026-03-02 23:59:59'",
                                        {}, day),
            0);
        QVERIFY(day.value(0).toLong() >= 4);
        QCOMPARE(rows, int(day.value(0).toLong()));
    }

    // The till's menu items that open a window of a name the first
    // edition's library registers too open the till library's own.
    void tillMenuOpensItsOwnWindows_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("window");
        QTest::newRow("returns") << "ue_thgl"
                                 << "w_pos_th";
        QTest::newRow("exchanges") << "ue_hhgl"
                                   << "w_pos_th";
        QTest::newRow("takings") << "ue_yymxcx"
                                 << "w_pos_paylist";
        QTest::newRow("day report, sent by name: no item") << "ue_rjbbcx"
                                                           << "w_pos_rpt";
        QTest::newRow("top-up list") << "ue_hyczjl"
                                     << "w_pos_hycz_list";
        QTest::newRow("re-print") << "ue_xpcd"
                                  << "w_pos_re_print";
        QTest::newRow("till settings") << "ue_dysz"
                                       << "w_print_set";
        QTest::newRow("labels") << "ue_tmdy"
                                << "w_barcode_print";
        QTest::newRow("card replacement") << "ue_hyhk"
                                          << "w_pos_hk";
        QTest::newRow("top-up") << "ue_hycz"
                                << "w_pos_hycz";
        QTest::newRow("points") << "ue_hyjf"
                                << "w_pos_hyjf";
        QTest::newRow("daily income") << "ue_rcsr"
                                      << "w_rcsr";
        QTest::newRow("daily expenses") << "ue_rczc"
                                        << "w_rczc";
        QTest::newRow("salaries") << "ue_gzgl"
                                  << "w_salary";
    }
    void tillMenuOpensItsOwnWindows()
    {
        QFETCH(QString, event);
        QFETCH(QString, window);
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till && till->menu);
        // The member windows want a member on the sale.
        till->sle_card->setText(QStringLiteral("V0001"));
        till->sle_card_enter();
        QVERIFY(!till->st_card->text().isEmpty());
        QString item;
        std::function<void(const QList<rt::MenuItem>&)> find = [&](const QList<rt::MenuItem>& items) {
            for (const rt::MenuItem& i : items) {
                if (i.event.compare(event, Qt::CaseInsensitive) == 0)
                    item = i.name;
                find(i.items);
            }
        };
        find(till->menu->items());
        QCOMPARE(item.isEmpty(), event == QLatin1String("ue_rjbbcx"));
        QString opened;
        auto look = [&] {
            if (QObject* w = rt::Session::instance().findOpenWindow(window)) {
                opened = QString::fromLatin1(w->metaObject()->className());
                if (auto* win = qobject_cast<rt::Window*>(w))
                    rt::close(win);
            }
        };
        clienttest::whenModal(look);
        if (item.isEmpty())
            rt::triggerEvent(till, event);
        else
            till->menu->click(item);
        QApplication::processEvents();
        look();
        QCOMPARE(opened, QStringLiteral("pos::") + window);
    }

    // The shop's books from the till's menu: an expense and a salary sheet
    // kept as shop 1's rows, which shop 2's login does not reach.
    void booksAreTheShops()
    {
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till && till->menu);
        till->menu->click(QStringLiteral("m_日常支出"));
        QApplication::processEvents();
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(list);
        QStringList items;
        tarvo::test::inModal([&](QWidget* m) {
            auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
            QVERIFY(e);
            for (int i = 1; i <= e->ddlb_item->totalItems(); ++i)
                items << e->ddlb_item->text(i);
            e->ddlb_item->selectItem(QStringLiteral("房租"));
            e->em_money->setValue(rt::Value(rt::Decimal(1500)));
            e->ddlb_paytype->selectItem(QStringLiteral("银行转账"));
            e->cb_ok->triggerClicked();
            if (e->isLive())
                rt::close(e);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QCOMPARE(items, (QStringList{"房租", "水电费", "其他支出"}));
        QCOMPARE(list->dw_bill->rowCount(), 1);

        // Back at the till: its menu speaks to the window activated last.
        rt::close(list);
        till->activate();
        till->menu->click(QStringLiteral("m_员工工资管理"));
        QApplication::processEvents();
        auto* salary = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(salary);
        QVERIFY(salary->dw_main->rowCount() > 0);
        QVERIFY2(!salary->dw_main->getItemString(1, "salesmanname").contains(QStringLiteral("二店")),
                 qPrintable(salary->dw_main->getItemString(1, "salesmanname")));
        salary->dw_main->setItem(1, "basepay", rt::Decimal(3000));
        salary->cb_save->triggerClicked();
        QCOMPARE(shop.dialogs->messages().texts().last(), QStringLiteral("工资数据保存成功！"));

        QList<rt::Value> row;
        for (const char* table : {"T_DailyBook", "T_Salary"}) {
            QCOMPARE(
                shop.demo->owner.selectInto(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = '1'").arg(QLatin1String(table)), {}, row),
                0);
            QVERIFY(row.value(0).toLong() > 0);
        }
        if (!shop.demo->chain.onServer())
            return;
        // Row-level security: shop 2's login, asking for every row.
        rt::Transaction shop2;
        QCOMPARE(shop2.connect(shop.demo->chain.shopParm(QStringLiteral("2"))), 0);
        for (const char* table : {"T_DailyBook", "T_Salary"}) {
            QCOMPARE(shop2.selectInto(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}, row), 0);
            QCOMPARE(row.value(0).toLong(), 0);
            QVERIFY(shop2.execute(QStringLiteral("UPDATE %1 SET RegID = '2'").arg(QLatin1String(table))) == -1
                    || shop2.sqlNRows() == 0);
            shop2.rollback();
        }
        shop2.disconnect();
    }

    // Pay typed into the salary sheet's cells as a user types it: a click on
    // a base pay, a Tab on to the deduction, a double click on the next
    // salesman's base pay. Each figure typed replaces the 0.00 shown.
    void salaryTypedIntoItsCells()
    {
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till && till->menu);
        till->menu->click(QStringLiteral("m_员工工资管理"));
        QApplication::processEvents();
        auto* salary = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(salary);
        QVERIFY(QTest::qWaitForWindowExposed(salary));
        rt::DataWindow* dw = salary->dw_main;
        QVERIFY(dw->rowCount() >= 2);
        QWindow* window = salary->windowHandle();
        const auto at = [&](int row, const char* column) {
            return dw->viewport()->mapTo(salary, dw->cellRect(row, QString::fromLatin1(column)).center());
        };
        QCOMPARE(dw->getItem(1, "basepay").toDecimal(), rt::Decimal(0));
        QTest::mouseClick(window, Qt::LeftButton, {}, at(1, "basepay"));
        QTest::keyClicks(QApplication::focusWidget(), "2500");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(dw->getColumnName(), QStringLiteral("deduction"));
        QTest::keyClicks(QApplication::focusWidget(), "120.5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at(2, "basepay"));
        QTest::keyClicks(QApplication::focusWidget(), "3000");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QTest::mouseClick(salary->cb_save, Qt::LeftButton);
        QCOMPARE(shop.dialogs->messages().texts().value(0), QStringLiteral("工资数据保存成功！"));
        QList<rt::Value> row;
        const QString first = dw->getItemString(1, "salesmanid"), second = dw->getItemString(2, "salesmanid");
        QCOMPARE(
            shop.demo->owner.selectInto(
                "SELECT BasePay, Deduction, NetPay - Commission FROM T_Salary WHERE RegID = '1' AND SalesmanID = ? "
                "AND NYear = ? AND NMonth = ?",
                {rt::Value(first), rt::Value(salary->year()), rt::Value(salary->month())}, row),
            0);
        QCOMPARE(row.value(0).toDecimal(), rt::Decimal(2500));
        QCOMPARE(row.value(1).toDecimal(), *rt::Decimal::parse(QStringLiteral("120.5")));
        QCOMPARE(row.value(2).toDecimal(), *rt::Decimal::parse(QStringLiteral("2379.5")));
        QCOMPARE(shop.demo->owner.selectInto("SELECT BasePay FROM T_Salary WHERE RegID = '1' AND SalesmanID = ? "
                                             "AND NYear = ? AND NMonth = ?",
                                             {rt::Value(second), rt::Value(salary->year()), rt::Value(salary->month())},
                                             row),
                 0);
        QCOMPARE(row.value(0).toDecimal(), rt::Decimal(3000));
    }

    // The day's expenses from the till's menu print as a list: on ordinary
    // paper (A4, not the till's receipt page), headed by the window's title
    // and a line of the period and the shop, the total under the rows; the
    // export carries the total too.
    void dailyListPrintsOnPaper()
    {
        tarvo::test::SocketQueue queue;
        if (!queue.isReady() && geteuid() != 0)
            QSKIP("making a print queue takes root (lpadmin)");
        QVERIFY2(queue.isReady(), qPrintable(queue.error()));
        delivo app;
        auto* till = tillFromTheDesk(app);
        QVERIFY(till && till->menu);
        till->menu->click(QStringLiteral("m_日常支出"));
        QApplication::processEvents();
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(list && list->menu);
        for (const auto& [item, money] : {std::pair{"房租", 1500}, std::pair{"水电费", 236}}) {
            tarvo::test::inModal([item = item, money = money](QWidget* m) {
                auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
                QVERIFY(e);
                e->ddlb_item->selectItem(QString::fromUtf8(item));
                e->em_money->setValue(rt::Value(rt::Decimal(money)));
                e->ddlb_paytype->selectItem(QStringLiteral("银行转账"));
                e->cb_ok->triggerClicked();
                if (e->isLive())
                    rt::close(e);
            });
            list->menu->click(QStringLiteral("m_新增"));
        }
        QVERIFY2(list->dw_bill->rowCount() == 2, qPrintable(shop.dialogs->messages().texts().join(u'|')));

        shop.dialogs->choosePrinter(queue.name());
        QString paper;
        tarvo::test::inModal([&](QWidget* m) {
            auto* preview = qobject_cast<w_printview*>(m);
            QVERIFY(preview);
            paper = preview->dw_print->store().describe(QStringLiteral("rizazarori.print.paper.size"));
            preview->ue_print();
        });
        list->menu->click(QStringLiteral("m_打印"));
        QCOMPARE(paper, QStringLiteral("9")); // A4
        const QList<QByteArray> jobs = queue.waitForJobs(1);
        QCOMPARE(jobs.size(), 1);
        QFile pdf(shop.demo->folder.filePath(QStringLiteral("daily.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(jobs.first());
        pdf.close();
        const tarvo::test::QueuedPdf printed = tarvo::test::pdfInfo(pdf.fileName());
        QVERIFY2(printed.isPageMm(210, 297) && printed.pages == 1,
                 qPrintable(printed.pageText() + QStringLiteral(", %1 pages").arg(printed.pages)));
        const QString text = tarvo::test::pdfBytesText(jobs.first());
        const auto kc = [](const char* t) { return QString::fromUtf8(t).normalized(QString::NormalizationForm_KC); };
        const QStringList lines{kc("日常支出"),
                                kc("日期：2026-03-01 至 2026-03-02"),
                                kc("店名：杭州禾丰商贸有限公司"),
                                kc("房租"),
                                kc("水电费"),
                                kc("合计：")};
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(text.indexOf(lines.at(i)) >= 0
                         && (i == 0 || text.indexOf(lines.at(i)) > text.indexOf(lines.at(i - 1))),
                     qPrintable(lines.at(i) + QStringLiteral("\n") + text));
        QVERIFY2(text.contains(QStringLiteral("1736.00")), qPrintable(text));

        const QStringList rows = tarvo::test::exportedRows(
            *shop.dialogs, shop.demo->folder.filePath(QStringLiteral("daily.xlsx")),
            [&] { list->menu->click(QStringLiteral("m_导出")); }, 6);
        QVERIFY2(rows.size() == 6 && rows.last().contains(QStringLiteral("合计："))
                     && rows.last().contains(QStringLiteral("1736")),
                 qPrintable(rows.join(u'\n')));
    }

    // The till as the client's own main window ("pos" on the command line),
    // and the session again after the idle re-login.
    void tillCommandLineAndReLogin()
    {
        delivo app;
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        postest::loginClosingReminder(QStringLiteral("admin"), QStringLiteral("888888"));
        rt::Session::instance().start(&app, QStringLiteral("pos"));
        QApplication::processEvents();
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY2(till, qPrintable(shop.dialogs->messages().texts().join('\n')));
        QVERIFY(gds_product && gds_product->rowCount() > 0);
        QVERIFY(gds_userck);
        QCOMPARE(gds_userck->getItemString(1, 1), QStringLiteral("全部"));
        // Another cashier after the idle time works in the stores granted to
        // her: the session is read again for her. (A clear password of
        // older data is still taken at the login.)
        QVERIFY2(
            shop.demo->owner.execute("INSERT INTO T_User (IID, RegID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel) "
                                     "VALUES ('9', '1', 'u2', '收银二', 'pw2', '', '', 0)")
                    >= 0
                && shop.demo->owner.execute(
                       "INSERT INTO T_UserStore (RegID, LoginID, Ck) VALUES ('1', 'u2', '一店门市')")
                    >= 0
                && shop.demo->owner.commit() == 0,
            qPrintable(shop.demo->owner.sqlErrText()));
        postest::loginClosingReminder(QStringLiteral("收银二"), QStringLiteral("pw2"));
        app.idle();
        QApplication::processEvents();
        QCOMPARE(gs_userid, QStringLiteral("u2"));
        QVERIFY(clienttest::openWindow<pos::w_bill_pos>("w_bill_pos"));
        QCOMPARE(gds_userck->rowCount(), 1);
        QCOMPARE(gds_userck->getItemString(1, 1), QStringLiteral("一店门市"));
    }
};

QTEST_MAIN(TestChainSignin)
#include "test_chain_signin.moc"
