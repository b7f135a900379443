#pragma once

#include <QString>

namespace rt {
class DataStore;
class DataWindow;
class Window;
} // namespace rt

// What the repair editor and the processing window share besides their
// save: the production order's print, the parts grid shaped by the line
// settings, and the column-settings command.
namespace pos {

// Prints the shop's production order of that number (t_bill_sc and its
// lines) on the shop's template "生产单", built in grid: the company name
// as the title, its lines in line order filled up to whole pages of the
// template's Row, traditional characters under option 27, the preview under
// option 42 (else at once on System.ini's [Print] Printer; none asks), the
// preview on the "OutPage" paper. Only a job that printed marks the order
// "已打印". 0 when the shop has no "生产单" (nothing happens), else 1.
int printProductionOrder(const QString& billNo, rt::DataStore& grid);

// The shop's "维修单" templates that still hold the layout older databases
// were seeded with, word for word, take the current one (dw_bill_wx_print,
// which prints the order's total and what was paid); a template the shop
// has designed stays as it is. False when a stored row could not be
// written.
bool upgradeSeededRepairTemplate();

// Loads the chain's repair line settings (flag "14") into dw_col and lays
// the parts grid out by them, each width the setting's ColLen. Returns 1.
int layRepairLines(rt::DataWindow& dw_col, rt::DataWindow& dw_det);

// Opens "项目设置" for the repair kind "SC" and loads the repair head and
// line settings into the shared lists again; the window is not laid out.
void repairColumnSettings(rt::Window* parent);

} // namespace pos
