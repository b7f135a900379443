/*
 * Hands one value from a grid's current row, its iid or a partner code, to a window opened by
 * name.
 */
#include "business/accounts/account_commands.h"

#include "common/open_by_name.h"
#include "runtime/app/message.h"
#include "runtime/ui/datawindow.h"

namespace bizcore::accounts {

bool viewRow(rt::DataWindow& dw, const QString& kind, const QString& editor)
{
    const int row = dw.getRow();
    // Rows count from 1, so the row test stands first and billtype is not read without a current
    // row; blanks around the stored type are ignored.
    if (row < 1 || dw.getItemString(row, QStringLiteral("billtype")).trimmed() != kind)
        return false;
    const qint64 iid = dw.getItem(row, QStringLiteral("iid")).toLong();
    brix::openByNameOrSay(editor, rt::Value(QString::number(iid)));
    return true;
}

bool payRow(rt::DataWindow& dw, const QString& codeColumn, const QString& dialog)
{
    const int row = dw.getRow();
    if (row < 1)
        return false;
    rt::message().clear();
    brix::openByNameOrSay(dialog, rt::Value(dw.getItemString(row, codeColumn)));
    return true;
}

} // namespace bizcore::accounts
