/*
 * Turns a column's layout attributes into an EditStyle, and an EditStyle into one Qt input that
 * sits over a grid cell. The constructor builds the input for the style's kind; load() then puts a
 * data text in, the user's changes go out as edited() and, when complete, picked(), and dataText()
 * gives the data text back. Drop-downs keep display and data side by side in m_entries, whose
 * indexes equal the combo box's own. A list that takes no free text gets its keys through an event
 * filter, which collects them in m_typed and looks for an entry that begins with them. Masks act
 * twice: DwValidator while typing, isAcceptable() on the finished text.
 */
#include "runtime/ui/dwedit.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/rendersource.h"
#include "runtime/ui/keys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <utility>

namespace rt {

namespace {

// A number mask of a grid column takes a leading minus: a stored quantity or
// amount may be below zero (a return).
constexpr bool kSigned = true;

QString attr(const LayoutObject& o, QStringView name) { return o.attrs.text(name); }

// One attribute of a family is enough to name the edit style: a lone ddlb.limit already makes a
// drop-down list.
bool hasPrefix(const LayoutObject& o, QStringView prefix)
{
    for (const LayoutAttribute& a : o.attrs.items()) {
        if (a.name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Looks at the first letter only, so "upper" and "U" both give 'u'. Anything else, an empty text
// too, gives a null QChar, which the callers test with isNull().
QChar caseOf(const QString& v)
{
    if (v.startsWith(u"u", Qt::CaseInsensitive))
        return u'u';
    if (v.startsWith(u"l", Qt::CaseInsensitive))
        return u'l';
    return {};
}

QString applyCase(const QString& s, QChar mode)
{
    if (mode == u'u')
        return s.toUpper();
    if (mode == u'l')
        return s.toLower();
    return s;
}

// A cell's line: a key its mask refuses leaves the text as it was and
// beeps.
class CellLine : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Asked before the base class sees the key, since afterwards the text could already have
        // changed. Accepting the event keeps the refused key from travelling on to the parent
        // widget.
        if (refusesKey(this, event)) {
            event->accept();
            beep();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// The order of the tests decides when an object carries attributes of several styles: check box,
// radio buttons, drop-down data window, drop-down list, edit mask, and a plain edit when none
// fits. Only the chosen kind's attributes are read; the fields of the others keep their defaults.
EditStyle EditStyle::of(const LayoutObject& o, const QString& tableValues)
{
    EditStyle s;
    // The display object's own list wins; the table column's list steps in only when that one is
    // empty.
    const QString values = o.attrs.value(u"values");
    s.values = codeTableEntries(values.isEmpty() ? tableValues : values);
    // Unstated, a cell selects its text on entry: typing replaces it.
    s.autoSelect = o.attrs.flag(u"edit.autoselect", true);
    // Either attribute makes a check box, and the missing one falls back: with checkbox.on "Y"
    // alone, on is "Y" and off is "0".
    if (o.attrs.contains(u"checkbox.on") || o.attrs.contains(u"checkbox.off")) {
        s.kind = Kind::CheckBox;
        s.on = o.attrs.contains(u"checkbox.on") ? attr(o, u"checkbox.on") : QStringLiteral("1");
        s.off = o.attrs.contains(u"checkbox.off") ? attr(o, u"checkbox.off") : QStringLiteral("0");
        s.checkText = attr(o, u"checkbox.text");
        s.alignment = int(o.attrs.integer(u"alignment"));
    } else if (hasPrefix(o, u"radiobuttons.")) {
        s.kind = Kind::RadioButtons;
    } else if (o.attrs.contains(u"dddw.name")) {
        s.kind = Kind::DropDownDataWindow;
        s.dddwName = attr(o, u"dddw.name");
        s.displayColumn = attr(o, u"dddw.displaycolumn");
        s.dataColumn = attr(o, u"dddw.datacolumn");
        s.allowEdit = o.attrs.flag(u"dddw.allowedit");
        s.limit = o.attrs.integer(u"dddw.limit");
        s.caseMode = caseOf(attr(o, u"dddw.case"));
    } else if (hasPrefix(o, u"ddlb.")) {
        s.kind = Kind::DropDownList;
        s.allowEdit = o.attrs.flag(u"ddlb.allowedit");
        s.limit = o.attrs.integer(u"ddlb.limit");
        s.caseMode = caseOf(attr(o, u"ddlb.case"));
    } else if (o.attrs.contains(u"editmask.mask")) {
        s.kind = Kind::EditMask;
        s.mask = o.attrs.value(u"editmask.mask");
    } else {
        s.limit = o.attrs.integer(u"edit.limit");
        s.caseMode = caseOf(attr(o, u"edit.case"));
        s.password = o.attrs.flag(u"edit.password");
    }
    return s;
}

// The first entry with this data wins when several share it. A value without an entry comes back
// unchanged.
QString EditStyle::displayOf(const QString& data) const
{
    for (const auto& [display, d] : values) {
        if (d == data)
            return display;
    }
    return data;
}

QString EditStyle::dataOf(const QString& display) const
{
    // The pair is display first, data second, so here d is the display text, the other way round
    // from displayOf().
    for (const auto& [d, data] : values) {
        if (d == display)
            return data;
    }
    return display;
}

// An empty mask leaves m_mask null, and the validator then only converts the case.
DwValidator::DwValidator(const QString& mask, QChar caseMode, QObject* parent)
    : QValidator(parent), m_mask(mask.isEmpty() ? nullptr : std::make_unique<EditMask>(mask, kSigned)), m_case(caseMode)
{
}

QValidator::State DwValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // The case is changed in the caller's text, before the mask looks at it, so the mask judges
    // the text the line will really hold.
    if (!m_case.isNull())
        input = applyCase(input, m_case);
    if (!m_mask)
        return Acceptable;
    // Invalid makes the line edit refuse the change; Intermediate lets an unfinished text stand so
    // that typing can go on. What is still unfinished at the end is caught by isAcceptable().
    switch (m_mask->check(input)) {
    case EditMask::State::Invalid: return Invalid;
    case EditMask::State::Intermediate: return Intermediate;
    case EditMask::State::Acceptable: break;
    }
    return Acceptable;
}

// Just one of m_line, m_combo, m_check and m_radios is set, by the style's kind, and the other
// methods branch on which one is not null. The child's rows are copied into m_entries here and the
// pointer is not kept, so rows that change later do not reach an open editor.
DwCellEditor::DwCellEditor(const EditStyle& style, DataStore* child, QWidget* parent) : QWidget(parent), m_style(style)
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    switch (style.kind) {
    case EditStyle::Kind::Edit:
    case EditStyle::Kind::EditMask: {
        m_line = new CellLine(this);
        m_line->setFrame(false);
        if (style.limit > 0)
            m_line->setMaxLength(style.limit);
        if (style.password)
            m_line->setEchoMode(QLineEdit::Password);
        if (!style.caseMode.isNull() || !style.mask.isEmpty())
            m_line->setValidator(new DwValidator(style.mask, style.caseMode, m_line));
        // textEdited comes from the user's typing and not from QLineEdit::setText(), so load() and
        // setText() raise no edited().
        connect(m_line, &QLineEdit::textEdited, this, &DwCellEditor::edited);
        m_input = m_line;
        break;
    }
    case EditStyle::Kind::CheckBox:
        m_check = new QCheckBox(style.checkText, this);
        // clicked arrives after the box has toggled, so text() already gives the new value.
        // edited() goes first, so a listener knows the text before picked() calls the change
        // complete.
        connect(m_check, &QCheckBox::clicked, this, [this] {
            Q_EMIT edited(text());
            Q_EMIT picked();
        });
        m_input = m_check;
        break;
    case EditStyle::Kind::DropDownList:
    case EditStyle::Kind::DropDownDataWindow: {
        m_combo = new QComboBox(this);
        m_combo->setFrame(false);
        m_combo->setEditable(style.allowEdit);
        if (style.kind == EditStyle::Kind::DropDownList) {
            m_entries = style.values;
        } else if (child) {
            // Without a data column the display column serves as both. Rows of a data store count
            // from 1.
            const QString disp = style.displayColumn, data = style.dataColumn.isEmpty() ? disp : style.dataColumn;
            for (int r = 1; r <= child->rowCount(); ++r)
                m_entries.append({child->getItemString(r, disp), child->getItemString(r, data)});
        }
        // Added in the order of m_entries, with none skipped: showTyped(), load() and dataText()
        // use one index for both lists.
        for (const auto& e : m_entries)
            m_combo->addItem(e.first, e.second);
        // A combo box selects its first item as soon as one is added. Cleared here, it does not
        // show a value the cell does not hold.
        m_combo->setCurrentIndex(-1);
        if (style.allowEdit && m_combo->lineEdit()) {
            if (style.limit > 0)
                m_combo->lineEdit()->setMaxLength(style.limit);
            if (!style.caseMode.isNull())
                m_combo->lineEdit()->setValidator(new DwValidator({}, style.caseMode, m_combo));
            connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &DwCellEditor::edited);
        }
        // activated comes from the user's choice only, not from setCurrentIndex(). What was typed
        // is cleared first, or text() would still answer with an unlisted typed text instead of
        // the picked entry.
        connect(m_combo, &QComboBox::activated, this, [this] {
            clearTyped();
            Q_EMIT edited(text());
            Q_EMIT picked();
        });
        if (!style.allowEdit) {
            // Typing picks an entry, Chinese input too: without the flag an
            // input method is not asked, and its keys arrive as the letters
            // of the spelling, which no name begins with.
            m_combo->setAttribute(Qt::WA_InputMethodEnabled, true);
            // The filter sees the keys before the combo box does, whose own search by letter would
            // otherwise compete with showTyped().
            m_combo->installEventFilter(this);
            // A typed text no entry begins with shows as the list's text
            // (its placeholder), in the colour of what it holds.
            QPalette pal = m_combo->palette();
            pal.setColor(QPalette::PlaceholderText, pal.color(QPalette::ButtonText));
            m_combo->setPalette(pal);
        }
        m_input = m_combo;
        break;
    }
    case EditStyle::Kind::RadioButtons: {
        m_radios = new QButtonGroup(this);
        m_radios->setExclusive(true);
        // The button's id is the index of its value in the style's list; load() and dataText() map
        // back through it.
        for (int i = 0; i < style.values.size(); ++i)
            addRadio(style.values.at(i).first, i);
        connect(m_radios, &QButtonGroup::idClicked, this, [this] {
            Q_EMIT edited(text());
            Q_EMIT picked();
        });
        // An empty list gives null here, which the fallback below replaces with a bare widget.
        m_input = m_radios->buttons().value(0, nullptr);
        break;
    }
    }
    if (m_check)
        // Where the painted box stands, so that entering the cell does not
        // move it.
        box->addWidget(m_input, 0,
                       Qt::AlignVCenter
                           | (style.alignment == 2   ? Qt::AlignHCenter
                              : style.alignment == 1 ? Qt::AlignRight
                                                     : Qt::AlignLeft));
    else if (m_input && m_input->parentWidget() == this && !m_radios)
        box->addWidget(m_input);
    if (!m_input) {
        // A radio column without values: nothing to pick, but focus must land somewhere.
        m_input = new QWidget(this);
        m_input->setFocusPolicy(Qt::StrongFocus);
        box->addWidget(m_input);
    }
    // Focus given to the editor goes on to the inner widget, so callers need not know which kind
    // it is.
    setFocusProxy(m_input);
    // A child widget is see-through by default; without its own background the painted cell would
    // show behind the input.
    setAutoFillBackground(true);
}

// False only for an empty text, as an input method sends while a character is still being
// composed; the event then goes on to the combo box.
bool DwCellEditor::typeIntoList(const QString& text)
{
    if (text.isEmpty())
        return false;
    showTyped(m_typed + text);
    return true;
}

// Takes the whole typed text, not the last key, and searches from the top each time. With entries
// Berlin and Bern, "ber" picks Berlin, "bern" moves to Bern, and a Backspace goes back to Berlin.
void DwCellEditor::showTyped(const QString& typed)
{
    m_typed = typed;
    int index = -1;
    for (int i = 0; i < m_entries.size() && index < 0 && !typed.isEmpty(); ++i)
        if (m_entries.at(i).first.startsWith(typed, Qt::CaseInsensitive))
            index = i;
    if (index < 0 && !typed.isEmpty()) {
        // Kept as typed, whole, until the cell is left: refused at its first
        // character, a name lost the rest of its typing.
        m_unlisted = true;
        // The placeholder shows only while no item is current, so the index has to go to -1 for
        // the typed text to appear. edited() is raised without picked(), since this text is no
        // finished choice.
        m_combo->setCurrentIndex(-1);
        m_combo->setPlaceholderText(typed);
        m_combo->update();
        Q_EMIT edited(typed);
        return;
    }
    const bool wasUnlisted = std::exchange(m_unlisted, false);
    m_combo->setPlaceholderText(QString());
    if (typed.isEmpty()) {
        // All of it taken back: the value the cell held.
        for (int i = 0; i < m_entries.size() && index < 0; ++i)
            if (m_entries.at(i).second == m_loaded)
                index = i;
    }
    // A further letter that still fits the current entry raises nothing. wasUnlisted is needed
    // when the index stays at -1: the unlisted text is taken back, the loaded value has no entry
    // either, and listeners must still hear that the text changed.
    if (index != m_combo->currentIndex() || wasUnlisted) {
        m_combo->setCurrentIndex(index);
        Q_EMIT edited(text());
        if (!typed.isEmpty())
            Q_EMIT picked();
    }
}

// Leaves the current entry alone and raises no signal; the callers set the entry themselves.
void DwCellEditor::clearTyped()
{
    m_typed.clear();
    if (std::exchange(m_unlisted, false))
        m_combo->setPlaceholderText(QString());
}

bool DwCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_combo && m_combo && !m_combo->isEditable()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Shift is let through for capitals; keys with Ctrl, Alt or Meta stay shortcuts.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            // Takes back one typed character. With nothing typed, Backspace goes on to the combo
            // box.
            if (plain && key->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
                showTyped(m_typed.chopped(1));
                return true;
            }
            if (plain && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace())
                return typeIntoList(text);
        } else if (event->type() == QEvent::InputMethod) {
            // Only committed text counts; the letters of a composition still under way are not
            // searched for.
            if (typeIntoList(static_cast<QInputMethodEvent*>(event)->commitString()))
                return true;
        } else if (event->type() == QEvent::FocusOut && !m_unlisted) {
            // A text no entry begins with stays through its refusal's box.
            m_typed.clear();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Needs the constructor's box layout to be in place already. The button joins it here, which is
// why the constructor does not add m_input again for radio buttons.
void DwCellEditor::addRadio(const QString& display, int index)
{
    auto* b = new QRadioButton(display, this);
    m_radios->addButton(b, index);
    layout()->addWidget(b);
}

void DwCellEditor::load(const QString& data)
{
    // The value a typed pick stored, loaded back, keeps the typing going;
    // another value (another row's) starts it afresh.
    if (!m_combo || m_unlisted || m_combo->currentIndex() < 0 || m_combo->currentIndex() >= m_entries.size()
        || m_entries.at(m_combo->currentIndex()).second != data)
        clearTyped();
    // Kept as the answer of dataText() when the widget cannot express the value, and as the value
    // showTyped() returns to when all typing is taken back.
    m_loaded = data;
    if (m_line) {
        // The same text again keeps its caret and selection.
        if (m_line->text() != data)
            m_line->setText(data);
    } else if (m_check) {
        // Every value other than the on value shows unchecked, and dataText() then answers with
        // the off value, not with the one loaded.
        m_check->setChecked(data == m_style.on);
    } else if (m_combo) {
        int index = -1;
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).second == data) {
                index = i;
                break;
            }
        }
        m_combo->setCurrentIndex(index);
        // A value without an entry shows as free text where typing is allowed. Other lists show
        // nothing, and dataText() falls back on m_loaded.
        if (index < 0 && m_combo->isEditable())
            m_combo->setEditText(data);
    } else if (m_radios) {
        for (QAbstractButton* b : m_radios->buttons()) {
            const int id = m_radios->id(b);
            b->setChecked(id >= 0 && id < m_style.values.size() && m_style.values.at(id).second == data);
        }
    }
}

