#include "business/till/till_settings.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The first-edition till; its settings lookup serves the networked till too.
void registerTill(rt::Registrar& r)
{
    r.function(QStringLiteral("f_poskey"), [](const rt::Value& name) { return f_poskey(name.toString()); });
}

} // namespace bizcore
