// The line entry of the document editors: Enter in the line grid, the
// product search and picker, and filling lines from the product, its stock
// row and the partner's price. LineEntrySpec holds what differs.

#include "business/documents/document_editor.h"

#include "business/masterdata/w_product_find.h"
#include "client/f_lang.h"
#include "common/open_by_name.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QKeySequence>
#include <QScopedValueRollback>
#include <QShortcut>
#include <algorithm>

using rt::Decimal;
using rt::Value;

namespace bizcore {

namespace {

const Value kEmpty{QString()};
const Value kZero{Decimal(0)};

} // namespace

LineEntrySpec LineEntrySpec::delivery()
{
    LineEntrySpec s;
    s.missed = {{"productname", kEmpty}, {"gg", kEmpty},   {"ys", kEmpty},       {"unit", kEmpty}, {"amount", kZero},
                {"inprice", kZero},      {"price", kZero}, {"billmoney", kZero}, {"zl", kZero},    {"zzl", kZero},
                {"bz", kEmpty},          {"cd", kEmpty},   {"scrq", Value()},    {"bzq", kEmpty},  {"dqsj", Value()}};
    // A cancelled pick leaves the line as it was.
    s.fillColumns = {"productid", "productname", "producttype", "gg",   "ys",  "size",    "unit",
                     "ph",        "amount",      "bz",          "zl",   "zzl", "inprice", "price",
                     "zk",        "billmoney",   "cd",          "scrq", "bzq", "dqsj"};
    s.scanColumns = {"productname", "producttype", "gg",      "ys",    "unit", "amount",   "bzs",
                     "zl",          "zzl",         "inprice", "price", "zk",   "billmoney"};
    // The product is chosen: a code inside another's, or a store that only
    // begins another's name, gives no batch.
    s.exactStockRows = true;
    return s;
}

LineEntrySpec LineEntrySpec::order()
{
    LineEntrySpec s;
    s.missed = {{"productname", kEmpty}, {"gg", kEmpty},   {"unit", kEmpty},     {"ph", kEmpty}, {"amount", kZero},
                {"inprice", kZero},      {"price", kZero}, {"billmoney", kZero}, {"zl", kZero},  {"zzl", kZero}};
    // A cancelled pick leaves the line as typed.
    s.exactStockRows = true;
    // The batch last: the delivery note made from the order takes it.
    s.fillColumns = {"productid", "productname", "producttype", "gg",    "ys", "unit",      "amount", "bzs",
                     "zl",        "zzl",         "inprice",     "price", "zk", "billmoney", "ph"};
    // An order's line keeps a colour but no size.
    s.appendFurtherItems = true;
    s.scanStaysInCode = true;
    s.scanColumns = {"productid", "productname", "producttype", "gg",    "unit", "amount",   "bzs",
                     "zl",        "zzl",         "inprice",     "price", "zk",   "billmoney"};
    return s;
}

LineEntrySpec LineEntrySpec::purchase()
{
    LineEntrySpec s;
    s.missed = {{"productname", kEmpty}, {"gg", kEmpty},     {"ys", kEmpty},   {"unit", kEmpty},    {"ph", kEmpty},
                {"amount", kZero},       {"inprice", kZero}, {"price", kZero}, {"billmoney", kZero}};
    // A cancelled pick keeps what the user typed and what the line held.
    s.exactStockRows = true;
    s.fillColumns = {"productid", "productname", "producttype", "gg",  "ys",      "size",  "unit",     "ph",
                     "amount",    "bzs",         "bz",          "zzl", "inprice", "price", "billmoney"};
    s.appendFurtherItems = true;
    s.backToEnteredLine = true;
    s.scanStaysInCode = true;
    s.scanColumns = {"productid", "productname", "producttype", "gg",       "unit",
                     "amount",    "inprice",     "price",       "billmoney"};
    // The supplier's newest purchase price of the product, of any batch.
    s.scanLastPriceAlways = true;
    return s;
}

LineEntrySpec LineEntrySpec::stock()
{
    LineEntrySpec s;
    s.missed = {{"productname", kEmpty}, {"gg", kEmpty},   {"unit", kEmpty},    {"amount", kZero},
                {"inprice", kZero},      {"price", kZero}, {"billmoney", kZero}};
    // A cancelled pick leaves the line as typed.
    s.exactStockRows = true;
    s.fillColumns = {"productid", "productname", "gg",  "ys",      "size",  "unit",
                     "ph",        "amount",      "bzs", "inprice", "price", "billmoney"};
    s.appendFurtherItems = true;
    s.backToEnteredLine = true;
    s.partnerPrices = false;
    s.emptyStockPriceKeepsProducts = true;
    s.readAddedProducts = true;
    s.computeFilled = false;
    s.emptyCodeDropped = true;
    return s;
}

Value DocumentEditor::openPicker(const QString& className, const QString& parm)
{
    if (!brix::windowClassOrSay(className))
        return Value();
    rt::openWithParm(className, Value(parm), this);
    const Value result = rt::message().stringParm;
    return result.isNull() ? Value(QString()) : Value(result.toString());
}

std::optional<QList<PickedProduct>> DocumentEditor::pickProducts(const QString& store, const QString& text)
{
    const QString& picker = m_spec.lines.picker;
    if (!brix::windowClassOrSay(picker))
        return std::nullopt;
    // No object of an earlier window may pass for this picker's.
    rt::message().clear();
    rt::openWithParm(picker, Value(store + u',' + text), this);
    // The picker's own picks where it hands them, else its text.
    if (const ProductPickResult* r = rt::message().object<ProductPickResult>()) {
        QList<PickedProduct> picks;
        if (!r->cancelled)
            for (const ProductPick& p : r->picks)
                picks.append({p.productId, p.ph, p.ys, p.size});
        return picks;
    }
    const Value answer = rt::message().stringParm;
    return answer.isNull() ? QList<PickedProduct>() : parsePicked(answer.toString());
}

bool DocumentEditor::lineFindClicked(int row, const QString& dwo, int& isFind)
{
    if (row < 1 || dwo.compare(QStringLiteral("c_find"), Qt::CaseInsensitive) != 0)
        return false;
    dw_det->setRow(row);
    dw_det->setColumn(QStringLiteral("productid"));
    isFind = 1;
    lineKeyEnter(true);
    isFind = 0;
    return true;
}

void DocumentEditor::wireLineEntry()
{
    dw_det->on(QStringLiteral("ue_keyenter"), [this]() { return lineKeyEnter(); });
    dw_det->on(QStringLiteral("itemchanged"),
               [this](int row, const QString& dwo, const QString&) { return lineItemChanged(row, dwo); });
    dw_det->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString& dwo) {
        if (row > 0 && dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0)
            lineKeyEnter();
        return 0;
    });
    // Entering a cell selects its value, so that typing replaces it. A value
    // the cell refuses is reported by the grid's own message.
    dw_det->on(QStringLiteral("itemfocuschanged"), [this](int, const QString&) {
        // After the grid has loaded the cell into its editor.
        rt::postCall(dw_det, className(), QStringLiteral("itemfocuschanged"), [this] { dw_det->selectText(1, 100); });
        tellTypedCode();
        return 0;
    });
}

