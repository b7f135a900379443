#pragma once

#include "business/documents/number_service.h"
#include "business/documents/opened_from_row.h"
#include "business/documents/unsaved_changes.h"
#include "business/stock/recalcset.h"
#include "runtime/app/events.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/ui/window.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rt {
class DataWindow;
class DataStore;
class DropDownListBox;
class ReadAhead;
class SingleLineEdit;
} // namespace rt

// The document editors (delivery note, order, purchase, quotation, transfer,
// loss, stocktaking, repair) share one skeleton: lookup grids loaded at
// open, a keyboard-first header with an Enter chain, a partner lookup with
// its summary, line entry against the product list (search, the picker's
// pairs, prices, attributes, scan merge), computed line columns, the money
// block, the navigation list of the working month, a staged save in one
// unit of work and the delete. DocumentEditor holds that skeleton once;
// what differs between the editors is in DocumentSpec. Functions that share
// a name but mean different things per editor (fu_js, fu_getno, ue_new, …)
// stay with each editor.
namespace bizcore {

struct LineColumn;

// How Enter in the product column of an editor's lines differs between the
// editors (how a typed code matches is DocumentSpec::codeFromStart): what a
// miss and a cancelled pick do to
// the line, which stock rows count and which columns a product fills.
struct LineEntrySpec {
    using Cells = QList<QPair<QString, rt::Value>>; // column and the value written, in order
    Cells missed;                                   // written when the typed text finds no product
    // Written when the picker is closed without a choice; empty: the line
    // stays as it was, with the text typed.
    Cells cancelled;
    // The save drops a line whose code is emptied: an emptied code over a
    // product is no typed code to confirm.
    bool emptyCodeDropped = false;
    // Stock rows of the store and product compared with "=" (a store name
    // that only begins another, or a code inside another, is not counted).
    bool exactStockRows = false;
    // Filled from the product, its stock row and the price, in this order:
    // productid, productname, producttype, gg, ys, size, unit, ph, amount
    // (0), bzs, bz (bzs as text), zl, zzl (0), inprice, price, zk,
    // billmoney (0), cd, scrq, bzq, dqsj. A line is a stock variant: a
    // picked one takes the pick's colour and size, a typed code the
    // product's own (the store's one stock row's where it has one), and
    // only the stock row of that batch, colour and size prices it.
    QStringList fillColumns;
    // The second and later products go into new lines at the end (else into
    // the lines below the entered one, new ones only past the last).
    bool appendFurtherItems = false;
    // The second and later products go into new lines inserted below the
    // one filled before, so that no line already there is overwritten.
    bool insertFurtherItems = false;
    // After the fill the line where Enter was pressed is current again, so
    // that the next column is that line's (else the last written line's).
    bool backToEnteredLine = false;
    // In scan mode Enter in the code column keeps the cursor there for the
    // next code (else the grid's own Enter handling follows).
    bool scanStaysInCode = false;
    // Written from a scanned product that no line holds yet, in this order:
    // productid, productname, producttype, gg, ys, unit, amount (1), bzs,
    // zl, zzl (zl), inprice, price, zk, billmoney (0).
    QStringList scanColumns;
    // The partner's last price and member level price the line; without,
    // it takes the price of its stock batch or product as it stands.
    bool partnerPrices = true;
    // A stock row without a cost or unit price leaves the product's.
    bool emptyStockPriceKeepsProducts = false;
    // A product added since the editor opened (not in the product list) is
    // read from the database; its attributes stay unwritten.
    bool readAddedProducts = false;
    // Each filled line takes its defaults and is computed (after the fill
    // too, once the events are over).
    bool computeFilled = true;
    // The picker opened by class name with "store,search text".
    QString picker = QStringLiteral("w_product_find");
    // A scanned code with the last-price option on takes cost, price,
    // batch, colour and size from its stock row of the store (the first, by
    // exact store and code), and the partner's last price of that batch.
    bool scanStockRow = false;
    // A scanned line is priced as a typed code is (the quoted and last
    // prices, the member level); else it takes the partner's last price
    // and no level.
    bool scanPricedAsTyped = false;
    // A scanned line takes the partner's last price whatever the last-price
    // option says.
    bool scanLastPriceAlways = false;
    // The typed text is looked for in the 规格 column (GG) too, besides
    // code, name and pinyin.
    bool searchSpec = true;
    // A line appended by Enter in the last line's remark takes its place as
    // its SortID.
    bool appendedLineNumbered = false;

