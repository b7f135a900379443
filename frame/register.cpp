/*
 * Registers this module's window classes by name, two directly and the others through the register
 * functions of its parts.
 */
#include "frame/frame_register.h"

#include "frame/w_dict_select.h"
#include "frame/w_prodtype_edit.h"
#include "runtime/app/classregistry.h"

TARVO_REGISTER(r)
{
    frame::registerMainWindow(r);
    frame::registerTools(r);
    r.window<w_dict_select>(QStringLiteral("w_dict_select"));
    r.window<w_prodtype_edit>(QStringLiteral("w_prodtype_edit"));
    frame::registerUsers(r);
    frame::registerSms(r);
}
