#include "business/documents/document_list.h"
#include "business/documents/document_removal.h"
#include "business/documents/document_saved.h"
#include "business/documents/lost_answer.h"
#include "business/documents/opened_from_row.h"

#include "business/menus/item_table_menu.h"
#include "business/stock/recalcset.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/options.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"

#include <QFrame>
#include <QHash>
#include <QPair>

#include <optional>

namespace bizcore {

// --- DocumentList -------------------------------------------------------------

const rt::EventTable<DocumentList>& DocumentList::userEvents()
{
    static const rt::EventTable<DocumentList> table{
        {"ue_refresh", &DocumentList::ue_refresh}, {"ue_new", &DocumentList::ue_new},
        {"ue_edit", &DocumentList::ue_edit},       {"ue_del", &DocumentList::ue_del},
        {"ue_find", &DocumentList::ue_find},       {"ue_export", &DocumentList::ue_export},
    };
    return table;
}

namespace {

// Below the grid, in layout units.
constexpr int kFootMargin = 16;

// What the user marked in a list, by document key: the highlighted row and
// the ticked ones with their tick values.
struct Marks {
    QString current;
    QList<QPair<QString, rt::Value>> ticked;
};

Marks marksOf(const ListGrid& list)
{
    Marks m;
    const QString& key = list.spec().keyColumn;
    if (const int row = list.currentRow(); row > 0)
        m.current = list.dw_bill->getItemString(row, key);
    for (int r : list.tickedRows())
        m.ticked.append({list.dw_bill->getItemString(r, key), list.dw_bill->getItem(r, list.spec().tickColumn)});
    return m;
}

// After a re-read: the marked document is highlighted again where the list
// still has it (else the row the re-read left), the ticked ones ticked.
void restoreMarks(ListGrid& list, const Marks& m)
{
    rt::DataWindow& grid = *list.dw_bill;
    QHash<QString, int> rowOf;
    for (int r = grid.rowCount(); r >= 1; --r)
        rowOf.insert(grid.getItemString(r, list.spec().keyColumn), r);
    for (const auto& [key, tick] : m.ticked)
        if (const int r = rowOf.value(key); r > 0)
            grid.setItem(r, list.spec().tickColumn, tick);
    if (const int r = m.current.isEmpty() ? 0 : rowOf.value(m.current); r > 0) {
        frame::highlightOnly(grid, r);
        grid.scrollToRow(r);
    }
}

} // namespace

DocumentList::DocumentList(DocumentListSpec spec) : ListGrid(std::move(spec))
{
    setTitle(this->spec().title);
    resizeUnits(4686, 2416);
    setCentered(true);
    setWindowState(windowState() | Qt::WindowMaximized);

    const QString menuName = this->spec().menu;
    if (!menuName.isEmpty() && rt::ClassRegistry::global().findClass(menuName)) {
        menu = rt::createMenu(menuName, this);
        if (auto* table = qobject_cast<ItemTableMenu*>(menu))
            table->attachTo(this);
        else
            frame::styleListToolbar(*menu, this);
    }

    buildPeriodRow(client());
    buildGrid(client());
    using namespace rt::ctl;
    static const rt::ControlRow rows[] = {
        {Grid, "dw_bill", "", 0, 356, 4622, 1800, 0, Inherited},
        {Line, "ln_1", "", -18, 192, 4640, 8},
    };
    rt::ControlSet(this, client(), rows).bind("ln_1", ln_1);
    if (this->spec().doubleClickEdits)
        dw_bill->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
            if (row > 0)
                ue_edit();
        });
}

void DocumentList::open()
{
    connect(&DocumentSaved::instance(), &DocumentSaved::saved, this, [this](QObject* editor) {
        if (!isLive() || !editor || !m_editors.contains(editor))
            return;
        // A re-read by position would put another document under the
        // cursor where the save moved or added a row.
        const Marks kept = marksOf(*this);
        ue_refresh();
        restoreMarks(*this, kept);
    });
    connect(&DocumentSaved::instance(), &DocumentSaved::aboutToSave, this,
            [this](QObject* editor, rt::ReadAhead* after) {
                if (isLive() && editor && m_editors.contains(editor) && after)
                    savedReads(*after);
            });
    setUpMenu();
    prepareGrid();
    setTitle(f_lang(spec().title));
    translateCaptions();
    ue_refresh();
}

void DocumentList::openingReads(rt::ReadAhead& ahead)
{
    // The layout's statement as prepareGrid keeps it.
    dw_bill->setTransObject(rt::sqlca());
    is_sql = dw_bill->dataStore().getSQLSelect();
    listOpeningReads(ahead);
}

void DocumentList::setUpMenu()
{
    // The menu's table says what its window changes: hidden buttons,
    // captions, the receipt edition's items.
    if (auto* table = qobject_cast<ItemTableMenu*>(menu))
        table->applyWindowChanges();
}

void DocumentList::translateCaptions() { translatePeriodRow(); }

void DocumentList::activate() { gv_window = this; }

void DocumentList::resize(int, int, int)
{
    if (!ln_1 || !dw_bill)
        return;
    const int w = widthUnits();
    // The rule and the grid follow the window's size; the grid ends a
    // margin above the client's foot, leaving no empty strip under it.
    rt::setGeometryUnits(ln_1, -18, 192, std::max(0, w + 18), 8);
    rt::resizeUnits(dw_bill, std::max(0, w - 100), std::max(0, clientHeightUnits() - 356 - kFootMargin));
}

void DocumentList::ue_find() { findByDialog(); }

