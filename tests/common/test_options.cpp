/*
 * Tests the common functions for program options, user rights, the log, the clock and the current
 * user against a fresh database for each test. Tests seed rows through the shared transaction
 * rt::sqlca(), set globals such as gs_userid and gs_username, call a function and then read its
 * result or the tables. Whether work was really committed is judged over a second connection,
 * since the first one also sees its own open changes. Scripted dialogs record the messages, so a
 * test can demand silence or one exact message. The last tests reach the same functions by name,
 * which needs the library loaded beforehand.
 */
#include "common/options.h"

#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/core/clock.h"
#include "runtime/core/functionhook.h"
#include "runtime/dw/expression.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>
#include <memory>

using rt::Value;

namespace {

using Rows = QList<QStringList>;

// Month, day, hour and minute make zero-padding visible: as a log IID this is 20170305091530.
const QDateTime kMoment(QDate(2017, 3, 5), QTime(9, 15, 30));

// A layout expression sees no rows here; it only reaches global functions.
class NoRows : public rt::ExpressionContext {
public:
    int columnNumber(const QString&) const override { return 0; }
    int columnCount() const override { return 0; }
    // The layout test evaluates row 1, so one row is reported although each item is null.
    int rowCount() const override { return 1; }
    Value item(int, int) const override { return Value(); }
};

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void optionLookup_data();
    void optionLookup();
    void optionFailedQueryGivesEmpty_data();
    void optionFailedQueryGivesEmpty();
    void optionChangeCountsAtNextCall();

    void right_data();
    void right();
    void adminSendsNoQuery();
    void rightFailedQueryDenies();

    void logRow_data();
    void logRow();
    void logsInOneSecond_data();
    void logsInOneSecond();
    void queuedLogRowTakesItsSecond_data();
    void queuedLogRowTakesItsSecond();
    void logCutAtTheColumn_data();
    void logCutAtTheColumn();
    void optionsInOneQuery();
    void logSettlesCallerWork();
    void logInUnitOfWork_data();
    void logInUnitOfWork();
    void refusedLog_data();
    void refusedLog();

    void getdate_data();
    void getdate();
    void getuser();

    void callByName_data();
    void callByName();
    void layoutExpression();

private:
    // Needs m_folder, so it works only between init and cleanup.
    QString dbPath() const { return m_folder->filePath(QStringLiteral("Database/Database.mdb")); }
    void exec(const QString& sql, const QList<Value>& params = {});
    // Counted on a second connection: only committed rows.
    qint64 committedCount(const QString& sql, const QList<Value>& params = {}) const;
    // Reads over the shared transaction and so sees uncommitted changes too, unlike
    // committedCount.
    Value scalar(const QString& sql, const QList<Value>& params = {}) const;
    void refuseLogRows();

    // The database file lies in this folder, so cleanup disconnects before it lets the folder go.
    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> m_dialogs;
};

void TestOptions::initTestCase()
{
    // The tests by name look functions up in the registry and the layout compiler does the same,
    // so a failed load is reported here once, with its reason.
    const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
}

// Runs before each test and each data row, so no row sees the tables, globals or messages another
// one left behind.
void TestOptions::init()
{
    m_folder = std::make_unique<tarvo::test::ProgramFolder>();
    QVERIFY(tarvo::test::freshDatabase(dbPath()));
    m_dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
    gs_userid = QStringLiteral("u1");
    gs_username = QStringLiteral("张三");
    gs_msgtitle = QStringLiteral("送货单管理系统");
    // Three kinds of stored value: text with outer spaces that must survive, NULL, and empty text.
    exec(QStringLiteral("INSERT INTO T_Sys_Option (IID, KeyName, KeyData) VALUES ('901', '测试选项', ' 值 a '), "
                        "('902', '空值选项', NULL), ('903', '空串选项', '')"));
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '深圳市南山区' WHERE KeyName = '公司地址'"));
    // Without this commit the seeded rows would still be open work, and a test that rolls back,
    // such as refusedLog, would lose them.
    QCOMPARE(rt::sqlca().commit(), 0);
}

