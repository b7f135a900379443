/*
 * Shows the customer list and carries out its commands. They arrive as named events and work on
 * the current row of dw_list or on the whole grid. Adding and editing take place in w_cust_edit,
 * which is opened by name with the row's IID as text, after which the list is read again. The two
 * deletes first ask whether documents refer to the customers, run in a unit of work on the shared
 * transaction, and change the grid only after the commit. The import describes its columns to
 * SheetImport and leaves reading and storing to it.
 */
#include "business/masterdata/w_cust.h"

#include "business/masterdata/references.h"
#include "business/masterdata/sheet_import.h"
#include "business/masterdata/trim.h"
#include "business/menus/m_cust.h"
#include "business/stock/stock.h"
#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/paged_picker.h"
#include "common/pinyin.h"
#include "common/w_printview.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/profile.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QApplication>
#include <QDir>
#include <QSet>

// Ties event names to handlers. A new command needs an entry here to be reached by its name.
const rt::EventTable<w_cust>& w_cust::userEvents()
{
    static const rt::EventTable<w_cust> table{
        {"ue_add", &w_cust::ue_add},         {"ue_edit", &w_cust::ue_edit},   {"ue_del", &w_cust::ue_del},
        {"ue_refresh", &w_cust::ue_refresh}, {"ue_print", &w_cust::ue_print}, {"ue_import", &w_cust::ue_import},
        {"ue_export", &w_cust::ue_export},   {"ue_set", &w_cust::ue_set},     {"ue_delall", &w_cust::ue_delall},
    };
    return table;
}

namespace {

const QString kBusy = QStringLiteral("数据删除没有成功，可能是数据库正忙！");

void info(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

// True only for the first button, Yes; any other result counts as a no.
bool ask(const QString& text)
{
    return rt::messageBox(gs_msgtitle, text, rt::Icon::Question, rt::Buttons::YesNo, 1) == 1;
}

} // namespace

w_cust::w_cust()
{
    setTitle(QStringLiteral("客户管理"));
    setFixedSizeUnits(3351, 1924);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());

    menu = new m_cust;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        frame::backgroundRow(3374, 1740),
        {Text, "st_1", "查询:", 46, 196, 219, 80},
        {Edit, "sle_find", "", 251, 192, 1394, 104, 20},
        {PictureButton, "pb_find", "Preview!", 1673, 196, 110, 96, 30},
        {Grid, "dw_list", "dw_cust", 32, 320, 3278, 1412, 10},
    };
    // The names have to match those in the control rows above. The member pointers are null until
    // this has run, so the handlers are attached after it.
    rt::ControlSet(this, client(), controls, {"Tahoma", 12})
        .bind("dw_bg", dw_bg)
        .bind("st_1", st_1)
        .bind("sle_find", sle_find)
        .bind("pb_find", pb_find)
        .bind("dw_list", dw_list);
    st_1->onClicked = [this] { st_1_clicked(); };
    sle_find->onKey = [this](int key, int) {
        if (key == 13)
            pb_find_clicked();
    };
    pb_find->onClicked = [this] { pb_find_clicked(); };
    frame::useListGridRules(*dw_list);
    frame::hideToolbarStrip(*this);
}

// The column settings are applied before the rows are read, so the list first fills with its final
// columns.
void w_cust::open()
{
    menu->applyWindowChanges();
    fu_setdw();
    ue_refresh();
}

void w_cust::activate() { gv_window = this; }

// Announces the read that ue_refresh() makes during open(), so the grid needs its transaction here
// already.
void w_cust::openingReads(rt::ReadAhead& ahead)
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->dataStore().readAhead(ahead);
}

// Settings key "9" is the one the customer editor loads too, so a change of columns or captions
// shows in both windows.
int w_cust::fu_setdw()
{
    bizcore::ColumnSettings settings(QStringLiteral("9"));
    settings.load();
    settings.apply(dw_list->dataStore());
    dw_list->refresh();
    return 1;
}

// Text "Ab" looks for codes and names beginning with 'Ab' and pinyin codes beginning with 'ab'.
// The text goes through quoteLiteral() because it becomes part of the expression. Both values are
// filled in by one arg() call, so a "%2" typed by the user is not taken for a placeholder.
QString w_cust::searchFilter(const QString& text)
{
    const QString begins = rt::quoteLiteral(text + u'%');
    return QStringLiteral("(CustID Like %1) OR (CustName LIKE %1) OR (Lower(Spell) LIKE %2) ")
        .arg(begins, rt::quoteLiteral(text.toLower() + u'%'));
}

QString w_cust::maintenanceCode()
{
    // A setting of the program folder's System.ini, with the code the
    // system has always used as its default.
    return rt::profileString(QStringLiteral("System.ini"), QStringLiteral("Customer"), QStringLiteral("RecountCode"),
                             QStringLiteral("71430"));
}

void w_cust::pb_find_clicked()
{
    const QString t = bizcore::blankTrim(sle_find->text());
    // A blank search clears the filter, which brings the whole list back.
    dw_list->setFilter(t.isEmpty() ? QString() : searchFilter(t));
    dw_list->filter();
}

// The label acts as a hidden command: it does nothing unless the search box holds exactly the
// maintenance code, with no blanks trimmed off. The recount covers the rows shown, so a filter set
// earlier narrows it.
void w_cust::st_1_clicked()
{
    if (sle_find->text() != maintenanceCode())
        return;
    // Every shown customer, in the order shown; its result is not examined.
    QList<rt::Value> codes;
    codes.reserve(dw_list->rowCount());
    for (int r = 1; r <= dw_list->rowCount(); ++r)
        codes << rt::Value(bizcore::blankTrim(dw_list->getItemString(r, QStringLiteral("custid"))));
    bizcore::recountCustomers(codes);
}

