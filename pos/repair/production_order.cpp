/*
 * Reads, marks, imports and exports production orders, kept as a head in t_bill_sc and lines in
 * t_billscdetail. Printing and export start from one joined read whose column aliases carry the
 * table name, which is how the values find their places in a grid. The import turns a workbook
 * into orders, adding missing customers and products, inside a single unit of work that is
 * committed whole or not at all. The export goes the other way: it takes a filled grid and writes
 * its objects into a model workbook at the cells their tags name. Database access goes through the
 * shared transaction, narrowed to the current shop.
 */
#include "pos/repair/production_order.h"

#include "business/documents/number_service.h"
#include "common/pinyin.h"
#include "common/shop_scope.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/workbook/workbook_editor.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>

#include <optional>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// The print and export columns: the head's and the line's, named table_column.
const char* const kHeadColumns[] = {
    "iid", "billno", "showno", "nyear", "nmonth", "jd", "ndate", "billdate", "senddate", "custid", "custname",
    "address", "salesmanid", "salesmanname", "carid", "paytype", "paytypename", "linkman", "orderno", "tel",
    "billnum", "billmoney", "zk", "zkmoney", "yfmoney", "ysmoney", "paymoney", "qkmoney", "billstatus", "isprint",
    "ischeck", "issk", "rcdman", "checkman", "ck", "rem", "sales", "prearrears", "sumarrears", "rem1", "rem2",
    "rem3", "rem4", "rem5", "rem6", "rem7", "rem8", "rem9", "rem10", "rem11", "rem12", "rem13", "rem14", "rem15"};
// These names go straight into the SELECT, so they must match the table's columns letter for
// letter; goodsheigth is spelled the same way where the import writes it.
const char* const kLineColumns[] = {
    "productid", "productname", "producttype", "gg", "unit", "amount", "inprice", "inmoney", "price",
    "billmoney", "lr", "goodslength", "goodswidth", "goodsheigth", "goodsarea", "ck", "zk", "zkmoney", "bz", "ys",
    "sl", "ph", "zl", "zzl", "js", "bzs", "rem", "rem1", "rem2", "rem3", "rem4", "rem5", "rem6", "rem7", "rem8",
    "rem9", "rem10", "rem11", "rem12", "rem13", "rem14", "rem15", "rem16", "rem17", "rem18", "rem19", "rem20",
    "regid", "sortid"};

rt::Transaction& db() { return rt::sqlca(); }

} // namespace

// Builds the statement and its values without running it. Aliases look like t_bill_sc_billno and
// t_billscdetail_amount, which keeps apart the columns both tables have, such as ck and rem. The
// table names become part of the SQL text, so they must come from the code and not from input.
rt::Transaction::Query joinedDocumentRead(const QString& billNo, const QString& headTable, const QString& lineTable)
{
    // Lower case is for the aliases only; FROM and JOIN use the table names as given.
    const QString head = headTable.toLower(), line = lineTable.toLower();
    QStringList select;
    for (const char* c : kHeadColumns)
        select << QStringLiteral("h.%1 AS %2_%1").arg(QString::fromLatin1(c), head);
    for (const char* c : kLineColumns)
        select << QStringLiteral("d.%1 AS %2_%1").arg(QString::fromLatin1(c), line);
    const brix::ShopScope shop = brix::shopScope();
    // Values must follow the order of the question marks: the bill number stands first in the
    // WHERE clause, the shop's condition after it. The join's own regid test compares two columns
    // and binds nothing.
    QList<Value> params{billNo};
    shop.bind(params);
    // The lines lead the join and the WHERE clause tests the head, so an order without lines gives
    // no rows, and neither does a line without its head.
    return {QStringLiteral("SELECT %1 FROM %2 d LEFT JOIN %3 h ON h.billno = d.billno%4 WHERE h.BillNO = ?%5")
                .arg(select.join(QStringLiteral(", ")), lineTable, headTable,
                     shop.active ? QStringLiteral(" AND h.regid = d.regid") : QString(),
                     shop.andCond(QStringLiteral("h"))),
            params};
}

