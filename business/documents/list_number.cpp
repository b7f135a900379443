/*
 * Takes today's proposal from NumberService and hands both texts over only on success; the return
 * value never reveals a refusal.
 */
#include "business/documents/list_number.h"

#include "business/documents/number_service.h"
#include "runtime/core/clock.h"

namespace bizcore {

int listGetNo(QString& billNo, QString& showNo)
{
    const ProposedNumber n = NumberService::propose(NumberRule::delivery(), rt::today());
    if (n.ok) {
        billNo = n.billNo;
        showNo = n.showNo;
    }
    return 1;
}

} // namespace bizcore
