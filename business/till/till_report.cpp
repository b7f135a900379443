/*
 * Supplies the common parts of the till's report windows: the pickers and main grid, the name
 * lists, printing, export and resizing. A window sets itself up through either makePickers or
 * useTableControls, and both end in followMainGrid, which enters dw_main among the grids that
 * resize later widens.
 */
#include "business/till/till_report.h"

#include "business/till/dialog_parts.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <algorithm>

namespace bizcore {

TillReport::TillReport() = default;

void TillReport::makePickers(QWidget* parent)
{
    makePeriodPickers(parent);
    dw_main = new rt::DataWindow(parent);
    dw_main->setObjectName(QStringLiteral("dw_main"));
    followMainGrid();
}

void TillReport::useTableControls()
{
    // dw_main must already exist here, because followMainGrid uses it without a test.
    usePeriodPickers();
    followMainGrid();
}

void TillReport::followMainGrid()
{
    dw_main->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_main->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_followers << dw_main;
}

void TillReport::fillNames(rt::DropDownListBox& list, Names names)
{
    list.reset();
    list.addItem(QString());
    list.addItem(QStringLiteral("admin"));
    // Cashiers are recorded by their display names, salesmen by theirs.
    const QString sql = names == Names::Cashiers
        ? QStringLiteral("SELECT UserName FROM T_User WHERE COALESCE(UserName, '') <> '' "
                         "ORDER BY COALESCE(sortid, 0), IID")
        : QStringLiteral("SELECT Name FROM T_SaleMan WHERE COALESCE(Name, '') <> '' ORDER BY IID");
    rt::RowSet rs;
    // A failed read leaves the list with its two fixed entries. Names already listed are skipped,
    // so a user called admin does not appear twice.
    if (rt::sqlca().select(sql, {}, rs) == 0)
        for (int r = 1; r <= rs.rowCount(); ++r)
            if (list.findItem(rs.value(r, 1).toString()) <= 0)
                list.addItem(rs.value(r, 1).toString());
    // Entry 1 is the empty one, so a fresh list starts without a name chosen.
    list.selectItem(1);
}

void TillReport::printGrid() { report::printReport(dw_main->dataStore(), QStringLiteral("P"), false); }

void TillReport::exportGrid(const QString& title, const QString& title2)
{
    report::exportReport(*dw_main, title, title2);
}

void TillReport::resize(int, int newWidth, int newHeight)
{
    // A resize can arrive before the window has built its controls.
    if (!gb_1)
        return;
    const int width = std::max(0, newWidth - 50);
    rt::resizeUnits(gb_1, width, rt::geometryUnits(gb_1).height());
    for (rt::DataWindow* dw : m_followers)
        rt::resizeUnits(dw, width, rt::geometryUnits(dw).height());
    // Done after the loop, so this height replaces the one kept there: a grid at y 300 in a window
    // 1500 high gets 1100.
    if (m_fillsHeight) {
        const QRect g = rt::geometryUnits(m_fillsHeight);
        rt::resizeUnits(m_fillsHeight, width, std::max(0, newHeight - g.y() - 100));
    }
}

} // namespace bizcore
