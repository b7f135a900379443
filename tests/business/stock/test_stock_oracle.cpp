// Stock and partner totals judged by sums this test takes itself from the
// document tables, not by the rule's own recount: a run of saves over
// three months (overflows, notes of two lines of one product, at 00:00 of a
// month's first day, dated back, dated ahead, edited and deleted, a
// transfer with a batch, a stocktaking, a repair order's part, a product of
// two colours and sizes picked in every kind), then every stock row, colour
// and size row, kept balance and customer total against the documents, and
// the edge cases against figures worked out by hand.

#include "business/delivery/bill_status.h"
#include "business/delivery/bill_store.h"
#include "business/documents/document_removal.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/reorganise.h"
#include "common/shop_unit.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QRandomGenerator>

using rt::Value;
using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// The lines of every kind that moves stock, each with its sign (a
// transfer's twice, a cancelled note's none, a repair order's part out), and
// each with its own colour and size (none where its table keeps none).
QString moves()
{
    auto own = [](const char* table, const char* column) {
        const rt::TableColumns* c = rt::sqlca().tableColumns(QString::fromLatin1(table));
        return c && c->find(QString::fromLatin1(column))
            ? QStringLiteral("COALESCE(%1, '')").arg(QString::fromLatin1(column))
            : QStringLiteral("''");
    };
    struct Arm {
        const char* table;
        const char* store;
        const char* sign;
        const char* where;
    };
    const Arm arms[] = {
        {"T_BillInDetail", "Ck", "", ""},   {"T_BillDetail", "Ck", "-", " WHERE COALESCE(IsCancel, 0) = 0"},
        {"T_BillDbDetail", "Drck", "", ""}, {"T_BillDbDetail", "Ck", "-", ""},
        {"T_BillSyDetail", "Ck", "", ""},   {"T_BillPdDetail", "Ck", "", ""},
        {"T_BillWxDetail", "Ck", "-", ""}};
    QStringList sql;
    for (const Arm& a : arms)
        sql << QStringLiteral("SELECT %1 AS ck, ProductID AS pid, COALESCE(Ph, '') AS ph, %2 AS ys, %3 AS sz, NDate AS "
                              "d, %4Amount AS a FROM %5%6")
                   .arg(QString::fromLatin1(a.store), own(a.table, "Ys"), own(a.table, "Size"),
                        QString::fromLatin1(a.sign), QString::fromLatin1(a.table), QString::fromLatin1(a.where));
    return sql.join(QStringLiteral(" UNION ALL "));
}

// Stock rows that disagree with the documents: a batch's row holds its
// batch's lines, a store-level row (batch "") every batch's. A line moves
// the lowest row of its key that stands for what it stands for (a line or
// row of an empty or the product's own colour and size stands for the
// product's; without regard to case), else, unless it stands for the
// product's own colour and size where the product has one, the lowest row
// whose colour and size it names or leaves empty; every row holds exactly
// the lines that move it, and a key that has rows leaves nothing in a colour
// and size whose lines move none of them. A key the documents leave with
// something has a row, unless it is the store-level key of batches only.
QStringList stockWrong()
{
    const QString py = QStringLiteral("l.py"), ps = QStringLiteral("l.ps");
    const QString ry = QStringLiteral("r.ry"), rz = QStringLiteral("r.rz");
    const QString lc = QStringLiteral("l.ys"), lz = QStringLiteral("l.sz");
    const QString own =
        QStringLiteral("(%1 = '' OR LOWER(%1) = LOWER(%3)) AND (%2 = '' OR LOWER(%2) = LOWER(%4))").arg(lc, lz, py, ps);
    const QString keyRows =
        QStringLiteral("(SELECT s.iid, s.ry, s.rz FROM s WHERE s.Ck = l.ck AND s.PID = l.pid AND s.Ph = "
                       "l.kph) r");
    const QString sql =
        QStringLiteral("WITH m AS (") + moves()
        + QStringLiteral(
            "), p AS (SELECT ProductID AS pid, MIN(Ys) AS py, MIN(Size) AS ps FROM T_Product GROUP BY ProductID), s "
            "AS (SELECT st.IID AS iid, st.Ck, st.PID, COALESCE(st.Ph, '') AS Ph, COALESCE(st.Ys, '') AS ry, "
            "COALESCE(st.Size, '') AS rz, st.Amount FROM T_Store st), lk AS (SELECT m.ck, m.pid, m.ph AS kph, m.ys, "
            "m.sz, m.a FROM m UNION ALL SELECT m.ck, m.pid, '', m.ys, m.sz, m.a FROM m WHERE m.ph <> ''), l AS "
            "(SELECT lk.*, COALESCE(p.py, '') AS py, COALESCE(p.ps, '') AS ps FROM lk LEFT JOIN p ON p.pid = "
            "lk.pid), lt AS (SELECT l.*, CASE WHEN ")
        + own + QStringLiteral(" THEN LOWER(l.py) ELSE LOWER(l.ys) END AS vy, CASE WHEN ") + own
        + QStringLiteral(" THEN LOWER(l.ps) ELSE LOWER(l.sz) END AS vz, COALESCE((SELECT MIN(r.iid) FROM ") + keyRows
        + QStringLiteral(" WHERE (CASE WHEN (%1 = '' OR LOWER(%1) = LOWER(%3)) AND (%2 = '' OR LOWER(%2) = LOWER(%4)) "
                         "THEN LOWER(%3) ELSE LOWER(%1) END) = (CASE WHEN %5 THEN LOWER(%3) ELSE LOWER(%6) END) AND "
                         "(CASE WHEN (%1 = '' OR LOWER(%1) = LOWER(%3)) AND (%2 = '' OR LOWER(%2) = LOWER(%4)) THEN "
                         "LOWER(%4) ELSE LOWER(%2) END) = (CASE WHEN %5 THEN LOWER(%4) ELSE LOWER(%7) END)), CASE WHEN "
                         "%5 AND (%3 <> '' OR %4 <> '') THEN NULL ELSE (SELECT MIN(r.iid) FROM ")
              .arg(ry, rz, py, ps, own, lc, lz)
        + keyRows
        + QStringLiteral(
              " WHERE (%1 = '' OR LOWER(%1) = LOWER(r.ry)) AND (%2 = '' OR LOWER(%2) = LOWER(r.rz))) END) "
              "AS target FROM l) SELECT s.Ck, s.PID, s.Ph, s.ry, s.rz, s.Amount, (SELECT COALESCE(SUM(lt.a), "
              "0) FROM lt WHERE lt.target = s.iid) FROM s UNION ALL SELECT lt.ck, lt.pid, lt.kph, lt.vy, "
              "lt.vz, NULL, SUM(lt.a) FROM lt WHERE lt.target IS NULL AND EXISTS (SELECT 1 FROM s WHERE "
              "s.Ck = lt.ck AND s.PID = lt.pid AND s.Ph = lt.kph) GROUP BY lt.ck, lt.pid, lt.kph, lt.vy, "
              "lt.vz HAVING SUM(lt.a) <> 0 UNION ALL SELECT m.ck, m.pid, m.ph, '', '', NULL, SUM(m.a) FROM m "
              "WHERE NOT EXISTS (SELECT 1 FROM T_Store s WHERE s.Ck = m.ck AND s.PID = m.pid AND "
              "COALESCE(s.Ph, '') = m.ph) GROUP BY m.ck, m.pid, m.ph HAVING SUM(m.a) <> 0")
              .arg(lc, lz);
    QStringList wrong;
    for (const QString& r : rows(sql)) {
        const QStringList f = r.split(u'|');
        if (f.value(5) == u"~" || f.value(5).toDouble() != f.value(6).toDouble())
            wrong << r;
    }
    return wrong;
}