void TestOptions::cleanup()
{
    // Tests that have already disconnected pass through here as well. The connection is closed
    // before the folder with its database is released.
    rt::sqlca().disconnect();
    m_dialogs.reset();
    m_folder.reset();
}

void TestOptions::exec(const QString& sql, const QList<Value>& params)
{
    // A failed check in a helper returns only from the helper; the test goes on, already marked as
    // failed. Nothing is committed here, so callers decide when their changes become final.
    QVERIFY2(rt::sqlca().execute(sql, params) == 0, qPrintable(rt::sqlca().sqlErrText()));
}

qint64 TestOptions::committedCount(const QString& sql, const QList<Value>& params) const
{
    // Opens its own connection for each count. Any failure gives -1, which no expected count
    // equals, so a broken connection cannot pass for an empty table.
    rt::Transaction other;
    if (other.connect(tarvo::test::databaseParm(dbPath())) != 0)
        return -1;
    QList<Value> row;
    if (other.selectInto(sql, params, row) != 0)
        return -1;
    return row.value(0).toLong();
}

Value TestOptions::scalar(const QString& sql, const QList<Value>& params) const
{
    QList<Value> row;
    // The status is not looked at: with no row, value(0) gives a default Value, which reads as
    // null.
    rt::sqlca().selectInto(sql, params, row);
    return row.value(0);
}

void TestOptions::refuseLogRows()
{
    // Has the database itself refuse log inserts, with a text the test can find again in the
    // message. The commit makes the refusal permanent, so the rollback that follows a refused row
    // does not lift it.
    QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "tr_refuse_log", "BEFORE INSERT ON T_Sys_Log", "日志不能写入"));
    QCOMPARE(rt::sqlca().commit(), 0);
}

// ---------------------------------------------------------------- options

void TestOptions::optionLookup_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<Value>("arg");
    QTest::addColumn<QString>("result");
    auto row = [](const char* tag, const char* fn, Value arg, const char* result) {
        QTest::newRow(tag) << QString::fromLatin1(fn) << arg << QString::fromUtf8(result);
    };
    row("seeded number", "f_getoption", Value("47"), "是");
    row("second name", "f_getcs", Value("47"), "是");
    row("kept as stored", "f_getoption", Value("901"), " 值 a ");
    // f_getoption and f_getcs search by number, f_getkey by name. Option 901 and 测试选项 are the same
    // row, so both ways must give the same text.
    row("by name, as stored", "f_getkey", Value("测试选项"), " 值 a ");
    row("seeded name", "f_getkey", Value("公司地址"), "深圳市南山区");
    row("null value by number", "f_getoption", Value("902"), "");
    row("null value, second name", "f_getcs", Value("902"), "");
    row("null value by name", "f_getkey", Value("空值选项"), "");
    row("empty value", "f_getoption", Value("903"), "");
    row("missing number", "f_getoption", Value("999"), "");
    row("empty number", "f_getoption", Value(""), "");
    row("null number", "f_getcs", Value(), "");
    row("missing name", "f_getkey", Value("无此选项"), "");
    // The keys are not interchangeable: the name of option 901 finds nothing as a number, and its
    // number nothing as a name.
    row("a name is no number", "f_getoption", Value("测试选项"), "");
    row("a number is no name", "f_getkey", Value("901"), "");
    // Option 47 exists, but the key is compared as given, with its leading space.
    row("no trimming of the key", "f_getoption", Value(" 47"), "");
}

void TestOptions::optionLookup()
{
    QFETCH(QString, function);
    QFETCH(Value, arg);
    QFETCH(QString, result);
    QString got;
    if (function == "f_getoption")
        got = f_getoption(arg);
    else if (function == "f_getcs")
        got = f_getcs(arg);
    else
        got = f_getkey(arg);
    QCOMPARE(got, result);
    // Qt compares a null string and an empty one as equal, so the comparison above cannot tell
    // them apart. Callers get an empty string, never a null one, in each of these rows.
    QVERIFY(!got.isNull());
    QVERIFY(m_dialogs->messages().shown().isEmpty());
}

