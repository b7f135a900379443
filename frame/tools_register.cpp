#include "frame/frame_register.h"

#include "frame/f_width.h"
#include "frame/m_log.h"
#include "frame/menu_relay.h"
#include "frame/w_help.h"
#include "frame/w_log.h"
#include "frame/w_showlog.h"
#include "frame/w_upload.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"

namespace {

// Callers by name hand their grid over in the message object's object slot
// (a value cannot carry one), as an rt::DataWindow* or an rt::DataStore*.
template <class Fn>
rt::Value withGrid(const char* function, Fn fn)
{
    if (rt::DataWindow* const* dw = rt::message().object<rt::DataWindow*>(); dw && *dw)
        return rt::Value(fn(**dw));
    if (rt::DataStore* const* ds = rt::message().object<rt::DataStore*>(); ds && *ds)
        return rt::Value(fn(**ds));
    throw rt::RuntimeError(QStringLiteral("%1: no grid").arg(QLatin1String(function)), rt::RuntimeError::NullObject);
}

} // namespace

void frame::registerTools(rt::Registrar& r)
{
    frame::installMenuRelay();
    r.window<w_log>(QStringLiteral("w_log"));
    r.window<w_showlog>(QStringLiteral("w_showlog"));
    r.window<w_help>(QStringLiteral("w_help"));
    r.window<w_upload>(QStringLiteral("w_upload"));
    r.menu<m_log>(QStringLiteral("m_log"));
    using Args = const QList<rt::Value>&;
    r.function(QStringLiteral("f_getwidth"),
               [](Args) { return withGrid("f_getwidth", [](auto& grid) { return f_getwidth(grid); }); });
    r.function(QStringLiteral("f_setwidth"),
               [](Args) { return withGrid("f_setwidth", [](auto& grid) { return f_setwidth(grid); }); });
}
