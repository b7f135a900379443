#include "business/delivery/w_bill_edit.h"

#include "business/documents/editor_controls.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

const rt::EventTable<w_bill_edit>& w_bill_edit::userEvents()
{
    static const rt::EventTable<w_bill_edit> table{
        {"ue_new", &w_bill_edit::ue_new},     {"ue_save", &w_bill_edit::ue_save},
        {"ue_del", &w_bill_edit::ue_del},     {"ue_delrow", &w_bill_edit::ue_delrow},
        {"ue_close", &w_bill_edit::ue_close}, {"ue_find", &w_bill_edit::ue_find},
        {"ue_copy", &w_bill_edit::ue_copy},   {"ue_set", &w_bill_edit::ue_set},
        {"ue_dd", &w_bill_edit::ue_dd},       {"ue_import", &w_bill_edit::ue_import},
    };
    return table;
}

bizcore::DocumentSpec w_bill_edit::deliverySpec()
{
    bizcore::DocumentSpec s;
    s.kind = bizcore::DocKind::Delivery;
    s.headTable = QStringLiteral("T_Bill");
    s.lineTable = QStringLiteral("T_BillDetail");
    s.headFlag = QStringLiteral("1");
    s.lineFlag = QStringLiteral("2");
    s.numbers = bizcore::NumberRule::delivery();
    s.moneyRight = QStringLiteral("100104");
    s.allNotesRight = QStringLiteral("100102");
    s.deleteRight = QStringLiteral("100203");
    s.editRight = QStringLiteral("100202");
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    s.lastPriceOption = QStringLiteral("41");
    s.levelPriceOption = QStringLiteral("46");
    s.repeatCodeOption = QStringLiteral("40");
    s.quoteLineTable = QStringLiteral("T_BillBjDetail");
    return s;
}

using bizcore::editorui::edit;
using bizcore::editorui::hidden;

namespace {

const QString kFace = QStringLiteral("宋体");

rt::StaticText* caption(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* t = new rt::StaticText(text, parent);
    t->setAlignmentKind(rt::StaticText::Alignment::Right);
    rt::setControlFont(t, kFace, -12);
    rt::setGeometryUnits(t, x, y, w, h);
    return t;
}

rt::DropDownListBox* list(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* d = new rt::DropDownListBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(d, kFace, -12);
    rt::setGeometryUnits(d, x, y, w, 84);
    return d;
}

} // namespace

w_bill_edit::w_bill_edit() : bizcore::DocumentEditor(deliverySpec())
{
    setTitle(QStringLiteral("开单管理"));
    resizeUnits(5029, kDesignedHeight);
    setCentered(true);
    setBackColor(QColor(212, 208, 200));
    menu = new m_bill;
    menu->setParent(this);
    menu->attachTo(this);
    menu->applyWindowChanges();

    buildHeader();

    dw_det = new rt::DataWindow(client());
    dw_det->setObjectName(QStringLiteral("dw_det"));
    dw_det->setDataObject(QStringLiteral("dw_bill_det"));
    dw_det->setEnterAction(rt::DataWindow::EnterAction::NextColumn);
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_det->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_det, 18, 1180, 4919, 976);

    buildMoney();

    sle_iid = edit(client(), "sle_iid", 1271, 52, 242, 80);
    sle_iid->hide();
    sle_billno = edit(client(), "sle_billno", 1573, 52, 517, 84);
    sle_billno->setDisplayOnly(true);
    sle_billno->hide();
    dw_dd_d = hidden(client(), "dw_dd_d", "dw_bill_dd_det");
    dw_bill = hidden(client(), "dw_bill", "dw_bill_list");
    dw_bill_m = hidden(client(), "dw_bill_m", "dw_bill");
    dw_bill_det = hidden(client(), "dw_bill_det", "dw_bill_det");
    dw_qk = hidden(client(), "dw_qk", "dw_bill_out_qk");
    dw_print = hidden(client(), "dw_print", nullptr);
    dw_billin = hidden(client(), "dw_billin", "dw_billin_info");

    wireHeader();
    wireLines();
}

