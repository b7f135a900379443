/*
 * Sets up two maintenance lists, suppliers and salesmen, on a shared list window and supplies what
 * differs between them. mayDelete counts the documents that name the row, through referenced, and
 * deleteStatements removes the row by its IID. Both lists print through the same helper, and the
 * supplier list also imports a spreadsheet.
 */
#include "business/masterdata/w_supp.h"

#include "business/masterdata/sheet_import.h"
#include "business/menus/m_supp.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "common/w_printview.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

namespace {

frame::PlainList::Config listConfig(const char* title, const char* layout, const char* editor)
{
    // Titles are Chinese literals, so the texts are decoded as UTF-8; Latin-1 would garble them.
    frame::PlainList::Config c;
    c.title = QString::fromUtf8(title);
    c.dataObject = QString::fromUtf8(layout);
    c.editor = QString::fromUtf8(editor);
    c.errorInDeleteMessage = false;
    return c;
}

// Also shows the closing message of an import, so it is not limited to refusals.
void refuse(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

// Whether any of the counts finds a row; a failed read refuses the delete.
bool referenced(const QStringList& counts, const rt::Value& key, const QString& inUse)
{
    // Each statement must take exactly one parameter, the key. The loop ends at the first hit or
    // failure, and the user has been told the reason by the time true is returned, so callers show
    // nothing themselves.
    rt::Transaction& t = rt::sqlca();
    for (const QString& sql : counts) {
        QList<rt::Value> found;
        if (t.selectInto(sql, {key}, found) != 0 || found.isEmpty()) {
            refuse(frame::PlainList::kDeleteFailed + t.sqlErrText());
            return true;
        }
        if (found.first().toLong() > 0) {
            refuse(inUse);
            return true;
        }
    }
    return false;
}

void printAfterSetup(rt::DataWindow* grid)
{
    // The set-up's answer does not stop the preview; what it chose stays with
    // this job (the runtime's printer set-up restores on cancel).
    rt::printSetup();
    f_printview(rt::Value(QString()), grid->dataStore());
}

} // namespace

// ---------------------------------------------------------------- suppliers

const QString w_supp::kInUse = QStringLiteral("该供应商已有单据记录，不允许删除！");

const rt::EventTable<w_supp>& w_supp::userEvents()
{
    // Connects event names with methods; a new event of this window needs its entry here.
    static const rt::EventTable<w_supp> table{{"ue_print", &w_supp::ue_print}, {"ue_import", &w_supp::ue_import}};
    return table;
}

w_supp::w_supp()
    : frame::CloseEvent<frame::PlainList>(listConfig("供应商管理", "dw_supp", "w_supp_edit"), new m_supp,
                                          m_supp::captions())
{
}

void w_supp::open()
{
    // The grid's headings are stored in Chinese; the list translates them.
    for (const char* heading :
         {"suppid_t", "suppname_t", "address_t", "phoneno_t", "tel_t", "linkman_t", "zipcode_t", "bank_t", "accno_t"}) {
        const QString name = QString::fromLatin1(heading);
        QString text = dw_list->describe(name + QStringLiteral(".text"));
        // The description may come back in double quotes, which must go before the text is looked
        // up for translation. The length test keeps a lone quote mark from counting as a pair.
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.mid(1, text.size() - 2);
        // Quoted again, so that a quote mark in a translation cannot end the text early.
        dw_list->modify(name + QStringLiteral(".text=") + rt::quoteLiteral(f_lang(text)));
    }
    PlainList::open();
}

void w_supp::ue_print() { printAfterSetup(dw_list); }

bool w_supp::mayDelete(rt::DataWindow& grid, int row)
{
    // Purchases and payments carry the supplier's code, so the check goes by suppid although the
    // delete goes by iid.
    const rt::Value code(grid.getItemString(row, QStringLiteral("suppid")));
    return !referenced({QStringLiteral("SELECT COUNT(*) FROM T_BillIn WHERE SuppID = ?"),
                        QStringLiteral("SELECT COUNT(*) FROM T_BillInPay WHERE SuppID = ?")},
                       code, kInUse);
}

bool w_supp::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_Supplier WHERE IID = ?"),
                            {rt::Value(grid.getItemString(row, QStringLiteral("iid")))});
}

void w_supp::ue_import()
{
    QString path;
    // Without a chosen file nothing is imported and no message appears.
    if (bizcore::SheetImport::chooseFile(path))
        importFile(path);
}

void w_supp::importFile(const QString& path)
{
    bizcore::SheetImport::Config c;
    c.table = QStringLiteral("T_Supplier");
    c.codeColumn = QStringLiteral("SuppID");
    c.nameColumn = QStringLiteral("SuppName");
    // Each number is the sheet column a field is read from: Address comes from column 6, PhoneNO
    // from 7. Spell has 0 because no sheet column supplies it; the step below fills it in.
    c.columns = {{"SuppID", 1}, {"SuppName", 2}, {"Spell", 0},    {"Address", 6}, {"Tel", 8},
                 {"Bank", 10},  {"AccNO", 11},   {"LinkMan", 12}, {"PhoneNO", 7}, {"ZipCode", 9}};
    c.complete = [](bizcore::SheetImport::Row& row) {
        // Derived from the name, so SuppName must already be in the row.
        row.insert(QStringLiteral("Spell"), rt::Value(f_getpy(row.value(QStringLiteral("SuppName")))));
    };
    const bizcore::SheetImport::Result result = bizcore::SheetImport(c).run(path);
    refuse(bizcore::SheetImport::message(result, path));
}

// ---------------------------------------------------------------- salesmen

const QString w_sale::kInUse = QStringLiteral("该业务员已有单据记录，不允许删除！");

// Each table listed here must have a SalesmanID column: a count that fails makes referenced refuse
// the delete, which would block every salesman no earlier table names.
const QStringList w_sale::kDocumentHeads = {
    QStringLiteral("T_Bill"),   QStringLiteral("T_Bill_Dd"), QStringLiteral("T_Bill_Bj"),
    QStringLiteral("T_BillDb"), QStringLiteral("T_BillSy"),  QStringLiteral("T_BillPd"),
    QStringLiteral("T_BillIn"), QStringLiteral("T_Bill_Wx"), QStringLiteral("t_bill_sc")};

const rt::EventTable<w_sale>& w_sale::userEvents()
{
    static const rt::EventTable<w_sale> table{{"ue_print", &w_sale::ue_print}};
    return table;
}

w_sale::w_sale()
    : frame::CloseEvent<frame::PlainList>(listConfig("业务员管理", "dw_sale", "w_sale_edit"), new m_tool,
                                          m_tool::captions())
{
}

void w_sale::ue_print() { printAfterSetup(dw_list); }

bool w_sale::mayDelete(rt::DataWindow& grid, int row)
{
    QStringList counts;
    // One count per head, such as "SELECT COUNT(*) FROM T_Bill WHERE SalesmanID = ?". Table names
    // come from the constant list, while the salesman's name is bound as a parameter.
    for (const QString& head : kDocumentHeads)
        counts << QStringLiteral("SELECT COUNT(*) FROM ") + head + QStringLiteral(" WHERE SalesmanID = ?");
    // Two salesmen of the same name share their documents here: a bill naming one keeps both from
    // being deleted.
    return !referenced(counts, rt::Value(grid.getItemString(row, QStringLiteral("name"))), kInUse);
}

bool w_sale::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    // Deletes by IID, so a namesake's row stays.
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_SaleMan WHERE IID = ?"),
                            {rt::Value(grid.getItemString(row, QStringLiteral("iid")))});
}
