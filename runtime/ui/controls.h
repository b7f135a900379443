#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace rt {

// Controls where the runtime behaves otherwise than Qt. Their events are
// handlers the window sets (onKey is the ue_key event, onClicked clicked,
// ...); each runs as an event of the window that holds the control (a
// runtime error stops that event only). Setting a value from code raises no
// event.

// Single-line edit. onKey (ue_key) runs on every key-down with the key code and
// flags of keys.h, before the edit handles the key; Enter with Shift or Ctrl
// is Enter all the same (the handler ignores keyflags).
class SingleLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineEdit(QWidget* parent = nullptr);

    // The select-all-on-focus behaviour: each time the edit receives the
    // focus (mouse, Tab or code) characters 1 to 100 are selected.
    void setSelectOnFocus(bool on) { m_selectOnFocus = on; }
    bool selectOnFocus() const { return m_selectOnFocus; }
    // Selects length characters from start (1-based), as the runtime's selectText.
    void selectText(int start, int length);

    std::function<void(int key, int keyflags)> onKey;
    std::function<void()> onGetFocus;
    std::function<void()> onLoseFocus;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_selectOnFocus = false;
    bool m_reselectAfterPress = false;
};

// Command button: clicked also runs from code (triggerClicked, as a script
// triggers cb_ok.clicked); Enter is no click by itself: a window that wants
// it binds onKey (ue_key).
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& text = {}, QWidget* parent = nullptr);

    std::function<void()> onClicked;
    std::function<void(int key, int keyflags)> onKey;

    // Runs the clicked handler now, as a mouse click would.
    void triggerClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The Enter chain of Part-style forms: Enter in from moves the focus to to.
void enterMovesFocus(SingleLineEdit* from, QWidget* to);

} // namespace rt
