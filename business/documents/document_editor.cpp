/*
 * Drives an editor window for one stored document made of a head and a grid of lines. Opening
 * loads lookup grids and column settings, then shows a stored document or starts a new one, and
 * fills a navigation list with the current month's documents. Reads are declared ahead with the
 * same query builders that later make them, so both sides have to change together. While lines are
 * edited, amounts are computed by a fixed formula or by expressions from the settings, and prices
 * come from quotations, former sales and customer levels. A change tracker, started by the first
 * markUnchanged, decides whether closing, moving or searching must first ask about saving.
 */
#include "business/documents/document_editor.h"
#include "business/documents/document_list.h"
#include "business/documents/document_loader.h"
#include "business/documents/document_saved.h"
#include "business/documents/document_store.h"
#include "business/documents/head_layout.h"
#include "business/documents/lost_answer.h"
#include "business/documents/unsaved_changes.h"
#include "business/documents/zk.h"
#include "business/menus/item_table_menu.h"
#include "business/templates/column_settings.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/builtins.h"
#include "runtime/core/format.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/maskededit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QRegularExpression>

using rt::Decimal;
using rt::Value;

namespace bizcore {

namespace {

// Grids made here hold data for the editor's code and are not shown; the parent widget passed in
// takes them over.
rt::DataWindow* hiddenGrid(QWidget* parent)
{
    auto* dw = new rt::DataWindow(parent);
    dw->hide();
    return dw;
}

// Functions an expression calls by name, outside its quoted texts.
QStringList calledNames(const QString& expression)
{
    // A tilde escapes the character after it, so the text 'a~'b' is matched as one piece and not
    // ended at the inner quote.
    static const QRegularExpression quoted(QStringLiteral("'(?:~.|[^'~])*'|\"(?:~.|[^\"~])*\""));
    static const QRegularExpression call(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
    QString bare = expression;
    // Texts are emptied before names are collected, so a bracket inside a text is not taken for a
    // call: if(n = 'f(x)', round(a, 2), 0) becomes if(n = '', round(a, 2), 0) and yields if and
    // round, but not f.
    bare.replace(quoted, QStringLiteral("''"));
    QStringList names;
    for (auto it = call.globalMatch(bare); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

const rt::EventTable<DocumentEditor>& DocumentEditor::userEvents()
{
    static const rt::EventTable<DocumentEditor> table{
        {"ue_first", &DocumentEditor::ue_first},   {"ue_prev", &DocumentEditor::ue_prev},
        {"ue_next", &DocumentEditor::ue_next},     {"ue_end", &DocumentEditor::ue_end},
        {"ue_addrow", &DocumentEditor::ue_addrow},
    };
    return table;
}

// The other constructor runs first and makes the hidden grids; the look is stored only afterwards.
// makeDetailGrid reads m_look, so it can be called only once this body has stored it.
DocumentEditor::DocumentEditor(DocumentSpec spec, const EditorLook& look) : DocumentEditor(std::move(spec), look.form)
{
    m_look = look;
    setTitle(look.title);
    resizeUnits(look.units.width(), look.units.height());
    setCentered(true);
    // An invalid colour means that the look sets none, and the window keeps its default
    // background.
    if (look.back.isValid())
        setBackColor(look.back);
}

// The form picks the window kind here and is kept, because close() hands an answer back for the
// modal form alone.
DocumentEditor::DocumentEditor(DocumentSpec spec, EditorForm form)
    : rt::Window(form == EditorForm::Modal ? rt::WindowKind::Response : rt::WindowKind::Main), m_spec(std::move(spec)),
      m_form(form)
{
    frame::hideToolbarStrip(*this);
    dw_product = hiddenGrid(client());
    dw_cust = hiddenGrid(client());
    dw_dict = hiddenGrid(client());
    dw_ywy = hiddenGrid(client());
    dw_kc = hiddenGrid(client());
    dw_col = hiddenGrid(client());
    dw_col_m = hiddenGrid(client());
}

void DocumentEditor::attach(ItemTableMenu* menu)
{
    menu->setParent(this);
    menu->attachTo(this);
    menu->applyWindowChanges();
}

void DocumentEditor::makeDetailGrid()
{
    // The row below keeps only a raw pointer to these bytes, so they need a named variable that
    // lives until bind has run. dw_det is set by that bind and has to exist before markUnchanged
    // first hands it to the change tracker.
    const QByteArray layout = m_look.detailLayout.toLatin1();
    const QRect& r = m_look.detailUnits;
    const rt::ControlRow row[] = {{rt::ctl::Grid, "dw_det", layout.constData(), r.x(), r.y(), r.width(), r.height(), 0,
                                   rt::ctl::EnterNextColumn}};
    rt::ControlSet(this, client(), row).bind("dw_det", dw_det);
}

// Two decimals and at least one digit before the point: 0.5 gives 0.50 and 1234.5 gives 1234.50.
QString DocumentEditor::money(const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); }

// Text that is empty or no number counts as 0, so a caller cannot tell a blank box from a typed
// zero.
Decimal DocumentEditor::amountOf(const QString& text)
{
    const auto d = Decimal::parse(text.trimmed());
    return d ? *d : Decimal(0);
}

// Gives the amount taken off, not the amount left to pay. The rate z is in tenths: r = 200 and z =
// 8.5 leave 200 * 0.85 = 170, so 30 comes off. A rate of 0 means no discount, not that everything
// is free.
Decimal DocumentEditor::discountAmount(const Decimal& r, const Decimal& z)
{
    if (z.isZero())
        return Decimal(0);
    // The part to pay is rounded, and the discount is what remains, so both add up to r exactly:
    // 99.99 at 9 leaves 89.991, rounded to 89.99, and takes off 10.00.
    return r - (r * (z / Decimal(10))).round(2);
}

// Keeps a rate within 0 to 10: -1 becomes 0 and 12 becomes 10. Both ends give a discount of 0 in
// discountAmount.
Decimal DocumentEditor::boundedRate(const Decimal& rate)
{
    if (rate < Decimal(0))
        return Decimal(0);
    if (rate > Decimal(10))
        return Decimal(10);
    return rate;
}

// A discount may not exceed the receivable nor turn its sign, which also covers negative
// documents: for -100 a discount of -30 fits, while -120 and 30 do not.
bool DocumentEditor::discountFits(const Decimal& discount, const Decimal& receivable)
{
    if (discount.isZero())
        return true;
    // With a receivable of 0 the signs differ for any discount other than 0, so it is refused
    // here.
    if (discount.sign() != receivable.sign())
        return false;
    return discount.sign() > 0 ? discount <= receivable : discount >= receivable;
}

Decimal DocumentEditor::zkAsTenths(const Value& zk) { return zk::asTenths(zk); }

Decimal DocumentEditor::zkAsFactor(const Value& zk) { return zk::asFactor(zk); }

// Splits a picker's answer into pairs: "A01^B7,A02" gives A01 with B7, and A02 with an empty
// second part. Only the first ^ of a pair divides it. Empty text needs its own return, since split
// would give one empty entry for it.
QList<PickedProduct> DocumentEditor::parsePicked(const QString& text)
{
    QList<PickedProduct> out;
    if (text.isEmpty())
        return out;
    for (const QString& pair : text.split(u',')) {
        const qsizetype at = pair.indexOf(u'^');
        if (at < 0)
            out.append({pair, QString()});
        else
            out.append({pair.left(at), pair.mid(at + 1)});
    }
    return out;
}

// Name and code travel in one list entry, with 100 spaces between them. payTypeCode takes the last
// 10 characters and payTypeName the first 20, so the round trip holds for codes of up to 10
// characters and names of up to 20.
QString DocumentEditor::payTypeEntry(const QString& name, const QString& code)
{
    return name + QString(100, u' ') + code;
}

QString DocumentEditor::payTypeCode(const QString& entry) { return entry.right(10).trimmed(); }
QString DocumentEditor::payTypeName(const QString& entry) { return entry.left(20).trimmed(); }

// The result is a chain of ORs without outer brackets, so a caller that joins it to another
// condition with AND has to put brackets around it.
QString DocumentEditor::productSearchFilter(const QString& text, bool codeFromStart, bool spec)
{
    const QString t = rt::quoteLiteral(QStringLiteral("%") + text + QStringLiteral("%"));
    const QString l = rt::quoteLiteral(QStringLiteral("%") + text.toLower() + QStringLiteral("%"));
    // With codeFromStart, the text "Ab" looks for codes beginning with it ('Ab%'); otherwise it
    // may stand anywhere in the code ('%Ab%'). The spelling column is compared in lower case on
    // both sides.
    const QString code = codeFromStart ? rt::quoteLiteral(text + QStringLiteral("%")) : t;
    // The three values go into one arg call, which fills the places in a single pass. Chained
    // calls would also replace a %2 that the user typed in the search text.
    return QStringLiteral("(ProductID Like %1) OR (ProductName Like %2) OR (Lower(Spell) Like %3)").arg(code, t, l)
        + (spec ? QStringLiteral(" OR (Lower(gg) Like %1)").arg(l) : QString());
}

// A null factor makes its product null instead of 0, so an unfilled line shows empty amounts.
// Sizes are divided by 1000 before they are multiplied: 2000 by 1500 by 1000 with amount 2 gives 2
// * 1.5 * 1 * 2 = 6 as goodsArea.
DocumentEditor::LineAmounts DocumentEditor::lineAmounts(const Value& amount, const Value& inPrice, const Value& price,
                                                        const Value& length, const Value& width, const Value& height)
{
    auto times = [](const Value& a, const Value& b) {
        return a.isNull() || b.isNull() ? Value() : Value(a.toDecimal() * b.toDecimal());
    };
    auto cents = [](const Value& v) { return v.isNull() ? v : Value(v.toDecimal().round(2)); };
    auto size = [](const Value& v) { return v.isNull() ? v : Value(v.toDecimal() / Decimal(1000)); };
    LineAmounts out;
    out.goodsArea = times(times(times(size(length), size(width)), size(height)), amount);
    // A length above 0 switches the line to pricing by size. With goodsArea 6 and price 10
    // billMoney is 60.00; with length 0 or null and amount 2 it is 20.00. Once the length is set,
    // a null width or height leaves both money values null.
    const Value& base = !length.isNull() && length.toDecimal() > Decimal(0) ? out.goodsArea : amount;
    out.inMoney = cents(times(base, inPrice));
    out.billMoney = cents(times(base, price));
    // Taken from the two rounded values, so it agrees to the cent with the money columns beside
    // it.
    out.lr = out.inMoney.isNull() || out.billMoney.isNull()
        ? Value()
        : Value(out.billMoney.toDecimal() - out.inMoney.toDecimal());
    return out;
}

// A failed read returns the same empty list as a product without stock. Batches come in the order
// of their IID.
QList<DocumentEditor::StockBatch> DocumentEditor::stockBatches(const QString& store, const QString& productId)
{
    QList<StockBatch> out;
    rt::RowSet rs;
    if (rt::sqlca().select(
            QStringLiteral("SELECT Ph, InPrice, Price, Amount FROM T_Store WHERE Ck = ? AND PID = ? ORDER BY IID"),
            {store, productId}, rs)
        != 0)
        return out;
    // Rows and columns of the result count from 1, and the four values are taken by position, so
    // the order of the selected columns must match the fields of StockBatch.
    for (int r = 1; r <= rs.rowCount(); ++r)
        out.append({rs.value(r, 1), rs.value(r, 2), rs.value(r, 3), rs.value(r, 4)});
    return out;
}

// Like productSearchFilter, gives ORs without outer brackets. The order form searches every listed
// column whatever was typed; the other form first looks at whether the text is a number.
QString DocumentEditor::customerSearchFilter(const QString& text, CustomerSearch form)
{
    if (form == CustomerSearch::Order) {
        const QString start = rt::quoteLiteral(text + QStringLiteral("%"));
        const QString any = rt::quoteLiteral(QStringLiteral("%") + text + QStringLiteral("%"));
        return QStringLiteral(
                   "(CustID Like %1) OR (CustName Like %2) OR (Lower(Spell) Like %3) OR (Tel Like %1) OR (Address Like %2)")
            .arg(start, any, rt::quoteLiteral(QStringLiteral("%") + text.toLower() + QStringLiteral("%")));
    }
    bool numeric = false;
    text.toDouble(&numeric);
    if (numeric && !text.isEmpty())
        return QStringLiteral("(CustID Like %1)").arg(rt::quoteLiteral(text));
    const QString any = rt::quoteLiteral(QStringLiteral("%") + text + QStringLiteral("%"));
    return QStringLiteral("(CustName Like %1) OR (Lower(Spell) Like %2) OR (Tel Like %3) OR (Address Like %1)")
        .arg(any, rt::quoteLiteral(QStringLiteral("%") + text.toLower() + QStringLiteral("%")),
             rt::quoteLiteral(text + QStringLiteral("%")));
}

QString DocumentEditor::equalsFilter(const QString& column, const QString& value)
{
    return column + QStringLiteral(" = ") + rt::quoteLiteral(value);
}

void DocumentEditor::inform(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Takes the present content as the stored state. Until the first call there is no tracker, and the
// window closes or changes its document without asking.
void DocumentEditor::markUnchanged()
{
    // The tracker gets the value of dw_det as it is now, so the detail grid has to be made before
    // this first runs.
    if (!m_changes)
        m_changes.emplace(this, QList<rt::DataWindow*>{dw_det});
    m_changes->mark();
    m_typedCodes.clear();
}

void DocumentEditor::documentSaved()
{
    // A save whose commit answer was lost and that the store settled: the
    // user hears which way, here for every kind.
    tellLostAnswer();
    m_savedWhileOpen = true;
    markUnchanged();
    // Comes last, so that a listener that looks back at the editor finds it marked as saved and
    // unchanged.
    DocumentSaved::notify(this);
}

// The opener of a modal editor receives "1" if at least one save happened while it was open,
// otherwise an empty text. A main window leaves the message as it is.
void DocumentEditor::close()
{
    // Pickers opened meanwhile left their answers in the message.
    if (m_form == EditorForm::Modal)
        rt::message().setParm(Value(m_savedWhileOpen ? QStringLiteral("1") : QString()));
}

bool DocumentEditor::hasUnsavedChanges() { return m_changes && m_changes->changed(); }

// Returning 0 lets the window close. Otherwise the tracker decides, and if a save is wanted it
// runs through the ue_save event, raised by name.
int DocumentEditor::closeQuery()
{
    // A document only shown has nothing the editor could store.
    if (ii_show == 1 || !m_changes)
        return 0;
    return m_changes->closeQuery([this] { triggerEvent(QStringLiteral("ue_save")); });
}

// Guards the moves that put another document into the same window, with the same exemptions as
// closeQuery. Call it before the content is touched, since the save it may start stores what the
// editor holds at that moment.
bool DocumentEditor::mayReplaceDocument()
{
    if (ii_show == 1 || !m_changes)
        return true;
    return m_changes->mayReplace([this] { triggerEvent(QStringLiteral("ue_save")); });
}

// True means that the save must stop and that the user has already been told, so the caller adds
// no message of its own.
bool DocumentEditor::refusedInView()
{
    if (ii_show != 1)
        return false;
    inform(f_lang(QStringLiteral("此单据只供查看，不能保存！")));
    return true;
}

// An empty id answers false without asking for the option, so a document kind that names no option
// has it switched off.
bool DocumentEditor::option(const QString& id, const QString& value) const
{
    return !id.isEmpty() && f_getoption(id) == value;
}

// The one list that both openingReads and loadLookups go through. Stores and payment types share
// dw_dict and differ only in the argument, so the second read replaces the rows of the first.
QList<DocumentEditor::Lookup> DocumentEditor::lookups() const
{
    const QString dict = QStringLiteral("dw_dict");
    return {{Lookup::Products, {dw_product, QStringLiteral("dw_product_find"), {}}},
            {Lookup::Partners, {dw_cust, m_spec.partnerLayout, {}}},
            {Lookup::Stores, {dw_dict, dict, {Value(QStringLiteral("仓库"))}}},
            {Lookup::PayTypes, {dw_dict, dict, {Value(QStringLiteral("支付方式"))}}},
            {Lookup::Salesmen, {dw_ywy, QStringLiteral("dw_ywy_list"), {}}}};
}

// A document kind can do without lookups altogether, or just without the two read from the
// dictionary; products, partners and salesmen depend on the first switch alone.
bool DocumentEditor::readsLookup(const Lookup& l) const
{
    const BaseReads reads = baseReads();
    return reads.lookups && (reads.storesAndPayTypes || (l.kind != Lookup::Stores && l.kind != Lookup::PayTypes));
}

// An empty layout leaves the grid with the one it has. The column settings reads rely on this,
// because prepareColumnGrids has already set theirs.
void DocumentEditor::GridRead::bind() const
{
    if (!layout.isEmpty())
        grid->setDataObject(layout);
    grid->setTransObject(rt::sqlca());
}

bool DocumentEditor::GridRead::ahead(rt::ReadAhead& ahead) const
{
    bind();
    return grid->dataStore().readAhead(ahead, args);
}

// Sets the transaction but no layout, so bind or prepareColumnGrids must have run on this grid
// before.
int DocumentEditor::GridRead::retrieve() const
{
    grid->setTransObject(rt::sqlca());
    return grid->retrieve(args);
}

// A null list is allowed: the lookup is still read into its grid, and just the filling is skipped.
// dw_kc is only prepared here and stays without rows.
void DocumentEditor::loadLookups(rt::DropDownListBox* stores, rt::DropDownListBox* payTypes,
                                 rt::DropDownListBox* salesmen)
{
    dw_kc->setDataObject(QStringLiteral("dw_store"));
    dw_kc->setTransObject(rt::sqlca());
    const QList<Lookup> all = lookups();
    // Binds the lookups that will not be read as well, so that their grids have a layout when
    // other code uses them.
    for (const Lookup& l : all)
        l.read.bind();
    // What the opening declared, each read once and the lists given filled.
    for (const Lookup& l : all) {
        // A list has to be filled before the next turn of the loop, since payment types overwrite
        // the stores in dw_dict.
        if (!readsLookup(l))
            continue;
        l.read.retrieve();
        switch (l.kind) {
        case Lookup::Products:
        case Lookup::Partners: break;
        case Lookup::Stores:
            if (stores) {
                stores->reset();
                for (int r = 1; r <= dw_dict->rowCount(); ++r)
                    stores->addItem(dw_dict->getItemString(r, QStringLiteral("name")));
                if (stores->totalItems() > 0)
                    stores->selectItem(1);
            }
            break;
        case Lookup::PayTypes:
            if (payTypes) {
                payTypes->reset();
                for (int r = 1; r <= dw_dict->rowCount(); ++r)
                    payTypes->addItem(payTypeEntry(dw_dict->getItemString(r, QStringLiteral("name")),
                                                   dw_dict->getItemString(r, QStringLiteral("code"))));
                // Without firstPayType the box stays as reset left it, and the user has to choose.
                if (m_spec.firstPayType && payTypes->totalItems() > 0)
                    payTypes->setText(payTypes->text(1));
            }
            break;
        case Lookup::Salesmen:
            if (salesmen) {
                salesmen->reset();
                // The blank entry comes first, so a document can be given no salesman.
                salesmen->addItem(QString());
                for (int r = 1; r <= dw_ywy->rowCount(); ++r)
                    salesmen->addItem(dw_ywy->getItemString(r, QStringLiteral("name")));
                if (m_spec.salesmanEmpty)
                    salesmen->setText(QString());
                else
                    selectSalesman(salesmen, gs_ywy);
            }
            break;
        }
    }
}

namespace {
// Innermost row from which a document is being opened, or null when no opening is under way from a
// list.
const OpenedFromRow* g_openedFrom = nullptr;
} // namespace

// Objects of this type form a stack: the constructor remembers the one before it, and the
// destructor puts that one back. They must therefore end in reverse order, as local variables do;
// an editor opened from within another then leaves the outer hint intact.
OpenedFromRow::OpenedFromRow(const rt::DataStore& list, int row, qint64 key)
    : list(list), row(row), key(key), m_outer(g_openedFrom)
{
    g_openedFrom = this;
}

OpenedFromRow::~OpenedFromRow() { g_openedFrom = m_outer; }

const OpenedFromRow* OpenedFromRow::current() { return g_openedFrom; }

// The row hint serves only if it names this very document and the row still lies inside the list.
// Otherwise just the reads by key are declared, and the lines are read when the document loads.
void DocumentEditor::openedDocumentAhead(rt::ReadAhead& ahead, qint64 iid)
{
    loadDocumentAhead(ahead, iid);
    if (const OpenedFromRow* from = OpenedFromRow::current();
        from && from->key == iid && from->row >= 1 && from->row <= from->list.rowCount())
        loadDocumentRowAhead(ahead, from->list, from->row);
}

rt::Transaction::Query DocumentEditor::stampRead(const Value& key) const
{
    return DocumentStore::storedStampRead(m_spec.headTable, key);
}

void DocumentEditor::loadDocumentAhead(rt::ReadAhead& ahead, qint64 iid)
{
    const rt::Transaction::Query q = stampRead(Value(iid));
    ahead.add(q.sql, q.params);
    if (headGrid())
        headRead(iid).ahead(ahead);
}

// Lines are found by bill number and not by iid. The number has to come from a list row, which is
// why these reads are kept apart from loadDocumentAhead.
void DocumentEditor::loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row)
{
    if (headGrid())
        linesRead(list.getItemString(row, QStringLiteral("billno"))).ahead(ahead);
}

// Runs once when the opening's reads are declared and again in loadColumnSettings, each time
// before the grids are read. Both grids get the same layout and differ only in the flag passed as
// argument.
void DocumentEditor::prepareColumnGrids()
{
    // The select names its columns in the order in which the table part declares them. A column
    // added to one has to be added at the same place in the other.
    static const QString kCol = QStringLiteral(
        "release 1;\nrizazarori(units=0 processing=1)\ndetail(height=72)\n"
        "table(column=(type=long name=iid dbname=\"T_Bill_Col.IID\" key=yes)\n"
        " column=(type=char(50) name=colname dbname=\"T_Bill_Col.ColName\")\n"
        " column=(type=char(255) name=cnname dbname=\"T_Bill_Col.CnName\")\n"
        " column=(type=long name=collen dbname=\"T_Bill_Col.ColLen\")\n"
        " column=(type=char(50) name=coltype dbname=\"T_Bill_Col.ColType\")\n"
        " column=(type=char(1) name=bt dbname=\"T_Bill_Col.Bt\")\n"
        " column=(type=char(255) name=showformat dbname=\"T_Bill_Col.ShowFormat\")\n"
        " column=(type=char(255) name=dictname dbname=\"T_Bill_Col.DictName\")\n"
        " column=(type=char(255) name=attribute dbname=\"T_Bill_Col.Attribute\")\n"
        " column=(type=long name=sortid dbname=\"T_Bill_Col.SortID\")\n"
        " column=(type=char(1) name=tableflag dbname=\"T_Bill_Col.TableFlag\")\n"
        " column=(type=char(32766) name=exp dbname=\"T_Bill_Col.Exp\")\n"
        " column=(type=char(255) name=coldefault dbname=\"T_Bill_Col.ColDefault\")\n"
        " column=(type=char(50) name=edittype dbname=\"T_Bill_Col.EditType\")\n"
        " retrieve=\"SELECT IID, ColName, CnName, ColLen, ColType, Bt, ShowFormat, DictName, Attribute, SortID, "
        "TableFlag, Exp, ColDefault, EditType FROM T_Bill_Col WHERE TableFlag = :ls_Flag\"\n"
        " arguments=((\"ls_Flag\", string)))\n");
    // The settings grid of the column settings is theirs; until the layout
    // from settings replaces this, the editor reads the rows itself.
    for (rt::DataWindow* grid : {dw_col, dw_col_m}) {
        if (rt::ClassRegistry::global().layout(QStringLiteral("dw_col")).isNull())
            grid->create(kCol);
        else
            grid->setDataObject(QStringLiteral("dw_col"));
        grid->setTransObject(rt::sqlca());
    }
}

// Declares the reads of the opening without using their answers. The column grids are prepared
// first because their entries carry no layout of their own.
void DocumentEditor::openingReads(rt::ReadAhead& ahead)
{
    rt::Transaction& t = rt::sqlca();
    prepareColumnGrids();
    // What loadColumnSettings and loadLookups read, from their own lists.
    if (baseReads().columnSettings)
        for (const GridRead& r : columnSettingsReads())
            r.ahead(ahead);
    for (const Lookup& l : lookups())
        if (readsLookup(l))
            l.read.ahead(ahead);
        else
            l.read.bind();
    // The number is proposed as the opening's other reads are made: the
    // top numbers read with them are those of that moment.
    if (const QDate date = openingNumberDate(); date.isValid())
        NumberService::proposalAhead(ahead, m_spec.numbers, date);
    // The stored document it opens on ("0": a new one), as its load reads it.
    rt::DataWindow* list = navigationGrid();
    if (list || headGrid()) {
        // Null, blank, "0" and text that is no number all end as 0 here, and then no stored
        // document is declared.
        const Value parm = rt::message().stringParm;
        if (const qint64 iid = parm.isNull() ? 0 : parm.toString().trimmed().toLongLong(); iid > 0)
            openedDocumentAhead(ahead, iid);
    }
    // The month's documents it moves through, as openDocuments reads them.
    if (list) {
        rt::DataStore& ds = list->dataStore();
        list->setTransObject(t);
        const QString sql = ds.getSQLSelect();
        // The month's filter is put in only while the read is declared, and the plain select is
        // put back after it. openDocuments takes the list's select as its base and adds the filter
        // itself, so a filter left here would be added twice.
        if (!sql.isEmpty() && ds.setSQLSelect(navigationFilter(sql)) == 1) {
            ds.readAhead(ahead);
            ds.setSQLSelect(sql);
        }
    }
}

// Applies the same test as openDocuments. The text "0" is not empty, so it is not new by this test
// and goes to loadDocument as key 0.
bool DocumentEditor::openedNew()
{
    const Value parm = rt::message().stringParm;
    return parm.isNull() || parm.toString().isEmpty();
}

// The flag has to stay the first argument, as loadColumnSettings reads it back from there to know
// which settings it is looking at.
QList<DocumentEditor::GridRead> DocumentEditor::columnSettingsReads() const
{
    return {{dw_col, {}, {Value(m_spec.lineFlag)}}, {dw_col_m, {}, {Value(m_spec.headFlag)}}};
}

void DocumentEditor::loadColumnSettings()
{
    prepareColumnGrids();
    const QList<GridRead> reads = columnSettingsReads();
    bool former = false;
    for (const GridRead& r : reads) {
        r.retrieve();
        const QString flag = r.args.first().toString();
        // Once one row is found the result stays true, and the remaining rows are no longer
        // tested. The second retrieve below happens only if the upgrade reports success, so that
        // the grids show the new rows.
        for (const bizcore::ColumnSetting& row : bizcore::settingsOf(r.grid->dataStore()))
            former = former || bizcore::holdsFormerShippedSetting(flag, row);
    }
    // A database seeded before takes the settings as shipped now, once.
    if (former && bizcore::upgradeShippedColumnSettings())
        for (const GridRead& r : reads)
            r.retrieve();
}

// Empty for the admin user, for document kinds that name no such right, and for users who hold it;
// the others see only what they recorded. The clause begins with AND, so it can only follow
// another condition.
QString DocumentEditor::ownDocumentsClause() const
{
    if (gs_userid == QStringLiteral("admin") || m_spec.allNotesRight.isEmpty() || f_getright(m_spec.allNotesRight) != 0)
        return QString();
    // Works on a copy, because replace changes the text in place. Quotes are doubled: a'b becomes
    // RcdMan = 'a''b'.
    QString name = gs_username;
    return QStringLiteral(" AND RcdMan = '") + name.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// For year 2024 and month 3 the condition is NYear = 2024 AND NMonth = 3, followed by the
// own-documents clause where that applies.
QString DocumentEditor::navigationFilter(const QString& sql) const
{
    return withWhere(sql,
                     QStringLiteral("NYear = %1 AND NMonth = %2").arg(gv_year).arg(gv_month) + ownDocumentsClause());
}

// Positions count from 0 here, unlike selectItem and text. No match leaves the box unchanged, and
// if a name occurs twice the last entry is set.
void DocumentEditor::selectSalesman(rt::DropDownListBox* list, const QString& name)
{
    for (int i = 0; i < list->totalItems(); ++i) {
        const QString entry = list->itemText(i);
        // Compares trimmed but sets the entry as it stands in the list, so the box holds exactly
        // the text of one of its items.
        if (entry.trimmed() == name)
            list->setText(entry);
    }
}

// Gives a control what Enter does. Edit and drop-down boxes have a key hook, which a second call
// replaces; other widgets are watched by eventFilter through m_enterChains. The target comes from
// a function called at the key press, so it follows what is visible then.
void DocumentEditor::chain(QWidget* from, std::function<QWidget*()> next, std::function<void()> action)
{
    auto onEnter = [this, next, action](int key, int) {
        if (key != 13)
            return;
        // The action runs before the target is asked for, so the choice of the next control can
        // depend on what the action changed. Without a next function, or with a null answer, the
        // focus stays.
        if (action)
            action();
        if (QWidget* to = next ? next() : nullptr)
            to->setFocus(Qt::OtherFocusReason);
    };
    if (auto* e = qobject_cast<rt::SingleLineEdit*>(from))
        e->onKey = onEnter;
    else if (auto* d = qobject_cast<rt::DropDownListBox*>(from))
        d->onKey = onEnter;
    else
        from->installEventFilter(this);
    if (!qobject_cast<rt::SingleLineEdit*>(from) && !qobject_cast<rt::DropDownListBox*>(from))
        m_enterChains.insert(from, onEnter);
}

bool DocumentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const auto it = m_enterChains.constFind(w);
        const int key = rt::virtualKeyCode(static_cast<QKeyEvent*>(event));
        if (it != m_enterChains.constEnd() && key == 13) {
            // Copied out of the table, so the handler stays alive even if it chains a control anew
            // and changes m_enterChains while running. The true below consumes Enter, and the
            // widget does not see the key.
            const auto handler = it.value();
            rt::runEventBoundary(className(), QStringLiteral("ue_key"), [&] { handler(13, 0); });
            return true;
        }
    }
    return rt::Window::eventFilter(watched, event);
}

void DocumentEditor::chainRecomputing(rt::SingleLineEdit* from, std::function<QWidget*()> next,
                                      std::function<void()> recompute)
{
    // recompute is copied and not moved, since the lambda below needs it as well.
    chain(from, std::move(next), recompute);
    // Enter raises modified too, with the focus still in the box: its chain
    // recomputes then.
    from->onModified = [from, recompute] {
        if (!from->hasFocus())
            recompute();
    };
}

// isHidden asks whether a control was hidden itself, so this also works before the window is
// shown, when isVisible would be false for its controls. Null entries are passed over.
QWidget* DocumentEditor::firstVisible(std::initializer_list<QWidget*> controls, QWidget* fallback)
{
    for (QWidget* w : controls)
        if (w && !w->isHidden())
            return w;
    return fallback;
}

// Recalculates the current line only. 0 means that there is no current line; 1 means that the line
// was worked through and fu_js has run after it, which both ways of calculating do last.
int DocumentEditor::fu_calc()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return 0;
    rt::DataStore& lines = dw_det->dataStore();
    if (m_spec.fixedLineFormula) {
        auto v = [&](const char* c) { return lines.getItem(row, QString::fromLatin1(c)); };
        const LineAmounts a =
            lineAmounts(v("amount"), v("inprice"), v("price"), v("goodslength"), v("goodswidth"), v("goodsheigth"));
        dw_det->setItem(row, QStringLiteral("goodsarea"), a.goodsArea);
        dw_det->setItem(row, QStringLiteral("inmoney"), a.inMoney);
        dw_det->setItem(row, QStringLiteral("billmoney"), a.billMoney);
        dw_det->setItem(row, QStringLiteral("lr"), a.lr);
        fu_js();
        return 1;
    }
    // Columns are computed in the order of the settings rows, and a result is written before the
    // next expression is evaluated. An expression for lr can thus use a billmoney computed by an
    // earlier row; in the reverse order it would see the old value.
    for (int i = 1; i <= dw_col->rowCount(); ++i) {
        const QString col = dw_col->getItemString(i, QStringLiteral("colname")).trimmed();
        const QString type = dw_col->getItemString(i, QStringLiteral("coltype")).trimmed();
        const QString exp = dw_col->getItemString(i, QStringLiteral("exp")).trimmed();
        if (exp.isEmpty())
            continue;
        QString why;
        // Settings expressions compute from the line; they call no function
        // of the libraries (which could write to the database).
        for (const QString& name : calledNames(exp)) {
            // A built-in name passes even if a library has a function of the same name. A name
            // known to neither passes too and is left to the evaluation to report.
            if (!rt::findBuiltin(name) && rt::ClassRegistry::global().findFunction(name)) {
                why = name;
                break;
            }
        }
        Value v;
        if (why.isEmpty())
            v = lines.evaluateValue(exp, row, &why);
        if (!why.isEmpty() || lines.describe(col + QStringLiteral(".type")) != QStringLiteral("column")) {
            // Recalculation runs again and again, so a column with a bad formula is reported once
            // and then skipped silently. Names are kept in lower case, so the spelling of the
            // setting makes no difference.
            if (!m_badExpressions.contains(col.toLower())) {
                m_badExpressions.insert(col.toLower());
                inform(QStringLiteral("列计算公式有误：") + col + u' ' + exp);
            }
            continue;
        }
        // The setting's type decides whether a number or text is written. Null is written as null
        // and does not turn into 0 or an empty text.
        if (type == QStringLiteral("数字"))
            dw_det->setItem(row, col, v.isNull() ? v : Value(v.toDecimal()));
        else
            dw_det->setItem(row, col, v.isNull() ? v : Value(v.toString()));
    }
    fu_js();
    return 1;
}

namespace {
// The reads linePrice makes, each text and its values made once, so that the
// line's reads sent ahead are those it makes. On a chain's database only the
// shop's own lines and customers count.
rt::Transaction::Query quotePriceRead(const DocumentSpec& spec, const QString& partner, const QString& productId)
{
    const brix::ShopScope shop = brix::shopScope();
    // The shop's condition stands behind the two others, and its values are added after theirs;
    // placeholders and values must keep the same order. The latest quotation by date is taken.
    return {QStringLiteral("SELECT Price FROM %1 WHERE CustID = ? AND ProductID = ?%2 ORDER BY NDate DESC LIMIT 1")
                .arg(spec.quoteLineTable, shop.andCond()),
            shop.bound({partner, productId})};
}

rt::Transaction::Query lastPriceRead(const DocumentSpec& spec, const QString& partner, const QString& productId,
                                     const QString& batch, bool withQuotes)
{
    const brix::ShopScope shop = brix::shopScope();
    // A kind without a table of its own for former prices looks in its own line table.
    const QString table = spec.lastPriceTable.isEmpty() ? spec.lineTable : spec.lastPriceTable;
    QString sql = QStringLiteral("SELECT Price FROM %1 WHERE %2 = ? AND ProductID = ?").arg(table, spec.partnerColumn);
    QList<Value> args{partner, productId};
    // Where prices go by batch, a line without one is matched by empty text: COALESCE turns a
    // stored null batch into '' so that both count as the same.
    if ((withQuotes || spec.lines.scanStockRow) && spec.lastPriceByBatch) {
        sql += QStringLiteral(" AND COALESCE(Ph, '') = ?");
        args << batch;
    }
    // On equal dates the higher IID wins, so of two lines from one day the one stored later gives
    // the price.
    return {sql + shop.andCond() + QStringLiteral(" ORDER BY NDate DESC, IID DESC LIMIT 1"), shop.bound(args)};
}
} // namespace

// Declares what linePrice may read for the same arguments. A condition changed there has to be
// changed here too, or the line makes reads that were not sent ahead.
void DocumentEditor::linePriceAhead(rt::ReadAhead& ahead, const QString& partner, const QString& productId,
                                    const QString& batch, bool withQuotes) const
{
    const bool always = m_spec.lastPriceAlways || (!withQuotes && m_spec.lines.scanLastPriceAlways);
    if (!always && !m_spec.lastPriceOption.isEmpty())
        optionAhead(ahead, Value(m_spec.lastPriceOption));
    if (partner.isEmpty())
        return;
    if (withQuotes && !m_spec.quoteLineTable.isEmpty()) {
        const rt::Transaction::Query q = quotePriceRead(m_spec, partner, productId);
        ahead.add(q.sql, q.params);
    }
    // Declared even though the option may turn out to be off or a quotation may win, since neither
    // answer is known yet at this point.
    const rt::Transaction::Query last = lastPriceRead(m_spec, partner, productId, batch, withQuotes);
    ahead.add(last.sql, last.params);
    if (!m_spec.memberLevels)
        return;
    partnerLevelAhead(ahead, partner);
    if (!m_spec.levelPriceOption.isEmpty())
        optionAhead(ahead, Value(m_spec.levelPriceOption));
}

// Starts from the price passed in with no discount, then looks for a quoted or former price, and
// last for the customer's level. withQuotes tells the full search from that of a scanned code,
// which skips quotations and ends at a former price.
DocumentEditor::LinePrice DocumentEditor::linePrice(const QString& partner, const QString& productId,
                                                    const QString& batch, const Value& price, int productRow,
                                                    bool withQuotes) const
{
    LinePrice p{price, Value(Decimal(0))};
    rt::Transaction& t = rt::sqlca();
    Value previous;
    const bool always = m_spec.lastPriceAlways || (!withQuotes && m_spec.lines.scanLastPriceAlways);
    if ((always || option(m_spec.lastPriceOption, QStringLiteral("是"))) && !partner.isEmpty()) {
        QList<Value> r;
        if (withQuotes && !m_spec.quoteLineTable.isEmpty()) {
            const rt::Transaction::Query q = quotePriceRead(m_spec, partner, productId);
            if (t.selectInto(q.sql, q.params, r) == 0 && !r.isEmpty())
                previous = r.first();
        }
        // A quotation that is missing or 0 does not settle the price; the last price charged is
        // then looked up instead.
        if (previous.isNull() || previous.toDecimal().isZero()) {
            const rt::Transaction::Query q = lastPriceRead(m_spec, partner, productId, batch, withQuotes);
            r.clear();
            if (t.selectInto(q.sql, q.params, r) == 0 && !r.isEmpty())
                previous = r.first();
        }
    }
    // Only a price above 0 replaces the one passed in, so a former line given away for 0 does not
    // make this one free.
    if (!previous.isNull() && previous.toDecimal() > Decimal(0)) {
        p.price = previous;
        if (!withQuotes)
            return p; // a scanned code takes the last price and no level
    }
    if (!m_spec.memberLevels)
        return p;
    const QString level = partnerLevel(partner);
    static const QHash<QString, QString> kLevels{{QStringLiteral("普通会员"), QStringLiteral("price2")},
                                                 {QStringLiteral("中级会员"), QStringLiteral("price3")},
                                                 {QStringLiteral("高级会员"), QStringLiteral("price4")},
                                                 {QStringLiteral("特级会员"), QStringLiteral("price5")}};
    // Stays 0 for a customer without one of the levels above or when no product row is given.
    Value levelValue(Decimal(0));
    if (kLevels.contains(level) && productRow > 0)
        levelValue = dw_product->getItem(productRow, kLevels.value(level));
    // The option says how the level's column is read. With price 100 and a level value of 9,
    // option "2" gives price 9 and discount 0; any other setting keeps price 100 and gives
    // discount 9. With "2" it also replaces a quoted or last price found above.
    if (!level.isEmpty() && option(m_spec.levelPriceOption, QStringLiteral("2"))) {
        // The level's price, also 0: a level without a price sells at 0.
        p.price = levelValue.isNull() ? Value(Decimal(0)) : levelValue;
        levelValue = Value(Decimal(0));
    }
    p.discount = levelValue;
    return p;
}

namespace {
rt::Transaction::Query partnerLevelRead(const QString& partner)
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT CustLevel FROM T_Customer WHERE CustID = ?") + shop.andCond(),
            shop.bound({partner})};
}
} // namespace