void DocumentEditor::setLineExit(QWidget* target)
{
    auto* leave = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), dw_det);
    leave->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(leave, &QShortcut::activated, this, [this, target] {
        dw_det->acceptText();
        target->setFocus(Qt::TabFocusReason);
        tellTypedCode();
    });
}

int DocumentEditor::typedCodeAt(int row) const
{
    const quint64 line = dw_det->dataStore().rowIdentity(row);
    if (line == 0)
        return -1;
    for (int i = 0; i < m_typedCodes.size(); ++i)
        if (m_typedCodes.at(i).line == line)
            return i;
    return -1;
}

QString DocumentEditor::heldCode(int row) const
{
    if (const int i = typedCodeAt(row); i >= 0)
        return m_typedCodes.at(i).held;
    const QString code = dw_det->getItemString(row, QStringLiteral("productid")).trimmed();
    if (code.isEmpty())
        return QString();
    dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), code));
    dw_product->filter();
    return dw_product->rowCount() > 0 ? code : QString();
}

void DocumentEditor::recordTypedCode(int row, const QString& held, const QString& typed)
{
    if (const int i = typedCodeAt(row); i >= 0)
        m_typedCodes.removeAt(i);
    // Lines gone (dropped, deleted, a new document) leave no record behind.
    const rt::DataStore& lines = dw_det->dataStore();
    m_typedCodes.removeIf([&lines](const TypedCode& t) {
        return lines.rowOfIdentity(t.line) == 0 && lines.rowOfIdentity(t.line, rt::Buffer::Filter) == 0;
    });
    if (!held.isEmpty() && typed != held)
        m_typedCodes.append({lines.rowIdentity(row), held});
}

