/*
 * Shows repair orders page by page and runs the commands on them. statement() turns the period,
 * the shop, the store and the sender into one condition; the counts, the page reads and
 * showOrder() build on it, so they agree on which orders are listed. ii_curpage, ii_pagecnt and
 * m_counted are the shared paging state, and a count has to come before a page read. Row commands
 * leave the work to RepairStore or another window, then patch the row in the grid or reload the
 * page. Where another window's answer is read back, rt::message() is cleared before the call.
 */
#include "pos/repair/w_bill_wx_list.h"

#include "business/accounts/w_bill_pay.h"
#include "business/documents/lost_answer.h"
#include "business/documents/print_pipeline.h"
#include "business/templates/open_designer.h"
#include "business/till/till_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/dwtoexcel.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "frame/f_width.h"
#include "pos/repair/production_order.h"
#include "pos/repair/repair_print.h"
#include "pos/repair/repair_store.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kFilters[] = {
    {Text, "ck_t", "分店", 2400, 240, 192, 76, 0, AlignRight},
    {DropDown, "ddlb_ck", "", 2606, 232, 590, 84, 0},
    {Text, "st_2", "送修人", 3232, 240, 242, 76, 0, AlignRight},
    {Edit, "sle_sxr", "", 3465, 228, 567, 104, 0, SelectOnFocus},
    {PictureButton, "pb_cx", "Preview!", 4082, 232, 110, 96, 0},
    {Grid, "dw_print", "", 0, 0, 400, 200, 0, Hidden},
};

// Plays two parts: among a user's store rows it grants every store, and as the chosen filter it
// makes statement() leave the store condition out.
const QString kAll = QStringLiteral("全部");

// Handed to the base class at construction. pageSize is read back through spec() in showOrder(),
// so a change here moves the page arithmetic there along with it.
bizcore::DocumentListSpec listSpec()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("维修管理");
    s.listLayout = QStringLiteral("dw_bill_wx_brow");
    s.headTable = QStringLiteral("T_Bill_Wx");
    s.dateColumn = QStringLiteral("SendDate");
    s.yearColumn = QStringLiteral("NYear");
    s.monthColumn = QStringLiteral("NMonth");
    s.ownerColumn = QStringLiteral("RcdMan");
    s.allRight = QStringLiteral("100102");
    s.editor = QStringLiteral("w_bill_wx_reg");
    s.translatedColumns = {QStringLiteral("billstatus"), QStringLiteral("ischeck")};
    s.pageSize = 15;
    s.menu = QStringLiteral("m_bill_wx_list");
    s.exportTitle = QStringLiteral("维修报表");
    return s;
}

} // namespace

const rt::EventTable<w_bill_wx_list>& w_bill_wx_list::userEvents()
{
    // Built on the first call and shared by the windows of this class. A handler that is to be
    // reached by name needs its row here.
    static const rt::EventTable<w_bill_wx_list> table{
        {"ue_refresh", &w_bill_wx_list::ue_refresh}, {"ue_status", &w_bill_wx_list::ue_status},
        {"ue_khlj", &w_bill_wx_list::ue_khlj},       {"ue_jz", &w_bill_wx_list::ue_jz},
        {"ue_msg", &w_bill_wx_list::ue_msg},         {"ue_sj", &w_bill_wx_list::ue_sj},
        {"ue_wxtj", &w_bill_wx_list::ue_wxtj},       {"ue_print", &w_bill_wx_list::ue_print},
        {"ue_export", &w_bill_wx_list::ue_export},   {"ue_find", &w_bill_wx_list::ue_find},
        {"ue_copy", &w_bill_wx_list::ue_copy},       {"ue_exp", &w_bill_wx_list::ue_exp},
        {"ue_mprint", &w_bill_wx_list::ue_mprint},   {"ue_import", &w_bill_wx_list::ue_import},
        {"ue_check", &w_bill_wx_list::ue_check},     {"ue_uncheck", &w_bill_wx_list::ue_uncheck},
        {"ue_sk", &w_bill_wx_list::ue_sk},           {"ue_close", &w_bill_wx_list::ue_close},
    };
    return table;
}

