#include "updater/core/fetch.h"

#include "updater/core/sha256.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace upd {

bool fetchableScheme(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == u"http" || s == u"https") && !url.host().isEmpty();
}

Fetcher::Fetcher() : m_nam(std::make_unique<QNetworkAccessManager>())
{
    // What a package names is fetched from that server, never through
    // whatever the environment sets up.
    m_nam->setProxy(QNetworkProxy::NoProxy);
}

Fetcher::~Fetcher() = default;

FetchResult Fetcher::fetch(const QUrl& url, const QString& toFile, const FetchLimits& limits)
{
    FetchResult r;
    if (!fetchableScheme(url)) {
        r.error = QStringLiteral("只能从http或https地址下载：%1").arg(url.toDisplayString());
        return r;
    }
    QFile out(toFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        r.error = QStringLiteral("不能写临时文件：%1").arg(out.errorString());
        return r;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setTransferTimeout(limits.stallMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = m_nam->get(request);
    BackgroundSha256 hash;
    QString failure;
    // Aborted once the signal that found the fault has returned: the reply
    // reports its own error from inside some of them.
    auto fail = [&](const QString& why) {
        if (!failure.isEmpty())
            return;
        failure = why;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& to) {
        if (!fetchableScheme(to)) {
            fail(QStringLiteral("转向了http或https以外的地址：%1").arg(to.toDisplayString()));
            return;
        }
        Q_EMIT reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        if (code >= 300 && code < 400)
            return; // a redirect, followed or refused above
        if (status.isValid() && (code < 200 || code > 299)) {
            r.status = code;
            fail(QStringLiteral("服务器答复%1").arg(code));
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (limits.maxBytes >= 0 && length.isValid() && length.toLongLong() > limits.maxBytes)
            fail(QStringLiteral("文件比清单所记大"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (!failure.isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        if (limits.maxBytes >= 0 && r.bytes + chunk.size() > limits.maxBytes) {
            fail(QStringLiteral("文件比清单所记大"));
            return;
        }
        if (out.write(chunk) != chunk.size()) {
            fail(QStringLiteral("不能写临时文件：%1").arg(out.errorString()));
            return;
        }
        hash.add(chunk);
        r.bytes += chunk.size();
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        r.status = status.toInt();
    if (failure.isEmpty()) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            failure = QStringLiteral("%1秒没有收到数据").arg(limits.stallMs / 1000.0);
        else if (r.status >= 300 && r.status < 400) {
            const QUrl to = url.resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
            failure = fetchableScheme(to) ? QStringLiteral("服务器答复%1").arg(r.status)
                                          : QStringLiteral("转向了http或https以外的地址：%1").arg(to.toDisplayString());
        } else if (reply->error() != QNetworkReply::NoError)
            failure = r.status > 0 ? QStringLiteral("服务器答复%1").arg(r.status) : reply->errorString();
        else if (r.status < 200 || r.status > 299)
            failure = QStringLiteral("服务器答复%1").arg(r.status);
    }
    if (failure.isEmpty()) {
        const QByteArray rest = reply->readAll();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!rest.isEmpty()) {
            if (limits.maxBytes >= 0 && r.bytes + rest.size() > limits.maxBytes)
                failure = QStringLiteral("文件比清单所记大");
            else if (out.write(rest) != rest.size())
                failure = QStringLiteral("不能写临时文件：%1").arg(out.errorString());
            else {
                hash.add(rest);
                r.bytes += rest.size();
            }
        }
        // A connection that ends early is not always told as an error.
        if (failure.isEmpty() && length.isValid() && length.toLongLong() != r.bytes)
            failure = QStringLiteral("连接中断（收到%1字节，应为%2字节）").arg(r.bytes).arg(length.toLongLong());
    }
    reply->deleteLater();
    if (failure.isEmpty() && !out.flush())
        failure = QStringLiteral("不能写临时文件：%1").arg(out.errorString());
    out.close();
    if (!failure.isEmpty()) {
        out.remove();
        r.error = failure;
        return r;
    }
    r.ok = true;
    r.sha256 = hash.result();
    return r;
}

} // namespace upd
