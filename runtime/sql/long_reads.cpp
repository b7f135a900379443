#include "runtime/sql/long_reads.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSaveFile>
#include <QSet>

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
};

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
    const QJsonArray reads = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("reads")).toArray();
    for (const QJsonValue& r : reads) {
        const QByteArray d = r.toString().toLatin1();
        if (d.size() != 64 || l.keys.contains(d) || l.order.size() >= kKept)
            continue;
        l.order.append(d);
        l.keys.insert(d);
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
    for (const QByteArray& d : l.order)
        reads << QString::fromLatin1(d);
    QSaveFile f(l.file);
    // Not kept, the next process learns again: no read fails for it.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("reads"), reads}}).toJson(QJsonDocument::Compact));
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
    if (l.order.size() >= kKept)
        l.keys.remove(l.order.takeFirst());
    l.order.append(d);
    l.keys.insert(d);
    save(l);
}

void LongReads::reload()
{
    Learnt& l = store();
    const std::lock_guard<std::mutex> hold(l.lock);
    l.loaded = false;
    l.order.clear();
    l.keys.clear();
}

} // namespace rt
