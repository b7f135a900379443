/*
 * Reads and writes the till's shop data over one shared connection: stock, members, sales, drawer
 * and handover figures, options, account postings and the cashier's password. Most reads take SQL
 * with a %1 where the shop's condition goes, bind their own values first and the shop's after
 * them, and return a Rows holding either rows or an error text. The ...Query methods build a
 * statement without running it, so that several can go out through readTogether. Error texts come
 * from the connection's last statement, so they must be fetched before another one runs on it.
 */
#include "pos/service/shop_data_service.h"

#include "business/documents/document_store.h"
#include "business/documents/number_service.h"
#include "business/stock/stock_moves.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "runtime/core/clock.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/row_writer.h"

#include <QHash>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// Returns a reference to the one shared transaction, so the error text read later belongs to the
// statement just run on it.
rt::Transaction& db() { return rt::sqlca(); }

const QString kAllStores = QStringLiteral("全部");

// Falls back to the general read-failure text when the connection gives none, so a failed read
// never carries an empty error. Pass the transaction that ran the statement: another one knows
// nothing of its failure.
QString reason(rt::Transaction& t = db())
{
    const QString why = t.sqlErrText();
    return why.isEmpty() ? ShopDataService::readFailedText(QString()) : why;
}

// The rows of a statement whose values are all bound.
Rows answer(const QString& sql, const QList<Value>& params, rt::Transaction& t = db())
{
    Rows r;
    r.ok = t.select(sql, params, r.rows) == 0;
    if (!r.ok) {
        r.error = reason(t);
        // Rows that arrived before the failure are dropped, so a caller that skips the ok check
        // sees no partial result.
        r.rows.clear();
    }
    return r;
}

Rows read(const QString& sql, QList<Value> params, const QString& alias = {}) { return readInShop(sql, params, alias); }