    static LineEntrySpec delivery();
    static LineEntrySpec purchase();
    static LineEntrySpec order();
    // The stock documents' (transfer, loss, stocktaking): the store's
    // batches, no partner, amounts computed only when typed.
    static LineEntrySpec stock();
};

struct DocumentSpec {
    DocKind kind = DocKind::Delivery;
    QString headTable, lineTable; // "T_Bill", "T_BillDetail"
    QString headFlag, lineFlag;   // T_Bill_Col.TableFlag of head and lines
    NumberRule numbers;
    bool supplier = false;        // the partner is a supplier, not a customer
    QString moneyRight;           // without it the money block is hidden ("100104")
    QString allNotesRight;        // without it the navigation list holds the user's own notes ("100102")
    QString deleteRight;          // "100203"
    QString editRight;            // saving a stored document ("100202")
    QString typedNumberOption;    // "是": the shown number may be typed ("21")
    QString scanOption;           // "是": the product code cell takes scanned codes ("29")
    QString lastPriceOption;      // "是": the partner's last price wins ("41")
    bool lastPriceAlways = false; // the last price wins without an option (orders)
    QString lastPriceTable;       // lines read for the last price; "" the line table
    bool lastPriceByBatch = true; // a picked line's last price is that of its batch
    QString levelPriceOption;     // "2": the member-level price becomes the unit price ("46")
    QString repeatCodeOption;     // "是": a new line starts with the code above ("40")
    QString quoteLineTable;       // quotation lines read for the last price ("T_BillBjDetail"); "" none
    // The computed line columns come from the fixed size-and-quantity
    // formula (lineAmounts), not from the line settings' expressions.
    bool fixedLineFormula = false;
    // The product search finds a code only from its start.
    bool codeFromStart = false;
    QString partnerColumn = QStringLiteral("CustID"); // the partner's column of the last-price lines ("SuppID")
    bool memberLevels = true;                         // the customer's member level prices the line
    LineEntrySpec lines = LineEntrySpec::delivery();
    // The first/previous/next/last commands move through the lines (the
    // purchase editor) instead of the stored documents.
    bool navigateLines = false;
    // The lookups at open: the partners' layout, the pay type shown first
    // (else none), the salesman list starting empty (else on the user's).
    QString partnerLayout = QStringLiteral("dw_cust");
    bool firstPayType = false;
    bool salesmanEmpty = false;
};

// A product picked for a line: code and batch (the picker's "code^batch"),
// and over a store's stock the colour and size of the stock row.
struct PickedProduct {
    QString productId;
    QString batch;
    QString colour;
    QString size;
};

// The window an editor is: a main window the desk opens beside the others,
// or a modal one whose opener waits until it closes and then reads, as the
// text of the message, "1" when a save took while it was open, else "".
enum class EditorForm { Main, Modal };

// What every editor's constructor sets up alike: its title (Chinese,
// translated at open), its designed size (centred), its background and the
// lines grid, its layout and place in layout units.
struct EditorLook {
    QString title;
    QSize units;
    QString detailLayout;
    QRect detailUnits;
    QColor back = QColor(212, 208, 200); // invalid: the palette's
    EditorForm form = EditorForm::Main;
};

class ItemTableMenu;

class DocumentEditor : public rt::Window {
    Q_OBJECT
    RT_USER_EVENTS(DocumentEditor, rt::Window)
public:
    DocumentEditor(DocumentSpec spec, const EditorLook& look);
    // Without a look: title, size and background are the subclass's.
    explicit DocumentEditor(DocumentSpec spec, EditorForm form = EditorForm::Main);

    const DocumentSpec& spec() const { return m_spec; }
    EditorForm form() const { return m_form; }