w_bill_wx_list::w_bill_wx_list() : DocumentList(listSpec())
{
    rt::ControlSet(this, client(), kFilters, {"宋体", 12})
        .bind("ck_t", st_ck)
        .bind("ddlb_ck", ddlb_ck)
        .bind("st_2", st_sxr)
        .bind("sle_sxr", sle_sxr)
        .bind("pb_cx", pb_cx)
        .bind("dw_print", dw_print);
    // No week here: the list's periods are all, year, month and today.
    rb_week->hide();
    // Today takes the hidden button's place, so the row of periods shows no gap.
    rb_today->move(rb_week->pos());
    pb_cx->onClicked = [this] { ue_refresh(); };
    // A period chosen counts again and goes to its last page; 查询 and the
    // commands keep the page.
    for (rt::RadioButton* rb : {rb_all, rb_year, rb_month, rb_today})
        rb->onClicked = [this] { countToLastPage(); };
}

void w_bill_wx_list::translateCaptions()
{
    // "分店" and "送修人" stay as written in every language.
    DocumentList::translateCaptions();
}

void w_bill_wx_list::listOpeningReads(rt::ReadAhead& ahead)
{
    // Where the session holds no store rows, they are read first and the
    // count waits for them.
    if (!ShopSession::userStoreRows())
        return;
    // The store box has to be filled before statement() reads it. With the box still empty the
    // condition would ask for a store named "" and the count would be of the wrong rows.
    fillStores();
    countToLastPageAhead(statement(), ahead);
}

void w_bill_wx_list::open()
{
    fillStores();
    DocumentList::open();
}

void w_bill_wx_list::fillStores()
{
    // The stores of the user's rows: one of "全部" offers it first, chosen,
    // and then every store. A user without rows is given every store, as
    // the session and the saves give him (his orders are in any store).
    ddlb_ck->reset();
    // As the session read them at the login; read now where it holds none.
    QStringList rows;
    bool every = false;
    // An optional holding an empty list is an answer in itself, a user without rows, and grants
    // every store. Only an optional without a value leads to the read below.
    if (const std::optional<QStringList> kept = ShopSession::userStoreRows()) {
        rows = *kept;
        every = rows.isEmpty();
    } else {
        const Rows granted = ShopDataService().userStores(gs_userid);
        // A failed read must not pass for a user without rows, which would offer every store. If
        // it brings no rows, the box stays empty and statement() then asks for an empty store
        // name.
        every = granted.ok && granted.count() == 0;
        for (int r = 1; r <= granted.count(); ++r)
            rows << granted.value(r, QStringLiteral("Ck")).toString();
    }
    QStringList stores;
    // Blank rows are dropped and duplicates merged: " A ", "A" and "" leave the single entry "A".
    // One "全部" among them is enough to set every, and the session's store list is then used
    // instead of the user's own.
    for (const QString& row : std::as_const(rows)) {
        const QString ck = row.trimmed();
        every = every || ck == kAll;
        if (!ck.isEmpty() && !stores.contains(ck))
            stores << ck;
    }
    if (every) {
        ddlb_ck->addItem(kAll);
        // The session's list may carry "全部" itself; it is skipped because it was added at the top
        // already.
        for (const QString& store : ShopSession::stores())
            if (store != kAll)
                ddlb_ck->addItem(store);
    } else {
        for (const QString& store : std::as_const(stores))
            ddlb_ck->addItem(store);
    }
    // Entries count from 1. The first is "全部" or the user's first store, so a user limited to some
    // stores starts on one of them and can't reach the unfiltered list from this box.
    ddlb_ck->setText(ddlb_ck->totalItems() > 0 ? ddlb_ck->text(1) : QString());
}

void w_bill_wx_list::ue_close()
{
    f_getwidth(*dw_bill);
    rt::close(this);
}

