/*
 * Checks a product draft, spreads it over one product row per stock line, and stores those rows
 * together with their stock as a single stocktaking save of the document store. ProductSave::save
 * and fu_store both fill a ProductWork and hand it to runSave, whose spec gives the document store
 * hooks that share that object by reference. productReads names the reads it asks for and
 * productSteps looks the answers up by those names, so the two must change together. productSteps
 * also fills the differences that the head hook adds up, and it has to run first. The code,
 * barcode and article number helpers at the top need no running save.
 */
#include "business/masterdata/product_save.h"

#include "business/documents/document_store.h"

#include "business/documents/number_service.h"
#include "business/stock/stock.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using rt::Value;

namespace bizcore {

namespace {

const QString kCodeTaken = QStringLiteral("商品编码已被使用，请选择其他编码！");
const QString kBarcodeTaken = QStringLiteral("该条码已经存在，不能重复增加！");

// Compares two codes of digits as numbers.
bool numericLess(const QString& a, const QString& b)
{
    // Leading zeros go, but the last character stays, so "000" becomes "0" and not an empty
    // string. An empty input gives a negative bound and skips the loop.
    auto strip = [](const QString& s) {
        int i = 0;
        while (i < s.size() - 1 && s[i] == u'0')
            ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    // Without leading zeros the longer code is the larger number: 0099 becomes 99 and is less than
    // 100. Codes are never converted to an integer, so their length cannot overflow one.
    if (x.size() != y.size())
        return x.size() < y.size();
    if (x != y)
        return x < y;
    return a.size() < b.size(); // the same number: the wider code sets the width
}

// A null, empty or blank field comes back as a null value, the rest trimmed. The column has to be
// given in lower case, as the rows are keyed that way.
Value text(const QHash<QString, Value>& row, const char* column)
{
    const Value v = row.value(QString::fromLatin1(column));
    if (v.isNull())
        return v;
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? Value() : Value(t);
}

bool empty(const Value& v) { return v.isNull() || v.toString().isEmpty(); }

// A missing price gives a null amount of money rather than 0, and the head's total then becomes
// null too. The amount may be negative: a price of 12.50 and a difference of -3 give -37.50.
Value money(const Value& price, const rt::Decimal& amount)
{
    return price.isNull() ? Value() : Value((price.toDecimal() * amount).round(2));
}

Value nullIfEmpty(const QString& s) { return s.isEmpty() ? Value() : Value(s); }

} // namespace

bool isProductCodeNumber(const QString& code)
{
    if (code.isEmpty())
        return false;
    // Compares with '0' to '9' directly, so digits of other scripts, such as full-width ones, are
    // refused. nextProductCode counts on this when it steps a character by one.
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString nextProductCode(const QString& code)
{
    QString out = code;
    // Adds one from the right with a carry: in 0199 both nines turn to 0 and the 1 to 2, giving
    // 0200. The loop runs out only when every character was a 9 (or there was none), and the
    // leading 1 then widens the code: 999 becomes 1000. The code must consist of digits, as
    // another character would just move to its neighbour.
    int i = int(out.size()) - 1;
    for (; i >= 0; --i) {
        if (out[i] == u'9') {
            out[i] = u'0';
            continue;
        }
        out[i] = QChar(out[i].unicode() + 1);
        return out;
    }
    return u'1' + out;
}

QString proposeProductCode(const QStringList& codes)
{
    // One pass collects both candidates. Only the length of widest is used, and only when no code
    // consists of digits; a list of nothing but empty codes leaves it empty and so proposes
    // nothing.
    QString best, widest;
    for (const QString& c : codes) {
        if (c.size() > widest.size())
            widest = c;
        if (isProductCodeNumber(c) && (best.isEmpty() || numericLess(best, c)))
            best = c;
    }
    if (!best.isEmpty())
        return nextProductCode(best);
    if (widest.isEmpty())
        return {};
    return QStringLiteral("1").rightJustified(widest.size(), u'0');
}

namespace {
// Builds the read for both the call that sends it ahead and the one that uses it, so that
// statement and parameters cannot drift apart.
rt::Transaction::Query productCodesRead()
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT ProductID FROM T_Product WHERE ProductID IS NOT NULL") + shop.andCond(),
            shop.bound({})};
}
} // namespace

void proposeProductCodeAhead(rt::ReadAhead& ahead)
{
    const rt::Transaction::Query q = productCodesRead();
    ahead.add(q.sql, q.params);
}

QString proposeProductCode()
{
    rt::RowSet rs;
    const rt::Transaction::Query q = productCodesRead();
    if (rt::sqlca().select(q.sql, q.params, rs) != 0)
        return {};
    QStringList codes;
    // Rows and columns of a result set count from 1.
    for (int r = 1; r <= rs.rowCount(); ++r)
        codes << rs.value(r, 1).toString();
    return proposeProductCode(codes);
}

QString lineBarcode(const QString& articleNumber, int colourNo, int sizeNo)
{
    // Pads to two digits but does not cut: 4 becomes 04, while 123 stays 123 and makes the barcode
    // one character longer.
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    return articleNumber + two(colourNo) + two(sizeNo);
}

int entryNumber(const QStringList& entries, const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The loop does not stop at a match, so in {"", "a", "b", "a"} the text "a" gives 4.
    int found = 0;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            found = i + 1;
    return found;
}

// Eight digits without month or year: the 5th at 14:03:09 gives 05140309. The same number comes
// round again in another month, which is why nextArticleNumber asks the table before using one.
QString articleCandidate(const QDateTime& at) { return at.toString(QStringLiteral("ddhhmmss")); }

QString nextArticleNumber(const QDateTime& at)
{
    QDateTime moment = at;
    // Tries at most one day's worth of seconds, with one count query for each candidate. Stepping
    // the full date and time carries past midnight into the next day number: 05235959 is followed
    // by 06000000 within a month. The result is also empty when every candidate is taken.
    for (int i = 0; i < 86400; ++i, moment = moment.addSecs(1)) {
        const QString code = articleCandidate(moment);
        QList<Value> row;
        const brix::ShopScope shop = brix::shopScope();
        if (rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Product WHERE HH = ?") + shop.andCond(),
                                   shop.bound({code}), row)
                != 0
            || row.isEmpty())
            return {};
        if (row.first().toLong() == 0)
            return code;
    }
    return {};
}