bool DocumentList::mayEdit(int) { return true; }

void DocumentList::ue_new()
{
    if (spec().editor.isEmpty())
        return;
    openThenRefresh(spec().newParm);
}

void DocumentList::openThenRefresh(const QString& parm)
{
    // A modal editor's save carries the re-read's reads with its commit.
    rt::RereadAfterCommit after({});
    savedReads(after.ahead());
    // An editor beside the list writes nothing as it opens: the re-read
    // goes with its opening's first trip. One that held the user (modal)
    // re-reads now.
    std::optional<rt::ReadAhead> reread(std::in_place, rt::sqlca());
    refreshAhead(*reread);
    reread->sendWithNextTrip();
    if (!openEditor(parm))
        reread.reset();
    ue_refresh();
}

rt::WindowRef DocumentList::openEditor(const QString& parm)
{
    const rt::WindowRef editor = rt::openWithParm(spec().editor, rt::Value(parm));
    m_editors.removeAll(QPointer<QObject>());
    if (editor && !m_editors.contains(editor.get()))
        m_editors << QPointer<QObject>(editor.get());
    if (editor)
        editorOpened(editor.get());
    return editor;
}

void DocumentList::ue_edit()
{
    const int row = currentRow();
    if (row < 1 || spec().editor.isEmpty() || !mayEdit(row))
        return;
    const qint64 key = dw_bill->getItem(row, spec().keyColumn).toLong();
    const OpenedFromRow from(dw_bill->dataStore(), row, key);
    if (spec().refreshAfterEdit)
        openThenRefresh(QString::number(key));
    else
        openEditor(QString::number(key));
}

QString DocumentList::deleteQuestion() const { return QStringLiteral("您确定要删除当前记录吗？"); }

QString DocumentList::deleteQuestionFor(const QList<int>&) { return deleteQuestion(); }

bool DocumentList::checkDelete(const QList<int>&, brix::ShopUnit&, QString*) { return true; }

bool DocumentList::deleteDocument(int, QString*) { return false; }

void DocumentList::ue_del()
{
    const QString right = deleteRight();
    if (!right.isEmpty() && f_getright(rt::Value(right)) == 0) {
        rt::messageBox(gs_msgtitle, deleteRefusal());
        return;
    }
    dw_bill->acceptText();
    QList<int> ticked = tickedRows();
    // Nothing ticked: the question speaks of the current document, so it is
    // the highlighted row; with no row either, the user is told.
    if (ticked.isEmpty() && currentRow() > 0)
        ticked << currentRow();
    if (ticked.isEmpty()) {
        rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("请先选择要删除的单据！")));
        return;
    }
    // The question's reads in one round trip before it (none where it reads
    // nothing), the delete's in the one that takes the lock; the refresh
    // that follows is read with the commit.
    rt::ReadAhead ahead(rt::sqlca());
    deleteReads(ticked, ahead);
    ahead.send();
    if (rt::messageBox(gs_msgtitle, deleteQuestionFor(ticked), rt::Icon::Question, rt::Buttons::YesNo, 2) != 1)
        return;
    // Stock and totals of every ticked document rebuilt once, not per document.
    Removal removal;
    removal.reads = [&](brix::ShopUnit& u, rt::ReadAhead& locked) { lockedDeleteReads(ticked, u, locked); };
    removal.check = [&](brix::ShopUnit& u, QString* message) { return checkDelete(ticked, u, message); };
    removal.remove = [&](brix::ShopUnit&, QString* message) {
        for (int row : ticked)
            if (!deleteDocument(row, message))
                return false;
        return true;
    };
    removal.afterwards = [&](rt::ReadAhead& after) { refreshReads(after); };
    removal.failedText = QStringLiteral("删除没有成功！");
    removal.commitFailed = [&](const QString& reason) { return commitFailed(reason); };
    removal.remaining = [&] {
        rt::Transaction::Query q;
        QStringList marks;
        for (int row : ticked) {
            marks << QStringLiteral("?");
            q.params << dw_bill->getItem(row, spec().keyColumn);
        }
        q.sql = QStringLiteral("SELECT COUNT(*) FROM %2 WHERE IID IN (%3)%1")
                    .arg(QStringLiteral("%1"), spec().headTable, marks.join(QStringLiteral(", ")));
        return q;
    };
    QString message;
    rt::ReadAhead refreshed(rt::sqlca());
    const RemovalOutcome outcome = removeTogether(removal, refreshed, &message);
    tellLostAnswer();
    if (outcome != RemovalOutcome::Removed) {
        if (!message.isEmpty())
            rt::messageBox(gs_msgtitle, message);
        return;
    }
    ue_refresh();
    if (!deleteSuccess().isEmpty())
        rt::messageBox(gs_msgtitle, deleteSuccess());
}

void DocumentList::savedReads(rt::ReadAhead& after)
{
    rt::DataStore& ds = dw_bill->dataStore();
    if (!ds.getSQLSelect().isEmpty())
        ds.readAhead(after);
}

void DocumentList::ue_export()
{
    const QString title = spec().exportTitle.isEmpty() ? this->title() : spec().exportTitle;
    dw_bill->setRedraw(false);
    f_dwtoexcel(dw_bill->dataStore(), rt::Value(title), rt::Value(QString()));
    dw_bill->setRedraw(true);
}

void DocumentList::ue_refresh() { ListGrid::ue_refresh(); }

int DocumentList::fu_seek(int li_flag) { return seekRow(li_flag); }

} // namespace bizcore