// Appends the order's lines to the grid and returns how many there were: 0 when nothing matches,
// -1 when the read failed. Rows already in the grid stay, so a caller who wants only this order
// has to empty it first.
int fillJoinedDocument(rt::DataStore& grid, const QString& billNo, const QString& headTable, const QString& lineTable)
{
    const rt::Transaction::Query read = joinedDocumentRead(billNo, headTable, lineTable);
    rt::RowSet rs;
    if (db().select(read.sql, read.params, rs) != 0)
        return -1;
    // Columns are matched by name once, before the rows are copied. An answer column the grid
    // doesn't have is left out, so a layout may show just some of them.
    QList<std::pair<int, int>> at; // answer column -> grid column
    for (int c = 1; c <= rs.columnCount(); ++c)
        if (const int to = grid.columnNumber(rs.columnNames().at(c - 1)); to > 0)
            at.append({c, to});
    for (int r = 1; r <= rs.rowCount(); ++r) {
        const int row = grid.insertRow(0);
        for (const auto& [from, to] : at)
            grid.setItem(row, to, rs.value(r, from));
    }
    return rs.rowCount();
}

int fillProductionOrder(rt::DataStore& grid, const QString& billNo)
{
    return fillJoinedDocument(grid, billNo, QStringLiteral("t_bill_sc"), QStringLiteral("t_billscdetail"));
}

// Gives the order's IID, 0 when the shop has no such order and -1 when the read failed, so callers
// must test for a value above 0 before using it as a key.
qint64 productionOrderKey(const QString& billNo)
{
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> found;
    const int rc = db().selectInto(QStringLiteral("SELECT IID FROM t_bill_sc WHERE BillNO = ?") + shop.andCond(),
                                   shop.bound({billNo}), found);
    if (rc == 100)
        return 0;
    if (rc != 0 || found.isEmpty())
        return -1;
    return found.first().toLong();
}

// Sets one column of the order's head and commits at once. The column name is passed to the writer
// as it is and should come from code. error must point to a string, as it is written without a
// null test; it is filled for Failed and left alone for NotFound.
MarkOutcome setProductionMark(const QString& billNo, const QString& column, const QString& value, QString* error)
{
    rt::Transaction& t = db();
    rt::UnitOfWork unit(t);
    if (unit.failed()) {
        *error = t.sqlErrText();
        return MarkOutcome::Failed;
    }
    rt::RowWriter change(t, QStringLiteral("t_bill_sc"));
    change.set(column, value).where(QStringLiteral("BillNO"), billNo);
    brix::shopScope().where(change);
    const int rc = change.update();
    if (rc == 100)
        return MarkOutcome::NotFound; // the unit rolls back: nothing was changed
    // The commit is tried only after a successful update; if either fails, the unit ends
    // uncommitted.
    if (rc != 0 || !unit.commit()) {
        *error = t.sqlErrText();
        return MarkOutcome::Failed;
    }
    return MarkOutcome::Done;
}

// --- the import ------------------------------------------------------------------

namespace {

QString cellText(const Value& v) { return rt::WorkbookReader::textOf(v); }

// A quantity, price or amount: null stays null; a text that is no number
// refuses the row.
bool cellNumber(const Value& v, std::optional<Decimal>* out)
{
    // The return value tells whether the cell is acceptable, and out tells what it holds: "12.5"
    // gives true with a value, a blank cell gives true with none, "12a" gives false.
    out->reset();
    if (v.isNull())
        return true;
    const QString text = cellText(v).trimmed();
    if (text.isEmpty())
        return true;
    const std::optional<Decimal> d = Decimal::parse(text);
    if (!d)
        return false;
    *out = *d;
    return true;
}

Value optionalValue(const std::optional<Decimal>& d) { return d ? Value(*d) : Value(); }

// Takes a real date cell as it is and tries to read anything else as date text. The result may be
// an invalid date, which the caller has to test.
QDate cellDate(const Value& v)
{
    if (v.isTemporal())
        return v.toDate();
    return Value(cellText(v).trimmed()).toDate();
}

// The customer of the order being imported, remembered from its first row so that the later rows
// can reuse it.
struct Party {
    QString code, address, tel, linkMan;
};

// Sum of a run; one null addend makes it null.
void addTo(std::optional<Decimal>& total, bool& isNull, const std::optional<Decimal>& v)
{
    // With 2, null and 3 the flag is set at the second value and the 3 is no longer added. The
    // total then still holds 2, so the flag has to be looked at before the total.
    if (!v)
        isNull = true;
    else if (!isNull)
        total = total.value_or(Decimal(0)) + *v;
}

} // namespace

