/*
 * Shows local pages, text files and MHT web archives in a QTextBrowser. navigate() announces a
 * download and posts load(), which reads the file, hands an archive to the view and sets the text;
 * the view then fetches pictures and style sheets through loadResource(), which looks in the
 * archive first. Archives are cut into decoded parts by collectParts(), and MhtArchive::find()
 * matches references to them. A clicked link reaches followLink(), which shows a part of the same
 * archive or navigates on. The archive and the base address must be in place before the text is
 * set.
 */
#include "runtime/ui/webbrowser.h"

#include "runtime/core/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace rt {

namespace {

struct Headers {
    QList<QPair<QByteArray, QByteArray>> fields; // names in small letters

    QByteArray value(const char* name) const
    {
        for (const auto& f : fields) {
            if (f.first == name)
                return f.second;
        }
        return {};
    }
};

// Splits headers from body at the first empty line; folded lines join.
void splitMessage(const QByteArray& data, Headers& headers, QByteArray& body)
{
    qsizetype pos = 0;
    QByteArray current;
    auto flush = [&] {
        // A line without a name before a colon is dropped. The first colon divides, so a value may
        // hold more of them.
        const qsizetype colon = current.indexOf(':');
        if (colon > 0)
            headers.fields.append({current.left(colon).trimmed().toLower(), current.mid(colon + 1).trimmed()});
        current.clear();
    };
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        QByteArray line = data.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        if (line.isEmpty()) {
            flush();
            body = pos < data.size() ? data.mid(pos) : QByteArray();
            return;
        }
        // A blank at the start continues the field, so an indented boundary="x" on the line after
        // Content-Type still reaches mimeParameter().
        if ((line.startsWith(' ') || line.startsWith('\t')) && !current.isEmpty())
            current += ' ' + line.trimmed();
        else {
            flush();
            current = line;
        }
    }
    flush();
}

// "multipart/related; boundary="x"; type=text/html" -> type and parameters.
QByteArray mimeType(const QByteArray& contentType) { return contentType.split(';').first().trimmed().toLower(); }

// Skips piece 0, the type itself, finds the parameter whatever its case in the header and strips
// one pair of quotes: boundary="x" gives x. An absent parameter gives an empty array.
QByteArray mimeParameter(const QByteArray& contentType, const char* name)
{
    const QList<QByteArray> pieces = contentType.split(';');
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray p = pieces.at(i).trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq <= 0 || p.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray v = p.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

QString stripAngles(QString id)
{
    id = id.trimmed();
    // "< p >" names the same part as "<p>" and as a reference "cid:p".
    if (id.startsWith(u'<') && id.endsWith(u'>'))
        id = id.mid(1, id.size() - 2).trimmed();
    return id;
}

QByteArray decodeBody(const QByteArray& body, const QByteArray& transferEncoding)
{
    const QByteArray enc = transferEncoding.trimmed().toLower();
    if (enc == "base64")
        return QByteArray::fromBase64(body);
    if (enc == "quoted-printable")
        return decodeQuotedPrintable(body);
    return body;
}

// Descends through multipart bodies and appends each leaf, decoded, in the order of the message.
// Only the outermost call gets start, so an inner multipart cannot change the root part. From
// depth 8 on a multipart is stored as an ordinary part, which bounds the recursion.
void collectParts(const QByteArray& message, QList<MhtPart>& parts, QString* start, int depth)
{
    Headers headers;
    QByteArray body;
    splitMessage(message, headers, body);
    const QByteArray contentType = headers.value("content-type");
    const QByteArray type = mimeType(contentType);
    if (type.startsWith("multipart/") && depth < 8) {
        const QByteArray boundary = mimeParameter(contentType, "boundary");
        if (start && start->isEmpty())
            *start = stripAngles(QString::fromUtf8(mimeParameter(contentType, "start")));
        if (boundary.isEmpty())
            return;
        const QByteArray delimiter = "--" + boundary;
        // Parts lie between delimiter lines; the line end before a
        // delimiter belongs to it.
        qsizetype pos = 0;
        qsizetype partStart = -1;
        while (pos <= body.size()) {
            qsizetype end = body.indexOf('\n', pos);
            if (end < 0)
                end = body.size();
            QByteArray line = body.mid(pos, end - pos);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.startsWith(delimiter)) {
                const bool last = line.mid(delimiter.size()).startsWith("--");
                if (partStart >= 0) {
                    // Takes off one line end, LF or CRLF. In "--b\r\nHi\r\n--b--" the part starts
                    // at 5 and the next delimiter at 9; partEnd goes from 9 to 8 to 7, leaving
                    // "Hi". The tests against partStart keep the length of an empty part from
                    // going below zero.
                    qsizetype partEnd = pos;
                    if (partEnd > partStart && body.at(partEnd - 1) == '\n')
                        --partEnd;
                    if (partEnd > partStart && body.at(partEnd - 1) == '\r')
                        --partEnd;
                    collectParts(body.mid(partStart, partEnd - partStart), parts, nullptr, depth + 1);
                }
                if (last)
                    return;
                partStart = end + 1;
            }
            pos = end + 1;
        }
        // A message cut off before its closing delimiter still yields its last part. partStart can
        // lie past the end when the delimiter was the last line.
        if (partStart >= 0 && partStart < body.size())
            collectParts(body.mid(partStart), parts, nullptr, depth + 1);
        return;
    }
    MhtPart part;
    part.contentType = QString::fromLatin1(type.isEmpty() ? QByteArray("text/plain") : type);
    part.charset = QString::fromLatin1(mimeParameter(contentType, "charset")).toLower();
    part.location = QString::fromUtf8(headers.value("content-location")).trimmed();
    part.contentId = stripAngles(QString::fromUtf8(headers.value("content-id")));
    part.body = decodeBody(body, headers.value("content-transfer-encoding"));
    parts.append(part);
}

