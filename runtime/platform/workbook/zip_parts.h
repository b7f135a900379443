#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <zlib.h>

namespace rt::zip {

// Larger parts are refused as a damaged file.
constexpr qint64 kMaxPart = 256ll * 1024 * 1024;

// The parts of a .xlsx file: a zip archive read from memory with zlib (the
// archive library the spreadsheet writer brings would otherwise be shadowed
// by a second one in the same process).
class ZipParts {
public:
    explicit ZipParts(const QByteArray& bytes) : m_data(bytes) { m_ok = readDirectory(); }
    bool ok() const { return m_ok; }
    // The parts' names as stored, in the directory's order.
    QStringList names() const { return m_names; }

    bool read(const QString& name, QByteArray* out) const
    {
        const auto it = m_entries.constFind(name.toLower());
        if (it == m_entries.constEnd())
            return false;
        const Entry& e = *it;
        if (e.uncompressed > kMaxPart || e.localOffset + 30 > qint64(m_data.size()))
            return false;
        const uchar* p = reinterpret_cast<const uchar*>(m_data.constData()) + e.localOffset;
        if (u32(p) != 0x04034b50)
            return false;
        const qint64 start = e.localOffset + 30 + u16(p + 26) + u16(p + 28);
        if (start < 0 || start + e.compressed > qint64(m_data.size()))
            return false;
        const char* src = m_data.constData() + start;
        if (e.method == 0) {
            if (e.compressed != e.uncompressed)
                return false;
            *out = QByteArray(src, qsizetype(e.compressed));
            return true;
        }
        if (e.method != 8)
            return false;
        out->resize(qsizetype(e.uncompressed));
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
        z.avail_in = uInt(e.compressed);
        z.next_out = reinterpret_cast<Bytef*>(out->data());
        z.avail_out = uInt(out->size());
        const int rc = inflate(&z, Z_FINISH);
        const bool done = rc == Z_STREAM_END && z.total_out == uLong(e.uncompressed);
        inflateEnd(&z);
        return done;
    }

private:
    struct Entry {
        int method = 0;
        qint64 compressed = 0;
        qint64 uncompressed = 0;
        qint64 localOffset = 0;
    };
    static quint16 u16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
    static quint32 u32(const uchar* p)
    {
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }

    bool readDirectory()
    {
        const qsizetype n = m_data.size();
        if (n < 22)
            return false;
        const uchar* base = reinterpret_cast<const uchar*>(m_data.constData());
        // The end record, searched back over a comment of at most 64 KiB.
        qsizetype eocd = -1;
        for (qsizetype i = n - 22; i >= 0 && i >= n - 22 - 65535; --i)
            if (u32(base + i) == 0x06054b50) {
                eocd = i;
                break;
            }
        if (eocd < 0)
            return false;
        const quint16 count = u16(base + eocd + 10);
        qint64 pos = u32(base + eocd + 16);
        for (quint16 k = 0; k < count; ++k) {
            if (pos < 0 || pos + 46 > n || u32(base + pos) != 0x02014b50)
                return false;
            const uchar* c = base + pos;
            Entry e;
            e.method = u16(c + 10);
            e.compressed = u32(c + 20);
            e.uncompressed = u32(c + 24);
            const int nameLen = u16(c + 28), extraLen = u16(c + 30), commentLen = u16(c + 32);
            e.localOffset = u32(c + 42);
            if (pos + 46 + nameLen > n)
                return false;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(c + 46), nameLen).toLower();
            m_entries.insert(name, e);
            m_names << QString::fromUtf8(reinterpret_cast<const char*>(c + 46), nameLen);
            pos += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }

    const QByteArray& m_data;
    QStringList m_names; // as stored, in directory order
    QHash<QString, Entry> m_entries;
    bool m_ok = false;
};

// A zip archive of the given parts, each stored as it is (no compression),
// in the given order.
QByteArray write(const QList<QPair<QString, QByteArray>>& parts);

} // namespace rt::zip