// Puts every filter into one statement. "全部" and an empty sender add no condition, while an empty
// store name does add one. With store "A" and no sender, for example, only Ck = "A" joins the
// period, own-record and shop conditions. The sender is compared as a whole, not by part.
bizcore::ListStatement w_bill_wx_list::statement() const
{
    bizcore::ListStatement s(is_sql);
    s.where(periodCondition(rt::today()));
    addOwnRecords(s);
    const brix::ShopScope shop = brix::shopScope();
    if (shop.active)
        s.equals(QStringLiteral("RegID"), Value(shop.regId));
    if (const QString ck = ddlb_ck->text().trimmed(); ck != kAll)
        s.equals(QStringLiteral("Ck"), Value(ck));
    if (const QString sender = sle_sxr->text().trimmed(); !sender.isEmpty())
        s.equals(QStringLiteral("LinkMan"), Value(sender));
    return s;
}

void w_bill_wx_list::ue_refresh()
{
    // Before a count has succeeded there is no page number to trust. A failed count leaves
    // m_counted false, so the next refresh counts again instead of reading a page.
    if (!m_counted) {
        countToLastPage();
        return;
    }
    loadPage();
}

// Counts without reading a page: the caller still has to settle ii_curpage and call loadPage(). On
// failure the grid is already emptied and the user told, so the caller just returns.
bool w_bill_wx_list::recount()
{
    QString error;
    if (!countPages(statement(), &error)) {
        dw_bill->reset();
        say(QStringLiteral("数据读取没有成功！") + error);
        return false;
    }
    m_counted = true;
    return true;
}

void w_bill_wx_list::countToLastPage()
{
    QString error;
    int rows = 0;
    // The base method is named in full because this class's own countToLastPage() hides it. Two
    // failures are told apart: false means the count failed and m_counted is left alone, while a
    // negative rows means the count stands and only the page read failed.
    if (!bizcore::ListGrid::countToLastPage(statement(), true, &rows, &error)) {
        dw_bill->reset();
        say(QStringLiteral("数据读取没有成功！") + error);
        return;
    }
    m_counted = true;
    if (rows < 0) {
        dw_bill->reset();
        say(QStringLiteral("数据读取没有成功！") + rt::sqlca().sqlErrText());
    }
    dw_bill->modify(QStringLiteral("t_page.text='%1'").arg(pageLabel()));
}

void w_bill_wx_list::loadPage()
{
    // A failed read empties the grid but keeps the count and ii_curpage, so the label still names
    // the page and a refresh can ask for it again.
    if (retrievePage(statement(), true) < 0) {
        dw_bill->reset();
        say(QStringLiteral("数据读取没有成功！") + rt::sqlca().sqlErrText());
    }
    dw_bill->modify(QStringLiteral("t_page.text='%1'").arg(pageLabel()));
}

int w_bill_wx_list::fu_seek(int li_flag)
{
    // An empty grid answers 1 without turning the page, so 0 is kept for a bound that has been
    // reached. A grid emptied by a failed read takes this way out too.
    if (dw_bill->rowCount() < 1)
        return 1;
    int page = ii_curpage;
    switch (li_flag) {
    case 1:
        if (ii_curpage == 1)
            return 0;
        page = 1;
        break;
    case 2:
        if (ii_curpage == 1)
            return 0;
        page = ii_curpage - 1;
        break;
    case 3:
        if (ii_curpage >= ii_pagecnt)
            return 0;
        page = ii_curpage + 1;
        break;
    case 4:
        if (ii_curpage == ii_pagecnt)
            return 0;
        page = ii_pagecnt;
        break;
    default: break;
    }
    // The new page reaches loadPage() through ii_curpage, not as an argument. Flag 2 on page 3
    // loads page 2; flag 3 on page 4 of 4 has already returned 0 above and leaves ii_curpage as it
    // was.
    ii_curpage = page;
    loadPage();
    return 1;
}

void w_bill_wx_list::ue_new()
{
    // Cleared first, or a text left by an earlier window would be taken for the key of a newly
    // stored order. An empty answer afterwards means that no order was stored.
    rt::message().clear();
    openEditor(spec().newParm);
    const Value stored = rt::message().stringParm;
    if (stored.isNull() || stored.toString().isEmpty())
        ue_refresh();
    else
        showOrder(stored.toString());
}

