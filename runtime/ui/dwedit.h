#pragma once

#include "runtime/core/editmask.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QValidator>
#include <QWidget>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace rt {

struct LayoutObject;
class DataStore;

// How a column of a data window is edited, read from its display object.
struct EditStyle {
    enum class Kind { Edit, EditMask, CheckBox, DropDownList, DropDownDataWindow, RadioButtons };
    Kind kind = Kind::Edit;
    int limit = 0;  // 0: no limit
    QChar caseMode; // 'u' upper, 'l' lower, null any
    bool password = false;
    QString mask; // editmask.mask
    QString on = QStringLiteral("1"), off = QStringLiteral("0"), checkText;
    int alignment = 0;                     // 0 left, 1 right, 2 centre: where a check box stands, as painted
    QList<QPair<QString, QString>> values; // display, data
    bool allowEdit = false;                // drop-downs that also take typed text
    bool autoSelect = true;                // a cell entered shows its text selected (edit.autoselect)
    QString dddwName, displayColumn, dataColumn;

    bool operator==(const EditStyle&) const = default;

    // tableValues: the values list of the table column, used when the
    // display object has none.
    static EditStyle of(const LayoutObject& column, const QString& tableValues = QString());
    // Display text of a data value through the values list ("" when absent
    // and the list does not allow editing; the value itself otherwise).
    QString displayOf(const QString& data) const;
    // Data value of a display text; the text itself when no entry matches.
    QString dataOf(const QString& display) const;
};

// Validates typed text against an edit mask and applies the column's case.
class DwValidator : public QValidator {
public:
    DwValidator(const QString& mask, QChar caseMode, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::unique_ptr<EditMask> m_mask;
    QChar m_case;
};

// The cell editor of a data window: one widget over the current cell, made
// for the column's edit style. Works with data texts (what the column
// stores); a drop-down shows the display texts of its list.
class DwCellEditor : public QWidget {
    Q_OBJECT
public:
    // child: the rows of a drop-down data window column (may be null).
    DwCellEditor(const EditStyle& style, DataStore* child, QWidget* parent);

    const EditStyle& style() const { return m_style; }
    // The value from the data, without marking a change.
    void load(const QString& data);
    // The pending data text the user (or setText) made.
    QString dataText() const;
    // The text as the editor shows it.
    QString text() const;
    // From code: counts as typed (validated on acceptText).
    void setText(const QString& text);
    void selectText(int start, int length);
    // The whole text, so that what is typed next replaces it.
    void selectAll();
    // A plain line of text (an edit or an edit mask), where a press places
    // the caret; a check box, a list or radio buttons take the press.
    bool isTextLine() const { return m_line != nullptr; }
    // A line whose text is still the one load() gave: nothing typed since.
    bool isAsLoaded() const;
    void setReadOnly(bool on);
    // Of the text in a line editor (a typed drop-down keeps its own).
    void setAlignment(Qt::Alignment horizontal);
    // The widget that takes the keyboard focus and the keys.
    QWidget* input() const { return m_input; }
    bool isAcceptable() const;
    // A list without typed text holds a typed text no entry begins with:
    // shown as typed, it is refused whole when the cell is left.
    bool isUnlisted() const { return m_unlisted; }

Q_SIGNALS:
    // The user changed the text (each key).
    void edited(const QString& text);
    // A pick or a toggle: the change is complete and is committed at once.
    void picked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRadio(const QString& display, int index);
    // Typed text in a list without typed text adds to what was typed since
    // the last pick; true when the text was the list's to take.
    bool typeIntoList(const QString& text);
    // What was typed so far picks the first entry whose shown text begins
    // with it, as a drop-down list does; a text no entry begins with stays
    // as typed (isUnlisted); nothing typed shows the loaded value again.
    void showTyped(const QString& typed);
    // Forgets what was typed (a pick, another value loaded).
    void clearTyped();

    EditStyle m_style;
    QWidget* m_input = nullptr;
    QLineEdit* m_line = nullptr;
    QComboBox* m_combo = nullptr;
    QCheckBox* m_check = nullptr;
    QButtonGroup* m_radios = nullptr;
    QList<QPair<QString, QString>> m_entries; // display, data of the drop-down
    QString m_typed;                          // a list's typed text since its last pick
    bool m_unlisted = false;                  // m_typed begins no entry
    QString m_loaded;
};

} // namespace rt
