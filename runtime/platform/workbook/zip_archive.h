#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace rt {

// Reads the members of a zip archive held in memory (an .xlsx file is one).
// Our own reader on zlib: the zip library that ships with the Qt bindings
// exports the same minizip symbols that the .xlsx writer calls, and in one
// process the writer would end up in the reader's copy and crash.
class ZipArchive {
public:
    // False when the bytes hold no readable central directory.
    bool open(const QByteArray& bytes);
    // The member's bytes; false when it is missing, damaged, stored with a
    // method other than store or deflate, or larger than maxSize.
    bool read(const QString& name, QByteArray* out, qint64 maxSize) const;
    QStringList names() const;

private:
    struct Entry {
        QString name;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray m_bytes;
    QVector<Entry> m_entries;
};

} // namespace rt
