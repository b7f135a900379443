// The cheque form: laid out from the chosen template, dates and amount typed
// in figures and written out in capital words, pickers behind the payee,
// bank and account fields.
#include "business/templates/template_store.h"
#include "business/templates/w_bill_pjdy.h"
#include "client/globals.h"
#include "common/capital_figures.h"
#include "common/money_words.h"
#include "common/paged_picker.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"

// Returns 0 only when no template row is current. A broken template text still gives 1, because
// the form is reset and gets its new row all the same.
int w_bill_pjdy::fu_setdw()
{
    const int row = dw_pj->getRow();
    if (row < 1)
        return 0;
    // The query prepared by openingReads() serves one call only: std::exchange hands it over and
    // leaves an empty one behind, so later choices are not answered with the first template.
    const QString style = dw_pj->getItemString(row, QStringLiteral("stylename"));
    // A stored text that does not parse builds nothing: the form keeps the
    // layout it has and gets a fresh row, and the user is told why.
    const bizcore::StoredLayout layout =
        bizcore::TemplateStore().layoutByStyle(style, std::exchange(m_pickedTemplate, {}));
    if (layout.status == bizcore::StoredLayout::Status::Broken)
        rt::messageBox(gs_msgtitle, QStringLiteral("票据模板格式不正确！") + layout.error, rt::Icon::Exclamation);
    dw_zp->setRedraw(false);
    // The form and the print copy get the same layout, so that ue_print() can copy the row across
    // column by column. ii_styleid changes only along with them and therefore names the template
    // really shown, even after a broken one was chosen.
    if (layout.ok()) {
        dw_zp->create(layout.text);
        dw_print->create(layout.text);
        ii_styleid = int(dw_pj->getItem(row, QStringLiteral("iid")).toLong());
    }
    dw_zp->setTransObject(rt::sqlca());
    // The form holds exactly one row, and the other methods read and write it as row 1.
    dw_zp->reset();
    dw_zp->insertRow(0);
    // Each part of the date goes in twice: in words under the doubled letter (date_mm) and in
    // figures under the single one (date_m). For 7 March 2025 the figures are 2025, 03 and 07.
    const QDate today = rt::today();
    // Templates differ in the columns they carry; a date column that the layout lacks is passed
    // over.
    auto set = [this](const char* col, const QString& v) {
        if (dw_zp->dataStore().columnNumber(QString::fromLatin1(col)) > 0)
            dw_zp->setItem(1, QString::fromLatin1(col), rt::Value(v));
    };
    set("date_yy", f_bigdate(rt::Value(QStringLiteral("y")), rt::Value(today.year())));
    set("date_y", QString::number(today.year()));
    set("date_mm", f_bigdate(rt::Value(QStringLiteral("m")), rt::Value(today.month())));
    set("date_m", QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    set("date_dd", f_bigdate(rt::Value(QStringLiteral("d")), rt::Value(today.day())));
    set("date_d", QStringLiteral("%1").arg(today.day(), 2, 10, QLatin1Char('0')));
    fu_showtab(tab_1->selectedTab());
    dw_zp->setRedraw(true);
    dw_zp->setFocus(Qt::OtherFocusReason);
    dw_zp->selectText(1, 100);
    return 1;
}

// The user types figures into the fields that show words, and this turns them into both forms. The
// results are posted rather than set at once, so that they come after the typed text instead of
// being overwritten by it.
void w_bill_pjdy::dw_zp_itemchanged(int row, const QString& column, const QString& data)
{
    Q_UNUSED(row);
    const QString name = column.toLower();
    const QString text = data;
    if (name == QLatin1String("date_yy") || name == QLatin1String("date_mm") || name == QLatin1String("date_dd")) {
        if (text.isEmpty())
            return;
        const qint64 n = rt::Value(text).toLong();
        const QString kind = name == QLatin1String("date_yy") ? QStringLiteral("y")
            : name == QLatin1String("date_mm")                ? QStringLiteral("m")
                                                              : QStringLiteral("d");
        const int width = kind == QLatin1String("y") ? 4 : 2;
        dw_zp->postSetItem(1, name, rt::Value(f_bigdate(rt::Value(kind), rt::Value(n))));
        // Dropping the last letter gives the figures column: 3 typed in date_mm puts the words
        // there and "03" in date_m. A year is padded to four digits.
        dw_zp->postSetItem(1, name.left(name.size() - 1),
                           rt::Value(QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'))));
    } else if (name == QLatin1String("bigmoney")) {
        // An emptied amount becomes zero in both columns, and fu_check() then refuses to print it.
        if (text.isEmpty()) {
            dw_zp->postSetItem(1, QStringLiteral("bigmoney"), rt::Value(QStringLiteral("0.00")));
            dw_zp->postSetItem(1, QStringLiteral("billmoney"), rt::Value(0));
            return;
        }
        const rt::Value a(rt::Value(text).toDecimal());
        dw_zp->postSetItem(1, QStringLiteral("billmoney"), a);
        dw_zp->postSetItem(1, QStringLiteral("bigmoney"), rt::Value(f_chnmoney(a)));
    }
}

// Returns 1 after moving on to the next field; 0 leaves the key alone, as in fjxx or when no
// column is current.
int w_bill_pjdy::dw_zp_keyenter()
{
    const QString name = dw_zp->getColumnName().toLower();
    if (name.isEmpty() || name == QLatin1String("fjxx"))
        return 0;
    dw_zp->advance();
    return 1;
}

namespace {

// False when the picker is not there or was closed without a choice: then
// the field keeps what it held.
bool openPicker(const QString& className, const rt::Value& parm)
{
    if (!brix::windowClassOrSay(className))
        return false;
    // Cleared first, so that a result left by an earlier picker is not read as this one's.
    rt::message().setObject(std::any());
    rt::openWithParm(className, parm);
    const brix::PickerResult* result = rt::message().object<brix::PickerResult>();
    // A picker that leaves no PickerResult counts as a choice made; the caller then reads the
    // value from stringParm.
    return !result || !result->cancelled;
}

} // namespace

void w_bill_pjdy::dw_zp_doubleclicked(const QString& column)
{
    const QString name = column.toLower();
    if (dw_zp->rowCount() < 1)
        return;
    if (name == QLatin1String("skr")) {
        if (!openPicker(QStringLiteral("w_supp_select"), rt::Value(QString())))
            return;
        const QString key = rt::message().stringParm.toString();
        if (key.isEmpty())
            return;
        // The picker returns a key but the form needs the name, so the hidden supplier list is
        // filtered down to that key. With no match the payee stays as it was.
        dw_supp->setFilter(QStringLiteral("SuppID = ") + rt::quoteLiteral(key));
        dw_supp->filter();
        if (dw_supp->rowCount() > 0)
            dw_zp->setItem(1, QStringLiteral("skr"), rt::Value(dw_supp->getItemString(1, QStringLiteral("suppname"))));
    } else if (name == QLatin1String("bankname") || name == QLatin1String("bankacc")) {
        const QString type = name == QLatin1String("bankname") ? QStringLiteral("0007") : QStringLiteral("0008");
        if (!openPicker(QStringLiteral("w_dict_select"), rt::Value(type)))
            return;
        dw_zp->setItem(1, name, rt::Value(rt::message().stringParm.toString()));
    }
}
