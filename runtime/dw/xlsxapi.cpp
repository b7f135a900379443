/*
 * Loads the spreadsheet library on the first call and hands out one table of its functions; a
 * failed load is remembered too.
 */
#include "runtime/dw/xlsxapi.h"

#include <QLibrary>
#include <cstdio>

namespace rt {

const XlsxApi& xlsx()
{
    static const XlsxApi api = [] {
        XlsxApi a;
        QLibrary file(QStringLiteral("xlsxwriter"), 4); // never unloaded
        bool ok = file.load();
        if (ok) {
#define RT_XLSX_RESOLVE(f)                                                                                            \
    a.f = reinterpret_cast<decltype(&::f)>(file.resolve(#f));                                                           \
    ok = ok && a.f;
            // A single function not found fails the whole table.
            RT_XLSX_FUNCTIONS(RT_XLSX_RESOLVE)
#undef RT_XLSX_RESOLVE
        }
        if (!ok) {
            std::fprintf(stderr, "rt: the spreadsheet library could not be used: %s\n", qPrintable(file.errorString()));
            // Drops the pointers already found. Those other than the two set below stay null, so
            // callers must stop when workbook_new returns null.
            a = XlsxApi();
            a.workbook_new = [](const char*) -> lxw_workbook* { return nullptr; };
            a.lxw_strerror = [](lxw_error) -> char* {
                static char text[] = "the spreadsheet library (libxlsxwriter) could not be loaded";
                return text;
            };
        }
        return a;
    }();
    return api;
}

} // namespace rt