void DocumentEditor::keepTypedCode(int row, const QString& held)
{
    if (!held.isEmpty())
        recordTypedCode(row, held, dw_det->getItemString(row, QStringLiteral("productid")).trimmed());
}

void DocumentEditor::tellTypedCode()
{
    if (!m_tellTyped)
        return;
    m_tellTyped = false;
    // Once the grid has moved to the cell the user went to.
    rt::postCall(this, className(), QStringLiteral("itemfocuschanged"),
                 [] { inform(f_lang(QStringLiteral("请按回车键确认产品编号！"))); });
}

void DocumentEditor::noteTypedCode(int row, const QString& dwo)
{
    if (m_inLineKeyEnter || lineScanMode() || dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) != 0)
        return;
    const QString held = heldCode(row);
    if (held.isEmpty())
        return;
    const QString typed = dw_det->getText().trimmed();
    recordTypedCode(row, held, typed);
    if (typed == held || (typed.isEmpty() && m_spec.lines.emptyCodeDropped))
        return;
    // Told when the cell is left (Tab, a click), not when a save takes it.
    m_tellTyped = true;
    rt::postCall(this, className(), QStringLiteral("itemchanged"), [this] { m_tellTyped = false; });
}

bool DocumentEditor::refusedLineCode(const std::function<void(const QString&)>& say)
{
    m_tellTyped = false;
    for (int r = 1; r <= dw_det->rowCount(); ++r) {
        const int i = typedCodeAt(r);
        if (i < 0 || dw_det->getItemString(r, QStringLiteral("productid")).trimmed() == m_typedCodes.at(i).held)
            continue;
        const QString text = f_lang(QStringLiteral("第%1行：产品编号与产品不符，请按回车键确认产品编号！")).arg(r);
        if (say)
            say(text);
        else
            inform(text);
        markLine(r);
        dw_det->setColumn(QStringLiteral("productid"));
        dw_det->setFocus();
        // What the user types next replaces the code, whether or not the
        // cell was current before.
        rt::postCall(dw_det, className(), QStringLiteral("refusedLineCode"), [this] { dw_det->selectText(1, 100); });
        return true;
    }
    return false;
}

void DocumentEditor::dropLines(const std::function<bool(const rt::DataStore&, int)>& dropped, Drop how)
{
    rt::DataStore& lines = dw_det->dataStore();
    for (int r = 1; r <= lines.rowCount();) {
        const bool gone = dropped(lines, r)
            && (how == Drop::Discard ? lines.rowsDiscard(r, r, rt::Buffer::Primary) : dw_det->deleteRow(r)) == 1;
        if (!gone)
            ++r;
    }
    fu_js();
}

int DocumentEditor::lineItemChanged(int row, const QString& dwo)
{
    if (row < 1 || linesFixed())
        return 0;
    noteTypedCode(row, dwo);
    dw_det->acceptText();
    if (lineScanMode() && dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0) {
        scanLine(row);
        return 0;
    }
    if (lineCalcOn(dwo.toLower()))
        lineCalc();
    dw_det->acceptText();
    return 0;
}

