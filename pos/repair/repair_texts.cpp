#include "pos/repair/repair_texts.h"

#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/paged_picker.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

#include <QPointer>

namespace pos {

void pickRepairText(const QString& dictName, QWidget* field, rt::Window* parent)
{
    rt::message().clear();
    // The field's window may close while the picker waits over it.
    const QPointer<QWidget> into = field;
    brix::openByNameOrSay(QStringLiteral("w_bill_wx_select"), rt::Value(dictName), parent);
    // A picker closed without a choice leaves what was typed; only a
    // confirmed one, an empty choice included, replaces it.
    const auto* picked = rt::message().object<brix::PickerResult>();
    if (!picked || picked->cancelled || !into)
        return;
    const QString text = picked->value;
    if (auto* e = qobject_cast<rt::SingleLineEdit*>(field))
        e->setText(text);
    else if (auto* m = qobject_cast<rt::MultiLineEdit*>(field))
        m->setText(text);
}

QHash<QString, QString> readOptions(const QStringList& ids)
{
    bool read = false;
    QHash<QString, QString> values = f_getoptions(ids, &read);
    if (!read)
        rt::messageBox(gs_msgtitle, ShopDataService::readFailedText(rt::sqlca().sqlErrText()), rt::Icon::Exclamation);
    return values;
}

} // namespace pos