void TestOptions::optionFailedQueryGivesEmpty_data()
{
    QTest::addColumn<bool>("disconnect");
    QTest::newRow("table gone") << false;
    QTest::newRow("not connected") << true;
}

void TestOptions::optionFailedQueryGivesEmpty()
{
    // Two ways for the query to fail: a table that is gone, or no connection at all. Both must
    // look to the caller like a missing option, without a message.
    QFETCH(bool, disconnect);
    if (disconnect) {
        rt::sqlca().disconnect();
    } else {
        exec(QStringLiteral("DROP TABLE T_Sys_Option"));
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    QCOMPARE(f_getoption(Value("47")), QString(""));
    QCOMPARE(f_getcs(Value("47")), QString(""));
    QCOMPARE(f_getkey(Value("公司地址")), QString(""));
    QVERIFY(!f_getkey(Value("公司地址")).isNull());
    QVERIFY(m_dialogs->messages().shown().isEmpty());
}

void TestOptions::optionChangeCountsAtNextCall()
{
    QCOMPARE(f_getoption(Value("42")), QString("是"));
    // The value has been read once before it changes, so a copy kept from the first call would
    // give 是 again.
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    QCOMPARE(rt::sqlca().commit(), 0);
    QCOMPARE(f_getoption(Value("42")), QString("否"));
    // Left uncommitted on purpose of the check below: the lookup has to see the caller's open
    // change, here a NULL that reads as empty text.
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = NULL WHERE IID = '42'"));
    QCOMPARE(f_getcs(Value("42")), QString(""));
}

// ---------------------------------------------------------------- rights

void TestOptions::right_data()
{
    QTest::addColumn<QString>("userid");
    QTest::addColumn<Rows>("rights"); // LoginID, RightID
    QTest::addColumn<Value>("code");
    QTest::addColumn<int>("result");
    // The user admin has every right asked for here, even with an unlisted, empty or null code and
    // no row in the table.
    QTest::newRow("admin, unlisted code") << "admin" << Rows{} << Value("999999") << 1;
    QTest::newRow("admin, empty code") << "admin" << Rows{} << Value("") << 1;
    QTest::newRow("admin, null code") << "admin" << Rows{} << Value() << 1;
    QTest::newRow("user with the row") << "u1" << Rows{{"u1", "100203"}} << Value("100203") << 1;
    // Duplicate rows still give 1: the result says whether the right exists, not how many rows
    // grant it.
    QTest::newRow("user with two rows") << "u1" << Rows{{"u1", "100203"}, {"u1", "100203"}} << Value("100203") << 1;
    QTest::newRow("user without rows") << "u1" << Rows{} << Value("100203") << 0;
    QTest::newRow("another right") << "u1" << Rows{{"u1", "100202"}} << Value("100203") << 0;
    QTest::newRow("another user's row") << "u1" << Rows{{"u2", "100203"}} << Value("100203") << 0;
    QTest::newRow("null code") << "u1" << Rows{{"u1", "100203"}} << Value() << 0;
    // The name is compared with its case: Admin is an ordinary user and needs a row, as the next
    // case shows for ADMIN.
    QTest::newRow("admin in other letters, no row") << "Admin" << Rows{} << Value("100203") << 0;
    QTest::newRow("admin in other letters, the table decides")
        << "ADMIN" << Rows{{"ADMIN", "100203"}} << Value("100203") << 1;
    // Without a login nothing is granted, although a row with an empty LoginID and the right code
    // exists.
    QTest::newRow("no login yet") << "" << Rows{{"", "100203"}} << Value("100203") << 0;
    QTest::newRow("null login") << QString() << Rows{{"", "100203"}} << Value("100203") << 0;
}

void TestOptions::right()
{
    QFETCH(QString, userid);
    QFETCH(Rows, rights);
    QFETCH(Value, code);
    QFETCH(int, result);
    int n = 0;
    // Each row gets its own IID, r1, r2 and so on, so that two rows with equal user and right can
    // stand side by side.
    for (const QStringList& r : rights)
        exec(QStringLiteral("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES (?, ?, ?)"),
             {Value(QStringLiteral("r%1").arg(++n)), Value(r[0]), Value(r[1])});
    QCOMPARE(rt::sqlca().commit(), 0);
    gs_userid = userid;
    QCOMPARE(f_getright(code), result);
}

void TestOptions::adminSendsNoQuery()
{
    // With no connection a query can only fail. Admin still gets 1, so that answer comes without
    // the table; u1 gets 0, which shows that others depend on it.
    rt::sqlca().disconnect();
    gs_userid = QStringLiteral("admin");
    QCOMPARE(f_getright(Value("100203")), 1);
    gs_userid = QStringLiteral("u1");
    QCOMPARE(f_getright(Value("100203")), 0);
}

void TestOptions::rightFailedQueryDenies()
{
    exec(QStringLiteral("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES ('x', 'u1', '100203')"));
    QCOMPARE(rt::sqlca().commit(), 0);
    // Shows first that the row grants the right, so the 0 after the table is dropped comes from
    // the failed query and not from a missing row.
    QCOMPARE(f_getright(Value("100203")), 1);
    exec(QStringLiteral("DROP TABLE T_Sys_User_Right"));
    QCOMPARE(rt::sqlca().commit(), 0);
    QCOMPARE(f_getright(Value("100203")), 0);
    QVERIFY(m_dialogs->messages().shown().isEmpty());
}

// ---------------------------------------------------------------- log

void TestOptions::logRow_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("iid");
    // The IID is the moment as yyyyMMddHHmmss. Fractions are cut, not rounded: 23:59:59.999 keeps
    // its second and its day.
    QTest::newRow("morning, zero-padded") << QDateTime(QDate(2017, 3, 5), QTime(9, 15, 30, 250)) << "张三"
                                          << "20170305091530";
    QTest::newRow("24-hour clock") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)) << "张三"
                                   << "20241231235959";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)) << "张三"
                              << "20240101000000";
    // A null user name, as before a login, must not stop the log entry.
    QTest::newRow("before the first login") << kMoment << QString() << "20170305091530";
}

