// The long reads a server's statements make, learnt across processes: a text
// whose reader took more than its cursor's first batch is read by COPY from
// then on, and the program folder keeps which texts those were, so that a
// later start's first read of one is a COPY too.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QString>

namespace rt {

class LongReads {
public:
    // Where they are kept ("": in the process only); the file is read at the
    // first question after it was set.
    static void setFile(const QString& path);
    // key: the server, database and statement text.
    static bool learnt(const QByteArray& key);
    static void learn(const QByteArray& key);
    // What the reader's rows of a long read took when last read with these
    // values, bytes (0: not known, or read last with others), kept beside
    // it.
    static qint64 rowBytes(const QByteArray& key, const QByteArray& values);
    static void learnRowBytes(const QByteArray& key, const QByteArray& values, qint64 bytes);
    // Makes a slice of the memory of rows to come ready (toward bytes in
    // all, what is ready already counted) while a long read waits for its
    // first rows; false once that much is ready. Set by the row store; null
    // until then.
    using Readier = bool (*)(qint64 bytes);
    static void setReadier(Readier readier);
    static Readier readier();
    // What the process read of the file, let go: as a new process.
    static void reload();
};

} // namespace rt
