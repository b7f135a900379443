#include "pos/cash/register_cash.h"
#include "runtime/app/classregistry.h"

namespace pos {
void registerCheckout(rt::Registrar& r);
void registerRepair(rt::Registrar& r);
} // namespace pos

// The library's own entry point: without one, the loader would find the
// entry point of the library it links (bizcore) and register that again.
// The shop data service is reached by its C++ names only.
TARVO_REGISTER(r)
{
    pos::registerCash(r);
    pos::registerCheckout(r);
    pos::registerRepair(r);
}
