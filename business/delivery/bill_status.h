#pragma once

// The delivery list's commands on a stored note (作废, 审核, 反审核, 收款,
// 签回), each one shop's unit on sqlca guarded by the note's row: still there
// and still as the command found it. A commit whose answer was lost is
// settled as every unit is (asked under the shop's lock, made once more
// where it stored nothing), so the list is told what is stored.

#include "business/documents/command_unit.h"
#include "runtime/core/value.h"

#include <QString>

namespace bizcore::delivery {

// Each command ends as a command unit does (CommandOutcome): its lost
// answer told by the list in the command's name, then a refusal's text, or
// a failure's whole text in reason.

// A state column of the note set to target (CheckMan = approver where not
// null). The note must not hold target already: refusal says so.
struct StateChange {
    QString column; // "IsCheck", "IsSk"
    QString target; // the stored text written
    rt::Value approver;
    QString refusal; // the note holds target already
    QString failure; // any other failure
};
CommandOutcome changeState(const QString& billNo, const StateChange& change);

// The sign-back state of the note; a failure says "签回没有成功！" and why.
CommandOutcome signBack(const QString& billNo, const QString& status);

// The note voided with its lines, its stock and its customer's totals
// rebuilt as for a deleted one, in one unit. Refused when it is voided or
// approved meanwhile, or gone.
CommandOutcome cancelBill(qint64 iid, const QString& billNo);

} // namespace bizcore::delivery