// marks(3) gives "?, ?, ?". marks(0) gives an empty text, which would leave a malformed "IN ()",
// so callers must leave the condition out for an empty list.
QString marks(int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

// The shop's fields by table and column (small letters), as its windows
// caption them; a column of every table is keyed by "*".
const QHash<QString, QString>& captions()
{
    // Built once, on the first call, and only read after that. The keys must be written in small
    // letters, since fieldCaption lowers the names before it looks them up.
    static const QHash<QString, QString> c = [] {
        QHash<QString, QString> m;
        const char* const rows[][2] = {
            {"t_billdetail.productname", "品名"},
            {"t_billdetail.rem", "备注"},
            {"t_billdetail.ys", "颜色"},
            {"t_billdetail.size", "尺码"},
            {"t_billdetail.ph", "批号"},
            {"t_billdetail.gg", "规格"},
            {"t_billdetail.unit", "单位"},
            {"t_bill.custname", "会员姓名"},
            {"t_bill.tel", "电话"},
            {"t_bill.address", "地址"},
            {"t_bill.rem", "备注"},
            {"t_bill_wx.custname", "客户"},
            {"t_bill_wx.linkman", "送修人"},
            {"t_bill_wx.tel", "联系电话"},
            {"t_bill_wx.address", "客户地址"},
            {"t_bill_wx.rem1", "品牌型号"},
            {"t_bill_wx.orderno", "序列号"},
            {"t_bill_wx.rem8", "购买日期"},
            {"t_bill_wx.config", "产品配置"},
            {"t_bill_wx.rem5", "产品颜色"},
            {"t_bill_wx.rem12", "备用机"},
            {"t_bill_wx.rem7", "随机附件"},
            {"t_bill_wx.rem9", "保修"},
            {"t_bill_wx.rem6", "外观说明"},
            {"t_bill_wx.rem3", "故障描述"},
            {"t_bill_wx.rem2", "送修状态"},
            {"t_bill_wx.rem", "备注"},
            {"t_billwxdetail.productname", "项目名称"},
            {"t_customer.custname", "客户"},
            {"*.rem", "备注"},
        };
        for (const auto& r : rows)
            m.insert(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
        return m;
    }();
    return c;
}

} // namespace

QString ShopDataService::fieldCaption(const QString& table, const QString& column)
{
    // The table's own entry wins over the "*" one. T_BillWxDetail.Rem has no entry of its own, so
    // it falls back to "*.rem" and gives 备注. A column found under neither key gives an empty text.
    const QString col = column.toLower();
    const auto it = captions().constFind(table.toLower() + u'.' + col);
    return it != captions().cend() ? *it : captions().value(QStringLiteral("*.") + col);
}

// Runs a statement limited to the current shop. The shop's values are added after those in params,
// so %1 must stand behind every other ? in the text; a statement with a mark after %1 has to bind
// its values by hand, as recentSales does. params is a copy, so the caller's list stays as it was.
Rows readInShop(const QString& sql, QList<Value> params, const QString& alias)
{
    const brix::ShopScope shop = brix::shopScope();
    shop.bind(params);
    return answer(sql.arg(shop.andCond(alias)), params);
}

Value Rows::value(int row, const QString& column) const
{
    // Rows and columns count from 1, and a column that isn't found gives no positive number. A
    // missing column or a row out of range gives a null Value instead of an invalid access.
    const int c = rows.column(column);
    return c > 0 && row >= 1 && row <= rows.rowCount() ? rows.value(row, c) : Value();
}

// The amount counts only when its way is exactly 欠款; under any other way the result is zero,
// whatever the amount.
Decimal SalePayment::credit() const { return qtWay == QStringLiteral("欠款") ? qt : Decimal(0); }

// Checks the user's right to the store before reading. A refusal and a failed check both come back
// with no rows and their text in error.
Rows ShopDataService::stock(const QString& store, const QStringList& productIds) const
{
    QString why;
    if (!storeAllowed(store, &why)) {
        Rows refused;
        refused.error = why;
        return refused;
    }
    QList<Value> params{store};
    QString products;
    // An empty list adds no condition and gives all the store's goods. With two ids the text
    // becomes " AND PID IN (?, ?)" and two trimmed values follow the store. The inner %1 is filled
    // here, before the pieces are joined; otherwise the shop's condition would later be put into
    // the IN list as well.
    if (!productIds.isEmpty()) {
        products = QStringLiteral(" AND PID IN (%1)").arg(marks(int(productIds.size())));
        for (const QString& p : productIds)
            params << p.trimmed();
    }
    return read(QStringLiteral("SELECT IID, Ck, PID, PName, Spell, GG, Ys, Size, Unit, ProductType, Ph, InPrice, "
                               "Price, PrePrice, Amount FROM T_Store WHERE Ck = ?")
                    + products + QStringLiteral("%1 ORDER BY IID"),
                params);
}

Rows ShopDataService::memberByCard(const QString& card) const
{
    return read(QStringLiteral("SELECT CustID, CustName, Tel, Address, Birthday, CustLevel, Zk, CardMoney, Jf "
                               "FROM T_Customer WHERE CustID = ?%1"),
                {card});
}

// The four marks are, in order, the start of the card number, a part of the name, a part of the
// pinyin code and the start of the phone number. The parentheses round the ORs are needed so that
// the shop's condition applies to all four and not just to the last.
QString ShopDataService::memberSearchSql()
{
    // One pass over the shop's members: the parts of names and pinyin codes
    // need it whatever the prefixes could take from their indexes.
    return QStringLiteral(
        "SELECT 0 AS RowNo, IID, CustID, CustName, Spell, Province, City, Town, Address, PhoneNo, Tel, ZipCode, Bank, "
        "AccNo, LinkMan, SellNum, Zk, SellMoney, PayMoney, ZkMoney, AccMoney, CustLevel, FpMoney, Yszk, Jf, CardMoney, "
        "Rem, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, Rem13, Rem14, Rem15, Rem16, "
        "Rem17, Rem18, Rem19, Rem20, Birthday, RegID FROM T_Customer WHERE (CustID LIKE ? OR CustName LIKE ? OR "
        "LOWER(Spell) LIKE LOWER(?) OR Tel LIKE ?)%1");
}

Rows ShopDataService::memberSearch(const QString& text) const
{
    // "138" is searched as "138%" in card and phone numbers and as "%138%" in names and codes. The
    // order of the list below has to follow the marks in memberSearchSql.
    const Value begins(text + u'%'), inside(u'%' + text + u'%');
    return read(memberSearchSql(), {begins, inside, inside, begins});
}

Rows ShopDataService::memberPoints(const QString& card) const
{
    // IID settles the order of entries with the same NDate, so the newest still comes first.
    return read(QStringLiteral("SELECT NDate, CustID, Jf, Rem, RcdName FROM T_Cust_Jf WHERE CustID = ?%1 "
                               "ORDER BY NDate DESC, IID DESC"),
                {card});
}

Rows ShopDataService::memberTopUps(const QString& card) const
{
    return read(QStringLiteral("SELECT NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdMan "
                               "FROM T_Recharge WHERE CustID = ?%1 ORDER BY NDate DESC, IID DESC"),
                {card});
}

namespace {

// These three texts serve both the single reads and saleAhead, so a change to one reaches both
// paths. Each takes the bill number first and the shop's values after it.
const char* const kSale = "SELECT * FROM T_Bill WHERE BillNO = ?%1";
const char* const kSaleLines = "SELECT * FROM T_BillDetail WHERE BillNO = ?%1 ORDER BY SortID, IID";
// A missing PayFlag counts as 0. Rows flagged 1 or 2, which drawerTotalsQuery sums as deposits and
// withdrawals, are left out.
const char* const kSalePayment = "SELECT * FROM T_BillOutPay WHERE BillNO = ? AND COALESCE(PayFlag, 0) = 0%1";

} // namespace

Rows ShopDataService::sale(const QString& billNo) const { return read(QString::fromLatin1(kSale), {billNo}); }

Rows ShopDataService::saleLines(const QString& billNo) const { return read(QString::fromLatin1(kSaleLines), {billNo}); }

Rows ShopDataService::salePayment(const QString& billNo) const
{
    return read(QString::fromLatin1(kSalePayment), {billNo});
}

// Hands over the three reads of one sale with the same text and the same order of values that
// salePayment, sale and saleLines use.
void ShopDataService::saleAhead(rt::ReadAhead& ahead, const QString& billNo)
{
    const brix::ShopScope shop = brix::shopScope();
    for (const char* sql : {kSalePayment, kSale, kSaleLines})
        ahead.add(QString::fromLatin1(sql).arg(shop.andCond()), shop.bound({billNo}));
}

Rows ShopDataService::recentSales(const QString& store, int count) const
{
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> params{store};
    shop.bind(params);
    // Added after the shop's values because LIMIT is the last mark in the text. A negative count
    // becomes 0 and gives no rows, where the server would reject a negative LIMIT.
    params << qMax(count, 0);
    // The store's condition as a CASE, which the planner counts as one row in
    // two: taken as an equality it would guess a handful of rows, sort them
    // all and read every sale of the shop, where the shop's sales walked by
    // date on the RegID-led index stop at the count.
    return answer(QStringLiteral("SELECT IID, BillNO, ShowNO, BillMoney FROM T_Bill WHERE "
                                 "CASE WHEN Ck = ? THEN 1 = 1 ELSE 1 = 0 END%1 "
                                 "ORDER BY NDate DESC, BillNO DESC LIMIT ?")
                      .arg(shop.andCond()),
                  params);
}

Rows ShopDataService::templates(const QString& billType) const
{
    return read(QStringLiteral("SELECT IID, ReportDw, BillType, IsDefault FROM T_Bill_Style WHERE BillType = ?%1 "
                               "ORDER BY IID"),
                {billType});
}

Rows ShopDataService::templateLayout(qint64 iid) const
{
    return read(QStringLiteral("SELECT IID, ReportDw, BillWidth, BillHeight, BillTop, BillLeft, Ori, Row, MoveTop, "
                               "MoveLeft, DwSyntax FROM T_Bill_Style WHERE IID = ?%1"),
                {iid});
}

Rows ShopDataService::drawerTotals(const QString& cashier) const
{
    const rt::Transaction::Query q = drawerTotalsQuery(cashier);
    return answer(q.sql, q.params);
}

rt::Transaction::Query ShopDataService::drawerTotalsQuery(const QString& cashier)
{
    // Open rows: not yet taken up by a handover (IsEndDay 0 or missing).
    const brix::ShopScope shop = brix::shopScope();
    // The subquery on T_Recharge stands in the select list, so its marks come before those of the
    // outer WHERE. The values therefore run cashier, shop, cashier, shop, while the single arg
    // call fills both %1 places.
    QList<Value> params{cashier};
    shop.bind(params);
    params << cashier;
    shop.bind(params);
    // With no GROUP BY there is always exactly one row, and COALESCE turns an empty sum into 0.
    // Withdrawals are stored as negative amounts: two rows of -30 and -20 come out as 50.
    return {QStringLiteral("SELECT "
                           "COALESCE(SUM(CASE WHEN PayFlag = 1 THEN Xj END), 0) AS Deposits, "
                           "-COALESCE(SUM(CASE WHEN PayFlag = 2 THEN Xj END), 0) AS Withdrawals, "
                           "COALESCE(SUM(CASE WHEN COALESCE(PayFlag, 0) = 0 THEN Xj END), 0) AS Cash, "
                           "(SELECT COALESCE(SUM(CzMoney), 0) FROM T_Recharge WHERE RcdMan = ? "
                           "AND COALESCE(IsEndDay, 0) = 0%1) AS TopUps "
                           "FROM T_BillOutPay WHERE RcdMan = ? AND COALESCE(IsEndDay, 0) = 0%1")
                .arg(shop.andCond()),
            params};
}

Rows ShopDataService::openTakings(const QString& cashier) const
{
    const rt::Transaction::Query q = openTakingsQuery(cashier);
    return answer(q.sql, q.params);
}

rt::Transaction::Query ShopDataService::openTakingsQuery(const QString& cashier)
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT IID, BillDate AS NDate, BillNO, CustID, CustName, Xj, Zl, Yhk, Hyk, Yhq, "
                           "Wxzf, Zfbzf, Qtzffs, Qtzfje FROM T_BillOutPay WHERE RcdMan = ? "
                           "AND PayFlag = 0 AND COALESCE(IsEndDay, 0) = 0%1 ORDER BY BillDate, IID")
                .arg(shop.andCond()),
            shop.bound({cashier})};
}