const QStringList& ProductSave::columns()
{
    // IID has to stay first, because productSteps drops the first entry when it updates an
    // existing product. Each name in lower case is also the key under which the value is looked up
    // in a row, so a new column needs its field in the row under that spelling.
    static const QStringList c = {
        QStringLiteral("IID"),          QStringLiteral("ProductID"), QStringLiteral("ProductName"),
        QStringLiteral("Spell"),        QStringLiteral("GG"),        QStringLiteral("PP"),
        QStringLiteral("Ys"),           QStringLiteral("Size"),      QStringLiteral("HH"),
        QStringLiteral("TM"),           QStringLiteral("Unit"),      QStringLiteral("TypeCode"),
        QStringLiteral("ProductType"),  QStringLiteral("InPrice"),   QStringLiteral("Price"),
        QStringLiteral("Manufacturer"), QStringLiteral("ImageFile"), QStringLiteral("Bzs"),
        QStringLiteral("Zl"),           QStringLiteral("Tcfs"),      QStringLiteral("Tcbl"),
        QStringLiteral("Jffs"),         QStringLiteral("Jf"),        QStringLiteral("Zk"),
        QStringLiteral("Rem"),          QStringLiteral("Rem1"),      QStringLiteral("Rem2"),
        QStringLiteral("Rem3"),         QStringLiteral("Rem4"),      QStringLiteral("Rem5"),
        QStringLiteral("Rem6"),         QStringLiteral("Price2"),    QStringLiteral("Price3"),
        QStringLiteral("Price4"),       QStringLiteral("Price5"),    QStringLiteral("MinNum"),
        QStringLiteral("MaxNum"),
    };
    return c;
}

namespace {

// What a stock row of the product repeats from its master row.
void storeAttributes(rt::RowWriter& row, const QHash<QString, Value>& r, const ProductLine& l, const Value& inPrice,
                     const Value& price)
{
    // Some names differ between the two tables: productname goes to PName and manufacturer to
    // SuppName. Colour, size and barcode come from the stock line, not from the product row, and
    // the prices are passed in as the caller read them.
    row.set("ProductType", text(r, "producttype")).set("TypeCode", text(r, "typecode"));
    row.set("PName", text(r, "productname")).set("Spell", text(r, "spell")).set("GG", text(r, "gg"));
    row.set("PP", text(r, "pp")).set("HH", text(r, "hh")).set("Unit", text(r, "unit")).set("InPrice", inPrice);
    row.set("Price", price).set("SuppName", text(r, "manufacturer")).set("Ys", nullIfEmpty(l.ys));
    row.set("Size", nullIfEmpty(l.size)).set("Tm", nullIfEmpty(l.tm));
}

} // namespace

QString ProductSave::stockStore()
{
    // The till library names the shop's first store by this function; the
    // client's libraries link below it.
    static const QString shopStore = QStringLiteral("f_shop_store");
    // Asks the registry first, so a program without that function falls back to kStore, as does a
    // null or blank answer.
    if (rt::sqlca().isChainDatabase() && rt::ClassRegistry::global().findFunction(shopStore)) {
        const Value store = rt::callGlobalFunction(shopStore, {});
        if (!store.isNull() && !store.toString().trimmed().isEmpty())
            return store.toString().trimmed();
    }
    return QString::fromUtf8(kStore);
}