// Reads the sheet from row 2 down to the first row with an empty second column. Neighbouring rows
// with the same text there form one order; if that text turns up again after a different one, it
// starts another order. Columns are 1 date, 2 order key, 3 customer, 4 product, 5 GG, 6 amount, 7
// unit, 8 price and 9 line money. A sheet without rows succeeds with no orders.
ProductionImport importProductionOrders(const rt::WorkbookReader& book, const QDateTime& now, int year, int month)
{
    ProductionImport out;
    rt::Transaction& t = db();
    const brix::ShopScope shop = brix::shopScope();
    // The quarter: month 5 gives (5 - 1) / 3 + 1 = 2. A month outside 1 to 12 is clamped for this
    // sum only; NMonth stores it as passed.
    const int jd = (std::clamp(month, 1, 12) - 1) / 3 + 1;
    const QDateTime at = now.addMSecs(-now.time().msec());
    rt::UnitOfWork unit(t);
    if (unit.failed()) {
        out.message = t.sqlErrText();
        return out;
    }
    // Reports the sheet row and the reason. The counts go back to 0 because returning without a
    // commit drops the orders and lines inserted so far.
    auto refuse = [&](int sheetRow, const QString& message) {
        out.sheetRow = sheetRow;
        out.message = message;
        out.orders = out.lines = 0;
        return out;
    };

    // State carried from row to row: the key of the row before, and the number, customer and
    // running totals of the order being filled.
    QString previousKey, billNo;
    std::optional<Decimal> quantity, money;
    bool quantityNull = false, moneyNull = false;
    QDateTime billDate;
    QString custName;
    Party cust;
    int sortId = 0;
    // The finished order's totals.
    auto storeTotals = [&]() {
        // Relies on billNo still being the finished order's number, so it must run before the next
        // order takes its own. A sum with a null addend is stored as null, not as a partial sum.
        rt::RowWriter totals(t, QStringLiteral("t_bill_sc"));
        totals.set(QStringLiteral("BillNum"), quantityNull ? Value() : Value(quantity.value_or(Decimal(0))))
            .set(QStringLiteral("BillMoney"), moneyNull ? Value() : Value(money.value_or(Decimal(0))))
            .where(QStringLiteral("BillNO"), billNo);
        shop.where(totals);
        return totals.update() == 0;
    };

    for (int r = 2;; ++r) {
        // Element 0 stays unused so that an index equals its sheet column.
        Value cells[10];
        for (int c = 1; c <= 9; ++c)
            cells[c] = book.cell(r, c);
        const QString key = cellText(cells[2]);
        // Comes before the test for the end, so that the last order gets its totals too when the
        // empty key is reached. A failure is reported on r - 1, the finished order's last row.
        if (key != previousKey && !previousKey.isEmpty()) {
            if (!storeTotals())
                return refuse(r - 1, QStringLiteral("同步主表金额！") + t.sqlErrText());
            quantity.reset();
            money.reset();
            quantityNull = moneyNull = false;
        }
        if (key.isEmpty())
            break;

        std::optional<Decimal> amount, price, lineMoney;
        for (auto [c, target] : {std::pair{6, &amount}, std::pair{8, &price}, std::pair{9, &lineMoney}})
            if (!cellNumber(cells[c], target))
                return refuse(r, QStringLiteral("第%1列不是数字：").arg(c) + cellText(cells[c]));
        const QString productName = cellText(cells[4]);
        if (productName.trimmed().isEmpty())
            return refuse(r, QStringLiteral("第4列（商品名称）为空"));

        // Columns 1 and 3 are read only here; on the later rows of an order their content is
        // ignored.
        if (key != previousKey) {
            // A new order: its date and customer are its first row's.
            const QDate day = cellDate(cells[1]);
            if (!day.isValid())
                return refuse(r, QStringLiteral("第1列不是日期：") + cellText(cells[1]));
            custName = cellText(cells[3]);
            if (custName.trimmed().isEmpty())
                return refuse(r, QStringLiteral("第3列（客户名称）为空"));
            billDate = QDateTime(day, QTime(0, 0));
            rt::RowSet found;
            // Customers are matched by their exact name. When several share it, the one with the
            // lowest IID is taken.
            t.select(QStringLiteral("SELECT CustID, Address, Tel, LinkMan FROM T_Customer WHERE CustName = ?")
                         + shop.andCond() + QStringLiteral(" ORDER BY IID LIMIT 1"),
                     shop.bound({custName}), found);
            if (found.rowCount() == 1) {
                cust = {cellText(found.value(1, 1)), cellText(found.value(1, 2)), cellText(found.value(1, 3)),
                        cellText(found.value(1, 4))};
            } else {
                const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_Customer"));
                // The code is the key padded to five digits: 42 becomes 00042, while 123456 keeps
                // all six. A failed key below 1 is refused further down before the insert is
                // tried.
                cust = {QString::number(std::max<qint64>(iid, 0)).rightJustified(5, u'0'), {}, {}, {}};
                rt::RowWriter c(t, QStringLiteral("T_Customer"));
                c.set("IID", iid).set("CustID", cust.code).set("CustName", custName).set("Spell", f_getpy(custName));
                c.set("Address", QString()).set("Tel", QString());
                shop.write(c);
                if (iid < 1 || c.insert() != 0)
                    return refuse(r, QStringLiteral("增加客户失败！") + cust.code + t.sqlErrText());
            }
            // The number is drawn for the day of the import, not for the date in the sheet. Its ok
            // flag is tested later, together with the head's key.
            const bizcore::ProposedNumber no =
                bizcore::NumberService::propose(bizcore::NumberRule::production(), at.date(), shop);
            const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("t_bill_sc"));
            billNo = no.billNo;
            rt::RowWriter h(t, QStringLiteral("t_bill_sc"));
            h.set("IID", iid).set("BillNO", no.billNo).set("ShowNO", no.showNo).set("NYear", year).set("NMonth", month);
            h.set("Jd", jd).set("NDate", at).set("BillDate", billDate).set("SendDate", billDate);
            h.set("CustID", cust.code).set("CustName", custName).set("Address", cust.address);
            h.set("SalesmanID", QString()).set("SalesmanName", QString()).set("CarID", QString());
            h.set("PayType", QString()).set("PayTypeName", QString()).set("LinkMan", cust.linkMan);
            // The sheet's own order key is kept in Rem1, since BillNO is newly drawn. BillNum and
            // BillMoney start at 0 and are filled by storeTotals once the order's rows are
            // through.
            h.set("OrderNO", QString()).set("Tel", cust.tel).set("Rem", QString()).set("Rem1", key);
            h.set("Rem2", QString()).set("Rem3", QString()).set("BillNum", 0).set("BillMoney", 0);
            h.set("Sales", 0).set("PreArrears", 0).set("SumArrears", 0);
            shop.write(h);
            if (!no.ok || iid < 1 || h.insert() != 0)
                return refuse(r, QStringLiteral("数据保存没有成功1！") + t.sqlErrText());
            ++out.orders;
            sortId = 0;
        }
        // Must follow the change of order above, or the new order's first row would be counted in
        // the finished order's totals.
        addTo(quantity, quantityNull, amount);
        addTo(money, moneyNull, lineMoney);

        // The product, by name within the shop; made when the shop lacks it.
        QString productId;
        std::optional<Decimal> inPrice;
        rt::RowSet found;
        t.select(QStringLiteral("SELECT ProductID, InPrice FROM T_Product WHERE ProductName = ?") + shop.andCond()
                     + QStringLiteral(" ORDER BY IID LIMIT 1"),
                 shop.bound({productName}), found);
        const QString gg = cellText(cells[5]);
        const Value unitText = cells[7].isNull() ? Value() : Value(cellText(cells[7]));
        // A known product lends its number and cost price, and its record stays unchanged even if
        // the sheet gives another unit or price. A missing cost price counts as 0, as it does for
        // a new product, so inPrice holds a value from here on.
        if (found.rowCount() == 1) {
            productId = cellText(found.value(1, 1));
            inPrice = found.value(1, 2).isNull() ? Decimal(0) : found.value(1, 2).toDecimal();
        } else {
            const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_Product"));
            productId = QString::number(std::max<qint64>(iid, 0)).rightJustified(5, u'0');
            rt::RowWriter p(t, QStringLiteral("T_Product"));
            p.set("IID", iid).set("ProductID", productId).set("ProductName", productName);
            p.set("Spell", f_getpy(productName)).set("GG", gg).set("Unit", unitText).set("Price", optionalValue(price));
            shop.write(p);
            if (iid < 1 || p.insert() != 0)
                return refuse(r, QStringLiteral("数据导入失败！") + t.sqlErrText());
            inPrice = Decimal(0);
        }
        // Cost of the line: a cost price of 30 and an amount of 2 give 60; without an amount it
        // stays null.
        const Value inMoney = amount ? Value(*inPrice * *amount) : Value();

        const qint64 lineIid = bizcore::NumberService::nextKey(QStringLiteral("t_billscdetail"));
        rt::RowWriter l(t, QStringLiteral("t_billscdetail"));
        l.set("IID", lineIid).set("BillNO", billNo).set("NDate", at).set("CustID", cust.code);
        l.set("SalesmanID", QString()).set("ProductID", productId).set("ProductName", productName).set("GG", gg);
        l.set("Unit", unitText).set("GoodsLength", 0).set("GoodsWidth", 0).set("GoodsHeigth", 0).set("GoodsArea", 0);
        l.set("Amount", optionalValue(amount)).set("Price", optionalValue(price)).set("InPrice", Value(*inPrice));
        // BillMoney is the sheet's ninth column as given; it isn't worked out from amount and
        // price.
        l.set("InMoney", inMoney).set("BillMoney", optionalValue(lineMoney)).set("Lr", 0).set("Rem", QString());
        l.set("Zk", 0).set("ZkMoney", 0).set("Bz", QString()).set("Ys", QString()).set("Sl", 0).set("Ph", QString());
        l.set("Zl", 0).set("Js", 0).set("Bzs", 0);
        // Rem1 to Rem10 are written as text, Rem11 to Rem20 as numbers.
        for (int i = 1; i <= 10; ++i)
            l.set(QStringLiteral("Rem%1").arg(i), QString());
        for (int i = 11; i <= 20; ++i)
            l.set(QStringLiteral("Rem%1").arg(i), 0);
        // The sheet's order is the printed order.
        l.set("SortID", ++sortId);
        shop.write(l);
        if (lineIid < 1 || l.insert() != 0)
            return refuse(r, QStringLiteral("数据保存没有成功2！") + t.sqlErrText());
        ++out.lines;
        previousKey = key;
    }
    // Orders, lines and any new customers and products become permanent together here.
    if (!unit.commit()) {
        out.message = t.sqlErrText();
        out.orders = out.lines = 0;
        return out;
    }
    out.ok = true;
    return out;
}

