/*
 * Builds a zip archive in memory in one pass over the parts. Each part's local header and bytes go
 * straight to the output, while its directory record gathers in a second buffer that is appended
 * at the end, followed by the closing record that tells where the directory starts.
 */
#include "runtime/platform/workbook/zip_parts.h"

namespace rt::zip {

namespace {

// Low byte first, as zip wants on any host: 0x0800 is written as 00 08.
void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

} // namespace

QByteArray write(const QList<QPair<QString, QByteArray>>& parts)
{
    QByteArray out, directory;
    for (const auto& [name, data] : parts) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the header is appended: the directory must point at the header, from which
        // ZipParts::read works out where the data starts.
        const quint32 offset = quint32(out.size());
        // Local header: version 2.0, UTF-8 names, stored, no time.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(n.size()));
        put16(out, 0);
        out.append(n);
        out.append(data);

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(n.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.append(n);
    }
    // Must be read before the directory is appended, as readDirectory starts there.
    const quint32 dirOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(parts.size()));
    put16(out, quint16(parts.size()));
    put32(out, quint32(directory.size()));
    put32(out, dirOffset);
    put16(out, 0);
    return out;
}

} // namespace rt::zip