void DocumentEditor::partnerLevelAhead(rt::ReadAhead& ahead, const QString& partner) const
{
    const rt::Transaction::Query q = partnerLevelRead(partner);
    ahead.add(q.sql, q.params);
}

// An empty partner, a failed read, an unknown customer and a null level all give an empty text,
// which linePrice takes as no level.
QString DocumentEditor::partnerLevel(const QString& partner) const
{
    QList<Value> r;
    const rt::Transaction::Query q = partnerLevelRead(partner);
    if (!partner.isEmpty() && rt::sqlca().selectInto(q.sql, q.params, r) == 0 && !r.isEmpty() && !r.first().isNull())
        return r.first().toString();
    return QString();
}

// Finds another line to which the scanned goods can be added, or 0 if they need their own. The
// lines must agree in product and in batch, ys and size, as far as the layout has these columns.
int DocumentEditor::scanMergeRow(int row, const QString& productId, const QHash<QString, Value>& written) const
{
    // What the scanned line will hold once filled: the scan's value where it
    // writes the column, else what the line holds already (a batch typed
    // before the code).
    QList<QPair<QString, QString>> same;
    for (const char* c : {"ph", "ys", "size"}) {
        const QString col = QString::fromLatin1(c);
        if (dw_det->dataStore().describe(col + QStringLiteral(".type")) != QStringLiteral("column"))
            continue;
        QString expected;
        if (written.contains(col)) {
            const Value v = written.value(col);
            expected = v.isNull() ? QString() : v.toString();
        } else {
            expected = dw_det->getItemString(row, col);
        }
        same.append({col, expected});
    }
    // The first fitting line from the top is taken. Product codes are compared without regard to
    // case, the other columns exactly.
    for (int r = 1; r <= dw_det->rowCount(); ++r) {
        if (r == row
            || dw_det->getItemString(r, QStringLiteral("productid")).compare(productId, Qt::CaseInsensitive) != 0)
            continue;
        bool match = true;
        for (const auto& [col, expected] : std::as_const(same))
            match = match && dw_det->getItemString(r, col) == expected;
        // A line with a negative amount is passed over, so a scan does not reduce it; a line whose
        // amount is still empty can take the goods.
        const Value amount = dw_det->getItem(r, QStringLiteral("amount"));
        if (match && (amount.isNull() || amount.toDecimal() >= Decimal(0)))
            return r;
    }
    return 0;
}

