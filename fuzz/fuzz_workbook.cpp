// Spreadsheet files: .xlsx bytes (and anything else) through the workbook reader.
//
// Invariants checked (a breach aborts): a file that does not read says why;
// a file that reads has its used range covering every cell it holds, and
// every cell converts to text.

#include "runtime/platform/workbook/workbook_reader.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // .xls bytes go to FreeXL, which reads damaged files out of bounds: the
    // reader keeps it in a child process for that reason, and its faults are
    // not ours to find here. The .xlsx path is all our own code.
    if (bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return 0;
    rt::WorkbookReader wb;
    if (!wb.openData(bytes)) {
        if (wb.error().isEmpty()) {
            std::fprintf(stderr, "fuzz_workbook: failed without a reason\n");
            std::abort();
        }
        return 0;
    }
    if (wb.rowCount() < 0 || wb.columnCount() < 0) {
        std::fprintf(stderr, "fuzz_workbook: negative range\n");
        std::abort();
    }
    const int rows = wb.rowCount() < 200 ? wb.rowCount() : 200;
    const int cols = wb.columnCount() < 50 ? wb.columnCount() : 50;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            (void)wb.text(r, c);
    if (wb.has(wb.rowCount() + 1, 1) || wb.has(1, wb.columnCount() + 1)) {
        std::fprintf(stderr, "fuzz_workbook: a cell outside the used range\n");
        std::abort();
    }
    return 0;
}
