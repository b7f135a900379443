#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QStringList>

class QGroupBox;

namespace rt {
class DataStore;
}

// The editor frame of the user and role dialogs: a record form and lists
// on tabs over one rectangle, Enter to the next field, the text of a field
// selected on entry, Enter on OK clicks it, Cancel closes writing nothing.
// The dialog's own steps are load() at open and save() on OK.

namespace frame {

class RecordEditor : public rt::ResponseWindow {
    Q_OBJECT
public:
    // tabs: the Chinese captions; form: the layout of dw_info; firstColumn:
    // the field that tab 1 puts the cursor in. A dialog of another shape
    // gives its size and its own table of the five controls below.
    RecordEditor(const QString& title, const QStringList& tabs, const QString& form, const QString& firstColumn,
                 QSize units = QSize(2583, 1528), std::span<const rt::ControlRow> controls = {});

    void open() override;

    // Shows the view of a tab (1-based), as selecting it does.
    void showTab(int tab);

    rt::TabControl* tab_1 = nullptr;
    QGroupBox* gb_1 = nullptr;
    rt::DataWindow* dw_info = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

protected:
    // A view of tab 2, 3, …, laid over dw_info; hidden until its tab is chosen.
    rt::DataWindow* addView(const QString& name, const QString& layout);
    // A data window that is never shown.
    rt::DataWindow* addHidden(const QString& name, const QString& layout);
    // Puts the cursor in a field of the form.
    void focusField(const QString& column);
    // Shows a message titled gs_msgtitle with an OK button.
    static void inform(const QString& text);

    virtual void load() = 0;
    virtual void save() = 0;
    // The form's drop-down lists, read with the opening's first trip; an
    // editor adds the reads of its load that need no earlier answer.
    void openingReads(rt::ReadAhead& ahead) override;

private:
    QStringList m_tabs;
    QString m_firstColumn;
    QList<rt::DataWindow*> m_views;
};

// The lists of a grid's drop-down columns: their retrieves added to ahead,
// and read into the grid (as it would read each when first drawn) so that
// an opening takes them from there. readDropDowns needs the grid's
// transaction set.
void dropDownsAhead(const rt::DataStore& grid, rt::ReadAhead& ahead);
void readDropDowns(rt::DataStore& grid);

// Tick lists: a catalogue grid with an integer CheckIT column over the
// stored rows of a choice, matched by a code column of each.
//
// Puts the stored rows on the catalogue: each stored row ticks the first
// catalogue row of its code; a stored row without one is left as it is.
void applyTicks(rt::DataStore& catalogue, const QString& catalogueCode, const rt::DataStore& stored,
                const QString& storedCode);
// The first row of store whose column holds code exactly; 0 when none.
int findByCode(const rt::DataStore& store, const QString& column, const QString& code);
// Brings the stored rows in line with the ticks, by the code columns: a
// ticked code without a stored row gets one (fill sets its items), an
// unticked code's stored row goes; everything else stays, stored rows whose
// code the catalogue lacks too.
void reconcileTicks(const rt::DataStore& catalogue, const QString& catalogueCode, rt::DataStore& stored,
                    const QString& storedCode,
                    const std::function<void(rt::DataStore& stored, int newRow, int catalogueRow)>& fill);

} // namespace frame