void w_bill_wx_list::showOrder(const QString& iid)
{
    // Its place among the listed orders by number, as the pages run, read
    // with the count: the page it shows waits on both.
    const bizcore::ListStatement s = statement();
    // The values follow the question marks as they stand in the text: the key for the SUM, then
    // the list's own parameters inside the subquery, then the key again for the WHERE. Moving a
    // part of the statement means moving its value too.
    QList<Value> params{Value(iid)};
    params << s.params() << Value(iid);
    // The first figure is the order's place by BillNO among the listed orders. The second is above
    // zero only when the order itself passes the filters; without it the place would point to a
    // page that doesn't hold the order.
    const QString placeSql = QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN l.IID = ? THEN 1 ELSE 0 END) FROM (%1) l "
                                            "WHERE l.BillNO <= (SELECT h.BillNO FROM T_Bill_Wx h WHERE h.IID = ?)")
                                 .arg(s.sql());
    // recount() and the selectInto() below make the same two reads, so their statement and
    // parameters have to stay the same as the ones queued here.
    rt::ReadAhead ahead(rt::sqlca());
    countPagesAhead(s, ahead);
    ahead.add(placeSql, params);
    ahead.send();
    if (!recount())
        return;
    QList<Value> place;
    const bool read = rt::sqlca().selectInto(placeSql, params, place) == 0 && place.size() == 2;
    // Held at 1 or more because it divides below.
    const int size = std::max(spec().pageSize, 1);
    // Rounds up to a whole page. With 15 to a page, place 30 gives 44 / 15 = 2 and place 31 gives
    // 45 / 15 = 3.
    if (read && place.at(1).toLong() > 0)
        ii_curpage = int((place.at(0).toLong() + size - 1) / size);
    // When the order is filtered out or its place could not be read, the old page stays, but the
    // new count may be smaller than that page. std::clamp needs ii_pagecnt to be at least 1 here.
    ii_curpage = std::clamp(ii_curpage, 1, ii_pagecnt);
    loadPage();
}

void w_bill_wx_list::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Answers false on both paths: the edit is either refused or already over when this returns, since
// the processing window is opened from here and the page reloaded after it.
bool w_bill_wx_list::mayEdit(int row)
{
    if (dw_bill->getItemString(row, QStringLiteral("ischeck")) == QStringLiteral("已审核")) {
        say(QStringLiteral("该单据已经审核，请反审核后再进行修改！"));
        return false;
    }
    // Orders are worked on in the processing window, modally; then reloaded.
    brix::openByNameOrSay(QStringLiteral("w_bill_wx_wxgl"), Value(dw_bill->getItemString(row, QStringLiteral("iid"))),
                          this);
    ue_refresh();
    return false;
}

QString w_bill_wx_list::deleteQuestionFor(const QList<int>& rows)
{
    // The question names the orders it is about, so that a highlighted row
    // taken for want of ticks is the one the user sees named.
    QStringList iids, numbers;
    for (int row : rows) {
        iids << dw_bill->getItemString(row, QStringLiteral("iid"));
        numbers << dw_bill->getItemString(row, QStringLiteral("showno")).trimmed();
    }
    const QString named = numbers.join(QStringLiteral("、"));
    // One figure covers all the rows. Zero and a missing figure both lead to the plain question;
    // any other amount leads to the one that names the money.
    const std::optional<Decimal> paid = RepairStore::received(iids);
    if (!paid || paid->isZero())
        return f_lang(rows.size() == 1 ? QStringLiteral("您确定要删除当前维修单 %1 吗？")
                                       : QStringLiteral("您确定要删除所选维修单 %1 吗？"))
            .arg(named);
    const QString text = rows.size() == 1
        ? QStringLiteral("维修单 %1 已收款 %2 元，删除后收款记录一并删除，确定要删除吗？")
        : QStringLiteral("所选维修单 %1 已收款 %2 元，删除后收款记录一并删除，确定要删除吗？");
    // The text is translated while it still holds its placeholders, as the lookup goes by the
    // whole sentence. Both values are then filled in one pass, so a "%2" inside an order number
    // would not be replaced.
    return f_lang(text).arg(named, rt::format(Value(*paid), QStringLiteral("0.00")));
}