void TestOptions::logRow()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, username);
    QFETCH(QString, iid);
    // Holds the clock still until the test function ends, so the IID can be predicted to the
    // second.
    rt::FixedClock clock(moment);
    gs_username = username;
    QCOMPARE(f_log(Value("新增送货单：SH0001")), 1);
    QVERIFY(m_dialogs->messages().shown().isEmpty());

    rt::RowSet rows;
    QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT IID, NDate, UserName, Log FROM T_Sys_Log"), {}, rows), 0);
    QCOMPARE(rows.rowCount(), 1);
    // Rows and columns of a RowSet count from 1, so column 1 is IID and column 4 is Log.
    QCOMPARE(rows.value(1, 1).toString(), iid);
    const QTime t = moment.time();
    // The expected time is built again without milliseconds, since the stored one holds whole
    // seconds.
    QCOMPARE(rows.value(1, 2).toDateTime(), QDateTime(moment.date(), QTime(t.hour(), t.minute(), t.second())));
    // Checked apart from the text: a null name must be stored as NULL, and toString alone would
    // not show the difference from empty text.
    QCOMPARE(rows.value(1, 3).isNull(), username.isNull());
    QCOMPARE(rows.value(1, 3).toString(), username);
    QCOMPARE(rows.value(1, 4).toString(), QString("新增送货单：SH0001"));
    // Committed: another connection sees it.
    QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Log WHERE IID = ?"), {Value(iid)}), 1);
}