    // --- pure rules, shared by every editor ---
    // "########0.00".
    static QString money(const rt::Decimal& d);
    // The amount a field shows; a text that is no number reads as 0.
    static rt::Decimal amountOf(const QString& text);
    // R − R × (Z ÷ 10) rounded to cents; 0 for a zero rate.
    static rt::Decimal discountAmount(const rt::Decimal& receivable, const rt::Decimal& rate);
    // A discount rate bounded to 0..10 tenths (a larger value is 10, a
    // negative one 0).
    static rt::Decimal boundedRate(const rt::Decimal& rate);
    // Whether a discount amount fits the receivable it comes off: 0 always
    // does; any other amount has the receivable's sign and is no larger (a
    // receivable of 0 takes only 0), so that no discount turns goods into
    // a credit.
    static bool discountFits(const rt::Decimal& discount, const rt::Decimal& receivable);
    // A stored discount as tenths of the full price, whichever way it was
    // written: a value in (0, 1] is a factor (0.9), one in (1, 10] tenths (9).
    static rt::Decimal zkAsTenths(const rt::Value& zk);
    // The same value as a price factor (0.9 for 9 tenths); 1 for none.
    static rt::Decimal zkAsFactor(const rt::Value& zk);
    // The picker's text: pairs separated by ",", each "code^batch".
    static QList<PickedProduct> parsePicked(const QString& text);
    // The pay-type entry: name, 100 spaces, code; and the two parts back.
    static QString payTypeEntry(const QString& name, const QString& code);
    static QString payTypeCode(const QString& entry);
    static QString payTypeName(const QString& entry);
    // The product search of a line: code or name contain the text, or pinyin
    // initials or dimensions (规格) contain it in small letters. The text stays
    // a literal whatever quotes it holds.
    // With codeFromStart the code must begin with the text instead ("%" and
    // "_" the user typed stay wildcards).
    static QString productSearchFilter(const QString& text, bool codeFromStart = false, bool spec = true);
    // The customer search. Notes: a numeric text is a code; any other text
    // is searched in name, pinyin, telephone (from the start) and address.
    // Orders: code and telephone from the start, name, pinyin (without
    // case) and address, whatever the text. Quotes stay literal; a typed %
    // or _ is a wildcard.
    enum class CustomerSearch { Note, Order };
    static QString customerSearchFilter(const QString& text, CustomerSearch form = CustomerSearch::Note);
    // An exact match of one column, quoted.
    static QString equalsFilter(const QString& column, const QString& value);

    // --- open ---
    // The base's reads an editor's open makes, which its opening declares
    // (and nothing it does not read): the column settings
    // (loadColumnSettings) and the lookups (loadLookups), the stores' and
    // pay types' dictionaries among them. Every one unless the editor reads
    // fewer.
    struct BaseReads {
        bool columnSettings = true;
        bool lookups = true;
        bool storesAndPayTypes = true;
    };
    virtual BaseReads baseReads() const { return {}; }
    // Binds the lookup grids and loads products, partners, stores, pay
    // types and salesmen, as baseReads names them. The lists given are
    // filled as the editors show them.
    void loadLookups(rt::DropDownListBox* stores, rt::DropDownListBox* payTypes, rt::DropDownListBox* salesmen);
    // The column settings of head and lines, in the order stored.
    void loadColumnSettings();
    // The navigation list's SELECT: the working period, and only the user's
    // own documents without the all-documents right.
    QString navigationFilter(const QString& sql) const;
    // " AND RcdMan = <the user's name>" without the all-documents right, else "".
    QString ownDocumentsClause() const;
    // Sets the salesman list's text to the entry whose trimmed text is name
    // (the last such entry); unchanged when none is.
    static void selectSalesman(rt::DropDownListBox* list, const QString& name);

    // --- header ---
    // Enter in from runs action, then moves the focus to what next answers
    // (nullptr keeps it). The successor is asked when Enter is pressed, so a
    // hidden field can hand on to another.
    void chain(QWidget* from, std::function<QWidget*()> next, std::function<void()> action = {});
    // chain() for a box whose Enter recomputes the figures shown: left
    // changed (Tab, a click) it recomputes too, so that what the screen shows
    // is what the save stores. Left unchanged it recomputes nothing (a rate
    // passed by Tab keeps a discount typed by hand).
    void chainRecomputing(rt::SingleLineEdit* from, std::function<QWidget*()> next, std::function<void()> recompute);
    // The first of the controls that is visible, else fallback.
    static QWidget* firstVisible(std::initializer_list<QWidget*> controls, QWidget* fallback);

