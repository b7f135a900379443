// Every call of the shop data service as a shop's own login (on the server
// held to its rows by row-level security): none is refused, the sale's
// save included, and what one shop writes the other never sees.

#include "business/delivery/w_bill_list.h"
#include "pos/service/demo_sales.h"
#include "runtime/sql/chain_server.h"
#include "runtime/ui/datawindow.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/chain_database.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>

extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);

using namespace postest;
using rt::Decimal;

class TestShopLogin : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(tmpltest::loadLibraries());
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        gs_path = folder->path();
        QString why;
        chainDb = std::make_unique<tarvo::test::ChainDatabase>();
        QVERIFY2(chainDb->create(true, &why), qPrintable(why));
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5)));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("admin");
    }
    void cleanup()
    {
        db().disconnect();
        clock.reset();
        chainDb.reset();
        folder.reset();
        gv_regid = 0;
    }

    void everyCallRunsAsTheShop_data();
    void everyCallRunsAsTheShop();
    void demoSales();
    void everyIndexLeadsWithTheShop();
    void keysAheadOfTheCounter();
    void aKeyStillTakenSaysSo();
    void keysRunOutSaysSo();

private:
    // Connects sqlca as the shop's own login, its session as the till's.
    void signIn(const QString& shop)
    {
        if (db().isConnected())
            db().disconnect();
        gv_regid = shop.toInt();
        QCOMPARE(db().connect(chainDb->shopParm(shop)), 0);
        startup::makeCaches();
    }
    pos::SaleOutcome sell(const QString& store)
    {
        auto lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}}});
        pos::Sale s = postest::sale(*lines, Decimal(59), Decimal(59));
        s.ck = store;
        return pos::ShopDataService().saveSale(s);
    }

    std::unique_ptr<tarvo::test::ChainDatabase> chainDb;
    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<rt::FixedClock> clock;
};

void TestShopLogin::everyCallRunsAsTheShop_data()
{
    QTest::addColumn<bool>("farKeys"); // every counter of both shops started past 2^31
    QTest::newRow("keys as made") << false;
    QTest::newRow("keys past 32 bits") << true;
}

