/*
 * Turns a workbook into delivery notes by way of a text file of column rules. The rules are parsed
 * first, then the sheet rows are read into memory, and number cells are tested before the editor's
 * lines are touched. ue_import then types each row into the editor's own fields and lines and
 * calls its normal save whenever the customer changes. Each row's cells and below lists run
 * parallel to the rule list, so one index serves all three. The saves share one unit of work,
 * which is committed only after the last row.
 */
#include "business/delivery/bill_import.h"
#include "business/delivery/w_bill_edit.h"
#include "business/masterdata/sheet_import.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <optional>

using rt::Decimal;
using rt::Value;

namespace bizcore::delivery {

namespace {

// Names that address the note's head fields. They are lower case because rules are compared by
// their lower-cased name.
const QSet<QString>& headNames()
{
    static const QSet<QString> k{"custid", "custname", "tel", "address", "linkman", "salesmanname"};
    return k;
}

QString why(const char* text, const QString& what, int line = 0)
{
    QString s = f_lang(QString::fromUtf8(text)) + what;
    if (line > 0)
        s += QStringLiteral("（") + f_lang(QStringLiteral("规则文件行：")) + QString::number(line) + QStringLiteral("）");
    return s;
}

// A rule as its line is written, its fields apart: what the user looks for
// in the file when the rule names nothing.
QString asWritten(const QString& line)
{
    QStringList fields = line.split(u'\t');
    for (QString& f : fields)
        f = f.trimmed();
    return fields.join(u' ').trimmed();
}

} // namespace

bool ImportRule::isHead() const { return headNames().contains(name); }
// custid counts as both head and line: it fills the customer field and is also stored in each
// line, so the lines must have a column of that name.
bool ImportRule::isLine() const { return name == QStringLiteral("custid") || !headNames().contains(name); }

// Stops at the first fault. Rules parsed before it stay in the result, so callers must look at
// error before using rules.
ImportRules parseImportRules(const QString& text, const QSet<QString>& lineColumns)
{
    ImportRules r;
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Trailing blank lines go first so that the size test counts real content: a file with just
    // its first line followed by blank ones is refused as having no rules.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() < 2) {
        r.error = why("导入规则文件中没有规则：", QDir::toNativeSeparators(importRulePath()));
        return r;
    }
    bool ok = false;
    // Sections count from 0, so 2 is the third field. A missing field gives an empty string, which
    // fails toInt and is refused below.
    r.startRow = lines.first().section(u'\t', 2, 2).trimmed().toInt(&ok);
    if (!ok || r.startRow < 1) {
        r.error = why("导入规则没有指定起始行：", lines.first().trimmed(), 1);
        return r;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        ImportRule rule;
        rule.fileLine = int(i + 1);
        rule.colname = lines.at(i).section(u'\t', 0, 0).trimmed();
        rule.name = rule.colname.toLower();
        rule.type = lines.at(i).section(u'\t', 1, 1).trimmed();
        rule.column = lines.at(i).section(u'\t', 2, 2).trimmed().toInt(&ok);
        // A rule that names no column is refused whole: a rule file that does
        // not say what it means imports nothing half-meant.
        if (rule.colname.isEmpty() || !ok || rule.column < 1) {
            r.error = why("导入规则没有指定表格列：", asWritten(lines.at(i)), rule.fileLine);
            return r;
        }
        // Pure head names such as tel skip this test, since they are never written to a line.
        if (rule.isLine() && !lineColumns.contains(rule.name)) {
            r.error = why("导入规则的列不在送货单明细中：", rule.colname, rule.fileLine);
            return r;
        }
        r.rules << rule;
    }
    return r;
}

QString importRulePath() { return rt::resolvePath(gs_path + QStringLiteral("\\Model\\出库单导入规则.txt")); }

// A row is appended only after all its rules were read, so the row that ends the list leaves
// nothing half-filled behind.
QList<ImportRow> readImportRows(const rt::WorkbookReader& book, const ImportRules& rules)
{
    QList<ImportRow> rows;
    // Sheet rows past the used range are empty: the last one read is the
    // first empty row below the data.
    const int last = std::min(100000, book.rowCount() + 1);
    // With 40 used rows the loop may reach row 41, and it never goes past row 100000. Without a
    // productname rule this bound alone ends it; a start row beyond it gives an empty list.
    for (int sheetRow = rules.startRow; sheetRow <= last; ++sheetRow) {
        ImportRow row;
        row.sheetRow = sheetRow;
        bool end = false;
        for (const ImportRule& rule : rules.rules) {
            const Value v = book.cell(sheetRow, rule.column);
            if (rule.name == QStringLiteral("productname") && rt::WorkbookReader::textOf(v).trimmed().isEmpty()) {
                end = true;
                break;
            }
            row.cells << v;
            const bool customer = rule.name == QStringLiteral("custid") || rule.name == QStringLiteral("custname");
            // Other rules get an empty Value here, which keeps below the same length as cells and
            // lets both be indexed by rule.
            row.below << (customer ? book.cell(sheetRow + 1, rule.column) : Value());
        }
        if (end)
            break;
        rows << row;
    }
    return rows;
}

} // namespace bizcore::delivery