QString DwCellEditor::dataText() const
{
    if (m_line)
        return m_line->text();
    if (m_check)
        return m_check->isChecked() ? m_style.on : m_style.off;
    if (m_combo) {
        if (m_unlisted)
            return m_typed;
        const QString shown = m_combo->currentText();
        const int index = m_combo->currentIndex();
        // The current entry counts only while its text is still the one shown, since in an
        // editable list the user may have typed over it. Asked before the search by text, it also
        // keeps the right data when two entries share a display text.
        if (index >= 0 && index < m_entries.size() && m_entries.at(index).first == shown)
            return m_entries.at(index).second;
        for (const auto& e : m_entries) {
            if (e.first == shown)
                return e.second;
        }
        // Free text is its own data. A list without typing hands back the loaded value, so merely
        // entering the cell does not lose one that has no entry.
        return m_combo->isEditable() ? shown : m_loaded;
    }
    if (m_radios) {
        const int id = m_radios->checkedId();
        return id >= 0 && id < m_style.values.size() ? m_style.values.at(id).second : m_loaded;
    }
    return m_loaded;
}

// For a line or a drop-down the shown text; for a check box or radio buttons the data value, as
// their label is no value.
QString DwCellEditor::text() const
{
    if (m_line)
        return m_line->text();
    if (m_combo)
        return m_unlisted ? m_typed : m_combo->currentText();
    return dataText();
}

