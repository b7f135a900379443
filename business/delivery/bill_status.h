#pragma once

// The delivery list's commands on a stored note (作废, 审核, 反审核, 收款,
// 签回), each one shop's unit on sqlca guarded by the note's row: still there
// and still as the command found it. A commit whose answer was lost is
// settled as every unit is (asked under the shop's lock, made once more
// where it stored nothing), so the list is told what is stored.

#include "business/documents/lost_answer.h"
#include "runtime/core/value.h"

#include <QString>

namespace bizcore::delivery {

// How a command ended. NotKnown: its commit answer was lost and no server
// told within the settling's time whether it was stored.
enum class StatusOutcome { Done, Refused, Failed, NotKnown };

struct StatusResult {
    StatusOutcome outcome = StatusOutcome::Failed;
    QString message; // what to show when Refused or Failed
    // A lost commit answer and what settling it found, told by the list
    // (tellLostAnswer, the command's name) before the outcome.
    LostAnswer lost = LostAnswer::None;
    bool done() const { return outcome == StatusOutcome::Done; }
};

// A state column of the note set to target (CheckMan = approver where not
// null). The note must not hold target already: refusal says so.
struct StateChange {
    QString column; // "IsCheck", "IsSk"
    QString target; // the stored text written
    rt::Value approver;
    QString refusal; // the note holds target already
    QString failure; // any other failure
};
StatusResult changeState(const QString& billNo, const StateChange& change);

// The sign-back state of the note; a failure says "签回没有成功！" and why.
StatusResult signBack(const QString& billNo, const QString& status);

// The note voided with its lines, its stock and its customer's totals
// rebuilt as for a deleted one, in one unit. Refused when it is voided or
// approved meanwhile, or gone.
StatusResult cancelBill(qint64 iid, const QString& billNo);

} // namespace bizcore::delivery