// GB2312 and GBK are read as GB18030, which contains both. An empty or unknown charset falls to
// decodeText(), and where that reports failure the bytes are read as UTF-8. charset is expected in
// small letters, as collectParts() stores it.
QString decodeCharset(const QByteArray& bytes, const QString& charset)
{
    if (charset == u"utf-8" || charset == u"utf8")
        return QString::fromUtf8(bytes);
    if (charset == u"gb2312" || charset == u"gbk" || charset == u"gb18030")
        return fromGb18030(bytes);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    bool ok = false;
    const QString text = decodeText(bytes, &ok);
    return ok ? text : QString::fromUtf8(bytes);
}

QString lastSegment(const QString& location)
{
    QString s = location;
    s.replace(u'\\', u'/');
    const qsizetype q = s.indexOf(u'?');
    if (q >= 0)
        s.truncate(q);
    // With no slash lastIndexOf() gives -1, so the whole string is kept; a\b.gif?x=1 gives b.gif,
    // and a location ending in a slash gives an empty name.
    return s.mid(s.lastIndexOf(u'/') + 1);
}

} // namespace

QByteArray decodeQuotedPrintable(const QByteArray& encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // Soft line break: "=" at the end of a line, blanks allowed before it.
        qsizetype j = i + 1;
        while (j < encoded.size() && (encoded.at(j) == ' ' || encoded.at(j) == '\t'))
            ++j;
        if (j < encoded.size() && (encoded.at(j) == '\r' || encoded.at(j) == '\n')) {
            if (encoded.at(j) == '\r' && j + 1 < encoded.size() && encoded.at(j + 1) == '\n')
                ++j;
            // i rests on the last character of the break and the loop steps past it: a=\r\nb comes
            // out as ab.
            i = j;
            continue;
        }
        if (j >= encoded.size()) {
            i = j;
            continue;
        }
        if (i + 2 < encoded.size()) {
            const int hi = hex(encoded.at(i + 1));
            const int lo = hex(encoded.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                // For =3D that is 3 * 16 + 13 = 61, the "=" itself.
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += c; // a stray "=" stays as written
    }
    return out;
}

MhtArchive MhtArchive::parse(const QByteArray& data)
{
    MhtArchive a;
    collectParts(data, a.m_parts, &a.m_start, 0);
    return a;
}

// Chooses the part named by the start parameter, else the first HTML part, else the first part at
// all; null only when there are no parts. The pointer leads into m_parts, so it holds only while
// the archive lives unchanged.
const MhtPart* MhtArchive::mainPart() const
{
    if (m_parts.isEmpty())
        return nullptr;
    if (!m_start.isEmpty()) {
        for (const MhtPart& p : m_parts) {
            if (p.contentId == m_start || p.location == m_start)
                return &p;
        }
    }
    for (const MhtPart& p : m_parts) {
        if (p.contentType == u"text/html")
            return &p;
    }
    return &m_parts.first();
}

// Goes from the strictest match to the loosest: a cid: reference by Content-ID alone, others by
// exact location, by location resolved against the page, and last by file name.
const MhtPart* MhtArchive::find(const QString& reference) const
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        return nullptr;
    if (ref.startsWith(u"cid:", Qt::CaseInsensitive)) {
        // The Content-ID as written, else with its %-escapes decoded; every
        // character counts, a byte-order mark too, so that a reference finds
        // only the part of exactly that Content-ID.
        const QString written = ref.mid(4);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString decoded = utf8.decode(QByteArray::fromPercentEncoding(written.toUtf8()));
        for (const QString& id : {stripAngles(written), stripAngles(decoded)}) {
            for (const MhtPart& p : m_parts) {
                if (p.contentId == id)
                    return &p;
            }
        }
        return nullptr;
    }
    for (const MhtPart& p : m_parts) {
        if (!p.location.isEmpty() && p.location == ref)
            return &p;
    }
    // Relative to the page's location, then by file name alone: archives
    // written on other machines keep their original absolute locations.
    if (const MhtPart* page = mainPart(); page && !page->location.isEmpty()) {
        // A page at /a/p.htm asking for img/x.gif finds the part at /a/img/x.gif.
        const QString resolved = QUrl(page->location).resolved(QUrl(ref)).toString();
        for (const MhtPart& p : m_parts) {
            if (!p.location.isEmpty() && QUrl(p.location).toString() == resolved)
                return &p;
        }
    }
    const QString name = lastSegment(QUrl::fromPercentEncoding(ref.toUtf8()));
    if (name.isEmpty())
        return nullptr;
    // Folders are not compared here, so of two parts with the same file name the earlier one wins.
    for (const MhtPart& p : m_parts) {
        if (!p.location.isEmpty() && lastSegment(QUrl::fromPercentEncoding(p.location.toUtf8())) == name)
            return &p;
    }
    return nullptr;
}

