#pragma once

#include "common/open_by_name.h"

#include "runtime/core/value.h"
#include "runtime/ui/window.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QLabel;

namespace rt {
class CommandButton;
class DataStore;
class DataWindow;
class GroupBox;
class StaticText;
} // namespace rt

namespace brix {

// What a picker hands back besides its text result (kept in the message's
// object slot): the text again, whether the user closed without a choice,
// and the chosen row's fields a caller may want without a second lookup.
struct PickerResult {
    QString value;
    bool cancelled = true;
    QHash<QString, rt::Value> fields; // by column name in small letters
    QStringList ticked;               // tick mode: the ticked rows' values, in list order
    rt::Value field(const QString& name) const { return fields.value(name.toLower()); }
};

// The paging of a list picker over the rows of a data store: the rows shown
// after the search are numbered 1…n in the column RowID (the others keep 0)
// and a page of ten is one filter on those numbers, so turning a page never
// reads the database.
class PickerPages {
public:
    static constexpr int kPageSize = 10;

    explicit PickerPages(rt::DataStore& rows) : m_rows(rows) {}

    // Numbers the rows shown now and counts the pages; then page 1 is shown.
    // The number of rows numbered.
    int start();
    // Shows page k (1-based) by its RowID filter.
    void show(int page);
    // False at the end (nothing changes).
    bool next();
    bool previous();
    int page() const { return m_page; }
    int pages() const { return m_pages; }
    int matches() const { return m_matches; }
    // "1/4" or "第 1 页，共 4 页".
    QString label(bool shortForm) const;

    // What a key (Windows virtual-key code) asks for: +1 next page, -1
    // previous page, 0 neither.
    static int pageStep(int key);
    // The row of the page a key chooses: 1…10 for a digit (0 is the tenth),
    // currentRow for Enter, 0 for any other key.
    static int rowOfKey(int key, int currentRow);

private:
    rt::DataStore& m_rows;
    int m_page = 1;
    int m_pages = 0;
    int m_matches = 0;
};

// The base of the modal list pickers (customers, suppliers, dictionary
// entries): one retrieve per opening, the picker's own search filter, pages
// of ten, digits, Enter and a double click to choose, + and - to page. A
// picker adds its layout, its search rule and its result column.
class PagedPicker : public rt::ResponseWindow {
    Q_OBJECT
public:
    // The window's height follows its bottom frame: the client ends as far
    // below it as the grid starts below the top (a design's height counts
    // its title bar and window frame).
    struct Geometry {
        int width = 3351;
        int gbY = 1476;   // the frame of the bottom line
        int lineY = 1564; // picture and hint
        int pageY = 1560; // page label
        // Tick mode: rows are ticked (tickColumn() 1) instead of chosen, and
        // 确定 answers the ticked values in list order joined by one space.
        bool ticks = false;
        int buttonsY = 0; // the buttons' row, between the grid and the frame
    };

    PagedPicker(const QString& title, const QString& dataObject, const Geometry& g);

    void open() override;
    void close() override;

    // The key event of the grid; only the key counts.
    void dw_select_ue_key(int key, int keyflags);
    void dw_select_rowfocuschanged(int currentrow);
    void dw_select_doubleclicked(int row);
    // Page turns; true when the page changed.
    bool fu_next();
    bool fu_prev();
    // Tick mode.
    void cb_ok_clicked();
    void cb_cancel_clicked();

    const PickerResult& result() const { return m_result; }
    const PickerPages& pages() const { return *m_pages; }

    QString is_value;
    int ii_curpage = 1;
    int ii_maxpage = 0;

    rt::DataWindow* dw_select = nullptr;
    QLabel* p_1 = nullptr;
    rt::StaticText* st_msg = nullptr;
    rt::StaticText* st_curpage = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr; // tick mode

protected:
    // The filter of the search text; "" keeps every retrieved row.
    virtual QString searchFilter(const QString& parm) const = 0;
    // The column handed back as the text result.
    virtual QString resultColumn() const = 0;
    // Arguments of the one retrieve.
    virtual QList<rt::Value> retrieveArgs(const QString& parm) const { return {}; }
    // Rows that come from elsewhere than the database: true when rows was
    // filled, and nothing is retrieved.
    virtual bool fillRows(rt::DataStore& rows, const QString& parm) { return false; }
    // Tick mode: the column holding 1 for a ticked row.
    virtual QString tickColumn() const { return QStringLiteral("CheckIT"); }
    // Translating captions, the title from the parameter, … before the retrieve.
    virtual void beforeRetrieve(const QString& parm) {}
    // The page label right after opening: short ("1/4") or long.
    virtual bool shortLabelAtOpen() const { return false; }

private:
    void choose(int row);
    void showPage(bool shortForm);

    QString m_resultColumn;
    bool m_confined = false;
    bool m_ticks = false;
    PickerResult m_result;
    std::unique_ptr<PickerPages> m_pages;
};

} // namespace brix