void TestShopLogin::everyCallRunsAsTheShop()
{
    QFETCH(bool, farKeys);
    constexpr qint64 far = (qint64(1) << 31) + 1000;
    if (farKeys) {
        if (!chainDb->onServer())
            QSKIP("the key counters are a server's");
        rt::Transaction owner;
        QCOMPARE(owner.connect(chainDb->ownerParm()), 0);
        QVERIFY(run(owner,
                    "INSERT INTO rt_shop_keys (regid, tablename, nextkey) SELECT s.regid, c.table_name, ? FROM "
                    "T_ShopLogin s, information_schema.columns c WHERE s.RegID IN ('1', '2') AND c.table_schema = "
                    "'public' AND c.column_name = 'iid' AND c.data_type = 'bigint' ON CONFLICT (regid, tablename) "
                    "DO UPDATE SET nextkey = EXCLUDED.nextkey",
                    {far}));
        QCOMPARE(owner.commit(), 0);
    }
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0)), to(QDate(2026, 12, 31), QTime(23, 59, 59));
    QString billOfShop1;
    for (const QString& shop : {QStringLiteral("1"), QStringLiteral("2")}) {
        gv_regid = shop.toInt();
        if (db().isConnected())
            db().disconnect();
        QCOMPARE(db().connect(chainDb->shopParm(shop)), 0);
        startup::makeCaches();
        const QString store = shop == QStringLiteral("1") ? QStringLiteral("一店门市") : QStringLiteral("二店门市");
        const pos::ShopDataService s;
        const QList<std::pair<const char*, pos::Rows>> reads{
            {"stock", s.stock(store)},
            {"stock of products", s.stock(store, {QStringLiteral("1001")})},
            {"member", s.memberByCard(QStringLiteral("V0001"))},
            {"points", s.memberPoints(QStringLiteral("V0001"))},
            {"top-ups", s.memberTopUps(QStringLiteral("V0001"))},
            {"recent sales", s.recentSales(store)},
            {"templates", s.templates(QStringLiteral("小票"))},
            {"template layout", s.templateLayout(1)},
            {"drawer", s.drawerTotals(gs_username)},
            {"open takings", s.openTakings(gs_username)},
            {"cash movements", s.cashMovements(from, to, 0)},
            {"last handover", s.lastHandover(gs_userid)},
            {"handovers", s.handovers(from, to, QString())},
            {"handover takings", s.handoverTakings(from)},
            {"salesmen", s.salesmen()},
            {"dictionary", s.dictionary()},
            {"user stores", s.userStores(gs_userid)},
            {"sizes", s.productSizes()},
        };
        for (const auto& [name, r] : reads)
            QVERIFY2(r.ok, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), r.error)));
        QVERIFY(reads[0].second.count() > 0);
        QCOMPARE(reads[2].second.count(), 1);
        // The other shop's store is nobody's here.
        QCOMPARE(s.stock(shop == QStringLiteral("1") ? QStringLiteral("二店门市") : QStringLiteral("一店门市")).count(),
                 0);

        QString why;
        QVERIFY2(s.postAccount({rt::now(), store, QStringLiteral("现金"), QStringLiteral("收入"),
                                QStringLiteral("销售"), QStringLiteral("X"), QStringLiteral("0"),
                                QStringLiteral("零售"), QStringLiteral("现金"), Decimal(1), QString(), gs_username},
                               &why),
                 qPrintable(why));
        QVERIFY(s.checkCashierPassword(QStringLiteral("not it"), &why) != pos::PasswordCheck::Failed);

        auto lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(10), "", "", Decimal(1), {}}});
        pos::Sale sale = postest::sale(*lines, Decimal(10), Decimal(10));
        sale.ck = store;
        sale.cardno = QStringLiteral("V0001");
        const pos::SaleOutcome o = s.saveSale(sale);
        QVERIFY2(o.ok, qPrintable(o.step + QStringLiteral(": ") + o.message));
        QVERIFY2(s.sale(o.billNo).found(), qPrintable(o.billNo));
        if (shop == QStringLiteral("1"))
            billOfShop1 = o.billNo;
        else
            // Equal numbers in both shops, each its own sale.
            QCOMPARE(o.billNo, billOfShop1);
        QCOMPARE(s.sale(o.billNo).count(), 1);
        QVERIFY(s.tillSales(store).found());
        QVERIFY(s.markSalePrinted(o.billNo, &why));

        // A line of it taken back: the return names the line by its key.
        const pos::Rows sold = s.soldLinesOfSale(o.billNo);
        QVERIFY2(sold.found(), qPrintable(sold.error));
        const qint64 line = sold.first(QStringLiteral("IID")).toLong();
        QVERIFY(!farKeys || line >= far);
        auto back =
            tillLines({{"1003", "保温杯", Decimal(-1), Decimal(10), "", "", Decimal(0), QString::number(line)}});
        pos::Sale returned = postest::sale(*back, Decimal(-10), Decimal(-10));
        returned.ck = store;
        const pos::SaleOutcome r = s.saveSale(returned);
        QVERIFY2(r.ok, qPrintable(r.step + QStringLiteral(": ") + r.message));
        QVERIFY(!farKeys || r.iid >= far);
        QCOMPARE(s.soldLine(line).first(QStringLiteral("IID")).toLong(), line);
        QCOMPARE(s.soldLinesOfSale(o.billNo).first(QStringLiteral("Amount")).toDecimal(), Decimal(0));

        // A daily entry stored, changed and taken away again.
        qint64 entry = 0;
        pos::DailyEntry e{0,  1,          rt::now(), QStringLiteral("房租"), QStringLiteral("现金"), store, gs_username,
                          {}, Decimal(3), rt::now()};
        QVERIFY2(s.saveDailyEntry(e, &entry, &why), qPrintable(why));
        QVERIFY(!farKeys || entry >= far);
        e.iid = entry;
        e.money = Decimal(4);
        QVERIFY2(s.saveDailyEntry(e, &entry, &why), qPrintable(why));
        QCOMPARE(s.dailyEntry(entry).first(QStringLiteral("Money")).toDecimal(), Decimal(4));
        QVERIFY2(s.deleteDailyEntry(entry, &why), qPrintable(why));
        QVERIFY(s.dailyEntry(entry).ok && !s.dailyEntry(entry).found());
    }
    // Shop 2 deletes its sale where the desk deletes a till sale, on its
    // delivery list; shop 1's of the same number stays.
    {
        tarvo::test::ScriptedDialogs dialogs;
        startup::loadLanguageTable();
        gv_year = 2026;
        gv_month = 12;
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_list"));
        w_bill_list* list = ref.as<w_bill_list>();
        QVERIFY(list);
        QApplication::processEvents();
        int row = 0;
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            if (list->dw_bill->getItemString(r, QStringLiteral("billno")) == billOfShop1)
                row = r;
        QVERIFY(row > 0);
        list->dw_bill->setItem(row, QStringLiteral("checkit"), 1);
        dialogs.messages().answer(1);
        list->ue_del();
        QCOMPARE(dialogs.messages().texts(), (QStringList{"您确定要删除当前送货单吗？", "送货单删除成功！"}));
        rt::close(list);
        QApplication::processEvents();
        QVERIFY(!pos::ShopDataService().sale(billOfShop1).found());
    }
    gv_regid = 1;
    db().disconnect();
    QCOMPARE(db().connect(chainDb->shopParm(QStringLiteral("1"))), 0);
    QVERIFY(pos::ShopDataService().sale(billOfShop1).found());
}

