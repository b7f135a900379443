// The search code of the database's routine USP_GetPinYin, called by name:
// its answer without blanks around it, or "" where there is no routine or
// its call fails, which shows nothing and spoils no work pending on the
// connection. Only a server has such routines; a file answers "".
#include "common/pinyin.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/events.h"
#include "runtime/app/libraries.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>
#include <memory>

using rt::Value;

namespace {

// The routine as a server's database may hold it: "" for none.
QString routine(const QString& kind)
{
    // The routine's body is itself a quoted SQL string, so each quote inside it is doubled.
    const QString head = QStringLiteral("CREATE FUNCTION usp_getpinyin(str text) RETURNS text LANGUAGE sql AS ");
    // Adds two blanks before the upper-case text and one behind it: "bj" is answered as "  BJ ",
    // and the caller must see "BJ".
    if (kind == u"code")
        return head + QStringLiteral("'SELECT ''  '' || upper(str) || '' '''");
    // The brackets show where the text begins and ends. " a " must come back as "[ a ]", which
    // proves that blanks inside the answer are kept and that the argument reached the routine
    // untrimmed.
    if (kind == u"varchar") // another text type, and an output parameter named as the call's
        return QStringLiteral("CREATE FUNCTION usp_getpinyin(str varchar, OUT pinyin varchar) LANGUAGE sql AS "
                              "'SELECT CAST(''[''|| str || '']'' AS varchar)'");
    if (kind == u"fails") // a text that is no number stops it
        return head + QStringLiteral("'SELECT CAST(CAST(str AS integer) AS text)'");
    if (kind == u"null")
        return head + QStringLiteral("'SELECT CAST(NULL AS text)'");
    if (kind == u"procedure") // a query cannot call it
        return QStringLiteral("CREATE PROCEDURE usp_getpinyin(str text, INOUT pinyin text) LANGUAGE sql AS "
                              "'SELECT upper(str)'");
    // The test runs no script for an empty kind, so the fresh database stays without the routine.
    return {};
}

// Gives the count as text, so that a failed query shows the database's own message in the
// comparison instead of a bare wrong number.
QString countOf(const QString& iid)
{
    QList<Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Sys_Dict WHERE IID = ?"), {Value(iid)}, row) != 0)
        return QStringLiteral("error: ") + rt::sqlca().sqlErrText();
    return row.value(0).toString();
}

} // namespace

// Each test gets its own folder, database and dialogs from init, so a routine or row left by one
// data row cannot reach the next.
class TestCncode : public QObject {
    Q_OBJECT
    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

    // Goes through the registry by name, as the program's callers may, and therefore needs the
    // library loaded by initTestCase.
    QString call(const QString& text) { return rt::callGlobalFunction(QStringLiteral("f_cncode"), {Value(text)}).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        // The folder comes first because the database is created at a path inside it.
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        QVERIFY(tarvo::test::freshDatabase(folder->filePath(QStringLiteral("Database/Database.mdb"))));
    }
    void cleanup()
    {
        // QtTest runs cleanup after a failed test too, so work may still be open here. It is
        // dropped and the connection closed before the folder holding the database goes away.
        rt::sqlca().rollback();
        rt::sqlca().disconnect();
        dialogs.reset();
        folder.reset();
    }