QString ProductSave::stocktakingNumber(const QDate& date)
{
    // Uses the same number rule as countedStockSpec, so the proposal and the filed document follow
    // one numbering. A failed proposal gives an empty string.
    const ProposedNumber p = NumberService::propose(NumberRule::stocktaking(), date);
    return p.ok ? p.billNo : QString();
}

DocumentStoreSpec countedStockSpec()
{
    DocumentStoreSpec s;
    s.headTable = QStringLiteral("T_BillPd");
    s.lineTable = QStringLiteral("T_BillPdDetail");
    s.numbers = NumberRule::stocktaking();
    s.kind = DocKind::Stocktaking;
    // These columns match those of kCountedLines, which names them in lower case; a column added
    // to one has to be added to the other.
    s.lineColumns = {"ProductID", "ProductName", "GG",      "Unit",    "Ph",        "AccAmount", "PdAmount",
                     "Amount",    "Price",       "InPrice", "InMoney", "BillMoney", "Rem"};
    s.lineHeadColumns = {"NDate", "Ck", "SalesmanID"};
    s.emptyMessage.clear();
    s.together = true;
    // A lost commit answer is not settled by the head's key: a save that
    // filed nothing has none, and a second attempt would add its products twice.
    s.settlesLostAnswer = false;
    // The product save logs the product; the stocktaking adds no entry.
    s.logText = [](const SaveContext&) { return QString(); };
    return s;
}

namespace {

// The lines of the product editor's stocktaking, as the document store reads them.
const char* kCountedLines = R"(release 1;
table(column=(type=char(50) name=productid dbname="T_BillPdDetail.ProductID")
 column=(type=char(255) name=productname dbname="T_BillPdDetail.ProductName")
 column=(type=char(255) name=gg dbname="T_BillPdDetail.GG")
 column=(type=char(50) name=unit dbname="T_BillPdDetail.Unit")
 column=(type=char(255) name=ph dbname="T_BillPdDetail.Ph")
 column=(type=decimal(6) name=accamount dbname="T_BillPdDetail.AccAmount")
 column=(type=decimal(6) name=pdamount dbname="T_BillPdDetail.PdAmount")
 column=(type=decimal(6) name=amount dbname="T_BillPdDetail.Amount")
 column=(type=decimal(6) name=price dbname="T_BillPdDetail.Price")
 column=(type=decimal(6) name=inprice dbname="T_BillPdDetail.InPrice")
 column=(type=decimal(2) name=inmoney dbname="T_BillPdDetail.InMoney")
 column=(type=decimal(2) name=billmoney dbname="T_BillPdDetail.BillMoney")
 column=(type=char(255) name=rem dbname="T_BillPdDetail.Rem")
 retrieve="SELECT ProductID, ProductName, GG, Unit, Ph, AccAmount, PdAmount, Amount, Price, InPrice, InMoney, BillMoney, Rem FROM T_BillPdDetail")
)";

// These two texts are more than remarks: candidateLines puts one of them in each line's rem, and
// failMessage compares rem with kNewProduct to choose its wording.
const QString kNewProduct = QStringLiteral("新增产品信息");
const QString kEditedProduct = QStringLiteral("修改产品信息");
const QString kStoreFailed = QStringLiteral("库存保存没有成功！");

// The names of the product's own reads and steps within the stocktaking's save.
const QString kOwnBarcode = QStringLiteral("own barcode"), kCode = QStringLiteral("code "),
              kBarcode = QStringLiteral("barcode "), kBook = QStringLiteral("book "),
              kProductKeys = QStringLiteral("product keys"), kColumns = QStringLiteral("columns ");
// failMessage turns these step names into what the user reads. A step it does not know gets the
// general message about the stocktaking's head.
const QString kCheckStep = QStringLiteral("product check"), kProductStep = QStringLiteral("product"),
              kStockStep = QStringLiteral("stock attributes");
// The tables the product's own steps write. Their column lists are read in the first trip and kept
// by productSteps; a further table written there belongs in this list as well.
const QStringList kWritten{QStringLiteral("T_Product"), QStringLiteral("T_Store")};

// One save of products and their stock: what the stocktaking's hooks read,
// decide and write. Each attempt of the unit starts it afresh.
struct ProductWork {
    qint64 iid = 0; // the edited product (row 0); 0: every row is new
    QList<QHash<QString, Value>> rows;
    QList<ProductLine> lines; // line n stocks row n
    QString store;
    QDateTime now;
    QString imageFile;
    // false: the rows are stored by the caller, only their stock is booked.
    bool writeProducts = true;
    // The attempt's outcome.
    QList<qint64> keys;
    QStringList codes;

