/*
 * Installs the menu relay and registers windows, a menu and two grid functions under their class
 * or function names, the strings by which they are looked up at run time.
 */
#include "frame/frame_register.h"

#include "frame/f_width.h"
#include "frame/m_log.h"
#include "frame/menu_relay.h"
#include "frame/w_help.h"
#include "frame/w_log.h"
#include "frame/w_showlog.h"
#include "frame/w_upload.h"
#include "runtime/app/classregistry.h"
#include "runtime/ui/gridargument.h"

void frame::registerTools(rt::Registrar& r)
{
    frame::installMenuRelay();
    r.window<w_log>(QStringLiteral("w_log"));
    r.window<w_showlog>(QStringLiteral("w_showlog"));
    r.window<w_help>(QStringLiteral("w_help"));
    r.window<w_upload>(QStringLiteral("w_upload"));
    r.menu<m_log>(QStringLiteral("m_log"));
    // The grid comes in the message object (rt::withMessageGrid).
    r.function(QStringLiteral("f_getwidth"),
               [] { return rt::withMessageGrid("f_getwidth", [](auto& grid) { return f_getwidth(grid); }); });
    // The generic lambda leaves the grid's type to withMessageGrid, so f_setwidth must accept
    // whatever grid type that passes.
    r.function(QStringLiteral("f_setwidth"),
               [] { return rt::withMessageGrid("f_setwidth", [](auto& grid) { return f_setwidth(grid); }); });
}
