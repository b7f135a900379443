#include "business/masterdata/product_save.h"

#include "business/documents/document_store.h"

#include "business/documents/number_service.h"
#include "business/stock/stock.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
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
    auto strip = [](const QString& s) {
        int i = 0;
        while (i < s.size() - 1 && s[i] == u'0')
            ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size();
    if (x != y)
        return x < y;
    return a.size() < b.size(); // the same number: the wider code sets the width
}

Value text(const QHash<QString, Value>& row, const char* column)
{
    const Value v = row.value(QString::fromLatin1(column));
    if (v.isNull())
        return v;
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? Value() : Value(t);
}

bool empty(const Value& v) { return v.isNull() || v.toString().isEmpty(); }

Value money(const Value& price, const rt::Decimal& amount)
{
    return price.isNull() ? Value() : Value((price.toDecimal() * amount).round(2));
}

Value nullIfEmpty(const QString& s) { return s.isEmpty() ? Value() : Value(s); }

struct Fail {
    QString text;
};

} // namespace

bool isProductCodeNumber(const QString& code)
{
    if (code.isEmpty())
        return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString nextProductCode(const QString& code)
{
    QString out = code;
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

QString proposeProductCode()
{
    rt::RowSet rs;
    const brix::ShopScope shop = brix::shopScope();
    if (rt::sqlca().select(QStringLiteral("SELECT ProductID FROM T_Product WHERE ProductID IS NOT NULL")
                               + shop.andCond(),
                           shop.bound({}), rs)
        != 0)
        return {};
    QStringList codes;
    for (int r = 1; r <= rs.rowCount(); ++r)
        codes << rs.value(r, 1).toString();
    return proposeProductCode(codes);
}

QString lineBarcode(const QString& articleNumber, int colourNo, int sizeNo)
{
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    return articleNumber + two(colourNo) + two(sizeNo);
}

int entryNumber(const QStringList& entries, const QString& text)
{
    if (text.isEmpty())
        return 0;
    int found = 0;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            found = i + 1;
    return found;
}

QString articleCandidate(const QDateTime& at) { return at.toString(QStringLiteral("ddhhmmss")); }

QString nextArticleNumber(const QDateTime& at)
{
    QDateTime moment = at;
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
    if (rt::sqlca().isChainDatabase() && rt::ClassRegistry::global().findFunction(shopStore)) {
        const Value store = rt::callGlobalFunction(shopStore, {});
        if (!store.isNull() && !store.toString().trimmed().isEmpty())
            return store.toString().trimmed();
    }
    return QString::fromUtf8(kStore);
}

QString ProductSave::stocktakingNumber(const QDate& date)
{
    const ProposedNumber p = NumberService::propose(NumberRule::stocktaking(), date);
    return p.ok ? p.billNo : QString();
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

const QString kNewProduct = QStringLiteral("新增产品信息");

// The stocktaking the product editor files: a kind of the document store.
DocumentStoreSpec countedStock(const QString& store)
{
    DocumentStoreSpec s;
    s.headTable = QStringLiteral("T_BillPd");
    s.lineTable = QStringLiteral("T_BillPdDetail");
    s.numbers = NumberRule::stocktaking();
    s.kind = DocKind::Stocktaking;
    s.lineColumns = {"ProductID", "ProductName", "GG",      "Unit",    "Ph",        "AccAmount", "PdAmount",
                     "Amount",    "Price",       "InPrice", "InMoney", "BillMoney", "Rem"};
    s.lineHeadColumns = {"NDate", "Ck", "SalesmanID"};
    s.emptyMessage.clear();
    s.prepareHead = [store](SaveContext& c) {
        rt::Decimal num;
        Value money = Value(rt::Decimal(0));
        for (int r = 1; r <= c.lineCount; ++r) {
            num += c.lines.getItem(r, QStringLiteral("amount")).toDecimal();
            const Value m = c.lines.getItem(r, QStringLiteral("billmoney"));
            money = m.isNull() || money.isNull() ? Value() : Value(money.toDecimal() + m.toDecimal());
        }
        const int month = gv_month;
        rt::RowWriter& h = c.head;
        h.set("NYear", int(gv_year))
            .set("NMonth", month)
            .set("Jd", month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0);
        h.set("NDate", c.doc.now).set("BillDate", c.doc.now).set("SendDate", c.doc.now);
        h.set("SalesmanID", gs_username).set("SalesmanName", gs_username).set("Rem", QStringLiteral("编辑产品信息"));
        h.set("BillNum", num).set("BillMoney", money).set("Ck", store).set("RcdMan", gs_username);
        return true;
    };
    // The product save logs the product; the stocktaking adds no entry.
    s.logText = [](const SaveContext&) { return QString(); };
    s.failMessage = [](const SaveContext& c, const QString& step, int) {
        if (step.startsWith(QLatin1String("line "))) {
            const int r = step.mid(5).toInt();
            return c.lines.getItemString(r, QStringLiteral("rem")) == kNewProduct
                ? QStringLiteral("盘点表明细保存没有成功2！")
                : QStringLiteral("盘点表明细没有成功3！");
        }
        return QStringLiteral("盘点主表保存没有成功5！");
    };
    s.recalcFailed = [](const SaveContext&, const RecalcSet&) {
        return QStringLiteral("库存保存没有成功！") + rt::sqlca().sqlErrText();
    };
    return s;
}

} // namespace

namespace {

// The reads the stock rows of the saved rows take, asked of u before its
// send: the stock keys of new products, an edited product's book in its store.
QList<int> askStoreReads(brix::ShopUnit& u, qint64 iid, const QList<QHash<QString, Value>>& rows,
                         const QList<ProductLine>& lines, const QString& store)
{
    QList<int> books;
    u.writes({QStringLiteral("T_Store")});
    if (iid == 0) {
        u.keys(QStringLiteral("T_Store"), std::max<int>(int(rows.size()), 1));
        return books;
    }
    for (int n = 0; n < rows.size() && n < lines.size(); ++n)
        books << u.read(QStringLiteral("SELECT Amount FROM T_Store WHERE Ck = ? AND PID = ? "
                                       "AND (Ph = '' OR Ph IS NULL)%1"),
                        {store, text(rows[n], "productid")});
    return books;
}

// The stock rows and the stocktaking document of the saved rows, their
// writes queued with u's commit; books: askStoreReads's answers.
bool storeRows(brix::ShopUnit& u, qint64 iid, const QList<QHash<QString, Value>>& rows,
               const QList<ProductLine>& lines, const QDateTime& now, const QString& store, const QList<int>& books,
               QString* error, QString* writtenNumber)
{
    rt::Transaction& t = u.t();
    try {
        // The counted lines, gathered while the stock rows get the product's attributes.
        rt::DataStore counted;
        QString layoutError;
        if (counted.create(QString::fromUtf8(kCountedLines), &layoutError) != 1)
            throw Fail{QStringLiteral("盘点表明细保存没有成功2！") + layoutError};
        auto addLine = [&](const QHash<QString, Value>& r, const Value& pid, const rt::Decimal& book,
                           const rt::Decimal& count, const rt::Decimal& diff, const Value& price, const Value& inPrice,
                           const QString& rem) {
            const int n = counted.insertRow(0);
            counted.setItem(n, QStringLiteral("productid"), pid);
            counted.setItem(n, QStringLiteral("productname"), text(r, "productname"));
            counted.setItem(n, QStringLiteral("gg"), text(r, "gg"));
            counted.setItem(n, QStringLiteral("unit"), text(r, "unit"));
            counted.setItem(n, QStringLiteral("ph"), QString());
            counted.setItem(n, QStringLiteral("accamount"), book);
            counted.setItem(n, QStringLiteral("pdamount"), count);
            counted.setItem(n, QStringLiteral("amount"), diff);
            counted.setItem(n, QStringLiteral("price"), price);
            counted.setItem(n, QStringLiteral("inprice"), inPrice);
            counted.setItem(n, QStringLiteral("inmoney"), money(inPrice, diff));
            counted.setItem(n, QStringLiteral("billmoney"), money(price, diff));
            counted.setItem(n, QStringLiteral("rem"), rem);
        };
        for (int n = 0; n < rows.size() && n < lines.size(); ++n) {
            const QHash<QString, Value>& r = rows[n];
            const ProductLine& l = lines[n];
            const Value pid = text(r, "productid");
            const Value inPrice = r.value(QStringLiteral("inprice"));
            const Value price = r.value(QStringLiteral("price"));
            if (iid == 0) {
                const qint64 storeKey = u.key(QStringLiteral("T_Store"));
                if (storeKey <= 0)
                    throw Fail{QStringLiteral("库存保存没有成功！") + t.sqlErrText()};
                rt::RowWriter row(t, QStringLiteral("T_Store"));
                // Dated like every stock row the till and the intake make.
                row.set("IID", storeKey).set("Ck", store).set("PID", pid).set("Ph", QString()).set("NDate", now);
                storeAttributes(row, r, l, inPrice, price);
                row.set("Amount", Value(l.amount));
                u.failing(QStringLiteral("库存保存没有成功！1"));
                if (!u.insertLater(row))
                    throw Fail{QStringLiteral("库存保存没有成功！1") + t.sqlErrText()};
                addLine(r, pid, rt::Decimal(0), l.amount, l.amount, price, inPrice, kNewProduct);
                continue;
            }
            // The product's own stock line: the store-level row of its store.
            const QList<Value> bookRow = u.first(books.value(n, -1));
            const rt::Decimal book =
                !bookRow.isEmpty() && !bookRow.first().isNull() ? bookRow.first().toDecimal() : rt::Decimal(0);
            const rt::Decimal diff = l.amount - book;
            if (diff != rt::Decimal(0))
                addLine(r, pid, book, l.amount, diff, price, inPrice, QStringLiteral("修改产品信息"));
            if (book > rt::Decimal(0)) {
                rt::RowWriter row(t, QStringLiteral("T_Store"));
                storeAttributes(row, r, l, inPrice, price);
                // The member price, where the connect could add its column.
                if (const rt::TableColumns* cols = t.tableColumns(QStringLiteral("T_Store"));
                    cols && cols->find(QStringLiteral("Price2")))
                    row.set("Price2", r.value(QStringLiteral("price2")));
                row.where("Ck", store).where("PID", pid);
                u.shop().where(row);
                u.failing(QStringLiteral("库存表相关信息保存没有成功4！"));
                if (!u.updateLater(row))
                    throw Fail{QStringLiteral("库存表相关信息保存没有成功4！") + t.sqlErrText()};
            }
        }
        QString billNo;
        if (counted.rowCount() > 0) {
            // The rows queued so far go first, so that one refused is named
            // by its own step, not by the document store's.
            u.read(QStringLiteral("SELECT 1"), {});
            if (!u.send())
                return false;
            // Filed through the document store: number, head, lines, the
            // stock of every line rebuilt, in the caller's unit.
            StoredDocument doc;
            doc.date = now.date();
            doc.now = now;
            doc.lines = &counted;
            const StoreOutcome o = DocumentStore(countedStock(store)).save(doc);
            if (!o.ok)
                throw Fail{o.message};
            billNo = o.billNo;
        }
        if (writtenNumber)
            *writtenNumber = billNo;
    } catch (const Fail& f) {
        if (error)
            *error = f.text;
        return false;
    }
    return true;
}

} // namespace

int ProductSave::fu_store(qint64 iid, const QList<QHash<QString, Value>>& rows, const QList<ProductLine>& lines,
                          const QDateTime& now, QString* error, QString* writtenNumber)
{
    rt::Transaction& t = rt::sqlca();
    const QString store = stockStore();
    brix::ShopUnit unit(t);
    QString why;
    const bool done = unit.run([&](brix::ShopUnit& u) {
        why.clear();
        const QList<int> books = askStoreReads(u, iid, rows, lines, store);
        if (!u.send()) {
            why = (iid == 0 ? QStringLiteral("库存保存没有成功！") : QStringLiteral("盘点表明细没有成功3！"))
                + t.sqlErrText();
            return false;
        }
        return storeRows(u, iid, rows, lines, now, store, books, &why, writtenNumber);
    });
    if (!done && error)
        *error = !why.isEmpty() ? why : (unit.refused() ? unit.refusal() : unit.failure() + t.sqlErrText());
    return done ? 1 : 0;
}

SaveOutcome ProductSave::save(const ProductDraft& d, const QDateTime& now, const QString& programFolder)
{
    SaveOutcome out;
    const QHash<QString, Value>& row = d.row;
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

    rt::Transaction& t = rt::sqlca();
    // The rows to store, built apart from the form.
    QList<QHash<QString, Value>> rows{row};
    QList<ProductLine> lines = d.lines;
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
        imageFile = code.toString() + (src.suffix().isEmpty() ? QString() : u'.' + src.suffix());
        QString folder = rt::resolvePath(QDir(programFolder).filePath(QStringLiteral("ProductImg")));
        QDir().mkpath(folder);
        target = QDir(folder).filePath(imageFile);
        tempTarget = target + QStringLiteral(".saving");
    }
    // The picture goes in under a passing name before the commit and takes
    // its own after it, so that a refused save leaves the folder as it was.
    if (!source.isEmpty()) {
        QFile::remove(tempTarget);
        if (!QFile::copy(source, tempTarget)) {
            QFile::remove(tempTarget);
            out.message = QStringLiteral("图片保存没有成功！无法复制“%1”").arg(QDir::toNativeSeparators(source));
            return out;
        }
    }

    // One unit of two trips: every check's read, the keys and the stock
    // books with the lock; the writes with the commit.
    const QString store = stockStore();
    const qsizetype fresh = d.iid == 0 ? rows.size() : rows.size() - 1;
    QString message, billNo;
    brix::ShopUnit unit(t);
    const bool done = unit.run([&](brix::ShopUnit& u) {
        message.clear();
        out.keys.clear();
        out.codes.clear();
        QList<QHash<QString, Value>> stored = rows;
        // Is a code or a barcode held by a row other than the edited product?
        // Within the shop: another shop's products are its own.
        auto taken = [&](const char* column, const QString& value) {
            return u.read(QStringLiteral("SELECT COUNT(*) FROM T_Product WHERE %2 = ? AND IID <> ?%1")
                              .arg(QStringLiteral("%1"), QString::fromLatin1(column)),
                          {value, d.iid});
        };
        // The barcode the edited product holds is not checked again: older
        // data may share one between products, and such a product must still save.
        const int own = d.iid != 0 ? u.read(QStringLiteral("SELECT TM FROM T_Product WHERE IID = ?%1"), {d.iid}) : -1;
        QList<int> codeReads, barcodeReads;
        for (const QHash<QString, Value>& r : stored) {
            codeReads << taken("ProductID", r.value(QStringLiteral("productid")).toString());
            const QString tm = r.value(QStringLiteral("tm")).toString();
            barcodeReads << (tm.isEmpty() ? -1 : taken("TM", tm));
        }
        if (fresh > 0)
            u.keys(QStringLiteral("T_Product"), int(fresh));
        u.writes({QStringLiteral("T_Product")});
        const QList<int> books = askStoreReads(u, d.iid, stored, lines, store);
        if (!u.send()) {
            message = QStringLiteral("商品编码检查没有成功！") + t.sqlErrText();
            return false;
        }
        const QString ownBarcode = own >= 0 ? u.first(own).value(0).toString().trimmed() : QString();
        auto held = [&](int at) { return at >= 0 && u.first(at).value(0).toLong() > 0; };
        QStringList seenBarcodes;
        for (int i = 0; i < stored.size(); ++i) {
            if (held(codeReads.at(i)))
                return u.refuse(kCodeTaken);
            const QString tm = stored[i].value(QStringLiteral("tm")).toString();
            if (!tm.isEmpty()) {
                const bool kept = i == 0 && d.iid != 0 && tm.compare(ownBarcode, Qt::CaseInsensitive) == 0;
                if (seenBarcodes.contains(tm, Qt::CaseInsensitive) || (!kept && held(barcodeReads.at(i))))
                    return u.refuse(kBarcodeTaken);
                seenBarcodes << tm;
            }
        }
        // Keys: the edited product keeps its own; new rows take a run of new ones.
        for (int i = 0; i < stored.size(); ++i) {
            qint64 key = i == 0 && d.iid != 0 ? d.iid : u.key(QStringLiteral("T_Product"));
            if (key <= 0) {
                message = QStringLiteral("数据保存没有成功！") + t.sqlErrText();
                return false;
            }
            stored[i].insert(QStringLiteral("iid"), key);
            if (!imageFile.isEmpty())
                stored[i].insert(QStringLiteral("imagefile"), imageFile);
        }

        // Writing: the edited product by its key, the others as new rows.
        const QStringList& cols = columns();
        u.failing(QStringLiteral("数据保存没有成功！"));
        for (int i = 0; i < stored.size(); ++i) {
            const QHash<QString, Value>& r = stored[i];
            rt::RowWriter row(t, QStringLiteral("T_Product"));
            const bool update = i == 0 && d.iid != 0;
            for (const QString& c : update ? cols.mid(1) : cols)
                row.set(c, r.value(c.toLower()));
            bool queued = false;
            if (update) {
                row.where(QStringLiteral("IID"), d.iid);
                u.shop().where(row);
                queued = u.updateLater(row, 1, QStringLiteral("数据保存没有成功！"));
            } else {
                queued = u.insertLater(row);
            }
            if (!queued) {
                message = QStringLiteral("数据保存没有成功！") + t.sqlErrText();
                return false;
            }
            out.keys << r.value(QStringLiteral("iid")).toLong();
            out.codes << r.value(QStringLiteral("productid")).toString();
        }
        if (!storeRows(u, d.iid, stored, lines, now, store, books, &message, &billNo))
            return false;
        if (gv_systype == QStringLiteral("3")) {
            u.failing(QString());
            for (const QHash<QString, Value>& r : stored) {
                rt::RowWriter row(t, QStringLiteral("T_Store"));
                row.set("Price", r.value(QStringLiteral("price"))).where("PID", r.value(QStringLiteral("productid")));
                u.shop().where(row);
                if (!u.updateLater(row)) {
                    message = t.sqlErrText();
                    return false;
                }
            }
        }
        return true;
    });
    if (!done) {
        if (!tempTarget.isEmpty())
            QFile::remove(tempTarget);
        out = SaveOutcome{};
        if (unit.refused())
            out.message = unit.refusal();
        else if (!message.isEmpty())
            out.message = message;
        else
            out.message = unit.failure() + t.sqlErrText();
        return out;
    }
    if (!source.isEmpty()) {
        QFile::remove(target);
        QFile::rename(tempTarget, target);
    }
    out.saved = true;
    out.billNo = billNo;
    out.imageFile = imageFile;
    return out;
}

} // namespace bizcore
