/*
 * Pairs two grids: choosing a row in dw_type sets a filter on dw_list, so one retrieve of the
 * entries can serve each type in turn. The getfocus handlers record the grid used last in
 * ii_focus, and commandGrid and addParm read it to tell whether a command means a type or an
 * entry. Add and edit hand over a short text whose first character is the mode; mayDelete holds
 * the checks for a delete and deleteStatements its SQL. The shop's limits must be set before the
 * first read, so both openingReads and open see to them.
 */
#include "frame/w_dict.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "frame/list_nav.h"
#include "frame/m_user.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"

namespace {

frame::PlainList::Config dictConfig()
{
    frame::PlainList::Config c;
    c.title = QStringLiteral("字典管理");
    c.dataObject = QStringLiteral("dw_dict_brow");
    c.editor = QStringLiteral("w_dict_edit");
    c.units = QSize(3593, 1920);
    using namespace rt::ctl;
    // Static, so the rows are still there when c has gone back to the caller.
    static const rt::ControlRow controls[] = {
        frame::backgroundRow(3575, 1740),
        {Grid, "dw_list", "", 1001, 172, 2533, 1564},
        {Grid, "dw_type", "dw_dict_type", 27, 172, 946, 1564, 0, NoVScroll},
    };
    c.controls = controls;
    return c;
}

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

// The tables that keep a store, department, brand, unit, colour or size by
// its name rather than by code.
const QList<QPair<QString, QStringList>>& storedByName()
{
    static const QList<QPair<QString, QStringList>> table{
        {QStringLiteral("仓库"),
         {"T_Store.Ck", "T_Bill.Ck", "T_BillDetail.Ck", "T_BillIn.Ck", "T_BillInDetail.Ck", "T_BillDb.Ck",
          "T_BillDbDetail.Ck", "T_BillSy.Ck", "T_BillSyDetail.Ck", "T_BillPd.Ck", "T_BillPdDetail.Ck"}},
        {QStringLiteral("部门"), {"T_User.DeptID"}},
        {QStringLiteral("品牌"), {"T_Product.PP"}},
        {QStringLiteral("单位"), {"T_Product.Unit"}},
        {QStringLiteral("颜色"), {"T_Product.Ys"}},
        {QStringLiteral("尺码"), {"T_Product.Size"}},
    };
    return table;
}

} // namespace

// The type rows of db/seed/020_dictionaries.sql and 110_daily_books.sql (a
// test keeps them alike).
QStringList w_dict::shippedTypes()
{
    QStringList types;
    // Four digits with leading zeros: 1 gives "0001" and 24 gives "0024".
    for (int i = 1; i <= 24; ++i)
        types << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    return types;
}

QList<QPair<QString, QString>> w_dict::usesOf(const QString& dictName)
{
    QList<QPair<QString, QString>> out;
    // A name that is not in the table gives an empty list, and mayDelete then has nothing to
    // count.
    for (const auto& [name, columns] : storedByName()) {
        if (name != dictName)
            continue;
        for (const QString& c : columns) {
            // "T_Bill.Ck" has its dot at 6, which gives the table "T_Bill" and the column "Ck".
            const qsizetype dot = c.indexOf(u'.');
            out.append({c.left(dot), c.mid(dot + 1)});
        }
    }
    return out;
}

w_dict::w_dict() : frame::CloseEvent<frame::PlainList>(dictConfig(), new m_user, m_user::captions())
{
    controls().bind("dw_type", dw_type);
    // Keyboard moves and clicks end in the same selectType, so the entries follow the type either
    // way.
    dw_type->on(QStringLiteral("rowfocuschanged"), [this](int r) { selectType(r); });
    dw_type->on(QStringLiteral("clicked"), [this](int, int, int r, const QString&) { selectType(r); });
    dw_type->on(QStringLiteral("getfocus"), [this] { ii_focus = 1; });
    dw_list->on(QStringLiteral("getfocus"), [this] { ii_focus = 2; });
    dw_list->on(QStringLiteral("clicked"),
                [this](int, int, int r, const QString&) { frame::highlightOnly(*dw_list, r); });
}

void w_dict::confineToShop()
{
    // Called from openingReads and from open; whichever comes first does the work, and the flag
    // keeps the stores from being confined twice.
    if (m_confined)
        return;
    m_confined = true;
    // On a chain the lists are the shop's own (the server holds a shop's
    // login to them; a file holds every shop's).
    const brix::ShopScope shop = brix::shopScope();
    shop.confine(dw_type->dataStore());
    shop.confine(dw_list->dataStore());
}

void w_dict::openingReads(rt::ReadAhead& ahead)
{
    // Confined first, so that the reads sent ahead are already those of the shop.
    confineToShop();
    frame::PlainList::openingReads(ahead);
    dw_type->setTransObject(rt::sqlca());
    dw_type->dataStore().readAhead(ahead);
}

void w_dict::open()
{
    confineToShop();
    gv_window = this;
    // A command given before any grid was entered acts on the types.
    ii_focus = 1;
    frame::PlainList::open();
}

