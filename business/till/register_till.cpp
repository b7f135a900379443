#include "business/till/till_settings.h"
#include "business/till/w_pos.h"
#include "business/till/w_pos_js.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The first-edition till; its settings lookup serves the networked till too.
void registerTill(rt::Registrar& r)
{
    r.window<w_pos>(QStringLiteral("w_pos"));
    r.window<w_pos_js>(QStringLiteral("w_pos_js"), rt::OpenMode::NewInstance);
    r.function(QStringLiteral("f_poskey"), [](const rt::Value& name) { return f_poskey(name.toString()); });
}

} // namespace bizcore
