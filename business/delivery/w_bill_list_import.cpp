// The delivery-note list's spreadsheet import: its own fixed sheet, every
// row checked before anything is written, the whole workbook one unit.
#include "business/delivery/w_bill_list.h"

#include "business/documents/number_service.h"
#include "business/masterdata/sheet_import.h"
#include "business/stock/recalcset.h"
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

#include <optional>

using rt::Decimal;
using rt::Value;

namespace {

// Sheet columns, from 1.
enum Column { kDate = 1, kKey, kCustomer, kProduct, kGg, kAmount, kUnit, kPrice, kMoney };

struct SheetLine {
    int sheetRow = 0;
    QString product, gg, unit; // gg: "" for an empty cell
    bool hasGg = false;
    Decimal amount, price, money;
};

struct SheetNote {
    int sheetRow = 0; // its first row
    QString key, customer;
    QDate date;
    QList<SheetLine> lines;
};

struct Refusal {
    int sheetRow = 0;
    QString reason;
};

// "C（客户名称）": the column and the heading row 1 gives it.
QString columnLabel(const rt::WorkbookReader& book, int column) { return bizcore::sheetColumnLabel(book, column); }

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
    QSet<QString> keysSeen;
    QString previous;
    const int last = std::min(1000000, book.rowCount() + 1);
    for (int r = 2; r <= last; ++r) {
        const QString key = book.text(r, kKey).trimmed();
        if (key.isEmpty())
            break;
        auto missing = [&](int column) {
            return Refusal{r, f_lang(QStringLiteral("表格列没有数据：")) + columnLabel(book, column)};
        };
        auto text = [&](int column) { return book.text(r, column).trimmed(); };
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
            notes << note;
            previous = key;
        }
        SheetLine line;
        line.sheetRow = r;
        line.product = text(kProduct);
        if (line.product.isEmpty())
            return missing(kProduct);
        line.gg = text(kGg);
        line.hasGg = !line.gg.isEmpty();
        line.unit = text(kUnit);
        for (auto [column, out] : {std::pair{int(kAmount), &line.amount}, std::pair{int(kPrice), &line.price},
                                   std::pair{int(kMoney), &line.money}})
            if (auto refused = number(column, *out))
                return refused;
        notes.last().lines << line;
    }
    return std::nullopt;
}

// A code of at least five digits from n, moved on while the table holds it.
QString freeCode(rt::Transaction& t, const QString& table, const QString& column, qint64 n, bool* ok)
{
    for (;; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 5, 10, QChar(u'0'));
        QList<Value> found;
        if (t.selectInto(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {code}, found) != 0
            || found.isEmpty()) {
            *ok = false;
            return {};
        }
        if (found.first().toLong() == 0) {
            *ok = true;
            return code;
        }
    }
}

