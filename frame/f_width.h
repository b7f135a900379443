#pragma once

namespace rt {
class DataWindow;
class DataStore;
} // namespace rt

// Remembered column widths: "Style\<layout>.txt" in the program folder, one
// line "column<TAB>width" per column, named after the layout the grid shows
// so that every window showing that layout shares the file.

// Writes the widths of the grid's data columns (a column whose width the
// layout does not give is left out), replacing the file. Always 1; without
// a "Style" folder nothing is written.
int f_getwidth(rt::DataWindow& dw_list);
int f_getwidth(rt::DataStore& dw_list);
// Applies the widths of the file; a line the layout refuses has no effect.
// 1, or 0 when the file gives no line (the grid keeps its widths).
int f_setwidth(rt::DataWindow& dw_list);
int f_setwidth(rt::DataStore& dw_list);
