/*
 * Builds and runs the window that enters, shows and saves one stock document of the kind it is
 * given. The constructor lays out and wires the controls, open fills the lists and proposes a
 * number, and a numeric parameter then makes it load a stored document for viewing instead. Saving
 * gathers the controls into a StockDocument, hands it to the kind's store and writes the returned
 * id and numbers back into the window. ii_isnew carries the state between these steps: 1 until a
 * document is loaded or stored, 0 afterwards. The hidden fields sle_billno and sle_iid hold the
 * stored keys that loading and saving share.
 */
#include "business/stock/stock_document_editor.h"

#include "business/documents/document_saved.h"
#include "business/menus/item_table_menu.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "frame/list_nav.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"

#include <QFrame>

using rt::Value;

namespace bizcore {

namespace {

// Sets the list to the entry whose text is the stored one (the last such
// entry); a value that no entry holds leaves the list as it was.
void showEntry(rt::DropDownListBox* list, const Value& stored)
{
    // A null stored value keeps the present selection, and so does a list this kind does not have.
    if (!list || stored.isNull())
        return;
    const QString value = stored.toString();
    // Entries are numbered from 1, so the last one is totalItems() itself.
    for (int i = 1; i <= list->totalItems(); ++i)
        if (list->text(i) == value)
            list->setText(list->text(i));
}

// Window units from the top. Fields are 84 high, so the second row ends at 156 + 84 = 240 and the
// grid starts 32 units below it.
constexpr int kHeaderRow1 = 40;
constexpr int kHeaderRow2 = 156;
constexpr int kGridTop = 272;

} // namespace

const rt::EventTable<StockDocumentEditor>& StockDocumentEditor::userEvents()
{
    // Built once, on the first call, and shared by all windows of this class.
    static const rt::EventTable<StockDocumentEditor> table{
        {"ue_new", &StockDocumentEditor::ue_new},     {"ue_del", &StockDocumentEditor::ue_del},
        {"ue_save", &StockDocumentEditor::ue_save},   {"ue_print", &StockDocumentEditor::ue_print},
        {"ue_close", &StockDocumentEditor::ue_close},
    };
    return table;
}

DocumentSpec StockDocumentEditor::stockSpec(const StockKind& kind)
{
    DocumentSpec s;
    s.kind = kind.kind;
    s.headTable = kind.headTable;
    s.lineTable = kind.lineTable;
    s.numbers = kind.numbers;
    // The key of the option that open reads to decide whether the document number may be typed.
    s.typedNumberOption = QStringLiteral("21");
    s.fixedLineFormula = true;
    s.codeFromStart = true;
    s.lines = LineEntrySpec::stock();
    // The four steps move between the lines.
    s.navigateLines = true;
    return s;
}

// The kind is kept by reference, not copied, so it must outlive the window. build has to run
// before wire, which chains the controls that build creates.
StockDocumentEditor::StockDocumentEditor(const StockKind& kind, const Setup& setup)
    : DocumentEditor(stockSpec(kind), {setup.title, QSize(4187, 2476), QString(), QRect(), QColor()}), m_kind(kind)
{
    if (rt::Menu* m = rt::createMenu(QStringLiteral("m_bill_db_edit"), this)) {
        // If the created menu is of another class the cast gives null, and menu stays null. Code
        // that uses menu has to test it first, as open does.
        menu = qobject_cast<ItemTableMenu*>(m);
        if (menu)
            menu->attachTo(this);
    }
    build(setup);
    wire();
}

void StockDocumentEditor::build(const Setup& setup)
{
    using namespace rt::ctl;
    // Without a second list the first row holds store, salesman, date and
    // number, and the remark has the second row to itself.
    const bool second = !setup.secondName.isEmpty();
    // Each block starts just right of the list before it. With a second list, that one ends at
    // 1384 + 590 = 1974 and the salesman starts at 1995; without it, the store ends at 389 + 590 =
    // 979 and the salesman starts at 1000, which leaves the date room at 1935.
    const int ywyX = second ? 1995 : 1000;
    const int dateX = second ? 5 : 1935, dateY = second ? kHeaderRow2 : kHeaderRow1;
    m_remX = second ? 1384 : 389;
    // A named copy, because the control row and the later bind use the pointer from constData(). A
    // temporary would be gone by then.
    const QByteArray secondName = setup.secondName.toLatin1();
    // Captions the kind names are set once the controls are made.
    std::vector<rt::ControlRow> rows{
        // The background panel lies under everything from the line down.
        frame::backgroundRow(4187, 2476),
        {Line, "ln_1", "", 0, 0, 4187, 8},
        {Text, "ck_t", "", 5, kHeaderRow1 + 8, 384, 76, 0, AlignRight},
        {DropDown, "ddlb_ck", "", 389, kHeaderRow1, 590, 84, 20},
    };
    // For a kind without a second list these rows are never made, so st_second and ddlb_second
    // stay null and other methods test them before use.
    if (second) {
        rows.push_back({Text, setup.secondCaptionName, "", 1000, kHeaderRow1 + 8, 384, 76, 0, AlignRight});
        rows.push_back({DropDown, secondName.constData(), "", 1384, kHeaderRow1, 590, 84, 30});
    }
    // The last three rows are never seen: sle_billno and sle_iid carry the document's number and
    // id, and dw_bill_m receives the stored head when a document is loaded.
    const rt::ControlRow rest[] = {
        {Text, "salesmanname_t", "经办人：", ywyX, kHeaderRow1 + 8, 330, 76, 0, AlignRight},
        {DropDown, "ddlb_ywy", "", ywyX + 330, kHeaderRow1, 590, 84, 40},
        {Text, "billno_t", "NO：", 2935, kHeaderRow1 + 8, 300, 76, 0, AlignRight},
        {Edit, "sle_showno", "", 3235, kHeaderRow1, 870, 84, 0, SelectOnFocus | DisplayOnly | ClickFocus},
        {Text, "senddate_t", "", dateX, dateY + 8, 384, 76, 0, AlignRight},
        {Date, "dp_date", "", dateX + 384, dateY, 590, 92, 10},
        {Text, "rem_t", "备 注：", m_remX - 384, kHeaderRow2 + 8, 384, 76, 0, AlignRight},
        {Edit, "sle_rem", "", m_remX, kHeaderRow2, 4105 - m_remX, 84, 50, SelectOnFocus},
        {Grid, "dw_det", "", 0, kGridTop, 4150, 1900, 60},
        {Edit, "sle_billno", "", 3235, 0, 500, 84, 0, SelectOnFocus | DisplayOnly | Hidden},
        {Edit, "sle_iid", "", 3735, 0, 300, 84, 0, SelectOnFocus | Hidden},
        {Grid, "dw_bill_m", "", 0, 0, 0, 0, 0, Hidden},
    };
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    const rt::ControlSet controls(this, client(), rows, {"宋体", 12});
    controls.bind("dw_bg", dw_bg)
        .bind("ln_1", ln_1)
        .bind("ck_t", ck_t)
        .bind("ddlb_ck", ddlb_ck)
        .bind("salesmanname_t", salesmanname_t)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("billno_t", billno_t)
        .bind("sle_showno", sle_showno)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem)
        .bind("dw_det", dw_det)
        .bind("sle_billno", sle_billno)
        .bind("sle_iid", sle_iid)
        .bind("dw_bill_m", dw_bill_m);
    // These names come from the setup, so they can only be bound when their rows were added above.
    if (second) {
        controls.bind(setup.secondCaptionName, st_second).bind(secondName.constData(), ddlb_second);
        st_second->setText(setup.secondCaption);
    }
    ck_t->setText(setup.storeCaption);
    senddate_t->setText(setup.dateCaption);
    // Both layouts come from the kind. Loading later looks columns up by name in the head layout,
    // so it has to provide them.
    dw_det->setDataObject(m_kind.lineLayout);
    dw_bill_m->setDataObject(m_kind.headLayout);

