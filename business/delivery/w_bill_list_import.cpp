// The delivery-note list's spreadsheet import: its own fixed sheet, every
// row checked before anything is written, the whole workbook one unit of
// the document store (its notes saved together, in its two round trips on
// a server).
#include "business/delivery/w_bill_list.h"

#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "business/documents/number_service.h"
#include "business/masterdata/sheet_import.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/pinyin.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QDir>
#include <QSet>

#include <optional>

using rt::Decimal;
using rt::Value;

namespace {

// Sheet columns, from 1.
enum Column { kDate = 1, kKey, kCustomer, kProduct, kGg, kAmount, kUnit, kPrice, kMoney };

// One row of the sheet. Amount, price and money are taken as typed and not worked out from each
// other: 3 at 5 with an amount of 14 stays 14.
struct SheetLine {
    int sheetRow = 0;
    QString product, gg, unit; // gg: "" for an empty cell
    bool hasGg = false;
    Decimal amount, price, money;
};

// A run of adjacent rows with one key. Date and customer come from its first row; those cells are
// not looked at in the rows that follow.
struct SheetNote {
    int sheetRow = 0; // its first row
    QString key, customer;
    QDate date;
    QList<SheetLine> lines;
};

// The row and reason that refuse produces its message from, used both for a sheet that cannot be
// read and for a note already imported.
struct Refusal {
    int sheetRow = 0;
    QString reason;
};

// "C（客户名称）": the column and the heading row 1 gives it.
QString columnLabel(const rt::WorkbookReader& book, int column) { return bizcore::sheetColumnLabel(book, column); }

// A cell typed as a date is used directly. A text is cut at its first space, so "2024-3-5 10:20"
// is read as "2024-3-5", and the forms are tried in turn; "20240305" matches the last. Without a
// match the caller refuses the row.
std::optional<QDate> dateOf(const Value& v)
{
    if (v.type() == rt::Type::Date || v.type() == rt::Type::DateTime)
        return v.toDateTime().date();
    const QString text = rt::WorkbookReader::textOf(v).trimmed().section(u' ', 0, 0);
    for (const char* form : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(form));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// The notes of the sheet, or the first row that cannot be used.
std::optional<Refusal> readSheet(const rt::WorkbookReader& book, QList<SheetNote>& notes)
{
    // All keys met so far, while previous holds just the latest. For the keys A, A, B, A the first
    // two rows are one note, B is the second, and the fourth row is refused.
    QSet<QString> keysSeen;
    QString previous;
    const int last = std::min(1000000, book.rowCount() + 1);
    for (int r = 2; r <= last; ++r) {
        const QString key = book.text(r, kKey).trimmed();
        // The first empty key ends the sheet, so rows below a gap are not imported.
        if (key.isEmpty())
            break;
        auto missing = [&](int column) {
            return Refusal{r, f_lang(QStringLiteral("表格列没有数据：")) + columnLabel(book, column)};
        };
        auto text = [&](int column) { return book.text(r, column).trimmed(); };
        // An empty cell and a cell that is no number get different texts. An empty result means
        // the number was good and is in out.
        auto number = [&](int column, Decimal& out) -> std::optional<Refusal> {
            if (text(column).isEmpty())
                return missing(column);
            const std::optional<Value> d = bizcore::sheetNumber(book.cell(r, column));
            if (!d)
                return Refusal{r, bizcore::notANumber(book, r, column)};
            out = d->toDecimal();
            return std::nullopt;
        };
        if (key != previous) {
            // Only adjacent rows make one note: a key met again later would
            // put the same goods out a second time.
            if (keysSeen.contains(key))
                return Refusal{r, f_lang(QStringLiteral("单据已经导入：")) + key};
            keysSeen.insert(key);
            SheetNote note;
            note.sheetRow = r;
            note.key = key;
            if (text(kDate).isEmpty())
                return missing(kDate);
            const auto date = dateOf(book.cell(r, kDate));
            if (!date)
                return Refusal{
                    r, f_lang(QStringLiteral("表格列不是日期：")) + columnLabel(book, kDate) + u' ' + text(kDate)};
            note.date = *date;
            note.customer = text(kCustomer);
            if (note.customer.isEmpty())
                return missing(kCustomer);
            // The note is added before its lines are read, and the lines are then put into
            // notes.last(). A refusal further down may leave an unfinished note in the list, so
            // the caller must not use notes after one.
            notes << note;
            previous = key;
        }
        SheetLine line;
        line.sheetRow = r;
        line.product = text(kProduct);
        if (line.product.isEmpty())
            return missing(kProduct);
        // Specification and unit may be empty; the product and the three numbers may not.
        line.gg = text(kGg);
        line.hasGg = !line.gg.isEmpty();
        line.unit = text(kUnit);
        // The columns are tried from left to right, and the first bad one is what the user is told
        // about.
        for (auto [column, out] : {std::pair{int(kAmount), &line.amount}, std::pair{int(kPrice), &line.price},
                                   std::pair{int(kMoney), &line.money}})
            if (auto refused = number(column, *out))
                return refused;
        notes.last().lines << line;
    }
    // No refusal does not mean there are notes: with no key in row 2 the list stays empty.
    return std::nullopt;
}

// Names (or codes) in parts of at most this many a statement.
constexpr qsizetype kNamesAStatement = 500;

// The reads of select's rows whose column is among values, a part each.
QList<rt::Transaction::Query> among(const QString& select, const QString& column, const QList<Value>& values,
                                    const QString& more = {})
{
    // 1200 values make three statements, of 500, 500 and 200. No values make no statement, since
    // an empty IN list would not be valid SQL. Only the values are bound; select, column and more
    // go into the text as they stand, so callers pass fixed SQL in them.
    QList<rt::Transaction::Query> reads;
    for (qsizetype at = 0; at < values.size(); at += kNamesAStatement) {
        const QList<Value> part = values.mid(at, kNamesAStatement);
        const QString marks = QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        reads.append({select + QStringLiteral(" WHERE %1 IN (%2)%3").arg(column, marks, more), part});
    }
    return reads;
}

QList<rt::Transaction::Query> among(const QString& select, const QString& column, const QStringList& values,
                                    const QString& more = {})
{
    // Turns the texts into values and leaves the splitting to the overload above.
    QList<Value> params;
    for (const QString& v : values)
        params << v;
    return among(select, column, params, more);
}

// The customers and products of the sheet's names: the first of a name, by
// key, with what a note takes of it.
QList<rt::Transaction::Query> customerReads(const QStringList& names)
{
    // The column order is a contract: firstOfNames needs the name first and IID last, the code is
    // read at index 1, and prepareHead takes address, telephone and contact from 2 to 4.
    return among(QStringLiteral("SELECT CustName, CustID, Address, Tel, LinkMan, IID FROM T_Customer"),
                 QStringLiteral("CustName"), names, QStringLiteral(" ORDER BY IID"));
}

QList<rt::Transaction::Query> productReads(const QStringList& names)
{
    // Same order as for customers: name, code, and IID last. fillLine reads InPrice at index 2.
    return among(QStringLiteral("SELECT ProductName, ProductID, InPrice, IID FROM T_Product"),
                 QStringLiteral("ProductName"), names, QStringLiteral(" ORDER BY IID"));
}

// The first row of each name among the answers (name first, code second).
QHash<QString, QList<Value>> firstOfNames(const QList<rt::RowSet>& answers)
{
    QHash<QString, QList<Value>> first;
    QHash<QString, qint64> key;
    for (const rt::RowSet& a : answers)
        for (int r = 1; r <= a.rowCount(); ++r) {
            const QList<Value> row = a.row(r);
            const QString name = row.value(0).toString();
            const qint64 iid = row.last().toLong();
            // The lowest IID wins, whichever answer it came in: rows 7 and 4 of one name leave row
            // 4.
            if (!first.contains(name) || iid < key.value(name)) {
                first.insert(name, row);
                key.insert(name, iid);
            }
        }
    return first;
}

// What the sheet's names come to: found or made, each new one with its key
// and a code of at least five digits from it, moved on while the table
// holds it or another new one has it.
struct MasterData {
    QHash<QString, QList<Value>> customers, products; // found, by name
    // The lists below run in step with these: newCustomers[i] gets customerKeys[i] and
    // customerCodes[i], and the products likewise.
    QStringList newCustomers, newProducts;            // in the sheet's order
    QList<qint64> customerKeys, productKeys;
    QStringList customerCodes, productCodes;
};

// 42 becomes "00042"; 123456 is longer than five digits and stays as it is.
QString fiveDigits(qint64 n) { return QStringLiteral("%1").arg(n, 5, 10, QChar(u'0')); }

// Works in rounds, asking the table about all open codes at once. Take keys 7 and 8 with "00007"
// already held: in round one 7 moves on to 8, while 8 gets "00008". In round two "00008" is
// already given, so the first moves to 9, and round three gives it "00009". False means that a
// read failed.
bool freeCodes(rt::Transaction& t, const QString& table, const QString& column, const QList<qint64>& keys,
               QStringList& codes)
{
    // The search moves on in this copy. The keys themselves stay as they are, so a row may have
    // key 7 and code "00009".
    QList<qint64> at = keys;
    codes = QStringList(keys.size(), QString());
    QSet<QString> given;
    QList<int> open;
    for (int i = 0; i < keys.size(); ++i)
        open << i;
    while (!open.isEmpty()) {
        QStringList asked;
        for (int i : std::as_const(open))
            asked << fiveDigits(at[i]);
        QList<rt::RowSet> answers;
        const QList<rt::Transaction::Query> reads =
            among(QStringLiteral("SELECT %1 FROM %2").arg(column, table), column, asked);
        if (t.selectMany(reads, answers) == -1)
            return false;
        QSet<QString> held;
        for (const rt::RowSet& a : std::as_const(answers))
            for (int r = 1; r <= a.rowCount(); ++r)
                held.insert(a.value(r, 1).toString().toLower());
        QList<int> still;
        for (int i : std::as_const(open)) {
            const QString code = fiveDigits(at[i]);
            // held covers the rows in the table and given the codes handed out in this call;
            // without given, two new names could end up with one code.
            if (held.contains(code.toLower()) || given.contains(code.toLower())) {
                ++at[i];
                still << i;
                continue;
            }
            codes[i] = code;
            given.insert(code.toLower());
        }
        // Only the names still without a code go into the next round, each with a number one
        // higher, and the loop ends when none is left.
        open = still;
    }
    return true;
}

// The master data the sheet's names find, read before the unit, and the keys
// and codes of the customers and products it makes. The unit reads the
// names again, in the trip that takes the lock, and goes on only where they
// find the same.
bool readMasterData(rt::Transaction& t, const QStringList& customerNames, const QStringList& productNames,
                    MasterData& m)
{
    // The method is called again for each attempt, and the lists are appended to, so leftovers of
    // the attempt before must go first.
    m = MasterData();
    const QList<rt::Transaction::Query> cust = customerReads(customerNames);
    // Customer reads come first, so the number of them is where the answers are split between the
    // two tables below.
    QList<rt::Transaction::Query> reads = cust + productReads(productNames);
    QList<rt::RowSet> answers;
    if (t.selectMany(reads, answers) == -1)
        return false;
    m.customers = firstOfNames(answers.mid(0, cust.size()));
    m.products = firstOfNames(answers.mid(cust.size()));
    for (const QString& name : customerNames)
        if (!m.customers.contains(name))
            m.newCustomers << name;
    for (const QString& name : productNames)
        if (!m.products.contains(name))
            m.newProducts << name;
    // Takes a block of keys in one call: a first key of 101 for three names gives 101, 102 and
    // 103. No new names ask for nothing, and a first key of 0 or less counts as failure.
    auto keysOf = [&](const QString& table, qsizetype n, QList<qint64>& keys) {
        if (n == 0)
            return true;
        const qint64 first = bizcore::NumberService::nextKeys(table, int(n));
        for (qsizetype i = 0; first > 0 && i < n; ++i)
            keys << first + i;
        return first > 0;
    };
    // The order matters: the codes are derived from the keys, so both key blocks are taken first.
    // The chain stops at the first failure.
    return keysOf(QStringLiteral("T_Customer"), m.newCustomers.size(), m.customerKeys)
        && keysOf(QStringLiteral("T_Product"), m.newProducts.size(), m.productKeys)
        && freeCodes(t, QStringLiteral("T_Customer"), QStringLiteral("CustID"), m.customerKeys, m.customerCodes)
        && freeCodes(t, QStringLiteral("T_Product"), QStringLiteral("ProductID"), m.productKeys, m.productCodes);
}

// A null gets a marker of its own, so that sameRows tells it from an empty text.
QString cell(const Value& v) { return v.isNull() ? QStringLiteral("\x01") : v.toString(); }

// Whether two reads of names found the same rows.
bool sameRows(const QHash<QString, QList<Value>>& a, const QHash<QString, QList<Value>>& b)
{
    // With equal sizes, finding each name of a in b is enough; nothing extra can be left over in
    // b.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // A name that b lacks gives an empty list, which the size test catches.
        const QList<Value> other = b.value(it.key());
        if (other.size() != it->size())
            return false;
        // All columns are compared, not just the code. A changed address or purchase price
        // therefore counts as a change too, since the notes take those values over.
        for (qsizetype i = 0; i < other.size(); ++i)
            if (cell(other.at(i)) != cell(it->at(i)))
                return false;
    }
    return true;
}

// August gives (8 - 1) / 3 + 1 = 3 in whole numbers; a month outside 1 to 12 gives 0.
int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

} // namespace

