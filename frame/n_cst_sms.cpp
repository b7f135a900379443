/*
 * Builds form bodies for the SMS gateway and posts them. Each account operation first stores the
 * account through remember(), then hands its path and body to request(), which looks up the
 * gateway address and either posts or answers that none is set. The body builders are static and
 * touch no state, so they can be used without sending. The JSON test send takes its account from
 * the registry instead of from arguments.
 */
#include "frame/n_cst_sms.h"

#include "client/globals.h"
#include "common/options.h"
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"

#include <QRegularExpression>

const QString n_cst_sms::kGatewayKey = QStringLiteral("短信网关地址");
const QString n_cst_sms::kTopUpKey = QStringLiteral("短信充值网址");
const QString n_cst_sms::kNoGateway = QStringLiteral("短信网关地址未设置！");
const QString n_cst_sms::kBalancePath = QStringLiteral("smspost_utf8/havenum.aspx");
const QString n_cst_sms::kSendPath = QStringLiteral("smspost_utf8/sendbyid.aspx");
// The one path under smspost/ and not smspost_utf8/; its body is encoded like the others all the
// same.
const QString n_cst_sms::kRepliesPath = QStringLiteral("smspost/getbackcontent_byid.aspx");
const QString n_cst_sms::kCityPath = QStringLiteral("smspost_utf8/getMobilecity.aspx");
const QString n_cst_sms::kPasswordPath = QStringLiteral("smspost_utf8/changePwd.aspx");
const QString n_cst_sms::kJsonPath = QStringLiteral("smspost_utf8/sendbyjson.aspx");
const QString n_cst_sms::kTestUser = QStringLiteral("SmsTestUser");
const QString n_cst_sms::kTestPwd = QStringLiteral("SmsTestPwd");
const QString n_cst_sms::kTestMobile = QStringLiteral("SmsTestMobile");
const QString n_cst_sms::kTestText = QStringLiteral("SmsTestText");
const QString n_cst_sms::kTestExpand = QStringLiteral("SmsTestExpand");

QByteArray n_cst_sms::df_HTTPEncode(const QString& content) const { return rt::smsEncode(content); }

// Also serves as the opening part of every other body except the password change, so a change to
// these two keys reaches them all.
QByteArray n_cst_sms::havenumBody(const QString& username, const QString& password)
{
    return "username=" + rt::smsEncode(username) + "&password=" + rt::smsEncode(password);
}

QByteArray n_cst_sms::sendBody(const QString& username, const QString& password, const QString& mobile,
                               const QString& content)
{
    // The second argument keeps commas as they are, so a list such as 1,2 still reads as two
    // numbers.
    return havenumBody(username, password) + "&mobile=" + rt::smsEncode(mobile, ",")
        + "&content=" + rt::smsEncode(content);
}

QByteArray n_cst_sms::repliesBody(const QString& username, const QString& password, const QString& type,
                                  const QString& begintime)
{
    return havenumBody(username, password) + "&type=" + rt::smsEncode(type) + "&begintime=" + rt::smsEncode(begintime);
}

QByteArray n_cst_sms::cityBody(const QString& username, const QString& password, const QString& mobile)
{
    return havenumBody(username, password) + "&mobile=" + rt::smsEncode(mobile, ",");
}

// Does not start from havenumBody() because the current password travels as oldpassword here. The
// keys' mixed case is part of what is sent.
QByteArray n_cst_sms::passwordBody(const QString& username, const QString& password, const QString& newpass)
{
    return "username=" + rt::smsEncode(username) + "&oldpassword=" + rt::smsEncode(password)
        + "&NewPassword=" + rt::smsEncode(newpass);
}

QByteArray n_cst_sms::testJson(const QString& mobile, const QString& content, const QString& expand)
{
    // Written out rather than through a JSON writer, which would not keep
    // the members' order.
    auto text = [](const QString& v) {
        QString out;
        for (const QChar c : v) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        return u'"' + out + u'"';
    };
    return (QStringLiteral("[{\"mobile\":") + text(mobile) + QStringLiteral(",\"content\":") + text(content)
            + QStringLiteral(",\"sendtime\":\"\",\"expand\":") + text(expand) + QStringLiteral("}]"))
        .toUtf8();
}

std::optional<qint64> n_cst_sms::balanceOf(const QString& reply)
{
    // Eighteen digits at most, so the number fits a qint64 and the conversion below cannot
    // overflow. " 120 " gives 120 and "-3" gives -3, while "12.5" or an empty reply gives none.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = reply.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

// Sends nothing when the address is empty or only blanks: the answer then has noGateway set and
// the message in reply.error. Callers should look at noGateway before they read the reply.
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

// The user name is kept percent-encoded, which is plain ASCII and so survives fromLatin1(), while
// the password is kept as given. It runs ahead of the request, so both fields change even when
// nothing is sent.
void n_cst_sms::remember(const QString& username, const QString& password)
{
    is_username = QString::fromLatin1(rt::smsEncode(username));
    is_password = password;
}

n_cst_sms::Answer n_cst_sms::of_havenum(const QString& as_username, const QString& as_password)
{
    remember(as_username, as_password);
    Answer a = request(kBalancePath, havenumBody(as_username, as_password));
    // An ok reply that is not a whole number leaves balance empty, so ok alone does not mean there
    // is a balance to show.
    if (a.reply.ok)
        a.balance = balanceOf(a.reply.text);
    return a;
}

n_cst_sms::Answer n_cst_sms::of_sendsms(const QString& as_username, const QString& as_password,
                                        const QString& as_mobile, const QString& as_content)
{
    remember(as_username, as_password);
    return request(kSendPath, sendBody(as_username, as_password, as_mobile, as_content));
}

n_cst_sms::Answer n_cst_sms::of_getbackcontent(const QString& as_username, const QString& as_password,
                                               const QString& as_type, const QString& as_begintime)
{
    remember(as_username, as_password);
    return request(kRepliesPath, repliesBody(as_username, as_password, as_type, as_begintime));
}

n_cst_sms::Answer n_cst_sms::of_getmobilecity(const QString& as_username, const QString& as_password,
                                              const QString& as_mobile)
{
    remember(as_username, as_password);
    return request(kCityPath, cityBody(as_username, as_password, as_mobile));
}

n_cst_sms::Answer n_cst_sms::of_modifypassword(const QString& as_username, const QString& as_password,
                                               const QString& as_newpass)
{
    remember(as_username, as_password);
    return request(kPasswordPath, passwordBody(as_username, as_password, as_newpass));
}

// Skips remember(), so is_username and is_password still hold the last account passed in by a
// caller.
n_cst_sms::Answer n_cst_sms::of_sendbyjson()
{
    const rt::Registry& r = rt::Registry::user();
    const QString user = r.getString(gs_key, kTestUser);
    // Stored protected, so it has to be turned back into text before it goes into the body.
    const QString pwd = rt::unprotectText(r.getString(gs_key, kTestPwd));
    const QByteArray json =
        testJson(r.getString(gs_key, kTestMobile), r.getString(gs_key, kTestText), r.getString(gs_key, kTestExpand));
    // The JSON is one form value, so it is percent-encoded as a whole; otherwise an "&" inside the
    // message would end the field early.
    return request(kJsonPath, havenumBody(user, pwd) + "&json=" + rt::smsEncode(QString::fromUtf8(json)));
}