    // Tab stops as the window is laid out; Enter has its own path.
    for (QWidget* w : std::initializer_list<QWidget*>{ddlb_ck, ddlb_second, ddlb_ywy})
        if (w)
            w->setFocusPolicy(Qt::StrongFocus);
}

void StockDocumentEditor::wire()
{
    // Enter through the header: store, second value, salesman, date, remark,
    // then the lines (a first line when there is none).
    QList<QWidget*> path{ddlb_ck};
    // The path has five stops with a second list and four without.
    if (ddlb_second)
        path << ddlb_second;
    path << ddlb_ywy << dp_date << sle_rem;
    // Links neighbours only, so five stops give four links. The last stop, the remark, is linked
    // separately below because it leads into the grid.
    for (int i = 0; i + 1 < path.size(); ++i) {
        // Captured by value in the lambda, since this local ends with each pass of the loop.
        QWidget* next = path[i + 1];
        chain(path[i], [next] { return next; });
    }
    chain(
        sle_rem, [this] { return static_cast<QWidget*>(dw_det); },
        [this] {
            // Only an empty grid gets a line, so passing through the remark again does not pile up
            // blank ones.
            if (dw_det->rowCount() == 0)
                dw_det->insertRow(0);
        });

    wireLineEntry();
    // A value the cell refuses (letters in a quantity) is named by the grid's own message.
    dw_det->on(QStringLiteral("itemerror"), [](int, const QString&, const QString&) { return 0; });
}

