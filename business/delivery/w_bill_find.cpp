/*
 * Asks for a date range, a status and a value in one column, and turns them into a ListFind and
 * its text form. The opener can name the table to search through the shared message object;
 * openingReads and open both look there and otherwise use the variant's table. OK builds the
 * result, cancel empties it, and close passes what is left back through the same message object.
 * The variant sets the captions, the column list and the translation, so one window serves
 * different lists.
 */
#include "business/delivery/w_bill_find.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>

namespace {

using namespace rt::ctl;

// The captions that differ between the note and the order find are the
// variant's; dw_tj's layout too.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 32, 0, 1998, 516, 0, KeepFont},
    {Text, "st_7", "送货日期：", 91, 76, 379, 84},
    {Date, "dp_senddate1", "", 453, 56, 622, 112, 30, KeepFont},
    {Text, "st_8", "", 1120, 76, 96, 72},
    {Date, "dp_senddate2", "", 1239, 56, 635, 112, 40, KeepFont},
    {Text, "st_11", "", 96, 212, 379, 84},
    {DropDown, "ddplb_status", "", 453, 208, 622, 92, 50},
    {Text, "st_9", "其他条件：", 96, 352, 379, 84},
    {DropDown, "ddlb_tj", "", 453, 344, 622, 92, 10, 0, 0, "宋体"},
    {Text, "st_6", ":", 1051, 368, 78, 64, 0, 0, 0, "宋体"},
    {Edit, "sle_value", "", 1134, 332, 590, 112, 20, 0, 0, "宋体"},
    {Button, "cb_ok", "确定(&O)", 1070, 560, 457, 128, 60},
    {Button, "cb_cancel", "取消(&C)", 1554, 560, 457, 128, 70},
    {Grid, "dw_tj", "", 0, 0, 0, 0, 0, Hidden},
    {Grid, "dw_dict", "dw_dict", 0, 0, 0, 0, 0, Hidden},
};

// Quotes a text for SQL and doubles the quotes inside it: O'Neil becomes 'O''Neil'.
QString literal(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }

QString stamp(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

} // namespace

w_bill_find::Variant w_bill_find::orders()
{
    Variant v;
    v.target = bizcore::FindFor{QStringLiteral("T_Bill_Dd"), QStringLiteral("5")};
    v.statusCaption = QStringLiteral("发货状态：");
    v.rangeCaption = QStringLiteral("至");
    v.columnsLayout = QStringLiteral("dw_col_tj_dd");
    // The column layout is then retrieved without an argument; with the flag on, headFlag is
    // passed to it.
    v.columnsByFlag = false;
    v.translate = false;
    return v;
}

w_bill_find::w_bill_find() : w_bill_find(Variant()) {}

w_bill_find::w_bill_find(Variant variant) : m_variant(std::move(variant))
{
    setTitle(QStringLiteral("单据查询"));
    setFixedSizeUnits(2098, 824);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());
    dw_1 = frame::backgroundPanel(client(), 2318, 728);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    rt::ControlSet(this, client(), kControls, {"Arial", 12})
        .bind("gb_1", gb_1)
        .bind("st_7", st_7)
        .bind("dp_senddate1", dp_senddate1)
        .bind("st_8", st_8)
        .bind("dp_senddate2", dp_senddate2)
        .bind("st_11", st_11)
        .bind("ddplb_status", ddplb_status)
        .bind("st_9", st_9)
        .bind("ddlb_tj", ddlb_tj)
        .bind("st_6", st_6)
        .bind("sle_value", sle_value)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel)
        .bind("dw_tj", dw_tj)
        .bind("dw_dict", dw_dict);
    st_8->setText(m_variant.rangeCaption);
    st_11->setText(m_variant.statusCaption);
    // The control table leaves this layout blank. It has to be in place before openingReads and
    // open read through dw_tj.
    dw_tj->setDataObject(m_variant.columnsLayout);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    // The empty is_where is what tells close that the search was given up.
    cb_cancel->onClicked = [this] {
        is_where.clear();
        m_result = bizcore::ListFind();
        rt::close(this);
    };
}

// Has to ask for the same reads with the same arguments as open, including the branch on
// columnsByFlag; a read that differs would not serve open. The message is only looked at, not
// cleared, because open takes the target from it again.
void w_bill_find::openingReads(rt::ReadAhead& ahead)
{
    // What open reads, for the opener's table as it hands it.
    bizcore::FindFor target = m_variant.target;
    if (const bizcore::FindFor* f = rt::message().object<bizcore::FindFor>())
        target = *f;
    bizcore::tableColumnAhead(target.headTable, QStringLiteral("BillNO"), ahead);
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->dataStore().readAhead(ahead, {rt::Value(QStringLiteral("签回状态"))});
    dw_tj->setTransObject(rt::sqlca());
    if (m_variant.columnsByFlag)
        dw_tj->dataStore().readAhead(ahead, {rt::Value(target.headFlag)});
    else
        dw_tj->dataStore().readAhead(ahead);
}

