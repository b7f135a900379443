#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace rt {

// One part of a single-file web archive (MHTML), its body decoded from its
// transfer encoding (base64, quoted-printable or as is).
struct MhtPart {
    QString contentType; // small letters, without parameters: "text/html"
    QString charset;     // small letters; "" when not given
    QString location;    // Content-Location as written
    QString contentId;   // Content-ID without the angle brackets
    QByteArray body;
};

// A parsed archive: multipart/related (nested multiparts are flattened), or
// a message of one part.
class MhtArchive {
public:
    static MhtArchive parse(const QByteArray& data);

    bool isEmpty() const { return m_parts.isEmpty(); }
    const QList<MhtPart>& parts() const { return m_parts; }
    // The page: the part the "start" parameter names, else the first HTML
    // part, else the first part; nullptr for an empty archive.
    const MhtPart* mainPart() const;
    // A part by reference as a page names it: "cid:…", its Content-Location,
    // or a location relative to the page's; nullptr when none.
    const MhtPart* find(const QString& reference) const;
    // The text of a text part in its charset.
    static QString text(const MhtPart& part);

private:
    QList<MhtPart> m_parts;
    QString m_start;
};

QByteArray decodeQuotedPrintable(const QByteArray& encoded);

// The file an address names: "file://" followed by a path exactly as the
// system writes it (blanks, Chinese characters, backslashes are not
// escaped), or a proper file URL with %-escapes; "" for other schemes.
QString localFileOfAddress(const QString& address);

// The page view; resources of an archive come from the archive.
class WebView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    void setArchive(const MhtArchive& archive)
    {
        m_archive = archive;
        m_hasArchive = true;
    }
    void clearArchive()
    {
        m_archive = {};
        m_hasArchive = false;
    }
    const MhtArchive& archive() const { return m_archive; }
    QVariant loadResource(int type, const QUrl& name) override;

private:
    MhtArchive m_archive;
    bool m_hasArchive = false;
};

// The embedded web browser: shows local MHTML archives and HTML files.
// navigate() returns at once; downloadBegin is raised when the load starts,
// downloadComplete when it has ended (also when the address could not be
// loaded: the view then says so).
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    void navigate(const QString& address);
    QString address() const { return m_address; }
    WebView* view() const { return m_view; }
    // Whether the last load found its file.
    bool loaded() const { return m_loaded; }

Q_SIGNALS:
    void downloadBegin();
    void downloadComplete();

private:
    void load(int serial, const QString& address);
    void followLink(const QUrl& url);

    WebView* m_view = nullptr;
    QString m_address;
    QString m_file;
    int m_serial = 0;
    bool m_loaded = false;
};

} // namespace rt
