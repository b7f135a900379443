/*
 * Converts between QString and the bytes of text files, and reads, replaces and extends such files
 * through that conversion. A read goes from readTextFile through readWholeFile, which bounds the
 * size, to decodeText, which picks the encoding and refuses control characters. A replacing write
 * encodes everything first and commits it in one step, while appendLine decodes the present
 * content to learn which encoding to add in. GB18030 goes through an ICU converter opened for the
 * call, and the same bytes serve as sort keys. Calls share no state.
 */
#include "runtime/core/textfile.h"

#include "runtime/core/limits.h"
#include "runtime/core/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace rt {

namespace {

// Qt 6.4 knows GB18030 only when it was built with ICU; ICU itself is linked
// in any case, so the conversions go to it directly.
struct ConverterDeleter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterDeleter>;

// Gives null when ICU cannot supply the converter, so a caller has to test the result before using
// it.
Converter openGb18030()
{
    UErrorCode e = U_ZERO_ERROR;
    Converter c(ucnv_open("GB18030", &e));
    if (U_FAILURE(e))
        return nullptr;
    return c;
}

// Decodes, replacing each undecodable sequence with U+FFFD; clean tells
// whether there was none.
QString gbDecode(const QByteArray& bytes, bool* clean)
{
    *clean = true;
    Converter c = openGb18030();
    // Without a converter nothing can be decoded; reporting this as not clean makes decodeText
    // refuse the bytes instead of returning an empty text as good.
    if (!c) {
        *clean = false;
        return {};
    }
    UErrorCode e = U_ZERO_ERROR;
    // ICU would otherwise put in replacement characters by itself, and clean could not be told.
    // Stopping hands each bad sequence to the loop below.
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    // At most one UTF-16 unit per byte (a four-byte code gives two).
    QString out(bytes.size() + 1, Qt::Uninitialized);
    // QChar and UChar are both 16-bit units, so ICU writes straight into the string's buffer.
    UChar* target = reinterpret_cast<UChar*>(out.data());
    UChar* const targetStart = target;
    UChar* const targetEnd = target + out.size();
    const char* source = bytes.constData();
    const char* const sourceEnd = source + bytes.size();
    for (;;) {
        // ICU functions do nothing when the code passed in already holds a failure, so it is
        // cleared for each round.
        e = U_ZERO_ERROR;
        const char* before = source;
        // The flush argument is true because the whole input is at hand: a lead byte left alone at
        // the end is then reported as truncated and becomes one U+FFFD.
        ucnv_toUnicode(c.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &e);
        if (e == U_ILLEGAL_CHAR_FOUND || e == U_INVALID_CHAR_FOUND || e == U_TRUNCATED_CHAR_FOUND) {
            *clean = false;
            if (target < targetEnd)
                *target++ = 0xFFFD;
            // Drops what the converter remembers of the bad sequence, so that decoding starts
            // afresh at the next byte.
            ucnv_resetToUnicode(c.get());
            // Each round has to consume something, or the loop would meet the same byte forever.
            if (source == before)
                ++source; // the stop left the bad byte in place: step over it
            if (source >= sourceEnd)
                break;
            continue;
        }
        // Other failures end the decoding; what was converted so far is kept but marked as not
        // clean.
        if (U_FAILURE(e))
            *clean = false;
        break;
    }
    out.truncate(int(target - targetStart));
    return out;
}

// Only codes below 0x20 are ever refused; DEL (0x7F) and single surrogates pass.
bool isTextChar(QChar ch)
{
    const ushort u = ch.unicode();
    if (u >= 0x20)
        return true;
    // Blanks, line ends, form feed, the DOS end-of-file mark and escape
    // (printer codes in receipt texts).
    return u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v' || u == 0x1A || u == 0x1B;
}

bool startsWith(const QByteArray& b, const char* prefix, int n)
{
    return b.size() >= n && std::memcmp(b.constData(), prefix, size_t(n)) == 0;
}

} // namespace