// The chain demo's sales: each shop's four, whole, its stock lowered by them
// (and by the parts of shop 1's repairs).
void TestShopLogin::demoSales()
{
    QCOMPARE(db().connect(chainDb->ownerParm()), 0);
    auto units = [](rt::Transaction& t) {
        QList<rt::Value> r;
        t.selectInto(QStringLiteral("SELECT (SELECT SUM(Amount) FROM T_Store WHERE RegID = '1'), "
                                    "(SELECT SUM(Amount) FROM T_Store WHERE RegID = '2')"),
                     {}, r);
        return std::pair{r.value(0).toDecimal(), r.value(1).toDecimal()};
    };
    const auto before = units(db());
    QCOMPARE(db().commit(), 0);
    db().disconnect();
    // As the console makes them: each shop as its own login.
    for (const char* shop : {"1", "2"}) {
        char why[2048] = {0};
        QVERIFY2(tarvo_console_chain_demo_sales(chainDb->shopParm(QString::fromLatin1(shop)).toUtf8().constData(), shop,
                                                why, int(sizeof why)),
                 why);
    }
    QCOMPARE(gv_regid, 0);
    auto t = std::make_unique<rt::Transaction>();
    QCOMPARE(t->connect(chainDb->ownerParm()), 0);
    QCOMPARE(rows(*t,
                  "SELECT b.RegID, COUNT(*), SUM(CASE WHEN p.BillNO IS NULL THEN 1 ELSE 0 END), "
                  "SUM(CASE WHEN b.QkMoney > 0 THEN 1 ELSE 0 END) FROM T_Bill b LEFT JOIN T_BillOutPay p "
                  "ON p.RegID = b.RegID AND p.BillNO = b.BillNO WHERE b.IsPos = 1 GROUP BY b.RegID ORDER BY b.RegID"),
             QStringLiteral("1|4|0|1\n2|4|0|1"));
    const auto after = units(*t);
    // Shop 1's repair desk used two parts on its processed demo orders and
    // three on the repair editor's.
    QCOMPARE(before.first - after.first, Decimal(11));
    QCOMPARE(before.second - after.second, Decimal(6));
}

