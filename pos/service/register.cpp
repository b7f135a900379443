#include "pos/cash/register_cash.h"
#include "pos/registration.h"
#include "pos/till/register_till.h"
#include "runtime/app/classregistry.h"

#include <vector>

namespace pos {

void registerCheckout(rt::Registrar& r);
void registerRepair(rt::Registrar& r);
void registerDesk(rt::Registrar& r);

namespace {

std::vector<RegisterFn>& blocks()
{
    static std::vector<RegisterFn> all;
    return all;
}

} // namespace

Registration::Registration(RegisterFn fn) { blocks().push_back(fn); }

void registerAll(rt::Registrar& r)
{
    registerCash(r);
    registerCheckout(r);
    registerRepair(r);
    registerDesk(r);
    registerTill(r);
    for (RegisterFn fn : blocks())
        fn(r);
}

} // namespace pos

// The library's own entry point: without one, the loader would find the
// entry point of the library it links (bizcore) and register that again.
// The shop data service is reached by its C++ names only; the windows
// register through POS_REGISTER.
TARVO_REGISTER(r) { pos::registerAll(r); }
