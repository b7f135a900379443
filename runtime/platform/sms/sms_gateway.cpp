/*
 * Sends form posts to an SMS gateway and opens web addresses, with a replaceable object or
 * function behind each. SmsGateway::instance gives the installed gateway or else a shared HTTP
 * one. The HTTP gateway builds and checks the URL, then passes the request to a function found in
 * a separate network library at the first valid request. openWebAddress applies the same URL check
 * before an installed opener or the desktop gets the address.
 */
#include "runtime/platform/sms/sms_gateway.h"

#include "runtime/core/libraryfile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>
#include <memory>

namespace rt {

namespace {

SmsGateway*& current()
{
    static SmsGateway* g = nullptr;
    return g;
}

SmsGateway& httpGateway()
{
    static HttpSmsGateway g;
    return g;
}

bool isWebScheme(const QUrl& url)
{
    // A URL can be valid without a host, so the host is checked separately.
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == u"http" || s == u"https") && !url.host().isEmpty();
}

} // namespace

SmsGateway::~SmsGateway() = default;

SmsGateway& SmsGateway::instance()
{
    SmsGateway* g = current();
    return g ? *g : httpGateway();
}

SmsGateway* SmsGateway::setInstance(SmsGateway* gateway)
{
    SmsGateway* old = current();
    current() = gateway;
    return old;
}

QUrl smsRequestUrl(const QString& address, const QString& path)
{
    QString base = address.trimmed();
    // Exactly one slash joins the two: "base" and "//x.aspx" give "base/x.aspx". An empty address
    // leaves no scheme, so the result is an invalid URL.
    if (!base.endsWith(u'/'))
        base += u'/';
    QString rest = path;
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    const QUrl url(base + rest, QUrl::StrictMode);
    return isWebScheme(url) ? url : QUrl();
}

QByteArray smsEncode(const QString& value, const QByteArray& keep) { return value.toUtf8().toPercentEncoding(keep); }

SmsReply HttpSmsGateway::post(const QString& address, const QString& path, const QByteArray& body)
{
    SmsReply r;
    const QUrl url = smsRequestUrl(address, path);
    if (!url.isValid()) {
        r.error = QStringLiteral("短信网关地址不是http或https地址");
        return r;
    }
    using Post = void (*)(const QUrl&, const QByteArray&, int, SmsReply*);
    // QtNetwork and the libraries it needs (Kerberos, proxies, DNS) load at
    // the first message, not with every start of the program.
    static const Post send = [] {
        // This runs once. A failed load is remembered too, so later posts report the same error
        // until the program restarts.
        Dl_info self{};
        // The address of smsEncode tells which file this code was loaded from, and the network
        // library is looked for in that folder.
        if (!dladdr(reinterpret_cast<const void*>(&smsEncode), &self) || !self.dli_fname)
            return Post(nullptr);
        QLibrary file(QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + u'/'
                      + rt::libraryFile(QStringLiteral("rt_network")));
        // The cast is unchecked: Post and the exported function must keep the same signature.
        return reinterpret_cast<Post>(file.resolve("tarvo_sms_http_post")); // never unloaded
    }();
    if (!send) {
        r.error = QStringLiteral("短信网关所需的网络程序库无法加载");
        return r;
    }
    send(url, body, m_timeoutMs, &r);
    return r;
}

SmsReply FakeSmsGateway::post(const QString& address, const QString& path, const QByteArray& body)
{
    // The request is recorded before the hook runs and the queue is read after it, so the hook can
    // see the request and still add its answer.
    requests.append({address, path, body});
    if (during)
        during();
    if (replies.isEmpty())
        return SmsReply{true, 200, {}, {}};
    return replies.takeFirst();
}

namespace {

WebOpener& opener()
{
    static WebOpener o;
    return o;
}

} // namespace

bool openWebAddress(const QUrl& url)
{
    if (!isWebScheme(url))
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

WebOpener setWebOpener(WebOpener o)
{
    WebOpener old = opener();
    opener() = std::move(o);
    return old;
}

} // namespace rt