// A shop's lookups by number, code or serial stay within its own rows of an
// index, and its codes and keys repeat per shop only: every index leads with
// the shop, on a server the primary keys too. Looked at after a client with
// every library connected as the owner, so the indexes the libraries add are
// there too.
void TestShopLogin::everyIndexLeadsWithTheShop()
{
    rt::Transaction owner;
    QCOMPARE(owner.connect(chainDb->ownerParm()), 0);
    const QString strays = chainDb->onServer()
        ? rows(owner,
               "SELECT t.relname || ': ' || pg_get_indexdef(i.oid) FROM pg_index x JOIN pg_class i ON i.oid = "
               "x.indexrelid JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
               "WHERE n.nspname = 'public' AND lower(pg_get_indexdef(i.oid, 1, false)) <> 'regid' "
               // the office's order of every shop's notes leads with the shops' order
               "AND i.relname <> 'ix_office_bill_order' ORDER BY 1")
        : rows(owner,
               "SELECT m.tbl_name || ': ' || m.name FROM sqlite_master m WHERE m.type = 'index' AND NOT EXISTS "
               "(SELECT 1 FROM pragma_index_info(m.name) p WHERE p.seqno = 0 AND lower(p.name) = 'regid') "
               "ORDER BY 1");
    QVERIFY2(strays.isEmpty(), qPrintable(strays));
}

