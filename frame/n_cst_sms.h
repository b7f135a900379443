#pragma once

#include "runtime/platform/sms/sms_gateway.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The client's one access to the SMS gateway: the balance, a send, the
// replies, a number's region, the password change and the JSON test send,
// each one POST to the gateway address (the named option "短信网关地址",
// read at every call) joined with the operation's path. The form body keeps the
// keys and their order; every value is percent-encoded once, as UTF-8 (a
// number list keeps its commas), so that "&", "=", "+", blanks, line
// breaks and Chinese reach the gateway as typed. Replies are handed on as
// they came; only the balance is read as a number. Nothing here is logged:
// the body carries the password.
class n_cst_sms {
public:
    static const QString kGatewayKey; // "短信网关地址"
    static const QString kTopUpKey;   // "短信充值网址"
    static const QString kNoGateway;  // "短信网关地址未设置！"
    static const QString kBalancePath;
    static const QString kSendPath;
    static const QString kRepliesPath;
    static const QString kCityPath;
    static const QString kPasswordPath;
    static const QString kJsonPath;
    // The JSON test send's account, number, text and extension code: the
    // per-user settings under gs_key (the password protected).
    static const QString kTestUser, kTestPwd, kTestMobile, kTestText, kTestExpand;

    struct Answer {
        bool noGateway = false; // no address set: nothing was sent
        rt::SmsReply reply;
        // of_havenum: the balance, only when the reply is a whole number.
        std::optional<qint64> balance;
    };

    Answer of_havenum(const QString& as_username, const QString& as_password);
    Answer of_sendsms(const QString& as_username, const QString& as_password, const QString& as_mobile,
                      const QString& as_content);
    Answer of_getbackcontent(const QString& as_username, const QString& as_password, const QString& as_type,
                             const QString& as_begintime);
    Answer of_getmobilecity(const QString& as_username, const QString& as_password, const QString& as_mobile);
    Answer of_modifypassword(const QString& as_username, const QString& as_password, const QString& as_newpass);
    Answer of_sendbyjson();
    // content percent-encoded for a form value (UTF-8).
    QByteArray df_HTTPEncode(const QString& content) const;

    // The form bodies, as they go out.
    static QByteArray havenumBody(const QString& username, const QString& password);
    static QByteArray sendBody(const QString& username, const QString& password, const QString& mobile,
                               const QString& content);
    static QByteArray repliesBody(const QString& username, const QString& password, const QString& type,
                                  const QString& begintime);
    static QByteArray cityBody(const QString& username, const QString& password, const QString& mobile);
    static QByteArray passwordBody(const QString& username, const QString& password, const QString& newpass);
    // The one-message JSON array of the test send, without blanks.
    static QByteArray testJson(const QString& mobile, const QString& content, const QString& expand);
    // A reply that is one whole number (blanks around it allowed); none otherwise.
    static std::optional<qint64> balanceOf(const QString& reply);

    // The account of the last account request, as it was sent, its
    // password, and the site name the gateway library was once given. No
    // request reads them.
    QString is_username;
    QString is_password;
    QString is_server = QStringLiteral("www");

private:
    Answer request(const QString& path, const QByteArray& body);
    void remember(const QString& username, const QString& password);
};
