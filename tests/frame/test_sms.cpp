// Sending a text message: what n_cst_sms puts on the wire, the send window's
// checks, replies and failures (against the loopback server where the
// answer's kind matters), and the address book.

#include "common/options.h"
#include "common/paged_picker.h"
#include "frame/n_cst_sms.h"
#include "frame/w_option.h"
#include "frame/w_sendmsg.h"
#include "frame/w_txl.h"
#include "runtime/app/message.h"
#include "runtime/core/error.h"
#include "tests/frame/users_fixture.h"
#include "tests/support/http_server.h"

using tarvo::test::HttpReply;
using tarvo::test::HttpServer;
using userstest::Installation;
using userstest::withDialog;

namespace {

// Holds & and =, the two separators of a form body. Sent as it stands it would split into extra
// fields; encoded it must read s3cret%26%3Dpw.
const QString kPassword = QStringLiteral("s3cret&=pw");

// Sets the gateway address, the account and its password.
bool account(Installation& db, const QString& address, const QString& name = QStringLiteral("shop"))
{
    // The address is found by its key name, the account by row 10, and the password goes through
    // f_setoption under key 11 instead of a plain UPDATE. The chain stops at the first step that
    // fails and returns false.
    return db.exec("UPDATE T_Sys_Option SET KeyData = ? WHERE KeyName = '短信网关地址'", {rt::Value(address)})
        && db.exec("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '10'", {rt::Value(name)})
        && f_setoption(rt::Value("11"), kPassword);
}

// Installs a gateway for one test.
struct GatewayScope {
    // Puts g in place and keeps the gateway that was there, which the destructor puts back even
    // when a failed check leaves the test early. Declare the gateway before its scope: locals are
    // destroyed in reverse order, so the old instance is back before the new one is gone.
    explicit GatewayScope(rt::SmsGateway* g) : previous(rt::SmsGateway::setInstance(g)) {}
    ~GatewayScope() { rt::SmsGateway::setInstance(previous); }
    rt::SmsGateway* previous;
};

// Builds the other columns from the arguments: iid 1 gives CustID C1, and the address is the name
// with 路 added. The telephone is a Value so that a caller can store a null as well as an empty
// text.
bool addCustomer(Installation& db, int iid, const QString& name, const rt::Value& tel)
{
    return db.exec("INSERT INTO T_Customer (IID, CustID, CustName, Tel, Address) VALUES (?, ?, ?, ?, ?)",
                   {rt::Value(iid), rt::Value(QStringLiteral("C%1").arg(iid)), rt::Value(name), tel,
                    rt::Value(name + QStringLiteral("路"))});
}

} // namespace

