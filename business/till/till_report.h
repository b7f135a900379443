#pragma once

#include "business/reports/report_base.h"
#include "runtime/core/value.h"
#include "runtime/ui/window.h"

namespace rt {
class DataWindow;
class DatePicker;
class DropDownListBox;
class GroupBox;
} // namespace rt

namespace bizcore {

// What the till's report windows add to the report base: typed prefix
// filters that the database matches (typed "%" and "_" stay wildcards);
// lists of names that match exactly; the preview on paper "P" without a
// printer set-up and the export with its titles; the strip and grids
// widening with the window.
class TillReport : public ReportBase<rt::ResponseWindow> {
    Q_OBJECT
public:
    TillReport();

    // The entries of a name list: the empty one (all), then the names.
    enum class Names { Cashiers, Salesmen };
    static void fillNames(rt::DropDownListBox& list, Names names);

    void printGrid();
    void exportGrid(const QString& title, const QString& title2);

    void resize(int sizeType, int newWidth, int newHeight) override;

    rt::GroupBox* gb_1 = nullptr;
    rt::DataWindow* dw_main = nullptr;

protected:
    // Builds the pickers and the report grid; the window places them.
    void makePickers(QWidget* parent);
    // The same for pickers and a grid dw_main made by the window's control table.
    void useTableControls();
    // Grids whose width follows the strip's; the last may take the height left.
    QList<rt::DataWindow*> m_followers;
    rt::DataWindow* m_fillsHeight = nullptr;

private:
    void followMainGrid();
};

} // namespace bizcore