Rows ShopDataService::cashMovements(const QDateTime& from, const QDateTime& to, int flag) const
{
    QList<Value> params{from, to};
    QString kind = QStringLiteral(" AND PayFlag IN (1, 2)");
    // Only 1 and 2 narrow the list to one kind; any other flag gives both. The extra value comes
    // after the two dates and before the shop's, as the marks do. Both ends of the period are
    // included.
    if (flag == 1 || flag == 2) {
        kind = QStringLiteral(" AND PayFlag = ?");
        params << flag;
    }
    // ABS shows withdrawals, which are stored negative, as positive amounts, so the caller can't
    // tell the two kinds apart by sign.
    return read(QStringLiteral("SELECT NDate, CustName, ABS(PayMoney) AS PayMoney, RcdMan, IsEndDay, Rem "
                               "FROM T_BillOutPay WHERE NDate >= ? AND NDate <= ?")
                    + kind + QStringLiteral("%1 ORDER BY NDate, IID"),
                params);
}

Rows ShopDataService::lastHandover(const QString& userId) const
{
    const rt::Transaction::Query q = lastHandoverQuery(userId);
    return answer(q.sql, q.params);
}

rt::Transaction::Query ShopDataService::lastHandoverQuery(const QString& userId)
{
    const brix::ShopScope shop = brix::shopScope();
    // A user with no handover yet gives a successful read without rows, so callers must check the
    // row count as well as ok.
    return {QStringLiteral("SELECT NDate, Balance FROM T_UserAccount WHERE UserID = ?%1 "
                           "ORDER BY NDate DESC, IID DESC LIMIT 1")
                .arg(shop.andCond()),
            shop.bound({userId})};
}

