// The order editor's window: its controls as designed, the open and
// activate events, and its shape from the column settings (fu_setdw).

#include "business/orders/w_bill_dd_edit.h"

#include "business/menus/m_bill_dd.h"
#include "business/templates/column_settings.h"
#include "business/documents/editor_controls.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using bizcore::HeadField;
using rt::Value;

const rt::EventTable<w_bill_dd_edit>& w_bill_dd_edit::userEvents()
{
    // No ue_edit: the menu's 修改 reaches nothing here.
    static const rt::EventTable<w_bill_dd_edit> table{
        {"ue_new", &w_bill_dd_edit::ue_new},     {"ue_save", &w_bill_dd_edit::ue_save},
        {"ue_del", &w_bill_dd_edit::ue_del},     {"ue_delrow", &w_bill_dd_edit::ue_delrow},
        {"ue_find", &w_bill_dd_edit::ue_find},   {"ue_set", &w_bill_dd_edit::ue_set},
        {"ue_close", &w_bill_dd_edit::ue_close},
    };
    return table;
}

bizcore::DocumentSpec w_bill_dd_edit::orderSpec()
{
    bizcore::DocumentSpec s;
    s.headTable = QStringLiteral("T_Bill_Dd");
    s.lineTable = QStringLiteral("T_BillDdDetail");
    s.headFlag = QStringLiteral("5");
    s.lineFlag = QStringLiteral("6");
    s.numbers = bizcore::NumberRule::order();
    s.moneyRight = QStringLiteral("100104"); // the customer line
    s.allNotesRight = QStringLiteral("100102");
    s.deleteRight = QStringLiteral("100203");
    s.editRight = QStringLiteral("100202");
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    // The customer's last order price always wins; the member level's price
    // goes into the discount column, never into the price.
    s.lastPriceAlways = true;
    s.lines = bizcore::LineEntrySpec::order();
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

w_bill_dd_edit::w_bill_dd_edit() : bizcore::DocumentEditor(orderSpec())
{
    setTitle(QStringLiteral("订单管理"));
    resizeUnits(5029, kDesignedHeight);
    setCentered(true);
    setBackColor(QColor(212, 208, 200));
    auto* m = new m_bill_dd;
    m->setParent(this);
    m->attachTo(this);
    m->applyWindowChanges();
    menu = m;

    buildHeader();

    dw_det = new rt::DataWindow(client());
    dw_det->setObjectName(QStringLiteral("dw_det"));
    dw_det->setDataObject(QStringLiteral("dw_bill_dd_det"));
    dw_det->setEnterAction(rt::DataWindow::EnterAction::NextColumn);
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_det->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_det, 18, 1180, 4919, 1168);

    st_msg = new rt::StaticText(QString(), client());
    st_msg->setObjectName(QStringLiteral("st_msg"));
    rt::setControlFont(st_msg, kFace, -10);
    rt::setTextColorCode(st_msg, 16711680);
    rt::setGeometryUnits(st_msg, 82, 2368, 4119, 76);

    sle_iid = edit(client(), "sle_iid", 1271, 52, 242, 80);
    sle_iid->hide();
    sle_billno = edit(client(), "sle_billno", 1573, 52, 517, 84);
    sle_billno->setDisplayOnly(true);
    sle_billno->hide();
    dw_bill = hidden(client(), "dw_bill", "dw_bill_dd_list");
    dw_bill_m = hidden(client(), "dw_bill_m", "dw_bill_dd");
    dw_bill_det = hidden(client(), "dw_bill_det", "dw_bill_dd_det");

    wireHeader();
    wireLines();
}

void w_bill_dd_edit::buildHeader()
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
    sle_showno->setFocusPolicy(Qt::ClickFocus);
    address_t = caption(c, QStringLiteral("客户地址："), 5, 380, 407, 80);
    sle_address = edit(c, "sle_address", 411, 372, 1605, 84);
    linkman_t = caption(c, QStringLiteral("联系人："), 2039, 388, 384, 80);
    sle_linkman = edit(c, "sle_linkman", 2423, 372, 590, 84);
    tel_t = caption(c, QStringLiteral("联系电话："), 3049, 384, 389, 80);
    sle_tel = edit(c, "sle_tel", 3429, 372, 690, 84);

    senddate_t = caption(c, QStringLiteral("交货日期："), 5, 508, 407, 80);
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
    ddlb_paytype->addItem(QStringLiteral("1.现金"));
    ddlb_paytype->addItem(QStringLiteral("2.支票"));

    // The order number and the fifteen custom fields, four to a row; a list
    // stands below the head until the layout puts it on its edit's place.
    static const int kColX[4][4] = {
        {5, 407, 411, 581}, {1042, 384, 1431, 590}, {2039, 384, 2423, 590}, {3049, 389, 3429, 690}};
    static const int kRowY[4][4] = {
        {620, 624, 632, 1208}, {732, 736, 744, 1348}, {844, 848, 856, 1476}, {956, 960, 968, 1604}};
    for (int i = 0; i < 16; ++i) {
        const int* col = kColX[i % 4];
        const int* row = kRowY[i / 4];
        rem_captions[i] =
            caption(c, QStringLiteral("自定义%1：").arg(i + 1), col[0], i % 4 == 0 ? row[1] : row[2], col[1], 80);
        const QByteArray sle = i == 0 ? QByteArray("sle_orderno") : "sle_rem" + QByteArray::number(i);
        const QByteArray dd = i == 0 ? QByteArray("ddlb_orderno") : "ddlb_rem" + QByteArray::number(i);
        auto* e = edit(c, sle.constData(), col[2], row[0], col[3], 84);
        auto* d = list(c, dd.constData(), col[2], row[3], col[3]);
        d->hide();
        if (i == 0) {
            sle_orderno = e;
            ddlb_orderno = d;
        } else {
            sle_rems[i - 1] = e;
            ddlb_rems[i - 1] = d;
        }
    }
    rem_t = caption(c, QStringLiteral("备注："), 9, 1080, 407, 80);
    sle_rem = edit(c, "sle_rem", 411, 1064, 3712, 84);
}