// A settings row whose attribute is one of these words receives the matching rem column of the
// product: 属性二 copies rem2. Rows with other words are left alone.
void DocumentEditor::copyAttributes(int line, int productRow, bool convert)
{
    static const QHash<QString, QString> kWords{
        {QStringLiteral("属性一"), QStringLiteral("rem1")}, {QStringLiteral("属性二"), QStringLiteral("rem2")},
        {QStringLiteral("属性三"), QStringLiteral("rem3")}, {QStringLiteral("属性四"), QStringLiteral("rem4")},
        {QStringLiteral("属性五"), QStringLiteral("rem5")}, {QStringLiteral("属性六"), QStringLiteral("rem6")}};
    for (int i = 1; i <= dw_col->rowCount(); ++i) {
        const QString word = dw_col->getItemString(i, QStringLiteral("attribute")).trimmed();
        if (!kWords.contains(word))
            continue;
        const QString col = dw_col->getItemString(i, QStringLiteral("colname")).trimmed();
        const Value v = dw_product->getItem(productRow, kWords.value(word));
        const Value text = v.isNull() ? v : Value(v.toString().trimmed());
        // With convert, a column that is not of type 字符 gets a number: " 12 " becomes 12, and text
        // that is no number becomes 0. Null stays null either way.
        if (!convert || dw_col->getItemString(i, QStringLiteral("coltype")).trimmed() == QStringLiteral("字符"))
            dw_det->setItem(line, col, text);
        else
            dw_det->setItem(line, col, text.isNull() ? text : Value(amountOf(text.toString())));
    }
}

