#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace rt {

enum class TextEncoding {
    Utf8, // without BOM: what the system writes unless told otherwise
    Utf8Bom,
    Utf16LE, // with BOM, so that readers can tell it
    Utf16BE, // with BOM
    Gb18030, // legacy files of Windows installations (GBK is its two-byte part)
};

// Decodes the bytes of a text file: a BOM decides (UTF-8, UTF-16 LE/BE);
// without one, valid UTF-8 is UTF-8 and anything else is GB18030. Bytes that
// are no text (NUL, control characters other than blanks and line ends,
// invalid GB18030) give ok = false and "". detected, when given, receives the
// encoding found (Utf8 for empty input).
QString decodeText(const QByteArray& bytes, bool* ok = nullptr, TextEncoding* detected = nullptr);
QByteArray encodeText(const QString& text, TextEncoding encoding);
// Whether every character is one decodeText accepts in a text file.
bool isText(QStringView text);

// The whole file, decoded as decodeText does; a missing or unreadable file
// gives ok = false and "" (the reason in *error). Line ends are returned as they are in the file.
// Paths go through resolvePath().
QString readTextFile(const QString& path, bool* ok = nullptr, QString* error = nullptr);
// The bytes of a file (the path as it is, not resolved); nullopt when it is
// missing, unreadable or larger than MaxFileBytes (runtime/core/limits.h),
// with the reason in *error. Devices that never end are cut at the limit
// and refused like a large file.
std::optional<QByteArray> readWholeFile(const QString& path, QString* error = nullptr);
// Replaces the file (atomically) with the text; the folder must exist.
bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding = TextEncoding::Utf8);
// Appends the line and a line end, creating the file when it is missing.
// Line ends are CR LF: logs, held sales and settings text files are shared
// with Windows installations, whose runtime wrote CR LF in line mode. The
// line is written in the encoding the file already has (so a legacy GB18030
// file does not become a mix), UTF-8 for a new file; when the file does not
// end with a line end, one is added first so the new line stays a line.
bool appendLine(const QString& path, const QString& line);

QByteArray toGb18030(const QString& text);
// Undecodable bytes become U+FFFD; ok tells whether there were any.
QString fromGb18030(const QByteArray& bytes, bool* ok = nullptr);

// Sort key in GB2312 code order (the order of the Windows code page 936: the
// first-level characters by pinyin, ASCII below every Chinese character);
// characters outside GB2312 take their GB18030 codes.
QByteArray gbKey(const QString& text);
// gbKey of each text, through one converter: what a sort of many keys wants.
std::vector<QByteArray> gbKeys(const std::vector<QStringView>& texts);
// -1, 0 or 1 comparing gbKey(a) with gbKey(b) byte by byte.
int gb2312Compare(const QString& a, const QString& b);

} // namespace rt
