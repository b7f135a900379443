/*
 * Ties the template windows to the class names by which they are opened, after arranging for the
 * column settings to be read whole.
 */
#include "business/templates/column_settings.h"
#include "business/templates/w_bill_import.h"
#include "business/templates/w_bill_name.h"
#include "business/templates/w_bill_pjdy.h"
#include "business/templates/w_bill_print.h"
#include "business/templates/w_bill_set.h"
#include "business/templates/w_bill_set_exp.h"
#include "business/templates/w_bill_style.h"
#include "business/templates/w_djsj.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The template windows and dialogs by class name.
void registerTemplates(rt::Registrar& r)
{
    // Comes first, so that the whole read is arranged before these windows can be opened by name.
    sendColumnSettingsWhole();
    // The text is the key that callers open by, so it has to stay when a class is renamed.
    r.window<w_djsj>(QStringLiteral("w_djsj"));
    r.window<w_bill_style>(QStringLiteral("w_bill_style"));
    r.window<w_bill_name>(QStringLiteral("w_bill_name"));
    r.window<w_bill_import>(QStringLiteral("w_bill_import"));
    r.window<w_bill_set>(QStringLiteral("w_bill_set"));
    r.window<w_bill_pjdy>(QStringLiteral("w_bill_pjdy"));
    r.window<w_bill_set_exp>(QStringLiteral("w_bill_set_exp"));
    r.window<w_bill_print>(QStringLiteral("w_bill_print"));
}

} // namespace bizcore