void DocumentEditor::scanLine(int row)
{
    if (linesFixed())
        return;
    const QString code = dw_det->getItemString(row, QStringLiteral("productid"));
    dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), code));
    dw_product->filter();
    if (dw_product->rowCount() < 1)
        return;
    auto p = [&](const char* c) { return dw_product->getItem(1, QString::fromLatin1(c)); };
    const QString pid = p("productid").toString();
    QHash<QString, Value> values{
        {"productid", Value(pid)},
        {"productname", p("productname")},
        {"producttype", p("producttype")},
        {"gg", p("gg")},
        {"ys", p("ys")},
        {"unit", p("unit")},
        {"amount", Value(Decimal(1))},
        {"bzs", p("bzs")},
        {"zl", p("zl")},
        {"zzl", p("zl")},
        {"inprice", p("inprice")},
        {"billmoney", kZero},
    };
    Value price = p("price");
    QString batch;
    if (m_spec.lines.scanStockRow && option(m_spec.lastPriceOption, QStringLiteral("是"))) {
        const QString store = lineStore().trimmed();
        dw_kc->setTransObject(rt::sqlca());
        dw_kc->retrieve(store, QString(), pid);
        dw_kc->setFilter(equalsFilter(QStringLiteral("CK"), store) + QStringLiteral(" AND ")
                         + equalsFilter(QStringLiteral("PID"), pid));
        dw_kc->filter();
        if (dw_kc->rowCount() > 0) {
            values.insert(QStringLiteral("inprice"), dw_kc->getItem(1, QStringLiteral("inprice")));
            price = dw_kc->getItem(1, QStringLiteral("price"));
            batch = dw_kc->getItemString(1, QStringLiteral("ph")).trimmed();
            // The line is that stock row's variant.
            values.insert(QStringLiteral("ys"), Value(dw_kc->getItemString(1, QStringLiteral("ys"))));
            values.insert(QStringLiteral("size"), Value(dw_kc->getItemString(1, QStringLiteral("size"))));
        }
    }
    if (m_spec.lines.scanPricedAsTyped) {
        // The stock row a typed code takes: the store's only row gives the
        // batch, and the row of that batch its prices.
        const QString store = lineStore();
        dw_kc->setTransObject(rt::sqlca());
        dw_kc->retrieve(store, QString(), pid);
        // A scanned code is the product's whole code: only its own rows of
        // that store count.
        QString f = equalsFilter(QStringLiteral("PID"), pid);
        if (!store.isEmpty())
            f += QStringLiteral(" AND ") + equalsFilter(QStringLiteral("CK"), store);
        dw_kc->setFilter(f);
        dw_kc->filter();
        if (dw_kc->rowCount() == 1)
            batch = dw_kc->getItemString(1, QStringLiteral("ph")).trimmed();
        QString stockRow = f + QStringLiteral(" AND ") + equalsFilter(QStringLiteral("Ph"), batch);
        const int k = dw_kc->find(stockRow, 1, dw_kc->rowCount());
        if (k > 0) {
            const Value stockIn = dw_kc->getItem(k, QStringLiteral("inprice"));
            const Value stockPrice = dw_kc->getItem(k, QStringLiteral("price"));
            if (!m_spec.lines.emptyStockPriceKeepsProducts || !stockIn.isNull())
                values.insert(QStringLiteral("inprice"), stockIn);
            if (!m_spec.lines.emptyStockPriceKeepsProducts || !stockPrice.isNull())
                price = stockPrice;
        }
    }
    if (m_spec.lines.scanStockRow)
        values.insert(QStringLiteral("ph"), Value(batch));
    // A second scan of a product raises the quantity of its line: the line
    // is compared with what this scan would write (the product's colour), not
    // with the empty line the code was scanned into.
    QHash<QString, Value> written;
    for (const QString& col : m_spec.lines.scanColumns)
        if (values.contains(col))
            written.insert(col, values.value(col));
    const int found = scanMergeRow(row, pid, written);
    if (found > 0) {
        const Value amount = dw_det->getItem(found, QStringLiteral("amount"));
        if (!amount.isNull())
            dw_det->setItem(found, QStringLiteral("amount"), amount.toDecimal() + Decimal(1));
        dw_det->postSetItem(row, QStringLiteral("productid"), QString());
        dw_det->setRow(found);
        lineCalc();
        dw_det->setRow(row);
        lineCalc();
        dw_det->acceptText();
        return;
    }
    // Priced only for a line of its own (the last price costs a query).
    const LinePrice lp = linePrice(linePartner().trimmed(), pid, batch, price, 1, m_spec.lines.scanPricedAsTyped);
    values.insert(QStringLiteral("price"), lp.price);
    values.insert(QStringLiteral("zk"), lp.discount);
    for (const QString& col : m_spec.lines.scanColumns) {
        // The cell being edited takes its text once the event is over.
        if (col == QLatin1String("productid"))
            dw_det->postSetItem(row, col, values.value(col));
        else
            dw_det->setItem(row, col, values.value(col));
    }
    copyAttributes(row, 1, true);
    dw_det->setRow(row);
    lineCalc();
    const int added = dw_det->insertRow(0);
    dw_det->setRow(added);
    dw_det->setColumn(QStringLiteral("productid"));
    lineCalc();
    dw_det->acceptText();
}