// --- the export ------------------------------------------------------------------

namespace {

// "R_C" of a tag after its first four characters.
bool tagCell(const QString& rest, int* row, int* column)
{
    // "3_5" gives row 3, column 5. "3" has no underscore and "0_2" starts below 1, so both are
    // refused. The outputs may have been written even when the result is false.
    const int p = rest.indexOf(u'_');
    if (p < 0)
        return false;
    bool a = false, b = false;
    *row = rest.left(p).toInt(&a);
    *column = rest.mid(p + 1).toInt(&b);
    return a && b && *row >= 1 && *column >= 1;
}

enum class Kind { Text, Number, Date, None };

Kind kindOf(const QString& colType)
{
    // Four characters are enough to drop a length or scale: char(20) becomes char, decimal(2)
    // becomes deci, datetime becomes date. A type outside these lists gives None.
    const QString k = colType.left(4).toLower();
    if (k == u"char")
        return Kind::Text;
    if (k == u"deci" || k == u"numb" || k == u"long" || k == u"real" || k == u"int")
        return Kind::Number;
    if (k == u"date")
        return Kind::Date;
    return Kind::None;
}

// The object's value in row: a column's item or a computed field's result.
Value objectValue(const rt::DataStore& grid, const QString& name, const QString& type, int row)
{
    // Row 1 of an empty grid ends here as null, so head and foot fields of an order without lines
    // are written as empty text.
    if (row < 1 || row > grid.rowCount())
        return {};
    if (type == u"column")
        return grid.columnNumber(name) > 0 ? grid.getItem(row, name) : Value();
    return grid.evaluateValue(grid.describe(name + QStringLiteral(".expression")), row);
}

QString valueText(const Value& v, Kind kind)
{
    if (v.isNull())
        return {};
    if (kind == Kind::Date)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (kind == Kind::Number)
        return v.toDecimal().normalized().toString();
    return v.toString();
}

} // namespace

