#pragma once

#include "runtime/core/value.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

namespace rt {

// Controls where the runtime behaves otherwise than Qt. Their events are
// handlers the window sets (onKey is the ue_key event, onClicked clicked,
// ...); each runs as an event of the window that holds the control (a
// runtime error stops that event only). Setting a value from code raises no
// event unless a control says otherwise.
//
// Lists: controls_lists.h; masked edits: maskededit.h; tree view: treeview.h.

// --- What every control has: layout units, colour codes, fonts ---

// Position and size in layout units, relative to the parent.
void setGeometryUnits(QWidget* control, int x, int y, int width, int height);
void moveUnits(QWidget* control, int x, int y);
void resizeUnits(QWidget* control, int width, int height);
// The control's geometry in layout units.
QRect geometryUnits(const QWidget* control);

// Text colour by colour code (window text 33554432, RGB codes, ...).
void setTextColorCode(QWidget* control, qint64 code);
// Background by colour code; a transparent code (553648127, 536870912) lets
// the parent show through.
void setBackColorCode(QWidget* control, qint64 code);

// A font as layouts and windows give it: face ("宋体", mapped to installed
// fonts by the fontconfig alias file), height (negative: points), weight
// (400 normal, 700 bold).
QFont runtimeFont(const QString& face, int height, int weight = 400, bool italic = false, bool underline = false);
void setControlFont(QWidget* control, const QString& face, int height, int weight = 400, bool italic = false,
                    bool underline = false);

// --- Edits and buttons ---

// Single-line edit. onKey (ue_key) runs on every key-down with the key code and
// flags of keys.h, before the edit handles the key; Enter with Shift or Ctrl
// is Enter all the same (the handler ignores keyflags). onModified runs
// when the user has changed the text and then presses Enter or leaves.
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
    // Display-only: shown and selectable, not editable.
    void setDisplayOnly(bool on) { setReadOnly(on); }
    bool displayOnly() const { return isReadOnly(); }
    // The length limit; 0 is none.
    void setLimit(int limit) { setMaxLength(limit > 0 ? limit : 32767); }
    int limit() const { return maxLength() == 32767 ? 0 : maxLength(); }

    std::function<void(int key, int keyflags)> onKey;
    std::function<void()> onGetFocus;
    std::function<void()> onLoseFocus;
    std::function<void()> onModified;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Raises modified when the user changed the text since the last time.
    void raiseModified();

private:
    bool m_selectOnFocus = false;
    bool m_reselectAfterPress = false;
};

// Multi-line edit: Enter is a new line, Tab moves on. onModified as for
// single-line edits (user change, then leaving).
class MultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineEdit(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // From code: no modified event.
    void setText(const QString& text);
    void setDisplayOnly(bool on) { setReadOnly(on); }
    bool displayOnly() const { return isReadOnly(); }
    void setLimit(int limit) { m_limit = std::max(0, limit); }
    int limit() const { return m_limit; }
    void selectText(int start, int length);
    QString selectedText() const;
    // Replaces the selection (or inserts at the caret).
    void replaceText(const QString& text);
    // The caret position, 1-based; selectedStart is the selection's first
    // character (the caret when nothing is selected).
    int position() const;
    int selectedStart() const;
    int selectedLength() const;

    std::function<void()> onModified;
    std::function<void()> onGetFocus;
    std::function<void()> onLoseFocus;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_limit = 0;
    bool m_userChanged = false;
    bool m_settingText = false;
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

    // Runs the clicked handler now, as a mouse click would: not while the
    // button is disabled.
    void triggerClicked();

    // The button Esc presses in its window. Unset, a button whose caption
    // (as created or as shown, without its access key) is 取消 or 关闭 is
    // the one.
    void setCancel(bool on) { m_cancel = on ? 1 : 0; }
    bool isCancel() const;
    QString designText() const { return m_designText; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_cancel = -1; // -1 unset
    QString m_designText;
};

// Picture button: a stock picture ("Preview!") or a picture file in its
// original size, no text, a tooltip; a second picture for the disabled
// state (without one the enabled picture is greyed).
class PictureButton : public CommandButton {
    Q_OBJECT
public:
    explicit PictureButton(const QString& pictureName = {}, QWidget* parent = nullptr);

    QString pictureName() const { return m_picture; }
    void setPictureName(const QString& name);
    QString disabledName() const { return m_disabledPicture; }
    void setDisabledName(const QString& name);
    // Whether the picture has a picture at all (a missing file has none).
    bool hasPicture() const { return m_hasPicture; }

private:
    void rebuildIcon();
    QString m_picture;
    QString m_disabledPicture;
    bool m_hasPicture = false;
};

// Check box: checked, and a third state where threeState is on.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);

    bool checked() const { return checkState() == Qt::Checked; }
    void setChecked(bool on) { setCheckState(on ? Qt::Checked : Qt::Unchecked); }
    bool threeState() const { return isTristate(); }
    void setThreeState(bool on) { setTristate(on); }
    bool thirdState() const { return checkState() == Qt::PartiallyChecked; }
    // The third state; only where threeState is on. Off leaves it unchecked.
    void setThirdState(bool on);

    // Runs after the new state is set.
    std::function<void()> onClicked;
};

