/*
 * Builds a seeded database in a temporary program folder, points the program's globals at it, and
 * turns query results into text that tests can compare. Fixture::setUp() creates the files and
 * connects, seedShop() fills each shop through run(), and a commit makes the rows visible to other
 * connections. From then on tests work through db(), the one shared connection, or open a second
 * one with other(). rows() and shopState() both go through dump(), so two snapshots of unchanged
 * data compare equal as plain strings.
 */
#pragma once

// A chain's database with two shops holding the same codes and numbers:
// shop 1 is the session's, shop 2 must never be seen or changed. Every
// shop-2 row carries "S2" where shop 1's carries "S1", so that a reader that
// strays shows it.

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <QtTest>
#include <memory>

namespace postest {

// The program's own global connection, not one made for the test: what a test leaves uncommitted
// here is in the same transaction the code under test works in.
inline rt::Transaction& db() { return rt::sqlca(); }

// Runs statements with their values; false (and a warning) at the first failure.
inline bool run(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params = {})
{
    // Only -1 counts as failure; any other result passes, so a statement that touches no row is
    // still a success. Nothing is committed or rolled back here: that is left to the caller.
    if (t.execute(sql, params) == -1) {
        qWarning().noquote() << sql << t.sqlErrText();
        return false;
    }
    return true;
}

// One shop's rows: stock, products, a member, a stored sale with two lines,
// its payment, templates, salesmen, dictionary, a cashier, a handover.
inline bool seedShop(rt::Transaction& t, const QString& reg, qint64 base)
{
    // For reg "1" the marker is "S1", so product P1 is named "S1衬衫" in shop 1 and "S2衬衫" in shop
    // 2, while the code P1 is the same in both.
    const QString m = QStringLiteral("S") + reg; // the shop's marker
    const QDateTime day(QDate(2026, 12, 1), QTime(9, 0));
    // Row ids count up from base: with base 100, k(2) is 102, and with base 200 it is 202. The
    // bases must lie further apart than the largest n used, or the shops' ids would meet.
    auto k = [&](int n) { return rt::Value(base + n); };
    // The chain stops at the first insert that fails, leaving the earlier ones pending in the
    // transaction. The dictionary and user rows carry fixed ids, '00990001' and '7', equal in both
    // shops, so for them only RegID tells the shops apart.
    return run(t,
               "INSERT INTO T_Product (IID, RegID, ProductID, ProductName, GG, Unit, Price, InPrice) "
               "VALUES (?, ?, 'P1', ?, 'G', '件', 10, 6), (?, ?, 'P2', ?, 'G', '件', 20, 12)",
               {k(1), reg, m + "衬衫", k(2), reg, m + "裤子"})
        && run(t,
               "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) VALUES "
               "(?, ?, '门店', 'P1', ?, '红', 'M', '', 6, 10, 50), (?, ?, '门店', 'P2', ?, '', '', '', 12, 20, 5), "
               "(?, ?, '仓库', 'P1', ?, '红', 'M', '', 6, 10, 7)",
               {k(1), reg, m + "衬衫", k(2), reg, m + "裤子", k(3), reg, m + "衬衫"})
        && run(t,
               "INSERT INTO T_Customer (IID, RegID, CustID, CustName, Tel, CardMoney, Jf, Zk) "
               "VALUES (?, ?, 'C1', ?, '13800000000', 100, 10, 1)",
               {k(1), reg, m + "会员"})
        && run(t,
               "INSERT INTO T_Bill (IID, RegID, BillNO, ShowNO, NDate, BillDate, CustID, CustName, Ck, BillMoney, "
               "IsPos) VALUES (?, ?, '202612010001', ?, ?, ?, 'C1', ?, '门店', 30, 1)",
               {k(1), reg, m, day, day, m})
        && run(t,
               "INSERT INTO T_BillDetail (IID, RegID, BillNO, ProductID, ProductName, Amount, BackAmount, Price, "
               "SortID, Ys, Size, Ph) VALUES (?, ?, '202612010001', 'P1', ?, 3, 0, 10, 1, '红', 'M', ''), "
               "(?, ?, '202612010001', 'P2', ?, 1, 0, 20, 2, '', '', '')",
               {k(1), reg, m + "衬衫", k(2), reg, m + "裤子"})
        && run(t,
               "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustID, CustName, RcdMan, PayMoney, "
               "Xj, Hyk, PayFlag, IsEndDay) VALUES (?, ?, '202612010001', ?, ?, 'C1', ?, '收银员', 30, 30, 0, 0, 0), "
               "(?, ?, '202612010001X', ?, ?, '0', '中途入款', '收银员', 5, 5, 0, 1, 0)",
               {k(1), reg, day, day, m, k(2), reg, day, day})
        && run(t,
               "INSERT INTO T_Recharge (IID, RegID, NDate, CustID, CustName, CzMoney, RcdMan, IsEndDay, Rem) "
               "VALUES (?, ?, ?, 'C1', ?, 50, '收银员', 0, ?)",
               {k(1), reg, day, m, m})
        && run(t,
               "INSERT INTO T_Cust_Jf (IID, RegID, NDate, CustID, Jf, Rem, RcdName) VALUES (?, ?, ?, 'C1', 4, ?, "
               "'收银员')",
               {k(1), reg, day, m})
        && run(t,
               "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, BillType, DwSyntax, IsDefault) "
               "VALUES (?, ?, ?, '小票', ?, '1')",
               {k(1), reg, m + "小票", m})
        && run(t, "INSERT INTO T_SaleMan (IID, RegID, Code, Name, Ck) VALUES (?, ?, '01', ?, '门店')",
               {k(1), reg, m + "张"})
        && run(t,
               "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES ('00990001', ?, "
               "'0099', '仓库', '0001', ?)",
               {reg, m + "门店"})
        && run(t, "INSERT INTO T_User (IID, RegID, LoginID, UserName, Pwd) VALUES ('7', ?, 'c1', '收银员', ?)",
               {reg, m + "pw"})
        && run(t,
               "INSERT INTO T_UserAccount (IID, RegID, UserID, UserName, NDate, Balance, Zh) "
               "VALUES (?, ?, 'c1', '收银员', ?, 12, ?)",
               {k(1), reg, day, m})
        && run(t,
               "INSERT INTO T_Product_Size (RegID, ProductID, ProductName, Ys, Size, SortID) "
               "VALUES (?, 'P1', ?, '红', 'M', 1)",
               {reg, m});
}

// Holds the folder and the dialogs for one test. setUp() must return true before dbPath() or
// other() is used, and tearDown() ends their validity.
class Fixture {
public:
    bool setUp()
    {
        if (!tmpltest::loadLibraries())
            return false;
        // Made before anything asks for dbPath(), which reads through this pointer.
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_path = folder->path();
        gs_msgtitle = QStringLiteral("送货单管理系统");
        QString error;
        const QString dir = QStringLiteral(TARVO_SOURCE_DIR "/db");
        // The connection is global and may still be open from earlier use; it is closed before the
        // database file under it is removed and built anew.
        if (db().isConnected())
            db().disconnect();
        QFile::remove(dbPath());
        if (!tarvo::test::createDatabase(dbPath(), rt::databaseScripts(dir, false, true), &error, true)) {
            qWarning().noquote() << error;
            return false;
        }
        if (db().connect(tarvo::test::databaseParm(dbPath())) != 0) {
            qWarning().noquote() << db().sqlErrText();
            return false;
        }
        // Both shops are seeded before the single commit, so another connection sees either both
        // or neither. Bases 100 and 200 give ids such as 101 and 201.
        if (!seedShop(db(), QStringLiteral("1"), 100) || !seedShop(db(), QStringLiteral("2"), 200)
            || !run(db(), "INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('1', ''), ('2', '')")
            || db().commit() != 0)
            return false;
        startup::loadLanguageTable();
        startup::makeCaches();
        gv_lang = QStringLiteral("1");
        // Makes shop 1 the session's shop; it has to match the RegID '1' seeded above.
        gv_regid = 1;
        gs_userid = QStringLiteral("c1");
        gs_username = QStringLiteral("收银员");
        gv_year = 2026;
        gv_month = 12;
        return true;
    }
    void tearDown()
    {
        // Disconnects first, as the database path lies inside the folder that is released below.
        // Of the globals only gs_path and gv_regid are cleared; the others keep their values until
        // the next setUp() writes them again.
        db().disconnect();
        dialogs.reset();
        folder.reset();
        gs_path.clear();
        gv_regid = 0;
    }
    QString dbPath() const { return folder->filePath(QStringLiteral("Database/Database.mdb")); }

