// A shop's save beside another writer of the same stock row on a chain's
// server: the owner's login, outside the shop's lock (a tool, f_store run
// alone), writes a line and moves the row relatively, its transaction open
// while the save starts, and commits while the save waits. The stored figure is
// then what the documents give, or the save is refused with its own text
// where its stock test no longer holds; and a key's first row written by
// both at once is one row.

#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_list.h"
#include "client/startup.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

using rt::Value;
using stockdoctest::kFrom;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// The other login: its writes left open until told, then committed a
// moment later, while the parent's save waits on them. "take": a delivery
// line of amount and the store's row lowered by it; "receipt": a purchase
// line and the key's first stock row.
int otherWriter(const QString& db, const QStringList& a)
{
    rt::Transaction t;
    if (t.connect(db) != 0)
        return 10;
    const QString mode = a.value(0), store = a.value(1), pid = a.value(2), amount = a.value(3);
    const Value date(QDateTime::fromString(a.value(4), Qt::ISODate));
    const Value quantity(*rt::Decimal::parse(amount));
    bool ok = false;
    if (mode == QLatin1String("take"))
        ok = t.execute(QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, "
                                      "Amount, IsCancel, RegID) VALUES (900001, 'OTHER1', ?, ?, ?, ?, '', ?, 0, '1')"),
                       {date, pid, pid, store, quantity})
                == 0
            && t.execute(QStringLiteral("UPDATE T_Store SET Amount = Amount - ? WHERE Ck = ? AND PID = ? AND "
                                        "COALESCE(Ph, '') = '' AND RegID = '1'"),
                         {quantity, store, pid})
                == 0;
    else
        ok = t.execute(QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Ck, Ph, "
                                      "Amount, RegID) VALUES (900001, 'OTHER1', ?, ?, ?, ?, '', ?, '1')"),
                       {date, pid, pid, store, quantity})
                == 0
            && t.execute(QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Amount, RegID) VALUES (900001, "
                                        "?, ?, ?, '', ?, '1')"),
                         {store, pid, pid, quantity})
                == 0;
    if (!ok)
        return 11;
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 12;
    QThread::msleep(800);
    return t.commit() == 0 ? 0 : 13;
}

// Read through the owner, who sees every shop: shop 1's rows.
rt::Transaction* checks = nullptr;

// What the documents give a store's product: every kind of line, each
// with its sign, summed here from the line tables.
// before: only the lines dated before it (a kept figure's).
QString documented(const QString& store, const QString& pid, const QDateTime& before = {})
{
    const QString of = QStringLiteral(" WHERE RegID = '1' AND %1 = ? AND ProductID = ?")
        + (before.isValid() ? QStringLiteral(" AND NDate < ?") : QString());
    auto sum = [&](const char* table, const char* column, const char* more = "") {
        return QStringLiteral("COALESCE((SELECT SUM(Amount) FROM %1%2%3), 0)")
            .arg(QLatin1String(table), of.arg(QLatin1String(column)), QLatin1String(more));
    };
    QList<Value> params;
    for (int i = 0; i < 7; ++i) {
        params << store << pid;
        if (before.isValid())
            params << before;
    }
    return rows(*checks,
                QStringLiteral("SELECT ") + sum("T_BillInDetail", "Ck") + " - "
                    + sum("T_BillDetail", "Ck", " AND COALESCE(IsCancel, 0) = 0") + " + "
                    + sum("T_BillDbDetail", "Drck") + " - " + sum("T_BillDbDetail", "Ck") + " + "
                    + sum("T_BillSyDetail", "Ck") + " + " + sum("T_BillPdDetail", "Ck") + " - "
                    + sum("T_BillWxDetail", "Ck"),
                params)
        .value(0);
}

QString stored(const QString& store, const QString& pid)
{
    return rows(*checks, "SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE RegID = '1' AND Ck = ? AND PID = ?",
                {store, pid})
        .value(0);
}

