#include "business/accounts/entry_chain.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"

#include <QKeyEvent>
#include <QPointer>

namespace bizcore::accounts {

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, QWidget* to) : QObject(parent), m_to(to) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_to) {
                m_to->setFocus(Qt::TabFocusReason);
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

void enterMovesFocus(rt::DropDownListBox* from, QWidget* to)
{
    QPointer<QWidget> target(to);
    from->onKey = [target](int key, int) {
        if (key == 13 && target)
            target->setFocus(Qt::TabFocusReason);
    };
}

rt::StaticText* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* s = placed(new rt::StaticText(text, parent), name, x, y, w, h);
    s->setAlignmentKind(rt::StaticText::Alignment::Right);
    return s;
}

} // namespace bizcore::accounts