void w_cust::ue_refresh()
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->retrieve();
}

void w_cust::ue_add()
{
    // The editor's save carries the list's re-read with its commit.
    const rt::RereadAfterCommit after({&dw_list->dataStore()});
    // The editor turns the empty text into IID 0, which it takes as a new customer.
    brix::openByNameOrSay(QStringLiteral("w_cust_edit"), rt::Value(QString()));
    ue_refresh();
}

void w_cust::ue_edit()
{
    const int row = dw_list->getRow();
    if (row < 1)
        return;
    const rt::RereadAfterCommit after({&dw_list->dataStore()});
    // Format 'f' with no decimals writes the key out in full. The default format would turn
    // 1234567 into "1.23457e+06", which the editor could not read back as the same key.
    brix::openByNameOrSay(QStringLiteral("w_cust_edit"),
                          rt::Value(QString::number(dw_list->getItemNumber(row, QStringLiteral("iid")), 'f', 0)));
    ue_refresh();
}

void w_cust::ue_del()
{
    const int row = dw_list->getRow();
    if (row < 1)
        return;
    if (!ask(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    const rt::Value iid = dw_list->getItem(row, QStringLiteral("iid"));
    // Opened before the reference check, so that the check and the delete belong to the same unit
    // of work.
    rt::UnitOfWork unit;
    if (bizcore::customerInDocuments(bizcore::blankTrim(dw_list->getItemString(row, QStringLiteral("custid"))))) {
        info(QStringLiteral("该客户已有单据记录，不允许删除！"));
        return;
    }
    rt::Transaction& t = rt::sqlca();
    t.execute(QStringLiteral("DELETE FROM T_Customer WHERE IID = ?"), {iid});
    // Code 100, no row found, counts as a failure here, because exactly the chosen row was to go.
    if (t.sqlCode() != 0 || !unit.commit()) {
        t.rollback();
        info(kBusy);
        return;
    }
    // The row leaves the grid only after the commit; after a failure the list still shows it.
    dw_list->deleteRow(row);
}

void w_cust::ue_delall()
{
    if (dw_list->getRow() < 1)
        return;
    if (!ask(QStringLiteral("您确定要删除全部客户资料吗？")))
        return;
    rt::UnitOfWork unit;
    // One customer with documents blocks the whole command; the others are not deleted on their
    // own.
    if (bizcore::anyCustomerReferenced()) {
        info(QStringLiteral("有客户已有单据记录，不允许全部删除！"));
        return;
    }
    rt::Transaction& t = rt::sqlca();
    t.execute(QStringLiteral("DELETE FROM T_Customer"));
    // Unlike the single delete, 100 is accepted: a table that is already empty is the result asked
    // for.
    if ((t.sqlCode() != 0 && t.sqlCode() != 100) || !unit.commit()) {
        t.rollback();
        info(kBusy);
        return;
    }
    dw_list->reset();
}

void w_cust::ue_print()
{
    rt::printSetup();
    f_printview(rt::Value(QString()), dw_list->dataStore());
}

void w_cust::ue_export()
{
    // Painting is held off while the export works on the data store that the grid itself displays.
    dw_list->setRedraw(false);
    f_dwtoexcel(dw_list->dataStore(), rt::Value(QStringLiteral("客户信息")), rt::Value(QString()));
    dw_list->setRedraw(true);
}

void w_cust::ue_set() { brix::openByNameOrSay(QStringLiteral("w_bill_set"), rt::Value(QStringLiteral("CUSTER"))); }

void w_cust::ue_import()
{
    QString path;
    if (bizcore::SheetImport::chooseFile(path))
        importFile(path);
}

void w_cust::importFile(const QString& path)
{
    bizcore::SheetImport::Config c;
    c.table = QStringLiteral("T_Customer");
    c.codeColumn = QStringLiteral("CustID");
    c.nameColumn = QStringLiteral("CustName");
    // The numbers are sheet columns counted from 1, so the code is read from column B and the name
    // from C; column A is not read. No entry is marked as a number, so the cells are stored as
    // their text.
    c.columns = {{"CustID", 2}, {"CustName", 3}, {"CustLevel", 5}, {"Spell", 4},    {"Address", 6},
                 {"Tel", 8},    {"Bank", 14},    {"AccNO", 15},    {"LinkMan", 9},  {"Province", 10},
                 {"City", 11},  {"Town", 12},    {"PhoneNO", 7},   {"ZipCode", 13}, {"Rem1", 16},
                 {"Rem2", 17},  {"Rem3", 18},    {"Rem4", 19},     {"Rem5", 20}};
    // A search code of the sheet stays; without one the name's initials.
    c.complete = [](bizcore::SheetImport::Row& row) {
        // The test does not trim, so a cell of blanks counts as a search code and stays.
        if (row.value(QStringLiteral("Spell")).toString().isEmpty())
            row.insert(QStringLiteral("Spell"), rt::Value(f_getpy(row.value(QStringLiteral("CustName")))));
    };
    const bizcore::SheetImport::Result result = bizcore::SheetImport(c).run(path);
    // The list is read again only when rows were stored; the closing message is shown for every
    // outcome.
    if (result.outcome == bizcore::SheetImport::Result::Imported)
        ue_refresh();
    info(bizcore::SheetImport::message(result, path));
}
