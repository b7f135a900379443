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

void check(rt::Transaction& t, int rc, const QString& message)
{
    if (rc < 0 || t.sqlCode() < 0)
        throw Fail{message + t.sqlErrText()};
}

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

int ProductSave::fu_store(qint64 iid, const QList<QHash<QString, Value>>& rows, const QList<ProductLine>& lines,
                          const QDateTime& now, QString* error, QString* writtenNumber)
{
    rt::Transaction& t = rt::sqlca();
    const QString store = stockStore();
    try {
        const brix::ShopScope shop = brix::shopScope(t);
        qint64 storeKey =
            iid == 0 ? NumberService::nextKeys(QStringLiteral("T_Store"), std::max<int>(rows.size(), 1)) - 1 : 0;
        if (storeKey < 0)
            throw Fail{QStringLiteral("库存保存没有成功！") + t.sqlErrText()};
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
                rt::RowWriter row(t, QStringLiteral("T_Store"));
                // Dated like every stock row the till and the intake make.
                row.set("IID", ++storeKey).set("Ck", store).set("PID", pid).set("Ph", QString()).set("NDate", now);
                shop.write(row);
                storeAttributes(row, r, l, inPrice, price);
                row.set("Amount", Value(l.amount));
                check(t, row.insert(), QStringLiteral("库存保存没有成功！1"));
                addLine(r, pid, rt::Decimal(0), l.amount, l.amount, price, inPrice, kNewProduct);
                continue;
            }
            // The product's own stock line: the store-level row of its store.
            QList<Value> bookRow;
            const int rc = t.selectInto(QStringLiteral("SELECT Amount FROM T_Store WHERE Ck = ? AND PID = ? "
                                                       "AND (Ph = '' OR Ph IS NULL)")
                                            + shop.andCond(),
                                        shop.bound({store, pid}), bookRow);
            if (rc != 0 && rc != 100)
                throw Fail{QStringLiteral("盘点表明细没有成功3！") + t.sqlErrText()};
            const rt::Decimal book =
                rc == 0 && !bookRow.isEmpty() && !bookRow.first().isNull() ? bookRow.first().toDecimal() : 0;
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
                shop.where(row);
                check(t, row.update(), QStringLiteral("库存表相关信息保存没有成功4！"));
            }
        }
        QString billNo;
        if (counted.rowCount() > 0) {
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
        return 0;
    }
    return 1;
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
    rt::UnitOfWork unit(t);
    auto failed = [&](const QString& message) {
        t.rollback();
        out = SaveOutcome{};
        out.message = message;
        return out;
    };
    // Is a code or a barcode held by a row other than the edited product?
    // Within the shop: another shop's products are its own.
    const brix::ShopScope shop = brix::shopScope(t);
    auto taken = [&](const char* column, const QString& value, bool* ok) {
        QList<Value> r;
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM T_Product WHERE %1 = ? AND IID <> ?").arg(QString::fromLatin1(column))
            + shop.andCond();
        *ok = t.selectInto(sql, shop.bound({value, d.iid}), r) == 0 && !r.isEmpty();
        return *ok && r.first().toLong() > 0;
    };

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

    bool ok = true;
    // The barcode the edited product holds is not checked again: older data
    // may share one between products, and such a product must still save.
    QString ownBarcode;
    if (d.iid != 0) {
        QList<Value> r;
        if (t.selectInto(QStringLiteral("SELECT TM FROM T_Product WHERE IID = ?") + shop.andCond(), shop.bound({d.iid}),
                         r)
            == -1)
            return failed(QStringLiteral("条码检查没有成功！") + t.sqlErrText());
        if (!r.isEmpty())
            ownBarcode = r.first().toString().trimmed();
    }
    QStringList seenBarcodes;
    for (int i = 0; i < rows.size(); ++i) {
        const QString c = rows[i].value(QStringLiteral("productid")).toString();
        if (taken("ProductID", c, &ok) || !ok)
            return failed(ok ? kCodeTaken : QStringLiteral("商品编码检查没有成功！") + t.sqlErrText());
        const QString tm = rows[i].value(QStringLiteral("tm")).toString();
        if (!tm.isEmpty()) {
            const bool kept = i == 0 && d.iid != 0 && tm.compare(ownBarcode, Qt::CaseInsensitive) == 0;
            if (seenBarcodes.contains(tm, Qt::CaseInsensitive) || (!kept && (taken("TM", tm, &ok) || !ok)))
                return failed(ok ? kBarcodeTaken : QStringLiteral("条码检查没有成功！") + t.sqlErrText());
            seenBarcodes << tm;
        }
    }

    // Keys: the edited product keeps its own; new rows take a run of new ones.
    const qsizetype fresh = d.iid == 0 ? rows.size() : rows.size() - 1;
    qint64 key = 0;
    if (fresh > 0) {
        key = NumberService::nextKeys(QStringLiteral("T_Product"), int(fresh));
        if (key <= 0)
            return failed(QStringLiteral("数据保存没有成功！") + t.sqlErrText());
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
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].insert(QStringLiteral("iid"), i == 0 && d.iid != 0 ? d.iid : key++);
        if (!imageFile.isEmpty())
            rows[i].insert(QStringLiteral("imagefile"), imageFile);
    }

    // Writing: the edited product by its key, the others as new rows.
    const QStringList& cols = columns();
    for (int i = 0; i < rows.size(); ++i) {
        const QHash<QString, Value>& r = rows[i];
        rt::RowWriter row(t, QStringLiteral("T_Product"));
        const bool update = i == 0 && d.iid != 0;
        for (const QString& c : update ? cols.mid(1) : cols)
            row.set(c, r.value(c.toLower()));
        if (update) {
            row.where(QStringLiteral("IID"), d.iid);
            shop.where(row);
            row.update();
        } else {
            shop.write(row);
            row.insert();
        }
        if (t.sqlCode() < 0 || t.sqlNRows() != 1)
            return failed(QStringLiteral("数据保存没有成功！") + t.sqlErrText());
        out.keys << r.value(QStringLiteral("iid")).toLong();
        out.codes << r.value(QStringLiteral("productid")).toString();
    }

    QString why;
    QString billNo;
    if (ProductSave::fu_store(d.iid, rows, lines, now, &why, &billNo) != 1)
        return failed(why);
    if (gv_systype == QStringLiteral("3")) {
        for (const QHash<QString, Value>& r : rows) {
            rt::RowWriter row(t, QStringLiteral("T_Store"));
            row.set("Price", r.value(QStringLiteral("price"))).where("PID", r.value(QStringLiteral("productid")));
            shop.where(row);
            if (row.update() < 0)
                return failed(t.sqlErrText());
        }
    }
    // The picture goes in under a passing name before the commit and takes
    // its own after it, so that a refused save leaves the folder as it was.
    if (!source.isEmpty()) {
        QFile::remove(tempTarget);
        if (!QFile::copy(source, tempTarget)) {
            QFile::remove(tempTarget);
            return failed(QStringLiteral("图片保存没有成功！无法复制“%1”").arg(QDir::toNativeSeparators(source)));
        }
    }
    if (!unit.commit()) {
        if (!tempTarget.isEmpty())
            QFile::remove(tempTarget);
        return failed(QStringLiteral("数据保存没有成功！") + t.sqlErrText());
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