void w_bill_edit::buildHeader()
{
    QWidget* c = client();
    custid_t = caption(c, QStringLiteral("客户编码："), 5, 256, 407, 80);
    sle_cust = edit(c, "sle_cust", 411, 256, 471, 84);
    pb_search = new rt::PictureButton(QStringLiteral("Preview!"), c);
    pb_search->setObjectName(QStringLiteral("pb_search"));
    rt::setGeometryUnits(pb_search, 887, 252, 110, 96);
    custname_t = caption(c, QStringLiteral("客户名称："), 1042, 256, 384, 80);
    sle_custname = edit(c, "sle_custname", 1422, 256, 1591, 84);
    billno_t = caption(c, QStringLiteral("NO："), 3049, 256, 389, 80);
    sle_showno = edit(c, "sle_showno", 3429, 256, 690, 84);
    sle_showno->setDisplayOnly(true);
    address_t = caption(c, QStringLiteral("客户地址："), 5, 380, 407, 80);
    sle_address = edit(c, "sle_address", 411, 372, 1605, 84);
    linkman_t = caption(c, QStringLiteral("联系人："), 2039, 388, 384, 80);
    sle_linkman = edit(c, "sle_linkman", 2423, 372, 590, 84);
    tel_t = caption(c, QStringLiteral("联系电话："), 3049, 384, 389, 80);
    sle_tel = edit(c, "sle_tel", 3429, 372, 690, 84);

    senddate_t = caption(c, QStringLiteral("送货日期："), 5, 508, 407, 80);
    dp_date = new rt::DatePicker(c);
    dp_date->setObjectName(QStringLiteral("dp_date"));
    rt::setControlFont(dp_date, kFace, -12);
    rt::setGeometryUnits(dp_date, 411, 496, 581, 100);
    ck_t = caption(c, QStringLiteral("出货仓库："), 1047, 508, 384, 80);
    ddlb_ck = list(c, "ddlb_ck", 1431, 496, 590);
    salesmanname_t = caption(c, QStringLiteral("业务员："), 2039, 500, 384, 80);
    ddlb_ywy = list(c, "ddlb_ywy", 2423, 496, 590);
    ddlb_ywy->setFocusPolicy(Qt::ClickFocus);
    paytype_t = caption(c, QStringLiteral("付款方式："), 3049, 504, 389, 80);
    ddlb_paytype = list(c, "ddlb_paytype", 3429, 496, 690);
    ddlb_paytype->setSorted(true);
    ddlb_paytype->addItem(QStringLiteral("1.现金"));
    ddlb_paytype->addItem(QStringLiteral("2.支票"));

    // The order number and the fifteen custom fields, four to a row.
    struct Place {
        int cx, cy, cw, ex, ey, ew;
    };
    static const Place kPlaces[16] = {
        {5, 624, 407, 411, 620, 581},     {1042, 632, 384, 1431, 620, 590}, {2039, 632, 384, 2423, 620, 590},
        {3049, 632, 389, 3429, 620, 690}, {5, 736, 407, 411, 732, 581},     {1042, 744, 384, 1431, 732, 590},
        {2039, 744, 384, 2423, 732, 590}, {3049, 744, 389, 3429, 732, 690}, {5, 848, 407, 411, 844, 581},
        {1042, 856, 384, 1431, 844, 590}, {2039, 856, 384, 2423, 844, 590}, {3049, 856, 389, 3429, 844, 690},
        {5, 960, 407, 411, 956, 581},     {1042, 968, 384, 1431, 956, 590}, {2039, 968, 384, 2423, 956, 590},
        {3049, 968, 389, 3429, 956, 690}};
    for (int i = 0; i < 16; ++i) {
        const Place& p = kPlaces[i];
        rem_captions[i] = caption(c, QStringLiteral("自定义%1：").arg(i + 1), p.cx, p.cy, p.cw, 80);
        const QByteArray sle = i == 0 ? QByteArray("sle_orderno") : "sle_rem" + QByteArray::number(i);
        const QByteArray dd = i == 0 ? QByteArray("ddlb_orderno") : "ddlb_rem" + QByteArray::number(i);
        auto* e = edit(c, sle.constData(), p.ex, p.ey, p.ew, 84);
        auto* d = list(c, dd.constData(), p.ex, p.ey, p.ew);
        d->hide();
        if (i == 0) {
            sle_orderno = e;
            ddlb_orderno = d;
        } else {
            sle_rems[i - 1] = e;
            ddlb_rems[i - 1] = d;
        }
    }
    rem_t = caption(c, QStringLiteral("备注："), 9, 1072, 407, 100);
    sle_rem = edit(c, "sle_rem", 411, 1064, 3712, 84);
}