// Radio button: the radio buttons of one parent form one exclusive group
// (no group box needed); the new state is set before clicked runs.
class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButton(const QString& text = {}, QWidget* parent = nullptr);

    bool checked() const { return isChecked(); }
    std::function<void()> onClicked;
};

// Static text: alignment, colour codes with a transparent background, and
// the "link look" (blue, underlined, hand pointer) for texts that act as
// buttons.
class StaticText : public QLabel {
    Q_OBJECT
public:
    enum class Alignment { Left, Center, Right };
    explicit StaticText(const QString& text = {}, QWidget* parent = nullptr);

    void setAlignmentKind(Alignment a);
    void setLinkLook(bool on);
    bool linkLook() const { return m_linkLook; }

    std::function<void()> onClicked;
    std::function<void()> onDoubleClicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_linkLook = false;
};

// Group box: a frame with a caption; transparent unless a colour is set.
// It lies behind its siblings: the fields it frames are often made before
// it, and a click on one of them must reach the field, not the frame.
class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBox(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return title(); }
    void setText(const QString& text) { setTitle(text); }

protected:
    bool event(QEvent* e) override;
};

// Tab control: pages by 1-based index. selectTab runs selectionchanged
// (old index, new index) as a user's pick does; a pick of the selected page
// runs nothing.
class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    // Adds a page (a plain widget for the page's controls); its 1-based index.
    int addPage(const QString& caption, QWidget* page = nullptr);
    QWidget* page(int index) const;
    int totalPages() const { return count(); }
    // 1 on success, -1 for an index out of range.
    int selectTab(int index);
    int selectTab(QWidget* page);
    // The selected page's 1-based index; 0 when none.
    int selectedTab() const { return currentIndex() + 1; }
    void setPageCaption(int index, const QString& caption);
    QString pageCaption(int index) const;
    // Page show/hide: a hidden page loses its tab.
    void setPageVisible(int index, bool visible);
    bool pageVisible(int index) const;

    std::function<void(int oldIndex, int newIndex)> onSelectionChanged;

private:
    int m_current = 0;
    int m_codeSelects = 0;
};

// Date picker: short date "yyyy-mm-dd", range 1800-01-01 to 2999-12-31.
// Starts at today; a value set when the window is built (its stored value)
// is kept until a script or the user changes it.
class DatePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // A datetime; its date part is what the picker shows.
    Value value() const;
    void setValue(const Value& value);
    void setValue(const QDateTime& value);
    QString text() const { return QDateTimeEdit::text(); }
    // The runtime's date picture ("yyyy-mm-dd", "yyyy/mm/dd", "yyyy年m月d日").
    void setFormat(const QString& picture);
    QString format() const { return m_picture; }

    // The caption a message names the picker by: the one set, else the
    // nearest caption before it on its row ("日期：" gives "日期").
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;

protected:
    // A padded date (yyyy-mm-dd) is typed digit by digit over the field as
    // its mask shows it, a selection replaced; the date it makes is taken
    // when every digit is there. A date that is none (2026-13-45) stays
    // shown as typed until the user leaves the field (Tab, Enter, a click
    // elsewhere): then a message names the field, the date it held comes
    // back and the focus stays.
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    bool typedByDigits() const;
    bool showsNoDate() const;
    void refuseTyped();
    void restoreText();
    QString m_picture;
    QString m_caption;
    bool m_refusing = false;
};

// What a date picker says when the date typed in it is none; the program
// sets it (its message title and language). Without one: a message box
// "<caption>：输入的日期不存在！".
void setNoDateMessage(std::function<void(const QString& caption)> say);

// Horizontal progress bar with the runtime's position and step.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    int position() const { return value(); }
    void setPosition(int position) { setValue(std::clamp(position, minimum(), maximum())); }
    int minPosition() const { return minimum(); }
    void setMinPosition(int v) { setMinimum(v); }
    int maxPosition() const { return maximum(); }
    void setMaxPosition(int v) { setMaximum(v); }
    // The runtime's SetStep property.
    int step() const { return m_step; }
    void setStep(int step) { m_step = step; }
    // Advances by the step; past the end it starts over from the beginning,
    // as the system's bar does. Returns the position before the step.
    int stepIt();

private:
    int m_step = 10;
};

// The Enter chain of the entry forms: Enter in from moves the focus to to.
void enterMovesFocus(SingleLineEdit* from, QWidget* to);

} // namespace rt
