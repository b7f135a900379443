#pragma once

#include "runtime/core/value.h"

#include <QString>
#include <functional>

namespace rt {
class DataStore;
}

// Exports the shown rows of a grid to a new .xlsx workbook and opens it with
// the desktop's spreadsheet program.
//
// The sheet: row 1 tabname and row 2 ls_title2, each merged across the
// exported columns (20 points centred, 11 points left); row 3 the texts of
// the grid's visible heading objects (names ending "_t", not starting "t_")
// left to right by x, as the grid shows them (a text given by an expression
// is its value); one row per grid row, char columns as text, decimal,
// number and long columns as numbers, date columns as dates, others as text;
// after the rows a totals row from the objects "s_" + column (a text object
// gives its text, a computed field its value). The block from the headings to
// the totals row is framed by thin borders; every column is 10 wide.
//
// The user picks the file in the save dialog (proposed: the title as file
// name, in the documents folder). Returns 1 when the workbook was written,
// -1 when the dialog was cancelled (nothing is written), 0 when it could not
// be written: then a message box titled gs_msgtitle says why and no file of
// that name is left behind (an existing one stays as it was). A written file
// that no program opens stays where it is and a message box gives its path.
//
// The grid argument is the data store the grid control holds; the export
// reads it only through describe and the item getters.
int f_dwtoexcel(const rt::DataStore& dw_data, const rt::Value& tabname, const rt::Value& ls_title2);

// The lower-case letter name of sheet column n, from 1: a..z, aa..zz, aaa...;
// "" for n < 1.
QString f_excelcolumn(int n);

// Opens a written workbook; true when a program took it. The default hands
// the file to QDesktopServices. Returns the previous opener; an empty
// function restores the default.
using ExcelOpener = std::function<bool(const QString& path)>;
ExcelOpener setExcelOpener(ExcelOpener opener);