// Reads the sheet, builds one document and one line grid per note, and then makes up to three
// attempts to save them. An attempt reads the master data, fills in the codes and calls saveAll,
// which runs the callbacks set below for the notes. They report back through refusal and changed,
// and those are looked at after saveAll has returned.
void w_bill_list::ue_import()
{
    QString path, name;
    if (rt::getFileOpenName(f_lang(QStringLiteral("选择文件")), path, name, QStringLiteral("xls"),
                            QStringLiteral("Excel 文件 (*.xls;*.xlsx),*.xls;*.xlsx"))
        != 1)
        return;
    rt::WorkbookReader book;
    if (!book.open(path)) {
        rt::messageBox(gs_msgtitle,
                       f_lang(QStringLiteral("表格文件无法读取：")) + QDir::toNativeSeparators(path) + u' '
                           + book.error());
        return;
    }
    auto refuse = [](const Refusal& r) {
        rt::messageBox(gs_msgtitle,
                       f_lang(QStringLiteral("数据导入失败！")) + f_lang(QStringLiteral("表格行："))
                           + QString::number(r.sheetRow) + u'\n' + r.reason);
    };
    QList<SheetNote> notes;
    // Nothing has been written or reserved at this point, so a refusal can simply return.
    if (const auto refused = readSheet(book, notes)) {
        refuse(*refused);
        return;
    }
    // A sheet without notes is reported as a success and leaves the database alone.
    if (notes.isEmpty()) {
        rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("数据导入成功")));
        return;
    }

    rt::Transaction& t = rt::sqlca();
    // The store a new note starts with in the editor: the first of "仓库".
    rt::DataStore stores;
    stores.setDataObject(QStringLiteral("dw_dict"));
    stores.setTransObject(t);
    stores.retrieve(QStringLiteral("仓库"));
    // Without an entry in the dictionary the store stays a null text, and prepareHead then writes
    // a null Ck.
    const QString store = stores.rowCount() > 0 ? stores.getItemString(1, QStringLiteral("name")) : QString();

    QStringList keys, customerNames, productNames;
    for (const SheetNote& note : std::as_const(notes)) {
        keys << note.key;
        customerNames << note.customer;
        for (const SheetLine& l : note.lines)
            productNames << l.product;
    }
    // A new name must be made once, however many lines use it. Removing duplicates keeps the order
    // of first appearance, which is the order the new keys are given in.
    customerNames.removeDuplicates();
    productNames.removeDuplicates();

    // Each note's lines as the editor's grid holds them: what the store
    // writes, plans the stock of and locks.
    std::vector<std::unique_ptr<rt::DataStore>> grids;
    // The documents hold plain pointers into grids, so grids has to stay alive until the last
    // saveAll. Growing the vector is harmless, because it moves the owning pointers and not the
    // grids. notes, docs and grids share one index.
    QList<bizcore::StoredDocument> docs;
    const QDateTime clock = rt::now();
    // Whole seconds, and one value for all notes of the import.
    const QDateTime nDate(clock.date(), QTime(clock.time().hour(), clock.time().minute(), clock.time().second()));
    for (const SheetNote& note : std::as_const(notes)) {
        auto grid = std::make_unique<rt::DataStore>();
        grid->setDataObject(QStringLiteral("dw_bill_det"));
        for (const SheetLine& l : note.lines) {
            const int r = grid->insertRow(0);
            grid->setItem(r, QStringLiteral("productname"), l.product);
            grid->setItem(r, QStringLiteral("gg"), l.gg);
            grid->setItem(r, QStringLiteral("unit"), l.unit);
            grid->setItem(r, QStringLiteral("amount"), l.amount);
            grid->setItem(r, QStringLiteral("price"), l.price);
            grid->setItem(r, QStringLiteral("billmoney"), l.money);
        }
        bizcore::StoredDocument doc;
        doc.isNew = true;
        // The document is dated today; the date from the sheet goes into BillDate and SendDate in
        // prepareHead.
        doc.date = rt::today();
        doc.now = clock;
        doc.partnerName = note.customer;
        doc.lines = grid.get();
        doc.stockStores = {store};
        docs << doc;
        grids.push_back(std::move(grid));
    }

    // What the unit found in the trip that takes the lock.
    std::optional<Refusal> refusal;
    bool changed = false;
    MasterData m;
    // Finds the note's index from the address of its document. This works only while c.doc is an
    // element of docs itself, so docs must not grow or be copied during a save.
    auto noteOf = [&](const bizcore::SaveContext& c) { return int(&c.doc - docs.constData()); };

    bizcore::DocumentStoreSpec s = bizcore::delivery::importSpec();
    // Chooses the text by the name of the failed step. Steps starting with "line" share one text,
    // and the customer and product steps fall through to the last one.
    s.failure = [](const QString& step, const QString& why) {
        if (step == QLatin1String("head") || step == QLatin1String("number"))
            return QStringLiteral("数据保存没有成功1！") + why;
        if (step.startsWith(QLatin1String("line")))
            return QStringLiteral("数据保存没有成功2！") + why;
        return f_lang(QStringLiteral("数据导入失败！")) + why;
    };
    // The import writes no log, as it never did.
    s.logText = [](const bizcore::SaveContext&) { return QString(); };

    // The first note's reads, in the trip that takes the lock: the sheet's
    // keys among those imported before, its names again, and whether the
    // keys and codes the import makes are still free.
    int importedReads = 0, customerAnswers = 0, productAnswers = 0;
    const QStringList madeTables{QStringLiteral("T_Customer"), QStringLiteral("T_Product")};
    s.reads = [&](bizcore::SaveContext& c) {
        QList<bizcore::SaveRead> reads;
        // These reads concern the sheet as a whole, so the first note asks them for all; the other
        // notes add none.
        if (noteOf(c) != 0)
            return reads;
        // Names the answers by number: three customer statements become "customers 0" to
        // "customers 2". The count returned lets checkHead collect them again.
        auto add = [&](const QString& name, const QList<rt::Transaction::Query>& qs) {
            for (qsizetype i = 0; i < qs.size(); ++i)
                reads.append({QStringLiteral("import"), qs.at(i), 0, name + QString::number(i)});
            return int(qs.size());
        };
        // prepareHead stores the sheet's key in Rem1, which is how an earlier import is recognised
        // here.
        importedReads = add(QStringLiteral("imported "),
                            among(QStringLiteral("SELECT Rem1 FROM T_Bill"), QStringLiteral("Rem1"), keys));
        customerAnswers = add(QStringLiteral("customers "), customerReads(customerNames));
        productAnswers = add(QStringLiteral("products "), productReads(productNames));
        QList<Value> customerKeys, productKeys;
        for (qint64 k : std::as_const(m.customerKeys))
            customerKeys << k;
        for (qint64 k : std::as_const(m.productKeys))
            productKeys << k;
        add(QStringLiteral("customer codes "),
            among(QStringLiteral("SELECT CustID FROM T_Customer"), QStringLiteral("CustID"), m.customerCodes));
        add(QStringLiteral("product codes "),
            among(QStringLiteral("SELECT ProductID FROM T_Product"), QStringLiteral("ProductID"), m.productCodes));
        add(QStringLiteral("customer keys "),
            among(QStringLiteral("SELECT IID FROM T_Customer"), QStringLiteral("IID"), customerKeys));
        add(QStringLiteral("product keys "),
            among(QStringLiteral("SELECT IID FROM T_Product"), QStringLiteral("IID"), productKeys));
        for (const auto& [table, q] : t.columnReads(madeTables))
            reads.append({QStringLiteral("import"), q, 0, QStringLiteral("columns ") + table});
        return reads;
    };
    s.checkHead = [&](bizcore::SaveContext& c) {
        if (noteOf(c) != 0)
            return true;
        // The column answers go to the transaction now, ahead of the writers that afterLines
        // creates for these two tables.
        for (const QString& table : madeTables)
            if (c.answered(QStringLiteral("columns ") + table))
                t.keepColumns(table, c.answer(QStringLiteral("columns ") + table));
        // A note imported before refuses the whole sheet, by its first row.
        QSet<QString> imported;
        for (int i = 0; i < importedReads; ++i) {
            const rt::RowSet& a = c.answer(QStringLiteral("imported ") + QString::number(i));
            for (int r = 1; r <= a.rowCount(); ++r)
                imported.insert(a.value(r, 1).toString());
        }
        for (const SheetNote& note : std::as_const(notes))
            if (imported.contains(note.key)) {
                // The refusal is kept outside the save and c.refuse gets an empty text; the
                // message with the sheet row is shown after saveAll has returned.
                refusal = Refusal{note.sheetRow, f_lang(QStringLiteral("单据已经导入：")) + note.key};
                return c.refuse(QString());
            }
        // The names found what they found before the unit, and the keys and
        // codes it makes are still no row's: else the import starts again.
        auto answers = [&](const QString& name, int count) {
            QList<rt::RowSet> all;
            for (int i = 0; i < count; ++i)
                all << c.answer(name + QString::number(i));
            return all;
        };
        // Goes through the numbered answers until a number was not asked, so it needs no count. It
        // relies on add numbering from 0 without gaps, and is true as well when there was nothing
        // to ask.
        auto none = [&](const QString& name) {
            for (int i = 0; c.answered(name + QString::number(i)); ++i)
                if (c.answer(name + QString::number(i)).rowCount() > 0)
                    return false;
            return true;
        };
        changed = !sameRows(firstOfNames(answers(QStringLiteral("customers "), customerAnswers)), m.customers)
            || !sameRows(firstOfNames(answers(QStringLiteral("products "), productAnswers)), m.products)
            || !none(QStringLiteral("customer codes ")) || !none(QStringLiteral("product codes "))
            || !none(QStringLiteral("customer keys ")) || !none(QStringLiteral("product keys "));
        // A change refuses the save without a text. The flag then tells the loop at the end to
        // read the master data again and retry.
        return !changed || c.refuse(QString());
    };
    s.prepareHead = [&](bizcore::SaveContext& c) {
        const SheetNote& note = notes.at(noteOf(c));
        // Lines of 2 and 3 pieces for 20 and 45 give BillNum 5 and BillMoney 65. The money is the
        // sheet's own column, not price times amount.
        Decimal billNum, billMoney;
        for (const SheetLine& l : note.lines) {
            billNum += l.amount;
            billMoney += l.money;
        }
        // Empty for a customer this import creates; address, telephone and contact are then
        // written as empty texts.
        const QList<Value> found = m.customers.value(note.customer);
        const QDateTime billDate(note.date, QTime(0, 0));
        rt::RowWriter& h = c.head;
        // The period comes from the client's globals and not from the sheet's date, so a note
        // dated in March can be booked in April's period.
        h.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", quarterOf(gv_month));
        h.set("NDate", nDate).set("BillDate", billDate).set("SendDate", billDate);
        h.set("CustName", note.customer);
        h.set("Address", found.isEmpty() ? Value(QString()) : found.at(2));
        h.set("Tel", found.isEmpty() ? Value(QString()) : found.at(3));
        h.set("LinkMan", found.isEmpty() ? Value(QString()) : found.at(4));
        for (const char* col :
             {"SalesmanID", "SalesmanName", "CarID", "PayType", "PayTypeName", "OrderNO", "Rem", "Rem2", "Rem3"})
            h.set(col, QString());
        // The key has to go into Rem1: the check against a second import of the same note reads it
        // from there.
        h.set("Rem1", note.key).set("Ck", store.isNull() ? Value() : Value(store));
        h.set("BillNum", billNum).set("BillMoney", billMoney);
        h.set("Sales", 0).set("PreArrears", 0).set("SumArrears", 0);
        return true;
    };
    s.fillLine = [&](bizcore::SaveContext& c, int r, rt::RowWriter& d) {
        // Line numbers count from 1, the list from 0. The grid was filled in the order of
        // note.lines, so the two match.
        const SheetLine& l = notes.at(noteOf(c)).lines.at(r - 1);
        const QList<Value> product = m.products.value(l.product);
        // A product made by this import, or one without a purchase price, costs 0 here.
        const Decimal inPrice = product.isEmpty() || product.at(2).isNull() ? Decimal(0) : product.at(2).toDecimal();
        for (const char* col :
             {"GoodsLength", "GoodsWidth", "GoodsHeigth", "GoodsArea", "Lr", "Zk", "ZkMoney", "Sl", "Zl", "Js", "Bzs"})
            d.set(col, 0);
        // With a purchase price of 2.5 and an amount of 4, InMoney is 10.
        d.set("InPrice", inPrice).set("InMoney", inPrice * l.amount);
        for (const char* col : {"Rem", "Bz", "Ys", "Ph"})
            d.set(col, QString());
        // Rem1 to Rem10 get an empty text, while Rem11 to Rem20 below get the number 0.
        for (int i = 1; i <= 10; ++i)
            d.set(QStringLiteral("Rem%1").arg(i), QString());
        for (int i = 11; i <= 20; ++i)
            d.set(QStringLiteral("Rem%1").arg(i), 0);
        return true;
    };
    // The customers and products the sheet makes, with the first note's
    // rows: before the rebuild that gives the customers their totals.
    s.afterLines = [&](bizcore::SaveContext& c) {
        // The new rows serve all notes and are made once, with the first; repeating them for the
        // next note would insert the same keys again.
        if (noteOf(c) != 0)
            return true;
        for (qsizetype i = 0; i < m.newCustomers.size(); ++i) {
            rt::RowWriter w(t, QStringLiteral("T_Customer"));
            // Set before the insert, so that a failure names the code of the customer it concerns.
            c.unit.failing(QStringLiteral("customer"), 0, QStringLiteral("增加客户失败！") + m.customerCodes.at(i));
            // The insert goes into the unit's queue, and so belongs to the same unit of work as
            // the notes.
            w.setLater(c.unit.queued());
            w.set("IID", m.customerKeys.at(i))
                .set("CustID", m.customerCodes.at(i))
                .set("CustName", m.newCustomers.at(i));
            w.set("Spell", f_getpy(Value(m.newCustomers.at(i)))).set("Address", QString()).set("Tel", QString());
            c.shop.write(w);
            if (w.insert() != 0)
                return c.fail(QStringLiteral("customer"), 0);
        }
        // A new product takes unit, price and specification from the first line naming it: with 10
        // in row 3 and 12 in row 8, its price is 10. The map points into notes, which must not
        // change while it is in use.
        QHash<QString, const SheetLine*> firstLine;
        for (const SheetNote& note : std::as_const(notes))
            for (const SheetLine& l : note.lines)
                if (!firstLine.contains(l.product))
                    firstLine.insert(l.product, &l);
        for (qsizetype i = 0; i < m.newProducts.size(); ++i) {
            // The lookup cannot miss: newProducts was drawn from the product names of these same
            // lines.
            const SheetLine& l = *firstLine.value(m.newProducts.at(i));
            rt::RowWriter w(t, QStringLiteral("T_Product"));
            c.unit.failing(QStringLiteral("product"), 0, f_lang(QStringLiteral("数据导入失败！")));
            w.setLater(c.unit.queued());
            w.set("IID", m.productKeys.at(i)).set("ProductID", m.productCodes.at(i)).set("ProductName", l.product);
            // An empty specification cell is stored as null for the product, while the note's line
            // keeps an empty text.
            w.set("Spell", f_getpy(Value(l.product))).set("GG", l.hasGg ? Value(l.gg) : Value());
            w.set("Unit", l.unit).set("Price", l.price);
            c.shop.write(w);
            if (w.insert() != 0)
                return c.fail(QStringLiteral("product"), 0);
        }
        return true;
    };

    // The master data read before the unit decides the codes its plans are
    // read by; where the unit's own read finds it changed, all again.
    bizcore::StoreOutcome o;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Both are set inside callbacks; a value left from the attempt before would be taken for
        // the result of this one.
        refusal.reset();
        changed = false;
        // A failed read ends the import at once; only a change in the master data is worth another
        // attempt.
        if (!readMasterData(t, customerNames, productNames, m)) {
            rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("数据导入失败！")) + t.sqlErrText());
            return;
        }
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const SheetNote& note = notes.at(i);
            // -1 means the customer exists, and the code then comes from index 1 of the row found.
            // Otherwise it is the code just chosen for the new name.
            const qsizetype made = m.newCustomers.indexOf(note.customer);
            docs[i].partnerId =
                made >= 0 ? m.customerCodes.at(made) : m.customers.value(note.customer).value(1).toString();
            rt::DataStore& grid = *grids[size_t(i)];
            for (int r = 1; r <= grid.rowCount(); ++r) {
                const QString& product = note.lines.at(r - 1).product;
                const qsizetype newAt = m.newProducts.indexOf(product);
                // Written anew in each attempt, as an existing product may have appeared meanwhile
                // or a new code may have moved on.
                grid.setItem(r, QStringLiteral("productid"),
                             newAt >= 0 ? m.productCodes.at(newAt) : m.products.value(product).value(1).toString());
            }
        }
        o = bizcore::DocumentStore(s).saveAll(docs);
        // Success, a refusal and an ordinary failure all leave the loop here. If the third attempt
        // also meets a change, the loop ends with o not ok and the general failure text is shown.
        if (!changed)
            break;
    }
    // Looked at before o, because the save was refused with an empty text and could not name the
    // sheet row.
    if (refusal) {
        refuse(*refusal);
        return;
    }
    if (!o.ok) {
        // An empty message is replaced by the general text and the transaction's error; a message
        // from the store is translated only if it is marked for that.
        rt::messageBox(gs_msgtitle,
                       o.message.isEmpty() ? f_lang(QStringLiteral("数据导入失败！")) + t.sqlErrText()
                                           : (o.translate ? f_lang(o.message) : o.message));
        return;
    }
    rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("数据导入成功")));
}
