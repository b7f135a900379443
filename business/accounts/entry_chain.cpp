/*
 * Carries the Enter key from field to field in the money entry dialogs and fills their drop-down
 * lists. Date pickers and multi-line edits get an event filter, which sees the key press before
 * the widget does; drop-down lists and the OK button use their onKey callback. The two list
 * functions work as a pair on the shared transaction: entryListsAhead can queue the retrieves that
 * fillEntryLists makes later, so both need the same grids and the same dictArg.
 */
#include "business/accounts/entry_chain.h"

#include "business/documents/document_editor.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <QKeyEvent>
#include <QPointer>

namespace bizcore::accounts {

namespace {

class EnterFilter : public QObject {
public:
    // The watched widget is passed as the parent, so Qt deletes the filter together with it.
    EnterFilter(QObject* parent, QWidget* to) : QObject(parent), m_to(to) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_to) {
                m_to->setFocus(Qt::TabFocusReason);
                // Returning true consumes the press, so a multi-line edit inserts no line break.
                // Once the target is destroyed, Enter falls through to the widget's normal
                // handling.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<QWidget> m_to;
};

} // namespace

void enterMovesFocus(rt::DatePicker* from, QWidget* to) { from->installEventFilter(new EnterFilter(from, to)); }

void enterMovesFocus(rt::MultiLineEdit* from, QWidget* to) { from->installEventFilter(new EnterFilter(from, to)); }

void enterMovesFocus(rt::DropDownListBox* from, QWidget* to)
{
    // The callback may outlive the target widget; the QPointer turns null then, and Enter does
    // nothing here.
    QPointer<QWidget> target(to);
    from->onKey = [target](int key, int) {
        if (key == 13 && target)
            target->setFocus(Qt::TabFocusReason);
    };
}

void chainEntry(rt::DatePicker* date, rt::DropDownListBox* payType, rt::SingleLineEdit* amount,
                rt::DropDownListBox* handler, rt::SingleLineEdit* remark, rt::CommandButton* ok)
{
    enterMovesFocus(date, payType);
    enterMovesFocus(payType, amount);
    rt::enterMovesFocus(amount, handler);
    enterMovesFocus(handler, remark);
    rt::enterMovesFocus(remark, ok);
    ok->onKey = [ok](int key, int) {
        if (key == 13)
            ok->triggerClicked();
    };
}

void fillEntryLists(rt::DataWindow& dict, const QString& dictArg, rt::DropDownListBox& payTypes,
                    rt::DataWindow& handlers, rt::DropDownListBox& handlerList)
{
    rt::Transaction& t = rt::sqlca();
    dict.setTransObject(t);
    dict.retrieve(dictArg);
    payTypes.reset();
    for (int r = 1; r <= dict.rowCount(); ++r)
        payTypes.addItem(DocumentEditor::payTypeEntry(dict.getItemString(r, QStringLiteral("name")),
                                                      dict.getItemString(r, QStringLiteral("code"))));
    // An empty dictionary has no item 1 to read, so the box is blanked instead.
    payTypes.setText(payTypes.totalItems() > 0 ? payTypes.text(1) : QString());
    handlers.setTransObject(t);
    handlers.retrieve();
    handlerList.reset();
    // The blank entry goes in before the handlers, so selectItem(1) below means no handler chosen,
    // even when the retrieve returned no rows.
    handlerList.addItem(QString());
    for (int r = 1; r <= handlers.rowCount(); ++r)
        handlerList.addItem(handlers.getItemString(r, QStringLiteral("name")));
    handlerList.selectItem(1);
}

void entryListsAhead(rt::DataWindow& dict, const QString& dictArg, rt::DataWindow& handlers, rt::ReadAhead& ahead)
{
    rt::Transaction& t = rt::sqlca();
    dict.setTransObject(t);
    handlers.setTransObject(t);
    dict.dataStore().readAhead(ahead, {rt::Value(dictArg)});
    handlers.dataStore().readAhead(ahead);
}

} // namespace bizcore::accounts