    // A row without a line, or a line without a row, books no stock. A product saved without lines
    // therefore has 0 here and is stored without a stocktaking.
    qsizetype stocked() const { return std::min(rows.size(), lines.size()); }
    // The number of keys to fetch. An edited product takes row 0 and keeps its key, so three rows
    // need two new keys, while a new product with three rows needs three.
    qsizetype fresh() const { return iid == 0 ? rows.size() : rows.size() - 1; }
};

// The counted lines as the save starts: every stocked row with the count
// typed. An edited product's book (and so its difference) comes with the
// first trip; a new product has none.
void candidateLines(const ProductWork& w, rt::DataStore& counted)
{
    // The order of w.rows must be kept, since productSteps pairs counted line n with rows[n - 1]
    // and lines[n - 1].
    for (qsizetype n = 0; n < w.stocked(); ++n) {
        const QHash<QString, Value>& r = w.rows[n];
        const ProductLine& l = w.lines[n];
        const int row = counted.insertRow(0);
        counted.setItem(row, QStringLiteral("productid"), text(r, "productid"));
        counted.setItem(row, QStringLiteral("productname"), text(r, "productname"));
        counted.setItem(row, QStringLiteral("gg"), text(r, "gg"));
        counted.setItem(row, QStringLiteral("unit"), text(r, "unit"));
        // Left blank to agree with the book read in productReads, which takes only the stock row
        // whose Ph is blank or null.
        counted.setItem(row, QStringLiteral("ph"), QString());
        counted.setItem(row, QStringLiteral("pdamount"), l.amount);
        counted.setItem(row, QStringLiteral("price"), r.value(QStringLiteral("price")));
        counted.setItem(row, QStringLiteral("inprice"), r.value(QStringLiteral("inprice")));
        counted.setItem(row, QStringLiteral("rem"), w.iid == 0 ? kNewProduct : kEditedProduct);
    }
}

// The product's reads, with the stocktaking's in the trip that takes the lock.
QList<SaveRead> productReads(const ProductWork& w, const SaveContext& c)
{
    rt::Transaction& t = rt::sqlca();
    QList<SaveRead> reads;
    // The shop's condition is appended to the end of the statement, so each statement passed in
    // has to end in a WHERE clause that can be continued with AND.
    auto read = [&](const QString& name, const QString& sql, const QList<Value>& params) {
        reads.append({kCheckStep, {sql + c.shop.andCond(), c.shop.bound(params)}, 0, name});
    };
    if (w.writeProducts) {
        // The barcode the edited product holds is not checked again: older
        // data may share one between products, and such a product must still save.
        if (w.iid != 0)
            read(kOwnBarcode, QStringLiteral("SELECT TM FROM T_Product WHERE IID = ?"), {w.iid});
        // Is a code or a barcode held by a row other than the edited product?
        // Within the shop: another shop's products are its own.
        for (qsizetype i = 0; i < w.rows.size(); ++i) {
            // For a new product iid is 0, a key productSteps never hands out, so the condition
            // excludes no product and every holder of the code counts.
            read(kCode + QString::number(i),
                 QStringLiteral("SELECT COUNT(*) FROM T_Product WHERE ProductID = ? AND IID <> ?"),
                 {w.rows[i].value(QStringLiteral("productid")).toString(), w.iid});
            if (const QString tm = w.rows[i].value(QStringLiteral("tm")).toString(); !tm.isEmpty())
                read(kBarcode + QString::number(i),
                     QStringLiteral("SELECT COUNT(*) FROM T_Product WHERE TM = ? AND IID <> ?"), {tm, w.iid});
        }
        // When no key query can be built for this trip, none is added, and productSteps fetches
        // the keys itself through NumberService.
        if (rt::Transaction::Query q;
            w.fresh() > 0 && t.nextKeysQuery({{QStringLiteral("T_Product"), int(w.fresh())}}, q))
            reads.append({kProductStep, q, 0, kProductKeys});
    }
    // An edited product's own stock line: the store-level row of its store.
    for (qsizetype n = 0; w.iid != 0 && n < w.stocked(); ++n)
        read(kBook + QString::number(n),
             QStringLiteral("SELECT Amount FROM T_Store WHERE Ck = ? AND PID = ? AND (Ph = '' OR Ph IS NULL)"),
             {w.store, text(w.rows[n], "productid")});
    for (const auto& [table, q] : t.columnReads(kWritten))
        reads.append({kCheckStep, q, 0, kColumns + table});
    return reads;
}

