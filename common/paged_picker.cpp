/*
 * Shows a list ten rows at a time in a modal window and hands the choice back through the global
 * message. Opening fills the data store, applies the search filter and then numbers the rows left;
 * from there a page is a filter on those numbers, which takes the search filter's place. Keys and
 * double clicks end in one choosing step, which stores the row and closes or, in tick mode, flips
 * the row's mark. Closing publishes the result held at that moment, so a choice is stored before
 * the window is asked to close.
 */
#include "common/paged_picker.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

namespace brix {

namespace {

const QString kRowId = QStringLiteral("RowID");
constexpr qint64 kNavy = 8388608;
constexpr qint64 kWindowText = 33554432;

} // namespace

// ---------------------------------------------------------------- pages

int PickerPages::start()
{
    const int n = m_rows.rowCount();
    const int column = m_rows.columnNumber(kRowId);
    for (int i = 1; i <= n; ++i)
        m_rows.setItem(i, column, rt::Value(i));
    m_matches = n;
    // Rounds up: 20 rows make 2 pages, 23 make 3. An empty list has 0 pages while the page stays
    // 1, so neither direction turns.
    m_pages = n % kPageSize == 0 ? n / kPageSize : n / kPageSize + 1;
    show(1);
    return n;
}

void PickerPages::show(int page)
{
    m_page = page;
    // Page 3 gives 20 and 30, so rows 21 to 30 show. A row still holding 0 fails the strict lower
    // bound even on page 1, which keeps rows dropped by the search hidden.
    const int first = (page - 1) * kPageSize;
    const int last = page * kPageSize;
    m_rows.setFilter(QStringLiteral("RowID > %1 AND RowID <= %2").arg(first).arg(last));
    m_rows.filter();
}

bool PickerPages::next()
{
    if (m_page >= m_pages)
        return false;
    show(m_page + 1);
    return true;
}

bool PickerPages::previous()
{
    if (m_page <= 1)
        return false;
    show(m_page - 1);
    return true;
}

QString PickerPages::label(bool shortForm) const
{
    if (shortForm)
        return QStringLiteral("%1/%2").arg(m_page).arg(m_pages);
    return QStringLiteral("第 %1 页，共 %2 页").arg(m_page).arg(m_pages);
}

int PickerPages::pageStep(int key)
{
    switch (key) {
    // 187 and 189 are plus and minus on the main keyboard, 107 and 109 those on the numeric pad.
    case 187:
    case 107: return 1;
    case 189:
    case 109: return -1;
    default: return 0;
    }
}

int PickerPages::rowOfKey(int key, int currentRow)
{
    // Main keyboard digits, then the numeric pad's: 51 and 99 both give row 3. The caller still
    // has to check the row against the page.
    if (key >= 49 && key <= 57)
        return key - 48;
    if (key >= 97 && key <= 105)
        return key - 96;
    if (key == 48 || key == 96)
        return 10;
    if (key == 13)
        return currentRow;
    return 0;
}

// ---------------------------------------------------------------- window

PagedPicker::PagedPicker(const QString& title, const QString& dataObject, const Geometry& g)
{
    setTitle(title);
    // No border to drag, no box to maximise: the grid shows ten rows.
    constexpr int kGridY = 24, kFrameHeight = 204;
    // With the default frame at 1476 the height is 1704 units.
    setFixedSizeUnits(g.width, g.gbY + kFrameHeight + kGridY);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // The colour code's low three bytes; its high byte names no system colour.
    setBackColor(rt::windowBackColour());
    using namespace rt::ctl;
    const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 27, g.gbY, 3287, kFrameHeight},
        {Grid, "dw_select", "", 32, kGridY, 3278, 1348, 0, NoScrollBars},
        {Picture, "p_1", "", 78, g.lineY, 73, 64},
        {Text, "st_msg", "提示：+：向后翻页 －：向前翻页 按行号直接选择", 192, g.lineY, 1760, 72, 0, 0, 0, nullptr, 400,
         kNavy},
        {Text, "st_curpage", "", 2213, g.pageY, 1010, 80, 0, 0, 0, nullptr, 400, kWindowText},
    };
    rt::ControlSet(this, client(), controls, {"Arial", 12})
        .bind("gb_1", gb_1)
        .bind("dw_select", dw_select)
        .bind("p_1", p_1)
        .bind("st_msg", st_msg)
        .bind("st_curpage", st_curpage);
    dw_select->setDataObject(dataObject);
    dw_select->on(QStringLiteral("ue_key"), [this](int key, int flags) { dw_select_ue_key(key, flags); });
    dw_select->on(QStringLiteral("rowfocuschanged"), [this](int row) { dw_select_rowfocuschanged(row); });
    dw_select->on(QStringLiteral("doubleclicked"),
                  [this](int, int, int row, const QString&) { dw_select_doubleclicked(row); });
    // Enter is a choice here, never a move to the next row.
    dw_select->on(QStringLiteral("ue_keyenter"), [] { return 1; });

    // A file of the program folder, read when the window is made.
    QPixmap picture;
    const QString path = rt::resolvePath(QStringLiteral("icons/communication.gif"));
    if (QFileInfo::exists(path) && picture.load(path)) {
        p_1->setPixmap(picture);
        p_1->resize(picture.size());
    }

    m_resultColumn = QString();
    m_ticks = g.ticks;
    // Outside tick mode both buttons stay null.
    if (m_ticks) {
        const rt::ControlRow buttons[] = {
            {Button, "cb_ok", "确定", 2300, g.buttonsY, 457, 120, 20},
            {Button, "cb_cancel", "取消", 2800, g.buttonsY, 457, 120, 20},
        };
        rt::ControlSet(this, client(), buttons, {"Tahoma", 12}).bind("cb_ok", cb_ok).bind("cb_cancel", cb_cancel);
        cb_ok->onClicked = [this] { cb_ok_clicked(); };
        cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
    }
}