Rows ShopDataService::handovers(const QDateTime& from, const QDateTime& to, const QString& cashier) const
{
    QList<Value> params{from, to};
    QString who;
    // An empty cashier means everybody. The name is compared with UserName, not with the UserID
    // that lastHandoverQuery uses.
    if (!cashier.isEmpty()) {
        who = QStringLiteral(" AND UserName = ?");
        params << cashier;
    }
    // Every shop's handovers stay apart, each with its shop: their numbers
    // and cashiers' names repeat from shop to shop. The shops in their codes'
    // order as numbers (2 before 10), as the shop box lists them.
    return chosenRead(QStringLiteral("SELECT IID, RegID, UserID, UserName, NDate, Zh, PreMoney, InMoney, OutMoney, "
                                     "Cash, TotalMoney, SubmitMoney, Balance FROM T_UserAccount "
                                     "WHERE NDate >= ? AND NDate <= ?")
                          + who + QStringLiteral("%1 ORDER BY NDate DESC, length(RegID), RegID, IID DESC"),
                      params);
}

// The takings of a handover are found by an exact match on its closing time, so closedAt must be
// the very value stored in EndDayTime; one rounded to seconds could find nothing.
Rows ShopDataService::handoverTakings(const QDateTime& closedAt) const
{
    return chosenRead(QStringLiteral("SELECT BillNO, BillDate, Zje, Ml, Yfje, Xj, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, "
                                     "Qtzffs, Qtzfje, SalesmanName, RcdMan, Rem, CustID, CustName, RegID "
                                     "FROM T_BillOutPay WHERE EndDayTime = ?%1 ORDER BY BillDate, IID"),
                      {closedAt});
}