int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

} // namespace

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
    if (const auto refused = readSheet(book, notes)) {
        refuse(*refused);
        return;
    }

    rt::Transaction& t = rt::sqlca();
    // The store a new note starts with in the editor: the first of "仓库".
    rt::DataStore stores;
    stores.setDataObject(QStringLiteral("dw_dict"));
    stores.setTransObject(t);
    stores.retrieve(QStringLiteral("仓库"));
    const Value store = stores.rowCount() > 0 ? Value(stores.getItemString(1, QStringLiteral("name"))) : Value();

    std::optional<Refusal> refusal;
    QString failure;
    auto write = [&]() -> bool {
        refusal.reset();
        failure.clear();
        auto fail = [&](const QString& text) {
            failure = text + t.sqlErrText();
            return false;
        };
        const QDateTime clock = rt::now();
        const QDateTime nDate(clock.date(), QTime(clock.time().hour(), clock.time().minute(), clock.time().second()));
        bizcore::RecalcSet recalc;
        // The keys imported before, read once.
        rt::RowSet stored;
        if (t.select(QStringLiteral("SELECT DISTINCT Rem1 FROM T_Bill WHERE Rem1 IS NOT NULL AND Rem1 <> ''"), {},
                     stored)
            != 0)
            return fail(QStringLiteral("数据导入失败！"));
        QSet<QString> storedKeys;
        for (int r = 1; r <= stored.rowCount(); ++r)
            storedKeys.insert(stored.value(r, 1).toString());
        for (const SheetNote& note : notes) {
            if (storedKeys.contains(note.key)) {
                refusal = Refusal{note.sheetRow, f_lang(QStringLiteral("单据已经导入：")) + note.key};
                return false;
            }

            // The customer by name (the first of a name), made when missing.
            QString custId;
            Value address = QString(), tel = QString(), linkMan = QString();
            QList<Value> cust;
            const int rc = t.selectInto(QStringLiteral("SELECT CustID, Address, Tel, LinkMan FROM T_Customer "
                                                       "WHERE CustName = ? ORDER BY IID LIMIT 1"),
                                        {note.customer}, cust);
            if (rc == -1)
                return fail(QStringLiteral("增加客户失败！"));
            if (rc == 0 && cust.size() == 4) {
                custId = cust.at(0).toString();
                address = cust.at(1);
                tel = cust.at(2);
                linkMan = cust.at(3);
            } else {
                const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_Customer"));
                bool ok = iid > 0;
                if (ok)
                    custId = freeCode(t, QStringLiteral("T_Customer"), QStringLiteral("CustID"), iid, &ok);
                rt::RowWriter c(t, QStringLiteral("T_Customer"));
                c.set("IID", iid).set("CustID", custId).set("CustName", note.customer);
                c.set("Spell", f_getpy(Value(note.customer))).set("Address", QString()).set("Tel", QString());
                brix::shopScope(t).write(c);
                if (!ok || c.insert() != 0)
                    return fail(QStringLiteral("增加客户失败！") + custId);
            }

            QString billNo, showNo;
            fu_getno(billNo, showNo);
            const qint64 head = bizcore::NumberService::nextKey(QStringLiteral("T_Bill"));
            if (head < 0)
                return fail(QStringLiteral("数据保存没有成功1！"));
            Decimal billNum, billMoney;
            for (const SheetLine& l : note.lines) {
                billNum += l.amount;
                billMoney += l.money;
            }
            const QDateTime billDate(note.date, QTime(0, 0));
            rt::RowWriter h(t, QStringLiteral("T_Bill"));
            h.set("IID", head).set("BillNO", billNo).set("ShowNO", showNo);
            h.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", quarterOf(gv_month));
            h.set("NDate", nDate).set("BillDate", billDate).set("SendDate", billDate);
            h.set("CustID", custId).set("CustName", note.customer).set("Address", address);
            for (const char* c :
                 {"SalesmanID", "SalesmanName", "CarID", "PayType", "PayTypeName", "OrderNO", "Rem", "Rem2", "Rem3"})
                h.set(c, QString());
            h.set("LinkMan", linkMan).set("Tel", tel).set("Rem1", note.key).set("Ck", store);
            h.set("BillNum", billNum).set("BillMoney", billMoney);
            h.set("Sales", 0).set("PreArrears", 0).set("SumArrears", 0);
            brix::shopScope(t).write(h);
            if (h.insert() != 0)
                return fail(QStringLiteral("数据保存没有成功1！"));

            for (const SheetLine& l : note.lines) {
                // The product by name (the first of a name), made when missing.
                QString productId;
                Decimal inPrice;
                QList<Value> product;
                const int pc = t.selectInto(QStringLiteral("SELECT ProductID, InPrice FROM T_Product "
                                                           "WHERE ProductName = ? ORDER BY IID LIMIT 1"),
                                            {l.product}, product);
                if (pc == -1)
                    return fail(QStringLiteral("数据导入失败！"));
                if (pc == 0 && product.size() == 2) {
                    productId = product.at(0).toString();
                    inPrice = product.at(1).isNull() ? Decimal(0) : product.at(1).toDecimal();
                } else {
                    const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_Product"));
                    bool ok = iid > 0;
                    if (ok)
                        productId = freeCode(t, QStringLiteral("T_Product"), QStringLiteral("ProductID"), iid, &ok);
                    rt::RowWriter p(t, QStringLiteral("T_Product"));
                    p.set("IID", iid).set("ProductID", productId).set("ProductName", l.product);
                    p.set("Spell", f_getpy(Value(l.product))).set("GG", l.hasGg ? Value(l.gg) : Value());
                    p.set("Unit", l.unit).set("Price", l.price);
                    brix::shopScope(t).write(p);
                    if (!ok || p.insert() != 0)
                        return fail(QStringLiteral("数据导入失败！"));
                }
                const qint64 key = bizcore::NumberService::nextKey(QStringLiteral("T_BillDetail"));
                if (key < 0)
                    return fail(QStringLiteral("数据保存没有成功2！"));
                rt::RowWriter d(t, QStringLiteral("T_BillDetail"));
                d.set("IID", key).set("BillNO", billNo).set("NDate", nDate).set("CustID", custId);
                d.set("SalesmanID", QString()).set("ProductID", productId).set("ProductName", l.product);
                d.set("GG", l.gg).set("Unit", l.unit).set("Ck", store);
                for (const char* c : {"GoodsLength", "GoodsWidth", "GoodsHeigth", "GoodsArea", "Lr", "Zk", "ZkMoney",
                                      "Sl", "Zl", "Js", "Bzs"})
                    d.set(c, 0);
                d.set("Amount", l.amount).set("Price", l.price).set("InPrice", inPrice);
                d.set("InMoney", inPrice * l.amount).set("BillMoney", l.money);
                for (const char* c : {"Rem", "Bz", "Ys", "Ph"})
                    d.set(c, QString());
                for (int i = 1; i <= 10; ++i)
                    d.set(QStringLiteral("Rem%1").arg(i), QString());
                for (int i = 11; i <= 20; ++i)
                    d.set(QStringLiteral("Rem%1").arg(i), 0);
                brix::shopScope(t).write(d);
                if (d.insert() != 0)
                    return fail(QStringLiteral("数据保存没有成功2！"));
            }
            recalc.addStored(bizcore::DocKind::Delivery, billNo);
        }
        // The notes take their goods out of stock and add to what their
        // customers owe.
        if (!recalc.run())
            return fail(QStringLiteral("数据导入失败！"));
        return true;
    };

    if (!rt::UnitOfWork::run(t, write)) {
        if (refusal)
            refuse(*refusal);
        else
            rt::messageBox(gs_msgtitle,
                           failure.isEmpty() ? f_lang(QStringLiteral("数据导入失败！")) + t.sqlErrText() : failure);
        return;
    }
    rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("数据导入成功")));
}
