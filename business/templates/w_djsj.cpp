/*
 * Manages the print templates in one list that holds every kind, of which each tab page shows one
 * through a filter. ue_refresh retrieves the list and fu_filter narrows it, so changing the page
 * reads nothing from the database. Add, copy, rename, delete and set default store their change at
 * once through TemplateStore; cells typed into the grid wait for ue_save. Add, save, edit, delete,
 * rename and copy ask locked() and end without a word when it is true. Names are asked for in
 * w_bill_name, which answers through the message.
 */
#include "business/templates/w_djsj.h"

#include "business/menus/m_djsj.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

namespace {

const QString kSaveFailed = QStringLiteral("数据保存没有成功，可能是数据库正忙！");

} // namespace

const rt::EventTable<w_djsj>& w_djsj::userEvents()
{
    static const rt::EventTable<w_djsj> table{
        {"ue_add", &w_djsj::ue_add},
        {"ue_save", &w_djsj::ue_save},
        {"ue_edit", &w_djsj::ue_edit},
        {"ue_del", &w_djsj::ue_del},
        {"ue_rename", &w_djsj::ue_rename},
        {"ue_copy", &w_djsj::ue_copy},
        {"ue_setdefault", &w_djsj::ue_setdefault},
        {"ue_refresh", &w_djsj::ue_refresh},
    };
    return table;
}

// One caption for each page, in page order. filters() runs parallel to it: a kind added to one
// list needs its entry at the same position in the other.
QStringList w_djsj::captions()
{
    return {QStringLiteral("出库单"), QStringLiteral("入库单"), QStringLiteral("对账单"),
            QStringLiteral("订单"),   QStringLiteral("报价单"), QStringLiteral("采购对账单"),
            QStringLiteral("收据"),   QStringLiteral("标签"),   QStringLiteral("快递单")};
}

QStringList w_djsj::filters()
{
    QStringList out;
    // These are the stored BillType codes, not page numbers: page 2 filters on '4', and '2'
    // belongs to the ninth and last page.
    for (const char* kind : {"1", "4", "5", "6", "7", "8", "10", "11", "2"})
        out << QStringLiteral("BillType = '%1'").arg(QLatin1String(kind));
    return out;
}

w_djsj::w_djsj()
{
    setTitle(QStringLiteral("单据设计"));
    resizeUnits(3419, 1900);
    setBackColor(rt::windowBackColour());

    menu = new m_djsj;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Tab, "tab_1", "", 14, 12, 3369, 110, 0, KeepFont},
        {Grid, "dw_list", "dw_bill_syntax", 14, 124, 3369, 1640},
    };
    rt::ControlSet(this, client(), controls).bind("tab_1", tab_1).bind("dw_list", dw_list);
    // The pages are added before the selection handler is set, so building them does not run the
    // filter.
    for (const QString& caption : captions())
        tab_1->addPage(caption);
    tab_1->onSelectionChanged = [this](int, int) { fu_filter(); };
    frame::useListGridRules(*dw_list);
    dw_list->on(QStringLiteral("clicked"),
                [this](int, int, int row, const QString&) { frame::highlightOnly(*dw_list, row); });
}

void w_djsj::open()
{
    menu->applyWindowChanges();
    if (gv_systype == QLatin1String("3"))
        setTitle(QStringLiteral("收据设计"));
    ue_refresh();
}

void w_djsj::activate() { gv_window = this; }

// Starts the retrieve that ue_refresh makes, likewise without arguments, since all kinds are read
// together.
void w_djsj::openingReads(rt::ReadAhead& ahead)
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->dataStore().readAhead(ahead);
}

bool w_djsj::locked() { return f_getoption(rt::Value(QStringLiteral("28"))) == QLatin1String("6.2"); }

void w_djsj::tell(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Shows the kind of the chosen page. Pages count from 1 and the list from 0, so page 3 takes entry
// 2, BillType = '5'. A page outside the list leaves the filter as it was; the result is 1 in
// either case.
int w_djsj::fu_filter()
{
    const int page = tab_1->selectedTab();
    const QStringList f = filters();
    if (page >= 1 && page <= f.size()) {
        dw_list->setFilter(f.at(page - 1));
        // setFilter only stores the condition; this call applies it to the rows.
        dw_list->filter();
    }
    return 1;
}

void w_djsj::ue_refresh()
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->retrieve();
    // Applied after each retrieve, so that the list matches the chosen page even when no page
    // change has taken place, as at opening.
    fu_filter();
}

int w_djsj::fu_copy(long ll_iid, const QString& ls_name) { return bizcore::TemplateStore().copy(int(ll_iid), ls_name); }

void w_djsj::ue_add()
{
    if (locked())
        return;
    rt::openWithParm(QStringLiteral("w_bill_name"), rt::Value(QString()));
    // An empty answer ends the command before anything is stored.
    const QString name = rt::message().stringParm.toString();
    if (name.isEmpty())
        return;
    // Must exist before the copy commits, and it lives on until ue_refresh has run.
    const rt::RereadAfterCommit after({&dw_list->dataStore()});
    // A new template starts as a copy of template 1, whichever page is open.
    if (fu_copy(1, name) == 1) {
        tell(QStringLiteral("单据增加成功！"));
        ue_refresh();
    } else {
        tell(QStringLiteral("单据增加失败！"));
    }
}

