#pragma once

#include "runtime/core/value.h"
#include "runtime/ui/window.h"

#include <QDateTime>

namespace rt {
class DataWindow;
class DatePicker;
class DropDownListBox;
class GroupBox;
} // namespace rt

namespace bizcore {

// What the till's report windows share: the period of two date pickers,
// starting at the working month's first day and today, from 00:00:00 of
// the first day to 23:59:59 of the last; typed prefix filters that the
// database matches (typed "%" and "_" stay wildcards); lists of names that
// match exactly; the preview on paper "P" and the export with its titles;
// the strip and grids widening with the window.
class TillReport : public rt::ResponseWindow {
    Q_OBJECT
public:
    TillReport();

    QDateTime periodStart() const;
    QDateTime periodEnd() const;
    // A typed filter as the layouts' LIKE arguments take it (the layout adds
    // the "%"): blanks around it removed.
    static rt::Value prefix(const QString& typed);
    // A name chosen from a list, compared exactly; "" (all) for none.
    static rt::Value chosen(const QString& entry);

    // The entries of a name list: the empty one (all), then the names.
    enum class Names { Cashiers, Salesmen };
    static void fillNames(rt::DropDownListBox& list, Names names);

    void printGrid();
    void exportGrid(const QString& title, const QString& title2);

    void resize(int sizeType, int newWidth, int newHeight) override;

    rt::GroupBox* gb_1 = nullptr;
    rt::DatePicker *dp_start = nullptr, *dp_end = nullptr;
    rt::DataWindow* dw_main = nullptr;

protected:
    // Builds the pickers and the report grid; the window places them.
    void makePickers(QWidget* parent);
    // Grids whose width follows the strip's; the last may take the height left.
    QList<rt::DataWindow*> m_followers;
    rt::DataWindow* m_fillsHeight = nullptr;
};

} // namespace bizcore
