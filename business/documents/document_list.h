#pragma once

#include "frame/list_nav.h"
#include "runtime/core/value.h"
#include "runtime/ui/window.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFrame;
class QWidget;

namespace brix {
class ShopUnit;
}

namespace rt {
class DataWindow;
class ReadAhead;
class DatePicker;
class Menu;
class PictureButton;
class RadioButton;
class StaticText;
} // namespace rt

// The document lists (delivery notes, current accounts, stock movements,
// the other document kinds, the repair list) share one window: a grid over
// the kind's head table whose SELECT is kept as opened and narrowed on
// every refresh by the chosen period and the own-records rule, a tick
// column, one highlighted row, header sorting, the spare head columns of
// the column settings, new and edit through the kind's editor, delete of
// the ticked documents in one unit of work, and export. A kind configures
// it through DocumentListSpec and adds its own commands.
namespace bizcore {

// select narrowed by a WHERE of condition, placed before the select's own
// closing ORDER BY (outside quotes and parentheses) so that the order
// stays; select has no WHERE of its own.
QString withWhere(const QString& select, const QString& condition);

// A SELECT and the conditions joined to it with AND. Every value goes as a
// bound parameter: a condition names its values with "?" and hands them
// along, so a quote or "%" in a typed text never changes the statement.
class ListStatement {
public:
    ListStatement() = default;
    explicit ListStatement(QString base) : m_base(std::move(base)) {}

    // Adds (condition); each "?" in it takes the next of params.
    ListStatement& where(const QString& condition, const QList<rt::Value>& params = {});
    // Adds every condition of other (its base is not used).
    ListStatement& where(const ListStatement& other);
    // column = value.
    ListStatement& equals(const QString& column, const rt::Value& value);
    // column LIKE '%text%': "%" and "_" the user typed keep their wildcard
    // meaning; quotes are data.
    ListStatement& contains(const QString& column, const QString& text);

    QString base() const { return m_base; }
    // The conditions alone, "(a) AND (b)"; "" for none.
    QString condition() const;
    // base + " WHERE " + conditions (base alone when there are none).
    QString sql() const;
    const QList<rt::Value>& params() const { return m_params; }
    bool hasConditions() const { return !m_conditions.isEmpty(); }

private:
    QString m_base;
    QStringList m_conditions;
    QList<rt::Value> m_params;
};

// A column name taken from settings: a plain identifier that the table has
// (one probe on sqlca). Anything else is refused.
bool isTableColumn(const QString& table, const QString& column);
// That probe, added to ahead (none for a name it refuses unread).
void tableColumnAhead(const QString& table, const QString& column, rt::ReadAhead& ahead);

// The periods of the list's radio row.
enum class ListPeriod { All, Year, Month, Week, Today };

// The first day of today's week: weeks run Monday to Sunday.
QDate weekStart(const QDate& today);

// What a find dialog hands its opener: the condition (bound values) and the
// date range as a grid filter, as two fields, so that nothing typed can
// split them; text is the one-text form for openers that read text only
// ("" when cancelled).
struct ListFind {
    bool cancelled = true;
    ListStatement condition; // conditions on the head table, no base
    QString dateFilter;      // grid filter over the list's date column
    QString text;            // "(0=0)…|date filter"
};

// What an opener hands a find dialog (the message object of the open): the
// head table its conditions name and the column-settings flag of its head
// columns. Without one a dialog finds delivery notes ("T_Bill", "1").
struct FindFor {
    QString headTable = QStringLiteral("T_Bill");
    QString headFlag = QStringLiteral("1");
};

struct DocumentListSpec {
    QString title;       // Chinese; through f_lang at open
    QString menu;        // menu class attached by name ("m_bill_list"); "" none
    QString listLayout;  // "dw_bill_brow"
    QString headTable;   // "T_Bill"
    QString dateColumn;  // "SendDate": week, today and date ranges
    QString yearColumn;  // "NYear"
    QString monthColumn; // "NMonth"
    QString ownerColumn; // "RcdMan": the own-records rule
    QString allRight;    // "100102": sees every user's documents
    QString tickColumn = QStringLiteral("checkit");
    QString keyColumn = QStringLiteral("iid");
    QString editor;                         // editor class opened by new and edit; "" none
    QString newParm;                        // what new hands the editor ("" or "0", as each editor reads it)
    QString findDialog;                     // answers a ListFind; "" none
    QString findFlag = QStringLiteral("1"); // the head columns' settings flag the find dialog offers
    bool dateRange = false; // a date range row (dp_start - dp_end, pb_find) instead of the period radios
    QString dateRangeCaption = QStringLiteral("日期范围");
    QString dateRangeTo = QStringLiteral("-"); // st_2 between the pickers
    bool headerSort = true;
    bool doubleClickEdits = true;  // a double click on a row opens it in the editor
    bool refreshAfterEdit = false; // edit re-reads the list once the editor is opened
    QString spareFlag;             // T_Bill_Col head flag of the spare columns; "" none
    // fu_setcol is the short form, run by nothing at open: the delivery-note
    // head settings ("1") show Rem1 to Rem3 under their captions where the
    // layout has them (headings keep their visibility).
    bool shortSetCol = false;
    QStringList spareColumns;      // orderno, rem1…rem15
    QString quantityFlag;          // T_Bill_Col flag of the quantity format ("2": the lines' "Amount")
    QString quantityColumn;        // "billnum"; its total "s_" + column takes the same format
    QString enterAppendColumn;     // Enter in it on the last row appends a row ("rem"); "" none
    QStringList translatedColumns; // shown in the interface language, stored as they are
    QString exportTitle;           // the workbook's title; "" = the window title
    // Pages of pageSize rows in the order of the list's SELECT: page n shows
    // the ranks up to min(n × size, rows), the last size of them, so that a
    // last page is always full. 0: one list.
    int pageSize = 0;
};

// The grid of a document list and what it does, for any window that
// carries one (the lists, the order picker): the period row, the kept
// SELECT narrowed by period, own records and a find, header sorting, one
// highlighted row, Enter as Tab, the spare columns and the quantity format.
// The window builds it on its client area and says what a double click
// does.
class ListGrid {
public:
    explicit ListGrid(DocumentListSpec spec);
    virtual ~ListGrid() = default;

