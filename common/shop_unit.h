#pragma once

#include "common/later_steps.h"
#include "common/shop_scope.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace rt {
class RowWriter;
}

// One unit of a shop's work, in few round trips while it holds the shop's
// lock (every other till of the shop waits through them):
//   - its reads: all it decides on, the keys it takes, the hour of clock
//     codes it may write and the columns of the tables it writes rows of,
//     asked for, then sent together with the trip that takes the lock
//     (read, keys, clockCodes, writes, send);
//   - its rules, decided on those answers (refuse);
//   - its writes, queued with their guards and sent with the commit (later,
//     insertLater, queued), each with the text its failure or refusal says;
//   - its outcome, told once after it: refused (refusal) or failed (failure,
//     the step that failed).
// A read that needs another's answer is a second send: three trips in all.
// A document's save is such a unit (bizcore::DocumentStore): its steps name
// their failures, and the store words them.
//
//   brix::ShopUnit unit;
//   if (!unit.run([&](brix::ShopUnit& u) { ...; return true; }))
//       message = unit.refused() ? unit.refusal() : unit.failure() + why;
namespace brix {

// Codes made from the clock ("yyyyMMddhhmmss"), which a unit reads a window
// of at once: the codes of the hour of seconds from at that each table's
// column (table, column) holds in the shop, one read each.
using ClockColumns = QList<std::pair<QString, QString>>;
QList<rt::Transaction::Query> clockCodeReads(const ShopScope& shop, const ClockColumns& columns, const QDateTime& at);
// The first second of that hour ("yyyyMMddhhmmss" + tail) that none of the
// answers holds, nor taken, compared without case.
std::optional<QString> freeClockCode(const QDateTime& at, const QList<rt::RowSet>& answers,
                                     const QSet<QString>& taken = {}, const QString& tail = {});
// The first free second from the hour firstHour hours after at (by default
// the one after the hour read, all its seconds taken), an hour a round
// trip; "" when a read fails.
QString laterClockCode(rt::Transaction& t, const ShopScope& shop, const ClockColumns& columns, const QDateTime& at,
                       const QSet<QString>& taken = {}, const QString& tail = {}, int firstHour = 1);

class ShopUnit;

// What the parts of a unit hand over to be written once, before its commit
// (the rebuild of what they moved, their journal and log rows, the checks
// decided on what the rebuild locks): kept by the outermost unit, made by
// the first part that hands it something, afresh for each attempt.
class UnitCollector {
public:
    virtual ~UnitCollector() = default;
    // After the work, before the writes kept for the commit are queued:
    // false loses the unit (its refusal or failure said through it).
    virtual bool write(ShopUnit& unit) = 0;
};

class ShopUnit {
public:
    explicit ShopUnit(rt::Transaction& t = rt::sqlca());
    ShopUnit(rt::Transaction& t, const ShopScope& shop);
    ShopUnit(const ShopUnit&) = delete;
    ShopUnit& operator=(const ShopUnit&) = delete;

    rt::Transaction& t() const { return m_t; }
    const ShopScope& shop() const { return m_shop; }

    // work in a unit of work of its own (rt::UnitOfWork::run, its retries
    // each afresh), or in the caller's open one; true when it committed.
    bool run(const std::function<bool(ShopUnit&)>& work, int attempts = 3);

    // ---- reads
    // sql's %1 takes the shop's condition (of alias), its value bound after
    // params. The index of its answer.
    int read(const QString& sql, QList<rt::Value> params, const QString& alias = {});
    int read(const rt::Transaction::Query& q);
    // count consecutive new keys of the table's IID, taken with the reads.
    void keys(const QString& table, int count = 1);
    // Tables the unit writes rows of (rt::RowWriter): their columns read
    // with the reads where this connection has not read them.
    void writes(const QStringList& tables);
    // The codes ("yyyyMMddhhmmss") table.column holds in the shop in the
    // hour of seconds from at: the index for clockCode().
    int clockCodes(const QString& table, const QString& column, const QDateTime& at);
    int clockCodes(const ClockColumns& columns, const QDateTime& at);
    // Sends what was asked since the last send. False when a read failed:
    // the status says why.
    bool send();
    const rt::RowSet& answer(int at) const;
    // The answer's first row (empty when it has none).
    QList<rt::Value> first(int at) const;
    // The next of the keys taken of the table; 0 when none is left.
    qint64 key(const QString& table);
    // The first second of the read hour no row holds (nor one given before
    // by this unit), moved on an hour a round trip where all are taken;
    // "" when such a read fails.
    QString clockCode(int at);

    // ---- rules
    // What the unit says when what follows fails (its reason added by the
    // caller); the first is given to run's caller when nothing was said.
    // number: the step's, where the caller numbers them; says: the failure's
    // own text where the caller words its steps' failures from their names.
    void failing(const QString& text, int number = 0, const QString& says = {})
    {
        m_failing = text;
        m_failingNumber = number;
        m_failingSays = says;
    }
    // The unit's refusal: nothing is stored; false.
    bool refuse(const QString& text);