void w_dict::selectType(int r)
{
    // Events can bring row 0, which is no row; the filter in force then stays.
    if (r < 1 || r > dw_type->rowCount())
        return;
    frame::highlightOnly(*dw_type, r);
    // quoteLiteral makes the code a literal of the filter expression, whatever characters it
    // holds.
    dw_list->setFilter(QStringLiteral("dicttype = ")
                       + rt::quoteLiteral(dw_type->getItemString(r, QStringLiteral("dicttype"))));
    dw_list->filter();
    // A type without entries still shows one blank line; it has no iid, so isCommandRow refuses
    // it.
    if (dw_list->rowCount() == 0)
        dw_list->insertRow(0);
}

void w_dict::ue_refresh()
{
    dw_type->setRedraw(false);
    dw_list->setRedraw(false);
    // Both positions are noted before the retrieves, which replace the rows.
    const int typeRow = dw_type->getRow();
    const int listRow = dw_list->getRow();
    rt::Transaction& t = rt::sqlca();
    dw_type->setTransObject(t);
    dw_type->retrieve();
    // The entries' filter is set here before they are read; without a current row the first type
    // is taken.
    if (dw_type->rowCount() > 0)
        selectType(dw_type->getRow() > 0 ? dw_type->getRow() : 1);
    dw_list->setTransObject(t);
    dw_list->retrieve();
    if (dw_type->rowCount() == 0)
        dw_type->insertRow(0);
    if (dw_type->rowCount() > 0 && dw_list->rowCount() == 0)
        dw_list->insertRow(0);
    // The old place is sought again if an entry was current before. Each row number is checked
    // against the new count, as rows may have gone: row 8 of a list that now has 7 is not
    // restored.
    if (listRow >= 1) {
        if (typeRow >= 1 && typeRow <= dw_type->rowCount()) {
            dw_type->setRow(typeRow);
            dw_type->scrollToRow(typeRow);
            // The type goes first, because its filter decides which entry listRow counts to.
            selectType(typeRow);
        }
        if (listRow <= dw_list->rowCount()) {
            frame::highlightOnly(*dw_list, listRow);
            dw_list->scrollToRow(listRow);
        }
    }
    dw_type->setRedraw(true);
    dw_list->setRedraw(true);
    dw_list->setFocus(Qt::OtherFocusReason);
    // The entries hold the focus now, so the next command is meant for them.
    ii_focus = 2;
}

rt::DataWindow* w_dict::commandGrid() { return ii_focus == 1 ? dw_type : dw_list; }

bool w_dict::isCommandRow(rt::DataWindow& grid, int row)
{
    // The base's own test comes first, so the iid is read just for a row the base accepts.
    return frame::PlainList::isCommandRow(grid, row) && !grid.getItemString(row, QStringLiteral("iid")).isEmpty();
}

bool w_dict::addParm(QString& parm)
{
    // The parameter is "1" alone for a new type, and "1" with the type's code for a new entry:
    // type "0003" gives "10003".
    if (ii_focus == 1) {
        parm = QStringLiteral("1");
        return true;
    }
    const int row = dw_type->getRow();
    // Without a current row, or on the placeholder, the type is empty and the add is refused with
    // a hint.
    const QString type =
        row >= 1 && row <= dw_type->rowCount() ? dw_type->getItemString(row, QStringLiteral("dicttype")) : QString();
    if (type.isEmpty()) {
        inform(QStringLiteral("请选择字典类别后再增加项目！"));
        return false;
    }
    parm = QStringLiteral("1") + type;
    return true;
}

QString w_dict::editParm(rt::DataWindow& grid, int row)
{
    // Mode "2" and then the key, so the row with iid "00030012" gives "200030012".
    return QStringLiteral("2") + grid.getItemString(row, QStringLiteral("iid"));
}

bool w_dict::mayDelete(rt::DataWindow& grid, int row)
{
    if (&grid == dw_type) {
        // The codes the program ships with stay, as other modules look them up; a type added later
        // may go.
        if (shippedTypes().contains(grid.getItemString(row, QStringLiteral("dicttype")))) {
            inform(QStringLiteral("系统字典类别不能删除！"));
            return false;
        }
        return true;
    }
    // The name is what the other tables hold, so the count looks for the name and not for the
    // code.
    const QString name = grid.getItemString(row, QStringLiteral("name"));
    rt::Transaction& t = rt::sqlca();
    for (const auto& [table, column] : usesOf(grid.getItemString(row, QStringLiteral("dictname")))) {
        QList<rt::Value> found;
        // Table and column come from the fixed table above, never from input.
        if (t.selectInto(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {rt::Value(name)},
                         found)
                != 0
            || found.isEmpty()) {
            // A count that fails refuses the delete, since use cannot be ruled out.
            inform(PlainList::kDeleteFailed + t.sqlErrText());
            return false;
        }
        if (found.first().toLong() > 0) {
            inform(QStringLiteral("该项目已被使用，不能删除！"));
            return false;
        }
    }
    return true;
}

bool w_dict::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    const brix::ShopScope shop = brix::shopScope(t);
    // Deleting by DictType takes the type's own row and its entries together, as the entries carry
    // the same DictType.
    if (&grid == dw_type)
        return frame::runDelete(t, QStringLiteral("DELETE FROM T_Sys_Dict WHERE DictType = ?") + shop.andCond(),
                                shop.bound({rt::Value(grid.getItemString(row, QStringLiteral("dicttype")))}));
    // An entry goes by its IID, so the rest of its type is left alone.
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_Sys_Dict WHERE IID = ?") + shop.andCond(),
                            shop.bound({rt::Value(grid.getItemString(row, QStringLiteral("iid")))}));
}