// Moves through the lines or through the documents, depending on the kind. 0 means that there is
// nowhere to go; 1 also covers an empty list and a user who chose to stay.
int DocumentEditor::fu_seek(int li_flag)
{
    if (m_spec.navigateLines) {
        if (!dw_det || dw_det->rowCount() < 1)
            return 1;
        if (dw_det->getRow() < 1)
            return 0;
        load::seekRow(dw_det, li_flag, true);
        return 1;
    }
    rt::DataWindow* grid = navigationGrid();
    if (!grid || grid->rowCount() < 1)
        return 1;
    // The target is tested before the question about saving, so a user at the end of the list is
    // not asked for a move that cannot happen.
    if (load::seekTarget(grid->rowCount(), grid->getRow(), li_flag) < 1)
        return 0;
    if (!mayReplaceDocument())
        return 1;
    return seekDocument(li_flag);
}

int DocumentEditor::seekDocument(int li_flag)
{
    rt::DataWindow* grid = navigationGrid();
    if (!grid || grid->rowCount() < 1)
        return 1;
    // The target is worked out again here, because a save made at the question may have added a
    // row to the list or moved its current one, as keepNavigationRow does.
    const int target = load::seekRow(grid, li_flag);
    if (target < 1)
        return 0;
    const qint64 iid = grid->getItemDecimal(target, QStringLiteral("iid")).toInt64();
    // What the load of the last document read (its head, its lines, what
    // follows from them) sent together at its first read, bound with this
    // one's key and its row's texts, as an opening sends what it learnt:
    // one round trip where the reads depend on nothing else.
    QList<Value> values{Value(iid)};
    const rt::DataStore& row = grid->dataStore();
    for (int c = 1; c <= row.columnCount(); ++c)
        if (const Value v = row.getItem(target, c); v.isString() && !v.toString().isEmpty() && !values.contains(v))
            values << v;
    // Has to stay a named object that lives until loadDocument has returned, since that call makes
    // the reads it sends together.
    rt::OpeningReads reads(rt::sqlca(), className() + QStringLiteral("|document"), values);
    // Its reads by the key alone go with the first trip, learnt or not.
    reads.declare([&](rt::ReadAhead& ahead) {
        loadDocumentAhead(ahead, iid);
        loadDocumentRowAhead(ahead, row, target);
    });
    loadDocument(iid);
    return 1;
}