void DwCellEditor::setText(const QString& text)
{
    if (m_line) {
        QString t = text;
        if (!m_style.caseMode.isNull())
            t = applyCase(t, m_style.caseMode);
        m_line->setText(t);
    } else if (m_combo) {
        clearTyped();
        // A display text is tried first, then free text, then a data value: with the entry Open/1
        // in a list without typing, both "Open" and "1" show Open.
        const int index = m_combo->findText(text);
        if (index >= 0)
            m_combo->setCurrentIndex(index);
        else if (m_combo->isEditable())
            m_combo->setEditText(text);
        else
            load(text); // a data value given as text
    } else {
        load(text);
    }
}

// Compares texts and keeps no flag, so a change typed and then taken back counts as loaded again.
bool DwCellEditor::isAsLoaded() const { return m_line && m_line->text() == m_loaded; }

void DwCellEditor::selectText(int start, int length)
{
    QLineEdit* e = m_line ? m_line : (m_combo ? m_combo->lineEdit() : nullptr);
    if (!e)
        return;
    // start counts from 1, and both numbers are cut to the text: in "Hello", start 2 with length
    // 10 gives from 1 and length 4, selecting "ello".
    const int from = std::clamp(start - 1, 0, int(e->text().size()));
    e->setSelection(from, std::clamp(length, 0, int(e->text().size()) - from));
}

void DwCellEditor::selectAll()
{
    if (QLineEdit* e = m_line ? m_line : (m_combo ? m_combo->lineEdit() : nullptr))
        e->selectAll();
}

void DwCellEditor::setAlignment(Qt::Alignment horizontal)
{
    if (m_line)
        m_line->setAlignment(horizontal | Qt::AlignVCenter);
}

// Only a line has a read-only state that still allows selecting and copying; the other inputs are
// disabled instead.
void DwCellEditor::setReadOnly(bool on)
{
    if (m_line)
        m_line->setReadOnly(on);
    if (m_combo)
        m_combo->setEnabled(!on);
    if (m_check)
        m_check->setEnabled(!on);
    if (m_radios) {
        for (QAbstractButton* b : m_radios->buttons())
            b->setEnabled(!on);
    }
}

bool DwCellEditor::isAcceptable() const
{
    if (m_unlisted)
        return false;
    if (!m_line || m_style.mask.isEmpty())
        return true;
    // The validator let unfinished texts pass, so the mask is asked once more, with the same
    // kSigned, or a minus accepted while typing could be refused here.
    return EditMask(m_style.mask, kSigned).isAcceptable(m_line->text());
}

} // namespace rt
