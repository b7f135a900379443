// The editor shaped by its column settings: head captions, hidden, typed and
// dictionary fields, their arrangement and the detail grid (fu_setdw); head
// and line defaults; the wording of the receipt edition (fu_setsys).
#include "business/delivery/w_bill_edit.h"

#include "business/documents/line_defaults.h"
#include "business/templates/column_settings.h"
#include "client/globals.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using bizcore::HeadField;

// Shapes the head and the line grid from the column settings, then supplies default values from
// the same settings. fu_setdw loads them into dw_col_m and dw_col, so it has to run before
// fu_setdefault and fu_set_det_default, which read those two stores. Defaults may draw on the
// customer, the product and the purchase lines, and looking them up leaves dw_cust, dw_product and
// dw_billin filtered. fu_setsys stands apart and hides controls by edition.
int w_bill_edit::fu_setdw()
{
    loadColumnSettings(); // dw_col_m: the head rows, dw_col: the line rows

    QList<HeadField> fields;
    const std::pair<const char*, rt::StaticText*> fixed[] = {{"CustID", custid_t},   {"CustName", custname_t},
                                                             {"BillNO", billno_t},   {"SendDate", senddate_t},
                                                             {"Ck", ck_t},           {"SalesmanName", salesmanname_t},
                                                             {"PayType", paytype_t}, {"Address", address_t},
                                                             {"LinkMan", linkman_t}, {"Tel", tel_t}};
    // These fields hand over their caption alone, with no edit or list control.
    for (const auto& [name, caption] : fixed)
        fields << HeadField{QString::fromLatin1(name), HeadField::Kind::Caption, caption, nullptr, nullptr, false};
    fields << HeadField{
        QStringLiteral("OrderNO"), HeadField::Kind::Switchable, rem_captions[0], sle_orderno, ddlb_orderno, true, true};
    fields << HeadField{QStringLiteral("Rem"), HeadField::Kind::Remark, rem_t, sle_rem, nullptr, true};
    // Slot 0 of rem_captions belongs to the order number, so captions run one ahead of the
    // controls: Rem4 takes rem_captions[4], sle_rems[3] and ddlb_rems[3].
    for (int i = 1; i <= 15; ++i)
        fields << HeadField{QStringLiteral("Rem%1").arg(i),
                            HeadField::Kind::Switchable,
                            rem_captions[i],
                            sle_rems[i - 1],
                            ddlb_rems[i - 1],
                            true};
    // The fields must be registered before the settings are applied to them; the arrangement
    // follows once both are done.
    head.setFields(fields);
    head.apply(bizcore::settingsOf(dw_col_m->dataStore()));

    // The height is in layout units: the client area's current height when the window is visible,
    // otherwise the designed 2648.
    bizcore::HeadArrangement a;
    a.testedFields = {QStringLiteral("OrderNO"), QStringLiteral("Rem4"), QStringLiteral("Rem8"),
                      QStringLiteral("Rem12")};
    a.remarkCaption = rem_t;
    a.remarkEdit = sle_rem;
    a.grid = dw_det;
    // The open event runs before the window takes its designed size.
    a.windowHeight = isVisible() ? rt::geometryUnits(client()).height() : kDesignedHeight;
    head.arrange(a);

    bizcore::ColumnSettings lines(spec().lineFlag);
    lines.setRows(bizcore::settingsOf(dw_col->dataStore()));
    // Switched off before apply; a line gets its defaults from fu_set_det_default, once its
    // product and batch are known.
    lines.setInitialValues(false);
    lines.apply(dw_det->dataStore());
    return 1;
}

// Works from the code in sle_cust, so callers set that box first. Customer defaults read the first
// row left by the filter, and the current time is passed in for defaults that need it.
int w_bill_edit::fu_setdefault()
{
    dw_cust->setFilter(equalsFilter(QStringLiteral("custid"), sle_cust->text()));
    dw_cust->filter();
    head.setDefaults(bizcore::settingsOf(dw_col_m->dataStore()), bizcore::firstRowReader(dw_cust->dataStore()),
                     rt::now());
    return 1;
}

