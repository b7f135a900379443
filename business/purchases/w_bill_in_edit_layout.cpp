// The purchase editor shaped by its column settings (fu_setdw), its number
// (fu_getno), the load of a stored purchase (fu_loadbill) and the line
// defaults (fu_set_det_default) and the head defaults (fu_setdefault).
#include "business/purchases/w_bill_in_edit.h"

#include "business/documents/line_defaults.h"
#include "business/templates/column_settings.h"
#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using bizcore::HeadField;
using rt::Value;

// Loads the settings first because both halves read them: the "3" rows shape the head, the "4"
// rows shape dw_det. The totals come last, since they copy column positions that the line settings
// have just changed.
int w_bill_in_edit::fu_setdw()
{
    loadColumnSettings(); // dw_col_m: the head rows ("3"), dw_col: the line rows ("4")

    QList<HeadField> fields;
    // The supplier fields keep the settings' customer names.
    const std::pair<const char*, rt::StaticText*> fixed[] = {
        {"CustID", suppid_t}, {"CustName", suppname_t},         {"BillNO", billno_t},   {"SendDate", senddate_t},
        {"Ck", ck_t},         {"SalesmanName", salesmanname_t}, {"PayType", paytype_t}, {"InBillNO", inbillno_t},
        {"Rem", rem_t}};
    for (const auto& [name, caption] : fixed)
        fields << HeadField{QString::fromLatin1(name), HeadField::Kind::Caption, caption, nullptr, nullptr, false};
    for (int i = 1; i <= 15; ++i)
        fields << HeadField{QStringLiteral("Rem%1").arg(i),
                            HeadField::Kind::Switchable,
                            rem_captions[i - 1],
                            sle_rems[i - 1],
                            ddlb_rems[i - 1],
                            false};
    head.setFields(fields);
    head.setCaptionSizeRule(false);
    head.apply(bizcore::settingsOf(dw_col_m->dataStore()));

    bizcore::HeadArrangement a;
    a.testedFields = {QStringLiteral("Rem4"), QStringLiteral("Rem8"), QStringLiteral("Rem12")};
    a.remarkCaption = rem_t;
    a.remarkEdit = sle_rem;
    a.grid = dw_det;
    // Until the window is on screen its client size says little, so the designed height is used.
    a.windowHeight = isVisible() ? rt::geometryUnits(client()).height() : kDesignedHeight;
    a.rowStep = 100;
    a.bottomMargin = 320;
    head.arrange(a);

    bizcore::ColumnSettings lines(spec().lineFlag);
    lines.setRows(bizcore::settingsOf(dw_col->dataStore()));
    lines.apply(dw_det->dataStore());
    // The totals stand under their columns wherever the settings put them.
    for (const char* c : {"amount", "billmoney"}) {
        const QString col = QString::fromLatin1(c);
        // Describe answers one line per property, here two: for amount at 1200 with width 300 the
        // split gives "1200" and "300", and s_amount takes both. Any other count of parts leaves
        // the total where it was.
        const QStringList at =
            dw_det->describe(col + QStringLiteral(".x ") + col + QStringLiteral(".width")).split(u'\n');
        if (at.size() == 2)
            dw_det->modify(QStringLiteral("s_%1.x=%2 s_%1.width=%3").arg(col, at[0], at[1]));
    }
    return 1;
}

// Writes each non-empty default over whatever its field holds. A plain default goes in as it is;
// for a shown column, one in [ ] or < > names a column of the supplier in sle_supp, which must be
// set beforehand for it to resolve. The filter stays on dw_supp afterwards.
int w_bill_in_edit::fu_setdefault()
{
    dw_supp->setFilter(equalsFilter(QStringLiteral("SuppID"), sle_supp->text()));
    dw_supp->filter();
    rt::DataStore& settings = dw_col_m->dataStore();
    for (int r = 1; r <= settings.rowCount(); ++r) {
        const QString name = settings.getItemString(r, QStringLiteral("colname")).trimmed();
        const Value len = settings.getItem(r, QStringLiteral("collen"));
        QString value = settings.getItemString(r, QStringLiteral("coldefault")).trimmed();
        if (value.isEmpty())
            continue;
        const bool shown = !len.isNull() && len.toLong() > 0;
        if (shown && (value.startsWith(u'[') || value.startsWith(u'<'))) {
            // Strips the brackets: "[Phone]" becomes "Phone". After a lone "[" nothing is left,
            // and chopping one more from an empty string would be out of range, hence the size
            // test.
            const QString column = value.mid(1).chopped(value.size() > 1 ? 1 : 0);
            // No supplier or no such column: nothing to write.
            value.clear();
            if (dw_supp->rowCount() > 0 && dw_supp->dataStore().columnNumber(column) > 0) {
                const Value v = dw_supp->getItem(1, column);
                if (!v.isNull())
                    value = v.toString();
            }
            // A reference that found nothing skips the row, so the field keeps its text instead of
            // being blanked.
            if (value.isEmpty())
                continue;
        }
        rt::SingleLineEdit* field = nullptr;
        // The source number is the field captioned by its own settings row.
        if (name == QLatin1String("InBillNO"))
            field = sle_inbillno;
        else if (name == QLatin1String("Rem"))
            field = sle_rem;
        else if (name.startsWith(QLatin1String("Rem"))) {
            bool ok = false;
            const int n = name.mid(3).toInt(&ok);
            // toInt also reads "04" as 4, so the name is rebuilt and compared: "Rem4" passes,
            // while "Rem04" and "Rem16" match no field and their default is ignored.
            if (ok && n >= 1 && n <= 15 && name == QStringLiteral("Rem%1").arg(n))
                field = sle_rems[n - 1];
        }
        if (field)
            field->setText(value);
    }
    return 1;
}

