#include "business/accounts/w_bill_pay.h"

#include "business/accounts/entry_chain.h"
#include "business/accounts/payment_book.h"
#include "business/documents/document_editor.h"
#include "business/masterdata/w_wlz_cust_select.h"
#include "business/stock/recalcset.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

using rt::Decimal;
using rt::Value;

namespace {

const QString kMoneyMask = QStringLiteral("###,###,###.00");

using bizcore::accounts::label;
using bizcore::accounts::placed;

} // namespace

const rt::EventTable<w_bill_pay>& w_bill_pay::userEvents()
{
    static const rt::EventTable<w_bill_pay> table{{"ue_save", &w_bill_pay::ue_save},
                                                  {"ue_close", &w_bill_pay::ue_close}};
    return table;
}

w_bill_pay::w_bill_pay()
{
    setTitle(QStringLiteral("收款管理"));
    setFixedSizeUnits(2683, 1812);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    QWidget* c = client();

    // Created in the form's order, so that it stacks as designed.
    pb_find = placed(new rt::PictureButton(QStringLiteral("Preview!"), c), "pb_find", 2391, 156, 110, 96);
    pb_find->setDisabledName(QStringLiteral("Preview!"));
    pb_find->onClicked = [this] { pb_find_clicked(); };
    sle_paybillno = placed(new rt::SingleLineEdit(c), "sle_paybillno", 402, 852, 690, 100);
    em_invmoney = placed(new rt::MaskedEdit(kMoneyMask, c), "em_invmoney", 1819, 1156, 690, 92);
    st_7 = label(c, "st_7", QStringLiteral("发票金额："), 1435, 1164, 384, 64);
    sle_invno = placed(new rt::SingleLineEdit(c), "sle_invno", 402, 1156, 690, 100);
    st_6 = label(c, "st_6", QStringLiteral("发票号码："), 37, 1164, 384, 68);
    sle_bank = placed(new rt::SingleLineEdit(c), "sle_bank", 402, 1000, 690, 100);
    st_5 = label(c, "st_5", QStringLiteral("支票银行："), 37, 1008, 384, 64);
    dp_zprq = placed(new rt::DatePicker(c), "dp_zprq", 1819, 848, 690, 100);
    st_4 = label(c, "st_4", QStringLiteral("支票日期："), 1435, 864, 384, 68);
    st_3 = label(c, "st_3", QStringLiteral("支票号码："), 37, 860, 384, 64);
    st_supp = placed(new rt::StaticText(QString(), c), "st_supp", 393, 160, 1979, 88);
    st_2 = label(c, "st_2", QStringLiteral("客户名称："), 14, 168, 407, 64);
    dw_ywy = placed(new rt::DataWindow(c), "dw_ywy", 818, 1528, 485, 120);
    dw_ywy->setDataObject(QStringLiteral("dw_ywy_list"));
    dw_ywy->hide();
    dw_dict = placed(new rt::DataWindow(c), "dw_dict", 247, 1528, 485, 120);
    dw_dict->setDataObject(QStringLiteral("dw_dict"));
    dw_dict->hide();
    cb_cancel = placed(new rt::CommandButton(QStringLiteral("取消(&C)"), c), "cb_cancel", 2043, 1536, 480, 112);
    cb_cancel->onClicked = [this] { ue_close(); };
    cb_ok = placed(new rt::CommandButton(QStringLiteral("确定(&O)"), c), "cb_ok", 1522, 1536, 480, 112);
    cb_ok->onClicked = [this] { ue_save(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    em_paymoney = placed(new rt::MaskedEdit(kMoneyMask, c), "em_paymoney", 1819, 520, 690, 92);
    st_1 = label(c, "st_1", QStringLiteral("收款金额："), 1435, 520, 384, 64);
    ddlb_ywy = placed(new rt::DropDownListBox(c), "ddlb_ywy", 411, 692, 581, 100);
    ddlb_paytype = placed(new rt::DropDownListBox(c), "ddlb_paytype", 411, 520, 581, 100);
    ddlb_paytype->setSorted(true);
    rem_t = label(c, "rem_t", QStringLiteral("备 注："), 37, 1308, 384, 64);
    sle_rem = placed(new rt::SingleLineEdit(c), "sle_rem", 411, 1296, 2098, 92);
    paytype_t = label(c, "paytype_t", QStringLiteral("收款方式："), 50, 524, 384, 64);
    salesmanname_t = label(c, "salesmanname_t", QStringLiteral("经办人："), 37, 692, 384, 64);
    dp_date = placed(new rt::DatePicker(c), "dp_date", 407, 324, 581, 100);
    senddate_t = label(c, "senddate_t", QStringLiteral("收款日期："), 14, 340, 407, 64);
    sle_billno = placed(new rt::SingleLineEdit(c), "sle_billno", 1819, 324, 690, 100);
    sle_billno->setDisplayOnly(true);
    sle_billno->setFocusPolicy(Qt::ClickFocus);
    billno_t = label(c, "billno_t", QStringLiteral("NO："), 1445, 340, 375, 64);
    gb_1 = placed(new rt::GroupBox(QString(), c), "gb_1", 23, 32, 2615, 1412);
    gb_1->lower();

    for (rt::MaskedEdit* e : {em_paymoney, em_invmoney}) {
        e->setAllowNegative(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (rt::SingleLineEdit* e :
         {static_cast<rt::SingleLineEdit*>(em_paymoney), static_cast<rt::SingleLineEdit*>(em_invmoney), sle_rem})
        e->setSelectOnFocus(true);
    // The Enter chain: date, way, amount, handler, remark, OK; the cheque
    // date and the invoice amount join it.
    using bizcore::accounts::enterMovesFocus;
    enterMovesFocus(dp_date, ddlb_paytype);
    enterMovesFocus(ddlb_paytype, em_paymoney);
    rt::enterMovesFocus(em_paymoney, ddlb_ywy);
    enterMovesFocus(ddlb_ywy, sle_rem);
    rt::enterMovesFocus(sle_rem, cb_ok);
    enterMovesFocus(dp_zprq, ddlb_paytype);
    rt::enterMovesFocus(em_invmoney, ddlb_ywy);

    QWidget* order[] = {dp_date,  pb_find,     dp_zprq, ddlb_paytype, sle_paybillno, sle_invno, em_paymoney,
                        ddlb_ywy, em_invmoney, sle_rem, sle_bank,     cb_ok,         cb_cancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void w_bill_pay::open()
{
    m_result = ReceiptEntryResult();
    setTitle(f_lang(title()));
    for (rt::StaticText* s : {st_2, senddate_t, paytype_t, st_1, salesmanname_t, st_3, st_4, st_5, st_6, st_7, rem_t})
        s->setText(f_lang(s->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    const QDateTime now = rt::now();
    dp_date->setValue(now);
    dp_zprq->setValue(now);
    fu_getno();

    rt::Transaction& t = rt::sqlca();
    // The shop's payment ways, salesmen and customers alone.
    const brix::ShopScope shop = brix::shopScope(t);
    if (!m_confined)
        m_confined = shop.confine(dw_dict->dataStore()) && shop.confine(dw_ywy->dataStore());
    dw_dict->setTransObject(t);
    dw_dict->retrieve(QStringLiteral("支付方式"));
    ddlb_paytype->reset();
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddlb_paytype->addItem(bizcore::DocumentEditor::payTypeEntry(dw_dict->getItemString(r, QStringLiteral("name")),
                                                                    dw_dict->getItemString(r, QStringLiteral("code"))));
    ddlb_paytype->setText(ddlb_paytype->totalItems() > 0 ? ddlb_paytype->text(1) : QString());
    dw_ywy->setTransObject(t);
    dw_ywy->retrieve();
    ddlb_ywy->reset();
    ddlb_ywy->addItem(QString());
    for (int r = 1; r <= dw_ywy->rowCount(); ++r)
        ddlb_ywy->addItem(dw_ywy->getItemString(r, QStringLiteral("name")));
    ddlb_ywy->selectItem(1);

    // Callers of the networked edition hand "key,amount": the key is what
    // stands before the comma.
    const Value parm = rt::message().stringParm;
    is_custid = parm.isNull() ? QString() : parm.toString().section(u',', 0, 0);
    QList<Value> row;
    is_custname.clear();
    if (t.selectInto(QStringLiteral("SELECT CustName FROM T_Customer WHERE CustID = ?") + shop.andCond(),
                     shop.bound({Value(is_custid)}), row)
            == 0
        && !row.isEmpty() && !row.first().isNull())
        is_custname = row.first().toString();
    st_supp->setText(is_custname);
    dp_date->setFocus();
}

int w_bill_pay::fu_getno()
{
    sle_billno->setText(bizcore::PaymentBook::propose(bizcore::PaymentEntry::Kind::Receipt, rt::now()));
    return 1;
}

void w_bill_pay::pb_find_clicked()
{
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_wlz_cust_select"), Value(is_custid), this);
    const UnpaidPickResult* pick = rt::message().object<UnpaidPickResult>();
    if (!pick || pick->cancelled || pick->total.isZero())
        em_paymoney->setText(QStringLiteral("0.00"));
    else
        em_paymoney->setValue(Value(pick->total));
}

void w_bill_pay::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

void w_bill_pay::ue_save()
{
    if (rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("您确定所有数据都正确了吗？")), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        != 1)
        return;
    const QDateTime now = rt::now();
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::Receipt;
    e.partnerId = is_custid;
    e.at = now;
    e.billDate = QDateTime(dp_date->value().toDate(), now.time());
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = ddlb_ywy->text();
    e.payType = ddlb_paytype->text();
    e.rem = sle_rem->text().trimmed();
    e.amount = em_paymoney->decimal();
    e.recordedBy = gs_username;
    e.chequeNo = sle_paybillno->text();
    // A cheque date means something only beside a cheque number.
    if (!e.chequeNo.trimmed().isEmpty())
        e.chequeDate = Value(QDateTime(dp_zprq->value().toDate(), QTime(0, 0)));
    e.bank = sle_bank->text();
    e.invoiceNo = sle_invno->text();
    e.invoiceMoney = em_invmoney->decimal();

    fu_getno();
    if (e.amount.isZero()) {
        say(f_lang(QStringLiteral("实付金额不能等于0！")));
        em_paymoney->setFocus();
        return;
    }
    if (sle_billno->text().isEmpty()) {
        say(f_lang(QStringLiteral("单号不能为空！")));
        sle_billno->setFocus();
        return;
    }
    if (e.salesman.isEmpty()) {
        say(f_lang(QStringLiteral("经办人不能为空！")));
        ddlb_ywy->setFocus();
        return;
    }
    if (e.amount.sign() < 0
        && rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("收款金额为负数，您确定要保存吗？")), rt::Icon::Question,
                          rt::Buttons::YesNo, 2)
            != 1) {
        em_paymoney->setFocus();
        return;
    }

    const bizcore::StoreOutcome w = bizcore::PaymentBook::save(e);
    if (!w.ok) {
        // f_log has shown the database's text; the form says which step.
        say(w.step == QLatin1String("log") ? QStringLiteral("数据保存没有成功4！") : w.message);
        return;
    }
    sle_billno->setText(w.billNo);
    m_result.cancelled = false;
    m_result.amount = e.amount;
    m_result.billNo = w.billNo;
    rt::close(this);
}

void w_bill_pay::ue_close() { rt::close(this); }

void w_bill_pay::close()
{
    rt::message().clear();
    if (!m_result.cancelled)
        rt::message().doubleParm = Value(m_result.amount);
    rt::message().setObject(m_result);
}