void PagedPicker::open()
{
    const QString parm = rt::message().stringParm.toString();
    // A virtual call in the constructor would not reach the derived picker, so the column is asked
    // for at opening.
    m_resultColumn = resultColumn();
    beforeRetrieve(parm);
    // Redraw stays off until page 1 is filtered, so the unpaged list is not painted.
    dw_select->setRedraw(false);
    dw_select->setTransObject(rt::sqlca());
    // A shop picks among its own rows.
    if (!fillRows(dw_select->dataStore(), parm)) {
        // Once confine has succeeded, a further open() of this window does not repeat it.
        if (!m_confined)
            m_confined = brix::shopScope().confine(dw_select->dataStore());
        dw_select->retrieve(retrieveArgs(parm));
    }
    const QString search = searchFilter(parm);
    if (!search.isEmpty()) {
        dw_select->setFilter(search);
        dw_select->filter();
    }
    dw_select->setFocus();
    // Cleared on opening, so that closing without a choice reports cancelled and not an earlier
    // answer.
    is_value.clear();
    m_result = PickerResult();
    // The pager keeps a reference to the grid's store and start() numbers the rows visible now, so
    // the search filter must already be applied.
    m_pages = std::make_unique<PickerPages>(dw_select->dataStore());
    m_pages->start();
    ii_maxpage = m_pages->pages();
    ii_curpage = m_pages->page();
    showPage(shortLabelAtOpen());
    dw_select->setRedraw(true);
}

void PagedPicker::showPage(bool shortForm)
{
    ii_curpage = m_pages->page();
    st_curpage->setText(m_pages->label(shortForm));
}

bool PagedPicker::fu_next()
{
    // There is no pager before open() has run.
    if (!m_pages || !m_pages->next())
        return false;
    showPage(false);
    return true;
}

bool PagedPicker::fu_prev()
{
    if (!m_pages || !m_pages->previous())
        return false;
    showPage(false);
    return true;
}

void PagedPicker::dw_select_ue_key(int key, int)
{
    // A paging key ends here even when there is no page to turn to.
    if (const int step = PickerPages::pageStep(key)) {
        if (step > 0)
            fu_next();
        else
            fu_prev();
        return;
    }
    const int row = PickerPages::rowOfKey(key, dw_select->getRow());
    // Rows count within the filtered page: on a last page of 3 rows, key 7 does nothing.
    if (row <= 0 || row > dw_select->rowCount())
        return;
    dw_select->setRow(row);
    choose(row);
}

void PagedPicker::dw_select_rowfocuschanged(int currentrow)
{
    // A focus change to no row leaves the highlight as it is.
    if (currentrow <= 0)
        return;
    dw_select->selectRow(0, false);
    dw_select->selectRow(currentrow, true);
}

void PagedPicker::dw_select_doubleclicked(int row)
{
    if (row <= 0 || row > dw_select->rowCount())
        return;
    dw_select->setRow(row);
    choose(row);
}

void PagedPicker::choose(int row)
{
    if (m_ticks) {
        const QString tick = tickColumn();
        // A 1 becomes 0, another number becomes 1, and the window stays open for more ticks.
        dw_select->setItem(row, tick, rt::Value(dw_select->getItem(row, tick).toLong() == 1 ? 0 : 1));
        return;
    }
    is_value = dw_select->getItemString(row, m_resultColumn);
    m_result.value = is_value;
    m_result.cancelled = false;
    m_result.fields.clear();
    const rt::DataStore& ds = dw_select->dataStore();
    // Names are stored in small letters because PickerResult::field lowers the name it looks up.
    for (int c = 1; c <= ds.columnCount(); ++c)
        m_result.fields.insert(ds.columnName(c).toLower(), ds.getItem(row, c));
    rt::close(this);
}

void PagedPicker::cb_ok_clicked()
{
    // Every page's rows, in list order.
    rt::DataStore& ds = dw_select->dataStore();
    // Takes over a value still being edited before the marks are read.
    dw_select->acceptText();
    // Ticks on other pages are hidden by the page filter, so it is lifted first; sorting by RowID
    // then settles the order of the answer.
    ds.setFilter(QString());
    ds.filter();
    ds.setSort(kRowId + QStringLiteral(" A"));
    ds.sort();
    m_result = PickerResult();
    for (int r = 1; r <= ds.rowCount(); ++r)
        if (const rt::Value v = ds.getItem(r, tickColumn()); !v.isNull() && v.toLong() == 1)
            m_result.ticked << ds.getItemString(r, m_resultColumn);
    is_value = m_result.ticked.join(u' ');
    // Confirming with nothing ticked gives an empty text but is not a cancel.
    m_result.cancelled = false;
    rt::close(this);
}

void PagedPicker::cb_cancel_clicked() { rt::close(this); }

void PagedPicker::close()
{
    if (m_result.cancelled)
        m_result = PickerResult();
    m_result.value = is_value;
    // The message still may hold older contents, so it is cleared before the text and the result
    // object are set; clearing later would lose them.
    rt::message().clear();
    rt::message().setParm(rt::Value(is_value));
    rt::message().setObject(m_result);
}

} // namespace brix
