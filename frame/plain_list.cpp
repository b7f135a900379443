/*
 * Runs a list window: it fills a grid, opens an editor for adding and changing rows, and deletes
 * and prints. The constructor lays out the controls from the config, open() translates the toolbar
 * and loads the rows, and activate() makes this window the target of menu events, which arrive
 * through the userEvents() table. Add and edit re-read the list after the editor; delete takes the
 * row out of the grid itself. Hooks such as addParm(), isCommandRow() and mayDelete() decide
 * whether a command goes ahead.
 */
#include "frame/plain_list.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/w_printview.h"
#include "frame/list_menu.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/error.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/menu.h"

namespace frame {

const QString PlainList::kAskDelete = QStringLiteral("您确定要删除当前记录吗？");
const QString PlainList::kDeleteFailed = QStringLiteral("数据删除没有成功，可能是数据库正忙！");

const rt::EventTable<PlainList>& PlainList::userEvents()
{
    static const rt::EventTable<PlainList> table{
        {"ue_refresh", &PlainList::ue_refresh}, {"ue_add", &PlainList::ue_add},     {"ue_edit", &PlainList::ue_edit},
        {"ue_del", &PlainList::ue_del},         {"ue_print", &PlainList::ue_print},
    };
    return table;
}

PlainList::PlainList(const Config& config, rt::Menu* m, const QStringList& captions)
    : m_config(config), m_captions(captions)
{
    setTitle(config.title);
    resizeUnits(config.units.width(), config.units.height());
    setCentered(true);
    setBackColor(rt::windowBackColour());

    // From here the window is the menu's parent and owns it.
    menu = m;
    menu->setParent(this);
    styleListToolbar(*menu, this);

    static const rt::ControlRow standard[] = {
        backgroundRow(3374, 1740),
        {rt::ctl::Grid, "dw_list", "", 32, 172, 3278, 1564},
    };
    // A config with its own controls replaces the standard rows entirely, so it must still supply
    // dw_list, which is used right after binding.
    m_controls.emplace(this, client(),
                       config.controls.empty() ? std::span<const rt::ControlRow>(standard) : config.controls);
    m_controls->bind("dw_bg", dw_bg).bind("dw_list", dw_list);
    dw_list->setDataObject(config.dataObject);
    useListGridRules(*dw_list);
    hideToolbarStrip(*this);
}

void PlainList::open()
{
    setTitle(f_lang(m_config.title));
    for (const QString& caption : m_captions) {
        // The item name is built from the untranslated caption, so lookups work in any language;
        // only the visible text changes.
        const QString name = QStringLiteral("m_") + caption;
        const QString text = f_lang(caption);
        menu->setItemText(name, text);
        menu->setToolbarItemText(name, text);
    }
    ue_refresh();
}

void PlainList::activate() { gv_window = this; }

void PlainList::openingReads(rt::ReadAhead& ahead)
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->dataStore().readAhead(ahead);
}

void PlainList::ue_refresh()
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->retrieve();
}

QString PlainList::editParm(rt::DataWindow& grid, int row) { return grid.getItemString(row, m_config.keyColumn); }

// Returning false cancels the add without a message. This default opens the editor with an empty
// parameter.
bool PlainList::addParm(QString& parm)
{
    parm = QString();
    return true;
}

// Rows count from 1, so a current row of 0, meaning none, is refused.
bool PlainList::isCommandRow(rt::DataWindow& grid, int row) { return row >= 1 && row <= grid.rowCount(); }

void PlainList::ue_add()
{
    QString parm;
    if (m_config.editor.isEmpty() || !addParm(parm))
        return;
    // A modal editor's save carries the re-read's reads with its commit.
    const rt::RereadAfterCommit after({commandGrid() ? &commandGrid()->dataStore() : nullptr});
    // The list is re-read when this returns, whether or not the editor saved anything.
    rt::openWithParm(m_config.editor, rt::Value(parm));
    ue_refresh();
}

void PlainList::ue_edit()
{
    rt::DataWindow* grid = commandGrid();
    if (m_config.editor.isEmpty() || !grid)
        return;
    const int row = grid->getRow();
    if (!isCommandRow(*grid, row))
        return;
    // Has to exist before the editor opens and stay alive while it runs, since it is the editor's
    // commit that it serves.
    const rt::RereadAfterCommit after({&grid->dataStore()});
    rt::openWithParm(m_config.editor, rt::Value(editParm(*grid, row)));
    ue_refresh();
}

bool PlainList::mayDelete(rt::DataWindow&, int) { return true; }

void PlainList::ue_del()
{
    rt::DataWindow* grid = commandGrid();
    if (!grid)
        return;
    const int row = grid->getRow();
    if (!isCommandRow(*grid, row))
        return;
    // Asked before the question, so a refused row is never put to the user. Nothing is shown here
    // on refusal.
    if (!mayDelete(*grid, row))
        return;
    if (rt::messageBox(gs_msgtitle, kAskDelete, rt::Icon::Question, rt::Buttons::YesNo, 1) != 1)
        return;
    rt::Transaction& t = rt::sqlca();
    // Declared outside the block so that the text, read before the rollback can replace it, is
    // still there for the message.
    QString error;
    {
        rt::UnitOfWork unit(t);
        // The checks run left to right: a failed statement skips the commit, and the row leaves
        // the grid only once the commit has succeeded.
        if (!unit.failed() && deleteStatements(*grid, row, t) && unit.commit()) {
            grid->deleteRow(row);
            // The grid is never written back: its delete buffer holds nothing.
            grid->resetUpdate();
            return;
        }
        error = t.sqlErrText();
    } // leaving the unit without its commit rolls it back
    rt::messageBox(gs_msgtitle, m_config.errorInDeleteMessage ? kDeleteFailed + error : kDeleteFailed,
                   rt::Icon::Information, rt::Buttons::Ok);
}

// Prints the rows dw_list holds now, without reading them again.
void PlainList::ue_print() { f_printview(rt::Value(QString()), dw_list->dataStore()); }

// False on a negative result or an SQL code of -1, which lets deleteStatements() stop ue_del()
// short of its commit.
bool runDelete(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params)
{
    // Inside the list's unit it goes with the commit, whose failure fails it.
    return t.executeLater(sql, params) >= 0 && t.sqlCode() != -1;
}

} // namespace frame
