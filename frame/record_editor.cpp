/*
 * Builds the shared editor dialog and the helpers for its drop-down and tick lists. The
 * constructor places the controls and wires the events; openingReads can queue the drop-down
 * retrieves, and open translates the captions, runs the derived load and then fills the
 * drop-downs. Selecting a tab goes through showTab, which shows one view of those stacked on the
 * form's rectangle, and OK runs the derived save. The tick helpers only change rows in the stores
 * they are given, matching by code through findByCode; they write nothing to the database
 * themselves.
 */
#include "frame/record_editor.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QFrame>
#include <QGroupBox>

namespace frame {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {Tab, "tab_1", "", 23, 16, 2533, 112},
    {Group, "gb_1", "", 23, 108, 2514, 1148, 0, NoFocus | KeepFont},
    // The layout is the caller's; Enter moves on as Tab does.
    {Grid, "dw_info", "", 55, 164, 2455, 1072, 0, NoFrame | EnterNextColumn},
    {Button, "cb_ok", "确定(&O)", 1463, 1296, 517, 120},
    {Button, "cb_cancel", "取消(&C)", 1984, 1296, 517, 120},
};

// A refused write is reported once, by the save with its own text.
void quietErrors(rt::DataWindow* dw)
{
    dw->on(QStringLiteral("dberror"), [](int, const QString&) { return 1; });
}

} // namespace