void StockDocumentEditor::openingReads(rt::ReadAhead& ahead)
{
    // Announces the reads that open makes itself. The date, layout and dictionary argument here
    // should stay equal to those in open, or what is read ahead is not what open asks for.
    DocumentEditor::openingReads(ahead);
    rt::Transaction& t = rt::sqlca();
    NumberService::proposalAhead(ahead, m_kind.numbers, rt::now().date());
    dw_dict->setDataObject(QStringLiteral("dw_dict_list"));
    dw_dict->setTransObject(t);
    dw_dict->dataStore().readAhead(ahead, {Value(QStringLiteral("0006"))});
}

void StockDocumentEditor::loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row)
{
    // The lines as fu_loadbill reads them, with their sizes.
    readLineSizes(m_kind, dw_det->dataStore());
    DocumentEditor::loadDocumentRowAhead(ahead, list, row);
}

void StockDocumentEditor::open()
{
    setTitle(f_lang(title()));
    if (menu)
        menu->applyWindowChanges();
    // st_second is null for kinds without a second list.
    for (rt::StaticText* t : {ck_t, st_second, salesmanname_t, senddate_t, rem_t})
        if (t)
            t->setText(f_lang(t->text()));
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    // Typed or not, Tab never stops on the number: a click reaches it.
    sle_showno->setFocusPolicy(Qt::ClickFocus);
    // ii_show and ii_isnew start as for a new document. The parameter handled at the end may turn
    // both round.
    ii_show = 0;
    ii_isnew = 1;
    // Today at midnight; the time part is not used when the document is gathered for saving.
    dp_date->setValue(QDateTime(rt::now().date(), QTime(0, 0)));
    // The proposal is made for a viewed document too, and loading then overwrites it with the
    // stored numbers.
    fu_getno();

    rt::Transaction& t = rt::sqlca();
    dw_product->setDataObject(QStringLiteral("dw_product_find"));
    dw_product->setTransObject(t);
    dw_product->retrieve();
    dw_dict->setDataObject(QStringLiteral("dw_dict_list"));
    dw_dict->setTransObject(t);
    dw_dict->retrieve(QStringLiteral("0006"));
    ddlb_ck->reset();
    if (ddlb_second)
        ddlb_second->reset();
    // When the second value is also a store, both lists are filled from the same dictionary rows.
    // Otherwise the derived window supplies the entries through fillSecond.
    const bool secondStores = ddlb_second && m_kind.secondStoreChecked;
    for (int r = 1; r <= dw_dict->rowCount(); ++r) {
        const QString name = dw_dict->getItemString(r, QStringLiteral("name"));
        ddlb_ck->addItem(name);
        if (secondStores)
            ddlb_second->addItem(name);
    }
    if (ddlb_second && !secondStores)
        fillSecond();
    // selectItem counts from 1, and an empty dictionary leaves the store unselected.
    if (ddlb_ck->totalItems() > 0)
        ddlb_ck->selectItem(1);
    dw_ywy->setDataObject(QStringLiteral("dw_ywy_list"));
    dw_ywy->setTransObject(t);
    dw_ywy->retrieve();
    ddlb_ywy->reset();
    // The blank first entry lets a document have no salesman; it is the one selected below.
    ddlb_ywy->addItem(QString());
    for (int r = 1; r <= dw_ywy->rowCount(); ++r)
        ddlb_ywy->addItem(dw_ywy->getItemString(r, QStringLiteral("name")));
    ddlb_ywy->selectItem(1);
    // Only prepared here; open does not retrieve it.
    dw_kc->setDataObject(QStringLiteral("dw_store"));
    dw_kc->setTransObject(t);
    dw_det->setTransObject(t);

    // Null or \"0\" means a new document, and anything else is taken as an id: \"57\" loads
    // document 57, while text that is no number loads id 0. This has to come after the lists are
    // filled, because showEntry can only pick entries that are already there.
    const Value parm = rt::message().stringParm;
    if (!parm.isNull() && parm.toString() != QStringLiteral("0")) {
        ii_show = 1;
        bool ok = false;
        const qint64 iid = parm.toString().trimmed().toLongLong(&ok);
        fu_loadbill(ok ? iid : 0);
        // A document shown takes no typing; an empty view stays as it opened.
        if (ii_isnew == 0)
            showOnly();
    }
    ddlb_ck->setFocus(Qt::OtherFocusReason);
    // Last, so that the values filled in above do not count as the user's changes.
    markUnchanged();
}

