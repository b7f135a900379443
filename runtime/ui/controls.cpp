/*
 * Wraps Qt's widgets as the runtime's controls, with geometry in units, colours as codes and
 * positions counted from 1. Qt's events and signals come in first; a control decides whether they
 * amount to a runtime event and hands its on… handler to raiseEvent. The edits hold a user's
 * change back until the field is left, or Enter is pressed in the single-line one, and raise
 * modified before losefocus. A handler may destroy its control, so code that uses the control
 * afterwards checks a QPointer. For fixed-width formats the date picker replaces Qt's editing by
 * digit-by-digit typing.
 */
#include "runtime/ui/controls.h"

#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/core/colour.h"
#include "runtime/core/units.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls_p.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCharFormat>

#include <algorithm>
#include <limits>

namespace rt {

namespace detail {

QString ownerClass(const QWidget* w)
{
    for (const QObject* o = w; o; o = o->parent())
        if (auto* win = qobject_cast<const Window*>(o))
            return win->className();
    return {};
}

// A control named "ok" gives "ok.clicked" for its clicked event; one without an object name gives
// "clicked" alone.
QString controlEvent(const QWidget* control, const char* event)
{
    const QString name = control->objectName();
    return name.isEmpty() ? QString::fromLatin1(event) : name + QLatin1Char('.') + QString::fromLatin1(event);
}

} // namespace detail

using detail::raiseEvent;

// --- common ---

void setGeometryUnits(QWidget* control, int x, int y, int width, int height)
{
    // Horizontal and vertical units are converted separately, so x and width must go with Axis::X,
    // y and height with Axis::Y.
    control->setGeometry(unitsToPixels(x, Axis::X), unitsToPixels(y, Axis::Y), unitsToPixels(width, Axis::X),
                         unitsToPixels(height, Axis::Y));
}

void moveUnits(QWidget* control, int x, int y) { control->move(unitsToPixels(x, Axis::X), unitsToPixels(y, Axis::Y)); }

void resizeUnits(QWidget* control, int width, int height)
{
    control->resize(unitsToPixels(width, Axis::X), unitsToPixels(height, Axis::Y));
}

QRect geometryUnits(const QWidget* control)
{
    const QRect g = control->geometry();
    return {pixelsToUnits(g.x(), Axis::X), pixelsToUnits(g.y(), Axis::Y), pixelsToUnits(g.width(), Axis::X),
            pixelsToUnits(g.height(), Axis::Y)};
}

void setTextColorCode(QWidget* control, qint64 code)
{
    QPalette p = control->palette();
    const QColor c = colorFromCode(code, p);
    // Labels, edits and buttons draw their text with different palette roles; setting all three
    // lets one function serve every kind of control.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    control->setPalette(p);
}

void setBackColorCode(QWidget* control, qint64 code)
{
    QPalette p = control->palette();
    if (isTransparentCode(code)) {
        // Without this the widget would still fill its area before painting, and what lies behind
        // it would not show through.
        control->setAutoFillBackground(false);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, Qt::transparent);
    } else {
        const QColor c = colorFromCode(code, p);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, c);
        control->setAutoFillBackground(true);
    }
    control->setPalette(p);
}

QFont runtimeFont(const QString& face, int height, int weight, bool italic, bool underline)
{
    QFont f(face.isEmpty() ? QStringLiteral("宋体") : face);
    // Height 0 keeps the default size of QFont. Other heights give at least 1 point, since Qt
    // refuses a size of zero or less.
    if (height != 0)
        f.setPointSizeF(std::max<qreal>(1, fontPointsFromHeight(height)));
    // A weight of 0 or less means normal, 400; others are held within the range QFont takes, so
    // 1200 becomes 900.
    f.setWeight(QFont::Weight(std::clamp(weight > 0 ? weight : 400, 100, 900)));
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

void setControlFont(QWidget* control, const QString& face, int height, int weight, bool italic, bool underline)
{
    control->setFont(runtimeFont(face, height, weight, italic, underline));
}

// --- single-line edit ---

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // Enter reports a change without leaving the field. raiseModified clears the flag, so leaving
    // the field afterwards does not report the same change again.
    connect(this, &QLineEdit::returnPressed, this, [this] { raiseModified(); });
}

