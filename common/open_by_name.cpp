/*
 * Looks a class name up in the global registry before opening it, so that an unknown name ends in
 * a message box and an invalid reference.
 */
#include "common/open_by_name.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"

namespace brix {

bool windowClassOrSay(const QString& className)
{
    const rt::ClassEntry* entry = rt::ClassRegistry::global().findClass(className);
    // A class registered as another kind than Window is refused like an unknown one.
    if (entry && entry->kind == rt::ClassKind::Window)
        return true;
    rt::messageBox(gs_msgtitle, className + QStringLiteral("：") + f_lang(QStringLiteral("该功能暂未提供！")),
                   rt::Icon::Information, rt::Buttons::Ok);
    return false;
}

rt::WindowRef openByNameOrSay(const QString& className, const rt::Value& parm, rt::Window* parent)
{
    if (!windowClassOrSay(className))
        return {};
    return parm.isNull() ? rt::open(className, parent) : rt::openWithParm(className, parm, parent);
}

} // namespace brix