// The entry's column holds 255 characters: a longer text is stored cut
// there, and the log is written (a server would refuse the whole row, and
// with it the save the entry records).
void TestOptions::logCutAtTheColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    const QString chinese = QStringLiteral("修改送货单").repeated(60); // 300 characters
    QTest::newRow("255 kept whole") << QString(255, u'a') << QString(255, u'a');
    // The odd last letter is the 256th character, so the stored text shows that the end was cut
    // and not the start.
    QTest::newRow("256 cut by one") << QString(255, u'a') + u'b' << QString(255, u'a');
    // The limit counts characters, not bytes: 255 Chinese characters are kept although they take
    // more bytes than that.
    QTest::newRow("300 Chinese cut to 255") << chinese << chinese.left(255);
    QTest::newRow("short") << QStringLiteral("登录系统") << QStringLiteral("登录系统");
}

void TestOptions::logCutAtTheColumn()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    // A text that is too long is no error for the caller: the result is 1 and no message appears.
    QCOMPARE(f_log(Value(text)), 1);
    QVERIFY(m_dialogs->messages().shown().isEmpty());
    rt::RowSet rows;
    QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT Log FROM T_Sys_Log"), {}, rows), 0);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(1, 1).toString(), stored);
}

// Every row keeps the moment's second as its IID, however many rows hold
// that second already (before the log was keyed by its rows, a row moved on
// to a free second, and past about two minutes of them none was written);
// RowKey keeps them apart in the order they were written.
void TestOptions::logsInOneSecond_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<int>("taken"); // rows of that second already in the log
    QTest::addColumn<int>("calls");
    QTest::newRow("two in one second") << kMoment << 0 << 2;
    QTest::newRow("its second taken") << kMoment << 1 << 1;
    // The next free second would lie in the new year, so a row moved on would carry another day.
    QTest::newRow("past midnight's second") << QDateTime(QDate(2016, 12, 31), QTime(23, 59, 59)) << 1 << 2;
    // 200 rows are more than the 120 seconds of two minutes, and all of them must be written.
    QTest::newRow("past two minutes' worth of one second") << kMoment << 0 << 200;
}

void TestOptions::logsInOneSecond()
{
    QFETCH(QDateTime, moment);
    QFETCH(int, taken);
    QFETCH(int, calls);
    const QString second = moment.toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int i = 0; i < taken; ++i)
        exec(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) VALUES (?, ?, '李四', '旧')"),
             {Value(second), Value(moment)});
    QCOMPARE(rt::sqlca().commit(), 0);

    rt::FixedClock clock(moment);
    // Drops what was recorded so far, so that the round trips of the seeding inserts are not
    // counted against f_log.
    rt::sqlengine::takeLockedUnits();
    for (int i = 1; i <= calls; ++i)
        QCOMPARE(f_log(Value(QStringLiteral("第%1条").arg(i))), 1);
    QVERIFY(m_dialogs->messages().shown().isEmpty());
    // One statement a row, nothing read first.
    for (const rt::sqlengine::LockedUnit& u : rt::sqlengine::takeLockedUnits())
        QVERIFY2(u.trips <= 2, qPrintable(QStringLiteral("%1 round trips inside the lock").arg(u.trips)));

    rt::RowSet rows;
    // All rows share one IID and one time, so only RowKey can give the order in which they were
    // written.
    QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT IID, NDate, Log FROM T_Sys_Log ORDER BY RowKey"), {}, rows), 0);
    QCOMPARE(rows.rowCount(), taken + calls);
    for (int r = 1; r <= rows.rowCount(); ++r) {
        QCOMPARE(rows.value(r, 1).toString(), second);
        QCOMPARE(rows.value(r, 2).toDateTime(), moment);
        // With one row taken and two calls, row 1 holds 旧, row 2 holds 第1条 and row 3 holds 第2条.
        QCOMPARE(rows.value(r, 3).toString(),
                 r <= taken ? QStringLiteral("旧") : QStringLiteral("第%1条").arg(r - taken));
    }
}