void w_bill_wx_list::deleteReads(const QList<int>& rows, rt::ReadAhead& ahead)
{
    QStringList iids;
    for (int row : rows)
        iids << dw_bill->getItemString(row, QStringLiteral("iid"));
    // The same keys in the same row order as deleteQuestionFor() gives to received(), so that the
    // question and the queued read are about the same orders.
    const rt::Transaction::Query paid = RepairStore::receivedRead(iids);
    ahead.add(paid.sql, paid.params);
    for (const QString& iid : std::as_const(iids))
        RepairStore::removeAhead(ahead, iid);
}

// Queues nothing before the first count, because ue_refresh() then goes through countToLastPage()
// and not through the page in ii_curpage.
void w_bill_wx_list::refreshReads(rt::ReadAhead& ahead)
{
    // ue_refresh's page, on the count made last.
    if (m_counted)
        pageAhead(statement(), ahead);
}

// Removes the order of one row. message is written only on failure, with the database's error text
// picked up straight after the call.
bool w_bill_wx_list::deleteDocument(int row, QString* message)
{
    const bizcore::StoreOutcome o = RepairStore().remove(dw_bill->getItemString(row, QStringLiteral("iid")));
    if (!o.ok)
        *message = QStringLiteral("删除失败！") + rt::sqlca().sqlErrText();
    return o.ok;
}

void w_bill_wx_list::ue_status()
{
    const int row = currentRow();
    if (row < 1)
        return;
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_bill_wx_status"),
                          Value(dw_bill->getItemString(row, QStringLiteral("billstatus"))), this);
    const Value answer = rt::message().stringParm;
    const QString progress = answer.isNull() ? QString() : answer.toString();
    // No answer means the choice was given up, so neither the store nor the grid is touched.
    if (progress.isEmpty())
        return;
    QString error;
    if (!RepairStore().setProgress(dw_bill->getItemString(row, QStringLiteral("iid")), progress, &error)) {
        say(QStringLiteral("进度更新没有成功！") + error);
        return;
    }
    // The store was given the text as chosen, while the grid shows its translation. Only this cell
    // is patched, so the page and the current row stay where they are.
    dw_bill->setItem(row, QStringLiteral("billstatus"), f_lang(progress));
    dw_bill->acceptText();
}