// The product's decisions and writes on the first trip's answers, queued
// before the stocktaking's own; the counted lines' books and differences.
bool productSteps(ProductWork& w, SaveContext& c)
{
    rt::Transaction& t = rt::sqlca();
    // Done before the writes below, since one of them asks tableColumns whether T_Store has a
    // Price2 column.
    for (const QString& table : kWritten)
        if (c.answered(kColumns + table))
            t.keepColumns(table, c.answer(kColumns + table));
    // Cleared here because this hook can run again in a further attempt, and the keys of both
    // attempts would otherwise add up.
    w.keys.clear();
    w.codes.clear();
    // Keys and picture name go into this copy. w.rows stays as the caller gave it, so another
    // attempt begins with the same rows.
    QList<QHash<QString, Value>> stored = w.rows;
    if (w.writeProducts) {
        const QString ownBarcode =
            c.answer(kOwnBarcode).rowCount() > 0 ? c.answer(kOwnBarcode).value(1, 1).toString().trimmed() : QString();
        auto held = [&](const QString& name) {
            const rt::RowSet& a = c.answer(name);
            return a.rowCount() > 0 && a.value(1, 1).toLong() > 0;
        };
        // Holds the barcodes of this save's earlier rows. The counts from the database cannot show
        // a barcode given to two new rows, as neither is stored yet. The codes need no such list,
        // because save counts each one up from the one before.
        QStringList seenBarcodes;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (held(kCode + QString::number(i)))
                return c.refuse(kCodeTaken);
            const QString tm = stored[i].value(QStringLiteral("tm")).toString();
            if (!tm.isEmpty()) {
                // Only row 0 of an edited product may keep a barcode that others share. A later
                // row repeating it is still refused through seenBarcodes.
                const bool kept = i == 0 && w.iid != 0 && tm.compare(ownBarcode, Qt::CaseInsensitive) == 0;
                if (seenBarcodes.contains(tm, Qt::CaseInsensitive) || (!kept && held(kBarcode + QString::number(i))))
                    return c.refuse(kBarcodeTaken);
                seenBarcodes << tm;
            }
        }
        // Keys: the edited product keeps its own; new rows take a run of new ones.
        qint64 next = 0;
        if (w.fresh() > 0) {
            const rt::RowSet& k = c.answer(kProductKeys);
            // Either way next is the first key of an unbroken run; 0 or less means that none was
            // obtained, and the save ends before a product is queued.
            next = k.rowCount() == 1 ? k.value(1, 1).toLong()
                                     : NumberService::nextKeys(QStringLiteral("T_Product"), int(w.fresh()));
            if (next <= 0)
                return c.fail(kProductStep, 0);
        }
        for (qsizetype i = 0; i < stored.size(); ++i) {
            // With iid 40, three rows and a run starting at 501, the rows get 40, 501 and 502. The
            // counter moves only for new rows.
            stored[i].insert(QStringLiteral("iid"), i == 0 && w.iid != 0 ? w.iid : next++);
            // Without a new picture the edited row keeps the imagefile value it came with. With
            // one, every row of the save gets the same name, including the variants, which save
            // builds without that field.
            if (!w.imageFile.isEmpty())
                stored[i].insert(QStringLiteral("imagefile"), w.imageFile);
        }
        // The edited product by its key (it must hit its row), the others as new rows.
        const QStringList& cols = ProductSave::columns();
        c.unit.failing(kProductStep);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const QHash<QString, Value>& r = stored[i];
            rt::RowWriter row(t, QStringLiteral("T_Product"));
            const bool update = i == 0 && w.iid != 0;
            // An update leaves out IID, which serves as its condition instead. A column that the
            // row does not hold is looked up as an empty value and written as such, not skipped.
            for (const QString& col : update ? cols.mid(1) : cols)
                row.set(col, r.value(col.toLower()));
            if (update) {
                row.where(QStringLiteral("IID"), w.iid);
                c.shop.where(row);
                if (!c.unit.updateLater(row, 1, QStringLiteral("数据保存没有成功！")))
                    return c.fail(kProductStep, 0);
            } else if (!c.unit.insertLater(row)) {
                return c.fail(kProductStep, 0);
            }
            w.keys << r.value(QStringLiteral("iid")).toLong();
            w.codes << r.value(QStringLiteral("productid")).toString();
        }
    }
    // The counted lines: a new product counts from nothing; an edited one
    // against its book, its stock rows taking the product's attributes.
    bool differs = false;
    // Example for an edited product: a book of 8 and a count of 5 give a difference of -3, and a
    // purchase price of 2.50 makes inmoney -7.50. No stock row, or a null amount in it, counts as
    // a book of 0. One line with a difference is enough to file the document.
    for (int n = 1; n <= c.lineCount && n <= w.stocked(); ++n) {
        const QHash<QString, Value>& r = stored[n - 1];
        const ProductLine& l = w.lines[n - 1];
        const Value inPrice = r.value(QStringLiteral("inprice"));
        const Value price = r.value(QStringLiteral("price"));
        rt::Decimal book;
        if (w.iid != 0) {
            const rt::RowSet& a = c.answer(kBook + QString::number(n - 1));
            book = a.rowCount() > 0 && !a.value(1, 1).isNull() ? a.value(1, 1).toDecimal() : rt::Decimal(0);
        }
        const rt::Decimal diff = l.amount - book;
        differs = differs || diff != rt::Decimal(0);
        c.lines.setItem(n, QStringLiteral("accamount"), book);
        c.lines.setItem(n, QStringLiteral("amount"), diff);
        c.lines.setItem(n, QStringLiteral("inmoney"), money(inPrice, diff));
        c.lines.setItem(n, QStringLiteral("billmoney"), money(price, diff));
        if (w.iid != 0 && book > rt::Decimal(0)) {
            rt::RowWriter row(t, QStringLiteral("T_Store"));
            storeAttributes(row, r, l, inPrice, price);
            // The member price, where the connect could add its column.
            if (const rt::TableColumns* cols = t.tableColumns(QStringLiteral("T_Store"));
                cols && cols->find(QStringLiteral("Price2")))
                row.set("Price2", r.value(QStringLiteral("price2")));
            // There is no condition on Ph, so all of the product's rows in this store take the
            // attributes. That is also why no row count is demanded, unlike the update of
            // T_Product, which must hit exactly one row.
            row.where("Ck", w.store).where("PID", text(r, "productid"));
            c.shop.where(row);
            c.unit.failing(kStockStep);
            if (!c.unit.updateLater(row))
                return c.fail(kStockStep, 0);
        }
    }
    // In this mode the sale price also goes to the product's stock rows in the shop's other
    // stores, as the condition names no store. fu_store does not come here, because it leaves
    // writeProducts false.
    if (w.writeProducts && gv_systype == QStringLiteral("3")) {
        c.unit.failing(kStockStep);
        for (const QHash<QString, Value>& r : std::as_const(stored)) {
            rt::RowWriter row(t, QStringLiteral("T_Store"));
            row.set("Price", r.value(QStringLiteral("price"))).where("PID", r.value(QStringLiteral("productid")));
            c.shop.where(row);
            if (!c.unit.updateLater(row))
                return c.fail(kStockStep, 0);
        }
    }
    // A stock standing as counted files no stocktaking.
    c.nothingToFile = !differs;
    return true;
}

