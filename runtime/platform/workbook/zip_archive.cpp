/*
 * Reads zip archives held in memory. open finds the end record, then walks the central directory
 * into m_entries; read looks a name up there, goes to its local header and unpacks the data.
 * Entries hold offsets into m_bytes, so both have to come from the same open.
 */
#include "runtime/platform/workbook/zip_archive.h"

#include <QStringList>

#include <zlib.h>

namespace rt {

namespace {

// Little-endian: bytes 50 4B give 0x4B50. Callers check the range first.
quint16 u16(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const QByteArray& b, qint64 at)
{
    // Unsigned bytes avoid sign extension, and widening before the shift keeps a high top byte
    // from overflowing int.
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
// Fixed parts of the records; names, extra fields and comments follow them.
constexpr qint64 kEndSize = 22;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;

} // namespace

bool ZipArchive::open(const QByteArray& bytes)
{
    m_bytes = bytes;
    m_entries.clear();
    const qint64 n = bytes.size();
    if (n < kEndSize)
        return false;
    // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
    qint64 end = -1;
    // Searches from the back. The comment length must lead exactly to the end of the data, so a
    // signature inside a comment does not match by itself. With 1000 bytes and no comment, 978 +
    // 22 + 0 = 1000.
    for (qint64 at = n - kEndSize; at >= 0 && at >= n - kEndSize - 0xFFFF; --at) {
        if (u32(bytes, at) == kEndSignature && at + kEndSize + u16(bytes, at + 20) == n) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const quint16 count = u16(bytes, end + 10);
    const qint64 dirSize = u32(bytes, end + 12);
    qint64 at = u32(bytes, end + 16);
    // 64-bit sums of the 32-bit fields cannot wrap round this check.
    if (at + dirSize > end)
        return false;
    for (quint16 i = 0; i < count; ++i) {
        if (at + kCentralSize > end || u32(bytes, at) != kCentralSignature)
            return false;
        Entry e;
        e.method = u16(bytes, at + 10);
        e.crc = u32(bytes, at + 16);
        e.compressedSize = u32(bytes, at + 20);
        e.size = u32(bytes, at + 24);
        const qint64 nameLen = u16(bytes, at + 28);
        const qint64 extraLen = u16(bytes, at + 30);
        const qint64 commentLen = u16(bytes, at + 32);
        e.localOffset = u32(bytes, at + 42);
        if (at + kCentralSize + nameLen > end)
            return false;
        e.name = QString::fromUtf8(bytes.constData() + at + kCentralSize, int(nameLen));
        m_entries.push_back(e);
        at += kCentralSize + nameLen + extraLen + commentLen;
    }
    return true;
}

QStringList ZipArchive::names() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.name;
    return out;
}

bool ZipArchive::read(const QString& name, QByteArray* out, qint64 maxSize) const
{
    out->clear();
    const Entry* found = nullptr;
    for (const Entry& e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            found = &e;
            break;
        }
    }
    // The declared size is checked before memory is taken for it.
    if (!found || found->size > maxSize)
        return false;
    const qint64 local = found->localOffset;
    if (local + kLocalSize > m_bytes.size() || u32(m_bytes, local) != kLocalSignature)
        return false;
    // Name and extra lengths come from the local header, as its extra field may differ from the
    // directory's.
    const qint64 data = local + kLocalSize + u16(m_bytes, local + 26) + u16(m_bytes, local + 28);
    if (data + qint64(found->compressedSize) > m_bytes.size())
        return false;
    const char* src = m_bytes.constData() + data;
    if (found->method == 0) {
        if (found->compressedSize != found->size)
            return false;
        *out = QByteArray(src, int(found->size));
    } else if (found->method == 8) {
        out->resize(qsizetype(found->size));
        z_stream s{};
        // Negative window bits mean raw deflate without a zlib header, as zip stores it.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            return false;
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
        s.avail_in = found->compressedSize;
        s.next_out = reinterpret_cast<Bytef*>(out->data());
        s.avail_out = found->size;
        // One call must finish the stream within the declared size; longer data does not reach
        // Z_STREAM_END.
        const int rc = inflate(&s, Z_FINISH);
        const bool whole = rc == Z_STREAM_END && s.total_out == found->size;
        inflateEnd(&s);
        if (!whole) {
            out->clear();
            return false;
        }
    } else {
        return false;
    }
    // Covers stored and deflated entries alike.
    if (crc32(0L, reinterpret_cast<const Bytef*>(out->constData()), uInt(out->size())) != found->crc) {
        out->clear();
        return false;
    }
    return true;
}

} // namespace rt