// A save's log row queued with its commit: one insert under the moment's
// second, whatever rows of that second the log held before or another writer
// wrote meanwhile; nothing read for it.
void TestOptions::queuedLogRowTakesItsSecond_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<int>("takenBefore");
    QTest::addColumn<int>("takenMeanwhile");
    QTest::newRow("free") << kMoment << 0 << 0;
    QTest::newRow("its second taken") << kMoment << 1 << 0;
    QTest::newRow("taken meanwhile") << kMoment << 0 << 3;
    // 64 rows are more than the seconds of a minute; with the two written meanwhile, 66 other rows
    // share the second.
    QTest::newRow("a minute's run taken") << kMoment << 64 << 2;
    QTest::newRow("at midnight's second") << QDateTime(QDate(2016, 12, 31), QTime(23, 59, 59)) << 1 << 1;
}

void TestOptions::queuedLogRowTakesItsSecond()
{
    QFETCH(QDateTime, moment);
    QFETCH(int, takenBefore);
    QFETCH(int, takenMeanwhile);
    const QString second = moment.toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int i = 0; i < takenBefore; ++i)
        exec(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, Log) VALUES (?, ?, '别处')"),
             {Value(second), Value(moment)});
    QCOMPARE(rt::sqlca().commit(), 0);
    rt::FixedClock clock(moment);
    gs_username = QStringLiteral("张三");
    // Runs the lambda as one unit of work: returning false gives the unit up, and true lets it go
    // on to the commit. The result tells whether it was committed.
    const bool committed = rt::UnitOfWork::run(rt::sqlca(), [&] {
        // logInsert only builds the statement and its parameters. The moment is therefore fixed
        // here, before the other rows of that second are written.
        const rt::Transaction::Query row = logInsert(Value(QStringLiteral("新增送货单：SH0001")));
        for (int i = 0; i < takenMeanwhile; ++i)
            if (rt::sqlca().execute(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, Log) VALUES (?, ?, '别处')"),
                                    {Value(second), Value(moment)})
                != 0)
                return false;
        // Queues the insert to go out with the commit instead of running it now; -1 means that it
        // could not be queued.
        return rt::sqlca().executeLater(row.sql, row.params, 0, 1) != -1;
    });
    QVERIFY2(committed, qPrintable(rt::sqlca().sqlErrText()));
    // The other rows carry their own text 别处, which lets them be counted here and left out of the
    // query below.
    QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Log WHERE Log = '别处'")),
             qint64(takenBefore + takenMeanwhile));
    rt::RowSet rows;
    QCOMPARE(
        rt::sqlca().select(QStringLiteral("SELECT IID, NDate, UserName FROM T_Sys_Log WHERE Log <> '别处'"), {}, rows),
        0);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(1, 1).toString(), second);
    QCOMPARE(rows.value(1, 2).toDateTime(), moment);
    QCOMPARE(rows.value(1, 3).toString(), QStringLiteral("张三"));
}

void TestOptions::optionsInOneQuery()
{
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = 'XS' WHERE IID = '6'"));
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = NULL WHERE IID = '7'"));
    exec(QStringLiteral("DELETE FROM T_Sys_Option WHERE IID = '8'"));
    // Present, null, missing, another one, one asked twice: each as the one by one lookup gives it.
    const QStringList ids{"6", "7", "8", "9", "6"};
    const QHash<QString, QString> got = f_getoptions(ids);
    // Five ids are asked for, but 6 stands twice, so the hash has four keys.
    QCOMPARE(got.size(), 4);
    for (const QString& id : ids) {
        // Looking up an absent key in a QHash gives a null string, which compares equal to empty
        // text. Without this check an id left out of the result, such as the deleted 8, would go
        // unnoticed.
        QVERIFY(got.contains(id));
        QCOMPARE(got.value(id), f_getoption(Value(id)));
    }
    QCOMPARE(got.value("6"), QStringLiteral("XS"));
    QCOMPARE(got.value("8"), QStringLiteral(""));
    // With no ids there is nothing to look up, and the result is an empty hash.
    QVERIFY(f_getoptions({}).isEmpty());
}