void SingleLineEdit::selectText(int start, int length)
{
    // start counts from 1 and the length is cut to the text there is: selectText(5, 100) on
    // "abcdef" gives from 4 and n 2, which selects "ef". A start past the end, or a length of 0 or
    // less, only removes the selection.
    const int from = std::max(0, start - 1);
    const int n = std::clamp(length, 0, std::max(0, int(text().size()) - from));
    if (n == 0)
        deselect();
    else
        setSelection(from, n);
}

void SingleLineEdit::raiseModified()
{
    if (!isModified())
        return;
    // Cleared before the handler runs: a handler that moves the focus comes back here through
    // focusOutEvent and would raise the event a second time.
    setModified(false);
    if (onModified)
        raiseEvent(this, "modified", onModified);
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
    // The mark holds only for the press that brought the focus; left set, it would make a later
    // click select the text instead of placing the caret.
    m_reselectAfterPress = false;
    // A popup (completer, context menu) taking the focus is no leaving.
    if (event->reason() != Qt::PopupFocusReason) {
        // The modified handler may close the window and destroy this edit, so the members are
        // touched again only if it is still there.
        QPointer<SingleLineEdit> self(this);
        raiseModified();
        if (!self)
            return;
    }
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
    // The handler sees the key first but does not consume it: the edit still handles the key
    // afterwards, unless the handler destroyed the edit.
    if (onKey) {
        const int code = virtualKeyCode(event);
        const int flags = keyFlags(event->modifiers());
        QPointer<SingleLineEdit> self(this);
        raiseEvent(this, "ue_key", [&] { onKey(code, flags); });
        if (!self)
            return;
    }
    // A key past a mask (a money box's, a date's): the grid cells' sign.
    if (refusesKey(this, event)) {
        event->accept();
        beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- multi-line edit ---

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    // textChanged comes for changes by code as well as by the user. m_settingText marks the
    // former, so that only the user's changes set m_userChanged and lead to a modified event.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingText)
            return;
        // The cut is made at the end of the text, not in what was pasted: with a limit of 5, "XY"
        // pasted before "abcde" leaves "XYabc". The signals are blocked because the removal
        // changes the text again and would run this handler inside itself.
        if (m_limit > 0 && toPlainText().size() > m_limit) {
            // A paste beyond the limit is cut back to it.
            const QSignalBlocker block(this);
            QTextCursor c = textCursor();
            c.setPosition(m_limit);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        m_userChanged = true;
    });
}

void MultiLineEdit::setText(const QString& text)
{
    m_settingText = true;
    // Text set by code is cut to the limit here, because the handler that cuts the user's input
    // returns early while m_settingText is set.
    setPlainText(m_limit > 0 ? text.left(m_limit) : text);
    m_settingText = false;
    // The new text is the starting point for the user: an edit made before it and not yet reported
    // is forgotten.
    m_userChanged = false;
}

void MultiLineEdit::selectText(int start, int length)
{
    const int size = int(toPlainText().size());
    // Both ends are held within the text, as QTextCursor refuses a position outside it:
    // selectText(3, 10) on "abc" selects from 2 to 3, the "c".
    const int from = std::clamp(start - 1, 0, size);
    QTextCursor c = textCursor();
    c.setPosition(from);
    c.setPosition(std::min(size, from + std::max(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString MultiLineEdit::selectedText() const
{
    // Qt marks line ends in a selection with U+2029.
    return textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
}

void MultiLineEdit::replaceText(const QString& text)
{
    // The insertion does not count as the user's change. Unlike setText it leaves m_userChanged
    // alone, so a change typed earlier is still reported on leaving.
    m_settingText = true;
    textCursor().insertText(text);
    m_settingText = false;
}

int MultiLineEdit::position() const { return textCursor().position() + 1; }

int MultiLineEdit::selectedStart() const { return textCursor().selectionStart() + 1; }

int MultiLineEdit::selectedLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }

void MultiLineEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (onGetFocus)
        raiseEvent(this, "getfocus", onGetFocus);
}

void MultiLineEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // With a popup neither event is raised and m_userChanged stays set, so the change is reported
    // when the field is really left.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    QPointer<MultiLineEdit> self(this);
    if (m_userChanged) {
        m_userChanged = false;
        if (onModified)
            raiseEvent(this, "modified", onModified);
    }
    if (self && onLoseFocus)
        raiseEvent(this, "losefocus", onLoseFocus);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    // At the limit a typed character is dropped before it goes in; otherwise one typed in the
    // middle would stay and the cut in textChanged would take the last character instead. With a
    // selection it is let through, because it replaces text. Enter is not printable and is left to
    // the cut.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
    if (m_limit > 0 && typing && !textCursor().hasSelection() && toPlainText().size() >= m_limit)
        return;
    QPlainTextEdit::keyPressEvent(event);
}

// --- buttons ---

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent), m_designText(text)
{
    // In a dialog Qt makes push buttons auto-default, and Enter in another field would then press
    // one of them.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { triggerClicked(); });
}