// Fills a copy of the model and saves it under targetPath. Tags place the values: top_3_5 is a
// fixed cell, bot_1_2 counts its row from below the last line, det_4 is a column filled for each
// line. Objects without a usable tag are passed over.
ProductionExport exportProductionOrder(const rt::DataStore& grid, const QString& modelPath, const QString& targetPath,
                                       int startRow)
{
    ProductionExport out;
    out.target = targetPath;
    // No start row means there is nothing to fill: the result is 0, with no message and no file
    // written.
    if (startRow <= 0) {
        out.result = 0;
        return out;
    }
    rt::WorkbookEditor book;
    if (!QFileInfo::exists(modelPath) || !book.open(modelPath)) {
        out.message = QStringLiteral("导出模板文件无法读取：") + modelPath
            + (QFileInfo::exists(modelPath) ? u' ' + book.error() : QString());
        return out;
    }
    book.selectSheet(QStringLiteral("Sheet1"));
    const int lines = grid.rowCount();
    // The model holds two line rows; the others go between them.
    for (int i = 0; i < lines - 2; ++i)
        book.insertRow(startRow + 1);
    for (const QString& name : grid.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts)) {
        const QString tag = grid.describe(name + QStringLiteral(".tag"));
        if (tag.isEmpty() || tag == u"?")
            continue;
        const QString role = tag.left(3).toLower();
        const QString type = grid.describe(name + QStringLiteral(".type")).toLower();
        const QString rest = tag.mid(4);
        const bool field = type == u"column" || type == u"compute";
        Kind kind = field ? kindOf(grid.describe(name + QStringLiteral(".coltype"))) : Kind::Text;
        // A computed field's kind is that of what it computes.
        if (type == u"compute" && kind == Kind::None) {
            // Only row 1 is looked at, and its kind then holds for every row; a null there makes
            // it text.
            const Value v = objectValue(grid, name, type, 1);
            kind = v.isNumber() ? Kind::Number : v.isTemporal() ? Kind::Date : Kind::Text;
        }
        if (role == u"top" || role == u"bot") {
            int row = 0, column = 0;
            if (!tagCell(rest, &row, &column))
                continue;
            QString text;
            if (type == u"text")
                text = grid.describe(name + QStringLiteral(".text"));
            else if (field && kind != Kind::None)
                text = valueText(objectValue(grid, name, type, 1), kind);
            else
                continue; // nothing this field could write
            // Rows here count from the end of the lines: with startRow 6 and five lines, row 1
            // lands on 6 - 1 + 5 + 1 = 11.
            if (role == u"bot")
                row = startRow - 1 + lines + row;
            book.setText(row, column, text);
        } else if (role == u"det") {
            if (!field || kind == Kind::None)
                continue;
            // Either form works: "4" and "1_4" both mean column 4. The row part is ignored, as the
            // row follows from the line.
            const int p = rest.indexOf(u'_');
            bool ok = false;
            const int column = (p < 0 ? rest : rest.mid(p + 1)).toInt(&ok);
            if (!ok || column < 1)
                continue;
            for (int j = 1; j <= lines; ++j) {
                const Value v = objectValue(grid, name, type, j);
                // Numbers go in as numeric cells so that the workbook can calculate with them. A
                // null goes in as empty text instead, not as 0.
                if (kind == Kind::Number && !v.isNull())
                    book.setNumber(startRow + j - 1, column, v.toDouble());
                else
                    book.setText(startRow + j - 1, column, valueText(v, kind));
            }
        }
    }
    if (!book.saveAs(targetPath)) {
        out.message = QStringLiteral("单据导出没有成功！") + book.error();
        return out;
    }
    // Reached only once the target is saved; the earlier failures return with a message instead.
    out.result = 1;
    return out;
}

} // namespace pos