void w_bill_wx_list::ue_khlj()
{
    const int row = currentRow();
    if (row < 1)
        return;
    if (rt::messageBox(gs_msgtitle, QStringLiteral("确定要做领机操作吗？"), rt::Icon::Question, rt::Buttons::YesNo, 1)
        != 1)
        return;
    // Taken once, so that the day stored and the day shown in the row are the same even if
    // midnight passes in between.
    const QDate day = rt::today();
    QString error;
    // Only Done goes on to the row; the other two results return with the grid unchanged.
    switch (RepairStore().pickUp(dw_bill->getItemString(row, QStringLiteral("iid")), day, &error)) {
    case RepairStore::PickUp::Already: say(QStringLiteral("客户已经领机，不能重复领机！")); return;
    case RepairStore::PickUp::Failed: say(QStringLiteral("领机操作没有成功！") + error); return;
    case RepairStore::PickUp::Done: break;
    }
    dw_bill->setItem(row, QStringLiteral("billstatus"),
                     f_lang(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 已领机")));
    dw_bill->acceptText();
}

void w_bill_wx_list::ue_jz()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString iid = dw_bill->getItemString(row, QStringLiteral("iid")).trimmed();
    // The receipt window answers the amount; the payment row and the order
    // are then written together.
    rt::message().clear();
    // The window shows the number the payment is stored under: the order's.
    rt::openWithObject(QStringLiteral("w_bill_pay"),
                       std::any(ReceiptAnswerOnly{
                           dw_bill->getItemString(row, QStringLiteral("custid")).trimmed(),
                           dw_bill->getItemString(row, QStringLiteral("custname")).trimmed(), Decimal(0),
                           RepairStore::paymentKey(dw_bill->getItemString(row, QStringLiteral("showno")).trimmed())}),
                       this);
    const ReceiptEntryResult* paid = rt::message().object<ReceiptEntryResult>();
    // A missing answer, a cancelled one and an amount of zero all end here, so no payment of zero
    // is written.
    if (!paid || paid->cancelled || paid->amount.isZero())
        return;
    QString error;
    const bool took = RepairStore().takePayment(iid, dw_bill->getItemString(row, QStringLiteral("custid")).trimmed(),
                                                RepairPayment{paid->amount, paid->payType, paid->rem, paid->salesman},
                                                rt::now(), &error);
    // A lost answer the save settled is told, stored or not known yet.
    const bool told = bizcore::tellLostAnswer();
    // told only decides whether the general failure text is still needed, so the user doesn't get
    // two messages for one save. The row is refreshed only when the save reports success.
    if (!took) {
        if (!told)
            say(QStringLiteral("回写支付金额没有成功！") + error);
        return;
    }
    // The row as stored now.
    rt::RowSet stored;
    const brix::ShopScope shop = brix::shopScope();
    // The totals are read back instead of adding the amount to the grid's figure, which may be out
    // of date if the order was paid elsewhere meanwhile. andCond() and bound() go together, one
    // adding the shop's condition and the other its values. If the read fails or doesn't find
    // exactly one row, the grid keeps its old figures although the payment is stored.
    if (rt::sqlca().select(QStringLiteral("SELECT PayMoney, IsSk FROM T_Bill_Wx WHERE IID = ?") + shop.andCond(),
                           shop.bound({iid}), stored)
            == 0
        && stored.rowCount() == 1) {
        // Columns count from 1 in the order of the SELECT: 1 is PayMoney, 2 is IsSk.
        dw_bill->setItem(row, QStringLiteral("paymoney"), stored.value(1, 1));
        dw_bill->setItem(row, QStringLiteral("issk"), stored.value(1, 2));
    }
    dw_bill->acceptText();
}

} // namespace pos

namespace pos {

void w_bill_wx_list::ue_msg()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString tel = dw_bill->getItemString(row, QStringLiteral("tel"));
    if (tel.isEmpty()) {
        say(QStringLiteral("客户没有留手机号，不能发送短信！"));
        return;
    }
    // Rem1 and Rem2 are the same settings that ue_print() puts on the paper as address and
    // telephone, so changing them changes both.
    const QString text = QStringLiteral("您好，您的手机已经维修好，请您带上维修单到")
        + bizcore::f_poskey(QStringLiteral("Rem1")) + QStringLiteral("领取，联系电话：")
        + bizcore::f_poskey(QStringLiteral("Rem2"));
    // The window takes a single text, so the number and the message travel in it as
    // "number|message".
    brix::openByNameOrSay(QStringLiteral("w_sendmsg"), Value(tel + u'|' + text), this);
}

// A shop without its own "维修单" gets one over the repair order's print.
void w_bill_wx_list::ue_sj()
{
    bizcore::openDesigner(QStringLiteral("维修单"), QStringLiteral("维修单"), QStringLiteral("dw_bill_wx_print"), this);
}

void w_bill_wx_list::ue_export()
{
    // A copy of the page, so that the grid on screen stays as it is: the
    // ticks mark rows on the screen and are no figures of an order.
    rt::DataStore& shown = dw_bill->dataStore();
    rt::DataStore page;
    // create() answers 1 on success. Without a layout to copy there is nothing to export and the
    // command ends quietly.
    if (!shown.layout() || page.create(*shown.layout()) != 1)
        return;
    // An empty page skips the copy, as the range would run from 1 to 0; the export itself still
    // goes ahead.
    if (shown.rowCount() > 0)
        shown.rowsCopy(1, shown.rowCount(), rt::Buffer::Primary, page, 1, rt::Buffer::Primary);
    // Hidden on the copy only, column and heading both, so the tick boxes stay usable on screen.
    page.modify(QStringLiteral("checkit.visible=0 checkit_t.visible=0"));
    f_dwtoexcel(page, Value(QStringLiteral("维修报表")), Value(QString()));
}

