#include "runtime/sql/long_reads.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSaveFile>
#include <QSet>

#include <QHash>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace rt {

namespace {

// Texts kept: the reports and lists of a desk that read a year, not every
// statement that once ran past a batch.
constexpr qsizetype kKept = 256;
// The values a text's rows are kept for: a report read for the year and for
// the day it opens on.
constexpr qsizetype kValuesKept = 4;

struct Learnt {
    std::mutex lock;
    QString file;
    bool loaded = false;
    QList<QByteArray> order; // oldest first
    QSet<QByteArray> keys;
    struct Held {
        QByteArray values; // their digest
        qint64 bytes = 0;
    };
    // Of the kept texts: the latest reads' with values of their own, the
    // latest first.
    QHash<QByteArray, QList<Held>> rowBytes;
};

std::atomic<LongReads::Readier> g_readier{nullptr};

Learnt& store()
{
    static Learnt l;
    return l;
}

// The file names a text by its digest: a statement's text stays out of the
// folder, and any change of it (or of its server) is another read.
QByteArray digest(const QByteArray& key) { return QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex(); }

// What the file holds added to what the process knows.
void merge(Learnt& l)
{
    if (l.file.isEmpty())
        return;
    QFile f(l.file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // A damaged file teaches nothing: each long read learns afresh.
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonArray reads = root.value(QStringLiteral("reads")).toArray();
    const QJsonObject sizes = root.value(QStringLiteral("rows")).toObject();
    for (const QJsonValue& r : reads) {
        const QByteArray d = r.toString().toLatin1();
        if (d.size() != 64 || l.keys.contains(d) || l.order.size() >= kKept)
            continue;
        l.order.append(d);
        l.keys.insert(d);
        QList<Learnt::Held> held;
        const QJsonArray pairs = sizes.value(QString::fromLatin1(d)).toArray();
        for (qsizetype i = 0; i + 1 < pairs.size() && held.size() < kValuesKept; i += 2)
            if (const qint64 bytes = qint64(pairs.at(i + 1).toDouble());
                bytes > 0 && pairs.at(i).toString().size() == 64)
                held.append({pairs.at(i).toString().toLatin1(), bytes});
        if (!held.isEmpty())
            l.rowBytes.insert(d, held);
    }
}

void load(Learnt& l)
{
    if (l.loaded)
        return;
    l.loaded = true;
    merge(l);
}

void save(const Learnt& l)
{
    if (l.file.isEmpty())
        return;
    QJsonArray reads;
    QJsonObject sizes;
    for (const QByteArray& d : l.order) {
        reads << QString::fromLatin1(d);
        QJsonArray pairs;
        for (const Learnt::Held& h : l.rowBytes.value(d))
            pairs << QString::fromLatin1(h.values) << double(h.bytes);
        if (!pairs.isEmpty())
            sizes.insert(QString::fromLatin1(d), pairs);
    }
    QSaveFile f(l.file);
    // Not kept, the next process learns again: no read fails for it.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("reads"), reads}, {QStringLiteral("rows"), sizes}})
                    .toJson(QJsonDocument::Compact));
        f.commit();
    }
}

} // namespace

void LongReads::setFile(const QString& path)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    if (l.file == path)
        return;
    l.file = path;
    l.loaded = false;
    l.order.clear();
    l.keys.clear();
}

bool LongReads::learnt(const QByteArray& key)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    load(l);
    return !l.keys.isEmpty() && l.keys.contains(digest(key));
}

void LongReads::learn(const QByteArray& key)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    load(l);
    const QByteArray d = digest(key);
    if (l.keys.contains(d))
        return;
    // Another process on the folder may have learnt others meanwhile: the
    // file keeps theirs too.
    merge(l);
    if (l.keys.contains(d))
        return;
    if (l.order.size() >= kKept) {
        l.keys.remove(l.order.first());
        l.rowBytes.remove(l.order.takeFirst());
    }
    l.order.append(d);
    l.keys.insert(d);
    save(l);
}

qint64 LongReads::rowBytes(const QByteArray& key, const QByteArray& values)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    load(l);
    const QByteArray v = digest(values);
    for (const Learnt::Held& h : l.rowBytes.value(digest(key)))
        if (h.values == v)
            return h.bytes;
    return 0;
}

void LongReads::learnRowBytes(const QByteArray& key, const QByteArray& values, qint64 bytes)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    load(l);
    const QByteArray d = digest(key);
    if (bytes <= 0 || !l.keys.contains(d))
        return;
    // Written again only for values not kept or bytes that moved by more
    // than an eighth: a list read again as it grows does not rewrite the
    // folder's file each time.
    QList<Learnt::Held>& held = l.rowBytes[d];
    const QByteArray v = digest(values);
    qint64 was = 0;
    for (qsizetype i = 0; i < held.size(); ++i)
        if (held.at(i).values == v) {
            was = held.takeAt(i).bytes;
            break;
        }
    held.prepend({v, bytes});
    if (held.size() > kValuesKept)
        held.removeLast();
    if (was > 0 && std::abs(bytes - was) <= was / 8)
        return;
    merge(l);
    save(l);
}

void LongReads::setReadier(Readier readier) { g_readier.store(readier); }

LongReads::Readier LongReads::readier() { return g_readier.load(); }

void LongReads::reload()
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    l.loaded = false;
    l.order.clear();
    l.keys.clear();
    l.rowBytes.clear();
}

} // namespace rt
