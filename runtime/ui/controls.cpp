#include "runtime/ui/controls.h"

#include "runtime/app/events.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/window.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace rt {

namespace {

QString ownerClass(const QWidget* w)
{
    for (const QObject* o = w; o; o = o->parent())
        if (auto* win = qobject_cast<const Window*>(o))
            return win->className();
    return {};
}

QString eventOf(const QWidget* control, const char* event)
{
    const QString name = control->objectName();
    return name.isEmpty() ? QString::fromLatin1(event) : name + QLatin1Char('.') + QString::fromLatin1(event);
}

// Runs a control's handler as an event of its window.
template <class F>
void raiseEvent(const QWidget* control, const char* event, F&& fn)
{
    runEventBoundary(ownerClass(control), eventOf(control, event), std::forward<F>(fn));
}

} // namespace

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent) {}

void SingleLineEdit::selectText(int start, int length)
{
    const int from = std::max(0, start - 1);
    const int n = std::clamp(length, 0, std::max(0, int(text().size()) - from));
    if (n == 0)
        deselect();
    else
        setSelection(from, n);
}

void SingleLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_selectOnFocus) {
        selectText(1, 100);
        // The press that brought the focus would otherwise place the caret.
        m_reselectAfterPress = event->reason() == Qt::MouseFocusReason;
    }
    if (onGetFocus)
        raiseEvent(this, "getfocus", onGetFocus);
}

void SingleLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_reselectAfterPress = false;
    if (onLoseFocus)
        raiseEvent(this, "losefocus", onLoseFocus);
}

void SingleLineEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (m_reselectAfterPress) {
        m_reselectAfterPress = false;
        selectText(1, 100);
    }
}

void SingleLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (onKey) {
        const int code = virtualKeyCode(event);
        const int flags = keyFlags(event->modifiers());
        QPointer<SingleLineEdit> self(this);
        raiseEvent(this, "ue_key", [&] { onKey(code, flags); });
        if (!self)
            return;
    }
    QLineEdit::keyPressEvent(event);
}

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { triggerClicked(); });
}

void CommandButton::triggerClicked()
{
    if (onClicked)
        raiseEvent(this, "clicked", onClicked);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    if (onKey) {
        const int code = virtualKeyCode(event);
        const int flags = keyFlags(event->modifiers());
        QPointer<CommandButton> self(this);
        raiseEvent(this, "ue_key", [&] { onKey(code, flags); });
        if (!self)
            return;
    }
    QPushButton::keyPressEvent(event);
}

void enterMovesFocus(SingleLineEdit* from, QWidget* to)
{
    QPointer<QWidget> target(to);
    from->onKey = [target](int key, int) {
        if (key == 13 && target)
            target->setFocus(Qt::TabFocusReason);
    };
}

} // namespace rt