    // --- lines ---
    // Evaluates the computed line columns of the current line of dw_det from
    // the line settings (or the fixed formula), then runs the editor's
    // totals. 0 without a current line. A setting whose expression fails or calls an outside function
    // leaves its column, and is named once.
    int fu_calc();
    virtual int fu_js() = 0;
    // Unit price and discount value for a product and batch of a partner:
    // the stock batch's price over the product's, the partner's last price
    // (quotations first; of the batch when DocumentSpec says so) when it is
    // above 0, the member-level price last, read afresh at every call.
    struct LinePrice {
        rt::Value price;
        rt::Value discount;
    };
    LinePrice linePrice(const QString& partner, const QString& productId, const QString& batch, const rt::Value& price,
                        int productRow, bool withQuotes) const;
    // The reads linePrice(partner, productId, batch, …, withQuotes) makes,
    // added to reads sent ahead together (a last price the quotation's
    // answer makes unneeded is read all the same).
    void linePriceAhead(rt::ReadAhead& ahead, const QString& partner, const QString& productId, const QString& batch,
                        bool withQuotes) const;
    // The fixed line formula: area = length/1000 × width/1000 × height/1000
    // × quantity; with a length above 0 the cost and line amounts follow the
    // area, otherwise the quantity, each rounded to cents; the margin is
    // their difference. A null operand gives a null result.
    struct LineAmounts {
        rt::Value goodsArea, inMoney, billMoney, lr;
    };
    static LineAmounts lineAmounts(const rt::Value& amount, const rt::Value& inPrice, const rt::Value& price,
                                   const rt::Value& length, const rt::Value& width, const rt::Value& height);
    // The stock rows of one product in one store, by exact keys, in key order.
    struct StockBatch {
        rt::Value ph, inPrice, price, amount;
    };
    static QList<StockBatch> stockBatches(const QString& store, const QString& productId);
    // The line that a code scanned into line row raises by one: another line
    // of the same product whose batch, colour and size (those the grid has)
    // are what the scanned line would hold (written: the columns the scan
    // writes and their values; the others as the line holds them), and whose
    // quantity is not negative, as a scan adds one piece; 0 for none.
    int scanMergeRow(int row, const QString& productId, const QHash<QString, rt::Value>& written) const;
    // Copies the product's attributes into the configured line columns.
    void copyAttributes(int line, int productRow, bool convert);

