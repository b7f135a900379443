#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace upd {

struct FetchLimits {
    // The body is cut and the fetch fails past this many bytes (-1: none).
    qint64 maxBytes = -1;
    // The fetch ends when this long passes without a byte arriving.
    int stallMs = 30000;
    int maxRedirects = 10;
};

struct FetchResult {
    bool ok = false;
    QString error; // why it failed, in the words the windows show
    int status = 0;
    qint64 bytes = 0;
    QByteArray sha256; // of the body written, when ok
};

// One GET at a time, blocking its caller (the local event loop keeps the
// window painting). Only http and https are fetched, redirects included;
// any status other than 2xx fails. The body streams into a file, hashed on
// the way; a failed fetch removes that file.
class Fetcher {
public:
    Fetcher();
    ~Fetcher();
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    FetchResult fetch(const QUrl& url, const QString& toFile, const FetchLimits& limits = {});

private:
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// Whether a URL is one the fetcher goes to.
bool fetchableScheme(const QUrl& url);

} // namespace upd