// Each kept stock figure of the store's product against the lines before
// its date: "" when all agree.
QString keptStockWrong(const QString& store, const QString& pid)
{
    QStringList wrong;
    for (const QString& r :
         rows(*checks,
              "SELECT KeptDate, Amount FROM T_StoreKept WHERE RegID = '1' AND Ck = ? AND PID = ? AND "
              "Ph = '' ORDER BY KeptDate",
              {store, pid})) {
        const QDateTime at = QDateTime::fromString(r.section(u'|', 0, 0), Qt::ISODate);
        const QString want = documented(store, pid, at);
        if (*rt::Decimal::parse(r.section(u'|', 1)) != *rt::Decimal::parse(want))
            wrong
                << QStringLiteral("kept at %1: %2, the lines %3").arg(r.section(u'|', 0, 0), r.section(u'|', 1), want);
    }
    return wrong.join(QStringLiteral("; "));
}

// The customer's totals as its notes give them (count, amount due, paid,
// owed), and each of its kept rows against the notes before its date:
// "" when all agree.
QString customerWrong(const QString& cust)
{
    const QString sums = QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(YsMoney), 0), COALESCE(SUM(PayMoney), 0), COALESCE(SUM(YsMoney), 0) - "
        "COALESCE(SUM(PayMoney), 0) FROM T_Bill WHERE RegID = '1' AND CustID = ? AND COALESCE(IsCancel, 0) = 0");
    auto same = [](const QString& a, const QString& b) {
        const QStringList x = a.split(u'|'), y = b.split(u'|');
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (rt::Decimal::parse(x.at(i)).value_or(rt::Decimal(-999))
                != rt::Decimal::parse(y.at(i)).value_or(rt::Decimal(-998)))
                return false;
        return true;
    };
    QStringList wrong;
    const QString total = rows(*checks, sums, {cust}).value(0);
    const QString stored = rows(*checks,
                                "SELECT COALESCE(SellNum, 0), COALESCE(SellMoney, 0), COALESCE(PayMoney, 0), "
                                "COALESCE(AccMoney, 0) FROM T_Customer WHERE RegID = '1' AND CustID = ?",
                                {cust})
                               .value(0);
    if (!same(stored, total))
        wrong << QStringLiteral("totals %1, the notes %2").arg(stored, total);
    for (const QString& r :
         rows(*checks,
              "SELECT KeptDate, SellNum, SellMoney, PayMoney FROM T_PartnerKept WHERE RegID = '1' AND "
              "Side = 'C' AND Code = ? ORDER BY KeptDate",
              {cust})) {
        const QDateTime at = QDateTime::fromString(r.section(u'|', 0, 0), Qt::ISODate);
        const QString want =
            rows(*checks, sums + QStringLiteral(" AND NDate < ?"), {cust, at}).value(0).section(u'|', 0, 2);
        if (!same(r.section(u'|', 1), want))
            wrong
                << QStringLiteral("kept at %1: %2, the notes %3").arg(r.section(u'|', 0, 0), r.section(u'|', 1), want);
    }
    return wrong.join(QStringLiteral("; "));
}

// 20 of P1 in the first store, bought this month.
const char* kShop = R"SQL(
INSERT INTO T_Product (RegID, IID, ProductID, ProductName, Unit, InPrice, Price) VALUES
  ('1', 1, 'P1', '钢管', '根', 8, 12.5), ('1', 3, 'P3', '角钢二号', '根', 25, 36);
INSERT INTO T_Customer (RegID, IID, CustID, CustName) VALUES ('1', 1, 'C1', '甲');
INSERT INTO T_BillIn (RegID, IID, BillNO, NDate, Ck) VALUES ('1', 1, '2026030001', '2026-03-02 09:00:00', '产品库');
INSERT INTO T_BillInDetail (RegID, IID, BillNO, NDate, Ck, ProductID, ProductName, Ph, Amount) VALUES
  ('1', 1, '2026030001', '2026-03-02 09:00:00', '产品库', 'P1', '钢管', '', 20);
INSERT INTO T_Store (RegID, IID, Ck, PID, PName, Ph, Amount) VALUES ('1', 1, '产品库', 'P1', '钢管', '', 20);
)SQL";

struct Saved {
    bool ok = false;
    QString message;
    qint64 iid = 0;
    QString billNo, showNo;
    std::optional<qint64> stamp;
    qint64 waybill = 0;
};

enum class Kind { Note, Transfer, Loss };

