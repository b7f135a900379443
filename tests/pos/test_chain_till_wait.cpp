// A sale at the chain demo's shop 1 across a slow link (a relay that holds
// each direction 80 ms in front of the server): no statement of 收款 waits
// long, but the road does, so the wait cursor shows over it; a second 收款
// clicked meanwhile stores nothing more; a code scanned meanwhile arrives
// whole.

#include "bench/link_relay.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <thread>

using tarvo::test::inModal;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitCursor()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class TestChainTillWait : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    std::unique_ptr<benchlink::LinkRelay> link;
    QTemporaryDir out;

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        if (!demo->chain.onServer())
            QSKIP("a link to a server");
        // Receipts printed, not previewed.
        QVERIFY(demo->owner.execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'") >= 0
                && demo->owner.commit() == 0);
    }
    // Shop 1's client from its own start, each direction of its link held
    // delayMs.
    bool startThrough(int delayMs)
    {
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        const QString port = pg.section(QStringLiteral("port="), 1).section(u' ', 0, 0);
        link = std::make_unique<benchlink::LinkRelay>();
        if (!link->start(pg.section(QStringLiteral("host="), 1).section(u' ', 0, 0).toStdString(),
                         port.isEmpty() ? 5432 : port.toInt(), delayMs))
            return false;
        if (!demo->folder.writeFile(
                "System.ini",
                QStringLiteral(
                    "[Server]\r\nDbVer=1\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\nRegID=1\r\nServer=localhost\r\n"
                    "DbServer=127.0.0.1:%1/%2\r\nDbUser=%3\r\n")
                    .arg(link->port())
                    .arg(demo->chain.database(), demo->chain.shopLogin(QStringLiteral("1")))
                    .toUtf8()))
            return false;
        app = std::make_unique<delivo>();
        frame = start(*app);
        if (!frame)
            qWarning() << dialogs->messages().texts();
        return frame != nullptr;
    }
    // The till open at 一店门市 with one line of code scanned in.
    pos::w_bill_pos* tillWithLine(const QString& code)
    {
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        if (!till)
            return nullptr;
        settle();
        if (till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        if (till->ddlb_ywy->text().trimmed().isEmpty() && till->ddlb_ywy->totalItems() > 1)
            till->ddlb_ywy->selectItem(2);
        settle();
        till->sle_tm->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tm, code);
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        settle();
        return till->dw_det->rowCount() == 1 ? till : nullptr;
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
        link.reset();
    }

    void saleUnderTheWaitCursor()
    {
        QVERIFY(startThrough(80));
        const QString code = QStringLiteral("2000001000038");
        pos::w_bill_pos* till = tillWithLine(code);
        QVERIFY(till);

        QString key;
        bool shown = false;
        qint64 stored = -1;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(w);
            key = w->saveKey();
            w->cbx_print->setChecked(true);
            // The cashier clicks 收款 again as the sale goes to the server.
            QWidget* ok = w->cb_ok;
            const QPointF at = QPointF(ok->rect().center());
            const QPointF global = QPointF(ok->mapToGlobal(ok->rect().center()));
            const QList<std::pair<QObject*, QEvent*>> input = {
                {ok, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {})},
                {ok, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {})},
            };
            const long long before = link->roundTrips();
            std::thread user([&] {
                for (int i = 0; i < 500 && link->roundTrips() < before + 2; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                for (const auto& [to, e] : input)
                    QCoreApplication::postEvent(to, e);
            });
            QTest::keyClick(w, Qt::Key_F5);
            user.join();
            // Each trip of the sale waits about 160 ms, its road past 0.3 s.
            shown = waitCursor();
        });
        rt::PrintFileScope toFile(out.filePath(QStringLiteral("receipt.pdf")));
        QTest::keyClick(till->sle_tm, Qt::Key_F5);
        // The event loop idle: the road ends.
        idleFor(200);
        settle();
        QVERIFY(shown);
        QVERIFY(!QGuiApplication::overrideCursor());
        stored = postest::rows(demo->owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key})
                     .toLongLong();
        QCOMPARE(stored, 1);
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }

    // Each trip of the sale short, no wait of its own near the look at a
    // second. As it waits the cashier clicks and scans the next customer's
    // member card (the window system queues them): the clicks are dropped;
    // the card arrives whole, once the road ended, in the field the till
    // focuses after a sale, and its Return looks the member up.
    void inputWhileTheSaleWaits()
    {
        QVERIFY(startThrough(60));
        pos::w_bill_pos* till = tillWithLine(QStringLiteral("2000001000038"));
        QVERIFY(till);
        const auto sales = [&] {
            return postest::rows(demo->owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'").toLongLong();
        };
        const long long salesBefore = sales();
        const QString card = QStringLiteral("V0003");

        QString key;
        bool shown = false;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(w);
            key = w->saveKey();
            w->cbx_print->setChecked(true);
            // Where the window system sends a click on widget.
            auto clickOn = [](QWidget* widget) {
                QWindow* window = widget->window()->windowHandle();
                const QPointF at = QPointF(widget->mapTo(widget->window(), widget->rect().center()));
                const QPointF global = QPointF(widget->mapToGlobal(widget->rect().center()));
                return [=] {
                    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                        {}, 0);
                    qt_handleMouseEvent(window, at, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {}, 0);
                };
            };
            QWindow* window = w->window()->windowHandle();
            // What the window system hands on once the interface takes
            // events again: 收款 clicked again, the till's code field behind
            // the payment window clicked (it would take the card's keys),
            // the card scanned.
            auto input = [=, again = clickOn(w->cb_ok), behind = clickOn(till->sle_tm)] {
                again();
                behind();
                for (const QChar c : card) {
                    qt_handleKeyEvent(window, QEvent::KeyPress, c.toUpper().unicode(), {}, QString(c));
                    qt_handleKeyEvent(window, QEvent::KeyRelease, c.toUpper().unicode(), {}, QString(c));
                }
                qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, {}, QStringLiteral("\r"));
                qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Return, {}, QStringLiteral("\r"));
            };
            const long long before = link->roundTrips();
            std::thread user([&] {
                for (int i = 0; i < 500 && link->roundTrips() < before + 2; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                QMetaObject::invokeMethod(qApp, input, Qt::QueuedConnection);
            });
            QTest::keyClick(w, Qt::Key_F5);
            user.join();
            shown = waitCursor();
        });
        rt::PrintFileScope toFile(out.filePath(QStringLiteral("receipt.pdf")));
        QTest::keyClick(till->sle_tm, Qt::Key_F5);
        QVERIFY(shown);
        // A window that input gone astray opens (a picker for a code not
        // found) is closed, so that the test fails instead of hanging.
        QStringList opened;
        QObject guard;
        auto* closer = new QTimer(&guard);
        connect(closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->QWidget::close();
            }
        });
        closer->start(50);
        // The event loop idle (a test's wait never is): the road ends, then
        // the card's own.
        idleFor(1500);
        QCOMPARE(opened, QStringList());
        QVERIFY(!QGuiApplication::overrideCursor());
        QTRY_VERIFY(!till->sle_name->text().isEmpty());
        QCOMPARE(till->sle_card->text(), card);
        QCOMPARE(QApplication::focusWidget(), till->sle_tm);
        QCOMPARE(postest::rows(demo->owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key})
                     .toLongLong(),
                 1);
        QCOMPARE(sales(), salesBefore + 1);
        QCOMPARE(till->dw_det->rowCount(), 0);
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }
};

QTEST_MAIN(TestChainTillWait)
#include "test_chain_till_wait.moc"
