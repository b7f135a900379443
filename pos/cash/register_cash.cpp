#include "pos/cash/register_cash.h"

#include "pos/cash/w_pos_accend.h"
#include "pos/cash/w_pos_xjcr.h"
#include "runtime/app/classregistry.h"

namespace pos {

void registerCash(rt::Registrar& r)
{
    r.window<w_pos_xjcr>(QStringLiteral("w_pos_xjcr"));
    r.window<w_pos_accend>(QStringLiteral("w_pos_accend"));
}

} // namespace pos