void TestOptions::logSettlesCallerWork()
{
    // The caller's uncommitted statement is committed with the row.
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    // Outside a unit of work f_log commits the shared transaction. A caller must have its own
    // changes complete before the call, as they become final with the log row.
    QCOMPARE(f_log(Value("修改选项")), 1);
    QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Option WHERE IID = '42' AND KeyData = '否'")),
             1);
    QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Log")), 1);
}

void TestOptions::logInUnitOfWork_data()
{
    QTest::addColumn<bool>("commitUnit");
    QTest::addColumn<qint64>("rows");
    QTest::newRow("unit rolled back") << false << qint64(0);
    QTest::newRow("unit committed") << true << qint64(1);
}

void TestOptions::logInUnitOfWork()
{
    QFETCH(bool, commitUnit);
    QFETCH(qint64, rows);
    {
        // The block gives the unit its lifetime. Left without a commit, it rolls back at the
        // closing brace, the log row and the update together.
        rt::UnitOfWork unit;
        exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
        // The result 1 means only that the row was accepted; inside a unit it can still be undone.
        QCOMPARE(f_log(Value("删除送货单：SH0001")), 1);
        // The log's commit only joined the unit.
        QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Log")), 0);
        if (commitUnit)
            QVERIFY(unit.commit());
    }
    QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Log")), rows);
    // The update shares the fate of the log row: both counts are 0 after the rollback and 1 after
    // the commit.
    QCOMPARE(committedCount(QStringLiteral("SELECT Count(*) FROM T_Sys_Option WHERE IID = '42' AND KeyData = '否'")),
             rows);
    // Asked on the program's own connection, which would also show a row that was still pending.
    QCOMPARE(scalar(QStringLiteral("SELECT Count(*) FROM T_Sys_Log")).toLong(), rows);
}

void TestOptions::refusedLog_data()
{
    QTest::addColumn<bool>("insideUnit");
    QTest::newRow("alone") << false;
    QTest::newRow("inside a unit of work") << true;
}

void TestOptions::refusedLog()
{
    QFETCH(bool, insideUnit);
    refuseLogRows();
    // Held by pointer because the unit exists in one of the two cases only, and because it has to
    // end before the last checks read the tables.
    std::unique_ptr<rt::UnitOfWork> unit;
    if (insideUnit)
        unit = std::make_unique<rt::UnitOfWork>();
    // Work the caller left open is discarded with the refused row.
    exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));

    // The result 0 tells the caller that the row was refused. The user sees exactly one message,
    // under the title from gs_msgtitle and with the database's own text.
    QCOMPARE(f_log(Value("新增送货单：SH0001")), 0);

    const auto& shown = m_dialogs->messages().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QString("送货单管理系统"));
    QVERIFY2(shown[0].text.contains("日志不能写入"), qPrintable(shown[0].text));
    QCOMPARE(shown[0].icon, QString("information"));
    QCOMPARE(shown[0].buttons, QString("ok"));
    // A refused statement spoils the whole unit: its commit must fail, so that none of its work is
    // saved without the log entry.
    if (unit)
        QVERIFY(!unit->commit());
    // Ends the unit first, so that the reads below see the settled state.
    unit.reset();
    // The seeded value 是 is back, so the update made before the refused log row was rolled back,
    // with or without a unit.
    QCOMPARE(scalar(QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = '42'")).toString(), QString("是"));
    QCOMPARE(scalar(QStringLiteral("SELECT Count(*) FROM T_Sys_Log")).toLong(), 0);
}

// ---------------------------------------------------------------- clock, user

void TestOptions::getdate_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QDateTime>("result");
    const QDate d(2023, 6, 30);
    QTest::newRow("fraction dropped") << QDateTime(d, QTime(12, 34, 56, 789)) << QDateTime(d, QTime(12, 34, 56));
    // Rounding 23:59:59.999 to the nearest second would give the next day's date, so the fraction
    // is cut off.
    QTest::newRow("never rounded into the next day")
        << QDateTime(d, QTime(23, 59, 59, 999)) << QDateTime(d, QTime(23, 59, 59));
    QTest::newRow("whole second") << QDateTime(d, QTime(0, 0, 0)) << QDateTime(d, QTime(0, 0, 0));
}