// A new product's stock rows, made by the stocktaking's rebuild as every
// key's first row is, dated as the till's and the intake's are and naming
// the product's maker.
bool datedNewRows(const ProductWork& w, SaveContext& c)
{
    // An edited product's stock rows are handled in productSteps. Those of a new product exist
    // only after the rebuild, so this work hangs on afterLog; in an earlier hook the update would
    // find no row.
    if (w.iid != 0)
        return true;
    c.unit.failing(kStockStep);
    for (qsizetype n = 0; n < w.stocked(); ++n) {
        rt::RowWriter row(rt::sqlca(), QStringLiteral("T_Store"));
        row.set("NDate", w.now).set("SuppName", text(w.rows[n], "manufacturer"));
        row.where("Ck", w.store).where("PID", text(w.rows[n], "productid"));
        c.shop.where(row);
        if (!c.unit.updateLater(row))
            return c.fail(kStockStep, 0);
    }
    return true;
}

// The stocktaking the product editor files, the product's own reads and
// writes in its unit: a kind of the document store saved together.
DocumentStoreSpec countedStock(ProductWork& w)
{
    DocumentStoreSpec s = countedStockSpec();
    // The hooks hold w by reference, so it must outlive the save. Both callers keep it as a local
    // variable until runSave returns.
    s.reads = [&w](SaveContext& c) { return productReads(w, c); };
    s.checkHead = [&w](SaveContext& c) { return productSteps(w, c); };
    s.prepareHead = [&w](SaveContext& c) {
        rt::Decimal num;
        Value money = Value(rt::Decimal(0));
        // Adds up the amounts productSteps put in the lines. A single null billmoney makes the
        // whole total null for good: 10, null and 5 give null, not 15, so a missing price does not
        // pass for a complete sum.
        for (int r = 1; r <= c.lineCount; ++r) {
            num += c.lines.getItem(r, QStringLiteral("amount")).toDecimal();
            const Value m = c.lines.getItem(r, QStringLiteral("billmoney"));
            money = m.isNull() || money.isNull() ? Value() : Value(money.toDecimal() + m.toDecimal());
        }
        // Year and month are taken from gv_year and gv_month and not from the document's date. Jd
        // follows from the month: 5 gives (5 - 1) / 3 + 1 = 2 and 12 gives 4, while a month
        // outside 1 to 12 gives 0.
        const int month = gv_month;
        rt::RowWriter& h = c.head;
        h.set("NYear", int(gv_year))
            .set("NMonth", month)
            .set("Jd", month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0);
        h.set("NDate", c.doc.now).set("BillDate", c.doc.now).set("SendDate", c.doc.now);
        h.set("SalesmanID", gs_username).set("SalesmanName", gs_username).set("Rem", QStringLiteral("编辑产品信息"));
        h.set("BillNum", num).set("BillMoney", money).set("Ck", w.store).set("RcdMan", gs_username);
        return true;
    };
    s.afterLog = [&w](SaveContext& c) { return datedNewRows(w, c); };
    s.failMessage = [&w](const SaveContext& c, const QString& step, int) {
        // Covers every read made under this step: codes and barcodes, but also the books and the
        // column lists.
        if (step == kCheckStep)
            return QStringLiteral("商品编码检查没有成功！");
        if (step == kProductStep)
            return QStringLiteral("数据保存没有成功！");
        if (step == kStockStep)
            return QStringLiteral("库存表相关信息保存没有成功4！");
        if (step == QLatin1String("recalculation"))
            return w.iid == 0 ? kStoreFailed + u'1' : kStoreFailed;
        if (step.startsWith(QLatin1String("line "))) {
            const int r = step.mid(5).toInt();
            return c.lines.getItemString(r, QStringLiteral("rem")) == kNewProduct
                ? QStringLiteral("盘点表明细保存没有成功2！")
                : QStringLiteral("盘点表明细没有成功3！");
        }
        return QStringLiteral("盘点主表保存没有成功5！");
    };
    s.recalcFailed = [&w](const SaveContext&, const RecalcSet&) {
        return (w.iid == 0 ? kStoreFailed + u'1' : kStoreFailed) + rt::sqlca().sqlErrText();
    };
    return s;
}

