#include "runtime/app/classregistry.h"

// The library's own entry point: without one, the loader would find the
// entry point of the library it links (bizcore) and register that again.
// The shop data service is reached by its C++ names only.
namespace pos {
void registerRepair(rt::Registrar& r);
void registerDesk(rt::Registrar& r);
}

TARVO_REGISTER(r)
{
    pos::registerRepair(r);
    pos::registerDesk(r);
}
