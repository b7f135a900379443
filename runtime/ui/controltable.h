#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <span>

class QWidget;

namespace rt {

// A window's controls as a table: one row per control, in creation order
// (later rows are drawn over earlier ones, as Qt stacks siblings).
// ControlSet makes, names, fonts and places them under a parent; the window
// then takes them into its members by name.
//
//     using namespace rt::ctl;
//     const rt::ControlRow kRows[] = {
//         {Text, "st_1", "客户编码：", 5, 256, 407, 80, 0, AlignRight},
//         {Edit, "sle_cust", "", 411, 256, 471, 84, 10, SelectOnFocus},
//     };
//     rt::ControlSet(this, client(), kRows).bind("sle_cust", sle_cust);
namespace ctl {

enum Kind {
    Text,            // rt::StaticText
    Edit,            // rt::SingleLineEdit
    MultiEdit,       // rt::MultiLineEdit
    Masked,          // rt::MaskedEdit; the text is the mask
    Spin,            // rt::MaskedSpinEdit; the text is the mask
    DropDown,        // rt::DropDownListBox
    PictureDropDown, // rt::DropDownPictureListBox
    List,            // rt::ListBox
    Button,          // rt::CommandButton
    PictureButton,   // rt::PictureButton; the text is the picture
    Check,           // rt::CheckBox
    Radio,           // rt::RadioButton
    Group,           // rt::GroupBox
    Tab,             // rt::TabControl
    Page,            // a page of the tab control of the nearest Tab row above; the text is its caption
    Tree,            // rt::TreeView
    Picture,         // rt::StaticText showing a picture file (below the program folder), scaled to the control
    Grid,            // rt::DataWindow; the text is its layout (data object)
    Date,            // rt::DatePicker
    Progress,        // rt::ProgressBar
    Line,            // a sunken horizontal rule
    Browser,         // rt::WebBrowser (the help pages)
    Plain,           // a bare QWidget (a band or a holder of other controls)
};

enum Flag : unsigned {
    Hidden = 1u << 0,
    DisplayOnly = 1u << 1,   // edits: shown and selectable, not editable
    SelectOnFocus = 1u << 2, // edits: characters 1 to 100 selected on every focus
    Password = 1u << 3,
    Disabled = 1u << 4,
    ClickFocus = 1u << 5, // takes the focus by a click, never by Tab
    NoFocus = 1u << 6,
    Sorted = 1u << 7,        // lists
    WordWrap = 1u << 8,      // static text
    AllowNegative = 1u << 9, // masked edits
    AlignRight = 1u << 10,   // static text and edits
    AlignCenter = 1u << 11,
    Checked = 1u << 12,         // check and radio boxes
    NoFrame = 1u << 13,         // grids, edits, static text with a box otherwise
    NoHScroll = 1u << 14,       // grids: no horizontal scroll bar
    NoVScroll = 1u << 20,       // grids, multi-line edits: no vertical scroll bar
    EnterNextColumn = 1u << 15, // grids: Enter moves to the next column
    Transparent = 1u << 16,     // mouse clicks pass through (pictures laid over others)
    KeepFont = 1u << 17,        // the control keeps the font of its parent
    Underline = 1u << 18,
    Italic = 1u << 19,
    LinkLook = 1u << 21, // static text that acts as a button: blue, underlined, a hand pointer
    FlatLine = 1u << 22, // a line drawn in one tone rather than sunken
    // The control of this name is already under the parent (a base window
    // made it): the row places it and gives it its font, flags and tab place;
    // a static text takes the row's text when it has one, and an alignment
    // when the row names one.
    Inherited = 1u << 23,
    AlignLeft = 1u << 24, // an inherited static text made to align otherwise
    NoScrollBars = NoHScroll | NoVScroll,
};

} // namespace ctl

// One control. Positions and sizes in layout units, relative to the parent.
// tab: the control's place in the Tab order (controls with a value follow
// each other by value, equal values in row order); 0 leaves it where its
// creation puts it. points 0 and face nullptr take the set's defaults;
// colours are colour codes, -1 for the palette's.
struct ControlRow {
    ctl::Kind kind;
    const char* name;
    const char* text; // UTF-8
    int x = 0, y = 0, width = 0, height = 0;
    int tab = 0;
    unsigned flags = 0;
    int points = 0;
    const char* face = nullptr;
    int weight = 400;
    qint64 textColour = -1;
    qint64 backColour = -1;
};

// What every control shares unless its row says otherwise.
struct ControlStyle {
    const char* face = "宋体";
    int points = 9;
};

// The background of the suite's module windows (lists, editors, pickers).
inline QColor windowBackColour() { return QColor(236, 243, 252); }

// The controls of one table under one parent. A fault in the table (two
// rows of one name, a page without a tab) or in a binding (a name the table
// lacks, a member of another kind) is a runtime error naming the window and
// the control, raised while the window is built, so at its first open.
class ControlSet {
public:
    // window: whose controls these are (its class names it in errors).
    ControlSet(QWidget* window, QWidget* parent, std::span<const ControlRow> rows, const ControlStyle& style = {});

    // Takes the control of that name into member.
    template <class T> const ControlSet& bind(const char* name, T*& member) const
    {
        member = static_cast<T*>(take(name, T::staticMetaObject));
        return *this;
    }
    // The control of that name; the runtime error when the table has none.
    QWidget* control(const char* name) const;
    // Every control, in row order.
    const QList<QWidget*>& controls() const { return m_controls; }

private:
    QWidget* take(const char* name, const QMetaObject& type) const;
    [[noreturn]] void fail(const QString& what) const;

    QString m_window;
    QList<QWidget*> m_controls;
    QHash<QString, QWidget*> m_byName;
};

} // namespace rt