// Kept balances that are not the sum of their key's lines dated before
// them (undated lines stand before every month; a store-level key counts
// every batch).
QStringList keptWrong()
{
    const QString sql = QStringLiteral("WITH m AS (") + moves()
        + QStringLiteral(") SELECT k.Ck, k.PID, k.Ph, k.KeptDate, k.Amount, (SELECT COALESCE(SUM(m.a), 0) FROM m WHERE "
                         "m.ck = k.Ck AND m.pid = k.PID AND (k.Ph = '' OR m.ph = k.Ph) AND (m.d IS NULL OR m.d < "
                         "k.KeptDate)) FROM T_StoreKept k");
    QStringList wrong;
    for (const QString& r : rows(sql)) {
        const QStringList f = r.split(u'|');
        if (f.value(4).toDouble() != f.value(5).toDouble())
            wrong << r;
    }
    return wrong;
}

// Customers whose totals are not their notes' (count, receivable, paid).
QStringList customersWrong()
{
    return rows("SELECT c.CustID, c.SellNum, c.SellMoney, c.PayMoney, c.AccMoney FROM T_Customer c WHERE "
                "COALESCE(c.SellNum, 0) <> (SELECT COUNT(*) FROM T_Bill b WHERE b.CustID = c.CustID AND "
                "COALESCE(b.IsCancel, 0) = 0) OR COALESCE(c.SellMoney, 0) <> (SELECT COALESCE(SUM(b.YsMoney), 0) FROM "
                "T_Bill b WHERE b.CustID = c.CustID AND COALESCE(b.IsCancel, 0) = 0) OR COALESCE(c.PayMoney, 0) <> "
                "(SELECT COALESCE(SUM(b.PayMoney), 0) FROM T_Bill b WHERE b.CustID = c.CustID AND COALESCE(b.IsCancel, "
                "0) = 0) + (SELECT COALESCE(SUM(p.PayMoney), 0) FROM T_BillOutPay p WHERE p.CustID = c.CustID) OR "
                "COALESCE(c.AccMoney, 0) <> COALESCE(c.SellMoney, 0) - COALESCE(c.PayMoney, 0)");
}

struct Note {
    qint64 iid = 0;
    QString billNo, showNo;
};

// A note of C1 dated `date` at the clock's time of day; `lines` as
// (product, quantity, colour, size); over `stored` when given.
Note saveNote(const QDate& date, const QList<QStringList>& lines, const Note* stored = nullptr)
{
    QList<deliverytest::Line> ls;
    for (const QStringList& l : lines)
        ls.append({l.at(0), l.at(0), l.at(1), QStringLiteral("2")});
    auto grid = deliverytest::lines(ls);
    rt::Decimal money;
    for (int r = 1; r <= lines.size(); ++r) {
        if (!lines.at(r - 1).value(2).isEmpty())
            grid->setItem(r, QStringLiteral("ys"), lines.at(r - 1).value(2));
        if (!lines.at(r - 1).value(3).isEmpty())
            grid->setItem(r, QStringLiteral("size"), lines.at(r - 1).value(3));
        money += grid->getItem(r, QStringLiteral("billmoney")).toDecimal();
    }
    bizcore::delivery::BillHead h = deliverytest::head(QStringLiteral("C1"), QStringLiteral("甲"), money);
    h.date = date;
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
    }
    const bizcore::delivery::SaveResult r = bizcore::delivery::saveBill(h, *grid, {}, rt::now());
    if (!r.ok)
        qWarning().noquote() << "note:" << r.message;
    return r.ok ? Note{r.iid, r.billNo, r.showNo} : Note{};
}