    // --- line entry (Enter, double click and focus in dw_det) ---
    // Enter in a line: in the product column the typed text (every product
    // with searchAll) is searched; one product with at most one stock row
    // fills the line, more open the product picker, whose pairs fill the
    // line and new lines below; in the remark column of the last line a line
    // is added. Then the next column. 1 when handled, 0 when the grid's own
    // Enter handling follows (a miss, a cancelled pick, scan mode).
    int lineKeyEnter(bool searchAll = false);
    // A click on a line's find picture (c_find): every product is offered for
    // that line whatever code it holds, isFind 1 meanwhile. False for any
    // other click.
    bool lineFindClicked(int row, const QString& dwo, int& isFind);
    // Writes the products into the line and new lines at the end, each
    // priced, given its attributes and (with computeFilled) its defaults and
    // computed.
    void fillLines(const QList<PickedProduct>& items, int baseRow, const QString& partner, const QString& store);
    // One product's row read from the database by its code, by the
    // small-letter names fillLines reads; false when there is none.
    static bool readProduct(const QString& productId, QHash<QString, rt::Value>& out);
    // Lines taken from a stored document (an order, a copied note) from row
    // on carry their product's category as a typed line does; a product no
    // longer on file, or one without a category, leaves the line's own.
    void takeProductTypes(int row = 1);
    // The product picker for a line: store and search text. The picks, in
    // order (none: closed without a choice); nullopt when there is no picker.
    std::optional<QList<PickedProduct>> pickProducts(const QString& store, const QString& text);
    // What the line entry reads of the editor: the store the lines leave or
    // enter, the partner whose last price counts, whether codes are scanned.
    virtual QString lineStore() const { return QString(); }
    // The partner's member level ("普通会员" …); the customer table's by code.
    virtual QString partnerLevel(const QString& partner) const;
    // Its read, added to reads sent ahead (a kind that reads another level
    // adds its own).
    virtual void partnerLevelAhead(rt::ReadAhead& ahead, const QString& partner) const;
    virtual QString linePartner() const { return QString(); }
    virtual bool lineScanMode() const { return false; }
    // The line defaults of the current line for a product and batch.
    virtual int lineDefaults(const QString& /*productId*/, const QString& /*batch*/) { return 0; }
    // The reads lineDefaults(productId, batch) makes, added to reads sent ahead.
    virtual void lineDefaultsAhead(rt::ReadAhead& /*ahead*/, const QString& /*productId*/, const QString& /*batch*/) {}
    // The computation of the current line the line entry runs (fu_calc), and
    // the columns whose change runs it (every column).
    virtual int lineCalc() { return fu_calc(); }
    virtual bool lineCalcOn(const QString& /*column*/) const { return true; }
    // What a kind writes into a line filled from a product beside the
    // configured columns (a stocktaking's book quantity); product reads the
    // product's columns by their small-letter names.
    virtual void lineFilled(int /*row*/, const QString& /*store*/, const QString& /*productId*/,
                            const QString& /*batch*/, const std::function<rt::Value(const char*)>& /*product*/)
    {
    }
    // A cell change: recomputes the line and the totals (where lineCalcOn
    // says so); in scan mode a code in the code column is a scanned product
    // (scanLine).
    virtual int lineItemChanged(int row, const QString& dwo);
    // A cell change, before its text is taken: text typed into the code cell
    // of a line that holds a product (its code before the edit is one of
    // dw_product's) stays, the line keeps that product until Enter looks the
    // text up, and the user is told once the cell is left. A name alone
    // holds no product.
    void noteTypedCode(int row, const QString& dwo);
    // The save's check: the first line whose code is not that of the product
    // it holds is named (by say, else in a message box) and its code cell
    // takes the focus; true when refused.
    bool refusedLineCode(const std::function<void(const QString&)>& say = {});
    // The save's drop of the lines its editor does not store (dropped says
    // which), before the code cells are checked: gone without a trace or
    // into the delete buffer, and the totals (fu_js) follow at once, so that
    // a refusal after it shows what the save would store.
    enum class Drop { Discard, Delete };
    void dropLines(const std::function<bool(const rt::DataStore& lines, int row)>& dropped, Drop how);
    // A code scanned into line row: the line of the same product, batch and
    // attributes is raised by one piece and the code cleared, else the line
    // takes one piece of the product, priced without batch, and a new line
    // follows for the next code.
    void scanLine(int row);
    // Connects the line grid's Enter, double click, item change and focus.
    void wireLineEntry();
    // Ctrl+Tab leaves the line grid (which keeps Tab for its cells) for
    // target, so that the fields after the grid are reached from the keyboard.
    void setLineExit(QWidget* target);

