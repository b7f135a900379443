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

struct Learnt {
    std::mutex lock;
    QString file;
    bool loaded = false;
    QList<QByteArray> order; // oldest first
    QSet<QByteArray> keys;
    QHash<QByteArray, qint64> rowBytes; // of the kept ones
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
        if (const qint64 bytes = qint64(sizes.value(QString::fromLatin1(d)).toDouble()); bytes > 0)
            l.rowBytes.insert(d, bytes);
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
        if (const qint64 bytes = l.rowBytes.value(d); bytes > 0)
            sizes.insert(QString::fromLatin1(d), double(bytes));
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

qint64 LongReads::rowBytes(const QByteArray& key)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    load(l);
    return l.rowBytes.value(digest(key));
}

void LongReads::learnRowBytes(const QByteArray& key, qint64 bytes)
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    load(l);
    const QByteArray d = digest(key);
    if (bytes <= 0 || !l.keys.contains(d))
        return;
    // Written again only when it moved by more than an eighth: a list read
    // again as it grows does not rewrite the folder's file each time.
    const qint64 was = l.rowBytes.value(d);
    l.rowBytes.insert(d, bytes);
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
