/*
 * Makes windows over office-kept data read-only in a shop's session and thins out the rights shown
 * there. officeKeeps() decides for both public operations, which return false and change nothing
 * when it says no.
 */
#include "frame/office_kept.h"

#include "client/f_lang.h"
#include "common/shop_scope.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"

#include <algorithm>

namespace frame {

namespace {

// The line's height and margins, in layout units.
constexpr int kLine = 80;
constexpr int kMargin = 20;

} // namespace

// Both must hold: a shop key other than 0, and a connection to a chain database.
bool officeKeeps() { return brix::shopKey() != 0 && brix::chainDatabase(rt::sqlca()); }

QString officeKeptText() { return f_lang(QStringLiteral("此处资料由总部统一维护，分店只能查看。")); }

// Walks from the last row up, so that discarding one does not shift rows still to be checked. Code
// 8103 / 100 is 81 and goes; 8203 stays.
bool dropOfficeRights(rt::DataStore& rights)
{
    if (!officeKeeps())
        return false;
    // A module's code is its group's followed by two digits.
    for (int row = rights.rowCount(); row >= 1; --row)
        if (rights.getItem(row, QStringLiteral("menuiid")).toLong() / 100 == kOfficeListsGroup)
            rights.rowsDiscard(row, row, rt::Buffer::Primary);
    return true;
}

// Call it once per window, as every call adds another line and more height.
bool keepForOffice(rt::Window& window, const OfficeKept& what)
{
    if (!officeKeeps())
        return false;
    for (rt::DataWindow* grid : what.grids)
        grid->modify(QStringLiteral("rizazarori.readonly=yes"));
    for (QWidget* command : what.commands)
        command->setEnabled(false);
    if (what.menu)
        for (const QString& item : what.menuItems)
            what.menu->setItemEnabled(item, false);
    // Below every control: the window grows by the line, whatever it shows
    // above its client.
    const int width = window.widthUnits();
    // Measured before the new line is created, or the line would count itself.
    int top = 0;
    for (QWidget* control : window.client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        top = std::max(top, rt::geometryUnits(control).bottom() + 1);
    auto* line = new rt::StaticText(officeKeptText(), window.client());
    line->setObjectName(QStringLiteral("st_officekept"));
    rt::setGeometryUnits(line, kMargin * 2, top + kMargin / 2, width - kMargin * 4, kLine);
    line->show();
    const int height = window.heightUnits() + kLine + kMargin;
    // Equal minimum and maximum sizes mean a fixed window, which a plain resize could not make
    // taller.
    if (window.minimumSize() == window.maximumSize())
        window.setFixedSizeUnits(width, height);
    else
        window.resizeUnits(width, height);
    return true;
}

} // namespace frame