// Every opening proposes one, a stored purchase's too.
QDate w_bill_in_edit::openingNumberDate() const { return rt::today(); }

int w_bill_in_edit::fu_getno()
{
    // Purchases are numbered by the clock's date; the save numbers again.
    const bizcore::ProposedNumber p = bizcore::NumberService::propose(spec().numbers, rt::today());
    sle_billno->setText(p.billNo);
    sle_showno->setText(p.showNo);
    return 1;
}

// Picks the entry equal to value, or with byCode the one whose payTypeCode equals it. Positions
// count from 1, so 0 means not found; the loop does not stop early, so the last of several equal
// entries wins. An empty value without an entry changes nothing.
void w_bill_in_edit::selectStored(rt::DropDownListBox* list, const QString& value, bool byCode)
{
    int found = 0;
    for (int i = 1; i <= list->totalItems(); ++i) {
        const QString item = list->text(i);
        if ((byCode ? payTypeCode(item) : item) == value)
            found = i;
    }
    if (found == 0 && !value.isEmpty())
        found = list->addItem(value); // a value the list no longer offers stays visible
    if (found > 0)
        list->setText(list->text(found));
}

int w_bill_in_edit::fu_loadbill(qint64 ll_iid)
{
    // Read before the head: a change landing between the two reads then leaves the kept stamp
    // older than the data. The other order could pair old data with a newer stamp, and ue_save
    // passes this stamp to the store.
    const std::optional<qint64> stamp = readStamp(ll_iid);
    headRead(ll_iid).retrieve();
    if (dw_bill_m->rowCount() < 1)
        return 0;
    keepStamp(stamp);
    sle_iid->setText(QString::number(ll_iid));
    auto s = [this](const char* c) { return dw_bill_m->getItemString(1, QString::fromLatin1(c)); };
    auto m = [this](const char* c) { return money(dw_bill_m->getItemDecimal(1, QString::fromLatin1(c))); };
    const QString billNo = s("billno");
    sle_billno->setText(billNo);
    sle_showno->setText(s("showno"));
    dp_date->setValue(dw_bill_m->getItem(1, QStringLiteral("ndate")));
    sle_supp->setText(s("suppid"));
    sle_suppname->setText(s("suppname"));
    sle_inbillno->setText(s("inbillno"));
    em_billmoney->setText(m("billmoney"));
    em_paymoney->setText(m("paymoney"));
    em_yhmoney->setText(m("yhmoney"));
    em_qkmoney->setText(m("qkmoney"));
    const QString payType = s("paytype");
    selectStored(ddlb_paytype, payType, true);
    // If the list lacks the code, the call above has added the bare code as an entry. When
    // payTypeCode cannot read the code back from it, an entry built from the stored name and code
    // is selected, since ue_save takes both from this text.
    if (!payType.isEmpty() && payTypeCode(ddlb_paytype->text()) != payType)
        selectStored(ddlb_paytype, payTypeEntry(s("paytypename"), payType));
    selectStored(ddlb_ywy, s("salesmanname"));
    selectStored(ddlb_ck, s("ck"));
    sle_rem->setText(s("rem"));
    for (int i = 0; i < 15; ++i) {
        const QString v = dw_bill_m->getItemString(1, QStringLiteral("rem%1").arg(i + 1));
        // isHidden asks about the control itself; isVisible would also be false while the window
        // is not shown yet. ue_save chooses between the two controls by the same test.
        if (!sle_rems[i]->isHidden())
            sle_rems[i]->setText(v);
        else if (!ddlb_rems[i]->isHidden())
            selectStored(ddlb_rems[i], v);
    }
    linesRead(billNo).retrieve();
    lockHead({sle_supp, sle_suppname, sle_showno, dp_date, ddlb_ck, ddlb_ywy, ddlb_paytype, em_billmoney, em_paymoney,
              em_yhmoney, sle_inbillno, sle_rem});
    // From here ue_save treats the entry as a stored purchase, identified by the iid put in
    // sle_iid above.
    ii_isnew = 0;
    return 0;
}

int w_bill_in_edit::fu_set_det_default()
{
    const int row = dw_det->getRow();
    if (row < 1)
        return 0;
    dw_det->acceptText();
    const QString pid = dw_det->getItemString(row, QStringLiteral("productid")).trimmed();
    bizcore::LineDefaultSources sources;
    const bizcore::RecordReader product = bizcore::firstRowReader(dw_product->dataStore());
    // Each call filters dw_product to the line's product before reading, because the reader made
    // above takes whatever row is first. The filter stays on afterwards.
    sources.product = [this, pid, product](const QString& column) {
        dw_product->setFilter(equalsFilter(QStringLiteral("productid"), pid));
        dw_product->filter();
        return product(column);
    };
    sources.withPurchase = false;
    sources.withPartner = false;
    return bizcore::applyLineDefaults(dw_det->dataStore(), row, bizcore::settingsOf(dw_col->dataStore()), sources);
}