QString MhtArchive::text(const MhtPart& part) { return decodeCharset(part.body, part.charset); }

QString localFileOfAddress(const QString& address)
{
    QString a = address.trimmed();
    if (!a.startsWith(u"file:", Qt::CaseInsensitive))
        return {};
    a = a.mid(5);
    if (a.startsWith(u"//"))
        a = a.mid(2);
    // Taking off 9 characters removes "localhost" alone and keeps the slash.
    if (a.startsWith(u"localhost/", Qt::CaseInsensitive))
        a = a.mid(9);
    a.replace(u'\\', u'/');
    // The address carries the folder exactly as the system reports it; only
    // when that names no file is it read as an escaped URL path.
    if (QFileInfo::exists(a))
        return a;
    const QString unescaped = QUrl::fromPercentEncoding(a.toUtf8());
    if (QFileInfo::exists(unescaped))
        return unescaped;
    return a;
}

// A part is given in the form the document expects: a QImage for pictures, decoded text for HTML
// and style sheets, else the raw bytes. Whatever the archive lacks is left to QTextBrowser.
QVariant WebView::loadResource(int type, const QUrl& name)
{
    if (m_hasArchive) {
        const MhtPart* part = m_archive.find(name.toString());
        if (!part)
            part = m_archive.find(QUrl::fromPercentEncoding(name.toEncoded()));
        if (part) {
            if (type == QTextDocument::ImageResource) {
                QImage image;
                image.loadFromData(part->body);
                return image;
            }
            if (type == QTextDocument::StyleSheetResource || type == QTextDocument::HtmlResource)
                return MhtArchive::text(*part);
            return part->body;
        }
    }
    return QTextBrowser::loadResource(type, name);
}

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new WebView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setOpenLinks(false);
    layout->addWidget(m_view);
    connect(m_view, &QTextBrowser::anchorClicked, this, &WebBrowser::followLink);
}