    // --- loading and navigation ---
    // A read of the editor's: a grid's retrieve by its arguments through
    // sqlca, on its layout where one is named. Each is built in one place,
    // whose description the opening declares (ahead) and the open or the
    // load reads (retrieve): a read changed there changes both.
    struct GridRead {
        rt::DataWindow* grid = nullptr;
        QString layout; // "": the grid's own
        QList<rt::Value> args;
        // The grid on its layout, read through sqlca.
        void bind() const;
        // Bound, its retrieve added to reads sent ahead.
        bool ahead(rt::ReadAhead& ahead) const;
        // The retrieve through sqlca, on the layout the grid holds (bound
        // before where one is named).
        int retrieve() const;
    };
    // The list of stored documents the editor moves through, and the load of
    // one of them by its IID.
    virtual rt::DataWindow* navigationGrid() const { return nullptr; }
    virtual int loadDocument(qint64 /*iid*/) { return 0; }
    // The grid a stored document's head is read into by its IID; null where
    // the editor reads its head its own way.
    virtual rt::DataWindow* headGrid() const { return nullptr; }
    // The load's reads: the head by the IID, the lines by the head's number.
    GridRead headRead(qint64 iid) const { return {headGrid(), {}, {rt::Value(iid)}}; }
    GridRead linesRead(const QString& billNo) const { return {dw_det, {}, {rt::Value(billNo)}}; }
    // The stored document's change stamp by its key, read before its head.
    rt::Transaction::Query stampRead(const rt::Value& key) const;
    // What loadDocument reads by the IID alone, added to the opening's first
    // trip where the editor opens on a stored document: its change stamp
    // first (read before the document), then its head (headRead), then its
    // own.
    virtual void loadDocumentAhead(rt::ReadAhead& ahead, qint64 iid);
    // What it reads by the keys its head gives (the number, the partner):
    // from the navigation list's row ahead of the head (a step through the
    // list, an opening on the row), sent with it; from the head itself once
    // read, by the load. The base: the lines (linesRead).
    virtual void loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row);
    // loadDocumentAhead, and the row's reads where the editor is being
    // opened on the list row of that document.
    void openedDocumentAhead(rt::ReadAhead& ahead, qint64 iid);
    // The open of an editor with a navigation list: the grids read through
    // sqlca, the document whose IID the parameter is is loaded (without a
    // parameter startNew runs) and the list holds the period's documents.
    // Returns the list's SQL as designed, which the find starts from.
    QString openDocuments(const QList<rt::DataWindow*>& grids, const std::function<void()>& startNew);