int DocumentEditor::lineKeyEnter(bool searchAll)
{
    // A viewed document's Enter only moves on, as through any read-only grid.
    if (linesFixed()) {
        dw_det->advance();
        return 1;
    }
    const LineEntrySpec& ls = m_spec.lines;
    const QString column = dw_det->getColumnName().toLower();
    const int baseRow = dw_det->getRow();
    const QString partner = linePartner().trimmed();
    // The line's product before the text typed is taken: a line left as it
    // was (a cancelled pick) keeps it under the text typed, which its save
    // refuses.
    const QString held = column == QStringLiteral("productid") && baseRow > 0 ? heldCode(baseRow) : QString();
    if (const int i = typedCodeAt(baseRow); i >= 0 && column == QStringLiteral("productid"))
        m_typedCodes.removeAt(i);
    {
        const QScopedValueRollback<bool> entering(m_inLineKeyEnter, true);
        dw_det->acceptText();
    }

    auto write = [this](int row, const LineEntrySpec::Cells& cells) {
        for (const auto& [col, value] : cells) {
            // The cell being edited takes its text once the event is over.
            if (col == QLatin1String("productid"))
                dw_det->postSetItem(row, col, value);
            else
                dw_det->setItem(row, col, value);
        }
    };

    if (column == QStringLiteral("productid")) {
        // A scanner types the code and Enter: the cell change has filled or
        // merged the line.
        if (lineScanMode()) {
            if (!ls.scanStaysInCode)
                return 0;
            dw_det->setColumn(QStringLiteral("productid"));
            dw_det->setFocus();
            return 1;
        }
        // No line, nothing to search for.
        if (baseRow < 1 && !searchAll)
            return 1;
        const QString text =
            searchAll ? QString() : dw_det->getItemString(baseRow, QStringLiteral("productid")).trimmed();
        dw_product->setFilter(text.isEmpty() ? QString()
                                             : productSearchFilter(text, m_spec.codeFromStart, ls.searchSpec));
        dw_product->filter();
        const int hits = dw_product->rowCount();
        if (hits < 1) {
            if (baseRow > 0)
                write(baseRow, ls.missed);
            dw_det->advance();
            return 0;
        }
        const QString store = lineStore();
        if (hits == 1) {
            const QString pid = dw_product->getItemString(1, QStringLiteral("productid"));
            dw_kc->setTransObject(rt::sqlca());
            // The line's reads in one round trip: its stock rows, and its
            // price and defaults as a line of no batch (most stock rows hold
            // none) takes them; a batch the stock row holds reads its own.
            rt::ReadAhead ahead(rt::sqlca());
            dw_kc->dataStore().readAhead(ahead, {Value(store), Value(QString()), Value(pid)});
            if (ls.partnerPrices)
                linePriceAhead(ahead, partner, pid, QString(), true);
            if (ls.computeFilled)
                lineDefaultsAhead(ahead, pid, QString());
            ahead.send();
            dw_kc->retrieve(store, QString(), pid);
            if (ls.exactStockRows) {
                QString f = equalsFilter(QStringLiteral("PID"), pid);
                if (!store.isEmpty())
                    f += QStringLiteral(" AND ") + equalsFilter(QStringLiteral("CK"), store);
                dw_kc->setFilter(f);
                dw_kc->filter();
            }
            if (dw_kc->rowCount() <= 1) {
                // A typed code is the product's own colour and size, as the
                // stock row a recount makes for it; the store's one row is
                // the variant, as a pick of it would be.
                PickedProduct one{pid, QString(), dw_product->getItemString(1, QStringLiteral("ys")),
                                  dw_product->getItemString(1, QStringLiteral("size"))};
                if (dw_kc->rowCount() == 1) {
                    one.batch = dw_kc->getItemString(1, QStringLiteral("ph")).trimmed();
                    one.colour = dw_kc->getItemString(1, QStringLiteral("ys"));
                    one.size = dw_kc->getItemString(1, QStringLiteral("size"));
                }
                fillLines({one}, baseRow, partner, store);
                return 1;
            }
        }
        const std::optional<QList<PickedProduct>> picks = pickProducts(store, text);
        // A missing picker changes nothing; one closed without a choice
        // changes what the editor's line entry says, and leaves the text typed.
        if (!picks) {
            if (baseRow > 0)
                keepTypedCode(baseRow, held);
            return 1;
        }
        if (picks->isEmpty()) {
            if (baseRow > 0) {
                write(baseRow, ls.cancelled);
                keepTypedCode(baseRow, held);
            }
            dw_det->setFocus();
            return 0;
        }
        // The picked lines' reads in one round trip, as a typed code's: each
        // one's stock rows, price and defaults.
        rt::ReadAhead ahead(rt::sqlca());
        dw_kc->setTransObject(rt::sqlca());
        for (const PickedProduct& pick : *picks) {
            dw_kc->dataStore().readAhead(ahead, {Value(store), Value(QString()), Value(pick.productId)});
            if (ls.partnerPrices)
                linePriceAhead(ahead, partner, pick.productId, pick.batch, true);
            if (ls.computeFilled)
                lineDefaultsAhead(ahead, pick.productId, pick.batch);
        }
        ahead.send();
        fillLines(*picks, baseRow, partner, store);
        return 1;
    }
    if (column == QStringLiteral("rem") && baseRow > 0) {
        if (baseRow == dw_det->rowCount()) {
            const QString code = dw_det->getItemString(baseRow, QStringLiteral("productid"));
            const int added = dw_det->insertRow(0);
            if (ls.appendedLineNumbered)
                dw_det->setItem(added, QStringLiteral("sortid"), added);
            if (option(m_spec.repeatCodeOption, QStringLiteral("是")))
                dw_det->setItem(added, QStringLiteral("productid"), code);
        }
    }
    dw_det->advance();
    dw_det->setFocus();
    return 1;
}