// The whole save of w as one unit of the shop: the product's checks, keys
// and books read with the stocktaking's number, keys and stock in the trip
// that takes the lock; products, stock rows and the stocktaking with the commit.
StoreOutcome runSave(ProductWork& w, QString* layoutError)
{
    rt::DataStore counted;
    // A layout that cannot be built ends the save before the database is used. The reason then
    // stands in layoutError and not in the outcome, so callers look at layoutError first.
    if (counted.create(QString::fromUtf8(kCountedLines), layoutError) != 1)
        return {};
    candidateLines(w, counted);
    StoredDocument doc;
    doc.date = w.now.date();
    doc.now = w.now;
    // The document only points at counted, which therefore has to live until save has returned.
    doc.lines = &counted;
    doc.stockStores = {w.store};
    return DocumentStore(countedStock(w)).save(doc);
}

} // namespace

int ProductSave::fu_store(qint64 iid, const QList<QHash<QString, Value>>& rows, const QList<ProductLine>& lines,
                          const QDateTime& now, QString* error, QString* writtenNumber)
{
    ProductWork w;
    w.iid = iid;
    w.rows = rows;
    w.lines = lines;
    w.store = stockStore();
    w.now = now;
    // Skips the code and barcode checks, the product keys and the writes to T_Product. The rows
    // must already carry their productid, and iid still decides whether the stock is treated as
    // new or compared with its book.
    w.writeProducts = false;
    QString layoutError;
    const StoreOutcome o = runSave(w, &layoutError);
    if (!o.ok && error)
        *error = layoutError.isEmpty() ? o.message : QStringLiteral("盘点表明细保存没有成功2！") + layoutError;
    if (o.ok && writtenNumber)
        *writtenNumber = o.billNo;
    return o.ok ? 1 : 0;
}