void WebBrowser::navigate(const QString& address)
{
    m_address = address;
    // Each call takes a new number. If calls 1 and 2 both come before the event loop runs, load(1)
    // finds m_serial at 2 and returns, and only load(2) shows a page.
    const int serial = ++m_serial;
    Q_EMIT downloadBegin();
    // The caller does not wait for the page: it arrives from the event loop
    // (a posted call, so that it also arrives while a timer's handler runs).
    QMetaObject::invokeMethod(
        this, [this, serial, address] { load(serial, address); }, Qt::QueuedConnection);
}

void WebBrowser::load(int serial, const QString& address)
{
    if (serial != m_serial)
        return; // a later navigation took over; it completes on its own
    m_file = localFileOfAddress(address);
    QString error;
    const std::optional<QByteArray> file = m_file.isEmpty() ? std::nullopt : readWholeFile(m_file, &error);
    m_loaded = file.has_value();
    m_view->clearArchive();
    if (!m_loaded) {
        if (!error.isEmpty())
            qWarning("web browser: %s", qPrintable(error));
        m_view->setHtml(QStringLiteral("<p>无法显示该网页：%1</p>").arg(address.toHtmlEscaped()));
    } else {
        const QByteArray& data = *file;
        const QString suffix = QFileInfo(m_file).suffix().toLower();
        const QUrl base = QUrl::fromLocalFile(QFileInfo(m_file).absoluteFilePath());
        if (suffix == u"mht" || suffix == u"mhtml") {
            const MhtArchive archive = MhtArchive::parse(data);
            const MhtPart* page = archive.mainPart();
            m_view->setArchive(archive);
            // An absolute location as the base lets the page's relative references resolve to the
            // locations of its parts; otherwise the archive file's own path serves.
            if (page && !page->location.isEmpty() && !QUrl(page->location).isRelative())
                m_view->document()->setBaseUrl(QUrl(page->location));
            else
                m_view->document()->setBaseUrl(base);
            const QString text = page ? MhtArchive::text(*page) : QString();
            if (page && page->contentType == u"text/html")
                m_view->setHtml(text);
            else
                m_view->setPlainText(text);
        } else {
            m_view->document()->setBaseUrl(base);
            const QString text = MhtArchive::text(MhtPart{QString(), QString(), QString(), QString(), data});
            if (suffix == u"txt")
                m_view->setPlainText(text);
            else
                m_view->setHtml(text);
        }
    }
    // Also sent after a failed read, so that a listener sees this navigation end.
    Q_EMIT downloadComplete();
}

void WebBrowser::followLink(const QUrl& url)
{
    const QString ref = url.toString();
    if (ref.startsWith(u'#')) {
        m_view->scrollToAnchor(url.fragment());
        return;
    }
    // Links with other schemes, such as http, do nothing.
    if (url.scheme().compare(u"file", Qt::CaseInsensitive) == 0 || url.isRelative()) {
        // A page of the archive, or another local file.
        if (const MhtPart* part = m_view->archive().find(ref)) {
            // Shown without navigate(), so m_file, m_address and the archive stay and further
            // links still find their parts. A part of another type leaves the page as it is.
            if (part->contentType == u"text/html") {
                Q_EMIT downloadBegin();
                m_view->setHtml(MhtArchive::text(*part));
                Q_EMIT downloadComplete();
            }
            if (url.hasFragment())
                m_view->scrollToAnchor(url.fragment());
            return;
        }
        // A relative link counts from the current file: b.htm in /docs/a.htm becomes /docs/b.htm.
        const QUrl target = url.isRelative() ? QUrl::fromLocalFile(m_file).resolved(url) : url;
        navigate(QStringLiteral("file://") + target.toLocalFile());
    }
}

} // namespace rt
