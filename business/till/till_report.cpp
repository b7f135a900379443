#include "business/till/till_report.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/w_printview.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <algorithm>

namespace bizcore {

TillReport::TillReport() = default;

void TillReport::makePickers(QWidget* parent)
{
    const QDate today = rt::today();
    // The working month when one is set, else the current one.
    const QDate first = (gv_year > 0 && gv_month >= 1 && gv_month <= 12) ? QDate(gv_year, gv_month, 1)
                                                                         : QDate(today.year(), today.month(), 1);
    for (auto** p : {&dp_start, &dp_end}) {
        *p = new rt::DatePicker(parent);
        (*p)->setMinimumDate(QDate(1800, 1, 1));
        (*p)->setMaximumDate(QDate(2999, 12, 31));
        (*p)->setCalendarPopup(true);
        rt::setControlFont(*p, QStringLiteral("宋体"), -12);
    }
    dp_start->setObjectName(QStringLiteral("dp_start"));
    dp_end->setObjectName(QStringLiteral("dp_end"));
    dp_start->setValue(QDateTime(first, QTime(0, 0)));
    dp_end->setValue(QDateTime(today, QTime(0, 0)));
    dw_main = new rt::DataWindow(parent);
    dw_main->setObjectName(QStringLiteral("dw_main"));
    dw_main->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_main->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_followers << dw_main;
}

QDateTime TillReport::periodStart() const { return QDateTime(dp_start->value().toDateTime().date(), QTime(0, 0)); }

QDateTime TillReport::periodEnd() const { return QDateTime(dp_end->value().toDateTime().date(), QTime(23, 59, 59)); }

namespace {

// An empty text binds as "", never as null: the layouts compare with ''.
rt::Value text(const QString& s) { return rt::Value(s.isEmpty() ? QStringLiteral("") : s); }

} // namespace

rt::Value TillReport::prefix(const QString& typed) { return text(typed.trimmed()); }

rt::Value TillReport::chosen(const QString& entry) { return text(entry.trimmed()); }

void TillReport::fillNames(rt::DropDownListBox& list, Names names)
{
    list.reset();
    list.addItem(QString());
    // Cashiers are recorded by their display names, salesmen by theirs.
    const QString sql = names == Names::Cashiers
        ? QStringLiteral("SELECT UserName FROM T_User WHERE COALESCE(UserName, '') <> '' "
                         "ORDER BY COALESCE(sortid, 0), IID")
        : QStringLiteral("SELECT Name FROM T_SaleMan WHERE COALESCE(Name, '') <> '' ORDER BY IID");
    rt::RowSet rs;
    if (rt::sqlca().select(sql, {}, rs) == 0)
        for (int r = 1; r <= rs.rowCount(); ++r)
            if (list.findItem(rs.value(r, 1).toString()) <= 0)
                list.addItem(rs.value(r, 1).toString());
    list.selectItem(1);
}

void TillReport::printGrid() { f_printview(rt::Value(QStringLiteral("P")), dw_main->dataStore()); }

void TillReport::exportGrid(const QString& title, const QString& title2)
{
    dw_main->setRedraw(false);
    f_dwtoexcel(dw_main->dataStore(), rt::Value(title), rt::Value(title2));
    dw_main->setRedraw(true);
}

void TillReport::resize(int, int newWidth, int newHeight)
{
    if (!gb_1)
        return;
    const int width = std::max(0, newWidth - 50);
    rt::resizeUnits(gb_1, width, rt::geometryUnits(gb_1).height());
    for (rt::DataWindow* dw : m_followers)
        rt::resizeUnits(dw, width, rt::geometryUnits(dw).height());
    if (m_fillsHeight) {
        const QRect g = rt::geometryUnits(m_fillsHeight);
        rt::resizeUnits(m_fillsHeight, width, std::max(0, newHeight - g.y() - 100));
    }
}

} // namespace bizcore