// Returns the list's select without the month's filter. findDocuments needs it in that form, as it
// sets its own conditions and would otherwise search only this month.
QString DocumentEditor::openDocuments(const QList<rt::DataWindow*>& grids, const std::function<void()>& startNew)
{
    for (rt::DataWindow* dw : grids)
        dw->setTransObject(rt::sqlca());
    rt::DataWindow* list = navigationGrid();
    const QString sql = list->dataStore().getSQLSelect();
    const Value parm = rt::message().stringParm;
    if (parm.isNull() || parm.toString().isEmpty())
        startNew();
    else
        loadDocument(parm.toString().trimmed().toLongLong());
    // Done after the document is in place, so that the values filled in by the start or the load
    // do not count as the user's changes.
    markUnchanged();
    list->dataStore().setSQLSelect(navigationFilter(sql));
    list->retrieve();
    return sql;
}

QList<LineColumn> DocumentEditor::lineColumns() const
{
    QList<LineColumn> columns;
    for (int r = 1; r <= dw_col->rowCount(); ++r)
        columns.append(
            {dw_col->getItemString(r, QStringLiteral("colname")), dw_col->getItemString(r, QStringLiteral("cnname")),
             dw_col->getItemString(r, QStringLiteral("coltype")), dw_col->getItemString(r, QStringLiteral("bt"))});
    return columns;
}