void CommandButton::triggerClicked()
{
    // A disabled button does nothing, however its click comes.
    if (onClicked && isEnabled())
        raiseEvent(this, "clicked", onClicked);
}

namespace {
// "取消(&C)", "关闭(Esc)", "&Cancel": the caption's words alone.
bool cancelCaption(QString text)
{
    // Takes off a bracketed part at the end, with its shortcut: "取消(&C)" becomes "取消". The rest
    // must equal a word as a whole, so "Cancel order" is no cancel caption.
    static const QRegularExpression suffix(QStringLiteral("\\([^)]*\\)\\s*$"));
    text.remove(suffix);
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    for (const char16_t* word : {u"取消", u"关闭", u"關閉", u"Cancel", u"Close"})
        if (text.compare(QString::fromUtf16(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

bool CommandButton::isCancel() const
{
    // A negative m_cancel means that nothing was set and the caption decides. Both captions are
    // asked, so a button designed as "Cancel" still counts after its text has changed at run time.
    if (m_cancel >= 0)
        return m_cancel == 1;
    return cancelCaption(m_designText) || cancelCaption(text());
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

PictureButton::PictureButton(const QString& pictureName, QWidget* parent) : CommandButton({}, parent)
{
    setPictureName(pictureName);
}

void PictureButton::setPictureName(const QString& name)
{
    m_picture = name;
    rebuildIcon();
}

void PictureButton::setDisabledName(const QString& name)
{
    m_disabledPicture = name;
    rebuildIcon();
}

void PictureButton::rebuildIcon()
{
    const QIcon enabled = pictureIcon(m_picture);
    m_hasPicture = !enabled.isNull();
    QIcon icon;
    // Files show in their original size; stock pictures at toolbar size.
    const QList<QSize> sizes = enabled.availableSizes();
    // The disabled picture is drawn at this size too, so that the icon keeps its size when the
    // button is enabled or disabled.
    const QSize size = isStockPictureName(m_picture) || sizes.isEmpty() ? QSize(24, 24) : sizes.constFirst();
    icon.addPixmap(enabled.pixmap(size), QIcon::Normal);
    const QIcon disabled = pictureIcon(m_disabledPicture);
    // Without a disabled picture Qt derives the greyed look from the normal one.
    if (!disabled.isNull())
        icon.addPixmap(disabled.pixmap(size), QIcon::Disabled);
    setIcon(m_hasPicture ? icon : QIcon());
    setIconSize(size);
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // clicked comes from the user, or from click(), but not from setChecked: code that sets the
    // state raises no event.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (onClicked)
            raiseEvent(this, "clicked", onClicked);
    });
}

void CheckBox::setThirdState(bool on)
{
    // Switching on needs a tristate box and does nothing otherwise. Switching off changes only a
    // box that is in the third state, so a checked one stays checked.
    if (on && isTristate())
        setCheckState(Qt::PartiallyChecked);
    else if (!on && thirdState())
        setCheckState(Qt::Unchecked);
}

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    connect(this, &QRadioButton::clicked, this, [this] {
        if (onClicked)
            raiseEvent(this, "clicked", onClicked);
    });
}

// --- static text and group box ---

StaticText::StaticText(const QString& text, QWidget* parent) : QLabel(text, parent) { setTextFormat(Qt::PlainText); }

void StaticText::setAlignmentKind(Alignment a)
{
    const Qt::Alignment h = a == Alignment::Center ? Qt::AlignHCenter
        : a == Alignment::Right                    ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
}

void StaticText::setLinkLook(bool on)
{
    m_linkLook = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
    if (on) {
        setTextColorCode(this, 16711680); // blue
        setCursor(Qt::PointingHandCursor);
    } else {
        // The window's text colour comes back, not one set before the link look; a colour of its
        // own has to be set again afterwards.
        setTextColorCode(this, ColorCode::WindowText);
        unsetCursor();
    }
    setFocusPolicy(Qt::NoFocus);
}

void StaticText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The release must fall inside the label, so a press can be taken back by dragging off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClicked)
        raiseEvent(this, "clicked", onClicked);
}

void StaticText::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && onDoubleClicked)
        raiseEvent(this, "doubleclicked", onDoubleClicked);
}