// A stock document of the kind; `variants` the colour and size of its lines
// as picked, in order (none past them).
bool saveStock(const bizcore::StockKind& kind, const QString& second, const QList<stockdoctest::Line>& lines,
               const QList<std::pair<QString, QString>>& variants = {})
{
    auto grid = stockdoctest::lines(lines, kind.lineLayout);
    for (int r = 1; r <= int(variants.size()); ++r) {
        grid->setItem(r, QStringLiteral("ys"), variants.at(r - 1).first);
        grid->setItem(r, QStringLiteral("size"), variants.at(r - 1).second);
    }
    bizcore::StockDocument d = stockdoctest::transfer(*grid, kFrom, second);
    const bizcore::StoreOutcome o = saveStockDocument(kind, d);
    if (!o.ok)
        qWarning().noquote() << kind.name << o.message;
    return o.ok;
}

// A stock document of the kind, as saveStock, its key (0: refused).
qint64 saveStockKept(const bizcore::StockKind& kind, const QString& second, const QList<stockdoctest::Line>& lines,
                     const QList<std::pair<QString, QString>>& variants)
{
    auto grid = stockdoctest::lines(lines, kind.lineLayout);
    for (int r = 1; r <= int(variants.size()); ++r) {
        grid->setItem(r, QStringLiteral("ys"), variants.at(r - 1).first);
        grid->setItem(r, QStringLiteral("size"), variants.at(r - 1).second);
    }
    bizcore::StockDocument d = stockdoctest::transfer(*grid, kFrom, second);
    const bizcore::StoreOutcome o = saveStockDocument(kind, d);
    if (!o.ok)
        qWarning().noquote() << kind.name << o.message;
    return o.ok ? o.iid : 0;
}

// A store's rows of a product, lowest first: colour, size, amount.
QStringList storeRows(const QString& store, const QString& pid)
{
    return rows("SELECT COALESCE(Ys, ''), COALESCE(Size, ''), Amount FROM T_Store WHERE Ck = ? AND PID = ? ORDER "
                "BY IID",
                {store, pid});
}


// Suppliers whose totals are not their purchases' (count, payable, paid).
QStringList suppliersWrong()
{
    return rows("SELECT s.SuppID, s.SellNum, s.SellMoney, s.PayMoney, s.AccMoney FROM T_Supplier s WHERE "
                "COALESCE(s.SellNum, 0) <> (SELECT COUNT(*) FROM T_BillIn i WHERE i.SuppID = s.SuppID) OR "
                "COALESCE(s.SellMoney, 0) <> (SELECT COALESCE(SUM(i.YfMoney), 0) FROM T_BillIn i WHERE i.SuppID = "
                "s.SuppID) OR COALESCE(s.PayMoney, 0) <> (SELECT COALESCE(SUM(i.PayMoney), 0) FROM T_BillIn i WHERE "
                "i.SuppID = s.SuppID) + (SELECT COALESCE(SUM(q.PayMoney), 0) FROM T_BillInPay q WHERE q.SuppID = "
                "s.SuppID) OR COALESCE(s.AccMoney, 0) <> COALESCE(s.SellMoney, 0) - COALESCE(s.PayMoney, 0)");
}

// A purchase from S1 into the first store dated `date`; `lines` as
// (product, quantity, colour, size), each at 3.
bool savePurchase(const QDate& date, const QList<QStringList>& lines, const rt::Decimal& paid)
{
    rt::DataStore ds;
    if (ds.setDataObject(QStringLiteral("dw_bill_in_det")) != 1)
        return false;
    for (const QStringList& l : lines) {
        const int r = ds.insertRow(0);
        const rt::Decimal a = *rt::Decimal::parse(l.at(1)), price(3);
        ds.setItem(r, QStringLiteral("productid"), l.at(0));
        ds.setItem(r, QStringLiteral("productname"), l.at(0));
        ds.setItem(r, QStringLiteral("amount"), Value(a));
        ds.setItem(r, QStringLiteral("price"), Value(price));
        ds.setItem(r, QStringLiteral("inprice"), Value(price));
        ds.setItem(r, QStringLiteral("billmoney"), Value(a * price));
        ds.setItem(r, QStringLiteral("inmoney"), Value(a * price));
        ds.setItem(r, QStringLiteral("ys"), l.value(2));
        ds.setItem(r, QStringLiteral("size"), l.value(3));
    }
    bizcore::purchase::PurchaseHead h;
    h.date = date;
    h.suppId = QStringLiteral("S1");
    h.suppName = QStringLiteral("乙");
    h.salesman = QStringLiteral("张三");
    h.ck = kFrom;
    h.payType = QStringLiteral("00020001");
    h.payTypeName = QStringLiteral("现金");
    h.payMoney = paid;
    const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(h, ds, {}, rt::now());
    if (!o.ok)
        qWarning().noquote() << "purchase:" << o.message;
    return o.ok;
}