// Zero stands for the current shop, kEveryShop for no limit at all, and any other number for that
// one shop. The every-shop value is tested first so that it is never looked up as a shop number.
brix::ShopScope ShopDataService::chosenScope() const
{
    if (m_shop == brix::kEveryShop)
        return {};
    return m_shop == 0 ? brix::shopScope() : brix::shopScope(m_shop);
}

// Like readInShop, but for the shop chosen on this object, which may differ from the current one.
// Condition and values must come from the same scope, or marks and values would no longer match in
// number.
Rows ShopDataService::chosenRead(const QString& sql, QList<Value> params) const
{
    const brix::ShopScope shop = chosenScope();
    shop.bind(params);
    Rows r;
    // On the office's report connection: the standby's where there is one.
    brix::readReport(m_shop, [&](rt::Transaction& t) {
        // The transaction handed in is passed on, so that a failure's text is taken from the
        // connection that ran the read and not from the shared one.
        r = answer(sql.arg(shop.andCond()), params, t);
        return r.ok;
    });
    return r;
}

namespace {

// Builds what readInShop would run, without running it, so the statement can be sent together with
// others. It is always bound to the current shop, never to the chosen one.
rt::Transaction::Query inShop(const QString& sql, QList<Value> params)
{
    const brix::ShopScope shop = brix::shopScope();
    shop.bind(params);
    return {sql.arg(shop.andCond()), params};
}

Rows answer(const rt::Transaction::Query& q) { return answer(q.sql, q.params); }

// "1 = 1" gives the shop's condition something to follow, and keeps the statement valid when the
// scope is empty.
const char* const kSalesmen = "SELECT IID, Ck, Code, Name, Spell, Tel FROM T_SaleMan WHERE 1 = 1%1 ORDER BY Code";

} // namespace

rt::Transaction::Query ShopDataService::salesmenQuery() { return inShop(QString::fromLatin1(kSalesmen), {}); }

rt::Transaction::Query ShopDataService::dictionaryQuery()
{
    return inShop(QStringLiteral("SELECT Code, Name, DictType, DictName FROM T_Sys_Dict WHERE 1 = 1%1 ORDER BY Code"),
                  {});
}

rt::Transaction::Query ShopDataService::userStoresQuery(const QString& loginId)
{
    return inShop(QStringLiteral("SELECT Ck FROM T_UserStore WHERE LoginID = ?%1 ORDER BY IID"), {loginId});
}

