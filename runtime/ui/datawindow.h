#pragma once

#include "runtime/app/events.h"
#include "runtime/core/value.h"
#include "runtime/dw/datastore.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace rt {

class DwCellEditor;
class DwPreview;
class Transaction;
class Window;

// The interactive data window: a scrolling view of a data store drawn by
// the band renderer, with a cell editor over the current column of the
// current row. Its events run by name (see on()/triggerEvent) as events of
// the window that holds it; a subclass may declare them in its own table
// (RT_USER_EVENTS(MyGrid, rt::DataWindow)). Rows and columns count from 1.
//
// Events raised, with their arguments: clicked, doubleclicked, rbuttondown
// (xpos, ypos, row, dwo; clicked 1 keeps the focus where it is);
// rowfocuschanging (currentrow, newrow; 1 keeps the old row);
// rowfocuschanged (currentrow); itemchanged (row, dwo, data; 1 refuses and
// keeps the focus, 2 refuses and restores the old value); itemerror (row,
// dwo, data; 1 no message, 2 takes the value, 3 drops it silently);
// itemfocuschanged (row, dwo); editchanged (row, dwo, data); getfocus,
// losefocus; retrievestart (1 no retrieval, 2 appends), retrieveend
// (rowcount); updatestart (1 no update), updateend (inserted, updated,
// deleted); dberror (code, text; 1 no message); sqlpreview (sql);
// ue_key (key, keyflags) on every key-down; ue_keyenter on Enter (1 handled).
class DataWindow : public QAbstractScrollArea, public EventTarget {
    Q_OBJECT
public:
    using Handler = std::function<Value(const QList<Value>&)>;
    enum class RowFocusIndicator { Off, FocusRect, Hand };
    // What Enter does when ue_keyenter leaves it to the grid.
    enum class EnterAction { NextRow, NextColumn };

    explicit DataWindow(QWidget* parent = nullptr);
    ~DataWindow() override;

    // The store itself, for operations the control does not forward. Its
    // changes of rows and items show at once (also those of stores sharing
    // its rows); after changing its layout in place (modify) through it,
    // call refresh().
    DataStore& dataStore() { return *m_store; }
    const DataStore& dataStore() const { return *m_store; }

    // --- layout and data (the data store's operations) ---
    int setDataObject(const QString& name);
    QString dataObject() const { return m_store->dataObject(); }
    int create(const QString& layoutText, QString* error = nullptr);
    int create(Layout layout);
    // What the application does to each layout a control takes (by
    // setDataObject or create), right after it took it and before the
    // caller goes on: one for the whole program; none by default. A control
    // of a window still being made has it done as the window's opening
    // begins, once its declared reads are added (what the hook reads then
    // goes in their trip), else when the control is first shown.
    using LayoutTaken = std::function<void(DataStore&)>;
    static void setLayoutTaken(LayoutTaken hook);
    // The hook of a layout taken while its window was being made, run now
    // (its opener's turn); nothing when none waits.
    void takeLayoutDue();
    int setTransObject(Transaction& t);
    int retrieve(const QList<Value>& args = {});
    template <class... A>
    requires(sizeof...(A) > 0 && (std::is_constructible_v<Value, const A&> && ...)) int retrieve(const A&... args)
    {
        return retrieve(QList<Value>{Value(args)...});
    }
    int update(bool resetFlags = true);
    int reset();
    int resetUpdate();
    int rowCount() const { return m_store->rowCount(); }
    int insertRow(int before);
    int deleteRow(int row);
    // The store's describe, with what only the control knows: firstrowonpage
    // and lastrowonpage of the page in view (preview) or of the rows in view,
    // and pagecountacross() in evaluate(…) while previewing.
    QString describe(const QString& request) const;
    QString modify(const QString& command);
    int setFilter(const QString& expression) { return m_store->setFilter(expression); }
    int filter();
    int setSort(const QString& keys) { return m_store->setSort(keys); }
    int sort();
    int find(const QString& expression, int start, int end) const { return m_store->find(expression, start, end); }
    int importString(const QString& text);
    int shareData(DataWindow& target);

    Value getItem(int row, const QString& column) const { return m_store->getItem(row, column); }
    QString getItemString(int row, const QString& column) const { return m_store->getItemString(row, column); }
    double getItemNumber(int row, const QString& column) const { return m_store->getItemNumber(row, column); }
    Decimal getItemDecimal(int row, const QString& column) const { return m_store->getItemDecimal(row, column); }
    QDateTime getItemDateTime(int row, const QString& column) const { return m_store->getItemDateTime(row, column); }
    QDate getItemDate(int row, const QString& column) const { return m_store->getItemDate(row, column); }
    // A write from code; on the current cell it also replaces the editor's
    // text (a pending edit there is discarded).
    int setItem(int row, const QString& column, const Value& value);
    int setItem(int row, int column, const Value& value);
    // A queued write: runs after the current event; the cell editor's pending
    // text is committed first, so this write wins.
    void postSetItem(int row, const QString& column, const Value& value);