// A group box frames its siblings without being their parent. At the bottom of the stack it
// neither covers them nor takes their clicks.
GroupBox::GroupBox(const QString& text, QWidget* parent) : QGroupBox(text, parent) { lower(); }

bool GroupBox::event(QEvent* e)
{
    // A widget given a new parent lands on top of the siblings there, so it has to be lowered
    // again.
    if (e->type() == QEvent::ParentChange)
        lower();
    return QGroupBox::event(e);
}

// --- tab control ---

TabControl::TabControl(QWidget* parent) : QTabWidget(parent)
{
    // Qt reports only the new index, so m_current keeps the old one for the handler. It is updated
    // before the handler runs, so that a handler selecting another tab gets the right old index.
    // Index -1, no page left, becomes 0 and raises nothing.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int oldIndex = m_current;
        const int newIndex = index + 1;
        m_current = newIndex;
        if (!onSelectionChanged || oldIndex == newIndex || newIndex == 0)
            return;
        auto run = [&] { onSelectionChanged(oldIndex, newIndex); };
        if (m_codeSelects > 0)
            detail::raiseEventFromCode(this, "selectionchanged", run);
        else
            raiseEvent(this, "selectionchanged", run);
    });
}

int TabControl::addPage(const QString& caption, QWidget* page)
{
    if (!page)
        page = new QWidget;
    // The first page becomes current on adding: that is no selection change.
    ++m_codeSelects;
    const QSignalBlocker block(this);
    const int index = addTab(page, caption) + 1;
    // The blocked signals keep the currentChanged handler from running, so m_current is brought up
    // to date by hand; the next real change would otherwise report a wrong old index.
    m_current = currentIndex() + 1;
    --m_codeSelects;
    return index;
}

QWidget* TabControl::page(int index) const { return widget(index - 1); }

int TabControl::selectTab(int index)
{
    // A hidden page is refused like an index out of range. Selecting the page that is already
    // current returns 1 but raises no event, as Qt signals no change.
    if (index < 1 || index > count() || !isTabVisible(index - 1))
        return -1;
    // A counter and not a flag: a handler run by this selection may select a tab itself, and the
    // outer call must still count as code's after the inner one returns.
    ++m_codeSelects;
    setCurrentIndex(index - 1);
    --m_codeSelects;
    return 1;
}

// A widget that is no page here has index -1, which becomes 0 and is refused with -1.
int TabControl::selectTab(QWidget* page) { return selectTab(indexOf(page) + 1); }

void TabControl::setPageCaption(int index, const QString& caption) { setTabText(index - 1, caption); }

QString TabControl::pageCaption(int index) const { return tabText(index - 1); }

void TabControl::setPageVisible(int index, bool visible) { setTabVisible(index - 1, visible); }

bool TabControl::pageVisible(int index) const { return isTabVisible(index - 1); }

// --- date picker ---

