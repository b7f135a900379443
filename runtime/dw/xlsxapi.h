#pragma once

#include <xlsxwriter.h>

namespace rt {

// libxlsxwriter, opened when the first workbook is written rather than when
// the program starts: it brings OpenSSL's libcrypto, which every start would
// load and relocate for an export few sessions make. Call the functions
// through xlsx() by their own names. Without the library workbook_new gives
// no workbook and lxw_strerror says why.
#define RT_XLSX_FUNCTIONS(X)                                                                                          \
    X(workbook_new)                                                                                                     \
    X(workbook_add_worksheet)                                                                                           \
    X(workbook_add_format)                                                                                              \
    X(workbook_close)                                                                                                   \
    X(worksheet_write_string)                                                                                           \
    X(worksheet_write_number)                                                                                           \
    X(worksheet_write_datetime)                                                                                         \
    X(worksheet_write_blank)                                                                                            \
    X(worksheet_merge_range)                                                                                            \
    X(worksheet_set_column)                                                                                             \
    X(worksheet_set_row)                                                                                                \
    X(format_set_num_format)                                                                                            \
    X(format_set_num_format_index)                                                                                      \
    X(format_set_align)                                                                                                 \
    X(format_set_border)                                                                                                \
    X(format_set_font_size)                                                                                             \
    X(lxw_strerror)

struct XlsxApi {
#define RT_XLSX_MEMBER(f) decltype(&::f) f = nullptr;
    RT_XLSX_FUNCTIONS(RT_XLSX_MEMBER)
#undef RT_XLSX_MEMBER
};

const XlsxApi& xlsx();

} // namespace rt