    const DocumentListSpec& spec() const { return m_spec; }

    // The period and the own-records rule over the kept SELECT; the
    // current row stays by its position.
    virtual void ue_refresh();

    // Binds the grid, keeps its SELECT, sets up the spare columns and the
    // quantity format.
    void prepareGrid();
    // The period row's captions through f_lang.
    void translatePeriodRow();
    // Shows the spare columns the column settings switch on, with their
    // captions (the short form where the list switches it on). 1.
    int fu_setcol();
    // The same for the given settings flag and columns: each column its
    // first settings row switches on (ColLen above 0) is shown under the
    // row's caption; the others stay as they are. 1.
    int showSpareColumns(const QString& flag, const QStringList& columns);
    QString baseSql() const { return is_sql; }
    ListPeriod period() const;
    // The period's condition (bound values), no base.
    ListStatement periodCondition(const QDate& today) const;
    // Adds the own-records rule for a user without the all-documents right.
    void addOwnRecords(ListStatement& statement) const;
    // Retrieves statement (SELECT and values) with filter; redraw off
    // meanwhile; the current row kept by position when restoreRow.
    int retrieveList(const ListStatement& statement, const QString& filter, bool restoreRow);
    // The find dialog, then its condition over the kept SELECT; a cancelled
    // find changes nothing.
    void findByDialog();
    // The find's condition and date filter over the kept SELECT; row 1 current.
    void applyFind(const ListFind& find);
    // Paging: counts the rows of statement (ii_pagecnt never below 1);
    // false with the database's text in error.
    bool countPages(const ListStatement& statement, QString* error = nullptr);
    // Its count, sent ahead: countPages of the same statement takes it.
    void countPagesAhead(const ListStatement& statement, rt::ReadAhead& ahead);
    // Retrieves page ii_curpage of statement (ordered), cut by the database
    // from the rows matching now, whatever countPages counted last: a page
    // past them shows the last of them.
    int retrievePage(const ListStatement& statement, bool restoreRow);
    // That page's read, sent ahead: retrievePage of the same page takes it.
    void pageAhead(const ListStatement& statement, rt::ReadAhead& ahead);
    // Counts, then retrieves the last page, both in one round trip (the
    // page's offset the server's count of the same rows): ii_curpage the
    // last. False with the database's text in error when the count failed;
    // else the page's retrieve in *rows (-1 when it failed).
    bool countToLastPage(const ListStatement& statement, bool restoreRow, int* rows, QString* error = nullptr);
    // Its reads, sent ahead (the grid's statement kept): countToLastPage of
    // the same statement takes them.
    void countToLastPageAhead(const ListStatement& statement, rt::ReadAhead& ahead);
    // "第n页,共m页".
    QString pageLabel() const;
    int ii_curpage = 1;
    int ii_pagecnt = 1;
    qint32 il_rows = 0;

    // The rows whose tick is set, in list order.
    QList<int> tickedRows() const;
    // The current row, 0 when there is none.
    int currentRow() const;
    // Moves the highlighted row: 1 first, 2 back, 3 on, 4 last.
    int seekRow(int li_flag);
    // What ue_refresh would read, added to ahead instead of read (its
    // retrieveList reads ahead, the grid left as it is): the refresh after a
    // delete, sent with the delete's commit, finds its own statement there
    // whatever the grid's last retrieve was (a find's).
    void refreshAhead(rt::ReadAhead& ahead);

    rt::StaticText* st_1 = nullptr;
    rt::RadioButton *rb_all = nullptr, *rb_year = nullptr, *rb_month = nullptr, *rb_week = nullptr, *rb_today = nullptr;
    // dateRange only: from the working month's first day to today; pb_find refreshes.
    rt::DatePicker *dp_start = nullptr, *dp_end = nullptr;
    rt::StaticText* st_2 = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::DataWindow* dw_bill = nullptr;