void w_djsj::ue_edit()
{
    const int row = dw_list->getRow();
    // Without a current row the command ends before the option is read.
    if (row <= 0 || locked())
        return;
    brix::openByNameOrSay(QStringLiteral("w_edit"), rt::Value(dw_list->getItemString(row, QStringLiteral("reportdw"))));
    ue_refresh();
}

void w_djsj::ue_del()
{
    const int row = dw_list->getRow();
    if (row <= 0 || locked())
        return;
    // Answer 1 is the first button, Yes; any other answer leaves the template alone.
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前记录吗？"), rt::Icon::Question, rt::Buttons::YesNo,
                       1)
        != 1)
        return;
    const int iid = int(dw_list->getItem(row, QStringLiteral("iid")).toLong());
    // The database goes first: when it fails, the row stays in the grid.
    if (!bizcore::TemplateStore().remove(iid)) {
        tell(QStringLiteral("数据删除没有成功，可能是数据库正忙！"));
        return;
    }
    // The row leaves the grid without a later save deleting it again.
    dw_list->dataStore().rowsDiscard(row, row, rt::Buffer::Primary);
}

void w_djsj::ue_copy()
{
    const int row = dw_list->getRow();
    if (row <= 0 || locked())
        return;
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要复制当前记录吗？"), rt::Icon::Question, rt::Buttons::YesNo,
                       1)
        != 1)
        return;
    const int iid = int(dw_list->getItem(row, QStringLiteral("iid")).toLong());
    // The copy's name is found with its reads, and the list's re-read goes
    // with its commit.
    const rt::RereadAfterCommit after({&dw_list->dataStore()});
    // The row's present name goes along as the base of the copy's name.
    if (bizcore::TemplateStore().copyAsCopy(iid, dw_list->getItemString(row, QStringLiteral("reportdw"))) == 1) {
        tell(QStringLiteral("单据复制成功！"));
        ue_refresh();
    } else {
        tell(QStringLiteral("单据复制失败！"));
    }
}

void w_djsj::ue_rename()
{
    const int row = dw_list->getRow();
    if (row <= 0 || locked())
        return;
    const int iid = int(dw_list->getItem(row, QStringLiteral("iid")).toLong());
    // The dialog starts with the present name, whereas ue_add passes it an empty one.
    rt::openWithParm(QStringLiteral("w_bill_name"), rt::Value(dw_list->getItemString(row, QStringLiteral("reportdw"))));
    const QString name = rt::message().stringParm.toString();
    if (name.isEmpty())
        return;
    // A failed rename is reported; the reload shows the name that is stored.
    if (!bizcore::TemplateStore().rename(iid, name))
        tell(kSaveFailed + rt::sqlca().sqlErrText());
    // Runs after success and failure alike.
    ue_refresh();
}

void w_djsj::ue_save()
{
    if (locked())
        return;
    // Brings the cell still being edited into the buffer before the update looks for changes.
    dw_list->acceptText();
    rt::UnitOfWork unit;
    // The typed cells stay marked until the unit committed.
    if (dw_list->dataStore().update(false) == 1 && unit.commit()) {
        dw_list->resetUpdate();
        tell(QStringLiteral("数据保存成功！"));
        ue_refresh();
        return;
    }
    // Reached when the update or the commit failed. The list is not read again here, so the typed
    // values stay in the grid for another try.
    rt::sqlca().rollback();
    tell(kSaveFailed);
}

void w_djsj::ue_setdefault()
{
    const int row = dw_list->getRow();
    if (row <= 0) {
        tell(QStringLiteral("请选择样式后再设置默认！"));
        return;
    }
    // The key and the kind come from the row itself, not from the tab page.
    const int iid = int(dw_list->getItem(row, QStringLiteral("iid")).toLong());
    const QString kind = dw_list->getItemString(row, QStringLiteral("billtype"));
    if (!bizcore::TemplateStore().setDefault(iid, kind)) {
        tell(kSaveFailed);
        return;
    }
    // The grid is brought in line by hand instead of by a new retrieve, so cells typed but not yet
    // saved survive.
    rt::DataStore& ds = dw_list->dataStore();
    const int col = ds.columnNumber(QStringLiteral("isdefault"));
    // Shown, not stored by a later save: every row keeps its status.
    auto mark = [&](int r, const QString& value) {
        // Item 0 stands for the row as a whole. Its status is taken before setItem changes it and
        // put back last: a row with an unsaved typed cell stays modified, an untouched one stays
        // unmodified.
        const rt::RowStatus before = ds.getItemStatus(r, 0);
        ds.setItem(r, col, rt::Value(value));
        ds.setItemStatus(r, col, rt::Buffer::Primary, rt::RowStatus::NotModified);
        ds.setItemStatus(r, 0, rt::Buffer::Primary, before);
    };
    // The filter leaves the rows of one kind here, so the marks of the other kinds are not
    // touched.
    for (int r = 1; r <= ds.rowCount(); ++r)
        mark(r, QString());
    // Done after the loop, which cleared this row's mark with the others.
    mark(row, QStringLiteral("1"));
    dw_list->acceptText();
    tell(QStringLiteral("设置成功！"));
}
