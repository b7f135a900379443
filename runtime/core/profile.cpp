#include "runtime/core/profile.h"

#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVector>

#include <optional>

namespace rt {

namespace {

struct Line {
    QString text;
    QString end; // "\r\n", "\n", "\r" or "" (last line without a line end)
    // The line's bytes in the file (line end apart), written back as they
    // were unless the line changed; null for a new or changed line.
    QByteArray raw;
    bool rawKnown = false;
};

enum class Kind { Blank, Comment, Section, Key, Broken };

struct Parsed {
    Kind kind = Kind::Blank;
    QString name;  // section or key name, trimmed
    QString value; // trimmed
    QString typed; // as it stands after the "="
};

Parsed parseLine(const QString& raw)
{
    Parsed p;
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return p;
    if (t.startsWith(QLatin1Char(';'))) {
        p.kind = Kind::Comment;
        return p;
    }
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0) {
            p.kind = Kind::Broken;
            return p;
        }
        p.kind = Kind::Section;
        p.name = t.mid(1, close - 1).trimmed();
        return p;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        p.kind = Kind::Broken;
        return p;
    }
    p.name = t.left(eq).trimmed();
    if (p.name.isEmpty()) {
        p.kind = Kind::Broken;
        return p;
    }
    p.kind = Kind::Key;
    p.value = t.mid(eq + 1).trimmed();
    // Blanks before the key hold no "=": the first one is the same.
    p.typed = raw.mid(raw.indexOf(QLatin1Char('=')) + 1);
    return p;
}

QVector<Line> splitLines(const QString& text)
{
    QVector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            Line l;
            l.text = text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
                l.end = QStringLiteral("\r\n");
                ++i;
            } else {
                l.end = QString(c);
            }
            lines.push_back(l);
            start = i + 1;
        }
    }
    if (start < n)
        lines.push_back({text.mid(start), QString()});
    return lines;
}

