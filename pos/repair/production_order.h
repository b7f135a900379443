#pragma once

#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QString>

namespace rt {
class DataStore;
class WorkbookReader;
} // namespace rt

// Production orders of the networked edition: a head in t_bill_sc and
// lines in t_billscdetail, joined by RegID and BillNO, each shop's own.
// They come from the repair list's spreadsheet import; the list approves
// them, marks them received and printed, and exports one into the model
// workbook.
namespace pos {

// The lines of a document, each with its head, into grid by column name
// ("t_bill_sc_custname", "t_billscdetail_amount"), within the session's
// shop. The lines written; -1 when the read failed.
int fillJoinedDocument(rt::DataStore& grid, const QString& billNo, const QString& headTable, const QString& lineTable);
// Its read, for a print that sends it with the template's.
rt::Transaction::Query joinedDocumentRead(const QString& billNo, const QString& headTable, const QString& lineTable);
// The production order billNo (fillJoinedDocument on t_bill_sc).
int fillProductionOrder(rt::DataStore& grid, const QString& billNo);

// The key of the shop's production order billNo; 0 when there is none,
// -1 when the read failed.
qint64 productionOrderKey(const QString& billNo);

// Sets one mark column of the shop's production order billNo, in one unit.
enum class MarkOutcome { Done, NotFound, Failed };
MarkOutcome setProductionMark(const QString& billNo, const QString& column, const QString& value, QString* error);

// The import's sheet: row 1 a heading, from row 2 on date, document key,
// customer, product, 规格, quantity, unit, price and amount; the
// first row without a key ends it. A run of rows of one key is one order.
struct ProductionImport {
    bool ok = false;
    int orders = 0;
    int lines = 0;
    int sheetRow = 0; // the refused row
    QString message;  // why it was refused
};
// Every order of the sheet, with the customers and products it names that
// the shop lacks, in one unit: a refused row leaves nothing stored.
ProductionImport importProductionOrders(const rt::WorkbookReader& book, const QDateTime& now, int year, int month);

// One production order into a copy of the model workbook, its cells as the
// tags of the grid's layout objects say (the grid holds the order's lines).
struct ProductionExport {
    int result = -1;  // 1 written, 0 no start row, -1 refused
    QString message;  // why it was refused
    QString target;   // the workbook written
};
ProductionExport exportProductionOrder(const rt::DataStore& grid, const QString& modelPath, const QString& targetPath,
                                       int startRow);

} // namespace pos