void StockDocumentEditor::activate() { gv_window = this; }

void StockDocumentEditor::resize(int, int, int)
{
    // A resize can arrive before build has made the grid; there is nothing to place yet.
    if (!dw_det)
        return;
    const int w = widthUnits();
    // The rule, the panel, the remark and the lines follow the window's size.
    rt::setGeometryUnits(ln_1, 0, 0, std::max(0, w), 8);
    // The panel starts below the 8 units of the rule. Widths and heights are held at 0 or more, so
    // a very small window never yields a negative size.
    rt::setGeometryUnits(dw_bg, 0, 8, std::max(0, w), std::max(0, heightUnits() - 8));
    rt::setGeometryUnits(sle_rem, m_remX, kHeaderRow2, std::max(0, w - m_remX - 40), 84);
    // At a height of 2476 the grid gets 2476 - 272 - 20 = 2184 units.
    rt::setGeometryUnits(dw_det, 0, kGridTop, std::max(0, w - 20), std::max(0, heightUnits() - kGridTop - 20));
}

void StockDocumentEditor::ue_close() { rt::close(this); }

// Fills the hidden number and the shown one together. It is only a proposal: saving replaces both
// with what the store returns.
int StockDocumentEditor::fu_getno()
{
    const ProposedNumber p = NumberService::propose(m_kind.numbers, rt::now().date());
    sle_billno->setText(p.billNo);
    sle_showno->setText(p.showNo);
    return 1;
}

// Returns 0 whether or not the document was found, so callers look at ii_isnew, which turns 0 only
// after a full load.
int StockDocumentEditor::fu_loadbill(qint64 ll_iid)
{
    // Read before the head on purpose. A stamp read afterwards could belong to a newer state than
    // the one on screen.
    const std::optional<qint64> stamp = readStamp(ll_iid);
    headRead(ll_iid).retrieve();
    if (dw_bill_m->rowCount() < 1)
        return 0;
    // Kept only once the head is known to exist, so a failed load leaves the window's stamp alone.
    keepStamp(stamp);
    sle_iid->setText(QString::number(ll_iid));
    auto head = [&](const char* c) { return dw_bill_m->getItem(1, QString::fromLatin1(c)); };
    const Value billNo = head("billno");
    sle_billno->setText(billNo.isNull() ? QString() : billNo.toString());
    const Value showNo = head("showno");
    sle_showno->setText(showNo.isNull() ? QString() : showNo.toString());
    showEntry(ddlb_ywy, head("salesmanname"));
    showEntry(ddlb_ck, head("ck"));
    // The kind's column name is put in lower case for the lookup in the head layout.
    if (ddlb_second && !m_kind.secondColumn.isEmpty())
        showEntry(ddlb_second, head(m_kind.secondColumn.toLower().toLatin1().constData()));
    const Value rem = head("rem");
    sle_rem->setText(rem.isNull() ? QString() : rem.toString());
    // The document's date as it was sent.
    const Value sent = head("senddate");
    // Without a stored date the field keeps the day that open set.
    if (!sent.isNull())
        dp_date->setValue(sent.toDateTime());
    // Must precede the retrieve below, which fills this same grid.
    readLineSizes(m_kind, dw_det->dataStore());
    // The lines are found by document number, not by id, so sle_billno has to be set from the head
    // first.
    linesRead(sle_billno->text()).retrieve();
    readOnly();
    ii_isnew = 0;
    return 0;
}