rt::Transaction::Query ShopDataService::productSizesQuery()
{
    return inShop(QStringLiteral("SELECT ProductID, ProductName, Ys, Size, TM, SortID FROM T_Product_Size "
                                 "WHERE 1 = 1%1 ORDER BY ProductID, SortID"),
                  {});
}

// Reads the chosen shop's salesmen, while salesmenQuery is for the current shop; the two differ as
// soon as another shop is chosen.
Rows ShopDataService::salesmen() const { return chosenRead(QString::fromLatin1(kSalesmen), {}); }

void ShopDataService::salesmenAhead(rt::ReadAhead& ahead) const
{
    // Uses the chosen scope as salesmen does, so the statement and values prepared here are the
    // ones that method will ask for.
    const brix::ShopScope shop = chosenScope();
    QList<Value> params;
    shop.bind(params);
    ahead.add(QString::fromLatin1(kSalesmen).arg(shop.andCond()), params);
}

Rows ShopDataService::dictionary() const { return answer(dictionaryQuery()); }

Rows ShopDataService::userStores(const QString& loginId) const { return answer(userStoresQuery(loginId)); }

Rows ShopDataService::productSizes() const { return answer(productSizesQuery()); }

// Fills into[i] from the answer to queries[i], so both lists must have the same order and into may
// not be longer than queries. The batch succeeds or fails as a whole: after a failure every target
// has ok false, the same error and no rows.
void ShopDataService::readTogether(const QList<rt::Transaction::Query>& queries, const QList<Rows*>& into)
{
    QList<rt::RowSet> answers;
    const bool ok = db().selectMany(queries, answers) == 0;
    const QString why = ok ? QString() : reason();
    for (qsizetype i = 0; i < into.size(); ++i) {
        into[i]->ok = ok;
        into[i]->error = why;
        into[i]->rows = ok ? answers.at(i) : rt::RowSet();
    }
}

// Each answer goes to the reader at the same place in the list. On failure the reason is written
// only if the caller passed somewhere to put it.
bool ShopDataService::readTogether(const QList<rt::Transaction::Query>& queries,
                                   const QList<rt::Transaction::RowsReader>& readers, QString* error)
{
    if (db().selectMany(queries, readers) == 0)
        return true;
    if (error)
        *error = reason();
    return false;
}

rt::Transaction::Query ShopDataService::storeAllowedRead(const QString& store)
{
    // The user's stores counted, and those that give this one ("全部" gives
    // every store), in one row: a statement the connection keeps prepared.
    const brix::ShopScope shop = brix::shopScope();
    // The order is the store asked for, the word for every store, the user, then the shop's
    // values. The user is compared without regard to case, the store exactly.
    QList<Value> params{store, kAllStores, gs_userid};
    shop.bind(params);
    // Typed, so that a blank store asks the server nothing in a trip of its own.
    return {QStringLiteral("SELECT COUNT(*), COUNT(CASE WHEN Ck = CAST(? AS TEXT) OR Ck = CAST(? AS TEXT) THEN 1 END) "
                           "FROM T_UserStore WHERE LoginID = CAST(? AS CITEXT)%1")
                .arg(shop.andCond()),
            params};
}

bool ShopDataService::storeAllowedBy(const QString& store, const QList<Value>& row, QString* error)
{
    // A user with no stores listed isn't limited at all. Counts of 0 and 0 allow any store, 3 and
    // 1 allow this one, and 3 and 0 refuse it. Unlike a RowSet, this list counts from 0.
    if (row.value(0).toLong() == 0 || row.value(1).toLong() > 0)
        return true;
    if (error)
        *error = QStringLiteral("您没有仓库【%1】的权限，请联系管理员授权！").arg(store);
    return false;
}

// False means either a refusal or a failed read. A caller that has to tell them apart passes
// failed, which is set on both outcomes.
bool ShopDataService::storeAllowed(const QString& store, QString* error, bool* failed) const
{
    const rt::Transaction::Query q = storeAllowedRead(store);
    QList<Value> row;
    const int rc = db().selectInto(q.sql, q.params, row);
    if (failed)
        *failed = rc != 0;
    if (rc != 0) {
        if (error)
            *error = reason();
        return false;
    }
    return storeAllowedBy(store, row, error);
}