    void ofTheServersRoutine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pending"); // "": none; "unit": a unit of work's row; "open": a row not committed
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("no routine") << "" << "" << "bj" << "";
        QTest::newRow("no routine, in a unit of work") << "" << "unit" << "bj" << "";
        QTest::newRow("no routine, work pending") << "" << "open" << "bj" << "";
        QTest::newRow("trimmed answer") << "code" << "" << "bj" << "BJ";
        QTest::newRow("in a unit of work") << "code" << "unit" << "zs" << "ZS";
        // The routine's concatenation gives NULL for a null text and bare blanks for an empty one;
        // both must end as the empty code.
        QTest::newRow("null text") << "code" << "" << QString() << "";
        QTest::newRow("varchar and an output parameter") << "varchar" << "open" << " a " << "[ a ]";
        QTest::newRow("routine fails") << "fails" << "" << "bj" << "";
        // PostgreSQL refuses further statements in a transaction after one has failed, until a
        // rollback. This row and the next show that a failing routine does not leave the caller's
        // work in that state.
        QTest::newRow("routine fails in a unit of work") << "fails" << "unit" << "bj" << "";
        QTest::newRow("routine fails, work pending") << "fails" << "open" << "bj" << "";
        QTest::newRow("routine answers null") << "null" << "unit" << "bj" << "";
        QTest::newRow("a procedure is no function") << "procedure" << "open" << "bj" << "";
    }
    void ofTheServersRoutine()
    {
        if (!tarvo::test::onServer())
            QSKIP("stored routines are a server's (TARVO_TEST_PG)");
        QFETCH(QString, kind);
        QFETCH(QString, pending);
        QFETCH(QString, text);
        QFETCH(QString, code);
        rt::Transaction& t = rt::sqlca();
        if (!kind.isEmpty()) {
            QVERIFY2(t.executeScript(routine(kind)) == 0, qPrintable(t.sqlErrText()));
            // Committed at once, so that creating the routine is no part of the pending work
            // tested below.
            QCOMPARE(t.commit(), 0);
        }
        const int errors = rt::runtimeErrorCount();
        const QString insert =
            QStringLiteral("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES ('k1', 't', 't', '1', 'x')");
        // Stays null for "open", where the plain transaction holds the row; the branch on unit
        // below picks the matching commit.
        std::unique_ptr<rt::UnitOfWork> unit;
        // The unit must begin before the insert, so that the row belongs to it.
        if (pending == u"unit")
            unit = std::make_unique<rt::UnitOfWork>(t);
        if (!pending.isEmpty())
            QCOMPARE(t.execute(insert), 0);
        QCOMPARE(call(text), code);
        // The work pending goes on and commits whole.
        if (!pending.isEmpty()) {
            // A second statement after the call shows that the transaction still accepts work; the
            // count after the commit then shows that the earlier insert was not rolled back.
            QCOMPARE(t.execute(QStringLiteral("UPDATE T_Sys_Dict SET Name = 'y' WHERE IID = 'k1'")), 0);
            if (unit) {
                QVERIFY2(unit->commit(), qPrintable(t.sqlErrText()));
            } else {
                QCOMPARE(t.commit(), 0);
            }
            QCOMPARE(countOf(QStringLiteral("k1")), QStringLiteral("1"));
        }
        // A missing or failing routine must stay silent: no message box, and the same number of
        // runtime errors as before the call.
        QVERIFY(dialogs->messages().texts().isEmpty());
        QCOMPARE(rt::runtimeErrorCount(), errors);
    }

    // A file has no stored routines: "" without a failed statement, and the
    // work pending stays.
    void aFileAnswersNothing()
    {
        if (tarvo::test::onServer())
            QSKIP("the file's case");
        rt::Transaction& t = rt::sqlca();
        // The insert is made inside a unit, so a failed statement or a rollback caused by the call
        // would show in the checks after it.
        rt::UnitOfWork unit(t);
        QCOMPARE(t.execute(QStringLiteral(
                     "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES ('k1', 't', 't', '1', 'x')")),
                 0);
        QCOMPARE(call(QStringLiteral("张三")), QString());
        QVERIFY(!unit.failed());
        QVERIFY(unit.commit());
        QCOMPARE(countOf(QStringLiteral("k1")), QStringLiteral("1"));
        QVERIFY(dialogs->messages().texts().isEmpty());
    }

    void notConnected()
    {
        // Closes the connection that init opened. The function is called directly here, and the
        // case holds for a file and for a server alike.
        rt::sqlca().disconnect();
        QCOMPARE(f_cncode(Value(QStringLiteral("张三"))), QString());
        QVERIFY(dialogs->messages().texts().isEmpty());
    }
};

QTEST_MAIN(TestCncode)
#include "test_cncode.moc"
