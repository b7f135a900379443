/*
 * Detects unsaved input by comparing text snapshots of a window's editors and grids, and asks
 * about saving before the window closes or its content is replaced. mark() stores the snapshot
 * that changed() compares with; until the first mark nothing counts as changed. closeQuery() and
 * mayReplace() both go through ask() and differ only in how they read its answer.
 */
#include "business/documents/unsaved_changes.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace bizcore {

UnsavedChanges::UnsavedChanges(rt::Window* window, QList<rt::DataWindow*> grids)
    : m_window(window), m_grids(std::move(grids))
{
}

QString UnsavedChanges::snapshot()
{
    QStringList parts;
    QWidget* client = m_window->client();
    for (QWidget* w : client->findChildren<QWidget*>()) {
        // A grid's cell editor shows one of its rows: the rows count below.
        bool inGrid = false;
        for (QWidget* p = w->parentWidget(); p && p != client && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<rt::DataWindow*>(p) != nullptr;
        if (inGrid)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            parts << e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            parts << c->currentText();
        else if (auto* d = qobject_cast<QDateTimeEdit*>(w))
            parts << d->dateTime().toString(Qt::ISODate);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            parts << m->toPlainText();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            parts << QString::number(int(b->checkState()));
    }
    for (rt::DataWindow* grid : m_grids) {
        if (!grid)
            continue;
        // Takes in the cell still being edited, so a comparison can itself alter the grid's rows.
        grid->acceptText();
        const rt::DataStore& rows = grid->dataStore();
        const int columns = rows.columnCount();
        for (int r = 1; r <= grid->rowCount(); ++r)
            for (int c = 1; c <= columns; ++c)
                parts << rows.getItemString(r, c);
        // The deleted count reveals a removed row even when an identical one has taken its place.
        parts << QString::number(grid->rowCount()) << QString::number(rows.deletedCount());
    }
    // The separator keeps neighbouring values apart: "ab", "c" must not equal "a", "bc".
    return parts.join(QChar(0x1f));
}

void UnsavedChanges::mark() { m_saved = snapshot(); }

bool UnsavedChanges::changed() { return m_saved && snapshot() != *m_saved; }

UnsavedChanges::Answer UnsavedChanges::ask(const std::function<void()>& save)
{
    if (!changed())
        return Answer::GoOn;
    switch (rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("是否保存？")), rt::Icon::Question,
                           rt::Buttons::YesNoCancel, 1)) {
    case 1:
        // save() returns nothing, so success shows only in the second changed(): it must call
        // mark() once stored, or the answer is Stay.
        save();
        // A refused save keeps the window and what was typed.
        if (!m_window->isLive() || m_window->state() == rt::Window::State::Closing)
            return Answer::Closed;
        return changed() ? Answer::Stay : Answer::GoOn;
    case 2: return Answer::GoOn;
    default: return Answer::Stay;
    }
}

// 1 keeps the window open; Closed gives 0, as the window is already going.
int UnsavedChanges::closeQuery(const std::function<void()>& save) { return ask(save) == Answer::Stay ? 1 : 0; }

// Closed gives false here: no window remains to take new content.
bool UnsavedChanges::mayReplace(const std::function<void()>& save) { return ask(save) == Answer::GoOn; }

} // namespace bizcore
