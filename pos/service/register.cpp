#include "pos/till/register_till.h"
#include "runtime/app/classregistry.h"

// The library's own entry point: without one, the loader would find the
// entry point of the library it links (bizcore) and register that again.
// The shop data service is reached by its C++ names only.
TARVO_REGISTER(r) { pos::registerTill(r); }