// Most tests follow one pattern: build an Installation, set the options, install a fake or a
// loopback gateway, then drive the window inside withDialog and compare the messages and requests
// afterwards. Values needed later are copied out of the window inside the callback, while it is
// open.
class TestSms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(nullptr); }
    void cleanup() { clienttest::resetSession(nullptr); }

    // Each value is encoded once, as UTF-8; the number list keeps its commas.
    void wireTexts_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("balance, plain") << "balance"
                                        << "shop1"
                                        << "pw1"
                                        << ""
                                        << "" << QByteArray("username=shop1&password=pw1");
        QTest::newRow("send, plain") << "send"
                                     << "shop1"
                                     << "pw1"
                                     << "10000000001"
                                     << "hello"
                                     << QByteArray("username=shop1&password=pw1&mobile=10000000001&content=hello");
        // A blank must become %20, not the + that some form encoders write.
        QTest::newRow("balance, blanks") << "balance"
                                         << "a b"
                                         << "p w"
                                         << ""
                                         << "" << QByteArray("username=a%20b&password=p%20w");
        QTest::newRow("send, blanks") << "send"
                                      << "a b"
                                      << "p w"
                                      << "1"
                                      << "hi there"
                                      << QByteArray("username=a%20b&password=p%20w&mobile=1&content=hi%20there");
        QTest::newRow("send, &") << "send"
                                 << "a&b"
                                 << "p&w"
                                 << "1"
                                 << "x&y" << QByteArray("username=a%26b&password=p%26w&mobile=1&content=x%26y");
        QTest::newRow("send, =") << "send"
                                 << "a=b"
                                 << "p=w"
                                 << "1"
                                 << "x=y" << QByteArray("username=a%3Db&password=p%3Dw&mobile=1&content=x%3Dy");
        QTest::newRow("balance, Chinese")
            << "balance"
            << "张三"
            << "密码"
            << ""
            << "" << QByteArray("username=%E5%BC%A0%E4%B8%89&password=%E5%AF%86%E7%A0%81");
        QTest::newRow("send, Chinese")
            << "send"
            << "张三"
            << "密码"
            << "1"
            << "你好"
            << QByteArray(
                   "username=%E5%BC%A0%E4%B8%89&password=%E5%AF%86%E7%A0%81&mobile=1&content=%E4%BD%A0%E5%A5%BD");
        // A form decoder may read a bare + as a blank and a bare % as the start of an escape, so
        // they must go out as %2B and %25. Both characters of the line break are kept, as %0D%0A.
        QTest::newRow("send, + % and a line break")
            << "send"
            << "a+b"
            << "100%"
            << "1"
            << "1+1\r\n2" << QByteArray("username=a%2Bb&password=100%25&mobile=1&content=1%2B1%0D%0A2");
        QTest::newRow("send, a comma list") << "send"
                                            << "shop1"
                                            << "pw1"
                                            << "10000000001,10000000002,10000000003"
                                            << "hi"
                                            << QByteArray("username=shop1&password=pw1&mobile=10000000001,10000000002,"
                                                          "10000000003&content=hi");
        // Only the commas are spared. The blank and the & between them are still encoded, so "1,
        // 2&3" becomes 1,%202%263.
        QTest::newRow("send, a list with a blank and &")
            << "send"
            << "s"
            << "p"
            << "1, 2&3"
            << "hi" << QByteArray("username=s&password=p&mobile=1,%202%263&content=hi");
    }
    void wireTexts()
    {
        QFETCH(QString, op);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, mobile);
        QFETCH(QString, content);
        QFETCH(QByteArray, body);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = 'https://sms.invalid/' WHERE KeyName = '短信网关地址'"));
        rt::FakeSmsGateway fake;
        GatewayScope scope(&fake);
        n_cst_sms sms;
        // The balance rows leave mobile and content empty because of_havenum takes only the
        // account and its password.
        const n_cst_sms::Answer a =
            op == "balance" ? sms.of_havenum(name, password) : sms.of_sendsms(name, password, mobile, content);
        QVERIFY(!a.noGateway);
        QCOMPARE(fake.requests.size(), 1);
        // The address goes to the gateway as it was stored, and the path is passed apart from it
        // without a leading slash.
        QCOMPARE(fake.requests.first().address, QStringLiteral("https://sms.invalid/"));
        QCOMPARE(fake.requests.first().path,
                 op == "balance" ? QStringLiteral("smspost_utf8/havenum.aspx")
                                 : QStringLiteral("smspost_utf8/sendbyid.aspx"));
        QCOMPARE(fake.requests.first().body, body);
        // What the form decodes to is what was typed.
        const QList<QByteArray> pairs = body.split('&');
        // "username=" and "password=" are both 9 characters long, so mid(9) leaves the value
        // alone. Splitting at & is sound because an & inside a value is written %26.
        QCOMPARE(QUrl::fromPercentEncoding(pairs.at(0).mid(9)), name);
        QCOMPARE(QUrl::fromPercentEncoding(pairs.at(1).mid(9)), password);
    }

    // The balance is shown only for a whole number; anything else says why.
    void balanceReplies_data()
    {
        // Serves as the reply's body too, unless it is one of the words that balanceReplies()
        // treats apart: 500, slow, drop and refused.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("123") << "123"
                             << "当前余额：123";
        QTest::newRow("-5") << "-5"
                            << "当前余额：-5";
        // Line breaks after the number are dropped before the check, so 42 followed by \r\n still
        // counts as a whole number.
        QTest::newRow("a number and a line break") << "42\r\n"
                                                   << "当前余额：42";
        // With no reply text there is nothing to add, and the message ends after its fixed part;
        // the next row shows a reply that is added to it.
        QTest::newRow("empty") << ""
                               << "余额查询没有成功！";
        QTest::newRow("abc") << "abc"
                             << "余额查询没有成功！abc";
        QTest::newRow("HTTP 500") << "500"
                                  << "余额查询没有成功！短信网关答复500";
        QTest::newRow("a time-out") << "slow"
                                    << "余额查询没有成功！0.3秒内没有收到短信网关的答复";
        QTest::newRow("a refused connection") << "refused"
                                              << "余额查询没有成功！短信网关拒绝连接";
        QTest::newRow("a dropped reply") << "drop"
                                         << "余额查询没有成功！短信网关的答复不完整（收到2字节，应为9字节）";
    }
    void balanceReplies()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        Installation db;
        QVERIFY(db.ok);
        HttpServer server;
        // The plain rows answer with status 200 and the row's own text, for example "-5".
        HttpReply reply = HttpReply::ok(kind.toUtf8());
        if (kind == "500")
            reply = HttpReply::text(500, "9");
        else if (kind == "slow") {
            // A good balance that comes after 1500 ms, while the gateway waits 300 ms. Only the
            // time-out can make this row fail, not the content.
            reply = HttpReply::ok("7");
            reply.delayMs = 1500;
        } else if (kind == "drop") {
            // Nine bytes are announced and the connection ends after two, which gives the 2 and
            // the 9 in the expected message. The two bytes that arrive are digits, so they must
            // not be taken for a balance of 12.
            reply = HttpReply::ok("123456789");
            reply.dropAfter = 2;
        }
        server.route("/smspost_utf8/havenum.aspx", reply);
        QString address = server.url("/");
        // Both servers listen at the same moment, so the second has a port of its own. When it is
        // destroyed at the end of this block, the address leads to a closed port and not to the
        // server above.
        if (kind == "refused") {
            HttpServer gone; // nothing listens there once it is gone
            address = gone.url("/");
        }
        QVERIFY(account(db, address));
        // The limit is in milliseconds and shows up in the time-out message as 0.3 seconds.
        rt::HttpSmsGateway gateway(300);
        GatewayScope scope(&gateway);
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_sendmsg>("w_sendmsg", "", [](w_sendmsg* w) { w->cb_3->triggerClicked(); });
        QCOMPARE(dialogs.messages().texts(), QStringList{shown});
        // In the refused row the window was pointed at the other address, so this server has no
        // request to examine.
        if (kind != "refused") {
            QCOMPARE(server.requests().size(), 1);
            // The password was stored through f_setoption, so this also shows that the window gets
            // back the same text before it encodes it.
            QCOMPARE(server.requests().first().body, QByteArray("username=shop&password=s3cret%26%3Dpw"));
        }
        // The password is sent, never shown.
        for (const QString& text : dialogs.messages().texts())
            QVERIFY(!text.contains(kPassword) && !text.contains("s3cret"));
    }

    void openingParameter_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("text");
        QTest::newRow("numbers and text") << "10000000001,10000000002|您好"
                                          << "10000000001,10000000002"
                                          << "您好";
        // Only the first bar separates; later ones belong to the text, so "1|a|b" gives the number
        // 1 and the text a|b.
        QTest::newRow("two bars") << "1|a|b"
                                  << "1"
                                  << "a|b";
        // Without a bar the whole parameter is message text and the number box stays empty.
        QTest::newRow("no bar") << "只有内容"
                                << ""
                                << "只有内容";
        QTest::newRow("a bar first") << "|内容"
                                     << ""
                                     << "内容";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void openingParameter()
    {
        QFETCH(QString, parm);
        QFETCH(QString, numbers);
        QFETCH(QString, text);
        Installation db;
        QVERIFY(db.ok);
        QString no, msg;
        // Both boxes are read in the callback, while the window is open, and compared after it has
        // closed.
        withDialog<w_sendmsg>("w_sendmsg", parm, [&](w_sendmsg* w) {
            no = w->mle_no->text();
            msg = w->mle_text->text();
        });
        QCOMPARE(no, numbers);
        QCOMPARE(msg, text);
    }

    // Trimmed, in this order: the numbers, the text, the gateway address;
    // none of them makes a request.
    void checkOrder_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        const QString noNumbers = QStringLiteral("请输入手机号码后再发送短信！");
        const QString noText = QStringLiteral("请输入短信内容后再发送短信！");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "https://sms.invalid/" << noNumbers;
        // A line break counts as blank too, so a box holding only blanks and line breaks is
        // treated as empty.
        QTest::newRow("blank numbers") << "  \n "
                                       << "您好"
                                       << "https://sms.invalid/" << noNumbers;
        // All three values are missing here. The message about the numbers must win, which fixes
        // it as the first check.
        QTest::newRow("blank numbers, no gateway") << " "
                                                   << ""
                                                   << "" << noNumbers;
        QTest::newRow("blank text") << "1"
                                    << "   "
                                    << "https://sms.invalid/" << noText;
        // Text and gateway are both missing, and the text is reported, so the address is checked
        // last.
        QTest::newRow("blank text, no gateway") << "1"
                                                << ""
                                                << "" << noText;
        QTest::newRow("no gateway") << "1"
                                    << "您好"
                                    << ""
                                    << "短信网关地址未设置！";
        // Two blanks are not an address: the stored value is trimmed before it is tested.
        QTest::newRow("a blank gateway") << "1"
                                         << "您好"
                                         << "  "
                                         << "短信网关地址未设置！";
    }
    void checkOrder()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(account(db, address));
        rt::FakeSmsGateway fake;
        GatewayScope scope(&fake);
        tarvo::test::ScriptedDialogs dialogs;
        // The window splits its parameter at the first bar. No row has a bar in its numbers, so
        // each part lands in its own box.
        withDialog<w_sendmsg>("w_sendmsg", numbers + "|" + text, [](w_sendmsg* w) { w->cb_send->triggerClicked(); });
        QCOMPARE(dialogs.messages().texts(), QStringList{shown});
        QCOMPARE(fake.requests.size(), 0);
    }

    // The two addresses are options of the option window, empty at first,
    // after the account and its password.
    void addressesAreOptions()
    {
        Installation db;
        QVERIFY(db.ok);
        QStringList names;
        withDialog<w_option>("w_option", "", [&](w_option* w) {
            // Rows count from 1. Each value is noted before the gateway row is changed, so the
            // list shows the options as they were when the window opened.
            for (int r = 1; r <= w->dw_cs->rowCount(); ++r) {
                const QString name = w->dw_cs->getItemString(r, "keyname");
                if (name.startsWith(QStringLiteral("短信")))
                    names << name + "=" + w->dw_cs->getItemString(r, "keydata");
                if (name == QStringLiteral("短信网关地址"))
                    w->dw_cs->setItem(r, "keydata", rt::Value("https://sms.invalid/api/"));
            }
            // The edit above is only in the window's rows until OK is pressed; the f_getkey checks
            // below read it back from the stored options.
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(names, QStringList({"短信平台账号=", "短信平台密码=", "短信网关地址=", "短信充值网址="}));
        QCOMPARE(f_getkey(rt::Value(n_cst_sms::kGatewayKey)), QStringLiteral("https://sms.invalid/api/"));
        // The top-up address was not edited, so saving the window must leave it empty.
        QCOMPARE(f_getkey(rt::Value(n_cst_sms::kTopUpKey)), QString());
    }

    // account() is not called, so the gateway address keeps the empty value it has in a new
    // installation. The balance button must then report that without making a request.
    void balanceWithoutGateway()
    {
        Installation db;
        QVERIFY(db.ok);
        rt::FakeSmsGateway fake;
        GatewayScope scope(&fake);
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_sendmsg>("w_sendmsg", "", [](w_sendmsg* w) { w->cb_3->triggerClicked(); });
        QCOMPARE(dialogs.messages().texts(), QStringList{"短信网关地址未设置！"});
        QCOMPARE(fake.requests.size(), 0);
    }

    // A whole list is one request; the reply is shown once, as it came, and
    // both boxes keep what was typed. While it runs the window cannot close.
    void sendShowsTheReplyOnce()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(account(db, "https://sms.invalid/"));
        rt::FakeSmsGateway fake;
        fake.answerText(QStringLiteral("发送成功：3条"));
        GatewayScope scope(&fake);
        tarvo::test::ScriptedDialogs dialogs;
        // The blanks at both ends and the line break inside the text matter: the request must drop
        // the outer blanks and keep the inner characters, while the boxes keep everything.
        const QString numbers = QStringLiteral(" 10000000001,10000000002,10000000003 ");
        const QString text = QStringLiteral(" 货到付款 a&b=c\n谢谢 ");
        QString no, msg;
        // Start values that the checks at the end reject, so the test also fails if the hook below
        // is not run during the request.
        int closeDuring = 0;
        bool liveDuring = false;
        withDialog<w_sendmsg>("w_sendmsg", numbers + "|" + text, [&](w_sendmsg* w) {
            // Tries to close the window from inside the request. The close must be refused with
            // -1, where a successful one gives 1, and the window must still be live, since the
            // send handler goes on using it after the reply.
            fake.during = [&, w] {
                closeDuring = rt::close(w);
                liveDuring = w->isLive();
            };
            w->cb_send->triggerClicked();
            no = w->mle_no->text();
            msg = w->mle_text->text();
        });
        QCOMPARE(fake.requests.size(), 1);
        // The three numbers travel in one body with their commas bare. The expected text is
        // written without its outer blanks, and its &, = and line break are encoded.
        QCOMPARE(fake.requests.first().body,
                 QByteArray("username=shop&password=s3cret%26%3Dpw&mobile=10000000001,10000000002,10000000003&content=")
                     + QUrl::toPercentEncoding(QStringLiteral("货到付款 a&b=c\n谢谢")));
        QCOMPARE(dialogs.messages().texts(), QStringList{"发送成功：3条"});
        QCOMPARE(no, numbers);
        QCOMPARE(msg, text);
        QCOMPARE(closeDuring, -1);
        QVERIFY(liveDuring);
    }

    // The message gives the status 503 and not the body "busy". One request in the server's list
    // shows that a failed send is not repeated.
    void failedSendSaysWhy()
    {
        Installation db;
        QVERIFY(db.ok);
        HttpServer server;
        server.route("/smspost_utf8/sendbyid.aspx", HttpReply::text(503, "busy"));
        QVERIFY(account(db, server.url("/")));
        // Two seconds leave the loopback server ample time, so the status is reported and not a
        // time-out.
        rt::HttpSmsGateway gateway(2000);
        GatewayScope scope(&gateway);
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_sendmsg>("w_sendmsg", "1|hi", [](w_sendmsg* w) { w->cb_send->triggerClicked(); });
        QCOMPARE(dialogs.messages().texts(), QStringList{"短信发送没有成功！短信网关答复503"});
        QCOMPARE(server.requests().size(), 1);
    }

    // Cancel in the address book keeps the typed numbers; OK replaces them,
    // with nothing ticked too. The clear buttons empty their own box.
    void addressBookAndClear()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCustomer(db, 1, "甲商店", rt::Value("10000000001")));
        QVERIFY(addCustomer(db, 2, "乙商店", rt::Value("10000000002")));
        QStringList seen;
        withDialog<w_sendmsg>("w_sendmsg", "typed|text", [&](w_sendmsg* w) {
            // Runs one visit to the address book. The script is registered before the click
            // because the click opens a modal window and does not return until that window closes.
            // The number box is then noted, one entry in seen for each visit.
            auto book = [&](const std::function<void(w_txl*)>& script) {
                clienttest::whenModal([script] {
                    if (auto* t = clienttest::openWindow<w_txl>("w_txl"))
                        script(t);
                });
                w->cb_1->triggerClicked();
                seen << w->mle_no->text();
            };
            // A row is ticked before the cancel, so an address book that handed over its ticks
            // anyway would replace "typed".
            book([](w_txl* t) {
                t->dw_txl->setItem(1, "checkit", rt::Value(1));
                t->cb_cancel->triggerClicked();
            });
            book([](w_txl* t) {
                t->dw_txl->setItem(1, "checkit", rt::Value(1));
                rt::close(t); // the close box
            });
            // Row 2 is the second customer, whose number must replace the typed text and not be
            // added to it.
            book([](w_txl* t) {
                t->dw_txl->setItem(2, "checkit", rt::Value(1));
                t->cb_ok->triggerClicked();
            });
            // This visit ticks nothing. The empty result also shows that the tick from the visit
            // before is not carried over.
            book([](w_txl* t) { t->cb_ok->triggerClicked(); });
            // The last OK emptied the box, so it needs a value again. After cb_4 the entry is
            // "1/", with only the text gone; cb_2 then empties the numbers.
            w->mle_no->setText("1");
            w->cb_4->triggerClicked();
            seen << w->mle_no->text() + "/" + w->mle_text->text();
            w->cb_2->triggerClicked();
            seen << w->mle_no->text();
        });
        QCOMPARE(seen, QStringList({"typed", "typed", "10000000002", "", "1/", ""}));
    }

    // A double-click on a template replaces the text; the numbers stay.
    void templatesFillTheText()
    {
        Installation db;
        QVERIFY(db.ok);
        // Inserted in the order 2, 1, so the expected list holds only if the window sorts the
        // templates by IID.
        QVERIFY(db.exec("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (2, '第二条'), (1, '第一条')"));
        QStringList seen;
        bool firstHighlighted = false;
        withDialog<w_sendmsg>("w_sendmsg", "1|我自己写的", [&](w_sendmsg* w) {
            for (int r = 1; r <= w->dw_mode->rowCount(); ++r)
                seen << w->dw_mode->getItemString(r, "msgtext");
            firstHighlighted = w->dw_mode->isSelected(1) && !w->dw_mode->isSelected(2);
            // The third argument is the row and the fourth the column. Row 2 puts 第二条 in the text
            // box.
            w->dw_mode->triggerEvent("doubleclicked", {0, 0, 2, "msgtext"});
            seen << w->mle_no->text() + "|" + w->mle_text->text();
            // Row 0 stands for a double-click outside the rows, which must leave the text as it
            // was.
            w->dw_mode->triggerEvent("doubleclicked", {0, 0, 0, ""});
            seen << w->mle_text->text();
            // A single click moves the highlight from row 1 to row 2. The result is joined to the
            // earlier one, so the flag ends true only if both held.
            w->dw_mode->triggerEvent("clicked", {0, 0, 2, "msgtext"});
            firstHighlighted = firstHighlighted && w->dw_mode->isSelected(2) && !w->dw_mode->isSelected(1);
        });
        QCOMPARE(seen, QStringList({"第一条", "第二条", "1|第二条", "第二条"}));
        QVERIFY(firstHighlighted);
        QCOMPARE(rt::runtimeErrorCount(), 0);
    }

    void topUpOpensWebAddressesOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        // The option has a blank at each end, and the address that is opened has none.
        QTest::newRow("https") << " https://pay.invalid/sms "
                               << "https://pay.invalid/sms";
        QTest::newRow("http") << "http://pay.invalid/"
                              << "http://pay.invalid/";
        // A scheme other than http or https is not opened, and the user gets no message about it;
        // the same holds for the two rows that follow.
        QTest::newRow("a program") << "file:///usr/bin/xterm"
                                   << "";
        QTest::newRow("no scheme") << "pay.invalid"
                                   << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void topUpOpensWebAddressesOnly()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = ? WHERE KeyName = '短信充值网址'", {rt::Value(address)}));
        QStringList urls;
        // Stands in for the browser: it notes the address and reports success, so nothing is
        // opened while the tests run.
        const rt::WebOpener before = rt::setWebOpener([&urls](const QUrl& u) {
            urls << u.toString();
            return true;
        });
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_sendmsg>("w_sendmsg", "", [](w_sendmsg* w) { w->cb_5->triggerClicked(); });
        // Put back before the checks. A failed QCOMPARE returns at once, and the opener would then
        // stay installed with a reference to a urls list that is gone.
        rt::setWebOpener(before);
        QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(dialogs.messages().texts(), QStringList());
    }

    // The address book: customers with a telephone, in key order; the text
    // result and the cancelled flag.
    void addressBook_data()
    {
        QTest::addColumn<bool>("withCustomers");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("empty") << false << "ok"
                               << "" << false;
        QTest::newRow("none ticked") << true << "ok"
                                     << "" << false;
        // Three customers are listed, so unticking row 2 leaves rows 1 and 3. They share a number
        // and it appears twice: equal numbers are not merged.
        QTest::newRow("all, then one unticked") << true << "all untick2 ok"
                                                << "10000000001,10000000001" << false;
        QTest::newRow("all, then all off") << true << "all none ok"
                                           << "" << false;
        // The digit is a row of the list and not a customer's key. Row 3 is customer 5, because
        // customers 2 and 4 are not listed.
        QTest::newRow("one by hand") << true << "tick3 ok"
                                     << "10000000001" << false;
        // Rows are ticked before the cancel, yet the result must be empty; only the cancelled flag
        // tells this from an OK with nothing ticked.
        QTest::newRow("cancel") << true << "all cancel"
                                << "" << true;
        QTest::newRow("close box") << true << "all close"
                                   << "" << true;
    }
    void addressBook()
    {
        QFETCH(bool, withCustomers);
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(bool, cancelled);
        Installation db;
        QVERIFY(db.ok);
        if (withCustomers) {
            QVERIFY(addCustomer(db, 1, "甲商店", rt::Value("10000000001")));
            QVERIFY(addCustomer(db, 2, "无电话", rt::Value("")));
            QVERIFY(addCustomer(db, 3, "乙商店", rt::Value("10000000002")));
            // A null telephone, next to the empty one of customer 2. Both must be kept out of the
            // list.
            QVERIFY(addCustomer(db, 4, "空电话", rt::Value()));
            QVERIFY(addCustomer(db, 5, "甲商店分店", rt::Value("10000000001")));
        } else {
            QVERIFY(addCustomer(db, 1, "无电话", rt::Value("")));
        }
        QStringList listed;
        // The result comes back through this shared message object, so what an earlier window left
        // there must go first.
        rt::message().clear();
        withDialog<w_txl>("w_txl", "", [&](w_txl* w) {
            for (int r = 1; r <= w->dw_txl->rowCount(); ++r)
                listed << w->dw_txl->getItemString(r, "custname") + ":" + w->dw_txl->getItemString(r, "tel");
            // Plays the row's words in order: "all untick2 ok" ticks everything, clears row 2 and
            // presses OK. Words not known here, such as "close", fall through to the last branch
            // and close the window.
            for (const QString& step : script.split(' ')) {
                if (step == "all" || step == "none") {
                    // The state is set first and the handler then called directly, the order in
                    // which a real click would have it.
                    w->cbx_all->setChecked(step == "all");
                    w->cbx_all->onClicked();
                } else if (step.startsWith("untick") || step.startsWith("tick")) {
                    // The last character is the row, so a script can name rows 1 to 9 only.
                    // "untick2" does not start with "tick" and therefore writes 0.
                    w->dw_txl->setItem(step.right(1).toInt(), "checkit", rt::Value(step.startsWith("tick") ? 1 : 0));
                } else if (step == "ok") {
                    w->cb_ok->triggerClicked();
                } else if (step == "cancel") {
                    w->cb_cancel->triggerClicked();
                } else {
                    rt::close(w);
                }
            }
        });
        QCOMPARE(listed,
                 withCustomers ? QStringList({"甲商店:10000000001", "乙商店:10000000002", "甲商店分店:10000000001"})
                               : QStringList());
        // The result is given twice, as the plain text parameter and in a PickerResult. Both must
        // agree, and the second adds the cancelled flag.
        QCOMPARE(rt::message().stringParm.toString(), result);
        const auto* picked = rt::message().object<brix::PickerResult>();
        QVERIFY(picked);
        QCOMPARE(picked->value, result);
        QCOMPARE(picked->cancelled, cancelled);
    }

    void addressBookFollowsTheLanguage()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        // Set before the windows open, because their captions are read as soon as they are up.
        // With this value the captions are the English ones.
        gv_lang = QStringLiteral("3");
        QStringList seen;
        withDialog<w_txl>("w_txl", "", [&](w_txl* w) {
            seen << w->title() << w->cb_ok->text() << w->cb_cancel->text();
            for (const char* h : {"custname_t", "tel_t", "address_t"}) {
                QString text = w->dw_txl->describe(QString::fromLatin1(h) + ".text");
                // A heading's text may be a default and an expression with a tab between them.
                // What follows the tab is kept and the quotes are removed; without a tab indexOf
                // gives -1, so mid(0) keeps the whole text.
                text = text.mid(text.indexOf('\t') + 1).remove('"');
                // The heading holds an expression, so it must be evaluated to get the caption a
                // user would see.
                seen << w->dw_txl->dataStore().evaluate(text, 1);
            }
        });
        withDialog<w_sendmsg>("w_sendmsg", "", [&](w_sendmsg* w) { seen << w->title() << w->cb_send->text(); });
        // Set back before the comparison, which returns from the test when it fails and would
        // leave the other language in the global.
        gv_lang = QStringLiteral("1");
        QCOMPARE(seen,
                 QStringList({"Address Book", "&OK", "&Cancel", "Customer", "Mobile", "Address", "Send SMS", "&Send"}));
    }
};

QTEST_MAIN(TestSms)
#include "test_sms.moc"