namespace {

// The runtime's date picture as a Qt display format: m is a month unless it
// follows an hour.
QString qtDateFormat(const QString& picture)
{
    // "yyyy-mm-dd hh:mm" becomes "yyyy-MM-dd HH:mm": afterHour is never reset, so any m after the
    // first h stands for minutes.
    QString out;
    bool afterHour = false;
    for (QChar c : picture) {
        const QChar l = c.toLower();
        if (l == u'y' || l == u'd') {
            out += l;
        } else if (l == u'm') {
            out += afterHour ? u'm' : u'M';
        } else if (l == u'h') {
            out += u'H';
            afterHour = true;
        } else if (l == u's') {
            out += u's';
        } else {
            // Qt reads some letters as format codes, so literal ones go in quotes: "yyyy年" becomes
            // "yyyy'年'". Signs such as "-" need none.
            if (c.isLetter()) { // literal text such as 年
                out += u'\'';
                out += c;
                out += u'\'';
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace

DatePicker::DatePicker(QWidget* parent) : QDateTimeEdit(parent)
{
    // Must come before calendarWidget() is asked for, which gives null without the popup.
    setCalendarPopup(true);
    setMinimumDate(QDate(1800, 1, 1));
    setMaximumDate(QDate(2999, 12, 31));
    setFormat(QStringLiteral("yyyy-mm-dd"));
    setValue(now());
    // The calendar speaks the interface's language and marks today.
    if (QCalendarWidget* calendar = calendarWidget()) {
        // Read once, at construction: translateQtTexts has to run before a picker is made for its
        // calendar to use that language.
        calendar->setLocale(interfaceLocale());
        QTextCharFormat today = calendar->dateTextFormat(now().date());
        today.setFontWeight(QFont::Bold);
        today.setFontUnderline(true);
        today.setBackground(QColor(255, 236, 179));
        calendar->setDateTextFormat(now().date(), today);
    }
}

Value DatePicker::value() const { return Value(dateTime()); }

void DatePicker::setValue(const QDateTime& value) { setDateTime(value); }

void DatePicker::setValue(const Value& value)
{
    // The field has no empty state, so a null leaves the date it shows.
    if (value.isNull())
        return;
    setValue(value.toDateTime());
}

void DatePicker::setFormat(const QString& picture)
{
    m_picture = picture;
    setDisplayFormat(qtDateFormat(picture));
}

namespace {
// Stands for a place whose digit is still to be typed. Text that contains it is an unfinished
// date; showsNoDate, validate and the key and focus handlers all go by it.
constexpr QChar kBlank = u'_';

std::function<void(const QString&)>& noDateMessage()
{
    static std::function<void(const QString&)> say;
    return say;
}
} // namespace

void setNoDateMessage(std::function<void(const QString& caption)> say) { noDateMessage() = std::move(say); }

QString DatePicker::caption() const
{
    QString text = m_caption;
    // The caption is what a person reads before the field: the nearest
    // label that ends left of it on its row and names something (a "-"
    // between two pickers does not).
    if (text.isEmpty() && parentWidget()) {
        const QRect me = geometry();
        // Of the labels that qualify, the one reaching furthest right wins: with the picker at
        // 100, a label ending at 90 beats one ending at 60. One ending at 105 is passed over,
        // since only 4 pixels of overlap are allowed.
        int best = std::numeric_limits<int>::min();
        for (const QLabel* label : parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const QRect g = label->geometry();
            const QString t = label->text().trimmed();
            if (label->isHidden() || g.right() > me.left() + 4 || g.bottom() < me.top() || g.top() > me.bottom()
                || std::none_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); }))
                continue;
            if (g.right() > best) {
                best = g.right();
                text = t;
            }
        }
    }
    // Takes the colon off a label, so "开始日期：" reads "开始日期" in a message.
    while (!text.isEmpty() && (text.endsWith(u':') || text.endsWith(u'：') || text.back().isSpace()))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("日期") : text;
}

bool DatePicker::showsNoDate() const
{
    // True only for a text typed to the end that is no date, such as 2026-02-30, or that lies
    // outside the allowed range. An unfinished text counts as false here; callers test for blanks
    // themselves.
    if (!typedByDigits())
        return false;
    const QString text = lineEdit()->text();
    if (text.contains(kBlank))
        return false;
    const QDate d = QDate::fromString(text, displayFormat());
    return !d.isValid() || d < minimumDate() || d > maximumDate();
}

void DatePicker::refuseTyped()
{
    // While the message is open the focus leaves the field; this keeps focusOutEvent from refusing
    // a second time. The last date taken is put back first, so the field already shows a real date
    // behind the message.
    m_refusing = true;
    restoreText();
    QPointer<DatePicker> self(this);
    const QString field = caption();
    if (const auto& say = noDateMessage())
        say(field);
    else
        messageBox(QString(), field + QStringLiteral("：输入的日期不存在！"), Icon::Exclamation);
    if (!self)
        return;
    m_refusing = false;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // With everything selected, the next digit starts the date afresh.
    lineEdit()->selectAll();
}

bool DatePicker::event(QEvent* event)
{
    // Enter on a date that is none is the field's, not a shortcut's of the
    // window (a query would run on the date the field had).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && showsNoDate()) {
            // An accepted override makes Qt send the key as an ordinary key press, which
            // keyPressEvent then answers with refuseTyped.
            event->accept();
            return true;
        }
    }
    return QDateTimeEdit::event(event);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    if (showsNoDate()) {
        refuseTyped();
        // True tells Qt that the Tab is dealt with, so it does not move the focus on.
        return true;
    }
    return QDateTimeEdit::focusNextPrevChild(next);
}