std::optional<qint64> DocumentEditor::readStamp(const rt::Value& key) const
{
    return DocumentStore::storedStamp(m_spec.headTable, key);
}

// A row outside the grid is ignored. The old selection is cleared through row 0 first, so that
// just this line is highlighted.
void DocumentEditor::markLine(int row)
{
    if (row < 1 || row > dw_det->rowCount())
        return;
    dw_det->setRow(row);
    dw_det->selectRow(0, false);
    dw_det->selectRow(row, true);
}

// The message comes before the focus, because a message box takes the focus while it is open.
// Empty message, empty focus name and row 0 each leave out their step, and a name that no child
// has is ignored.
void DocumentEditor::showRefusal(const QString& message, const QString& focus, int markRow,
                                 const std::function<void(const QString&)>& say)
{
    if (!message.isEmpty()) {
        if (say)
            say(message);
        else
            inform(message);
    }
    if (!focus.isEmpty())
        if (auto* w = findChild<QWidget*>(focus))
            w->setFocus(Qt::OtherFocusReason);
    if (markRow > 0)
        markLine(markRow);
}

// Silent if the trimmed numbers agree or either is blank. Shown 001 and stored 002 with taken set
// gives 单号已被占用，本单已保存为：002.
void DocumentEditor::tellStoredNumber(const QString& shown, const QString& stored, bool taken,
                                      const std::function<void(const QString&)>& say)
{
    if (shown.trimmed().isEmpty() || stored.trimmed().isEmpty() || stored.trimmed() == shown.trimmed())
        return;
    // The number on the clerk's paper is the one shown: whether the date
    // moved it into another period or another client took it, the stored
    // one is said.
    const QString text =
        f_lang(taken ? QStringLiteral("单号已被占用，本单已保存为：%1") : QStringLiteral("本单已保存为：%1"))
            .arg(stored.trimmed());
    if (say)
        say(text);
    else
        inform(text);
}