// A document of its kind with one line of the product from the first
// store, dated `back` months before the clock's.
Saved save(Kind kind, const QString& amount, const Saved* was, int back = 0, const QString& pid = QStringLiteral("P1"),
           const QString& ph = QString())
{
    const QDateTime at = rt::now().addMonths(-back);
    if (kind == Kind::Note) {
        auto grid = deliverytest::lines({{pid, QStringLiteral("钢管"), amount, QStringLiteral("2"), ph}});
        bizcore::delivery::BillHead h = deliverytest::head(QStringLiteral("C1"), QStringLiteral("甲"),
                                                           *rt::Decimal::parse(amount) * rt::Decimal(2));
        h.date = at.date();
        if (was) {
            h.isNew = false;
            h.iid = was->iid;
            h.billNo = was->billNo;
            h.showNo = was->showNo;
            h.stamp = was->stamp;
        }
        const bizcore::delivery::SaveResult r = bizcore::delivery::saveBill(h, *grid, {}, at);
        return {r.ok, r.message, r.iid, r.billNo, r.showNo, {}, r.waybillIid};
    }
    const bizcore::StockKind& k = kind == Kind::Transfer ? bizcore::StockKind::transfer() : bizcore::StockKind::loss();
    auto grid = stockdoctest::lines({{pid, amount, ph}}, k.lineLayout);
    bizcore::StockDocument d =
        stockdoctest::transfer(*grid, kFrom, kind == Kind::Transfer ? kTo : QStringLiteral("报损"));
    d.now = at;
    d.sendDate = at.date();
    if (was) {
        d.isNew = false;
        d.iid = was->iid;
        d.billNo = was->billNo;
        d.showNo = was->showNo;
        d.stamp = was->stamp;
    }
    const bizcore::StoreOutcome o = saveStockDocument(k, d);
    return {o.ok, o.message, o.iid, o.billNo, o.showNo, {}};
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestStockBesideWriter : public QObject {
    Q_OBJECT

    chaintest::Chain chain;

    QProcess* other(const QStringList& args)
    {
        return tarvo::test::startChild(this, QStringLiteral("TARVO_BESIDE"),
                                       {QStringLiteral("writer"), chain.db->ownerParm(), args});
    }
    // The other login's writes open; then the save, which the commit
    // meets while it waits.
    template <typename Save> Saved besideOther(const QStringList& args, Save&& saveNow)
    {
        QProcess* p = other(args + QStringList{rt::now().toString(Qt::ISODate)});
        if (!p->waitForReadyRead(60000) || !p->readLine().startsWith("ready")) {
            qWarning() << p->readAllStandardError();
            return {false, QStringLiteral("the other login did not start")};
        }

        p->write("go\n");
        p->waitForBytesWritten(1000);
        QElapsedTimer tm;
        tm.start();
        const Saved s = saveNow();
        // It waited for the other's commit.
        if (tm.elapsed() < 500)
            return {false, QStringLiteral("the save did not meet the other login: %1 ms").arg(tm.elapsed())};
        if (!p->waitForFinished(60000) || p->exitCode() != 0)
            return {false, QStringLiteral("the other login failed: %1").arg(p->exitCode())};
        delete p;
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
    }
    void init()
    {
        QVERIFY(chain.make(kShop));
        if (!chain.db->onServer())
            QSKIP("a file's write lock keeps every other writer out");
        checks = chain.owner.get();
        QVERIFY(chain.as(1));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
        gv_year = 2026;
        gv_month = 3;
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        checks = nullptr;
        gv_regid = 0;
    }

    // 20 of P1 in the first store; the other login takes 19 (an edit: 17,
    // after the stored document's 2) while the save takes 2 (an edit: 4).
    // The note without its stock test, and the loss, store what the
    // documents give; the note's test (option 47) and the transfer's are
    // decided on the 1 left: refused.
    void savedBesideARelativeWriter_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("tested"); // option 47 for a note
        QTest::addColumn<QString>("refusal");
        for (const bool edited : {false, true}) {
            const QString tag = edited ? QStringLiteral(" edited") : QStringLiteral(" new");
            QTest::newRow(qPrintable("送货单" + tag)) << Kind::Note << edited << false << QString();
            QTest::newRow(qPrintable("送货单 option 47" + tag))
                << Kind::Note << edited << true
                << QStringLiteral("【钢管】当前库存为%1，不足本单销售数量！").arg(edited ? 3 : 1);
            QTest::newRow(qPrintable("调拔单" + tag))
                << Kind::Transfer << edited << true
                << QStringLiteral("【钢管】库存为%1，不够进行调拔！").arg(edited ? 3 : 1);
            QTest::newRow(qPrintable("损溢单" + tag)) << Kind::Loss << edited << false << QString();
        }
    }
    void savedBesideARelativeWriter()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, edited);
        QFETCH(bool, tested);
        QFETCH(QString, refusal);
        QVERIFY(checks->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '47'"),
                                {tested ? QStringLiteral("否") : QStringLiteral("是")})
                    != -1
                && checks->commit() == 0);
        QCOMPARE(rows(*checks, "SELECT DISTINCT KeyData FROM T_Sys_Option WHERE IID = '47'"),
                 QStringList{tested ? QStringLiteral("否") : QStringLiteral("是")});
        Saved first;
        if (edited) {
            first = save(kind, QStringLiteral("2"), nullptr);
            QVERIFY2(first.ok, qPrintable(first.message));
            first.stamp = bizcore::DocumentStore::storedStamp(
                kind == Kind::Note ? QStringLiteral("T_Bill")
                                   : (kind == Kind::Transfer ? bizcore::StockKind::transfer().headTable
                                                             : bizcore::StockKind::loss().headTable),
                first.iid);
        }
        const QString before = stored(kFrom, QStringLiteral("P1"));
        const Saved s = besideOther(
            {QStringLiteral("take"), kFrom, QStringLiteral("P1"), edited ? QStringLiteral("17") : QStringLiteral("19")},
            [&] { return save(kind, edited ? QStringLiteral("4") : QStringLiteral("2"), edited ? &first : nullptr); });
        if (refusal.isEmpty()) {
            QVERIFY2(s.ok, qPrintable(s.message));
        } else {
            QVERIFY(!s.ok);
            QCOMPARE(s.message, refusal);
        }
        QCOMPARE(stored(kFrom, QStringLiteral("P1")), documented(kFrom, QStringLiteral("P1")));
        if (kind == Kind::Transfer)
            QCOMPARE(stored(kTo, QStringLiteral("P1")), documented(kTo, QStringLiteral("P1")));
        // The other's change is in: the figure is not the one read before it.
        QVERIFY(stored(kFrom, QStringLiteral("P1")) != before);
    }

    // Every save holds the shop's lock for two round trips, the one that
    // takes it (every read with it) and the commit's: new and edited, dated
    // this month or the one before, of a key with a stock row or without;
    // a delivery note with its courier waybill (option 20) and its stock
    // test (option 47), refused with its text where the stock is short. An
    // edited note of last month has a note of this month after it, whose
    // arrears follow the edited note's. Every stock figure, kept stock
    // figure, customer total and kept customer total then equals what the
    // documents give.
    void savedWithinTwoTripsInsideTheLock_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("back");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("waybill");
        QTest::addColumn<bool>("tested");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        const std::pair<Kind, const char*> kinds[] = {
            {Kind::Note, "送货单"}, {Kind::Transfer, "调拔单"}, {Kind::Loss, "损溢单"}};
        for (const auto& [kind, name] : kinds)
            for (const int back : {0, 1})
                for (const bool edited : {false, true})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1 %2 %3")
                            .arg(QString::fromUtf8(name), edited ? QStringLiteral("edited") : QStringLiteral("new"),
                                 back ? QStringLiteral("last month") : QStringLiteral("this month"))))
                        << kind << edited << back << QStringLiteral("P1") << false << false << QStringLiteral("3")
                        << QString();
        QTest::newRow("损溢单 new, a key without a stock row")
            << Kind::Loss << false << 0 << QStringLiteral("P3") << false << false << QStringLiteral("3") << QString();
        QTest::newRow("损溢单 edited, a key without a stock row")
            << Kind::Loss << true << 0 << QStringLiteral("P3") << false << false << QStringLiteral("3") << QString();
        QTest::newRow("送货单 new last month, a waybill, option 47")
            << Kind::Note << false << 1 << QStringLiteral("P1") << true << true << QStringLiteral("3") << QString();
        QTest::newRow("送货单 edited this month, a waybill, option 47")
            << Kind::Note << true << 0 << QStringLiteral("P1") << true << true << QStringLiteral("3") << QString();
        QTest::newRow("送货单 edited last month, a waybill, option 47")
            << Kind::Note << true << 1 << QStringLiteral("P1") << true << true << QStringLiteral("3") << QString();
        // 17 left after the two notes, the stored note's 2 back: 19 for 25.
        QTest::newRow("送货单 edited last month, option 47, short")
            << Kind::Note << true << 1 << QStringLiteral("P1") << true << true << QStringLiteral("25")
            << QStringLiteral("【钢管】当前库存为19，不足本单销售数量！");
    }
    void savedWithinTwoTripsInsideTheLock()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, edited);
        QFETCH(int, back);
        QFETCH(QString, pid);
        QFETCH(bool, waybill);
        QFETCH(bool, tested);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QVERIFY(checks->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '47'"),
                                {tested ? QStringLiteral("否") : QStringLiteral("是")})
                    != -1
                && checks->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '20'"),
                                   {waybill ? QStringLiteral("是") : QStringLiteral("否")})
                    != -1
                && checks->commit() == 0);
        Saved first, after;
        if (edited) {
            first = save(kind, QStringLiteral("2"), nullptr, back, pid);
            QVERIFY2(first.ok, qPrintable(first.message));
            first.stamp = bizcore::DocumentStore::storedStamp(
                kind == Kind::Note ? QStringLiteral("T_Bill")
                                   : (kind == Kind::Transfer ? bizcore::StockKind::transfer().headTable
                                                             : bizcore::StockKind::loss().headTable),
                first.iid);
            if (kind == Kind::Note && back > 0) {
                after = save(kind, QStringLiteral("1"), nullptr, 0, pid);
                QVERIFY2(after.ok, qPrintable(after.message));
            }
        }
        const QString stockBefore = stored(kFrom, pid);
        rt::sqlengine::takeLockedUnits();
        const Saved s = save(kind, amount, edited ? &first : nullptr, back, pid);
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        if (refusal.isEmpty()) {
            QVERIFY2(s.ok, qPrintable(s.message));
        } else {
            QVERIFY(!s.ok);
            QCOMPARE(s.message, refusal);
            QCOMPARE(stored(kFrom, pid), stockBefore);
        }
        QVERIFY(!units.empty());
        for (const rt::sqlengine::LockedUnit& u : units)
            QVERIFY2(u.trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)").arg(u.trips).arg(u.first)));
        QCOMPARE(stored(kFrom, pid), documented(kFrom, pid));
        QCOMPARE(keptStockWrong(kFrom, pid), QString());
        if (kind == Kind::Transfer) {
            QCOMPARE(stored(kTo, pid), documented(kTo, pid));
            QCOMPARE(keptStockWrong(kTo, pid), QString());
        }
        if (kind != Kind::Note)
            return;
        QCOMPARE(customerWrong(QStringLiteral("C1")), QString());
        const qint64 note = edited ? first.iid : s.iid;
        if (after.ok && s.ok) {
            // The later note's arrears start where the edited note's end.
            const QStringList chain =
                rows(*checks,
                     "SELECT SumArrears FROM T_Bill WHERE IID = ? UNION ALL SELECT PreArrears FROM T_Bill "
                     "WHERE IID = ? UNION ALL SELECT PreArrears + QkMoney - SumArrears FROM T_Bill WHERE IID = ?",
                     {note, after.iid, after.iid});
            QCOMPARE(chain.size(), 3);
            QCOMPARE(*rt::Decimal::parse(chain.at(1)), *rt::Decimal::parse(chain.at(0)));
            QCOMPARE(*rt::Decimal::parse(chain.at(2)), rt::Decimal(0));
        }
        if (waybill && s.ok) {
            // One waybill of the note, under the key the save gave.
            QCOMPARE(rows(*checks, "SELECT IID FROM T_Bill_Exp WHERE SendBillID = ?", {note}),
                     QStringList{QString::number(s.waybill)});
        }
    }

    // An edit that moves its stored copy's stock to other keys (another
    // product, another batch beside the store-level key) holds the lock for
    // the same two trips: the stored keys' rows are locked and planned in
    // the first with the new ones, every write goes with the commit, and
    // each key, old and new, then holds what the documents give.
    void movedWithinTwoTripsInsideTheLock_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("ph");
        QTest::addColumn<QString>("pidTo");
        QTest::addColumn<QString>("phTo");
        QTest::newRow("送货单 P1 to P3") << Kind::Note << "P1"
                                         << ""
                                         << "P3"
                                         << "";
        QTest::newRow("送货单 batch B1 to B2") << Kind::Note << "P1"
                                               << "B1"
                                               << "P1"
                                               << "B2";
        QTest::newRow("损溢单 P1 to P3") << Kind::Loss << "P1"
                                         << ""
                                         << "P3"
                                         << "";
        QTest::newRow("损溢单 batch B1 to B2") << Kind::Loss << "P1"
                                               << "B1"
                                               << "P1"
                                               << "B2";
    }
    void movedWithinTwoTripsInsideTheLock()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, pid);
        QFETCH(QString, ph);
        QFETCH(QString, pidTo);
        QFETCH(QString, phTo);
        Saved first = save(kind, QStringLiteral("2"), nullptr, 0, pid, ph);
        QVERIFY2(first.ok, qPrintable(first.message));
        first.stamp = bizcore::DocumentStore::storedStamp(
            kind == Kind::Note ? QStringLiteral("T_Bill")
                               : (kind == Kind::Transfer ? bizcore::StockKind::transfer().headTable
                                                         : bizcore::StockKind::loss().headTable),
            first.iid);
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        const Saved s = save(kind, QStringLiteral("3"), &first, 0, pidTo, phTo);
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QVERIFY2(s.ok, qPrintable(s.message));
        QCOMPARE(int(units.size()), 1);
        QVERIFY2(units.front().trips <= 2,
                 qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                .arg(units.front().trips)
                                .arg(units.front().first)));
        // The store-level rows hold what the documents give, and every key,
        // a batch's too, what a recount from the lines leaves it.
        const QString rowsOf =
            QStringLiteral("SELECT PID, COALESCE(Ph, ''), Amount FROM T_Store WHERE RegID = '1' ORDER BY PID, Ph");
        const QString keptOf =
            QStringLiteral("SELECT PID, Ph, KeptDate, Amount FROM T_StoreKept WHERE RegID = '1' ORDER BY PID, Ph, "
                           "KeptDate");
        const QStringList rowsSaved = rows(*checks, rowsOf), keptSaved = rows(*checks, keptOf);
        for (const QString& product : QStringList{pid, pidTo}) {
            QCOMPARE(rows(*checks,
                          "SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE RegID = '1' AND Ck = ? AND PID = ? "
                          "AND COALESCE(Ph, '') = ''",
                          {kFrom, product})
                         .value(0),
                     documented(kFrom, product));
            // A batch's recount voids its store-level key's kept rows: that key last.
            for (const QString& batch : QStringList{ph, phTo, QString()})
                QVERIFY(f_store(kFrom, product, batch));
        }
        QCOMPARE(rows(*checks, rowsOf), rowsSaved);
        QCOMPARE(rows(*checks, keptOf), keptSaved);
    }

    // A list's delete of three ticked notes (two of this month and one of
    // the month before, all of one product) and a 作废 take two round trips
    // in all from a fresh connection, both inside the shop's lock, whatever
    // their number: every read in the trip that takes the lock, every write
    // with the commit. The stock, the kept balances and the customer's
    // totals are then what the documents left give.
    // Only this month's notes ticked, the customer's month is kept again
    // from the month before. A transfer list's delete tests the receiving
    // store's stock, read in that trip after the rows are locked.
    void deletedWithinTwoTripsInsideTheLock_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("voided");
        QTest::addColumn<bool>("earlier"); // the earlier month's note ticked too
        QTest::newRow("送货单管理 删除, three ticked") << Kind::Note << false << true;
        QTest::newRow("送货单管理 删除, this month's two") << Kind::Note << false << false;
        QTest::newRow("送货单管理 作废") << Kind::Note << true << true;
        QTest::newRow("调拔管理 删除, three ticked") << Kind::Transfer << false << true;
    }
    void deletedWithinTwoTripsInsideTheLock()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, voided);
        QFETCH(bool, earlier);
        QVERIFY(checks->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '47'")) != -1
                && checks->commit() == 0);
        QList<Saved> notes;
        for (const auto& [amount, back] : {std::pair{"2", 0}, std::pair{"3", 0}, std::pair{"4", 1}}) {
            notes << save(kind, QString::fromLatin1(amount), nullptr, back);
            QVERIFY2(notes.last().ok, qPrintable(notes.last().message));
        }
        // As a process started anew: a connection that has read nothing.
        QVERIFY(chain.as(1));
        rt::sqlengine::forgetPostgresTypes();
        tarvo::test::ScriptedDialogs dialogs;
        startup::loadLanguageTable();
        startup::makeCaches();
        gv_lang = QStringLiteral("1");
        const bool note = kind == Kind::Note;
        rt::WindowRef ref = rt::open(note ? QStringLiteral("w_bill_list") : QStringLiteral("w_bill_db_list"));
        auto* list = ref.as<bizcore::DocumentList>();
        QVERIFY(list);
        QApplication::processEvents();
        // Its period widened to the month before, as its user widens it.
        if (auto* start = list->findChild<rt::DatePicker*>(QStringLiteral("dp_start")); !note && start) {
            start->setDate(rt::now().date().addMonths(-1).addDays(-1));
            list->ue_refresh();
        } else {
            list->rb_all->click();
        }
        QCOMPARE(list->dw_bill->rowCount(), 3);
        for (int r = 1; r <= 3; ++r) {
            if (voided && list->dw_bill->getItem(r, QStringLiteral("iid")).toLong() == notes.at(2).iid)
                list->dw_bill->setRow(r); // the earlier month's note
            else if (!voided
                     && (earlier || list->dw_bill->getItem(r, QStringLiteral("iid")).toLong() != notes.at(2).iid))
                list->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        }
        dialogs.messages().answer(1);
        rt::sqlengine::takeLockedUnits();
        const qint64 before = rt::sqlca().roundTrips();
        voided ? static_cast<w_bill_list*>(list)->ue_cancel() : list->ue_del();
        const qint64 trips = rt::sqlca().roundTrips() - before;
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(dialogs.messages().texts().value(1),
                 voided     ? QStringLiteral("作废成功！")
                     : note ? QStringLiteral("送货单删除成功！")
                            : QStringLiteral("调拔单删除成功！"));
        rt::close(list);
        QApplication::processEvents();
        QCOMPARE(int(units.size()), 1);
        QVERIFY2(units.front().trips <= 2,
                 qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                .arg(units.front().trips)
                                .arg(units.front().first)));
        QVERIFY2(trips <= 2, qPrintable(QStringLiteral("%1 round trips in all").arg(trips)));
        if (!note) {
            QCOMPARE(rows(*checks, "SELECT COUNT(*) FROM T_BillDb WHERE RegID = '1'"), QStringList{"0"});
            for (const QString& store : {QString(kFrom), QString(kTo)}) {
                QCOMPARE(stored(store, QStringLiteral("P1")), documented(store, QStringLiteral("P1")));
                QCOMPARE(keptStockWrong(store, QStringLiteral("P1")), QString());
            }
            QCOMPARE(stocktest::keptBalancesWrong(), QStringList());
            return;
        }
        QCOMPARE(rows(*checks, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1' AND COALESCE(IsCancel, 0) = 0"),
                 QStringList{voided        ? "2"
                                 : earlier ? "0"
                                           : "1"});
        QCOMPARE(stored(kFrom, QStringLiteral("P1")), documented(kFrom, QStringLiteral("P1")));
        QCOMPARE(stocktest::keptBalancesWrong(), QStringList());
        QCOMPARE(stocktest::keptTotalsWrong(), QStringList());
        QCOMPARE(rows(*checks, "SELECT SellNum, SellMoney FROM T_Customer WHERE RegID = '1' AND CustID = 'C1'"),
                 rows(*checks,
                      "SELECT COUNT(*), COALESCE(SUM(YsMoney), 0) FROM T_Bill WHERE RegID = '1' AND CustID = "
                      "'C1' AND COALESCE(IsCancel, 0) = 0"));
    }

    // 送货单管理's 复制 holds the shop's lock for two round trips, its
    // courier waybill (option 20) and all: the copy saved as a new note by
    // the store, without the stock test (option 47) the copy never had.
    // The copy is its source again, and the stock, kept balances and the
    // customer's totals are what the documents give.
    void copiedWithinTwoTripsInsideTheLock_data()
    {
        QTest::addColumn<bool>("waybill");
        QTest::newRow("送货单管理 复制") << false;
        QTest::newRow("送货单管理 复制, a waybill") << true;
    }
    void copiedWithinTwoTripsInsideTheLock()
    {
        QFETCH(bool, waybill);
        QVERIFY(checks->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'")) != -1
                && checks->execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '20'"),
                                   {waybill ? QStringLiteral("是") : QStringLiteral("否")})
                    != -1
                && checks->commit() == 0);
        // 20 in store: the source takes 12, the copy 12 more, untested.
        const Saved source = save(Kind::Note, QStringLiteral("12"), nullptr);
        QVERIFY2(source.ok, qPrintable(source.message));
        tarvo::test::ScriptedDialogs dialogs;
        startup::loadLanguageTable();
        startup::makeCaches();
        gv_lang = QStringLiteral("1");
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_list"));
        auto* list = ref.as<w_bill_list>();
        QVERIFY(list);
        QApplication::processEvents();
        list->rb_all->click();
        QCOMPARE(list->dw_bill->rowCount(), 1);
        list->dw_bill->setRow(1);
        rt::sqlengine::takeLockedUnits();
        list->ue_copy();
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(dialogs.messages().texts(), QStringList());
        rt::close(list);
        QApplication::processEvents();
        QCOMPARE(int(units.size()), 1);
        QVERIFY2(units.front().trips <= 2,
                 qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                .arg(units.front().trips)
                                .arg(units.front().first)));

        const QStringList copies =
            rows(*checks, "SELECT IID, BillNO FROM T_Bill WHERE RegID = '1' AND IID <> ?", {source.iid});
        QCOMPARE(copies.size(), 1);
        const qint64 copy = copies.first().section(u'|', 0, 0).toLongLong();
        const QString copyNo = copies.first().section(u'|', 1);
        const char* head = "SELECT CustID, CustName, Address, LinkMan, Tel, Rem, Ck, BillNum, BillMoney, YsMoney, "
                           "QkMoney FROM T_Bill WHERE IID = ?";
        QCOMPARE(rows(*checks, head, {copy}), rows(*checks, head, {source.iid}));
        const char* lines = "SELECT d.ProductID, d.ProductName, d.Amount, d.Price, d.BillMoney, d.Ck, d.CustID "
                            "FROM T_BillDetail d JOIN T_Bill h ON h.BillNO = d.BillNO AND h.RegID = d.RegID "
                            "WHERE h.IID = ? ORDER BY d.IID";
        QCOMPARE(rows(*checks, lines, {copy}), rows(*checks, lines, {source.iid}));
        QCOMPARE(stored(kFrom, QStringLiteral("P1")), documented(kFrom, QStringLiteral("P1")));
        QCOMPARE(keptStockWrong(kFrom, QStringLiteral("P1")), QString());
        QCOMPARE(customerWrong(QStringLiteral("C1")), QString());
        QCOMPARE(rows(*checks, "SELECT Log FROM T_Sys_Log WHERE Log LIKE ?", {QStringLiteral("复制%")}),
                 QStringList{QStringLiteral("复制生成送货单：") + copyNo});
        QCOMPARE(rows(*checks, "SELECT COUNT(*) FROM T_Bill_Exp WHERE SendBillID = ?", {copy}),
                 QStringList{waybill ? "1" : "0"});
    }

    // A product's first receipt into a store by the save while the other
    // login writes the key's first row: one row, holding both.
    void twoFirstReceiptsLeaveOneRow()
    {
        const Saved s = besideOther({QStringLiteral("receipt"), kFrom, QStringLiteral("P3"), QStringLiteral("5")}, [&] {
            auto grid = stockdoctest::lines({{QStringLiteral("P3"), QStringLiteral("3")}},
                                            bizcore::StockKind::loss().lineLayout);
            bizcore::StockDocument d = stockdoctest::transfer(*grid, kFrom, QStringLiteral("报溢"));
            const bizcore::StoreOutcome o = saveStockDocument(bizcore::StockKind::loss(), d);
            return Saved{o.ok, o.message};
        });
        QVERIFY2(s.ok, qPrintable(s.message));
        QCOMPARE(rows(*checks, "SELECT COUNT(*), SUM(Amount) FROM T_Store WHERE RegID = '1' AND Ck = ? AND PID = 'P3'",
                      {kFrom}),
                 QStringList{"1|8"});
        QCOMPARE(documented(kFrom, QStringLiteral("P3")), QStringLiteral("8"));
    }
};

int main(int argc, char** argv)
{
    if (const std::optional<tarvo::test::ChildCall> c = tarvo::test::childCall(QStringLiteral("TARVO_BESIDE"))) {
        QCoreApplication app(argc, argv);
        return otherWriter(c->db, c->args);
    }
    QApplication app(argc, argv);
    TestStockBesideWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_stock_beside_writer.moc"