// Shop 2's own login writes rows under keys its counters have not given
// yet, one every 7 keys over 20,000 of each table of a sale, as a modified
// client can: shop 1's sale takes its own counters' keys, untouched by them;
// shop 2's own sale that meets one is stored on its retry, past them all.
void TestShopLogin::keysAheadOfTheCounter()
{
    if (!chainDb->onServer())
        QSKIP("the key counters are a server's");
    rt::Transaction modified;
    QCOMPARE(modified.connect(chainDb->shopParm(QStringLiteral("2"))), 0);
    const QStringList sale{"T_Bill", "T_BillDetail", "T_BillOutPay"};
    for (const QString& table : sale)
        QVERIFY(run(modified,
                    QStringLiteral("INSERT INTO %1 (IID, RegID) SELECT k + 7 * g, '2' FROM (SELECT rt_next_key('%1') "
                                   "+ 1 AS k) n, generate_series(0, 2857) g")
                        .arg(table)));
    QCOMPARE(modified.commit(), 0);
    auto keysOf = [&](const QString& shop, const QString& billNo) {
        QStringList keys;
        for (const QString& table : sale)
            keys << rows(db(), QStringLiteral("SELECT MIN(IID) FROM %1 WHERE RegID = ? AND BillNO = ?").arg(table),
                         {shop, billNo});
        return keys;
    };
    auto highest = [&](const QString& shop) {
        QStringList keys;
        for (const QString& table : sale)
            keys << rows(db(), QStringLiteral("SELECT MAX(IID) FROM %1 WHERE RegID = ?").arg(table), {shop});
        return keys;
    };

    signIn(QStringLiteral("1"));
    QStringList next;
    for (const QString& table : sale) {
        rt::Transaction peek;
        QCOMPARE(peek.connect(chainDb->ownerParm()), 0);
        // A counter the shop has not used yet starts above its highest key.
        next << rows(peek,
                     QStringLiteral("SELECT COALESCE((SELECT nextkey FROM rt_shop_keys WHERE regid = '1' AND "
                                    "tablename = ?), (SELECT COALESCE(MAX(IID), 0) + 1 FROM %1 WHERE RegID = '1'))")
                         .arg(table),
                     {table.toLower()});
    }
    const pos::SaleOutcome one = sell(QStringLiteral("一店门市"));
    QVERIFY2(one.ok, qPrintable(one.step + QStringLiteral(": ") + one.message));
    QCOMPARE(keysOf(QStringLiteral("1"), one.billNo), next);

    // A sale of 30 lines, as the tills sell: its line keys always meet planted ones.
    {
        rt::Transaction owner;
        QCOMPARE(owner.connect(chainDb->ownerParm()), 0);
        QVERIFY(run(owner, "UPDATE T_Store SET Amount = 1000 WHERE RegID = '2' AND PID = '1003'"));
        QCOMPARE(owner.commit(), 0);
    }
    signIn(QStringLiteral("2"));
    const QStringList planted = highest(QStringLiteral("2"));
    QList<postest::Line> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append({"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}});
    auto lines = tillLines(thirty);
    pos::Sale s = postest::sale(*lines, Decimal(30 * 59), Decimal(30 * 59));
    s.ck = QStringLiteral("二店门市");
    const pos::SaleOutcome two = pos::ShopDataService().saveSale(s);
    QVERIFY2(two.ok, qPrintable(two.step + QStringLiteral(": ") + two.message));
    const QStringList fresh = keysOf(QStringLiteral("2"), two.billNo);
    for (int i = 0; i < sale.size(); ++i)
        QVERIFY2(fresh.value(i).toLongLong() > planted.value(i).toLongLong(),
                 qPrintable(fresh.join(u',') + u'/' + planted.join(u',')));
    QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill WHERE BillNO = ?", {two.billNo}), QStringLiteral("1"));
}

// A save that meets its shop's own key again on its retry (another session
// of the shop writes a row under every key the save is given, before it)
// fails saying so, not blaming the network, and stores nothing.
void TestShopLogin::aKeyStillTakenSaysSo()
{
    if (!chainDb->onServer())
        QSKIP("the key counters are a server's");
    rt::Transaction owner;
    QCOMPARE(owner.connect(chainDb->ownerParm()), 0);
    QCOMPARE(owner.executeScript(QStringLiteral(
                 "CREATE FUNCTION key_twin() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN "
                 "IF pg_trigger_depth() = 1 AND NEW.regid = '1' THEN "
                 "INSERT INTO t_bill (iid, regid, billno) VALUES (NEW.iid, NEW.regid, 'TWIN-' || NEW.iid); END IF; "
                 "RETURN NEW; END $$; "
                 "CREATE TRIGGER t_bill_twin BEFORE INSERT ON t_bill FOR EACH ROW EXECUTE FUNCTION key_twin()")),
             0);
    QCOMPARE(owner.commit(), 0);
    signIn(QStringLiteral("1"));
    const QString before = rows(db(), "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
    const pos::SaleOutcome o = sell(QStringLiteral("一店门市"));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.startsWith(QStringLiteral("数据保存失败：分给这次保存的记录号已被本店自己的记录占用")),
             qPrintable(o.message));
    QVERIFY2(!o.message.contains(QStringLiteral("网络")), qPrintable(o.message));
    QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), before);
}

// A sale of a shop whose counter of its notes has reached the ceiling of a
// shop's keys fails saying that its keys ran out, not blaming the network,
// and stores nothing.
void TestShopLogin::keysRunOutSaysSo()
{
    if (!chainDb->onServer())
        QSKIP("the key counters are a server's");
    rt::Transaction owner;
    QCOMPARE(owner.connect(chainDb->ownerParm()), 0);
    QVERIFY(run(owner,
                "INSERT INTO rt_shop_keys (regid, tablename, nextkey) VALUES ('1', 't_bill', ?) "
                "ON CONFLICT (regid, tablename) DO UPDATE SET nextkey = EXCLUDED.nextkey",
                {rt::kChainKeyCeiling}));
    QCOMPARE(owner.commit(), 0);
    signIn(QStringLiteral("1"));
    const QString before = rows(db(), "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'");
    const pos::SaleOutcome o = sell(QStringLiteral("一店门市"));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.startsWith(QStringLiteral("数据保存失败：本门店的记录号已用完")), qPrintable(o.message));
    QVERIFY2(!o.message.contains(QStringLiteral("网络")), qPrintable(o.message));
    QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'"), before);
}

QTEST_MAIN(TestShopLogin)
#include "test_shop_login.moc"