using namespace bizcore::delivery;

// Every exit before the unit of work opens leaves the lines and the database as they were. From
// there on, the import either commits all its notes or ends the unit uncommitted.
void w_bill_edit::ue_import()
{
    const QString rulePath = importRulePath();
    bool read = false;
    QString error;
    const QString ruleText = rt::readTextFile(rulePath, &read, &error);
    if (!read) {
        inform(f_lang(QStringLiteral("导入规则文件无法读取：")) + QDir::toNativeSeparators(rulePath) + u' ' + error);
        return;
    }
    // Lower-cased to match ImportRule::name, which parseImportRules looks up in this set.
    QSet<QString> lineColumns;
    for (int c = 1; c <= dw_det->dataStore().columnCount(); ++c)
        lineColumns << dw_det->dataStore().columnName(c).toLower();
    const ImportRules rules = parseImportRules(ruleText, lineColumns);
    if (!rules.error.isEmpty()) {
        inform(rules.error);
        return;
    }
    QString path, name;
    if (rt::getFileOpenName(QStringLiteral("请选择文件"), path, name, QStringLiteral("XLS"),
                            QStringLiteral("EXCEL (*.XLS;*.XLSX),*.XLS;*.XLSX"))
        != 1)
        return;
    rt::WorkbookReader book;
    if (!book.open(path)) {
        inform(f_lang(QStringLiteral("表格文件无法读取：")) + QDir::toNativeSeparators(path) + u' ' + book.error());
        return;
    }
    const QList<ImportRow> rows = readImportRows(book, rules);
    // A number column's text that is no number refuses the workbook before
    // anything of it is saved.
    for (const ImportRow& row : rows) {
        for (qsizetype k = 0; k < rules.rules.size(); ++k) {
            const ImportRule& rule = rules.rules.at(k);
            // Head-only rules and "str" rules take any text, so only cells bound for a number
            // column are tested.
            if (!rule.isLine() || rule.type == QStringLiteral("str") || bizcore::sheetNumber(row.cells.at(k)))
                continue;
            // The last argument is the row above the start row, or 0 when the data begins in row 1
            // and there is none.
            inform(f_lang(QStringLiteral("数据导入失败！")) + f_lang(QStringLiteral("表格行："))
                   + QString::number(row.sheetRow) + u'\n'
                   + bizcore::notANumber(book, row.sheetRow, rule.column, rules.startRow > 1 ? rules.startRow - 1 : 0));
            return;
        }
    }

    // Products by name, the first of a name in the product list's order;
    // the whole list, whatever a product entry left filtered.
    dw_product->setFilter(QString());
    dw_product->filter();
    QHash<QString, QString> productByName;
    // Runs from the bottom up because insert replaces an existing key: for a name in rows 3 and 8,
    // row 8 goes in first and row 3 then overwrites it.
    for (int r = dw_product->rowCount(); r >= 1; --r)
        productByName.insert(dw_product->getItemString(r, QStringLiteral("productname")),
                             dw_product->getItemString(r, QStringLiteral("productid")).trimmed());

    static const rt::ControlRow progress[] = {{rt::ctl::Progress, "hpb_import", "", 18, 2160, 4919, 20}};
    rt::ProgressBar* bar = nullptr;
    rt::ControlSet(this, client(), progress).bind("hpb_import", bar);
    // At least 1, so that an empty sheet does not give the bar a maximum of 0.
    bar->setMaxPosition(std::max<int>(1, int(rows.size())));
    bar->show();

    rt::Transaction& t = rt::sqlca();
    // One unit for the whole workbook: a refused note leaves nothing stored.
    std::optional<rt::UnitOfWork> unit(std::in_place, t);
    // The lines are drawn once, when the import ends.
    dw_det->setRedraw(false);
    dw_det->reset();
    // Both customer names start out equal and only a customer rule sets them. Without such a rule
    // they never differ, so no note is saved and no success is reported. With both custid and
    // custname rules, the later one in the file decides where a note ends.
    QString ls_value, ls_cust, ls_nextcust;
    bool li_issave = false;
    QString refusal;
    int refusedRow = 0;
    for (const ImportRow& row : rows) {
        const int line = dw_det->insertRow(0);
        for (qsizetype k = 0; k < rules.rules.size(); ++k) {
            const ImportRule& rule = rules.rules.at(k);
            const Value cell = row.cells.at(k);
            const QString cellText = rt::WorkbookReader::textOf(cell).trimmed();
            if (rule.name == QStringLiteral("productname"))
                ls_value = cellText;
            if (rule.name == QStringLiteral("custid") || rule.name == QStringLiteral("custname")) {
                const bool byCode = rule.name == QStringLiteral("custid");
                ls_value = cellText;
                (byCode ? sle_cust : sle_custname)->setText(ls_value);
                // Looking one row ahead shows whether this row is the last of its customer's run,
                // before the next row is inserted into the lines.
                ls_nextcust = rt::WorkbookReader::textOf(row.below.at(k)).trimmed();
                ls_cust = ls_value;
                rt::RowSet found;
                // The first selected column is the one the sheet did not give, the name for a code
                // or the code for a name, so one loop can fill the fields in either case.
                const QString sql = byCode
                    ? QStringLiteral("SELECT CustName, Tel, Address, LinkMan FROM T_Customer WHERE CustID = ?")
                    : QStringLiteral("SELECT CustID, Tel, Address, LinkMan FROM T_Customer WHERE CustName = ?");
                // A name that several customers share names none of them.
                if (t.select(sql, {ls_value}, found) == 0 && found.rowCount() == 1) {
                    // Overwrites what is in these fields, so rule order matters: a tel rule after
                    // the customer rule wins over the stored number, while one before it is
                    // replaced.
                    rt::SingleLineEdit* fields[] = {byCode ? sle_custname : sle_cust, sle_tel, sle_address,
                                                    sle_linkman};
                    for (int f = 0; f < 4; ++f)
                        fields[f]->setText(found.value(1, f + 1).isNull() ? QString()
                                                                          : found.value(1, f + 1).toString());
                }
            } else if (rule.name == QStringLiteral("tel") || rule.name == QStringLiteral("address")
                       || rule.name == QStringLiteral("linkman")) {
                ls_value = cellText;
                (rule.name == QStringLiteral("tel")
                     ? sle_tel
                     : (rule.name == QStringLiteral("address") ? sle_address : sle_linkman))
                    ->setText(ls_value);
            } else if (rule.name == QStringLiteral("salesmanname")) {
                selectSalesman(ddlb_ywy, cellText);
            }
            if (rule.isLine()) {
                Value v;
                if (rule.type == QStringLiteral("str")) {
                    // An empty cell stays null. Other text is stored with its spaces, unlike the
                    // trimmed cellText used for the head fields and lookups.
                    v = cell.isNull() ? cell : Value(rt::WorkbookReader::textOf(cell));
                } else {
                    // The test before the import has already refused cells for which sheetNumber
                    // gives nothing, so the empty Value is just a fallback.
                    v = bizcore::sheetNumber(cell).value_or(Value());
                }
                dw_det->setItem(line, rule.colname, v);
                if (rule.name == QStringLiteral("productname")) {
                    // ls_value holds this row's product name, set at the top of the same pass. A
                    // name not in the list gets no productid here.
                    const auto it = productByName.constFind(ls_value);
                    if (it != productByName.constEnd())
                        dw_det->setItem(line, QStringLiteral("productid"), it.value());
                }
            }
        }
        dw_det->acceptText();
        // fu_calc is given no row number, so the new line is made current and its pending edit
        // accepted beforehand.
        dw_det->setRow(line);
        fu_calc();
        // For customers A, A, B the second row sees B below and saves a note of two lines; B's row
        // sees an empty cell and saves its own. Only neighbouring rows are grouped, so an A
        // further down starts another note.
        if (ls_nextcust != ls_cust) {
            // The flag is raised only around ue_save, which reports through ib_saved and
            // is_refusal rather than a return value. It is lowered before the check so that a
            // refusal cannot leave it set.
            ii_isimport = 1;
            ue_save();
            ii_isimport = 0;
            if (!ib_saved) {
                refusal = is_refusal;
                // Start rows below 1 are refused, so a sheet row is at least 1 and 0 can stand for
                // no refusal.
                refusedRow = row.sheetRow;
                break;
            }
            li_issave = true;
            startNew();
        }
        bar->setPosition(bar->position() + 1);
        // The grids post their repaints; left queued they pile up over a
        // long sheet. Sending them yields to no user input.
        if (bar->position() % 50 == 0) {
            QCoreApplication::sendPostedEvents();
            bar->repaint();
        }
    }
    delete bar;
    dw_det->setRedraw(true);
    dw_det->acceptText();

    // After a refusal the commit is not even tried, because the test stops at its first half.
    if (refusedRow > 0 || !unit->commit()) {
        // The error text is copied before the unit ends and the lists are read, as later database
        // work can replace it.
        const QString dbError = refusedRow > 0 ? QString() : t.sqlErrText();
        // The unit has to end before the lists are read, or they could still show notes that are
        // not kept.
        unit.reset();
        // Nothing of this import stays: the lists read again what is stored.
        dw_bill->retrieve();
        dw_bill->filter();
        dw_cust->retrieve();
        QString text = f_lang(QStringLiteral("数据导入失败！"));
        if (refusedRow > 0) {
            text += f_lang(QStringLiteral("表格行：")) + QString::number(refusedRow);
            if (!refusal.isEmpty())
                text += u'\n' + refusal;
        } else {
            text += dbError;
        }
        inform(text);
        return;
    }
    // A sheet that yielded no note ends without a message.
    if (li_issave)
        inform(f_lang(QStringLiteral("数据导入成功！")));
}