// Brings the list in line with a document just stored, without reading it again, and makes its row
// current so that the next move starts from it.
void DocumentEditor::keepNavigationRow(qint64 iid, const QList<QPair<QString, Value>>& cells)
{
    rt::DataWindow* list = navigationGrid();
    int found = list->find(QStringLiteral("IID = %1").arg(iid), 1, list->rowCount());
    // Row 0 appends at the end. The new row gets only the values in cells, so these must include
    // the iid, or the next call will not find the row and adds another.
    if (found <= 0)
        found = list->insertRow(0);
    for (const auto& [col, v] : cells)
        list->setItem(found, col, v);
    list->setRow(found);
    list->acceptText();
}

// Text boxes and grids are made read-only but stay enabled; other controls are disabled. Null
// entries are allowed and skipped.
void DocumentEditor::lockHead(const QList<QWidget*>& controls)
{
    for (QWidget* w : controls) {
        if (auto* e = qobject_cast<rt::SingleLineEdit*>(w))
            e->setDisplayOnly(true);
        else if (auto* m = qobject_cast<rt::MultiLineEdit*>(w))
            m->setDisplayOnly(true);
        else if (auto* g = qobject_cast<rt::DataWindow*>(w))
            g->modify(QStringLiteral("rizazarori.readonly=yes"));
        else if (w)
            w->setEnabled(false);
    }
}

