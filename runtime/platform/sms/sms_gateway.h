#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

namespace rt {

// What one request to the SMS gateway came back with. ok: the gateway
// answered with a 2xx status, and text is its reply; otherwise error says
// why (no connection, a time-out, another status, a broken answer) in the
// words the windows show.
struct SmsReply {
    bool ok = false;
    int status = 0; // HTTP status; 0 when none arrived
    QString text;   // the reply body (UTF-8), as it came
    QString error;
};

// The SMS gateway of the workstation: one POST of a form body to the
// gateway's address joined with a path, blocking its caller until the
// answer (or the time-out). HTTP unless a test installed another.
class SmsGateway {
public:
    virtual ~SmsGateway();

    static SmsGateway& instance();
    // Installs a gateway for the process (nullptr: back to HTTP) and returns
    // the one it replaces. The caller keeps ownership.
    static SmsGateway* setInstance(SmsGateway* gateway);

    // address: the gateway setting ("https://host/" or "https://host/base");
    // path: relative to it ("smspost_utf8/havenum.aspx"); body: the encoded
    // form text.
    virtual SmsReply post(const QString& address, const QString& path, const QByteArray& body) = 0;
};

// The address a request goes to: address with one "/" before path. Invalid
// unless address is an http or https address with a host.
QUrl smsRequestUrl(const QString& address, const QString& path);

// A form value percent-encoded once, as UTF-8: everything but letters,
// digits, "-", ".", "_", "~" and the characters of keep.
QByteArray smsEncode(const QString& value, const QByteArray& keep = {});

// QtNetwork. Only http and https; a certificate that does not verify, a
// status other than 2xx, a redirect, a reply cut short and no answer
// within the time-out are failures. While the request runs the process
// repaints but takes no input (keys, clicks and closing a window are
// dropped, not queued for later).
class HttpSmsGateway : public SmsGateway {
public:
    static constexpr int kTimeoutMs = 20000;
    explicit HttpSmsGateway(int timeoutMs = kTimeoutMs) : m_timeoutMs(timeoutMs) {}
    SmsReply post(const QString& address, const QString& path, const QByteArray& body) override;

private:
    int m_timeoutMs;
};

// For tests: records each request and answers from a queue (an empty queue
// answers ok with an empty text).
class FakeSmsGateway : public SmsGateway {
public:
    struct Request {
        QString address;
        QString path;
        QByteArray body;
    };
    SmsReply post(const QString& address, const QString& path, const QByteArray& body) override;
    void answer(const SmsReply& reply) { replies.append(reply); }
    void answerText(const QString& text) { replies.append(SmsReply{true, 200, text, {}}); }

    QList<Request> requests;
    QList<SmsReply> replies;
    // Runs inside each request, before it answers (a test looks at the
    // window while it waits).
    std::function<void()> during;
};

// Opens a web address in the user's browser (the runtime's Internet
// service); true when a program took it. Only http and https addresses are
// handed on. Tests install their own opener; an empty one restores the
// default. Returns the opener it replaces.
using WebOpener = std::function<bool(const QUrl& url)>;
bool openWebAddress(const QUrl& url);
WebOpener setWebOpener(WebOpener opener);

} // namespace rt
