/*
 * Searches the shop's sold lines and takes one back or swaps it, on top of the inherited dialog.
 * find() fills dw_th by product text or by sale number, and confirm() acts on the current row: the
 * inherited code handles a return, the shop data service an exchange. The opening text decides
 * between the two, and a subclass can fix it through m_defaultState.
 */
#include "pos/till/w_pos_th.h"

#include "client/globals.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

namespace pos {

w_pos_th::w_pos_th()
{
    tab_1->setPageCaption(1, QStringLiteral("按商品信息退换"));
    tab_1->setPageCaption(2, QStringLiteral("按销售单号退换"));
    // One grid serves both searches: a new tab keeps the rows found and
    // the text typed.
    tab_1->onSelectionChanged = [this](int, int newIndex) {
        // Index 1 is the product search, the other tab the sale number.
        st_find->setText(newIndex == 1 ? QStringLiteral("请输入商品编码\\名称\\串号：")
                                       : QStringLiteral("请输入销售单号："));
        sle_value->setFocus(Qt::OtherFocusReason);
    };
    cb_find->onClicked = [this] { find(); };
    cb_th->onClicked = [this] { confirm(); };
    dw_th->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString&) { confirm(); });
}

void w_pos_th::open()
{
    // Must be set before the inherited open() runs, which works from the opening text. When empty,
    // the caller's own text stays.
    if (!m_defaultState.isEmpty())
        rt::message().stringParm = rt::Value(m_defaultState);
    ::w_pos_th::open();
}

void w_pos_th::find()
{
    const QString value = sle_value->text().trimmed();
    if (value.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入查找信息后再查询！"));
        return;
    }
    const ShopDataService service;
    const Rows found = tab_1->selectedTab() == 2 ? service.soldLinesOfSale(value) : service.soldLines(value);
    // Lines of one product that differ only in serial, colour or size are
    // told apart by them, whatever the column settings show.
    auto carries = [&](const char* column) {
        // One filled value is enough to show the column; blanks alone do not count.
        for (int r = 1; r <= found.count(); ++r)
            if (!found.value(r, QString::fromLatin1(column)).toString().trimmed().isEmpty())
                return true;
        return false;
    };
    // Setting the same layout again undoes the column changes of the previous search. It has to
    // come before the flags and the rows, which would be lost with it.
    dw_th->setDataObject(dw_th->dataObject());
    applyShowFlags(carries("Ph"), carries("Ys") || carries("Size"));
    copyRows(found, dw_th->dataStore());
    if (!found.ok)
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + found.error, rt::Icon::Exclamation);
}

void w_pos_th::confirm()
{
    if (!exchangeMode()) {
        cb_th_clicked();
        return;
    }
    const int row = dw_th->getRow();
    // The grid may be empty or have no current row.
    if (row <= 0 || row > dw_th->rowCount()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择记录后再退货！"));
        return;
    }
    const qint64 key = dw_th->getItem(row, QStringLiteral("iid")).toDecimal().toInt64();
    // In exchange mode the amount box holds the new serial, not a number.
    const ExchangeOutcome done = ShopDataService().exchangeSerial(key, sle_amount->text());
    if (!done.ok) {
        // A refusal is shown as information, a failure as a warning; either way the dialog stays
        // open for another try.
        rt::messageBox(gs_msgtitle, done.message, done.refused ? rt::Icon::Information : rt::Icon::Exclamation);
        return;
    }
    rt::close(this);
}

// Any text but the one for returns makes exchangeMode() true.
w_bill_hh_list::w_bill_hh_list() { m_defaultState = QStringLiteral("换货管理"); }

} // namespace pos

POS_REGISTER(w_pos_th)
{
    r.window<pos::w_pos_th>(QStringLiteral("w_pos_th"));
    r.window<pos::w_bill_hh_list>(QStringLiteral("w_bill_hh_list"));
}