    // A second connection, as another client sees the database.
    std::unique_ptr<rt::Transaction> other() const
    {
        // The caller owns this connection. It reads the same path as db(), so it must be opened
        // between setUp() and tearDown().
        auto t = std::make_unique<rt::Transaction>();
        t->connect(tarvo::test::databaseParm(dbPath()));
        return t;
    }

    // Declared before dialogs, so that it is destroyed after them, the same order tearDown()
    // follows.
    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

// Every value of every row as text, one row a line; numbers without trailing
// zeros, moments as "yyyy-mm-dd hh:mm:ss", alike on both engines.
inline QString dump(const rt::RowSet& r)
{
    QStringList lines;
    // Rows and columns of a RowSet count from 1, hence the <= in both loops.
    for (int i = 1; i <= r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 1; c <= r.columnCount(); ++c) {
            // Numbers as their value, alike on both engines (2.50 and 2.5; 3 and 3.000000).
            const rt::Value& v = r.value(i, c);
            // Null is tested first and gets its own mark, so it cannot pass for an empty string. A
            // row of null, 2.50 and "a" becomes "<null>|2.5|a".
            cells << (v.isNull()         ? QStringLiteral("<null>")
                          : v.isNumber() ? v.toDecimal().normalized().toString()
                          : v.type() == rt::Type::DateTime
                          ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : v.toString());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// What a query gives on t, as dump() writes it.
inline QString rows(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params = {})
{
    // A query without rows gives an empty string, while a failed one gives "<failed: ...>", so a
    // comparison tells the two apart.
    rt::RowSet r;
    if (t.select(sql, params, r) != 0)
        return QStringLiteral("<failed: %1>").arg(t.sqlErrText());
    return dump(r);
}

// A shop's rows of every table a sale or its failure may touch, as text: a
// change anywhere shows.
inline QString shopState(rt::Transaction& t, const QString& reg)
{
    QString all;
    // Each table's name heads its rows, so a difference can be traced to its table. ORDER BY IID
    // fixes the row order, without which equal data could give different text. A table added here
    // must have both RegID and IID.
    for (const char* table :
         {"T_Bill", "T_BillDetail", "T_BillOutPay", "T_Store", "T_Customer", "T_Cust_Jf", "T_AccountBook"})
        all += QString::fromLatin1(table) + u'\n'
            + rows(t, QStringLiteral("SELECT * FROM %1 WHERE RegID = ? ORDER BY IID").arg(QString::fromLatin1(table)),
                   {reg})
            + u'\n';
    return all;
}

} // namespace postest