SaveOutcome ProductSave::save(const ProductDraft& d, const QDateTime& now, const QString& programFolder)
{
    SaveOutcome out;
    const QHash<QString, Value>& row = d.row;
    // The first failed check decides the message and the column to go to. These checks come before
    // any file or database work, so returning here leaves nothing to undo.
    auto refuse = [&](const QString& message, const char* column) {
        out.message = message;
        out.focusColumn = QString::fromLatin1(column);
        return out;
    };
    const Value code = row.value(QStringLiteral("productid"));
    if (empty(code))
        return refuse(QStringLiteral("商品编码不能为空！"), "productid");
    if (!isProductCodeNumber(code.toString()))
        return refuse(QStringLiteral("商品编码请用数字！"), "productid");
    if (empty(row.value(QStringLiteral("productname"))))
        return refuse(QStringLiteral("商品名称不能为空！"), "productname");
    if (empty(row.value(QStringLiteral("gg"))))
        return refuse(QStringLiteral("型号不能为空！"), "gg");
    if (empty(row.value(QStringLiteral("unit"))))
        return refuse(QStringLiteral("单位不能为空！"), "unit");
    if (empty(row.value(QStringLiteral("producttype"))))
        return refuse(QStringLiteral("商品类别不能为空！"), "producttype");

    // The rows to store, built apart from the form.
    QList<QHash<QString, Value>> rows{row};
    QList<ProductLine> lines = d.lines;
    // Without stock lines the entry controls supply colour, size and barcode of the single row. As
    // soon as there is a line, the controls are ignored and each line brings its own.
    if (lines.isEmpty()) {
        rows[0].insert(QStringLiteral("ys"), nullIfEmpty(d.ys.trimmed()));
        rows[0].insert(QStringLiteral("size"), nullIfEmpty(d.size.trimmed()));
        rows[0].insert(QStringLiteral("tm"), nullIfEmpty(d.tm.trimmed()));
    }
    QString nextCode = code.toString();
    for (int i = 0; i < lines.size(); ++i) {
        ProductLine& l = lines[i];
        l.ys = l.ys.trimmed();
        l.size = l.size.trimmed();
        l.tm = l.tm.trimmed();
        // The first line belongs to the form's own row, and each further one becomes a product of
        // its own with the next code: three lines from 0009 give 0009, 0010 and 0011. Only the
        // columns listed here are carried over from the form.
        if (i > 0) {
            nextCode = nextProductCode(nextCode);
            QHash<QString, Value> extra;
            for (const char* c : {"typecode", "producttype",  "productname", "spell",  "gg",      "unit",  "bzs",
                                  "pp",       "manufacturer", "hh",          "minnum", "inprice", "price", "price2",
                                  "rem1",     "rem2",         "rem3",        "rem4",   "rem5",    "rem6"}) {
                const QString k = QString::fromLatin1(c);
                extra.insert(k, row.value(k));
            }
            extra.insert(QStringLiteral("productid"), nextCode);
            rows.append(extra);
        }
        rows[i].insert(QStringLiteral("ys"), nullIfEmpty(l.ys));
        rows[i].insert(QStringLiteral("size"), nullIfEmpty(l.size));
        rows[i].insert(QStringLiteral("tm"), nullIfEmpty(l.tm));
    }

    QString imageFile, source, tempTarget, target;
    if (!d.picture.isEmpty()) {
        const QFileInfo src(d.picture);
        source = src.absoluteFilePath();
        // The picture is named after the first row's code and keeps its last suffix: code 000123
        // with photo.jpg gives 000123.jpg. A later picture for that code with the same suffix
        // replaces the earlier one.
        imageFile = code.toString() + (src.suffix().isEmpty() ? QString() : u'.' + src.suffix());
        QString folder = rt::resolvePath(QDir(programFolder).filePath(QStringLiteral("ProductImg")));
        QDir().mkpath(folder);
        target = QDir(folder).filePath(imageFile);
        tempTarget = target + QStringLiteral(".saving");
    }
    // The picture goes in under a passing name before the commit and takes
    // its own after it, so that a refused save leaves the folder as it was.
    if (!source.isEmpty()) {
        // QFile::copy does not overwrite, so a file left under the passing name by an interrupted
        // save would make the copy fail.
        QFile::remove(tempTarget);
        if (!QFile::copy(source, tempTarget)) {
            QFile::remove(tempTarget);
            out.message = QStringLiteral("图片保存没有成功！无法复制“%1”").arg(QDir::toNativeSeparators(source));
            return out;
        }
    }

    ProductWork w;
    w.iid = d.iid;
    w.rows = rows;
    w.lines = lines;
    w.store = stockStore();
    w.now = now;
    w.imageFile = imageFile;
    QString layoutError;
    const StoreOutcome o = runSave(w, &layoutError);
    if (!o.ok) {
        // The stored picture has not been touched at this point; only the passing copy has to go.
        if (!tempTarget.isEmpty())
            QFile::remove(tempTarget);
        out = SaveOutcome{};
        out.message = layoutError.isEmpty() ? o.message : QStringLiteral("盘点表明细保存没有成功2！") + layoutError;
        return out;
    }
    if (!source.isEmpty()) {
        // QFile::rename does not replace an existing file either, so the old picture is removed
        // first. This waits until the save has succeeded, because the old picture could not be
        // brought back.
        QFile::remove(target);
        QFile::rename(tempTarget, target);
    }
    out.saved = true;
    // productSteps filled these during the save, one entry for each row in order, so they can be
    // read only after runSave.
    out.keys = w.keys;
    out.codes = w.codes;
    out.billNo = o.billNo;
    out.imageFile = imageFile;
    return out;
}

} // namespace bizcore
