#pragma once

#include "runtime/platform/sms/sms_gateway.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The client's one access to the SMS gateway: the balance and a send, each
// one POST to the gateway address (the named option "短信网关地址", read at
// every call) joined with the operation's path. The form body keeps the
// keys and their order; every value is percent-encoded once, as UTF-8 (a
// number list keeps its commas), so that "&", "=", "+", blanks, line
// breaks and Chinese reach the gateway as typed. Nothing here is logged:
// the body carries the password.
class n_cst_sms {
public:
    static const QString kGatewayKey; // "短信网关地址"
    static const QString kTopUpKey;   // "短信充值网址"
    static const QString kNoGateway;  // "短信网关地址未设置！"
    static const QString kBalancePath;
    static const QString kSendPath;

    struct Answer {
        bool noGateway = false; // no address set: nothing was sent
        rt::SmsReply reply;
        // of_havenum: the balance, only when the reply is a whole number.
        std::optional<qint64> balance;
    };

    Answer of_havenum(const QString& as_username, const QString& as_password);
    Answer of_sendsms(const QString& as_username, const QString& as_password, const QString& as_mobile,
                      const QString& as_content);
    // content percent-encoded for a form value (UTF-8).
    QByteArray df_HTTPEncode(const QString& content) const;

    // The form bodies, as they go out.
    static QByteArray havenumBody(const QString& username, const QString& password);
    static QByteArray sendBody(const QString& username, const QString& password, const QString& mobile,
                               const QString& content);
    // A reply that is one whole number (blanks around it allowed); none otherwise.
    static std::optional<qint64> balanceOf(const QString& reply);

private:
    Answer request(const QString& path, const QByteArray& body);
};