RecordEditor::RecordEditor(const QString& title, const QStringList& tabs, const QString& form,
                           const QString& firstColumn, QSize units, std::span<const rt::ControlRow> controls)
    : m_tabs(tabs), m_firstColumn(firstColumn)
{
    setTitle(title);
    setFixedSizeUnits(units.width(), units.height());
    setCentered(true);
    // A table passed by the caller replaces kControls as a whole; nothing is merged. The names
    // bound here are what tie its rows to the members used below.
    rt::ControlSet(this, client(), controls.empty() ? std::span<const rt::ControlRow>(kControls) : controls,
                   {"宋体", 12})
        .bind("tab_1", tab_1)
        .bind("gb_1", gb_1)
        .bind("dw_info", dw_info)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    for (const QString& caption : tabs)
        tab_1->addPage(caption);
    tab_1->onSelectionChanged = [this](int, int newIndex) { showTab(newIndex); };
    dw_info->setDataObject(form);
    quietErrors(dw_info);
    // A field entered has its text selected.
    rt::DataWindow* info = dw_info;
    dw_info->on(QStringLiteral("itemfocuschanged"), [info](int, const QString&) { info->selectText(1, 100); });
    cb_ok->onClicked = [this] { save(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

// The order of calls fixes the tabs: the first view added belongs to tab 2, the next to tab 3. The
// view copies dw_info's rectangle as it is now, so a later move of dw_info is not followed.
rt::DataWindow* RecordEditor::addView(const QString& name, const QString& layout)
{
    auto* dw = new rt::DataWindow(client());
    dw->setObjectName(name);
    dw->setDataObject(layout);
    dw->setFrameShape(QFrame::StyledPanel);
    dw->setFrameShadow(QFrame::Sunken);
    dw->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One rectangle for every view; the tab decides which one shows.
    dw->setGeometry(dw_info->geometry());
    dw->hide();
    quietErrors(dw);
    m_views << dw;
    return dw;
}

rt::DataWindow* RecordEditor::addHidden(const QString& name, const QString& layout)
{
    auto* dw = new rt::DataWindow(client());
    dw->setObjectName(name);
    dw->setDataObject(layout);
    dw->hide();
    quietErrors(dw);
    return dw;
}

void RecordEditor::open()
{
    setTitle(f_lang(title()));
    for (int i = 0; i < m_tabs.size(); ++i)
        tab_1->setPageCaption(i + 1, f_lang(m_tabs.at(i)));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    load();
    // Comes after load because readDropDowns does nothing on a grid without a transaction, and the
    // constructor sets none on dw_info.
    readDropDowns(dw_info->dataStore());
}

void RecordEditor::openingReads(rt::ReadAhead& ahead) { dropDownsAhead(dw_info->dataStore(), ahead); }

void RecordEditor::showTab(int tab)
{
    dw_info->setVisible(tab == 1);
    // Tab 1 is the form, so view index i answers to tab i + 2: choosing tab 3 shows m_views[1] and
    // hides dw_info and m_views[0].
    for (int i = 0; i < m_views.size(); ++i)
        m_views.at(i)->setVisible(tab == i + 2);
    if (tab == 1)
        focusField(m_firstColumn);
}

void RecordEditor::focusField(const QString& column)
{
    dw_info->setFocus(Qt::OtherFocusReason);
    dw_info->setColumn(column);
}

void RecordEditor::inform(const QString& text)
{
    rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok);
}

namespace {

// A grid without a layout yields an empty list, which is why dropDownsAhead can use its layout
// pointer inside the loop unchecked.
QStringList dropDownColumns(const rt::DataStore& grid)
{
    QStringList out;
    if (const rt::Layout* l = grid.layout())
        for (int c = 1; c <= grid.columnCount(); ++c)
            if (const rt::LayoutObject* o = l->columnObject(c); o && !o->attrs.value(u"dddw.name").isEmpty())
                out << grid.columnName(c);
    return out;
}

} // namespace

void dropDownsAhead(const rt::DataStore& grid, rt::ReadAhead& ahead)
{
    const rt::Layout* l = grid.layout();
    for (const QString& column : dropDownColumns(grid)) {
        // A temporary store per column, used just to queue its retrieve; a list whose layout fails
        // to load or has no SELECT is skipped.
        rt::DataStore list;
        if (list.setDataObject(l->columnObject(grid.columnNumber(column))->attrs.value(u"dddw.name")) != 1
            || list.getSQLSelect().isEmpty())
            continue;
        list.setTransObject(rt::sqlca());
        list.readAhead(ahead);
    }
}

void readDropDowns(rt::DataStore& grid)
{
    if (!grid.transObject())
        return;
    // Called for its effect, the reading of the list; the child it returns is not needed here.
    for (const QString& column : dropDownColumns(grid))
        grid.getChild(column);
}

int findByCode(const rt::DataStore& store, const QString& column, const QString& code)
{
    if (store.rowCount() < 1)
        return 0;
    // The code is quoted as a literal, so a quote mark inside it can't end the expression early.
    // Any result below 1 becomes 0, leaving callers a single "not found" value.
    const int row = store.find(column + QStringLiteral(" = ") + rt::quoteLiteral(code), 1, store.rowCount());
    return row > 0 ? row : 0;
}

// Only sets ticks and never clears one, so the catalogue should come in with its ticks unset.
void applyTicks(rt::DataStore& catalogue, const QString& catalogueCode, const rt::DataStore& stored,
                const QString& storedCode)
{
    for (int r = 1; r <= stored.rowCount(); ++r) {
        const int found = findByCode(catalogue, catalogueCode, stored.getItemString(r, storedCode));
        if (found > 0)
            catalogue.setItem(found, QStringLiteral("checkit"), rt::Value(1));
    }
}

// Walks the catalogue, not the stored rows, which is how stored codes unknown to it survive. With
// A and C ticked, B unticked and B, C, X stored, A is added, B deleted, and C and X stay. The
// stored row is searched afresh for each code, so inserts and deletes can't leave a stale row
// number.
void reconcileTicks(const rt::DataStore& catalogue, const QString& catalogueCode, rt::DataStore& stored,
                    const QString& storedCode,
                    const std::function<void(rt::DataStore& stored, int newRow, int catalogueRow)>& fill)
{
    for (int r = 1; r <= catalogue.rowCount(); ++r) {
        const QString code = catalogue.getItemString(r, catalogueCode);
        const int found = findByCode(stored, storedCode, code);
        const rt::Value tick = catalogue.getItem(r, QStringLiteral("checkit"));
        // A null tick counts as unticked, so its stored row is deleted as for 0.
        const bool ticked = !tick.isNull() && tick.toLong() == 1;
        if (ticked && found == 0) {
            const int added = stored.insertRow(0);
            stored.setItem(added, storedCode, rt::Value(code));
            fill(stored, added, r);
        } else if (!ticked && found > 0) {
            stored.deleteRow(found);
        }
    }
}

} // namespace frame
