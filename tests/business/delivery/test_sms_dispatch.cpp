// From a printed delivery note to the gateway: option 32 opens the send
// window with the dispatch text, and sending posts it once to the loopback
// gateway, byte for byte.
#include "business/delivery/w_bill_edit.h"

#include "common/options.h"
#include "frame/w_sendmsg.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/platform/sms/sms_gateway.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/http_server.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

using deliverytest::run;
using tarvo::test::HttpReply;
using tarvo::test::HttpServer;

// One test drives the whole road: the editor's save prints the note, the send window opens while
// that runs, a timer presses its send button, and the loopback server records the request. init()
// supplies the texts and options that reappear in the expected message and body.
class TestSmsDispatch : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    // Takes the printed PDF. The folder is removed when the test object goes.
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/sms-dispatch-XXXXXX")};

private slots:
    void initTestCase()
    {
        const rt::LibraryLoad frame = rt::loadLibrary(QStringLiteral("frame"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(frame.loaded, qPrintable(frame.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // This name is the signature after "--" in the expected message text.
        gv_reguser = QStringLiteral("测试商号");
        gs_keytype = QStringLiteral("1");
        // Option 10 holds the user name that the request carries as username=shop. The customer's
        // telephone is the same number the test types into the note.
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', 'Φ20', '根', 8, 12.5);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, LinkMan, Zk) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', '示例路1号', '0000-0000000', '王', 0);"
                    "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42';"
                    "UPDATE T_Sys_Option SET KeyData = '是' WHERE IID IN ('32', '43');"
                    "UPDATE T_Sys_Option SET KeyData = 'shop' WHERE IID = '10'"));
        // The ampersand shows whether the body is escaped. Sent raw, "pw&1" would end the password
        // at "pw" and start another field; the expected body has pw%261.
        QVERIFY(f_setoption(rt::Value("11"), QStringLiteral("pw&1")));
    }
    void cleanup()
    {
        // Events still queued from the closed windows run while the fixture is up.
        QApplication::processEvents();
        fx.tearDown();
    }

    void printedNoteSendsTheDispatchText()
    {
        HttpServer server;
        server.route("/sms/smspost_utf8/sendbyid.aspx", HttpReply::ok("提交成功"));
        // The option holds only the base address ending in /sms/. The request is expected at
        // /sms/smspost_utf8/sendbyid.aspx, so the rest of the path is added by the sender. The
        // server must exist first, since its address comes from url().
        QVERIFY(run(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '%1' WHERE KeyName = '短信网关地址'")
                        .arg(server.url("/sms/"))));
        rt::HttpSmsGateway gateway(5000);
        // Keeps the gateway in force until now, so that it can be put back.
        rt::SmsGateway* before = rt::SmsGateway::setInstance(&gateway);

        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_edit"));
        auto* w = ref.as<w_bill_edit>();
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_custname->setText(QStringLiteral("示例五金店"));
        w->sle_tel->setText(QStringLiteral("0000-0000000"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
        w->dw_det->setItem(1, "amount", rt::Value(rt::Decimal(4)));
        w->dw_det->setItem(1, "price", rt::Value(*rt::Decimal::parse(QStringLiteral("12.5"))));
        w->dw_det->setRow(1);
        w->fu_calc();

        QString numbers, text, numbersAfter, textAfter;
        int opened = 0;
        // Looks for the send window while the print runs, until it came.
        QTimer watch;
        // The timer must run before ue_save is triggered: the send window appears inside that
        // call, and only a timer served by the event loop can reach it there.
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* sms = qobject_cast<w_sendmsg*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_sendmsg")));
            // The window may be absent or not shown yet; the next tick looks again.
            if (!sms || !sms->isVisible())
                return;
            // Stopped before the button is pressed. If sending serves events, another tick would
            // otherwise find the same window and send a second time.
            watch.stop();
            ++opened;
            numbers = sms->mle_no->text();
            text = sms->mle_text->text();
            sms->cb_send->triggerClicked();
            // Read again after sending to show that the fields keep their contents.
            numbersAfter = sms->mle_no->text();
            textAfter = sms->mle_text->text();
            rt::close(sms);
        });
        watch.start();
        {
            // Printing goes to the file only while this object lives, so the save is triggered
            // inside the same block.
            rt::PrintFileScope toFile(out.filePath(QStringLiteral("note.pdf")));
            w->triggerEvent("ue_save");
        }
        // gateway is a local object, so the earlier one has to be back before the function ends.
        rt::SmsGateway::setInstance(before);
        rt::close(w);

        // 0 would mean that the window never came, and the texts compared below would be empty.
        QCOMPARE(opened, 1);
        QCOMPARE(deliverytest::rows(QStringLiteral("SELECT IsPrint FROM T_Bill")), QStringList{"1"});
        QCOMPARE(numbers, QStringLiteral("0000-0000000"));
        QCOMPARE(text, QStringLiteral("您好，您的货物已经发出，请注意查收，谢谢！ --测试商号  2017-12-08 10:00"));
        QCOMPARE(numbersAfter, numbers);
        QCOMPARE(textAfter, text);
        const QList<tarvo::test::HttpRequest> seen = server.requests();
        // Checked before first() is used, which needs a non-empty list.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().method, QByteArray("POST"));
        QCOMPARE(seen.first().path, QStringLiteral("/sms/smspost_utf8/sendbyid.aspx"));
        // Chinese characters are sent as their UTF-8 bytes, 您 as %E6%82%A8. A blank becomes %20
        // rather than a plus sign and the colon %3A, while hyphens stay as they are.
        QCOMPARE(seen.first().body,
                 QByteArray("username=shop&password=pw%261&mobile=0000-0000000&content="
                            "%E6%82%A8%E5%A5%BD%EF%BC%8C%E6%82%A8%E7%9A%84%E8%B4%A7%E7%89%A9%E5%B7%B2%E7%BB%8F%E5%8F%91"
                            "%E5%87%BA%EF%BC%8C%E8%AF%B7%E6%B3%A8%E6%84%8F%E6%9F%A5%E6%94%B6%EF%BC%8C%E8%B0%A2%E8%B0%A2"
                            "%EF%BC%81%20--%E6%B5%8B%E8%AF%95%E5%95%86%E5%8F%B7%20%202017-12-08%2010%3A00"));
        // The reply, shown once; the password nowhere.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("提交成功")});
    }
};

QTEST_MAIN(TestSmsDispatch)
#include "test_sms_dispatch.moc"