    // --- save ---
    // The line column settings the store's required-column check reads.
    QList<LineColumn> lineColumns() const;
    // The stored document's change stamp: read (readStamp, by the key in
    // the head table) before a load reads the document and kept once the
    // load took (keepStamp). The editor's save hands it to the store
    // (StoredDocument::stamp), which refuses the save once another one
    // changed or removed the document.
    std::optional<qint64> readStamp(const rt::Value& key) const;
    void keepStamp(const std::optional<qint64>& stamp) { m_stamp = stamp; }
    const std::optional<qint64>& loadedStamp() const { return m_stamp; }
    // The line a refused save names becomes current and the only one
    // highlighted.
    void markLine(int row);
    // A refused save: its message shown (by say, else in a message box;
    // nothing when empty), the control it names (by object name) focused,
    // the line it names marked.
    void showRefusal(const QString& message, const QString& focus, int markRow,
                     const std::function<void(const QString&)>& say = {});
    // The head a delivery note and an order share, read from the controls of
    // editor w into h: new or stored, a typed number, key and numbers, the
    // partner, salesman, store, pay type, contact, order number (the edit or
    // the list shown), telephone, remark and custom fields. The date is the
    // editor's own.
    template <class Editor, class Head> static void readPartnerHead(const Editor& w, Head& h)
    {
        h.isNew = w.ii_isnew == 1;
        h.numberTyped = w.ii_iseditno == 1;
        h.iid = w.sle_iid->text().trimmed().toLongLong();
        h.stamp = w.loadedStamp();
        h.billNo = w.sle_billno->text();
        h.showNo = w.sle_showno->text();
        h.custId = w.sle_cust->text().trimmed();
        h.custName = w.sle_custname->text().trimmed();
        h.address = w.sle_address->text();
        h.salesman = w.ddlb_ywy->text();
        h.ck = w.ddlb_ck->text();
        h.payType = payTypeCode(w.ddlb_paytype->text());
        h.payTypeName = payTypeName(w.ddlb_paytype->text());
        h.linkMan = w.sle_linkman->text().trimmed();
        h.orderNo = (!w.sle_orderno->isHidden() ? w.sle_orderno->text() : w.ddlb_orderno->text()).trimmed();
        h.tel = w.sle_tel->text().trimmed();
        h.rem = w.sle_rem->text().trimmed();
        for (int i = 0; i < 15; ++i)
            h.rems[i] = (!w.sle_rems[i]->isHidden() ? w.sle_rems[i]->text() : w.ddlb_rems[i]->text()).trimmed();
    }
    // After a new document's save under a proposed number: stored under
    // another shown number than the one shown when the save began, the user
    // is told which, and that the shown one was taken where the save found
    // so (taken, StoreOutcome::numberTaken). shown is "" for a stored or a
    // typed number, which the save keeps.
    void tellStoredNumber(const QString& shown, const QString& stored, bool taken,
                          const std::function<void(const QString&)>& say = {});
    // After a save the navigation list holds a row of the document (the one
    // of its IID, else a new one) with these cells, and that row is current.
    void keepNavigationRow(qint64 iid, const QList<QPair<QString, rt::Value>>& cells);
    // The same after the save of a head with a partner (a delivery note, an
    // order): key, number, dates and partner code as stored, the others as
    // the head h holds them.
    template <class Head>
    void keepSavedRow(qint64 iid, const QString& billNo, const QDateTime& nDate, const QDateTime& sendDate,
                      const QString& partnerId, const Head& h)
    {
        keepNavigationRow(iid,
                          {{QStringLiteral("iid"), iid},
                           {QStringLiteral("billno"), billNo},
                           {QStringLiteral("ndate"), nDate},
                           {QStringLiteral("senddate"), sendDate},
                           {QStringLiteral("custid"), partnerId},
                           {QStringLiteral("custname"), h.custName},
                           {QStringLiteral("address"), h.address},
                           {QStringLiteral("salesmanid"), h.salesman},
                           {QStringLiteral("salesmanname"), h.salesman},
                           {QStringLiteral("carid"), QString()},
                           {QStringLiteral("paytype"), h.payType},
                           {QStringLiteral("linkman"), h.linkMan},
                           {QStringLiteral("orderno"), h.orderNo},
                           {QStringLiteral("tel"), h.tel},
                           {QStringLiteral("rem"), h.rem}});
    }
    // Moves the list to its first (1), previous (2), next (3) or last (4) row
    // and loads that document, also when it is the one shown, once unsaved
    // changes are settled (mayReplaceDocument). 0 when next is asked without
    // a current row, else 1. With navigateLines the current
    // line moves instead and is the only one highlighted; 0 without a
    // current line, 1 on an empty grid.
    int fu_seek(int li_flag);
    // Viewing mode: a stored document only shown. The head's controls given
    // become display-only (edits, grids) or disabled (lists, dates, buttons).
    int ii_show = 0;
    // Whether the lines take no command (viewing mode): every command that
    // writes them (Enter in a cell, a double click, a scan, a pick, 增行,
    // 删行) asks this first, since a read-only grid still sends its events.
    bool linesFixed() const { return ii_show == 1; }
    static void lockHead(const QList<QWidget*>& controls);
    // A document opened to be viewed: every field and grid of the editor
    // takes no input (the grids still scroll), so that nothing on screen
    // moves away from what is stored.
    void showOnly();
    void ue_first() { fu_seek(1); }
    void ue_prev() { fu_seek(2); }
    void ue_next() { fu_seek(3); }
    void ue_end() { fu_seek(4); }
    // One empty line at the end, its code cell current and focused: the
    // code typed next goes into the new line, wherever the cursor was.
    void ue_addrow();
    // Asks findWindow for "condition|date filter", refills the list from
    // baseSql with the condition over every period (only the user's own
    // documents without the all-documents right), keeps the rows the date
    // filter passes and loads the first. A cancelled find changes nothing.
    void findDocuments(const QString& findWindow, const QString& baseSql);

    // --- unsaved changes ---
    // What the user can change (the head's fields and the lines) as it is
    // now becomes the saved state: after a load, a new document and a save.
    void markUnchanged();
    // After a save took: the saved state, and the lists that opened this
    // editor retrieve again.
    void documentSaved();
    // Something differs from the saved state (the cell being typed counts).
    bool hasUnsavedChanges();
    // Closing with unsaved changes asks "是否保存？": Yes saves (ue_save) and
    // closes only when the save took, No closes, Cancel stays. A document
    // only shown asks nothing.
    int closeQuery() override;
    // Before another document takes the place of the one shown (a step
    // through the stored documents, a new or copied one, one found or
    // picked) unsaved changes ask the same: true to go on, after a save
    // only when it took. A document only shown asks nothing.
    bool mayReplaceDocument();
    // The save of a document only shown says that it stores nothing; true
    // when it did.
    bool refusedInView();
    // A modal editor answers its opener (see EditorForm); a subclass that
    // has a close event of its own calls this one too.
    void close() override;

