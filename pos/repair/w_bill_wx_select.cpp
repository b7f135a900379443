/*
 * Offers the names of one dictionary with tick boxes and returns the ticked ones. open reads the
 * dictionary's name from the shared message and fills the grid, 确定 gathers the ticks, and close
 * puts the answer into the same message. Because close does this however the window is left, the
 * cancel button needs no answer of its own.
 */
#include "pos/repair/w_bill_wx_select.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {Grid, "dw_list", "dw_dict_item_select", 50, 24, 2528, 1304, 10, NoHScroll},
    {Button, "cb_ok", "确定", 795, 1360, 457, 132, 20, 0, 12, "Tahoma"},
    {Button, "cb_cancel", "取消", 1289, 1364, 457, 132, 20, 0, 12, "Tahoma"},
};

} // namespace

w_bill_wx_select::w_bill_wx_select()
{
    setTitle(QStringLiteral("项目选择"));
    setFixedSizeUnits(2665, 1624);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    rt::ControlSet(this, client(), kControls)
        .bind("dw_list", dw_list)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    cb_ok->onClicked = [this] {
        // Commits a tick still being edited before the rows are read.
        dw_list->acceptText();
        m_result = brix::PickerResult();
        // A box never touched may be null, which counts as not ticked.
        for (int r = 1; r <= dw_list->rowCount(); ++r)
            if (const rt::Value v = dw_list->getItem(r, QStringLiteral("checkit")); !v.isNull() && v.toLong() == 1)
                m_result.ticked << dw_list->getItemString(r, QStringLiteral("dictname"));
        // Names "A" and "B" give "A B". A name that itself contains a space cannot be split out of
        // this text again; the ticked list keeps the names apart.
        is_result = m_result.ticked.join(u' ');
        m_result.cancelled = false;
        rt::close(this);
    };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_bill_wx_select::open()
{
    is_result.clear();
    m_result = brix::PickerResult();
    setTitle(f_lang(title()));
    const rt::Value parm = rt::message().stringParm;
    const QString dictName = parm.isNull() ? QString() : parm.toString();
    dw_list->reset();
    if (gds_dict) {
        // The dictionary's name is compared as a value, never written into
        // an expression; the shared cache is left unfiltered for its next
        // reader.
        gds_dict->setFilter(QString());
        gds_dict->filter();
        for (int r = 1; r <= gds_dict->rowCount(); ++r) {
            const QString name = gds_dict->getItemString(r, QStringLiteral("Name"));
            if (gds_dict->getItemString(r, QStringLiteral("DictName")) != dictName || name.isEmpty())
                continue;
            // Row 0 appends, so the list keeps the order of the cache.
            const int row = dw_list->insertRow(0);
            dw_list->setItem(row, QStringLiteral("dictname"), name.trimmed());
        }
    }
    dw_list->acceptText();
    dw_list->setFocus();
}

void w_bill_wx_select::close()
{
    if (m_result.cancelled)
        is_result.clear();
    m_result.value = is_result;
    // The incoming parameter used the same message, so it is emptied before the answer goes in.
    rt::message().clear();
    rt::message().setParm(rt::Value(is_result));
    rt::message().setObject(m_result);
}

} // namespace pos