void TestOptions::getdate()
{
    QFETCH(QDateTime, moment);
    QFETCH(QDateTime, result);
    rt::FixedClock clock(moment);
    const QDateTime got = f_getdate();
    QCOMPARE(got, result);
    // States the rule on its own: no milliseconds remain, so the result can be compared with
    // stored times of whole seconds.
    QCOMPARE(got.time().msec(), 0);
}

void TestOptions::getuser()
{
    QCOMPARE(f_getuser(), Value("张三"));
    // Null and empty names stay distinct: a null name gives a null value, an empty one gives empty
    // text.
    gs_username = QString();
    QVERIFY(f_getuser().isNull());
    gs_username = QStringLiteral("");
    QCOMPARE(f_getuser(), Value(""));
}

// ---------------------------------------------------------------- by name

void TestOptions::callByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("userid");
    QTest::addColumn<QList<Value>>("args");
    QTest::addColumn<Value>("result");
    auto row = [](const char* tag, const char* name, const char* userid, QList<Value> args, Value result) {
        QTest::newRow(tag) << QString::fromLatin1(name) << QString::fromLatin1(userid) << args << result;
    };
    // Names are found without regard to case, so F_GetOption reaches f_getoption.
    row("option, any case", "F_GetOption", "u1", {Value("47")}, Value("是"));
    row("second name", "f_getcs", "u1", {Value("901")}, Value(" 值 a "));
    row("missing option is empty text", "f_getoption", "u1", {Value("999")}, Value(""));
    // A missing argument is no error: the call gives empty text, the same as a null number does in
    // the direct lookup.
    row("missing argument", "f_getoption", "u1", {}, Value(""));
    row("named option", "f_getkey", "u1", {Value("公司地址")}, Value("深圳市南山区"));
    row("right of admin", "f_getright", "admin", {Value("100203")}, Value(1));
    row("right denied", "f_getright", "u1", {Value("100203")}, Value(0));
    row("user", "f_getuser", "u1", {}, Value("张三"));
    // The clock is set 400 milliseconds later than this value, so the fraction has to be dropped
    // on the way by name as well.
    row("clock", "f_getdate", "u1", {}, Value(kMoment));
    row("log", "f_log", "u1", {Value("登录系统")}, Value(1));
}

void TestOptions::callByName()
{
    QFETCH(QString, name);
    QFETCH(QString, userid);
    QFETCH(QList<Value>, args);
    QFETCH(Value, result);
    rt::FixedClock clock(kMoment.addMSecs(400));
    gs_userid = userid;
    const rt::GlobalFunction* fn = rt::findGlobalFunction(name);
    // An unknown name gives a null pointer, so this check has to come before the call.
    QVERIFY(fn);
    QCOMPARE((*fn)(args), result);
}

void TestOptions::layoutExpression()
{
    // Inside the expression, text stands in single quotes. Two function results are joined with
    // fixed text, so both must come back as text for the sum to work.
    const auto e = rt::Expression::compile(QStringLiteral("'地址:' + f_getkey('公司地址') + ' 制表:' + f_getuser()"));
    QVERIFY(e);
    QString error;
    // The address is the one set in init, and the name is the one in gs_username. NoRows offers no
    // columns, so the line can come only from the global functions.
    QCOMPARE(e->evaluate(NoRows(), 1, &error), Value("地址:深圳市南山区 制表:张三"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs without a graphical application; messages go to the scripted dialogs, so no window is
// needed.
QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