void StockDocumentEditor::readOnly()
{
    lockHead({sle_showno, dp_date, ddlb_ck, ddlb_second, ddlb_ywy, sle_rem, dw_det});
}

void StockDocumentEditor::ue_new()
{
    if (linesFixed())
        return;
    ue_addrow();
}

void StockDocumentEditor::ue_del()
{
    if (linesFixed())
        return;
    const int row = dw_det->getRow();
    // With no current row, or one out of range, nothing is deleted.
    if (row < 1 || row > dw_det->rowCount())
        return;
    dw_det->deleteRow(row);
}

// Takes the window's present state. The header values are copies, but lines points at the grid's
// own data, so the result is only good while the grid lives and its rows stay unchanged.
StockDocument StockDocumentEditor::document()
{
    StockDocument d;
    d.isNew = ii_isnew == 1;
    // The id field is empty until a document is loaded or stored, which converts to 0.
    d.iid = sle_iid->text().trimmed().toLongLong();
    d.stamp = loadedStamp();
    d.billNo = sle_billno->text();
    d.showNo = sle_showno->text();
    d.ck = ddlb_ck->text();
    d.second = ddlb_second ? ddlb_second->text() : QString();
    d.salesman = ddlb_ywy->text();
    d.rem = sle_rem->text();
    d.sendDate = dp_date->value().toDateTime().date();
    // The period comes from the globals, not from the date in the header.
    d.year = gv_year;
    d.month = gv_month;
    d.now = rt::now();
    d.lines = &dw_det->dataStore();
    return d;
}

void StockDocumentEditor::ue_save()
{
    if (refusedInView())
        return;
    // Puts a cell still being typed into the grid's data, which the checks and the save below
    // read.
    dw_det->acceptText();
    // The number the user saw, noted before the save overwrites the field. It is left empty when
    // the document was stored earlier.
    const QString shown = ii_isnew == 1 ? sle_showno->text() : QString();
    // Lines whose code is blank text go; a line without any code stays, and
    // the save names it.
    dropLines(
        [](const rt::DataStore& lines, int r) {
            const Value pid = lines.getItem(r, QStringLiteral("productid"));
            return !pid.isNull() && pid.toString().trimmed().isEmpty();
        },
        Drop::Delete);
    // Tested after the blank lines are dropped, so a grid holding nothing but those is not saved.
    if (dw_det->rowCount() == 0 || refusedLineCode())
        return;
    // The lists that opened the editor re-read with the save's commit.
    rt::RereadAfterCommit after({});
    DocumentSaved::saving(this, after.ahead());
    const StoreOutcome out = saveStockDocument(m_kind, document());
    // On a refusal the numbers, the id and ii_isnew stay as they were, so the user can correct the
    // document and save again. m_lastRefusal keeps the message untranslated.
    if (!out.ok) {
        m_lastRefusal = out.message;
        showRefusal(out.translate ? f_lang(out.message) : out.message, out.focus, out.markRow);
        return;
    }
    m_lastRefusal.clear();
    // Taking over the stored id and numbers makes the next save in this window update this
    // document rather than add another.
    sle_iid->setText(QString::number(out.iid));
    sle_billno->setText(out.billNo);
    sle_showno->setText(out.showNo);
    tellStoredNumber(shown, out.showNo, out.numberTaken);
    // Set only after the store succeeded, since document() derives isNew from it.
    ii_isnew = 0;
    ue_new();
    documentSaved();
    inform(m_kind.saved);
}

// --- line entry ----------------------------------------------------------------

QString StockDocumentEditor::lineStore() const { return ddlb_ck->text(); }

// amount is the quantity column here. Names are compared exactly, including case, and any other
// column starts no calculation.
bool StockDocumentEditor::lineCalcOn(const QString& column) const
{
    // Cost price too: its cost amount and margin follow at once.
    return column == QStringLiteral("amount") || column == QStringLiteral("price")
        || column == QStringLiteral("inprice");
}

} // namespace bizcore
