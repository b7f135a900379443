#pragma once

#include "business/masterdata/sheet_import.h"

// The product catalogue of a workbook: one product per row from row 2,
// columns A to W (code, name, category, dimensions, colour, search code,
// unit, weight, purchase price, five sale prices, maker, units per package,
// remark and six attributes). Categories are found by their trimmed name;
// an empty search code becomes the name's pinyin initials.
namespace bizcore {

SheetImport::Config productImportConfig();
SheetImport::Result importProducts(const QString& path);

} // namespace bizcore