    QString is_sql;    // the list layout's SELECT as opened, no WHERE
    QString is_precol; // the column the last header click sorted ascending

private:
    void setLastPageSelect(const ListStatement& statement);
    rt::ReadAhead* m_refreshAhead = nullptr;

protected:
    // The radio row (or date range) at y on parent, captions at x as the
    // lists place them.
    void buildPeriodRow(QWidget* parent, int y = 236);
    // The grid on parent with its events; a double click is the window's.
    void buildGrid(QWidget* parent);
    // Whether a ticked row is shown as ticked (the tick column's value).
    bool isTicked(int row) const;

private:
    int shortSetCol();
    // The store's SELECT retrieved as a page: redraw off, the row kept by
    // position when restoreRow.
    int retrieveShownPage(bool restoreRow);
    // The store's SELECT of page ii_curpage.
    void setPageSelect(const ListStatement& statement);
    void headerClicked(const QString& object);
    int keyEnter();
    void applyQuantityFormat();
    void translateStatuses();

    DocumentListSpec m_spec;
};

class DocumentList : public frame::ListNav<rt::MainWindow>, public ListGrid {
    Q_OBJECT
    RT_USER_EVENTS(DocumentList, frame::ListNav<rt::MainWindow>)
public:
    explicit DocumentList(DocumentListSpec spec);

    // Binds the grid, keeps its SELECT, sets up the spare columns and the
    // quantity format, translates the captions, then refreshes.
    void open() override;
    void activate() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    void ue_refresh() override;
    // The editor on a new document, then a refresh.
    virtual void ue_new();
    // The editor on the current row's document when mayEdit allows it.
    void ue_edit();
    // Deletes the ticked documents (deleteDocument) in one unit of work;
    // with none ticked, the highlighted one.
    void ue_del();
    // The find dialog, then its condition over the kept SELECT.
    void ue_find();
    // The shown rows to a workbook.
    void ue_export();
    int fu_seek(int li_flag) override;

    rt::Menu* menu = nullptr;
    QFrame* ln_1 = nullptr;

protected:
    // The list its open reads (listOpeningReads), with the opening's first
    // trip.
    void openingReads(rt::ReadAhead& ahead) override;
    // The reads of the open's refresh, added instead of read: by default the
    // list's own refresh through retrieveList. A kind whose refresh reads
    // otherwise, or whose statement its open settles first, says so here.
    virtual void listOpeningReads(rt::ReadAhead& ahead) { refreshAhead(ahead); }
    // Opens the editor with parm; a save there retrieves this list again.
    // The editor still open (not one that held the user until it closed).
    rt::WindowRef openEditor(const QString& parm);
    // openEditor, then the list read again.
    void openThenRefresh(const QString& parm);
    // The editor openEditor opened, before the user types into it.
    virtual void editorOpened(QObject*) {}
    // Before the editor opens on row; false refuses (the list has said why).
    virtual bool mayEdit(int row);
    // The right deleting needs; "" none.
    virtual QString deleteRight() const { return {}; }
    virtual QString deleteRefusal() const { return {}; }
    virtual QString deleteQuestion() const;
    // The question for deleting these rows; deleteQuestion() unless a kind
    // names what goes with them.
    virtual QString deleteQuestionFor(const QList<int>& rows);
    virtual QString deleteSuccess() const { return {}; }
    // Runs inside the delete's unit of work before anything is removed, over
    // every ticked row at once (a transfer's receiving store must still hold
    // the goods of all of them); false refuses with the message to show.
    virtual bool checkDelete(const QList<int>& rows, brix::ShopUnit& unit, QString* message);
    // Deletes the document of row inside the command's unit of work; false
    // on failure with the message to show ("" when one was shown already).
    virtual bool deleteDocument(int row, QString* message);
    // The delete's reads of these rows, its question's among them, sent
    // ahead in one round trip before the question.
    virtual void deleteReads(const QList<int>&, rt::ReadAhead&) {}
    // Those of its reads sent, inside its unit, in the trip that takes the
    // shop's lock, with the plan of what the unit collects
    // (UnitWrites::readAhead) after them: the question then costs no trip.
    virtual void lockedDeleteReads(const QList<int>&, brix::ShopUnit&, rt::ReadAhead&) {}
    // The reads of the refresh that follows a delete, sent with its commit:
    // by default those of the list's own refresh.
    virtual void refreshReads(rt::ReadAhead& after) { refreshAhead(after); }
    // The reads of the re-read that follows an editor's save, sent with its
    // commit: by default the list's last retrieve again, which a re-read
    // of the same rows takes.
    virtual void savedReads(rt::ReadAhead& after);
    // What a delete says when its unit did not commit (a write queued with
    // the commit failed, or the commit itself).
    virtual QString commitFailed(const QString& reason) const { return QStringLiteral("删除没有成功！") + reason; }
    // The menu's open-time changes (hidden buttons, captions).
    virtual void setUpMenu();
    // The captions of the window's controls through f_lang.
    virtual void translateCaptions();

private:
    QList<QPointer<QObject>> m_editors; // the editors this list opened
};

} // namespace bizcore
