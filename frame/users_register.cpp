/*
 * Registers a group of windows and menus under strings equal to their class names. Code elsewhere
 * opens a window by such a string, so a renamed class needs its string and those callers changed
 * together.
 */
#include "frame/frame_register.h"

#include "frame/m_dict.h"
#include "frame/m_msgmode.h"
#include "frame/m_user.h"
#include "frame/w_backup.h"
#include "frame/w_chgpwd.h"
#include "frame/w_dict.h"
#include "frame/w_dict_edit.h"
#include "frame/w_init.h"
#include "frame/w_option.h"
#include "frame/w_role_edit.h"
#include "frame/w_user.h"
#include "frame/w_user_edit.h"
#include "runtime/app/classregistry.h"

void frame::registerUsers(rt::Registrar& r)
{
    r.window<w_user>(QStringLiteral("w_user"));
    r.window<w_user_edit>(QStringLiteral("w_user_edit"));
    r.window<w_role>(QStringLiteral("w_role"));
    r.window<w_role_edit>(QStringLiteral("w_role_edit"));
    r.window<w_chgpwd>(QStringLiteral("w_chgpwd"));
    r.menu<m_user>(QStringLiteral("m_user"));
    r.menu<m_dict>(QStringLiteral("m_dict"));
    r.menu<m_msgmode>(QStringLiteral("m_msgmode"));
    r.window<w_dict>(QStringLiteral("w_dict"));
    r.window<w_dict_edit>(QStringLiteral("w_dict_edit"));
    r.window<w_option>(QStringLiteral("w_option"));
    r.window<w_backup>(QStringLiteral("w_backup"));
    // The restore button of w_backup opens this window by exactly this string; the compiler can't
    // notice if the two differ.
    r.window<w_backup_re>(QStringLiteral("w_backup_re"));
    r.window<w_init>(QStringLiteral("w_init"));
}
