#include "business/purchases/w_bill_in_edit.h"

#include "business/documents/editor_controls.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

const rt::EventTable<w_bill_in_edit>& w_bill_in_edit::userEvents()
{
    static const rt::EventTable<w_bill_in_edit> table{
        {"ue_new", &w_bill_in_edit::ue_new},     {"ue_save", &w_bill_in_edit::ue_save},
        {"ue_del", &w_bill_in_edit::ue_del},     {"ue_print", &w_bill_in_edit::ue_print},
        {"ue_close", &w_bill_in_edit::ue_close}, {"ue_set", &w_bill_in_edit::ue_set},
    };
    return table;
}

bizcore::DocumentSpec w_bill_in_edit::purchaseSpec()
{
    bizcore::DocumentSpec s;
    s.kind = bizcore::DocKind::Purchase;
    s.headTable = QStringLiteral("T_BillIn");
    s.lineTable = QStringLiteral("T_BillInDetail");
    s.headFlag = QStringLiteral("3");
    s.lineFlag = QStringLiteral("4");
    s.numbers = bizcore::NumberRule::purchase();
    s.supplier = true;
    s.typedNumberOption = QStringLiteral("21");
    s.lastPriceOption = QStringLiteral("41");
    s.partnerColumn = QStringLiteral("SuppID");
    s.memberLevels = false;
    s.lines = bizcore::LineEntrySpec::purchase();
    s.codeFromStart = true;
    s.navigateLines = true;
    s.partnerLayout = QStringLiteral("dw_supp");
    s.firstPayType = true;
    s.salesmanEmpty = true;
    return s;
}

using bizcore::editorui::edit;
using bizcore::editorui::hidden;

namespace {

const QString kFace = QStringLiteral("宋体");

rt::StaticText* caption(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 64)
{
    auto* t = new rt::StaticText(text, parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setAlignmentKind(rt::StaticText::Alignment::Center);
    rt::setControlFont(t, kFace, -12);
    rt::setGeometryUnits(t, x, y, w, h);
    return t;
}

rt::DropDownListBox* list(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* d = new rt::DropDownListBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(d, kFace, -12);
    rt::setGeometryUnits(d, x, y, w, 92);
    return d;
}

} // namespace

w_bill_in_edit::w_bill_in_edit() : bizcore::DocumentEditor(purchaseSpec())
{
    setTitle(QStringLiteral("采购管理"));
    resizeUnits(4219, kDesignedHeight);
    setCentered(true);
    setBackColor(QColor(212, 208, 200));
    menu = new m_bill_in_edit;
    menu->setParent(this);
    menu->attachTo(this);
    menu->applyWindowChanges();

    buildHeader();

    dw_det = new rt::DataWindow(client());
    dw_det->setObjectName(QStringLiteral("dw_det"));
    dw_det->setDataObject(QStringLiteral("dw_bill_in_det"));
    dw_det->setEnterAction(rt::DataWindow::EnterAction::NextColumn);
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_det->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_det, 18, 1064, 4110, 1072);

    buildMoney();

    sle_iid = edit(client(), "sle_iid", 1271, 52, 242, 80);
    sle_iid->hide();
    sle_billno = edit(client(), "sle_billno", 1573, 48, 517, 84);
    sle_billno->setDisplayOnly(true);
    sle_billno->hide();
    dw_bill_m = hidden(client(), "dw_bill_m", "dw_billin");
    dw_bill_det = hidden(client(), "dw_bill_det", "dw_bill_in_det");

    wireHeader();
    wireLineEntry();
    setLineExit(em_paymoney);
}