void DocumentEditor::showEvent(QShowEvent* event)
{
    rt::Window::showEvent(event);
    spaceCaptions(client());
}

// Collects input controls at any depth of the client area, so those inside group boxes are locked
// too. Buttons are among them; labels are not.
void DocumentEditor::showOnly()
{
    QList<QWidget*> inputs;
    for (QWidget* w : client()->findChildren<QWidget*>()) {
        // What a grid holds (its cell editor) goes with the grid.
        bool inGrid = false;
        // The walk starts at the parent, so a grid itself is kept in the list and only what lies
        // inside one is left out.
        for (QWidget* p = w->parentWidget(); p && p != client() && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<rt::DataWindow*>(p) != nullptr;
        if (inGrid)
            continue;
        if (qobject_cast<rt::SingleLineEdit*>(w) || qobject_cast<rt::MultiLineEdit*>(w)
            || qobject_cast<rt::DataWindow*>(w) || qobject_cast<rt::DropDownListBox*>(w)
            || qobject_cast<rt::DatePicker*>(w) || qobject_cast<QAbstractButton*>(w)
            || qobject_cast<QAbstractSpinBox*>(w))
            inputs << w;
    }
    lockHead(inputs);
}

// Appends a line at the end and puts the cursor on the product code. Nothing happens where the
// lines are fixed or the insert fails.
void DocumentEditor::ue_addrow()
{
    if (linesFixed())
        return;
    const int added = dw_det->insertRow(0);
    if (added < 1)
        return;
    dw_det->setRow(added);
    dw_det->scrollToRow(added);
    dw_det->setColumn(QStringLiteral("productid"));
    dw_det->setFocus(Qt::OtherFocusReason);
}

// baseSql is the list's select without conditions. The documents found replace the month's in the
// navigation list, so later moves go through them.
void DocumentEditor::findDocuments(const QString& findWindow, const QString& baseSql)
{
    rt::DataWindow* grid = navigationGrid();
    if (!grid)
        return;
    if (!brix::windowClassOrSay(findWindow))
        return;
    // Cleared first, so that a result left by an earlier dialog is not taken for the answer when
    // this one closes without giving any.
    rt::message().clear();
    rt::openWithObject(findWindow, FindFor{m_spec.headTable, m_spec.headFlag}, this);
    const ListFind* found = rt::message().object<ListFind>();
    // The question about unsaved changes comes only after conditions were chosen; whoever cancels
    // the search is not asked, and the list stays as it was.
    if (!found || found->cancelled || !mayReplaceDocument())
        return;
    // The dialog's conditions with their values bound; the own-records rule too.
    ListStatement statement(baseSql);
    statement.where(found->condition);
    // The clause serves only as the test of whether the rule applies; the name itself is bound as
    // a value and not written into the text.
    if (!ownDocumentsClause().isEmpty())
        statement.equals(QStringLiteral("RcdMan"), Value(gs_username));
    grid->dataStore().setSQLSelect(statement.sql(), statement.params());
    grid->setTransObject(rt::sqlca());
    grid->retrieve();
    // The date condition is not part of the select but filters the rows already read. It is set
    // even if empty, so that the filter of an earlier search does not stay.
    grid->setFilter(found->dateFilter.trimmed());
    grid->filter();
    if (grid->rowCount() > 0)
        grid->setRow(1);
    // Called directly and not through fu_seek, which would ask about saving a second time. If
    // nothing was found it returns at once, and the document shown stays.
    seekDocument(1);
}

} // namespace bizcore