    // --- rows, columns, selection ---
    int getRow() const { return m_store->getRow(); }
    int setRow(int row);
    int scrollToRow(int row);
    int scrollNextPage();
    int scrollPriorPage();
    int getColumn() const { return m_column; }
    QString getColumnName() const;
    int setColumn(int column);
    int setColumn(const QString& column);
    // Highlight independent of the current row; row 0 means every row.
    int selectRow(int row, bool select);
    bool isSelected(int row) const { return m_selected.contains(row); }
    // The first selected row after row (0: from the start); 0 when none.
    int getSelectedRow(int after) const;
    void setRowFocusIndicator(RowFocusIndicator indicator);
    RowFocusIndicator rowFocusIndicator() const { return m_indicator; }
    void setEnterAction(EnterAction a) { m_enterAction = a; }
    EnterAction enterAction() const { return m_enterAction; }
    // The row of the last click (0 on a heading or empty space).
    int clickedRow() const { return m_clickedRow; }

    // --- editing ---
    // Validates and stores the pending edit of the current cell (raising
    // itemchanged, or itemerror for a value the column refuses). 1, or -1
    // when the value was refused and the focus must stay.
    int acceptText();
    QString getText() const;
    int setText(const QString& text);
    int selectText(int start, int length);
    // The Tab key: the next (or previous) editable cell, row after row. 1
    // when the cell changed, 0 at the end, -1 when the pending edit was refused.
    int advance(bool backward = false);
    bool hasPendingEdit() const { return m_pending; }
    DwCellEditor* cellEditor() const;

    // --- printing and preview ---
    // Prints on the layout's printer (print.printername, else the current
    // printer) with its print properties; with the cancel dialog the user
    // may stop the job between sheets. 1 printed, -1 failed or cancelled.
    int print(bool cancelDialog = true);
    // The rows as a file of a format (the store's saveAs), or as the
    // printed pages in a PDF file. 1 or -1.
    int saveAs(const QString& path, DataStore::SaveAsType type, bool headings = true);
    int saveAsPdf(const QString& path);
    // Asks for a file name and a format (Excel, text, CSV, HTML, PDF). 1
    // written, 0 cancelled, -1 failed.
    int saveAs();
    // Preview mode (rizazarori.print.preview): the control shows the
    // printed pages, one sheet at a time; scrollNextPage/scrollPriorPage
    // turn sheets, scrollToRow shows the page of a row; the mouse wheel
    // scrolls a sheet and turns to the next or prior one at its ends.
    bool isPreview() const;
    // The sheet in view in preview (1-based) and the number of sheets; 0
    // outside preview.
    int previewSheet() const;
    int previewSheetCount() const;

    // --- drawing and hit testing ---
    void setRedraw(bool on);
    // Draws again from the store (after layout changes made through
    // dataStore(); its changes of rows and items show by themselves).
    void refresh();
    // "name TAB row" of the object under the mouse pointer; "" over empty space.
    QString objectAtPointer() const;
    // The object at a point of the viewport and the row under it.
    QString objectAt(const QPoint& viewportPos, int* row = nullptr) const;
    // A cell's rectangle in viewport pixels (empty when not shown).
    QRect cellRect(int row, const QString& column) const;
    QRect objectRect(const QString& name, int row) const;

    // --- drag and drop ---
    // Begin: the control is dragged (the pointer shows the drag icon); the
    // release of the left button over a data window, this one included,
    // drops it there: that control's dragdrop(source name, row, object)
    // runs with draggedObject() this one. End and Cancel stop it without a
    // drop. 1.
    enum class DragMode { Begin, End, Cancel };
    int drag(DragMode mode);
    bool isDragging() const { return m_dragging; }
    void setDragIcon(const QString& icon) { m_dragIcon = icon; }
    QString dragIcon() const { return m_dragIcon; }
    // The control whose drop is being handled, else nullptr.
    static DataWindow* draggedObject();
    // Ends this control's drag as a drop on target at a point of target's
    // viewport (what a release over it does).
    void dropOn(DataWindow* target, const QPoint& viewportPos);

    // --- events ---
    // A handler for an event by name (case-insensitive); replaces any
    // earlier one. Typed arguments are converted by position.
    void setEvent(const QString& name, Handler handler);
    template <class F> void on(const QString& name, F f) { setEvent(name, adaptCall(std::move(f))); }
    // The handler set for an event (null for none), to be put back after
    // one of a caller's own.
    Handler eventHandler(const QString& name) const { return m_handlers.value(name.toLower()); }
    // Runs an event now (from code: dw_det.ue_keyenter); null when nobody
    // handles it.
    Value triggerEvent(const QString& name, const QList<Value>& args = {});

    // EventTarget
    QString eventClassName() const override;
    QObject* eventObject() override { return this; }
    bool runUserEvent(const QString& lowerName, const QList<Value>& args, Value& result) override;

Q_SIGNALS:
    void rowFocusChanged(int row);
    // Before each sheet of a print job (sheet from 1).
    void printProgress(int sheet, int sheets);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct View;
    struct Hit;
    struct Shot;