// Fills the defaults of the grid's current line and returns 0 without reading anything when there
// is none.
int w_bill_edit::fu_set_det_default(const QString& ls_pid, const QString& ls_ph)
{
    const int row = dw_det->getRow();
    if (row < 1)
        return 0;
    // Moves a pending cell edit into the row before defaults are written to it.
    dw_det->acceptText();
    // Null becomes an empty string, exactly as in lineDefaultsAhead. Keep the two alike, so the
    // early read and this retrieve ask with equal arguments.
    const QString pid = ls_pid.isNull() ? QStringLiteral("") : ls_pid;
    const QString ph = ls_ph.isNull() ? QStringLiteral("") : ls_ph;
    dw_billin->setTransObject(rt::sqlca());
    dw_billin->retrieve(rt::Value(pid), rt::Value(ph));
    // Without a batch the filter is cleared and all retrieved purchase lines stay; with one, only
    // lines whose ph equals it. Sorting follows, because defaults use the first row: for product
    // P1 and no batch, the first of P1's lines in sort order.
    dw_billin->setFilter(ph.isEmpty() ? QString() : equalsFilter(QStringLiteral("ph"), ph));
    dw_billin->filter();
    dw_billin->sort();

    // The product and the customer are narrowed only when a default asks.
    bizcore::LineDefaultSources sources;
    sources.purchase = bizcore::firstRowReader(dw_billin->dataStore());
    const bizcore::RecordReader product = bizcore::firstRowReader(dw_product->dataStore());
    // The filter runs on each column asked for, and the reader is called after it, so it sees the
    // narrowed first row. The product code is captured by value.
    sources.product = [this, pid, product](const QString& column) {
        dw_product->setFilter(equalsFilter(QStringLiteral("productid"), pid));
        dw_product->filter();
        return product(column);
    };
    const bizcore::RecordReader customer = bizcore::firstRowReader(dw_cust->dataStore());
    sources.customer = [this, customer](const QString& column) {
        dw_cust->setFilter(equalsFilter(QStringLiteral("custid"), sle_cust->text()));
        dw_cust->filter();
        return customer(column);
    };
    bizcore::applyLineDefaults(dw_det->dataStore(), row, bizcore::settingsOf(dw_col->dataStore()), sources);
    return 1;
}

// Queues the purchase-line read that fu_set_det_default will need, with the same product and batch
// arguments. Filtering and sorting are left to that method.
void w_bill_edit::lineDefaultsAhead(rt::ReadAhead& ahead, const QString& ls_pid, const QString& ls_ph)
{
    dw_billin->setTransObject(rt::sqlca());
    dw_billin->dataStore().readAhead(ahead,
                                     {rt::Value(ls_pid.isNull() ? QStringLiteral("") : ls_pid),
                                      rt::Value(ls_ph.isNull() ? QStringLiteral("") : ls_ph)});
}

// Declared beside the defaults and never called: the purchase-line default
// is the setting's form "f_getin(…)", read above, not this function.
int w_bill_edit::fu_getin(const QString& /*ls_pid*/) { return 1; }

// The receipt edition: a charge editor with the received amount and this
// note's arrears alone.
int w_bill_edit::fu_setsys()
{
    // Other editions keep the full money block and their title.
    if (gv_systype != QLatin1String("3"))
        return 1;
    // em_ssje and em_qkje are left out of the list and stay visible with their captions. The
    // hidden controls still exist, so showCustomer can go on writing to them; the null test covers
    // any that were not built.
    for (QWidget* w : std::initializer_list<QWidget*>{st_ysje, em_billmoney, st_yhje, em_zk, st_zk, em_yhje, st_yf,
                                                      em_yf, st_qqhk, em_qqhk, st_lqhk, em_lqhk, st_msg})
        if (w)
            w->hide();
    setTitle(QStringLiteral("收费管理"));
    return 1;
}
