// The waybill window's templates (copy, design, rename, delete) and its
// printing of the listed waybills.
#include "business/delivery/w_bill_exp.h"

#include "business/documents/print_pipeline.h"
#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

using rt::Value;

namespace {

// The dialog answers through the shared message object, which is cleared first so that an older
// text is not taken for the answer. A null answer becomes an empty string, which the callers treat
// as giving up.
QString askName(const QString& current, rt::Window* parent)
{
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_bill_name"), Value(current), parent);
    const Value v = rt::message().stringParm;
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// While m_changes holds nothing there is nothing to ask about, and the answer is true. Otherwise
// mayReplace decides, with ue_save handed to it as the way to save.
bool w_bill_exp::mayRefill()
{
    // Copying, designing or deleting a template refills the form: what was
    // typed into it is asked about first.
    return !m_changes || m_changes->mayReplace([this] { ue_save(); });
}

// A result of 1 means success; ue_new takes any other value as failure.
int w_bill_exp::fu_copy(qint64 ll_iid, const QString& ls_name)
{
    return bizcore::TemplateStore().copyWaybill(int(ll_iid), ls_name);
}

void w_bill_exp::ue_new()
{
    const int row = dw_style->getRow();
    if (row < 1) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择模板后再新增！"));
        return;
    }
    // Asked before the name dialog, so a user who keeps the form has neither typed a name nor
    // created a template.
    if (!mayRefill())
        return;
    const QString name = askName(QString(), this);
    if (name.isEmpty())
        return;
    if (fu_copy(dw_style->getItem(row, QStringLiteral("iid")).toLong(), name) != 1) {
        rt::messageBox(gs_msgtitle, QStringLiteral("单据增加失败！"));
        return;
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("单据增加成功！"));
    // The list keeps the template that was copied.
    dw_style->setRedraw(false);
    // Reading the list again loses the position, so the row number is put back afterwards,
    // provided the list still reaches that far. Redraw is off meanwhile to hide the jump.
    dw_style->retrieve();
    if (row <= dw_style->rowCount()) {
        dw_style->setRow(row);
        frame::highlightOnly(*dw_style, row);
    }
    dw_style->setRedraw(true);
    ue_refresh();
}

void w_bill_exp::ue_sj()
{
    const int row = dw_style->getRow();
    if (row < 1 || !mayRefill())
        return;
    brix::openByNameOrSay(QStringLiteral("w_edit"), Value(dw_style->getItemString(row, QStringLiteral("reportdw"))));
    // The designer may have changed the layout, so the form is set up again before ue_refresh
    // fills it; ue_del keeps the same order.
    fu_setdw();
    ue_refresh();
}

void w_bill_exp::ue_rename()
{
    const int row = dw_style->getRow();
    // With option 28 at "6.2" the command ends without a message.
    if (row < 1 || f_getoption(Value(QStringLiteral("28"))) == QLatin1String("6.2"))
        return;
    const int iid = int(dw_style->getItem(row, QStringLiteral("iid")).toLong());
    const QString name = askName(dw_style->getItemString(row, QStringLiteral("reportdw")), this);
    if (name.isEmpty())
        return;
    bizcore::TemplateStore store;
    if (!store.renameWaybill(iid, name)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("模板改名没有成功！") + store.lastError());
        return;
    }
    // The list takes the name only after the store has accepted it. resetUpdate then marks the row
    // as unchanged, so that an update of the list would not write the name a second time.
    dw_style->setItem(row, QStringLiteral("reportdw"), Value(name));
    dw_style->dataStore().resetUpdate();
    // Waybills made from now on take the new name.
    is_billname = name;
}