// The byte order marks are tested first, then UTF-8, and GB18030 comes last because it would also
// accept many UTF-8 sequences, as other characters.
QString decodeText(const QByteArray& bytes, bool* ok, TextEncoding* detected)
{
    TextEncoding enc = TextEncoding::Utf8;
    QString text;
    bool good = true;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        enc = TextEncoding::Utf8Bom;
        // The mark is cut off by hand below; the flag keeps a second one as U+FEFF instead of
        // dropping it too.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        // The decoder converts during this assignment, so hasError() may be asked only afterwards.
        text = dec(bytes.mid(3));
        good = !dec.hasError();
    } else if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2)) {
        const bool le = bytes.at(0) == '\xFF';
        enc = le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        QStringDecoder dec(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::ConvertInitialBom);
        text = dec(bytes.mid(2));
        good = !dec.hasError();
    } else {
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = dec(bytes);
        // For example the bytes D6 D0 are no UTF-8, since D0 cannot continue D6, and are read
        // again as the GB18030 code of one Chinese character.
        if (dec.hasError()) {
            enc = TextEncoding::Gb18030;
            text = gbDecode(bytes, &good);
        }
    }
    // A clean conversion is not enough: UTF-16 without a mark often passes as UTF-8 and shows
    // itself by its NULs ("A" is 41 00).
    if (good)
        good = isText(text);
    if (ok)
        *ok = good;
    // Set even when the text is refused, so a caller must look at ok before relying on it.
    if (detected)
        *detected = enc;
    return good ? text : QString();
}

bool isText(QStringView text)
{
    for (QChar ch : text) {
        if (!isTextChar(ch))
            return false;
    }
    return true;
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return text.toUtf8();
    case TextEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        // The mark is needed for reading back, since decodeText recognises UTF-16 by nothing else.
        QStringEncoder enc(encoding == TextEncoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::WriteBom);
        return enc(text);
    }
    case TextEncoding::Gb18030: return toGb18030(text);
    }
    return text.toUtf8();
}

std::optional<QByteArray> readWholeFile(const QString& path, QString* error)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the file %1 cannot be opened").arg(path);
        return std::nullopt;
    }
    // Tested before reading, so that a huge file is not loaded just to be refused.
    if (f.size() > MaxFileBytes) {
        if (error)
            *error = fileTooLarge(path);
        return std::nullopt;
    }
    QByteArray bytes;
    if (!f.isSequential() && f.size() > 0) {
        bytes = f.readAll();
    } else {
        // A device that reports no size is read in pieces up to the limit.
        while (bytes.size() <= MaxFileBytes) {
            // Pieces are 1 MiB, so at most the limit plus one piece is held. The loop goes on at
            // exactly the limit, to find out whether more follows.
            const QByteArray piece = f.read(1 << 20);
            if (piece.isEmpty())
                break;
            bytes += piece;
        }
    }
    // An empty piece means the end or a failure; only the error state tells them apart.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("the file %1 cannot be read: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    if (bytes.size() > MaxFileBytes) {
        if (error)
            *error = fileTooLarge(path);
        return std::nullopt;
    }
    return bytes;
}

QString readTextFile(const QString& path, bool* ok, QString* error)
{
    if (ok)
        *ok = false;
    // An empty path skips resolvePath and is refused by readWholeFile, which fills in the error.
    const std::optional<QByteArray> bytes = readWholeFile(path.isEmpty() ? QString() : resolvePath(path), error);
    if (!bytes)
        return {};
    bool good = false;
    const QString text = decodeText(*bytes, &good);
    if (!good) {
        if (error)
            *error = QStringLiteral("the file %1 is no text").arg(path);
        return {};
    }
    // A second limit, counted in UTF-16 units of the decoded text rather than in bytes of the
    // file.
    if (text.size() > MaxTextLength) {
        if (error)
            *error = textTooLong(QStringLiteral("the text of the file %1").arg(path));
        return {};
    }
    if (ok)
        *ok = true;
    return text;
}

bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding)
{
    const QString target = resolvePath(path);
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    // QSaveFile would replace a read-only file by renaming over it.
    if (info.isDir() || (info.exists() && !info.isWritable()))
        return false;
    // The text goes to a temporary file that takes the target's place in commit(); until then the
    // old content stays, and a failed write leaves it as it was.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeText(text, encoding);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool appendLine(const QString& path, const QString& line)
{
    const QString target = resolvePath(path);
    if (target.isEmpty() || QFileInfo(target).isDir())
        return false;
    QFile f(target);
    TextEncoding enc = TextEncoding::Utf8;
    bool needsBreak = false;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray existing = f.readAll();
        f.close();
        bool isText = false;
        const QString text = decodeText(existing, &isText, &enc);
        // decodeText may have set another encoding for content it refused; such a file gets UTF-8
        // and no extra line break.
        if (!isText)
            enc = TextEncoding::Utf8;
        // Tested on the decoded text because the last byte of a UTF-16LE line feed is 0, not '\n'.
        needsBreak = isText && !text.isEmpty() && !text.endsWith(QLatin1Char('\n'));
    }
    QString add = line + QStringLiteral("\r\n");
    if (needsBreak)
        add.prepend(QStringLiteral("\r\n"));
    QByteArray bytes;
    switch (enc) {
    // These encoders write no byte order mark: the file has its own, and a second one would stand
    // in the middle of the text.
    case TextEncoding::Utf16LE: bytes = QStringEncoder(QStringEncoder::Utf16LE)(add); break;
    case TextEncoding::Utf16BE: bytes = QStringEncoder(QStringEncoder::Utf16BE)(add); break;
    case TextEncoding::Gb18030: bytes = toGb18030(add); break;
    default: bytes = add.toUtf8();
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Flushing here brings a failure of the buffered write into the result.
    return f.write(bytes) == bytes.size() && f.flush();
}

// Empty input, a missing converter and a failed conversion all give empty bytes.
QByteArray toGb18030(const QString& text)
{
    if (text.isEmpty())
        return {};
    Converter c = openGb18030();
    if (!c)
        return {};
    // A UTF-16 unit never takes more than four bytes.
    QByteArray out(text.size() * 4 + 4, Qt::Uninitialized);
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c.get(), out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()), &e);
    if (U_FAILURE(e))
        return {};
    // n does not count the terminating zero that ICU adds when there is room.
    out.truncate(n);
    return out;
}

// Keeps the text with its replacements even when ok is false, and lets control characters through,
// unlike decodeText.
QString fromGb18030(const QByteArray& bytes, bool* ok)
{
    bool clean = true;
    QString s = gbDecode(bytes, &clean);
    if (ok)
        *ok = clean;
    return s;
}

QByteArray gbKey(const QString& text) { return toGb18030(text); }

std::vector<QByteArray> gbKeys(const std::vector<QStringView>& texts)
{
    std::vector<QByteArray> keys(texts.size());
    // Opened at the first text that is not plain ASCII, so a list of ASCII texts needs no
    // converter.
    Converter c;
    for (size_t i = 0; i < texts.size(); ++i) {
        const QStringView t = texts[i];
        if (t.isEmpty())
            continue;
        // ASCII is its own code.
        if (std::all_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() < 0x80; })) {
            keys[i] = t.toLatin1();
            continue;
        }
        // All keys go back empty, the ASCII ones too, which is what gbKey gives for each text when
        // there is no converter.
        if (!c && !(c = openGb18030()))
            return std::vector<QByteArray>(texts.size());
        QByteArray out(t.size() * 4 + 4, Qt::Uninitialized);
        UErrorCode e = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(c.get(), out.data(), int32_t(out.size()),
                                          reinterpret_cast<const UChar*>(t.utf16()), int32_t(t.size()), &e);
        if (U_FAILURE(e))
            continue;
        out.truncate(n);
        keys[i] = std::move(out);
    }
    return keys;
}

// memcmp compares unsigned bytes, and its result is brought to -1 or 1. When one key begins the
// other, the shorter sorts first: "AB" comes before "ABC".
int gb2312Compare(const QString& a, const QString& b)
{
    const QByteArray ka = gbKey(a);
    const QByteArray kb = gbKey(b);
    const qsizetype n = qMin(ka.size(), kb.size());
    const int c = n ? std::memcmp(ka.constData(), kb.constData(), size_t(n)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (ka.size() == kb.size())
        return 0;
    return ka.size() < kb.size() ? -1 : 1;
}

} // namespace rt