void w_bill_in_edit::buildHeader()
{
    QWidget* c = client();
    suppid_t = caption(c, "suppid_t", QStringLiteral("供 应 商："), 5, 260, 407);
    sle_supp = edit(c, "sle_supp", 411, 248, 471, 92);
    pb_search = new rt::PictureButton(QStringLiteral("Preview!"), c);
    pb_search->setObjectName(QStringLiteral("pb_search"));
    rt::setGeometryUnits(pb_search, 887, 248, 110, 96);
    suppname_t = caption(c, "suppname_t", QStringLiteral("名  称："), 1042, 260, 384);
    sle_suppname = edit(c, "sle_suppname", 1422, 248, 1582, 92);
    billno_t = caption(c, "billno_t", QStringLiteral("NO："), 3058, 260, 375);
    sle_showno = edit(c, "sle_showno", 3429, 248, 690, 92);
    sle_showno->setDisplayOnly(true);

    senddate_t = caption(c, "senddate_t", QStringLiteral("开单日期："), 5, 384, 407);
    dp_date = new rt::DatePicker(c);
    dp_date->setObjectName(QStringLiteral("dp_date"));
    rt::setControlFont(dp_date, kFace, -12);
    rt::setGeometryUnits(dp_date, 411, 372, 581, 100);
    ck_t = caption(c, "ck_t", QStringLiteral("收货仓库："), 1047, 384, 384);
    ddlb_ck = list(c, "ddlb_ck", 1422, 372, 590);
    salesmanname_t = caption(c, "salesmanname_t", QStringLiteral("经办人："), 2039, 384, 384);
    ddlb_ywy = list(c, "ddlb_ywy", 2423, 376, 590);
    paytype_t = caption(c, "paytype_t", QStringLiteral("付款方式："), 3058, 384, 375);
    ddlb_paytype = list(c, "ddlb_paytype", 3429, 376, 690);
    ddlb_paytype->setSorted(true);
    ddlb_paytype->addItem(QStringLiteral("1.现金"));
    ddlb_paytype->addItem(QStringLiteral("2.支票"));
    inbillno_t = caption(c, "inbillno_t", QStringLiteral("原始单号："), 5, 516, 407);
    sle_inbillno = edit(c, "sle_inbillno", 411, 504, 581, 84);

    // The fifteen custom fields, four to a row after the source number.
    struct Place {
        int cx, cy, cw, ex, ey, ew, ly;
    };
    static const Place kPlaces[15] = {{1042, 516, 384, 1422, 504, 590, 1208}, {2039, 516, 384, 2423, 504, 590, 1208},
                                      {3049, 516, 389, 3429, 504, 690, 1208}, {5, 620, 407, 411, 616, 581, 1348},
                                      {1042, 628, 384, 1422, 616, 590, 1348}, {2039, 628, 384, 2423, 616, 590, 1348},
                                      {3049, 628, 389, 3429, 616, 690, 1348}, {5, 732, 407, 411, 728, 581, 1476},
                                      {1042, 740, 384, 1422, 728, 590, 1476}, {2039, 740, 384, 2423, 728, 590, 1476},
                                      {3049, 740, 389, 3429, 728, 690, 1476}, {5, 844, 407, 411, 840, 581, 1604},
                                      {1042, 852, 384, 1422, 840, 590, 1604}, {2039, 852, 384, 2423, 840, 590, 1604},
                                      {3049, 852, 389, 3429, 840, 690, 1604}};
    for (int i = 0; i < 15; ++i) {
        const Place& p = kPlaces[i];
        const QByteArray n = QByteArray::number(i + 1);
        rem_captions[i] =
            caption(c, ("rem" + n + "_t").constData(), QStringLiteral("自定义%1：").arg(i + 1), p.cx, p.cy, p.cw);
        sle_rems[i] = edit(c, ("sle_rem" + n).constData(), p.ex, p.ey, p.ew, 84);
        ddlb_rems[i] = list(c, ("ddlb_rem" + n).constData(), p.ex, p.ly, p.ew);
        ddlb_rems[i]->hide();
    }
    rem_t = caption(c, "rem_t", QStringLiteral("备 注："), 27, 960, 384);
    sle_rem = edit(c, "sle_rem", 411, 948, 3707, 92);
}

void w_bill_in_edit::buildMoney()
{
    QWidget* c = client();
    auto money = [&](const char* name, int x, int w) {
        return bizcore::editorui::money(c, name, QStringLiteral("########0.00"), x, 2180, w, 92);
    };
    st_inbillno = caption(c, "st_inbillno", QStringLiteral("应付金额："), 14, 2172, 407);
    em_billmoney = money("em_billmoney", 411, 581);
    em_billmoney->setDisplayOnly(true);
    st_sfje = caption(c, "st_sfje", QStringLiteral("实付金额："), 1047, 2172, 384);
    em_paymoney = money("em_paymoney", 1422, 590);
    st_yhje = caption(c, "st_yhje", QStringLiteral("优惠金额："), 2039, 2172, 384);
    em_yhmoney = money("em_yhmoney", 2427, 590);
    st_qkje = caption(c, "st_qkje", QStringLiteral("欠款金额："), 3058, 2172, 384);
    em_qkmoney = money("em_qkmoney", 3429, 690);
    em_qkmoney->setDisplayOnly(true);
}