bool DatePicker::typedByDigits() const
{
    // Only a picture of fixed width: every digit has its place.
    const QString f = displayFormat();
    // The lengths must agree because an index into the format serves as an index into the text.
    // With quoted literals, "yyyy'年'MM'月'dd'日'" has 17 characters and its text 11, so Qt's own
    // editing stays in charge.
    return f.contains(QLatin1String("yyyy")) && f.contains(QLatin1String("MM")) && f.contains(QLatin1String("dd"))
        && !f.contains(QLatin1String("MMM")) && !f.contains(QLatin1String("ddd")) && !f.contains(u'h')
        && lineEdit()->text().size() == f.size();
}

void DatePicker::restoreText() { lineEdit()->setText(date().toString(displayFormat())); }

QValidator::State DatePicker::validate(QString& input, int& pos) const
{
    // Intermediate means "not a value yet"; Invalid would reject the text outright.
    if (input.contains(kBlank))
        return QValidator::Intermediate;
    // A date typed that is none stays as typed: the spin box's own check
    // would turn 2026-02-30 into the 28th, a date nobody typed.
    if (typedByDigits() && input.size() == displayFormat().size()
        && !QDate::fromString(input, displayFormat()).isValid())
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* edit = lineEdit();
    const QString typed = event->text();
    // isDigit also accepts digits of other scripts and full-width ones. They are kept out here and
    // end at the beep below.
    const bool digit = typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (!typedByDigits() || isReadOnly()) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        edit->selectAll();
        return;
    }
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && !(event->modifiers() & Qt::ControlModifier)) {
        const int to = event->key() == Qt::Key_Home ? 0 : int(edit->text().size());
        // A negative step moves back: Home with the caret at 4 gives -4. With Shift held the
        // selection grows along.
        edit->cursorForward(shift, to - edit->cursorPosition());
        return;
    }
    const QString format = displayFormat();
    auto isPlace = [&](int i) {
        return i < format.size() && (format[i] == u'y' || format[i] == u'M' || format[i] == u'd');
    };
    // A separator typed, as in "2026-01-01": the digits before it filled
    // their part, so it is passed over, or the caret moves past the next one.
    const bool separator = typed.size() == 1
        && (format.contains(typed.at(0)) || QStringLiteral("-/.").contains(typed.at(0)))
        && !typed.at(0).isLetterOrNumber();
    if (separator && !edit->hasSelectedText()) {
        const int at = edit->cursorPosition();
        // After "2026" the caret has already jumped over the separator to 5, so a typed "-" finds
        // one at 4 and is swallowed. Typed at 2, within the year, it moves the caret past the
        // year's places to 4 and over the separator to 5.
        if (at > 0 && !isPlace(at - 1))
            return;
        int past = at;
        while (past < edit->text().size() && isPlace(past))
            ++past;
        while (past < edit->text().size() && !isPlace(past))
            ++past;
        if (past < edit->text().size())
            edit->setCursorPosition(past);
        return;
    }
    // Combinations with Ctrl, Alt or Meta are no typing and go on to Qt instead of beeping.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!digit && plain && typed.size() == 1 && typed.at(0).isPrint()) {
        // A letter or a sign where only digits go: the masks' sign.
        beep();
        return;
    }
    if (!digit) {
        const bool leaving = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        if (leaving && showsNoDate()) {
            refuseTyped();
            return;
        }
        // Enter or a step with a half-typed date or one that is none: it is
        // not taken.
        if (edit->text().contains(kBlank) || showsNoDate())
            restoreText();
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    QString text = edit->text();
    int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // Only the digit places are blanked and the separators stay: typing 3 over a fully selected
    // "2026-01-15" gives "3___-__-__" with the caret at 1.
    if (edit->hasSelectedText()) {
        const int end = at + int(edit->selectedText().size());
        for (int i = at; i < end; ++i)
            if (isPlace(i))
                text[i] = kBlank;
    }
    // A caret on a separator moves to the next place. Digits overwrite and are never inserted, so
    // the text keeps the format's length.
    while (at < text.size() && !isPlace(at))
        ++at;
    if (at >= text.size()) {
        beep(); // a digit past the date's last place
        return;
    }
    text[at] = typed.at(0);
    int next = at + 1;
    while (next < text.size() && !isPlace(next))
        ++next;
    // A full text is taken at once if it is a date within range: typing 1 and 2 over the month of
    // 2026-01-15 takes 2026-11-15 first and then 2026-12-15. 2026-02-30 is only shown, and leaving
    // the field refuses it.
    if (!text.contains(kBlank)) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
            setDate(d);
            // setDate writes the text anew, so the caret is put back behind the digit just typed.
            edit->setCursorPosition(std::min<int>(next, int(text.size())));
            return;
        }
        // A date that is none stays as typed, not taken, until the field
        // is left.
    }
    // Shown as typed so far; the spin box's own parser must not see a
    // half-typed date (it would take the digits there are).
    const QSignalBlocker quiet(edit);
    edit->setText(text);
    edit->setCursorPosition(std::min<int>(next, int(text.size())));
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    // A click elsewhere with a date that is none: refused as on Tab. The
    // message's own window taking the focus, or another window's, is no
    // leaving.
    const Qt::FocusReason why = event->reason();
    // Worked out before restoreText, which puts a real date back and would make showsNoDate false.
    const bool refuse =
        !m_refusing && why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason && showsNoDate();
    // A date left unfinished is not taken.
    if (lineEdit()->text().contains(kBlank) || refuse)
        restoreText();
    QPointer<DatePicker> self(this);
    // Qt reads the text on losing the focus, so the last date has to be back by now. The message
    // waits until Qt has finished, because refuseTyped takes the focus back.
    QDateTimeEdit::focusOutEvent(event);
    if (self && refuse)
        refuseTyped();
}

// --- progress bar ---

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

int ProgressBar::stepIt()
{
    const int before = value();
    int next = before + m_step;
    if (next > maximum() || next < minimum()) {
        // Steps past an end wrap round. From 95 in 0 to 100 a step of 10 gives 105, and 105 % 101
        // is 4. Adding span covers steps backwards, where % gives a negative rest: 5 with a step
        // of -10 ends at 96.
        const int span = maximum() - minimum() + 1;
        next = span > 0 ? minimum() + ((next - minimum()) % span + span) % span : minimum();
    }
    setValue(next);
    // The caller gets the value before the step, not the new one.
    return before;
}

void enterMovesFocus(SingleLineEdit* from, QWidget* to)
{
    QPointer<QWidget> target(to);
    // Takes the place of any onKey handler the edit had. Moving the focus raises the edit's
    // modified event on the way out, so the returnPressed that follows finds nothing left to
    // report. A target destroyed meanwhile is skipped.
    from->onKey = [target](int key, int) {
        if (key == 13 && target)
            target->setFocus(Qt::TabFocusReason);
    };
}

} // namespace rt
