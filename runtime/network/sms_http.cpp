// The SMS gateway's HTTP request, in a library of its own so that QtNetwork
// and what it needs load at the first message, not at every start.
#include "runtime/platform/sms/sms_gateway.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <memory>

namespace rt {

namespace {

// Drops the user's input while a blocking request runs: the window keeps
// painting, and nothing typed or clicked meanwhile arrives once it is over.
class InputDrop : public QObject {
public:
    // Installed on the application object, the filter sees events for every receiver before they
    // are delivered.
    InputDrop() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // Returning true swallows the event. Timers, sockets and painting fall to the default and go
    // through, which the waiting loop needs to make progress.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu: return true;
        case QEvent::Close: return e->spontaneous(); // the close box, not a close by code
        default: return false;
        }
    }
};

QString networkReason(QNetworkReply* reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("短信网关拒绝连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到短信网关的服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("短信网关中断了连接");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接短信网关超时");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("短信网关的证书校验没有通过");
    default: return reply->errorString();
    }
}

} // namespace

} // namespace rt

// Posts the body and blocks in a nested event loop until the reply is finished or timeoutMs has
// passed. The checks after the loop run from the most specific cause to the most general, and the
// first that applies sets the error text. C linkage keeps the exported name unmangled, so it can
// be looked up by name.
extern "C" __attribute__((visibility("default"))) void tarvo_sms_http_post(const QUrl& url, const QByteArray& body,
                                                                           int timeoutMs, rt::SmsReply* out)
{
    using namespace rt;
    SmsReply& r = *out;
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    // A redirect is not followed: a 302 comes back as the reply itself and ends in the check for a
    // status outside 200 to 299.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    InputDrop drop;
    QNetworkReply* reply = nam.post(request, body);
    // Declared after nam, so the reply is deleted before the manager it came from.
    std::unique_ptr<QNetworkReply> owner(reply);
    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // abort() makes the reply finish, which quits the loop. The flag is what later tells this from
    // other failures.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QStringList sslErrors;
    // The errors are only collected, not ignored, so the handshake still fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            sslErrors << e.errorString();
    });
    // A reply already finished would not emit the signal again, and the loop would wait for the
    // timer. The timer limits the whole exchange, not just the connecting.
    if (!reply->isFinished()) {
        timer.start(timeoutMs);
        loop.exec();
    }
    timer.stop();

    // No status means that no HTTP answer came; 0 stands for that below.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.status = status.isValid() ? status.toInt() : 0;
    if (timedOut) {
        r.error = QStringLiteral("%1秒内没有收到短信网关的答复").arg(timeoutMs / 1000.0);
        return;
    }
    // Comes before networkReason, which has just one general sentence for a failed handshake.
    if (!sslErrors.isEmpty()) {
        r.error = QStringLiteral("短信网关的证书校验没有通过：") + sslErrors.join(QStringLiteral("；"));
        return;
    }
    // Status 0 is let through here, so that the network error below can give the reason.
    if (r.status != 0 && (r.status < 200 || r.status > 299)) {
        r.error = QStringLiteral("短信网关答复%1").arg(r.status);
        return;
    }
    // A reply cut short is told as such, whether or not the connection's
    // end was reported as an error.
    const QByteArray data = reply->readAll();
    // A reply that states no length cannot be checked this way. With 20 bytes stated and 12
    // received, the text is refused.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (r.status != 0 && length.isValid() && length.toLongLong() != data.size()) {
        r.error =
            QStringLiteral("短信网关的答复不完整（收到%1字节，应为%2字节）").arg(data.size()).arg(length.toLongLong());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        r.error = networkReason(reply);
        return;
    }
    if (r.status == 0) {
        r.error = QStringLiteral("短信网关没有答复");
        return;
    }
    // The one place that sets ok: every earlier return leaves it as the caller passed it, so it
    // has to arrive false.
    r.ok = true;
    r.text = QString::fromUtf8(data);
}