void w_bill_dd_edit::open()
{
    setTitle(f_lang(title()));
    ii_iseditno = 0;
    fu_setdw();
    if (f_getright(spec().moneyRight) == 0)
        st_msg->hide();
    const bool typed = option(spec().typedNumberOption, QStringLiteral("是"));
    sle_showno->setDisplayOnly(!typed);
    sle_showno->setFocusPolicy(typed ? Qt::StrongFocus : Qt::ClickFocus);
    is_isscan = f_getoption(spec().scanOption);
    loadLookups(ddlb_ck, ddlb_paytype, ddlb_ywy);

    is_sql = openDocuments({dw_det, dw_bill_m, dw_bill, dw_bill_det}, [this] { ue_new(); });
}

void w_bill_dd_edit::activate() { gv_window = this; }

void w_bill_dd_edit::ue_close() { rt::close(this); }

int w_bill_dd_edit::fu_setdw()
{
    loadColumnSettings(); // dw_col_m: the head rows, dw_col: the line rows

    QList<HeadField> fields;
    const std::pair<const char*, rt::StaticText*> fixed[] = {{"CustID", custid_t},   {"CustName", custname_t},
                                                             {"BillNO", billno_t},   {"SendDate", senddate_t},
                                                             {"Ck", ck_t},           {"SalesmanName", salesmanname_t},
                                                             {"PayType", paytype_t}, {"Address", address_t},
                                                             {"LinkMan", linkman_t}, {"Tel", tel_t}};
    for (const auto& [name, label] : fixed)
        fields << HeadField{QString::fromLatin1(name), HeadField::Kind::Caption, label, nullptr, nullptr, false};
    fields << HeadField{QStringLiteral("OrderNO"),
                        HeadField::Kind::Switchable,
                        rem_captions[0],
                        sle_orderno,
                        ddlb_orderno,
                        false,
                        true};
    // The remark keeps its text: a new order starts it empty.
    fields << HeadField{QStringLiteral("Rem"), HeadField::Kind::Caption, rem_t, nullptr, nullptr, false};
    for (int i = 1; i <= 15; ++i)
        fields << HeadField{QStringLiteral("Rem%1").arg(i),
                            HeadField::Kind::Switchable,
                            rem_captions[i],
                            sle_rems[i - 1],
                            ddlb_rems[i - 1],
                            false};
    head.setFields(fields);
    head.apply(bizcore::settingsOf(dw_col_m->dataStore()));

    bizcore::HeadArrangement a;
    a.testedFields = {QStringLiteral("OrderNO"), QStringLiteral("Rem4"), QStringLiteral("Rem8"),
                      QStringLiteral("Rem12")};
    a.remarkCaption = rem_t;
    a.remarkEdit = sle_rem;
    a.grid = dw_det;
    a.windowHeight = isVisible() ? rt::geometryUnits(client()).height() : kDesignedHeight;
    head.arrange(a);

    bizcore::ColumnSettings lines(spec().lineFlag, 10);
    lines.setRows(bizcore::settingsOf(dw_col->dataStore()));
    lines.apply(dw_det->dataStore());
    // The totals stand under their columns wherever the settings put them.
    rt::DataStore& grid = dw_det->dataStore();
    for (const char* column : {"amount", "billmoney", "zzl"}) {
        const QString c = QString::fromLatin1(column);
        const QString shown = grid.describe(c + QStringLiteral(".visible"));
        grid.modify(QStringLiteral("s_%1.x=%2 s_%1.width=%3 s_%1.visible=%4")
                        .arg(c, grid.describe(c + QStringLiteral(".x")), grid.describe(c + QStringLiteral(".width")),
                             shown == QStringLiteral("0") ? QStringLiteral("0") : QStringLiteral("1")));
    }
    return 1;
}