void w_bill_find::open()
{
    // The opener's target replaces the variant's as a whole. If its table has no BillNO column,
    // the variant's target comes back, flag included.
    is_for = m_variant.target;
    if (const bizcore::FindFor* f = rt::message().object<bizcore::FindFor>())
        is_for = *f;
    // Only a table the database has is named in a condition.
    if (!bizcore::isTableColumn(is_for.headTable, QStringLiteral("BillNO")))
        is_for = m_variant.target;
    // Both start out empty and only OK fills them, so closing the window in any other way gives
    // the same result as cancel.
    is_where.clear();
    m_result = bizcore::ListFind();
    if (m_variant.translate) {
        setTitle(f_lang(title()));
        for (rt::StaticText* t : {st_7, st_11, st_9})
            t->setText(f_lang(t->text()));
        cb_ok->setText(f_lang(cb_ok->text()));
        cb_cancel->setText(f_lang(cb_cancel->text()));
    }
    // The range starts on the first day of the working month, so with year 2024 and month 3 it
    // starts on 2024-03-01, however far back that lies from today.
    dp_senddate1->setValue(QDateTime(QDate(gv_year, gv_month, 1), QTime(0, 0)));
    // The range ends today unless the user moves it.
    dp_senddate2->setValue(QDateTime(rt::now().date(), QTime(0, 0)));

    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(rt::Value(QStringLiteral("签回状态")));
    // The blank first entry, selected below, stands for no status condition; rows count from 1.
    // The column list further down works the same way.
    ddplb_status->addItem(QString());
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddplb_status->addItem(dw_dict->getItemString(r, QStringLiteral("name")));
    ddplb_status->selectItem(1);

    dw_tj->setTransObject(rt::sqlca());
    if (m_variant.columnsByFlag)
        dw_tj->retrieve({rt::Value(is_for.headFlag)});
    else
        dw_tj->retrieve();
    ddlb_tj->addItem(QString());
    for (int r = 1; r <= dw_tj->rowCount(); ++r)
        ddlb_tj->addItem(dw_tj->getItemString(r, QStringLiteral("cnname")));
    ddlb_tj->selectItem(1);
}

// Builds the search twice in step: f.condition holds it as column and value pairs, and text holds
// it as SQL. A new criterion has to go into both. With status X on T_Bill_Dd the text is (0=0) AND
// T_Bill_Dd.BillStatus = 'X'.
bizcore::ListFind w_bill_find::buildResult(const QDate& from, const QDate& to, const QString& status,
                                           const QString& caption, const QString& typed, const QList<Column>& columns,
                                           const QString& headTable)
{
    const QString table = headTable + u'.';
    bizcore::ListFind f;
    f.cancelled = false;
    // Always true, so each further piece can begin with AND. It also keeps the text from being
    // empty, which close relies on to tell OK from cancel.
    QString text = QStringLiteral("(0=0)");
    if (!status.isEmpty()) {
        f.condition.equals(table + QStringLiteral("BillStatus"), rt::Value(status));
        text += QStringLiteral(" AND ") + table + QStringLiteral("BillStatus = ") + literal(status);
    }
    const QString chosen = caption.trimmed();
    if (!chosen.isEmpty()) {
        // Only the first column with the chosen caption counts. If the table lacks that column,
        // the search goes on without this criterion.
        for (const Column& c : columns) {
            if (c.cnName != chosen)
                continue;
            // A name from the settings reaches the statement only when the
            // table has it.
            const QString name = c.colName.trimmed();
            if (bizcore::isTableColumn(headTable, name)) {
                // In the text form an empty value gives Like '%%', which accepts any text but
                // leaves out rows where the column is null.
                f.condition.contains(table + name, typed.trimmed());
                text += QStringLiteral(" AND ") + table + name + QStringLiteral(" Like ")
                    + literal(u'%' + typed.trimmed() + u'%');
            }
            break;
        }
    }
    // Both ends are included and the last day counts in full: from 5 March to 5 March runs from
    // 00:00:00 to 23:59:59. A start after the end matches no date.
    f.dateFilter = QStringLiteral(" SendDate >= '%1' AND SendDate <= '%2'")
                       .arg(stamp(QDateTime(from, QTime(0, 0))), stamp(QDateTime(to, QTime(23, 59, 59))));
    // The text carries condition and date filter in one string, split by "|"; f.dateFilter also
    // holds the second part alone.
    f.text = text + u'|' + f.dateFilter;
    return f;
}

void w_bill_find::cb_ok_clicked()
{
    // The rows are copied into plain values, so buildResult works without touching a control.
    QList<Column> columns;
    for (int r = 1; r <= dw_tj->rowCount(); ++r)
        columns << Column{dw_tj->getItemString(r, QStringLiteral("cnname")),
                          dw_tj->getItemString(r, QStringLiteral("colname"))};
    m_result = buildResult(dp_senddate1->value().toDateTime().date(), dp_senddate2->value().toDateTime().date(),
                           ddplb_status->text(), ddlb_tj->text(), sle_value->text(), columns, is_for.headTable);
    is_date = m_result.dateFilter;
    is_where = m_result.text;
    rt::close(this);
}

// Runs for each way of closing. After OK is_where holds at least (0=0), so the result is kept;
// otherwise a default ListFind goes out. The message is cleared before both answers are put in, so
// the opener's target does not remain there.
void w_bill_find::close()
{
    if (is_where.isEmpty())
        m_result = bizcore::ListFind();
    rt::message().clear();
    rt::message().setParm(rt::Value(is_where));
    rt::message().setObject(m_result);
}