void w_bill_in_edit::open()
{
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    if (!gs_menuname.isEmpty())
        setTitle(f_lang(gs_menuname));
    else
        setTitle(f_lang(title()));
    menu->translate();
    dw_det->modify(QStringLiteral("s_productid.text='") + f_lang(QStringLiteral("合计：")) + u'\'');
    for (rt::StaticText* t : {st_inbillno, st_sfje, st_yhje, st_qkje})
        t->setText(f_lang(t->text()));
    ii_show = 0;
    ii_isnew = 1;
    fu_setdw();
    fu_getno();
    // A new purchase is dated today.
    dp_date->setValue(Value(rt::now()));
    loadLookups(ddlb_ck, ddlb_paytype, ddlb_ywy);
    rt::Transaction& t = rt::sqlca();
    for (rt::DataWindow* dw : {dw_det, dw_bill_m, dw_bill_det})
        dw->setTransObject(t);
    fu_js();

    const Value parm = rt::message().stringParm;
    if (!parm.isNull() && parm.toString() != QStringLiteral("0")) {
        ii_show = 1;
        fu_loadbill(parm.toString().trimmed().toLongLong());
    }
    sle_supp->setFocus(Qt::OtherFocusReason);
    markUnchanged();
}

void w_bill_in_edit::activate() { gv_window = this; }

void w_bill_in_edit::ue_close() { rt::close(this); }

Decimal w_bill_in_edit::em(rt::MaskedEdit* e) const { return amountOf(e->text()); }

QString w_bill_in_edit::lineStore() const { return ddlb_ck->text(); }

QString w_bill_in_edit::linePartner() const { return sle_supp->text(); }

void w_bill_in_edit::wireHeader()
{
    // Pinyin codes are found in either case.
    bizcore::PartnerSearch::Kind kind = bizcore::PartnerSearch::suppliers();
    kind.spellIgnoresCase = true;
    m_suppliers = std::make_unique<bizcore::PartnerSearch>(kind, *dw_supp, *sle_supp);
    m_suppliers->setNameBox(sle_suppname, QStringLiteral("T_Supplier"));
    m_suppliers->choose = [this](const QString& text) {
        const Value code = openPicker(QStringLiteral("w_supp_select"), text);
        return code.isNull() ? QString() : code.toString();
    };
    chain(sle_supp, {}, [this] { sle_supp_enter(); });
    pb_search->onClicked = [this] { pb_search_clicked(); };
    chain(sle_suppname, [this] { return dp_date; });
    chain(dp_date, [this] { return ddlb_ck; });
    chain(ddlb_ck, [this] { return ddlb_ywy; });
    chain(ddlb_ywy, [this] { return ddlb_paytype; });
    chain(ddlb_paytype, [this] { return sle_inbillno; });
    chain(sle_inbillno, [this] { return firstVisible({sle_rems[0], ddlb_rems[0]}, sle_rem); });
    for (int i = 0; i < 15; ++i) {
        auto next = [this, i]() -> QWidget* {
            return i == 14 ? sle_rem : firstVisible({sle_rems[i + 1], ddlb_rems[i + 1]}, sle_rem);
        };
        chain(sle_rems[i], next);
        chain(ddlb_rems[i], next);
    }
    chain(
        sle_rem, [this] { return dw_det; },
        [this] {
            // The first line of a purchase starts here.
            if (dw_det->rowCount() == 0) {
                dw_det->insertRow(0);
                dw_det->setRow(1);
                dw_det->setColumn(QStringLiteral("productid"));
            }
        });
    chain(em_billmoney, [this] { return em_paymoney; });
    chain(
        em_paymoney, [this] { return em_yhmoney; }, [this] { fu_js(); });
    chain(
        em_yhmoney, [this] { return sle_inbillno; }, [this] { fu_js(); });
    chain(em_qkmoney, [this] { return sle_inbillno; });
}

void w_bill_in_edit::sle_supp_enter()
{
    if (ii_show == 1 && sle_supp->displayOnly()) {
        sle_suppname->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_suppliers->search();
    fu_js();
}

void w_bill_in_edit::pb_search_clicked()
{
    if (ii_show == 1)
        return;
    const QString typed = sle_supp->text();
    // The button lists every supplier, whatever the box holds.
    sle_supp->setText(QString());
    if (!m_suppliers->search())
        sle_supp->setText(typed);
}