    // ---- writes
    // A unit run inside another's (a document deleted within a list's unit)
    // is part of the outermost: its steps take their ids in that unit's one
    // space, and its writes wait there where the outermost keeps them.
    // keepWrites: on a server, later()'s writes are kept until sendWrites()
    // or the commit, so that the reads sent ahead for the documents still to
    // come stay answered (any write lets them go); a writer's own statements
    // (queued(), insertLater, updateLater) send the kept ones first.
    void keepWrites();
    // The kept writes queued now, in their order; false when one failed at
    // once (the unit's outcome says which).
    bool sendWrites();
    // A write with the commit; %1 takes the shop's condition, bound after
    // params. expectRows >= 0: it must change that many rows, else the unit
    // is refused with refusal (rt::Transaction::rowsRefusedText() when "").
    // Its failure says the failing() text given now. False when it failed
    // at once (a file runs it then). refusalNow: what the refusal says
    // instead, asked when it is told, after the rollback ("" from it: refusal).
    bool later(const QString& sql, QList<rt::Value> params, int expectRows = -1, const QString& refusal = {},
               const std::function<QString()>& refusalNow = {});
    // A row inserted with the commit, in the shop.
    bool insertLater(rt::RowWriter& row);
    // The ids of count statements a writer queues itself with the commit
    // (rt::RowWriter::setLater, rt::Transaction::executeLater), under the
    // failing() text given now; the first. rows: the k-th fails as
    // "text k" (a document's lines).
    int queued(int count = 1, bool rows = false);
    // The writer's update (its conditions the caller's, the shop's among
    // them) with the commit; expectRows and refusal as later's.
    bool updateLater(rt::RowWriter& row, int expectRows = -1, const QString& refusal = {});

    // ---- what its parts hand over
    // The outermost unit's collector, made here on first use; a unit has
    // one kind of collector.
    template <class T> T& collector()
    {
        ShopUnit& o = outermost();
        if (!o.m_collector)
            o.m_collector = std::make_unique<T>();
        return static_cast<T&>(*o.m_collector);
    }
    // Run inside another unit (a document deleted within a list's): its
    // commit and outcome are that unit's.
    bool isPart() const { return m_outer != nullptr; }

    // ---- after run
    // Everything went with the commit (the work, the collected and kept
    // writes) and the connection went before its answer came: whether the
    // unit is stored is not known. The one test of a lost answer; whether it
    // was stored stays each kind's question.
    bool answerLost() const { return m_answerLost; }
    // The work and its collected writes ran through: what failed after was
    // the commit (or a write queued with it).
    bool commitSent() const { return m_commitSent; }
    bool refused() const { return !m_refusal.isEmpty(); }
    QString refusal() const;
    // The text of what failed (without the database's reason).
    QString failure() const { return m_failure; }
    int failureNumber() const { return m_failureNumber; }
    // Whether a queued write failed or was refused (not the work itself),
    // its failing() text ("line 3" for a row's), and its own text.
    bool stepFailed() const { return m_stepFailed; }
    QString failedStep() const { return m_failedStep; }
    QString failureSays() const { return m_failureSays; }

private:
    void reset();
    int step(bool guarded = false, const QString& refusal = {}, const std::function<QString()>& refusalNow = {},
             int count = 1, bool rows = false);
    // Which step failed, and its refusal or failure text, from the first that did.
    void noteFailedStep(int failedStep);
    ShopUnit& outermost() { return m_outer ? *m_outer : *this; }
    LaterSteps& steps() { return outermost().m_steps; }

    rt::Transaction& m_t;
    ShopScope m_shop;
    QList<rt::Transaction::Query> m_asked;
    QList<std::pair<QString, int>> m_wantKeys;
    QStringList m_wantColumns;
    struct Window {
        ClockColumns columns;
        QDateTime at;
    };
    QHash<int, Window> m_windows;
    QSet<QString> m_given;
    QList<rt::RowSet> m_answers;
    QHash<QString, std::pair<qint64, int>> m_keys; // next key, keys left
    LaterSteps m_steps;
    ShopUnit* m_outer = nullptr; // the outermost unit this one runs within
    struct Kept {
        rt::Transaction::Query q;
        int id, expectRows;
    };
    bool m_keep = false;
    QList<Kept> m_kept;
    QString m_failing, m_failingSays, m_refusal, m_failure, m_failedStep, m_failureSays;
    std::function<QString()> m_refusalNow;
    mutable std::optional<QString> m_refusalTold;
    int m_failingNumber = 0, m_failureNumber = 0;
    bool m_stepFailed = false;
    std::unique_ptr<UnitCollector> m_collector;
    bool m_answerLost = false, m_commitSent = false;
};

} // namespace brix
