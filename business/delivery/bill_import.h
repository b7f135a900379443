#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QSet>
#include <QString>

namespace rt {
class WorkbookReader;
}

// The delivery-note spreadsheet import: the rule file "Model\出库单导入规则.txt"
// (tab-separated, no heading; line 1's third field is the first sheet row,
// every further line "colname TAB coltype TAB sheet column") and the rows of
// the first sheet it reads. The editor (w_bill_edit::ue_import) applies the
// rows and saves one note per run of rows of one customer.
namespace bizcore::delivery {

struct ImportRule {
    QString colname; // trimmed, as written: the line column it fills
    QString name;    // lower case: the rule's meaning
    QString type;    // trimmed; "str" stores text, anything else a number
    int column = 0;  // the sheet column, from 1
    int fileLine = 0;
    bool isHead() const;
    bool isLine() const;
};

struct ImportRules {
    int startRow = 0;
    QList<ImportRule> rules;
    // Why the file cannot be used ("" when it can): no rules, no start row,
    // or a rule naming no sheet column or no column of the lines.
    QString error;
};

// lineColumns: the columns of the note's lines (lower case) a line rule may
// name.
ImportRules parseImportRules(const QString& text, const QSet<QString>& lineColumns);

// Where the rule file lives: the program folder's "Model".
QString importRulePath();

// One sheet row as the rules read it: each rule's cell, and for the
// customer rules the cell of the row below.
struct ImportRow {
    int sheetRow = 0;
    QList<rt::Value> cells;
    QList<rt::Value> below;
};

// The rows from the start row on, up to the first one whose product name is
// empty (that one is not taken) or past the sheet's used rows.
QList<ImportRow> readImportRows(const rt::WorkbookReader& book, const ImportRules& rules);

} // namespace bizcore::delivery