    rt::DataWindow* dw_det = nullptr;     // the lines
    rt::DataWindow* dw_product = nullptr; // every product
    rt::DataWindow* dw_cust = nullptr;    // every partner
    rt::DataWindow* dw_dict = nullptr;
    rt::DataWindow* dw_ywy = nullptr;
    rt::DataWindow* dw_kc = nullptr;    // stock rows of the store
    rt::DataWindow* dw_col = nullptr;   // line column settings
    rt::DataWindow* dw_col_m = nullptr; // head column settings

protected:
    // Takes over the editor's own menu instance and attaches it to the window.
    template <class M> M* attachMenu(M* menu)
    {
        attach(menu);
        return menu;
    }
    // Makes dw_det as the look says; Enter moves to the next column. Called
    // where the lines come among the editor's controls (between head and foot).
    void makeDetailGrid();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Captions keep off the fields they name (spaceCaptions) as the head shows.
    void showEvent(QShowEvent* event) override;
    // Opens a picker by class name with a text parameter; its text result
    // ("" when closed without a choice), or null when there is no such window.
    rt::Value openPicker(const QString& className, const QString& parm);
    // Shows a message box titled gs_msgtitle (the information icon).
    static void inform(const QString& text);
    bool option(const QString& id, const QString& value) const;
    // What every editor's opening reads before any answer: the column
    // settings, the products, partners and lookups, and the list it moves
    // through; a stored document's own reads are its open's.
    void openingReads(rt::ReadAhead& ahead) override;
    // The date its opening proposes a number for (that number's reads then
    // go with the opening's first trip); invalid where the opening proposes
    // none.
    virtual QDate openingNumberDate() const { return {}; }
    // The opening is of a new document: it was given no stored one's key.
    static bool openedNew();

private:
    void attach(ItemTableMenu* menu);
    // The lookups of the base's reads, in the order read: loadLookups
    // retrieves each (filling the list of its kind where one is given) and
    // openingReads declares them, from this one list.
    struct Lookup {
        enum Kind { Products, Partners, Stores, PayTypes, Salesmen } kind;
        GridRead read;
    };
    QList<Lookup> lookups() const;
    // Whether the editor reads it (baseReads); one it does not is bound all
    // the same.
    bool readsLookup(const Lookup& l) const;
    // The column settings' grids made and bound, and their reads (the line
    // rows, then the head rows), which loadColumnSettings retrieves and
    // openingReads declares.
    void prepareColumnGrids();
    QList<GridRead> columnSettingsReads() const;
    // fu_seek through the stored documents without a question.
    int seekDocument(int li_flag);

    DocumentSpec m_spec;
    EditorForm m_form;
    EditorLook m_look;
    bool m_savedWhileOpen = false;
    bool m_inLineKeyEnter = false; // Enter takes the typed code to look it up
    // Lines holding a product under a code typed over its own, known by
    // their rows' identities: rows move as lines come and go, and what a
    // line shows may be a namesake's or a twin's.
    struct TypedCode {
        quint64 line = 0;
        QString held;
    };
    QList<TypedCode> m_typedCodes;
    bool m_tellTyped = false; // the cell being left holds such a code
    int typedCodeAt(int row) const;
    QString heldCode(int row) const;
    void keepTypedCode(int row, const QString& held);
    // The line's record goes, and a new one is kept when typed is not held.
    void recordTypedCode(int row, const QString& held, const QString& typed);
    void tellTypedCode();
    std::optional<UnsavedChanges> m_changes;
    QSet<QString> m_badExpressions;                               // settings already named
    QHash<QWidget*, std::function<void(int, int)>> m_enterChains; // controls without an onKey
    std::optional<qint64> m_stamp;                                // readStamp
};

} // namespace bizcore
