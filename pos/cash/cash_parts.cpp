/*
 * Shared helpers for the drawer windows: amounts become display text and are read back, a service
 * answer fills a grid, clicks and Enter are wired, and the cashier's password is checked. The grid
 * load and the password check report their own failures through tell, so a caller acts on the
 * outcome without adding a message.
 */
#include "pos/cash/cash_parts.h"

#include "client/globals.h"
#include "frame/list_nav.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/builtins.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

namespace pos::cash {

QStringList accountNames()
{
    QStringList names;
    // Without the dictionary store the list is simply empty, the same result as a dictionary that
    // has no accounts.
    if (!gds_dict)
        return names;
    // The shared store: each reader sets its own filter, here none.
    gds_dict->setFilter(QString());
    gds_dict->filter();
    for (int r = 1; r <= gds_dict->rowCount(); ++r)
        if (gds_dict->getItemString(r, QStringLiteral("dictname")) == QStringLiteral("账户")
            && !gds_dict->getItemString(r, QStringLiteral("code")).isEmpty())
            names << gds_dict->getItemString(r, QStringLiteral("name")).trimmed();
    return names;
}

QString money(const rt::Decimal& amount, const char* picture)
{
    return rt::string(rt::Value(amount), rt::Value(QString::fromLatin1(picture))).toString();
}

rt::Decimal figure(const QString& text)
{
    const auto d = rt::Decimal::parse(text.trimmed());
    return d ? *d : rt::Decimal(0);
}

void load(rt::DataStore& grid, const Rows& answer)
{
    if (!answer.ok) {
        // Emptied before the message, so no earlier rows stand behind the open box as if they were
        // the answer.
        grid.reset();
        tell(QStringLiteral("数据读取没有成功！") + answer.error);
        return;
    }
    copyRows(answer, grid);
}

void highlightOnClick(rt::DataWindow* dw)
{
    dw->on(QStringLiteral("clicked"), [dw](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw, row);
    });
}

void enterClicks(rt::CommandButton* button)
{
    button->onKey = [button](int key, int) {
        if (key == 13)
            button->triggerClicked();
    };
}

void tell(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

bool cashierPasswordRight(rt::SingleLineEdit* pwd)
{
    QString why;
    switch (ShopDataService().checkCashierPassword(pwd->text(), &why)) {
    case PasswordCheck::Right: return true;
    case PasswordCheck::Wrong:
        tell(QStringLiteral("您输入的收银员密码不正确！"));
        pwd->setFocus(Qt::OtherFocusReason);
        return false;
    // Falls through to the shared failure message; the focus stays put because the password was
    // not judged wrong.
    case PasswordCheck::Failed: break;
    }
    tell(QStringLiteral("数据读取没有成功！") + why);
    return false;
}

} // namespace pos::cash