Rows ShopDataService::option(const QString& iid) const
{
    // Options are read by IID alone, with no shop condition, so the answer doesn't depend on the
    // current or the chosen shop.
    return answer(QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = ?"), {iid});
}

Rows ShopDataService::options(const QStringList& ids) const
{
    QList<Value> params;
    // optionsQuery fills params while it builds the text, so the values already stand in the order
    // of its marks.
    const QString sql = optionsQuery(ids, params);
    return answer(sql, params);
}

// Holds the columns both ways of posting have in common. The IID is left to the caller, because
// each way gets its key from a different source.
void ShopDataService::accountRow(rt::RowWriter& w, const AccountPosting& p)
{
    w.set("NDate", p.ndate).set("StoreName", p.storeName).set("AccNo", p.accNo);
    w.set("DataType", p.dataType).set("DataFrom", p.dataFrom).set("BillNO", p.billNo).set("CustID", p.custId);
    w.set("CustName", p.custName).set("PayType", p.payType).set("AccMoney", p.accMoney).set("Rem", p.rem);
    w.set("RcdMan", p.rcdMan);
}

bool ShopDataService::postAccount(const AccountPosting& p, QString* error) const
{
    // Key and row are taken within one unit of work. A key that isn't positive makes the step fail
    // before the insert is tried, so no row is written without a valid IID.
    const bool done = rt::UnitOfWork::run(db(), [&] {
        const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_AccountBook"));
        rt::RowWriter w(db(), QStringLiteral("T_AccountBook"));
        w.set("IID", iid);
        accountRow(w, p);
        brix::shopScope().write(w);
        return iid > 0 && w.insert() == 0;
    });
    if (!done && error)
        *error = reason();
    return done;
}

// Adds the posting to a unit the caller already has open, with a key from that unit, instead of
// running one of its own as postAccount does. Only a bool comes back, so the caller has to supply
// any error text.
bool ShopDataService::postAccountLater(brix::ShopUnit& u, const AccountPosting& p)
{
    const qint64 iid = u.key(QStringLiteral("T_AccountBook"));
    if (iid <= 0)
        return false;
    rt::RowWriter w(u.t(), QStringLiteral("T_AccountBook"));
    w.set("IID", iid);
    accountRow(w, p);
    return u.insertLater(w);
}

namespace {

const QString kCashierPasswordSql = QStringLiteral("SELECT Pwd FROM T_User WHERE LoginID = ?%1");

// The stored password against typed; the stored value read (null: no row).
PasswordCheck judgePassword(const std::optional<Value>& stored, const QString& typed)
{
    // No row at all is wrong whatever was typed. A row with a null password is compared as an
    // empty text.
    const QString kept = stored && !stored->isNull() ? stored->toString() : QString();
    return stored && rt::checkPassword(kept, typed) ? PasswordCheck::Right : PasswordCheck::Wrong;
}

// A legacy clear password that matched, stored again as its hash; bound to
// the clear value read, so that a password changed meanwhile stays.
std::optional<rt::Transaction::Query> rehash(const brix::ShopScope& shop, const std::optional<Value>& stored,
                                             const QString& typed)
{
    // Call this only after judgePassword said Right, since typed is what gets hashed. A password
    // already hashed, an empty one, or a hash that couldn't be made gives no statement, and the
    // stored value stays.
    const QString kept = stored && !stored->isNull() ? stored->toString() : QString();
    if (kept.isEmpty() || rt::isPasswordHash(kept))
        return std::nullopt;
    const QString hash = rt::hashPassword(typed);
    if (hash.isEmpty())
        return std::nullopt;
    QList<Value> p{hash, gs_userid};
    shop.bind(p);
    // The old value comes after the shop's values because its mark is the last in the statement.
    p << kept;
    return rt::Transaction::Query{QStringLiteral("UPDATE T_User SET Pwd = ? WHERE LoginID = ?") + shop.andCond()
                                      + QStringLiteral(" AND Pwd = ?"),
                                  p};
}

} // namespace

PasswordCheck ShopDataService::checkCashierPassword(const QString& typed, QString* error) const
{
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> params{gs_userid};
    shop.bind(params);
    QList<Value> row;
    const int rc = db().selectInto(kCashierPasswordSql.arg(shop.andCond()), params, row);
    // Only -1 is an error. Any other code than 0 means no row was found, which ends as Wrong and
    // not as Failed.
    if (rc == -1) {
        if (error)
            *error = reason();
        return PasswordCheck::Failed;
    }
    const std::optional<Value> stored = rc == 0 ? std::optional<Value>(row.value(0)) : std::nullopt;
    const PasswordCheck check = judgePassword(stored, typed);
    if (check == PasswordCheck::Right)
        if (const std::optional<rt::Transaction::Query> q = rehash(shop, stored, typed))
            rt::UnitOfWork::run(db(), [&] { return db().execute(q->sql, q->params) != -1; });
    return check;
}

// First half of the check inside a unit. The number returned is the place of the answer and must
// be passed to cashierPasswordIn as at.
int ShopDataService::askCashierPassword(brix::ShopUnit& u) { return u.read(kCashierPasswordSql, {gs_userid}); }

PasswordCheck ShopDataService::cashierPasswordIn(brix::ShopUnit& u, int at, const QString& typed)
{
    const rt::RowSet& rows = u.answer(at);
    const std::optional<Value> stored = rows.rowCount() > 0 ? std::optional<Value>(rows.value(1, 1)) : std::nullopt;
    const PasswordCheck check = judgePassword(stored, typed);
    // The new hash is written through the caller's unit here. If the unit won't take the statement
    // the result is Failed even though the password matched, unlike in checkCashierPassword.
    if (check == PasswordCheck::Right)
        if (const std::optional<rt::Transaction::Query> q = rehash(u.shop(), stored, typed);
            q && !u.later(q->sql, q->params))
            return PasswordCheck::Failed;
    return check;
}

// The network text with why added is the last resort; when heldText knows the cause, its text
// replaces both.
QString ShopDataService::saveFailedText(const QString& why)
{
    const QString held = heldText();
    return held.isEmpty() ? QStringLiteral("由于您的网络出现断闪，数据保存失败，请重试！") + why : held;
}

// Judges the last error on the shared connection, so it must be called before another statement
// runs there. An empty result means none of the known causes applies and the caller should use its
// own wording.
QString ShopDataService::heldText()
{
    // The wait for another session's lock ran out (or the server broke a
    // deadlock): nothing of the network, in the documents' own words.
    if (const QString held = bizcore::DocumentStore::heldText(); !held.isEmpty())
        return held;
    // A text longer than its column: the refusal names the field.
    if (db().sqlDBCode() == rt::sqlengine::kCodeTooLong)
        return db().sqlErrText();
    // A standby takes no writes (a folder naming it alone): nothing of the
    // network either.
    if (db().sqlDBCode() == rt::sqlengine::kCodeReadOnly)
        return QStringLiteral("数据保存失败：") + db().sqlErrText();
    return {};
}

// Keeps the caller's text and adds the server's reason, unless heldText has a clearer one, which
// then stands alone.
QString ShopDataService::failedWithReason(const QString& text)
{
    const QString held = heldText();
    return held.isEmpty() ? text + db().sqlErrText() : held;
}

QString ShopDataService::readFailedText(const QString& why) { return QStringLiteral("数据读取没有成功！") + why; }

} // namespace pos

#include "pos/registration.h"

// The refusal of a text longer than its column names the field as the
// shop's windows caption it, once the library is loaded.
POS_REGISTER(fieldCaptions)
{
    (void)r;
    // A static method needs no service object, so its address can be handed over at registration.
    // The caption table itself is only built when the first caption is asked for.
    rt::RowWriter::setCaptionOf(&pos::ShopDataService::fieldCaption);
}