void w_bill_exp::ue_del()
{
    const int row = dw_style->getRow();
    if (row < 1)
        return;
    // Tests the rows in the list; removeWaybill can still answer LastTemplate, which is handled
    // below as well.
    if (dw_style->rowCount() == 1) {
        rt::messageBox(gs_msgtitle, QStringLiteral("基础模板不能删除！"));
        return;
    }
    if (!mayRefill())
        return;
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前记录吗？"), rt::Icon::Question, rt::Buttons::YesNo,
                       1)
        != 1)
        return;
    bizcore::TemplateStore store;
    using R = bizcore::TemplateStore::WaybillRemoval;
    // Only Removed goes on past the switch. The other outcomes return with the list and the form
    // untouched.
    switch (store.removeWaybill(int(dw_style->getItem(row, QStringLiteral("iid")).toLong()))) {
    case R::Removed: break;
    case R::LastTemplate: rt::messageBox(gs_msgtitle, QStringLiteral("基础模板不能删除！")); return;
    case R::InUse: rt::messageBox(gs_msgtitle, QStringLiteral("该模板已有快递单使用，不能删除！")); return;
    case R::Failed:
        rt::messageBox(gs_msgtitle, QStringLiteral("模板删除没有成功，可能是数据库正忙！") + store.lastError());
        return;
    }
    dw_style->deleteRow(row);
    // The row is already gone from the database; without this reset the list would still hold it
    // as a deletion to be sent.
    dw_style->dataStore().resetUpdate();
    // Deleting row 3 of 5 selects row 3 again, now the following template; deleting row 5 of 5
    // selects row 4.
    const int next = std::min(row, dw_style->rowCount());
    if (next >= 1) {
        dw_style->setRow(next);
        frame::highlightOnly(*dw_style, next);
        fu_setdw();
        ue_refresh();
    }
}

void w_bill_exp::ue_print()
{
    const int row = dw_style->getRow();
    bizcore::PrintRequest rq;
    rq.kind = bizcore::kinds::Waybill;
    if (row >= 1) {
        rq.choice = bizcore::TemplateChoice::ByStyle;
        rq.styleName = dw_style->getItemString(row, QStringLiteral("stylename"));
    } else {
        rq.choice = bizcore::TemplateChoice::BuiltIn;
        rq.builtInLayout = QStringLiteral("dw_exp_01");
    }
    // The stored waybills the window was opened for, in their order, in one
    // job: what the form holds unsaved is not printed.
    const QList<qint64> keys = parmKeys(is_parm);
    // Read once, then captured by value with the keys, so the fill function needs nothing from the
    // window.
    const bizcore::StoredLayout layout = bizcore::TemplateStore().layoutByStyle(rq.styleName);
    rq.fill = [keys, layout, builtIn = rq.builtInLayout](rt::DataStore& grid) {
        // Each waybill is read on a copy of the form and gathered after the
        // ones before it.
        rt::DataStore one;
        // An empty builtIn means a template row was chosen above, so the view is made from its
        // stored layout.
        if ((builtIn.isEmpty() ? bizcore::TemplateStore::createView(one, layout) : one.setDataObject(builtIn)) != 1)
            return -1;
        // The connection is set after the layout, because giving a data store a new layout drops
        // its connection.
        one.setTransObject(rt::sqlca());
        grid.reset();
        for (qint64 key : keys) {
            // A failed read abandons the whole job, whereas a key that finds no row is skipped:
            // for "12,15,13" with 15 deleted, 12 and 13 are printed.
            if (one.retrieve({Value(key)}) < 0)
                return -1;
            if (one.rowCount() > 0)
                one.rowsCopy(1, one.rowCount(), rt::Buffer::Primary, grid, 0, rt::Buffer::Primary);
        }
        return grid.rowCount();
    };
    rq.filler = bizcore::FillerRule::None;
    rq.marginTop = 0;
    rq.prepare = [](rt::DataStore& grid) {
        // Only the values land on the courier's pre-printed form.
        if (grid.describe(QStringLiteral("p_back.Visible")) != QLatin1String("!"))
            grid.modify(QStringLiteral("p_back.Visible='0'"));
    };
    rq.printer = brix::printSetting(QStringLiteral("ExpPrinter"), QString());
    rq.paper = QStringLiteral("快递单");
    rq.jobTitle = QStringLiteral("快递单");
    rq.preview = true;
    bizcore::PrintPipeline::run(rq, dw_print->dataStore());
}