    Window* ownerWindow() const;
    Value runNamed(const QString& name, const QList<Value>& args, bool ownEvent);
    Value raise(const QString& name, const QList<Value>& args = {});
    int raiseInt(const QString& name, const QList<Value>& args = {});

    void updateFrame();
    void repaintRows();
    void paintRows(QPainter& p) const;
    void invalidate();
    void invalidateRows();
    void scheduleGeometry();
    void flushGeometry();
    bool reuseEditor(int row);
    void dropViews() const;
    void storeChanged(DataStore::Change change, int row, int column);
    void layoutReplaced();
    DwPreview* preview() const;
    int firstRowInView() const;
    int lastRowInView() const;
    void rowsInView(int* first, int* last) const;
    void itemEdited(int column);
    bool previewKey(QKeyEvent* event);
    void previewScroll(int pixels);
    void showSheet(int sheet);
    void ensureView() const;
    void layOutRows(View& view) const;
    void rowsReordered();
    void updateScrollBars();
    Hit hitTest(const QPoint& viewportPos) const;
    QPointF toPage(const QPoint& viewportPos, int* region) const;
    QRect toViewport(const QRectF& pageUnits, int region) const;
    QRectF visibleUnits(const QRect& pagePixels) const;
    QList<int> tabColumns() const;
    bool isEditable(int column, int row) const;
    bool isProtected(int column, int row) const;
    std::optional<qint64> columnNumber(int column, QStringView attr, int row) const;
    void alignEditor(int row);
    void fontEditor();
    int moveTo(int row, int column);
    int changeRow(int row);
    void rebuildEditor();
    void placeEditor();
    // What of a column's box its border takes (screen pixels), left free by the editor.
    QMargins borderMargins(int column) const;
    void loadEditor();
    void loadEditorLater();
    void loadStaleEditor() const;
    void selectOnEntry();
    bool handleKey(QKeyEvent* event);
    QString dwoOf(int column) const;
    QPoint unitsOf(const QPoint& viewportPos) const;
    void syncRowAfterChange(int oldRow);
    int reorder(const std::function<int()>& operation);
    int resizeColumn(const QString& header, qreal newWidth);

    std::unique_ptr<DataStore> m_store;
    mutable std::unique_ptr<View> m_view;
    mutable std::unique_ptr<DwPreview> m_preview;
    // What the rows' area showed when last painted, and for what: a paint
    // with nothing changed since (a grab, the area an editor leaves) copies
    // it. Anything that changes what the rows show counts a change.
    std::unique_ptr<Shot> m_shot;
    mutable quint64 m_rowsChanges = 0;
    mutable QString m_previewKey;   // the print properties the preview was laid out for
    mutable int m_previewSheet = 0; // kept while the preview is laid out again
    QHash<QString, Handler> m_handlers;
    QSet<int> m_selected;
    int m_column = 0;
    int m_clickedRow = 0;
    RowFocusIndicator m_indicator = RowFocusIndicator::Off;
    EnterAction m_enterAction = EnterAction::NextRow;
    QPointer<DwCellEditor> m_editor;
    int m_editorRow = 0, m_editorColumn = 0;
    bool m_pending = false;
    bool m_layoutDue = false; // the layout hook waits for the window's opening
    bool m_inItemChanged = false;
    bool m_redraw = true;
    QPoint m_wheelRest;  // wheel turns short of a notch (preview)
    int m_storeBusy = 0; // inside our own store call, which redraws by itself
    QMetaObject::Connection m_focusWatch;
    bool m_swappingEditor = false;
    // Scroll bars and the editor's place wait for the rows to stop changing.
    bool m_geometryDirty = false;
    bool m_geometryPosted = false;
    // The editor's text waits likewise while it follows the current row
    // over many inserts and discards: laying each text out would cost far
    // more than the row. Anything that reads, shows or types into the
    // editor takes the text first.
    bool m_editorStale = false;
    bool m_editorLoadPosted = false;
    bool m_focusInside = false;
    // A cell entered shows its text selected: set where the entry waits for
    // its text (the load selects), and for the press and double click that
    // brought the focus in, which would place the caret after it.
    bool m_selectOnLoad = false;
    bool m_selectOnPress = false;
    std::optional<quint64> m_entryPressTime;
    // Header drag: the heading object being widened and where it started.
    QString m_resizing;
    bool m_dragging = false;
    QString m_dragIcon;
    qreal m_resizeStartX = 0;
    qreal m_resizeStartWidth = 0;
};

// What a user calls a column: its heading (the text object "<column>_t"),
// else its name.
QString columnHeading(const DataStore& store, int column);

// The text a cell editor starts from: a number as its column's display
// format shows it, without group separators, while that keeps its value
// ("1.80" for 1.800000 under "#,##0.00"), else its shortest exact form; other
// values as text.
QString cellEditText(const Value& value, const QString& displayFormat);

} // namespace rt
