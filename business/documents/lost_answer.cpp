/*
 * Finds out whether a unit whose commit answer was lost got stored, makes it again if not, and
 * words the outcome for the user. settle() drives the caller's two callbacks under one time
 * budget, while a scoped guard switches the current window notice on and off. The outcome travels
 * either as a return value or through one process-wide record, which is emptied as it is read.
 * Notices form a chain through a global pointer, so they must be destroyed in reverse order of
 * their making.
 */
#include "business/documents/lost_answer.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/server_pause.h"
#include "runtime/ui/serverwait.h"

#include <QElapsedTimer>

#include <utility>

namespace bizcore {

namespace {

// How long a lost answer is settled for, and the pause between tries that
// found no server.
constexpr int kSettleForMs = 60000;
// At most about sixty pauses fit into the settling time, fewer when the tries themselves wait.
constexpr int kSettlePauseMs = 1000;

RecordedAnswer& recorded()
{
    // Built on first use and handed out by reference, so recording, taking and forgetting all work
    // on the same object.
    static RecordedAnswer last;
    return last;
}

SettlingNotice* g_notice = nullptr;

// The notice shown while settle() runs: its tries may each wait a connect
// time-out on a server that does not answer.
struct FindingOut {
    FindingOut() { SettlingNotice::tell(true); }
    ~FindingOut() { SettlingNotice::tell(false); }
    FindingOut(const FindingOut&) = delete;
    FindingOut& operator=(const FindingOut&) = delete;
};

} // namespace

// m_before takes the old head of the chain before the body replaces it; the destructor puts that
// head back.
SettlingNotice::SettlingNotice(std::function<void(bool)> show) : m_show(std::move(show)), m_before(g_notice)
{
    g_notice = this;
}

SettlingNotice::~SettlingNotice() { g_notice = m_before; }

void SettlingNotice::tell(bool shown)
{
    // An empty function is skipped, since calling it would throw.
    if (g_notice && g_notice->m_show)
        g_notice->m_show(shown);
}

QString findingOutText(LostUnit unit, const QString& command)
{
    switch (unit) {
    // arg() replaces every %1 in the text, so one argument fills both places.
    case LostUnit::Command: return QStringLiteral("%1时网络中断，正在查明单据是否已%1…").arg(command);
    case LostUnit::Document: return QStringLiteral("保存时网络中断，正在查明这张单据是否已保存…");
    case LostUnit::Sale: return QStringLiteral("收款时网络中断，正在查明这笔销售是否已保存…");
    case LostUnit::TopUp: return QStringLiteral("充值时网络中断，正在查明这次充值是否已保存…");
    case LostUnit::Delete: return QStringLiteral("删除时网络中断，正在查明单据是否已删除…");
    case LostUnit::Handover: return QStringLiteral("交班时网络中断，正在查明这次交班是否已保存…");
    }
    return {};
}

QString lostAnswerText(LostUnit unit, LostAnswer answer, const QString& command)
{
    const bool found = answer == LostAnswer::WasStored;
    const bool now = answer == LostAnswer::StoredNow;
    // None and Failed leave here, so the last arm of each conditional below can only mean
    // NotKnown.
    if (!found && !now && answer != LostAnswer::NotKnown)
        return {};
    switch (unit) {
    case LostUnit::Document:
        return found ? QStringLiteral("保存时网络中断，重新连接后查明：这张单据已经保存。")
            : now
            ? QStringLiteral("保存时网络中断，重新连接后查明这张单据没有保存，现已保存一次。")
            : QStringLiteral("保存时网络中断，还无法查明这张单据是否已保存：请在单据列表中查看后再决定是否重新保存。");
    case LostUnit::Sale:
        return found ? QStringLiteral("收款时网络中断，重新连接后查明：这笔销售已经保存。")
            : now
            ? QStringLiteral("收款时网络中断，重新连接后查明这笔销售没有保存，现已保存一次。")
            : QStringLiteral("收款时网络中断，还无法查明这笔销售是否已保存：请稍后再按收款，已保存的不会重复保存。");
    case LostUnit::TopUp:
        return found ? QStringLiteral("充值时网络中断，重新连接后查明：这次充值已经保存。")
            : now ? QStringLiteral("充值时网络中断，重新连接后查明这次充值没有保存，现已保存一次。")
                  : QStringLiteral("充值时网络中断，还无法查明这次充值是否已保存：请再按充值，已保存的不会重复充值。");
    case LostUnit::Delete:
        return found ? QStringLiteral("删除时网络中断，重新连接后查明：单据已经删除。")
            : now
            ? QStringLiteral("删除时网络中断，重新连接后查明单据没有删除，现已删除一次。")
            : QStringLiteral("删除时网络中断，还无法查明单据是否已删除：请刷新单据列表查看后再决定是否重新删除。");
    case LostUnit::Command:
        return (found ? QStringLiteral("%1时网络中断，重新连接后查明：单据已经%1。")
                    : now
                    ? QStringLiteral("%1时网络中断，重新连接后查明单据没有%1，现已%1一次。")
                    : QStringLiteral("%1时网络中断，还无法查明单据是否已%1：请刷新单据列表查看后再决定是否重新%1。"))
            .arg(command);
    case LostUnit::Handover:
        return found ? QStringLiteral("交班时网络中断，重新连接后查明：这次交班已经保存。")
            : now
            ? QStringLiteral("交班时网络中断，重新连接后查明这次交班没有保存，现已保存一次。")
            : QStringLiteral("交班时网络中断，还无法查明这次交班是否已保存：请在交班记录中查看后再决定是否重新交班。");
    }
    return {};
}

// Example: stored() gives NotStored, again() gives Lost, then stored() is asked again. Stored now
// yields StoredNow, because the second commit did it; NotStored yields Failed. again() is
// therefore never called after a Lost.
LostAnswer settle(const Settling& s)
{
    QElapsedTimer settling;
    settling.start();
    // Its destructor takes the notice down on every return path.
    const FindingOut notice;
    // One clock serves both waiting loops: time spent asking is gone for making. It is checked
    // between tries only, so each callback's first call runs even when time is up, and a slow last
    // try may overrun.
    auto within = [&] { return settling.elapsed() < kSettleForMs; };
    for (bool madeLost = false;;) {
        if (s.stored) {
            Settling::Found found = s.stored();
            while (found == Settling::Found::NoServer && within()) {
                rt::pauseAsAServerWait(kSettlePauseMs);
                found = s.stored();
            }
            if (found == Settling::Found::NoServer)
                return LostAnswer::NotKnown;
            if (found == Settling::Found::Stored)
                return madeLost ? LostAnswer::StoredNow : LostAnswer::WasStored;
            // Made again and lost, and that commit stored nothing either.
            if (madeLost)
                return LostAnswer::Failed;
        } else if (madeLost) {
            // Without stored() a second loss cannot be asked after, and making the unit a third
            // time could store it twice.
            return LostAnswer::NotKnown;
        }
        Settling::Made made = s.again();
        // Only NoServer is repeated here, since nothing ran then; a Lost try may have stored the
        // unit.
        while (made == Settling::Made::NoServer && within()) {
            rt::pauseAsAServerWait(kSettlePauseMs);
            made = s.again();
        }
        switch (made) {
        case Settling::Made::Stored: return LostAnswer::StoredNow;
        case Settling::Made::WasStored: return LostAnswer::WasStored;
        case Settling::Made::Failed: return LostAnswer::Failed;
        case Settling::Made::NoServer: return LostAnswer::NotKnown;
        // This break leaves the switch only; the loop goes round to ask what that commit stored.
        case Settling::Made::Lost: madeLost = true; break;
        }
    }
}

void recordLostAnswer(LostUnit unit, LostAnswer answer) { recorded() = {unit, answer}; }

// Leaves None behind, so a second take tells nothing.
RecordedAnswer takeLostAnswer() { return std::exchange(recorded(), RecordedAnswer{}); }

void forgetLostAnswer() { recorded() = {}; }

bool tellLostAnswer(LostUnit unit, LostAnswer answer, const QString& command)
{
    const bool stored = answer == LostAnswer::WasStored || answer == LostAnswer::StoredNow;
    if (!stored && answer != LostAnswer::NotKnown)
        return false;
    // Typed while it was found out, a key would close the box unseen.
    rt::forgetKeysTyped();
    rt::messageBox(gs_msgtitle, f_lang(lostAnswerText(unit, answer, command)),
                   stored ? rt::Icon::Information : rt::Icon::Exclamation, rt::Buttons::Ok);
    return true;
}

bool tellLostAnswer()
{
    // The record is emptied before the box opens. It holds no command name, so a Command is told
    // through the overload that takes one.
    const RecordedAnswer last = takeLostAnswer();
    return tellLostAnswer(last.unit, last.answer);
}

} // namespace bizcore