// The bytes of each line, line ends apart, cut where splitLines cuts the
// decoded text. In UTF-8 and GB18030 a CR or LF byte is never part of a
// character, so the two agree line by line.
QVector<QByteArray> splitByteLines(const QByteArray& bytes)
{
    QVector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c == '\n' || c == '\r') {
            lines.push_back(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.push_back(bytes.mid(start));
    return lines;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Reads and decodes the file; false when it is missing, unreadable or no
// text. The bytes as read go to *raw when asked for.
bool loadText(const QString& path, QString* text, TextEncoding* enc, QByteArray* raw = nullptr)
{
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(path, &error);
    if (!bytes) {
        // A missing file is the usual case of a default, not worth a word.
        if (QFileInfo::exists(path))
            qWarning("profile: %s", qPrintable(error));
        return false;
    }
    bool ok = false;
    *text = decodeText(*bytes, &ok, enc);
    if (raw)
        *raw = *bytes;
    return ok;
}

bool hasLineBreak(const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

} // namespace

namespace {

// The key's line in the section; nothing when the file, the section or the
// key is missing.
std::optional<Parsed> findKey(const QString& file, const QString& section, const QString& key)
{
    const QString path = resolvePath(file);
    QString text;
    TextEncoding enc;
    if (path.isEmpty() || !loadText(path, &text, &enc))
        return std::nullopt;
    const QString wantSection = section.trimmed();
    const QString wantKey = key.trimmed();
    bool inSection = false;
    bool seenSection = false;
    for (const Line& line : splitLines(text)) {
        const Parsed p = parseLine(line.text);
        if (p.kind == Kind::Section) {
            // Only the first section of the name counts.
            if (inSection)
                break;
            inSection = !seenSection && sameName(p.name, wantSection);
            seenSection = seenSection || inSection;
        } else if (inSection && p.kind == Kind::Key && sameName(p.name, wantKey)) {
            return p;
        }
    }
    return std::nullopt;
}

} // namespace

QString profileString(const QString& file, const QString& section, const QString& key, const QString& dflt)
{
    const std::optional<Parsed> p = findKey(file, section, key);
    return p ? p->value : dflt;
}

QString profileStringAsTyped(const QString& file, const QString& section, const QString& key, const QString& dflt)
{
    const std::optional<Parsed> p = findKey(file, section, key);
    return p ? p->typed : dflt;
}

int profileInt(const QString& file, const QString& section, const QString& key, int dflt)
{
    const QString v = profileString(file, section, key, QString());
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    return ok ? n : dflt;
}

int setProfileString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString wantSection = section.trimmed();
    const QString wantKey = key.trimmed();
    // What a reader would not give back as written is refused, not stored
    // half-way: a line break would even start a new key or section, and a
    // character that is no text would make the whole file unreadable.
    if (!isText(section) || !isText(key) || !isText(value) || wantSection.isEmpty() || wantKey.isEmpty()
        || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || wantSection.contains(QLatin1Char(']'))
        || wantKey.contains(QLatin1Char('=')) || wantKey.startsWith(QLatin1Char(';'))
        || wantKey.startsWith(QLatin1Char('[')))
        return -1;

    const QString path = resolvePath(file);
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (info.isDir())
        return -1;

    QVector<Line> lines;
    TextEncoding enc = TextEncoding::Utf8;
    QByteArray bom;
    if (info.exists()) {
        // QSaveFile would rename over a read-only file.
        if (!info.isWritable())
            return -1;
        QString text;
        QByteArray bytes;
        if (!loadText(path, &text, &enc, &bytes))
            return -1;
        lines = splitLines(text);
        // The lines not written keep their bytes: a GB18030 text need not
        // come back from decoding and encoding as it was.
        if (enc == TextEncoding::Utf8 || enc == TextEncoding::Utf8Bom || enc == TextEncoding::Gb18030) {
            if (enc == TextEncoding::Utf8Bom) {
                bom = bytes.left(3);
                bytes.remove(0, 3);
            }
            const QVector<QByteArray> raw = splitByteLines(bytes);
            if (raw.size() == lines.size()) {
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    lines[i].raw = raw[i];
                    lines[i].rawKnown = true;
                }
            }
        }
    }

    QString lineEnd = QStringLiteral("\r\n");
    for (const Line& l : lines) {
        if (!l.end.isEmpty()) {
            lineEnd = l.end;
            break;
        }
    }

    qsizetype sectionAt = -1;   // index of the section line
    qsizetype lastContent = -1; // last non-blank line of the section
    qsizetype keyAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed p = parseLine(lines[i].text);
        if (p.kind == Kind::Section) {
            if (sectionAt >= 0)
                break;
            if (sameName(p.name, wantSection)) {
                sectionAt = i;
                lastContent = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (p.kind != Kind::Blank)
            lastContent = i;
        if (p.kind == Kind::Key && sameName(p.name, wantKey)) {
            keyAt = i;
            break;
        }
    }

    auto insertAt = [&](qsizetype at, const QString& text) {
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = lineEnd;
        lines.insert(at, {text, lineEnd, {}, false});
    };

    if (keyAt >= 0) {
        // Keep the spelling and layout the file has for the key ("Key = value").
        const QString& old = lines[keyAt].text;
        qsizetype valueAt = old.indexOf(QLatin1Char('=')) + 1;
        while (valueAt < old.size() && old.at(valueAt).isSpace())
            ++valueAt;
        lines[keyAt].text = old.left(valueAt) + value;
        lines[keyAt].rawKnown = false;
    } else if (sectionAt >= 0) {
        insertAt(lastContent + 1, wantKey + QLatin1Char('=') + value);
    } else {
        insertAt(lines.size(), QLatin1Char('[') + wantSection + QLatin1Char(']'));
        insertAt(lines.size(), wantKey + QLatin1Char('=') + value);
    }

    QString out;
    for (const Line& l : lines)
        out += l.text + l.end;
    QByteArray bytes;
    if (enc == TextEncoding::Utf16LE || enc == TextEncoding::Utf16BE) {
        bytes = encodeText(out, enc);
    } else {
        // Line ends and the BOM are the same bytes in every one of these.
        const TextEncoding lineAs = enc == TextEncoding::Gb18030 ? TextEncoding::Gb18030 : TextEncoding::Utf8;
        bytes = bom;
        for (const Line& l : lines)
            bytes += (l.rawKnown ? l.raw : encodeText(l.text, lineAs)) + l.end.toLatin1();
    }
    // A reader tells the encoding from the bytes: a GB18030 file whose only
    // bytes that are no UTF-8 stood in the value replaced would read as
    // UTF-8 next time, and every other line with it. Such a write is
    // refused rather than changing keys it was not asked to.
    bool readable = false;
    if (decodeText(bytes, &readable) != out || !readable)
        return -1;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return -1;
    }
    return f.commit() ? 1 : -1;
}

} // namespace rt
