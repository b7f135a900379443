#include "pos/repair/repair_texts.h"

#include "common/open_by_name.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

namespace pos {

void pickRepairText(const QString& dictName, QWidget* field, rt::Window* parent)
{
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_bill_wx_select"), rt::Value(dictName), parent);
    const rt::Value chosen = rt::message().stringParm;
    const QString text = chosen.isNull() ? QString() : chosen.toString();
    if (auto* e = qobject_cast<rt::SingleLineEdit*>(field))
        e->setText(text);
    else if (auto* m = qobject_cast<rt::MultiLineEdit*>(field))
        m->setText(text);
}

} // namespace pos
