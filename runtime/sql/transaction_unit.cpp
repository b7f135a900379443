// Units of work, the lock's budget, the wait signal and the global transaction.

#include "runtime/sql/transaction_p.h"

namespace rt {

// ---------------------------------------------------------------- UnitOfWork

UnitOfWork::UnitOfWork(Transaction& t) : m_t(t)
{
    Transaction::Private& p = *m_t.d;
    if (p.unitDepth++ > 0)
        return;
    p.failedStep = 0;
    p.unitFailed = false;
    p.unitFailure.clear();
    p.unitFailureCode = 0;
    p.unitLost = false;
    p.unitWrote = false;
    p.unitBegun = false;
    if (!p.ensureOpen())
        return;
    // Work left pending before the unit already holds the write lock and
    // becomes part of the unit.
    if (!p.engine->inTransaction() && !p.engine->beginWrite()) {
        // Nothing is lost when the connection turns out broken before the
        // unit has done anything: open it again and begin once more.
        const bool retry = p.server && p.wanted && !p.connected() && !p.lostPending
            && p.engine->error().dbCode == sqlengine::kCodeLost;
        if (!retry) {
            p.fail(p.engine->error());
            return;
        }
        if (!p.reopen())
            return;
        if (!p.engine->beginWrite()) {
            p.fail(p.engine->error());
            return;
        }
    }
    p.unitBegun = true;
    p.ok();
}

UnitOfWork::~UnitOfWork()
{
    if (!m_done) {
        Transaction::Private& p = *m_t.d;
        if (!p.unitFailed) {
            p.unitFailed = true;
            p.unitFailure = QStringLiteral("The unit of work ended without commit");
        }
        // An inner unit's failure fails the outer one too: undo at once.
        if (p.connected() && p.engine->inTransaction())
            p.engine->rollback();
    }
    Transaction::Private& p = *m_t.d;
    if (--p.unitDepth == 0) {
        p.unitFailed = false;
        p.unitFailure.clear();
        p.unitFailureCode = 0;
        p.unitLost = false;
        p.unitWrote = false;
        p.unitBegun = false;
    }
}

bool UnitOfWork::commit()
{
    Transaction::Private& p = *m_t.d;
    if (m_done)
        return !p.unitFailed;
    m_done = true;
    if (p.unitFailed) {
        if (p.connected() && p.engine->inTransaction())
            p.engine->rollback();
        // The engine's code of the failure that lost the unit, so that its
        // owner can tell a busy database from a refused change.
        const QString why = p.unitFailure;
        p.code = -1;
        p.dbCode = p.unitFailureCode;
        p.errText = why;
        p.nRows = 0;
        return false;
    }
    if (p.unitDepth > 1) {
        p.ok();
        return true;
    }
    if (!p.connected()) {
        p.failNotConnected();
        return false;
    }
    if (p.engine->inTransaction() && !m_t.engineCommit()) {
        const sqlengine::ErrorInfo e = inOwnWords(p.engine->error());
        p.failedStep = p.engine->failedStep();
        p.engine->rollback();
        p.unitFailed = true;
        p.unitFailure = e.text;
        p.unitFailureCode = e.dbCode;
        p.code = -1;
        p.dbCode = e.dbCode;
        p.errText = e.text;
        p.nRows = 0;
        return false;
    }
    p.ok();
    return true;
}

bool UnitOfWork::failed() const { return m_t.d->unitFailed; }

namespace {

// After a unit met a key its shop's own rows hold: the shop's counters past
// them. A database made before the shops' counters has no such function:
// the next attempt then takes the next keys, as it did.
void passShopKeys(Transaction& t)
{
    QList<Value> row;
    if (t.selectInto(QStringLiteral("SELECT rt_pass_keys()"), {}, row) == 0)
        t.commit();
    else
        t.rollback();
}

} // namespace

bool UnitOfWork::run(Transaction& t, const std::function<bool()>& work, int attempts)
{
    Transaction::Private& p = *t.d;
    // Work pending before the unit would be lost with a rolled back attempt.
    const bool owner = p.unitDepth == 0 && !(p.connected() && p.engine->inTransaction());
    // The attempts share one wait for the other client's lock (with the
    // reads of the action before them, when it holds a budget of its own):
    // a user waits as long as for one, however many there are.
    const LockBudget budget(t);
    bool clashed = false;
    for (int attempt = 1;; ++attempt) {
        int code = 0;
        {
            UnitOfWork unit(t);
            const bool done = !unit.failed() && work();
            if (done && owner && p.repeating && attempt == 1) {
                ++p.repeating->m_repeated;
                continue;
            }
            if (done && unit.commit())
                return true;
            code = p.unitFailed ? p.unitFailureCode : 0;
            // Nothing of the unit was done where the connection broke before
            // its first change: it runs again from its beginning on a new
            // one. A shop's key that another session of the shop wrote
            // first (one that wrote keys its counter had not given yet):
            // the shop's counters move past its highest keys, and the next
            // attempt takes free ones.
            // A unique value that a session outside the lock (the office, a
            // tool) wrote between this unit's read and its write: the next
            // attempt reads again, once, past what the others wrote.
            const bool clash = code == sqlengine::kCodeValueTaken && p.server && !clashed;
            const bool again = isBusyCode(code) || (code == sqlengine::kCodeLost && !p.unitWrote)
                || (code == sqlengine::kCodeKeyTaken && p.server && p.chain) || clash;
            if (!owner || (attempt >= attempts && !clash) || !again)
                return false;
            clashed = clashed || clash;
        }
        // The other client holds the lock for a while yet: give it way
        // before asking again, and a little more each time.
        QThread::msleep(50 * attempt);
        if (budget.remaining() <= 0)
            return false;
        if (code == sqlengine::kCodeKeyTaken)
            passShopKeys(t);
        p.spendBudget(true);
    }
}

RepeatUnitsForTests::RepeatUnitsForTests(Transaction& t) : m_t(t), m_outer(t.d->repeating) { t.d->repeating = this; }

RepeatUnitsForTests::~RepeatUnitsForTests() { m_t.d->repeating = m_outer; }

LockBudget::LockBudget(Transaction& t) : m_t(t)
{
    Transaction::Private& p = *m_t.d;
    if (p.budgetDepth++ == 0)
        p.budget = QDeadlineTimer(sqlengine::kLockWaitMs);
}

LockBudget::~LockBudget()
{
    Transaction::Private& p = *m_t.d;
    if (--p.budgetDepth > 0 || p.lockWait == sqlengine::kLockWaitMs)
        return;
    if (p.connected())
        p.engine->setLockWait(sqlengine::kLockWaitMs);
    p.lockWait = sqlengine::kLockWaitMs;
}

qint64 LockBudget::remaining() const { return m_t.d->budget.remainingTime(); }

namespace {
std::atomic<ServerWaitSignal> g_serverWait{nullptr};
}

void setServerWaitSignal(ServerWaitSignal signal) { g_serverWait = signal; }
ServerWaitSignal serverWaitSignal() { return g_serverWait; }

// ---------------------------------------------------------------- sqlca

Transaction& sqlca()
{
    // Never destroyed with the other statics: QtSql's own may be gone by
    // then. The application object's end disconnects it.
    static Transaction* t = [] {
        auto* created = new Transaction;
        if (QCoreApplication::instance())
            qAddPostRoutine([] { sqlca().disconnect(); });
        return created;
    }();
    return *t;
}

} // namespace rt