// Documents of a head table deleted in one unit, as a list deletes its
// ticked rows: each one's reads ahead, then each removed.
bizcore::RemovalOutcome removeTicked(const QString& headTable, const QList<qint64>& iids,
                                     const std::function<void(brix::ShopUnit&, rt::ReadAhead&, qint64)>& ahead,
                                     const std::function<bizcore::StoreOutcome(qint64)>& remove)
{
    bizcore::Removal r;
    r.reads = [&](brix::ShopUnit& u, rt::ReadAhead& a) {
        for (qint64 iid : iids)
            ahead(u, a, iid);
    };
    r.remove = [&](brix::ShopUnit&, QString* message) {
        for (qint64 iid : iids)
            if (const bizcore::StoreOutcome o = remove(iid); !o.ok) {
                *message = o.message;
                return false;
            }
        return true;
    };
    r.failedText = QStringLiteral("删除没有成功！");
    r.remaining = [&] {
        rt::Transaction::Query q;
        for (qint64 iid : iids)
            q.params << Value(iid);
        q.sql = QStringLiteral("SELECT COUNT(*) FROM %2 WHERE IID IN (%3)%1")
                    .arg(QStringLiteral("%1"), headTable,
                         QStringList(iids.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        return q;
    };
    rt::ReadAhead after(rt::sqlca());
    QString message;
    return bizcore::removeTogether(r, after, &message);
}

// A trigger on each table that ends the writing session at random, chance
// of a row's insert or update (on: made; off: dropped), committed.
bool endingSessions(bool on, const QStringList& tables, double chance)
{
    QString script = on ? QStringLiteral("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                         "BEGIN IF random() < %1 THEN PERFORM "
                                         "pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF; "
                                         "RETURN NEW; END $$;")
                              .arg(chance)
                        : QString();
    for (const QString& table : tables)
        script += on ? QStringLiteral("CREATE TRIGGER end_session BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                      "EXECUTE FUNCTION end_session();")
                           .arg(table)
                     : QStringLiteral("DROP TRIGGER end_session ON %1;").arg(table);
    if (!on)
        script += QStringLiteral("DROP FUNCTION end_session();");
    return rt::sqlca().executeScript(script) == 0 && rt::sqlca().commit() == 0;
}

// Random lines of P4 (its own white M) and P5 in colours and sizes typed,
// picked, of no size, spelled in other letters.
struct RandomLines {
    explicit RandomLines(quint32 seed) : random(seed) {}
    QRandomGenerator random;
    const QList<std::pair<QString, QString>> variants{{"白", "M"}, {"", ""},    {"白", "S"}, {"黑", "L"},
                                                      {"白", ""},  {"黑", "l"}, {"红", "XL"}};
    int pick(int n) { return int(random.bounded(n)); }
    // One or two, as (product, quantity, colour, size).
    QList<QStringList> some()
    {
        QList<QStringList> ls;
        for (int i = pick(2); i >= 0; --i) {
            const auto& v = variants.at(pick(int(variants.size())));
            ls << QStringList{pick(4) == 0 ? QStringLiteral("P5") : QStringLiteral("P4"), QString::number(1 + pick(5)),
                              v.first, v.second};
        }
        return ls;
    }
    // …as a stock document's lines and their colours and sizes; taking:
    // counted below the stock (a stocktaking's loss).
    void stock(QList<stockdoctest::Line>& ls, QList<std::pair<QString, QString>>& vs, bool taking)
    {
        for (const QStringList& l : some()) {
            ls << stockdoctest::Line{l.at(0), taking ? QString::number(-l.at(1).toInt()) : l.at(1), QString(),
                                     QStringLiteral("2"), QStringLiteral("0")};
            vs << std::pair{l.at(2), l.at(3)};
        }
    }
};
} // namespace

class TestStockOracle : public QObject {
    Q_OBJECT
    stockdoctest::Fixture m_fx;

    // The clock moved: the fixture's own clock ends first, as it would end the new one.
    void at(const QDateTime& moment)
    {
        m_fx.clock.reset();
        m_fx.clock = std::make_unique<rt::FixedClock>(moment);
    }

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void init()
    {
        QVERIFY(m_fx.setUp());
        // Every kind's lines keep a size, as a chain's do; read again once
        // the columns are there.
        QVERIFY(run("ALTER TABLE T_BillDbDetail ADD COLUMN Size VARCHAR(255);"
                    "ALTER TABLE T_BillSyDetail ADD COLUMN Size VARCHAR(255);"
                    "ALTER TABLE T_BillPdDetail ADD COLUMN Size VARCHAR(255)"));
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    }
    void cleanup() { m_fx.tearDown(); }

    void everyFigureIsTheDocuments()
    {
        using L = stockdoctest::Line;
        const auto& loss = bizcore::StockKind::loss();
        // P4 in two colours and sizes, bought without a document's save; the
        // second store keeps rows of both, empty.
        QVERIFY(
            run("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (4, 'P4', '衬衫');"
                "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, Ys, Size, Amount) "
                "VALUES (1, 'IN1', '2017-10-02 09:00:00', 'P4', '衬衫', '产品库', '', '红', 'M', 10), (2, 'IN1', "
                "'2017-10-02 09:00:00', 'P4', '衬衫', '产品库', '', '蓝', 'L', 5);"
                "INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Ys, Size, Amount) VALUES (1, '产品库', 'P4', '衬衫', "
                "'', '红', 'M', 0), (2, '产品库', 'P4', '衬衫', '', '蓝', 'L', 0), (3, '二号库', 'P4', '衬衫', '', "
                "'红', 'M', 0), (4, '二号库', 'P4', '衬衫', '', '蓝', 'L', 0)"));
        at(QDateTime(QDate(2017, 10, 5), QTime(10, 0)));
        QVERIFY(f_store(kFrom, QStringLiteral("P4"), QString()) && rt::sqlca().commit() == 0);
        QVERIFY(saveStock(loss, QStringLiteral("报溢"), {L{QStringLiteral("P1"), QStringLiteral("50")}}));
        at(QDateTime(QDate(2017, 10, 10), QTime(10, 0)));
        const Note n1 = saveNote(QDate(2017, 10, 10), {{"P1", "5"}, {"P2", "3"}});
        QVERIFY(n1.iid > 0);
        // At 00:00 of November's first day: after October's balance.
        at(QDateTime(QDate(2017, 11, 1), QTime(0, 0)));
        const Note n2 = saveNote(QDate(2017, 11, 1), {{"P1", "2"}, {"P1", "3"}});
        QVERIFY(n2.iid > 0);
        at(QDateTime(QDate(2017, 11, 15), QTime(10, 0)));
        QVERIFY(saveStock(loss, QStringLiteral("报溢"),
                          {L{QStringLiteral("P3"), QStringLiteral("4"), QStringLiteral("B1")}}));
        QVERIFY(saveStock(bizcore::StockKind::transfer(), kTo,
                          {L{QStringLiteral("P1"), QStringLiteral("10")},
                           L{QStringLiteral("P3"), QStringLiteral("2"), QStringLiteral("B1")}}));
        at(QDateTime(QDate(2017, 12, 8), QTime(10, 0)));
        QVERIFY(saveNote(QDate(2017, 11, 20), {{"P1", "1"}}).iid > 0);      // dated back
        QVERIFY(saveNote(QDate(2017, 12, 30), {{"P1", "4"}}).iid > 0);      // dated ahead
        QVERIFY(saveNote(QDate(2017, 12, 8), {{"P4", "2", "红"}}).iid > 0); // a colour without a size
        // The blue large picked in every kind: a note, a loss, a transfer
        // into the second store's blue large, a stocktaking of it.
        QVERIFY(saveNote(QDate(2017, 12, 8), {{"P4", "1", "蓝", "L"}}).iid > 0);
        const std::pair<QString, QString> blueL{QStringLiteral("蓝"), QStringLiteral("L")};
        QVERIFY(saveStock(loss, QStringLiteral("报损"), {L{QStringLiteral("P4"), QStringLiteral("1")}}, {blueL}));
        QVERIFY(
            saveStock(bizcore::StockKind::transfer(), kTo, {L{QStringLiteral("P4"), QStringLiteral("1")}}, {blueL}));
        QVERIFY(saveNote(QDate(2017, 11, 1), {{"P1", "2"}}, &n2).iid > 0); // edited
        QVERIFY(bizcore::delivery::deleteBill(n1.iid).ok);                 // P2 back at 0
        QVERIFY(saveStock(
            bizcore::StockKind::stocktaking(), QString(),
            {L{QStringLiteral("P3"), QStringLiteral("-1"), QStringLiteral("B1"), QStringLiteral("2"),
               QStringLiteral("2")},
             L{QStringLiteral("P4"), QStringLiteral("-1"), QString(), QStringLiteral("2"), QStringLiteral("2")}},
            {{QString(), QString()}, blueL}));
        // A repair order's part, recounted alone.
        QVERIFY(run("INSERT INTO T_BillWxDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, Amount) VALUES "
                    "(1, 'WX1', '2017-12-05 09:00:00', 'P1', '钢管', '产品库', '', 3)"));
        QVERIFY(f_store(kFrom, QStringLiteral("P1"), QString()) && rt::sqlca().commit() == 0);

        QCOMPARE(stockWrong(), QStringList());
        QCOMPARE(keptWrong(), QStringList());
        QCOMPARE(customersWrong(), QStringList());
        QCOMPARE(stocktest::keptTotalsWrong(), QStringList());
        // By hand: P1 50 - 2 - 10 - 1 - 4 - 3; P3 B1 4 - 2 - 1, no
        // store-level row of it; P2 at 0; P4 15 - 2 - 4, the blue large its
        // own 5 - 4, the red M its own and the red of no size; the second
        // store's blue large the one transferred.
        QStringList stock = rows("SELECT Ck, PID, COALESCE(Ph, ''), COALESCE(Ys, ''), COALESCE(Size, ''), Amount "
                                 "FROM T_Store WHERE Amount <> 0");
        stock.sort();
        QStringList byHand{"产品库|P1||||30", "产品库|P3|B1|||1", "产品库|P4||红|M|8", "产品库|P4||蓝|L|1",
                           "二号库|P1||||10", "二号库|P3|B1|||2", "二号库|P4||蓝|L|1"};
        byHand.sort();
        QCOMPARE(stock, byHand);
        // P1's kept balances, those that stand (the rebuild keeps the rows
        // it wrote on its way): November's start before the note at its
        // 00:00, December's after the edit and the note dated back.
        const QHash<QString, QString> byHandKept{{QStringLiteral("2017-10-01"), QStringLiteral("0")},
                                                 {QStringLiteral("2017-11-01"), QStringLiteral("50")},
                                                 {QStringLiteral("2017-12-01"), QStringLiteral("37")}};
        const QStringList kept =
            rows("SELECT KeptDate, Amount FROM T_StoreKept WHERE Ck = ? AND PID = 'P1' AND Ph = ''", {kFrom});
        QVERIFY(!kept.isEmpty());
        for (const QString& k : kept)
            QCOMPARE(k.section(u'|', 1), byHandKept.value(k.left(10), QStringLiteral("no such month")));
        QCOMPARE(rows("SELECT SellNum, SellMoney FROM T_Customer WHERE CustID = 'C1'"), QStringList{"5|20"});
        // Each kind's line keeps the colour and size it was given.
        QCOMPARE(rows("SELECT 'D', Ys, Size FROM T_BillDetail WHERE ProductID = 'P4' AND Size = 'L' UNION ALL SELECT "
                      "'S', Ys, Size FROM T_BillSyDetail WHERE ProductID = 'P4' UNION ALL SELECT 'T', Ys, Size FROM "
                      "T_BillDbDetail WHERE ProductID = 'P4' UNION ALL SELECT 'P', Ys, Size FROM T_BillPdDetail WHERE "
                      "ProductID = 'P4'"),
                 (QStringList{"D|蓝|L", "S|蓝|L", "T|蓝|L", "P|蓝|L"}));
    }

    // A long random mix of every kind over products of several colours and
    // sizes (a product's own colour and size typed, picked ones, a colour of
    // no size, one spelled in other letters), new, edited and deleted, of
    // this month and the last, stocktakings and the reorganisation, its
    // server's session ended at random writes on a server: every row
    // recounted by its colour and size agrees with the documents stored.
    void aRandomStreamKeepsEveryColoursRow()
    {
        using L = stockdoctest::Line;
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Ys, Size) VALUES (4, 'P4', 'T恤', '白', 'M'), "
                    "(5, 'P5', '帆布鞋', '', '')"));
        const bool ends = tarvo::test::onServer();
        const QStringList tables{"T_Store", "T_BillDetail", "T_BillSyDetail", "T_StoreKept"};
        if (ends)
            QVERIFY(endingSessions(true, tables, 0.02));
        RandomLines random(166);
        auto pick = [&](int n) { return random.pick(n); };
        struct Stored {
            Note note;
            QDate date;
        };
        QList<Stored> notes;
        QList<std::pair<const bizcore::StockKind*, qint64>> documents;
        auto someLines = [&] { return random.some(); };
        auto stockLines = [&](QList<L>& ls, QList<std::pair<QString, QString>>& vs, bool taking) {
            random.stock(ls, vs, taking);
        };
        int saved = 0;
        for (int step = 0; step < 240; ++step) {
            // Three weeks before the year's last month to its middle.
            const QDateTime now(QDate(2017, 11, 20).addDays(step / 10), QTime(9, 0).addSecs(step * 60));
            at(now);
            const QDate date = pick(4) == 0 ? now.date().addMonths(-1) : now.date();
            const int kind = pick(20);
            if (kind < 6) {
                const Note n = saveNote(date, someLines());
                if (n.iid > 0)
                    notes.append({n, date});
            } else if (kind < 8 && !notes.isEmpty()) {
                const Stored& n = notes.at(pick(int(notes.size())));
                saveNote(n.date, someLines(), &n.note);
            } else if (kind < 10 && !notes.isEmpty()) {
                const qsizetype at = pick(int(notes.size()));
                if (bizcore::delivery::deleteBill(notes.at(at).note.iid).ok)
                    notes.removeAt(at);
            } else if (kind < 14) {
                QList<L> ls;
                QList<std::pair<QString, QString>> vs;
                stockLines(ls, vs, false);
                if (const qint64 iid = saveStockKept(bizcore::StockKind::loss(), QStringLiteral("报溢"), ls, vs))
                    documents.append({&bizcore::StockKind::loss(), iid});
            } else if (kind < 16) {
                QList<L> ls;
                QList<std::pair<QString, QString>> vs;
                stockLines(ls, vs, false);
                if (const qint64 iid = saveStockKept(bizcore::StockKind::transfer(), kTo, ls, vs))
                    documents.append({&bizcore::StockKind::transfer(), iid});
            } else if (kind < 17) {
                QList<L> ls;
                QList<std::pair<QString, QString>> vs;
                stockLines(ls, vs, pick(2) == 0);
                if (const qint64 iid = saveStockKept(bizcore::StockKind::stocktaking(), QString(), ls, vs))
                    documents.append({&bizcore::StockKind::stocktaking(), iid});
            } else if (kind < 19 && !documents.isEmpty()) {
                const qsizetype at = pick(int(documents.size()));
                if (bizcore::removeStockDocument(*documents.at(at).first, documents.at(at).second).ok)
                    documents.removeAt(at);
            } else {
                QString failure;
                bizcore::reorganiseStock(failure);
            }
            ++saved;
        }
        if (ends) {
            // The last write may have ended the session: the next statement connects again.
            rows("SELECT 1");
            QVERIFY(endingSessions(false, tables, 0));
        }
        QCOMPARE(saved, 240);
        QCOMPARE(stockWrong(), QStringList());
        QCOMPARE(keptWrong(), QStringList());
        // Not a stream that never made a row of a colour lacking one.
        QVERIFY(
            rows("SELECT COUNT(*) FROM T_Store WHERE PID = 'P4' AND Ck = ? AND Amount <> 0", {kFrom}).value(0).toInt()
            > 2);
    }

    // A long random mix of every unit that moves stock or a partner's
    // totals: notes new, edited, voided, deleted alone and several in one
    // unit; purchases new, deleted alone and together; overflows, transfers
    // and stocktakings new, deleted alone and together; the reorganisation.
    // On a server its session ends at random writes (a lost answer among
    // them): what is stored is read back at each step, not taken from what
    // a unit said, and every stock row by its colour and size, kept
    // balance and partner total then agrees with the documents stored.
    void aRandomStreamOfEveryUnitKeepsEveryFigure()
    {
        using L = stockdoctest::Line;
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Ys, Size) VALUES (4, 'P4', 'T恤', '白', 'M'), "
                    "(5, 'P5', '帆布鞋', '', '');"
                    "INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (1, 'S1', '乙')"));
        const bool ends = tarvo::test::onServer();
        const QStringList tables{"T_Store", "T_BillDetail", "T_BillSyDetail", "T_BillDbDetail", "T_BillInDetail",
                                 "T_StoreKept", "T_Bill", "T_Customer", "T_Supplier", "T_Sys_Log"};
        RandomLines random(168);
        auto pick = [&](int n) { return random.pick(n); };
        auto someLines = [&] { return random.some(); };
        auto stockLines = [&](QList<L>& ls, QList<std::pair<QString, QString>>& vs, bool taking) {
            random.stock(ls, vs, taking);
        };
        // What is stored now, whatever the units said: a lost answer may
        // have stored what it did not report.
        auto stored = [&](const QString& sql) {
            QList<QStringList> out;
            for (const QString& r : rows(sql))
                out << r.split(u'|');
            return out;
        };
        auto some = [&](QList<QStringList> all, int most) {
            QList<QStringList> out;
            for (int n = 1 + pick(most); n > 0 && !all.isEmpty(); --n)
                out << all.takeAt(pick(int(all.size())));
            return out;
        };
        auto iidsOf = [](const QList<QStringList>& docs) {
            QList<qint64> iids;
            for (const QStringList& d : docs)
                iids << d.at(0).toLongLong();
            return iids;
        };
        // Enough of each to move between stores.
        at(QDateTime(QDate(2017, 10, 2), QTime(9, 0)));
        QList<QStringList> opening;
        for (const auto& v : random.variants)
            for (const char* pid : {"P4", "P5"})
                opening << QStringList{QLatin1String(pid), QStringLiteral("300"), v.first, v.second};
        QVERIFY(savePurchase(QDate(2017, 10, 2), opening, rt::Decimal(0)));
        if (ends)
            QVERIFY(endingSessions(true, tables, 0.015));
        const bizcore::StockKind* stockKinds[] = {&bizcore::StockKind::loss(), &bizcore::StockKind::transfer(),
                                                  &bizcore::StockKind::stocktaking()};
        for (int step = 0; step < 300; ++step) {
            const QDateTime now(QDate(2017, 11, 20).addDays(step / 12), QTime(9, 0).addSecs(step * 60));
            at(now);
            const QDate date = pick(4) == 0 ? now.date().addMonths(-1) : now.date();
            const QList<QStringList> notes = stored(
                "SELECT IID, BillNO, ShowNO, NDate FROM T_Bill WHERE COALESCE(IsCancel, 0) = 0 AND COALESCE(IsCheck, "
                "'') <> '已审核' ORDER BY IID");
            const int kind = pick(24);
            if (kind < 5 || notes.isEmpty()) {
                saveNote(date, someLines());
            } else if (kind < 7) {
                const QStringList n = notes.at(pick(int(notes.size())));
                const Note was{n.at(0).toLongLong(), n.at(1), n.at(2)};
                saveNote(QDate::fromString(n.at(3).left(10), Qt::ISODate), someLines(), &was);
            } else if (kind < 8) {
                const QStringList n = notes.at(pick(int(notes.size())));
                bizcore::delivery::cancelBill(n.at(0).toLongLong(), n.at(1));
            } else if (kind < 9) {
                bizcore::delivery::deleteBill(notes.at(pick(int(notes.size()))).at(0).toLongLong());
            } else if (kind < 10) {
                removeTicked(
                    QStringLiteral("T_Bill"), iidsOf(some(notes, 3)),
                    [](brix::ShopUnit& u, rt::ReadAhead& a, qint64 iid) { bizcore::delivery::deleteAhead(u, a, iid); },
                    [](qint64 iid) {
                        const bizcore::delivery::DeleteResult d = bizcore::delivery::deleteBill(iid);
                        bizcore::StoreOutcome o;
                        o.ok = d.ok;
                        o.message = d.message;
                        return o;
                    });
            } else if (kind < 13) {
                savePurchase(date, someLines(), rt::Decimal(pick(3) * 5));
            } else if (kind < 15) {
                // The opening purchase stays.
                const QList<QStringList> purchases =
                    stored("SELECT IID FROM T_BillIn WHERE IID > (SELECT MIN(IID) FROM T_BillIn) ORDER BY IID");
                if (!purchases.isEmpty() && kind == 13)
                    bizcore::purchase::deletePurchase(purchases.at(pick(int(purchases.size()))).at(0).toLongLong());
                else if (!purchases.isEmpty())
                    removeTicked(QStringLiteral("T_BillIn"), iidsOf(some(purchases, 3)),
                                 [](brix::ShopUnit& u, rt::ReadAhead& a, qint64 iid) {
                                     bizcore::purchase::deleteAhead(u, a, iid);
                                 },
                                 [](qint64 iid) { return bizcore::purchase::deletePurchase(iid); });
            } else if (kind < 20) {
                const bizcore::StockKind& k = *stockKinds[kind < 17 ? 0 : kind < 19 ? 1 : 2];
                QList<L> ls;
                QList<std::pair<QString, QString>> vs;
                stockLines(ls, vs, &k == &bizcore::StockKind::stocktaking() && pick(2) == 0);
                saveStockKept(k, &k == &bizcore::StockKind::loss() ? QStringLiteral("报溢")
                                     : &k == &bizcore::StockKind::transfer()
                                     ? kTo
                                     : QString(),
                              ls, vs);
            } else if (kind < 23) {
                const bizcore::StockKind& k = *stockKinds[pick(3)];
                const QList<QStringList> docs = stored(QStringLiteral("SELECT IID, BillNO FROM %1 ORDER BY IID")
                                                           .arg(k.headTable));
                if (!docs.isEmpty() && kind == 20)
                    bizcore::removeStockDocument(k, docs.at(pick(int(docs.size()))).at(0).toLongLong());
                else if (!docs.isEmpty()) {
                    const QList<QStringList> ticked = some(docs, 3);
                    QHash<qint64, QString> numbers;
                    for (const QStringList& d : ticked)
                        numbers.insert(d.at(0).toLongLong(), d.at(1));
                    removeTicked(
                        k.headTable, iidsOf(ticked),
                        [&](brix::ShopUnit& u, rt::ReadAhead& a, qint64 iid) {
                            bizcore::removeStockDocumentAhead(k, u, a, iid, numbers.value(iid));
                        },
                        [&](qint64 iid) { return bizcore::removeStockDocument(k, iid); });
                }
            } else {
                QString failure;
                bizcore::reorganiseStock(failure);
            }
        }
        if (ends) {
            // The last write may have ended the session: the next statement connects again.
            rows("SELECT 1");
            QVERIFY(endingSessions(false, tables, 0));
        }
        QCOMPARE(stockWrong(), QStringList());
        QCOMPARE(keptWrong(), QStringList());
        QCOMPARE(customersWrong(), QStringList());
        QCOMPARE(suppliersWrong(), QStringList());
        QCOMPARE(stocktest::keptTotalsWrong(), QStringList());
        // Not a stream that did nothing: every kind is stored, a note voided.
        for (const char* table : {"T_Bill", "T_BillIn", "T_BillSy", "T_BillDb", "T_BillPd"})
            QVERIFY2(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt() > 2,
                     table);
        QVERIFY(rows("SELECT COUNT(*) FROM T_Bill WHERE IsCancel = 1").value(0).toInt() > 0);
    }

    // A key of one row (the product's white M) whose lines name a white S
    // and a black l besides, written by each recount: each colour and size
    // gets its row with its own lines, the white M row keeps its own, a
    // line of a colour only moves the row of that colour.
    void aRecountGivesEachColourItsRow_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("f_store") << "f_store";
        QTest::newRow("重算") << "recount";
        QTest::newRow("整理") << "reorganise";
    }
    void aRecountGivesEachColourItsRow()
    {
        QFETCH(QString, by);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Ys, Size) VALUES (4, 'P4', 'T恤', '白', 'M');"
                    "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, Ys, Size, Amount) "
                    "VALUES (1, 'IN1', '2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', '白', 'M', 48), (2, 'IN1', "
                    "'2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', '白', 'S', 25), (3, 'IN1', '2017-11-02 "
                    "09:00:00', 'P4', 'T恤', '产品库', '', '黑', 'L', 2), (4, 'IN1', '2017-11-02 09:00:00', 'P4', "
                    "'T恤', '产品库', '', '', '', 1), (5, 'IN1', '2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', "
                    "'黑', '', 3);"
                    "INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Ys, Size, Amount) VALUES (1, '产品库', 'P4', 'T恤', "
                    "'', '白', 'M', 79), (2, '产品库', 'P4', 'T恤', '', '黑', 'l', 0)"));
        at(QDateTime(QDate(2017, 12, 8), QTime(10, 0)));
        QString failure;
        if (by == u"f_store")
            QVERIFY(f_store(kFrom, QStringLiteral("P4"), QString()) && rt::sqlca().commit() == 0);
        else if (by == u"recount")
            QVERIFY2(bizcore::recountStock({{kFrom, QStringLiteral("P4"), QString()}}, failure), qPrintable(failure));
        else
            QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(storeRows(kFrom, QStringLiteral("P4")), (QStringList{"白|M|49", "黑|l|5", "白|S|25"}));
        QCOMPARE(stockWrong(), QStringList());
        // The new row is journalled as one.
        QCOMPARE(rows("SELECT UploadType FROM T_UploadData WHERE TableName = 't_store' AND DataID = (SELECT IID FROM "
                      "T_Store WHERE Size = 'S')"),
                 QStringList{"insert"});
    }

    // A store without a row of the product gets the rows its lines name,
    // not a row of the product's own colour and size: P4 (its own white S)
    // held in 产品库 as a white S and a black L, P5 (its own grey 40) held
    // nowhere. The save makes them (a set's rebuild), and so does the
    // key's own rebuild from nothing; every row agrees with the documents.
    void aStoreWithoutTheRowGetsTheLinesColours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QStringList>("lines"); // quantity|colour|size
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("made"); // colour|size|amount, lowest first
        QTest::newRow("black L transferred") << "transfer"
                                             << "P4" << QStringList{"1|黑|L"} << kTo << QStringList{"黑|L|1"};
        QTest::newRow("black L and white S transferred")
            << "transfer"
            << "P4" << QStringList{"1|黑|L", "2|白|S"} << kTo << QStringList{"白|S|2", "黑|L|1"};
        // A typed line names no colour: the product's own.
        QTest::newRow("a typed line beside black L")
            << "transfer"
            << "P4" << QStringList{"1|黑|L", "2||"} << kTo << QStringList{"白|S|2", "黑|L|1"};
        QTest::newRow("black L overflowing") << "overflow"
                                             << "P5" << QStringList{"3|黑|L"} << kFrom << QStringList{"黑|L|3"};
        QTest::newRow("black L delivered") << "note"
                                           << "P5" << QStringList{"1|黑|L"} << kFrom << QStringList{"黑|L|-1"};
    }
    void aStoreWithoutTheRowGetsTheLinesColours()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pid);
        QFETCH(QStringList, lines);
        QFETCH(QString, store);
        QFETCH(QStringList, made);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Ys, Size) VALUES (4, 'P4', 'T恤', '白', 'S'), "
                    "(5, 'P5', '帆布鞋', '灰色', '40');"
                    "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, Ys, Size, Amount) "
                    "VALUES (1, 'IN1', '2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', '白', 'S', 10), (2, 'IN1', "
                    "'2017-11-02 09:00:00', 'P4', 'T恤', '产品库', '', '黑', 'L', 10);"
                    "INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Ys, Size, Amount) VALUES (1, '产品库', 'P4', 'T恤', "
                    "'', '白', 'S', 10), (2, '产品库', 'P4', 'T恤', '', '黑', 'L', 10)"));
        at(QDateTime(QDate(2017, 12, 8), QTime(10, 0)));
        QList<stockdoctest::Line> ls;
        QList<std::pair<QString, QString>> variants;
        QList<QStringList> noteLines;
        for (const QString& l : lines) {
            const QStringList f = l.split(u'|');
            ls << stockdoctest::Line{pid, f.at(0)};
            variants << std::pair{f.at(1), f.at(2)};
            noteLines << QStringList{pid, f.at(0), f.at(1), f.at(2)};
        }
        if (kind == u"note")
            QVERIFY(saveNote(QDate(2017, 12, 8), noteLines).iid > 0);
        else if (kind == u"overflow")
            QVERIFY(saveStock(bizcore::StockKind::loss(), QStringLiteral("报溢"), ls, variants));
        else
            QVERIFY(saveStock(bizcore::StockKind::transfer(), kTo, ls, variants));
        QCOMPARE(storeRows(store, pid), made);
        QCOMPARE(stockWrong(), QStringList());
        // The key rebuilt alone from no row.
        QVERIFY(run(QStringLiteral("DELETE FROM T_Store WHERE Ck = '%1' AND PID = '%2'").arg(store, pid)));
        QVERIFY(f_store(store, pid, QString()) && rt::sqlca().commit() == 0);
        QCOMPARE(storeRows(store, pid), made);
        QCOMPARE(stockWrong(), QStringList());
        QCOMPARE(keptWrong(), QStringList());
    }
};

QTEST_MAIN(TestStockOracle)
#include "test_stock_oracle.moc"
