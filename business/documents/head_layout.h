#pragma once

// The head of a document editor shaped by its column settings (the head
// rows of T_Bill_Col), beside ColumnSettings, which shapes the detail grid.
// An editor describes its head once, as fields (caption, edit, list) named
// by ColName, and hands the head rows to apply(); arrange() places the
// lists, the remark row and the grid; setDefaults() writes the head
// defaults. Which fields may be hidden, which fields the remark row tests,
// the row step and margins are parameters, so that every editor with such a
// head (order, purchase, quotation, …) configures this one class.

#include "business/templates/column_settings.h"
#include "runtime/core/value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace rt {
class DataStore;
class DropDownListBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace bizcore {

struct HeadField {
    enum class Kind {
        Caption,    // a fixed field: only its caption follows the settings
        Switchable, // ColLen below 1 hides caption, edit and list; a DictName makes it a list
        Remark,     // caption, and the edit's text from ColDefault
    };
    QString colName; // as the settings name it, exactly ("OrderNO", "Rem1")
    Kind kind = Kind::Caption;
    rt::StaticText* caption = nullptr;
    rt::SingleLineEdit* edit = nullptr;
    rt::DropDownListBox* list = nullptr;
    bool takesDefault = false;      // setDefaults writes its edit
    bool captionWhenHidden = false; // a hidden field still takes its caption (the order number)
};

// Where the remark row and the grid go (after apply()).
struct HeadArrangement {
    // The first of these fields that is hidden gives the remark its row;
    // when none is, the row of the last one plus rowStep.
    QStringList testedFields;
    rt::StaticText* remarkCaption = nullptr;
    rt::SingleLineEdit* remarkEdit = nullptr;
    QWidget* grid = nullptr; // goes rowStep below the remark's edit
    int windowHeight = 0;    // layout units; the grid ends bottomMargin above it
    int rowStep = 100;
    int bottomMargin = 500;
};

// The note's customer as the head and line defaults read it: the value of a
// column of its record; nullopt when there is no customer or no such column.
using RecordReader = std::function<std::optional<rt::Value>(const QString& column)>;

// A RecordReader over row 1 of a grid (the customer list filtered to the
// note's customer); column names without regard to case.
RecordReader firstRowReader(const rt::DataStore& grid);

class HeadLayout {
public:
    explicit HeadLayout(QList<HeadField> fields = {}) : m_fields(std::move(fields)) {}

    void setFields(QList<HeadField> fields) { m_fields = std::move(fields); }
    // Whether a caption of more than four characters takes the text size 12
    // (on unless an editor's head keeps its designed size).
    void setCaptionSizeRule(bool on) { m_captionSizeRule = on; }
    const QList<HeadField>& fields() const { return m_fields; }
    const HeadField* field(const QString& colName) const;

    // Captions "CnName:" (trimmed, a text size of 12 for more than four
    // characters under the size rule), hidden, typed or dictionary fields, the remark's text.
    // Names are trimmed and matched exactly; unknown names change nothing.
    void apply(const QList<ColumnSetting>& headRows);
    // Every list onto its edit's place, the remark row, the grid below it
    // (its height never below 0).
    void arrange(const HeadArrangement& a) const;
    // The head defaults: "today", "time", "[column]" (text) and "<column>"
    // (number) of the customer when the row's ColLen is above 0, else the
    // text itself, into the edits of the fields that take defaults.
    void setDefaults(const QList<ColumnSetting>& headRows, const RecordReader& customer, const QDateTime& now) const;

    // Edit and list both invisible.
    static bool isHidden(const HeadField& f);
    static QString captionText(const QString& cnName);
    // The text size a caption carries: 12 for more than four characters,
    // else what it had (-12 as designed).
    static int captionSize(const rt::StaticText* caption);

private:
    QList<HeadField> m_fields;
    bool m_captionSizeRule = true;
};

// Right-aligned captions of a head whose boxes reach the field after them
// stop a few pixels short of it, as far as their boxes have room: a caption
// flush against a frame reads as part of the field.
void spaceCaptions(QWidget* client);

// The rows of a settings grid (layout dw_col) as ColumnSettings reads them.
QList<ColumnSetting> settingsOf(const rt::DataStore& dwCol);

// A number as plain text: no thousands separators, no trailing zeros.
QString plainNumber(const rt::Value& v);

} // namespace bizcore