void DocumentEditor::fillLines(const QList<PickedProduct>& items, int baseRow, const QString& partner,
                               const QString& store)
{
    if (linesFixed())
        return;
    const LineEntrySpec& ls = m_spec.lines;
    int lastFilled = 0;
    for (int i = 0; i < items.size(); ++i) {
        const PickedProduct& item = items.at(i);
        dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), item.productId));
        dw_product->filter();
        const bool listed = dw_product->rowCount() > 0;
        QHash<QString, Value> added;
        if (!listed && (!ls.readAddedProducts || !readProduct(item.productId, added))) {
            if (ls.computeFilled)
                lineCalc();
            continue;
        }
        int row = ls.appendFurtherItems && i > 0 ? 0 : baseRow + i;
        if (ls.insertFurtherItems && lastFilled > 0)
            row = dw_det->insertRow(lastFilled < dw_det->rowCount() ? lastFilled + 1 : 0);
        else if (ls.insertFurtherItems)
            row = baseRow;
        if (dw_det->rowCount() < row || row < 1)
            row = dw_det->insertRow(0);
        lastFilled = row;
        auto p = [&](const char* c) {
            return listed ? dw_product->getItem(1, QString::fromLatin1(c)) : added.value(QString::fromLatin1(c));
        };
        Value inPrice = p("inprice"), price = p("price");
        Value cd, scrq, bzq, dqsj;
        dw_kc->setTransObject(rt::sqlca());
        dw_kc->retrieve(store, QString(), item.productId);
        QString stockRow = equalsFilter(QStringLiteral("PID"), item.productId) + QStringLiteral(" AND ")
            + equalsFilter(QStringLiteral("Ph"), item.batch);
        if (ls.exactStockRows && !store.isEmpty())
            stockRow += QStringLiteral(" AND ") + equalsFilter(QStringLiteral("CK"), store);
        // A row that holds no colour or size is the variant of none.
        auto variant = [](const QString& column, const QString& value) {
            return value.isEmpty() ? QStringLiteral("(IsNull(%1) OR %1 = '')").arg(column)
                                   : equalsFilter(column, value);
        };
        stockRow += QStringLiteral(" AND ") + variant(QStringLiteral("Ys"), item.colour) + QStringLiteral(" AND ")
            + variant(QStringLiteral("Size"), item.size);
        const int k = dw_kc->find(stockRow, 1, dw_kc->rowCount());
        if (k > 0) {
            const Value stockIn = dw_kc->getItem(k, QStringLiteral("inprice"));
            const Value stockPrice = dw_kc->getItem(k, QStringLiteral("price"));
            if (!ls.emptyStockPriceKeepsProducts || !stockIn.isNull())
                inPrice = stockIn;
            if (!ls.emptyStockPriceKeepsProducts || !stockPrice.isNull())
                price = stockPrice;
            const Value c = dw_kc->getItem(k, QStringLiteral("cd"));
            cd = c.isNull() ? c : Value(c.toString().trimmed());
            scrq = dw_kc->getItem(k, QStringLiteral("scrq"));
            bzq = dw_kc->getItem(k, QStringLiteral("bzq"));
            dqsj = dw_kc->getItem(k, QStringLiteral("dqsj"));
        }
        const LinePrice lp = ls.partnerPrices ? linePrice(partner, item.productId, item.batch, price, 1, true)
                                              : LinePrice{price, Value()};
        const Value bzs = p("bzs");
        const QHash<QString, Value> values{
            {"productid", p("productid")},
            {"productname", p("productname")},
            {"producttype", p("producttype")},
            {"gg", p("gg")},
            {"ys", Value(item.colour)},
            {"size", Value(item.size)},
            {"unit", p("unit")},
            {"ph", Value(item.batch)},
            {"amount", kZero},
            {"bzs", bzs.isNull() ? bzs : Value(bzs.toLong())},
            {"bz", bzs.isNull() ? bzs : Value(QString::number(bzs.toLong()))},
            {"zl", p("zl")},
            {"zzl", kZero},
            {"inprice", inPrice},
            {"price", lp.price},
            {"zk", lp.discount},
            {"billmoney", kZero},
            {"cd", cd},
            {"scrq", scrq},
            {"bzq", bzq},
            {"dqsj", dqsj},
        };
        for (const QString& col : ls.fillColumns) {
            if (col == QLatin1String("productid"))
                dw_det->postSetItem(row, col, values.value(col));
            else
                dw_det->setItem(row, col, values.value(col));
        }
        lineFilled(row, store, p("productid").toString(), item.batch, p);
        if (listed)
            copyAttributes(row, 1, true);
        if (!ls.computeFilled)
            continue;
        // Each written line takes its own defaults and computed columns.
        dw_det->setRow(row);
        lineDefaults(item.productId, item.batch);
        lineCalc();
    }
    if (ls.backToEnteredLine && baseRow > 0 && baseRow <= dw_det->rowCount())
        dw_det->setRow(baseRow);
    if (ls.computeFilled)
        rt::postCall(this, className(), QStringLiteral("fu_calc"), [this] { lineCalc(); });
    dw_det->advance();
    dw_det->setFocus();
}