void w_bill_edit::buildMoney()
{
    QWidget* c = client();
    auto money = [&](const char* name, const char* mask, int x, int y, int w) {
        rt::MaskedEdit* e = bizcore::editorui::money(c, name, QString::fromLatin1(mask), x, y, w, 84);
        moneyControls << e;
        return e;
    };
    auto label = [&](const QString& text, int x, int y, int w, int h) {
        rt::StaticText* t = caption(c, text, x, y, w, h);
        moneyControls << t;
        return t;
    };
    st_ysje = label(QStringLiteral("应收金额:"), 5, 2180, 407, 64);
    em_billmoney = money("em_billmoney", "########0.00", 411, 2184, 581);
    em_billmoney->setDisplayOnly(true);
    st_zk = label(QStringLiteral("打折："), 1047, 2180, 274, 64);
    em_zk = money("em_zk", "#0.00", 1312, 2184, 187);
    st_yhje = label(QStringLiteral("优惠金额:"), 1522, 2176, 366, 64);
    em_yhje = money("em_yhje", "########0.00", 1934, 2180, 375);
    st_yf = label(QStringLiteral("订金："), 2336, 2188, 256, 64);
    em_yf = money("em_yf", "########0.00", 2583, 2180, 338);
    st_ssje = label(QStringLiteral("实收金额："), 2958, 2180, 384, 64);
    em_ssje = money("em_ssje", "########0.00", 3342, 2184, 453);
    st_bcqk = label(QStringLiteral("本次欠款："), 3826, 2180, 384, 64);
    em_qkje = money("em_qkje", "########0.00", 4197, 2184, 448);
    em_qkje->setDisplayOnly(true);
    st_qqhk = label(QStringLiteral("前欠货款:"), 5, 2280, 407, 76);
    em_qqhk = money("em_qqhk", "########0.00", 411, 2276, 581);
    st_lqhk = label(QStringLiteral("累欠货款:"), 1486, 2280, 402, 76);
    em_lqhk = money("em_lqhk", "########0.00", 1934, 2276, 617);
    em_lqhk->setDisplayOnly(true);
    em_lqhk->setFocusPolicy(Qt::ClickFocus);

    st_msg = new rt::StaticText(QString(), c);
    st_msg->setObjectName(QStringLiteral("st_msg"));
    rt::setControlFont(st_msg, kFace, -10);
    rt::setTextColorCode(st_msg, 16711680);
    rt::setGeometryUnits(st_msg, 82, 2368, 4119, 76);
    moneyControls << st_msg;
}

void w_bill_edit::open()
{
    setTitle(f_lang(title()));
    ii_iseditno = 0;
    fu_setdw();
    if (!spec().moneyRight.isEmpty() && f_getright(spec().moneyRight) == 0)
        for (QWidget* w : std::as_const(moneyControls))
            w->hide();
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    is_isscan = f_getoption(spec().scanOption);
    loadLookups(ddlb_ck, ddlb_paytype, ddlb_ywy);

    is_sql = openDocuments({dw_det, dw_bill_m, dw_bill, dw_bill_det, dw_qk, dw_dd_d}, [this] { ue_new(); });
    ii_isimport = 0;
    fu_setsys();
}

void w_bill_edit::activate() { gv_window = this; }

void w_bill_edit::close() { gv_styleid = 0; }

void w_bill_edit::ue_close() { rt::close(this); }

Decimal w_bill_edit::em(rt::MaskedEdit* e) const { return amountOf(e->text()); }

void w_bill_edit::setEm(rt::MaskedEdit* e, const Decimal& d) { e->setText(money(d)); }