void w_bill_wx_list::ue_wxtj() { brix::openByNameOrSay(QStringLiteral("w_bill_wx_tj"), Value(), this); }

} // namespace pos

namespace pos {

void w_bill_wx_list::ue_print()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString iid = dw_bill->getItemString(row, QStringLiteral("iid"));
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    bizcore::PrintRequest rq;
    rq.choice = bizcore::TemplateChoice::ByName;
    rq.reportDw = QStringLiteral("维修单");
    // The lambdas below hold billNo and iid by reference. That works because run() is called in
    // this same function while both still exist; a request kept for later would need its own
    // copies.
    rq.fill = [&](rt::DataStore& grid) {
        return fillJoinedDocument(grid, billNo, QStringLiteral("T_Bill_Wx"), QStringLiteral("T_BillWxDetail"));
    };
    // Queues the read that fill makes, for the same number and the same two tables. The two have
    // to be changed together.
    rq.fillReads = [&](rt::ReadAhead& ahead) {
        const rt::Transaction::Query q =
            joinedDocumentRead(billNo, QStringLiteral("T_Bill_Wx"), QStringLiteral("T_BillWxDetail"));
        ahead.add(q.sql, q.params);
    };
    // The template, the order and the preview option in one round trip.
    rt::ReadAhead ahead(rt::sqlca());
    // The request must already carry its template name and fillReads at this point, since the
    // reads are gathered from it; the fields set further down come after the round trip.
    bizcore::PrintPipeline::readAhead(rq, ahead);
    optionAhead(ahead, QStringLiteral("42"));
    ahead.send();
    // A shop's template as an older database was seeded prints the total
    // and what was paid too; one that cannot be rewritten prints as stored.
    upgradeSeededRepairTemplate();
    rq.title = Value(gv_reguser);
    rq.lineKey = QStringLiteral("t_billwxdetail_sortid");
    rq.sortColumn.clear();
    // Fills the address line only where the template has a visible t_add. A template without it,
    // or with it hidden, is printed unchanged.
    rq.prepare = [](rt::DataStore& grid) {
        if (grid.describe(QStringLiteral("t_add.visible")).toInt() != 1)
            return;
        QString line = QStringLiteral("地址：") + bizcore::f_poskey(QStringLiteral("Rem1")) + QStringLiteral(" 电话：")
            + bizcore::f_poskey(QStringLiteral("Rem2"));
        // The settings' text is data in the modify command.
        line.replace(u'~', QStringLiteral("~~")).replace(u'\'', QStringLiteral("~'"));
        // Tildes were doubled before the quotes were escaped; the other way round, the tildes
        // added for the quotes would be doubled too. A'B~ becomes A~'B~~ and so stays inside the
        // quoted text.
        grid.modify(QStringLiteral("t_add.text='%1'").arg(line));
    };
    rq.printer = brix::printSetting(QStringLiteral("Printer"), QString(), brix::SettingSource::FileOnly);
    rq.paper = brix::printSetting(QStringLiteral("FixBill"), QStringLiteral("维修单"));
    rq.pageNeedsHeight = true;
    rq.preview = f_getoption(QStringLiteral("42")) == QStringLiteral("是");
    rq.jobTitle = bizcore::jobTitle(QStringLiteral("维修单"), dw_bill->getItemString(row, QStringLiteral("showno")));
    // The mark goes by IID, while the printed data is looked up by BillNO; both come from the row
    // chosen at the start.
    rq.markPrinted = [&] {
        return bizcore::markDocumentPrinted(QStringLiteral("T_Bill_Wx"), QStringLiteral("IID"), Value(iid),
                                            QStringLiteral("已打印"));
    };
    const bizcore::PrintOutcome out = bizcore::PrintPipeline::run(rq, dw_print->dataStore());
    // The grid is patched only when the order was really marked and the current row is still the
    // one the print began with.
    if (out.marked && currentRow() == row)
        dw_bill->setItem(row, QStringLiteral("isprint"), QStringLiteral("已打印"));
}

} // namespace pos
