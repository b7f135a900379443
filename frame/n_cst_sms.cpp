#include "frame/n_cst_sms.h"

#include "common/options.h"

#include <QRegularExpression>

const QString n_cst_sms::kGatewayKey = QStringLiteral("短信网关地址");
const QString n_cst_sms::kTopUpKey = QStringLiteral("短信充值网址");
const QString n_cst_sms::kNoGateway = QStringLiteral("短信网关地址未设置！");
const QString n_cst_sms::kBalancePath = QStringLiteral("smspost_utf8/havenum.aspx");
const QString n_cst_sms::kSendPath = QStringLiteral("smspost_utf8/sendbyid.aspx");

QByteArray n_cst_sms::df_HTTPEncode(const QString& content) const { return rt::smsEncode(content); }

QByteArray n_cst_sms::havenumBody(const QString& username, const QString& password)
{
    return "username=" + rt::smsEncode(username) + "&password=" + rt::smsEncode(password);
}

QByteArray n_cst_sms::sendBody(const QString& username, const QString& password, const QString& mobile,
                               const QString& content)
{
    return havenumBody(username, password) + "&mobile=" + rt::smsEncode(mobile, ",")
        + "&content=" + rt::smsEncode(content);
}

std::optional<qint64> n_cst_sms::balanceOf(const QString& reply)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = reply.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

n_cst_sms::Answer n_cst_sms::request(const QString& path, const QByteArray& body)
{
    Answer a;
    const QString address = f_getkey(rt::Value(kGatewayKey)).trimmed();
    if (address.isEmpty()) {
        a.noGateway = true;
        a.reply.error = kNoGateway;
        return a;
    }
    a.reply = rt::SmsGateway::instance().post(address, path, body);
    return a;
}

n_cst_sms::Answer n_cst_sms::of_havenum(const QString& as_username, const QString& as_password)
{
    Answer a = request(kBalancePath, havenumBody(as_username, as_password));
    if (a.reply.ok)
        a.balance = balanceOf(a.reply.text);
    return a;
}

n_cst_sms::Answer n_cst_sms::of_sendsms(const QString& as_username, const QString& as_password,
                                        const QString& as_mobile, const QString& as_content)
{
    return request(kSendPath, sendBody(as_username, as_password, as_mobile, as_content));
}