bool DocumentEditor::readProduct(const QString& productId, QHash<QString, Value>& out)
{
    static const char* const kColumns[] = {"productid", "productname", "producttype", "gg", "ys", "unit",
                                           "inprice",   "price",       "bzs",         "zl", "rem"};
    QList<Value> r;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT ProductID, ProductName, ProductType, GG, Ys, Unit, InPrice, "
                                              "Price, Bzs, Zl, Rem FROM T_Product WHERE ProductID = ?"),
                               {productId}, r)
            != 0
        || r.size() != int(std::size(kColumns)))
        return false;
    for (int k = 0; k < r.size(); ++k)
        out.insert(QString::fromLatin1(kColumns[k]), r.at(k));
    return true;
}

void DocumentEditor::takeProductTypes(int row)
{
    for (int r = std::max(row, 1); r <= dw_det->rowCount(); ++r) {
        const QString pid = dw_det->getItemString(r, QStringLiteral("productid")).trimmed();
        QHash<QString, Value> product;
        if (pid.isEmpty() || !readProduct(pid, product))
            continue;
        const Value type = product.value(QStringLiteral("producttype"));
        if (!type.isNull() && !type.toString().trimmed().isEmpty())
            dw_det->setItem(r, QStringLiteral("producttype"), type);
    }
}

} // namespace bizcore
