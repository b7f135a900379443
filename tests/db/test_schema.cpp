// The shipped database: schema, seed rows of a new installation and the demo
// firm, loaded straight through QtSql the way a fresh installation is made.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

#include <cmath>

namespace {

// adminPasswordIsArgon2id() verifies the seeded hash against this plain text, so a new hash in the
// seed rows for another password needs the same change here.
const char* const kInitialPassword = "888888"; // db/README.md

// TARVO_SOURCE_DIR has to be defined by the build as a string literal, because it is joined to
// "/db" at compile time. The tests therefore read the SQL files from the source tree and not from
// a copy beside the program.
QString dbDir() { return QStringLiteral(TARVO_SOURCE_DIR "/db"); }

// Gives the files in load order: the schema first, since the rows need their tables, then the seed
// folder and, if asked for, the demo folder. The demo list is thus the seed list with more files
// after it, and the demo database always contains the seed rows too.
QStringList sqlFiles(bool withDemo)
{
    QStringList files{dbDir() + "/schema.sql"};
    const QStringList folders = withDemo ? QStringList{"seed", "demo"} : QStringList{"seed"};
    for (const QString& sub : folders) {
        QDir d(dbDir() + "/" + sub);
        // Sorting by name makes the load order within a folder depend on the file names alone, so
        // a file whose rows build on another's must sort after it.
        const QStringList names = d.entryList({"*.sql"}, QDir::Files, QDir::Name);
        for (const QString& n : names)
            files << d.filePath(n);
    }
    return files;
}

// Statements end at a ';' outside quotes and comments.
QStringList splitStatements(const QString& text)
{
    // One pass over the characters with two states, quoted and comment. Text gathers in cur until
    // a semicolon outside both states closes the statement; a trimmed statement that is empty, as
    // after ";;", is dropped.
    QStringList out;
    QString cur;
    bool quoted = false, comment = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (comment) {
            // A comment runs to the end of its line. Quotes and semicolons inside it are skipped
            // before the tests below see them, so an apostrophe in a remark cannot open a string.
            if (ch == '\n')
                comment = false;
            continue;
        }
        // Two dashes inside a string are data, hence the test on quoted. The bounds check keeps a
        // dash at the very end of the text from reading past it.
        if (!quoted && ch == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            comment = true;
            continue;
        }
        // A doubled quote inside a string needs no case of its own: in 'it''s' the state flips off
        // and straight on again, so the scan is still inside the string at the s. The quote itself
        // is kept in the statement.
        if (ch == '\'')
            quoted = !quoted;
        if (ch == ';' && !quoted) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += ch;
    }
    // The last statement of a file may lack its semicolon; it is still returned.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Runs a file's statements one by one and stops at the first failure, with *error filled for the
// caller's message. Nothing is rolled back here, so statements before the failing one stay in the
// database. The pointer must not be null, as it is written without a check.
bool loadFile(QSqlDatabase& db, const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + ": cannot open";
        return false;
    }
    // The files are read as UTF-8, which the Chinese names and option values in the rows depend
    // on.
    const QStringList stmts = splitStatements(QString::fromUtf8(f.readAll()));
    // The text is split first because the SQLite driver's exec() takes a single statement at a
    // time.
    for (const QString& s : stmts) {
        QSqlQuery q(db);
        // The message carries the file name, the engine's error and the first 200 characters of
        // the statement, enough to find the place without printing a long INSERT in full.
        if (!q.exec(s)) {
            *error = QFileInfo(path).fileName() + ": " + q.lastError().text() + "\n" + s.left(200);
            return false;
        }
    }
    return true;
}

// Runs a query and returns the first column of its first row. The arguments are bound in order to
// the ? marks. No row and a failed query both give an invalid QVariant, which reads as 0 or as
// empty text; only the failure also writes a warning with the SQL.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec()) {
        qWarning() << q.lastError().text() << sql;
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

// Turns an amount into whole hundredths so that sums compare exactly as integers: 12.34 may be
// held as a double slightly off, yet becomes 1234. Halves round away from zero, so negative
// amounts behave like positive ones.
qint64 cents(const QVariant& v) { return std::llround(v.toDouble() * 100.0); }

// Every table of the data model, with the columns that key and join it.
struct TableSpec {
    // Used both as the name looked up and as the name of the test row; comparisons with the
    // database ignore case.
    const char* name;
    // Column names separated by single blanks, split on ' ' by tablesAndKeyColumns_data(). A
    // double blank would yield an empty name that no table has. The list need not be complete, as
    // further columns in the table are not reported.
    const char* columns;
};
// Serves two checks: each entry must exist with its columns, and noUnexpectedTables() demands that
// the database has no table beyond these. A table added to the schema therefore needs an entry
// here, and one entry only, since the number of entries is compared too.
const TableSpec kTables[] = {
    {"T_Menu", "IID parentid MenuName MenuName2 MenuName3 ImageName WindowName sortid SysType1 SysType2 SysType3"},
    {"t_sys_lang", "cn ft en"},
    {"T_Sys_Option", "IID KeyName KeyData Rem SortID"},
    {"T_Sys_Dict", "IID DictType DictName Code Name Spell"},
    {"T_Sys_Log", "IID NDate UserName Log RowKey"},
    {"T_User", "IID LoginID UserName Pwd Tel DeptID sortid IsCancel"},
    {"T_User_Role", "IID LoginID RoleID RoleName"},
    {"T_Sys_User_Right", "IID LoginID RightID RightName"},
    {"T_Role", "IID RoleID RoleName"},
    {"t_sys_role_right", "IID RoleID RoleName RightID RightName"},
    {"t_sys_right", "menuiid sysname RightID rightname"},
    {"T_Bill_Style",
     "IID StyleName ReportDw DwSyntax BillWidth BillHeight BillTop BillLeft MoveTop MoveLeft Row "
     "IsShowSort BillType IsDefault Rem Maker MakeDate"},
    {"T_Bill_Col",
     "IID ColName CnName ColLen ColType Bt ShowFormat DictName Attribute SortID TableFlag Exp "
     "ColDefault EditType"},
    {"T_Bill_Pj", "IID BillNO NDate BillMoney Password"},
    {"T_Store", "IID Ck PID Ph PName InPrice Price PrePrice Amount Scrq Dqsj Bzq"},
    {"T_UploadData", "IID TableName UploadType DataID"},
    {"T_StoreKept", "Ck PID Ph KeptDate Amount"},
    {"T_PartnerKept", "Side Code KeptDate SellNum SellMoney PayMoney ReceiptMoney FpMoney"},
    {"T_Customer",
     "IID CustID CustName Spell SellNum SellMoney PayMoney AccMoney CustLevel FpMoney Yszk Jf Rem20 "
     "Ye CardMoney"},
    {"T_Product", "IID ProductID ProductName Spell GG TM TypeCode ProductType InPrice Price Price2 Price5 Zk"},
    {"T_Product_Size", "ProductID Ys Size TM SortID"},
    {"T_Supplier", "IID SuppID SuppName SellNum SellMoney PayMoney AccMoney"},
    {"T_SaleMan", "IID Code Name Spell Tel"},
    {"T_Bill",
     "IID BillNO ShowNO NDate BillDate SendDate CustID YsMoney QkMoney PreArrears SumArrears Ck IsCancel "
     "IsPos TaxRate Change"},
    {"T_BillDetail",
     "IID BillNO ProductID Ph Ck Amount Price Zk Rem20 Dqsj IsCancel BackAmount BackIID StorePrice "
     "Jfbl SortID"},
    {"T_Bill_Dd", "IID BillNO CustID NDate IsOK"},
    {"T_BillDdDetail", "IID BillNO ProductID Amount Rem20"},
    {"T_Bill_Bj", "IID BillNO CustID NDate"},
    {"T_BillBjDetail", "IID BillNO CustID ProductID Price"},
    {"T_BillIn", "IID BillNO SuppID YfMoney YhMoney InBillNO IsSk Rem15"},
    {"T_BillInDetail", "IID BillNO SuppID SuppName ProductID Ck Ph Amount"},
    {"T_BillInPay", "IID BillNO SuppID PayMoney"},
    {"T_BillOutPay", "IID BillNO CustID PayMoney PayBillDate Xj Zfbzf Qtzffs PayFlag IsEndDay EndDayTime"},
    {"T_BillOutFp", "IID BillNO CustID PayMoney"},
    {"T_BillDb", "IID BillNO Ck Drck"},
    {"T_BillDbDetail", "IID BillNO Ck Drck ProductID Ph Amount"},
    {"T_BillSy", "IID BillNO Ck Sylx"},
    {"T_BillSyDetail", "IID BillNO Ck Drck ProductID Ph Amount"},
    {"T_BillPd", "IID BillNO Ck"},
    {"T_BillPdDetail", "IID BillNO Ck ProductID Ph AccAmount PdAmount Amount"},
    {"T_Bill_Exp", "IID SendBillID BillType BillNO Rec_City AgenFee rem10 check10"},
    {"T_Sys_MsgMode", "IID MsgText"},
    {"T_Recharge", "IID NDate CustID PreMoney CzMoney ZsMoney YeMoney RcdName RcdMan IsEndDay"},
    {"T_Cust_Jf", "IID NDate CustID Jf Rem RcdName"},
    {"T_UserAccount", "IID RegID UserID NDate Balance"},
    {"T_DailyBook", "IID RegID Kind NDate ItemName Money PayType Ck CashBillNO"},
    {"T_Salary", "IID RegID NYear NMonth SalesmanID BasePay Deduction Commission NetPay"},
    {"T_Bill_Hh", "BillNO SellBillNO ProductID New_ProductID"},
    {"T_Bill_Wx", "IID BillNO ShowNO OrderNO ReturnFactory ReceFactory"},
    {"T_BillWxDetail", "IID BillNO ProductID SortID RcdMan"},
    {"t_bill_sc", "IID BillNO Rem1"},
    {"t_billscdetail", "IID BillNO ProductID SortID"},
    {"T_Sys_UpGrade", "Url FileName FilePath Ver"},
};

} // namespace

// Builds two SQLite databases once, one as a new installation and one with the demo firm on top,
// and then checks them with queries. Most checks count offending rows and expect 0, so a failure
// shows a number and the query tells which rule broke. Qt Test runs the slots in declaration order
// and feeds a test from the slot of the same name ending in _data. The databases are shared by the
// tests, so the ones that write do it inside a transaction and roll back.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tablesAndKeyColumns_data();
    void tablesAndKeyColumns();
    void columnTypesAreMapped();
    void noUnexpectedTables();

    void optionsSeeded_data();
    void optionsSeeded();
    void everyOptionNumberPresent();
    void adminPasswordIsArgon2id();
    void codesCompareWithoutCase_data();
    void codesCompareWithoutCase();
    void numbersAndCodesAreUnique_data();
    void numbersAndCodesAreUnique();
    void stateDefaults();
    void billColumnsForEveryPart();
    void fixedTemplates();
    void menuAndRights();
    void dictionaries();
    void newInstallationHasNoBusinessData();

    void demoFirm();
    void demoStockMatchesDocuments();
    void demoTotalsMatchDocuments();
    void demoArrearsChain();
    void demoPaidStatesAgreeWithMoney_data();
    void demoPaidStatesAgreeWithMoney();

    void sqliteCliLoadsEveryFile();

private:
    // Holds the database files, including the one the command-line test makes, and deletes them
    // when the test object is destroyed. cleanupTestCase() has closed the connections by then.
    QTemporaryDir m_dir;
    QSqlDatabase m_seed; // schema + seed
    QSqlDatabase m_demo; // schema + seed + demo
};

// Fills both databases before any test runs. A failure here makes Qt Test skip the test functions,
// so they can rely on both connections being open and loaded.
void TestSchema::initTestCase()
{
    // sodium_init() returns 1 if the library was already initialised, so only a negative value is
    // a failure. It has to come before the password check uses the library.
    QVERIFY(sodium_init() >= 0);
    QVERIFY(m_dir.isValid());
    // Named connections let both databases be open side by side; the default connection could only
    // stand for one of them.
    m_seed = QSqlDatabase::addDatabase("QSQLITE", "seed");
    m_seed.setDatabaseName(m_dir.filePath("seed.db"));
    QVERIFY(m_seed.open());
    m_demo = QSqlDatabase::addDatabase("QSQLITE", "demo");
    m_demo.setDatabaseName(m_dir.filePath("demo.db"));
    QVERIFY(m_demo.open());
    QString error;
    for (const QString& f : sqlFiles(false))
        QVERIFY2(loadFile(m_seed, f, &error), qPrintable(error));
    const QStringList demoFiles = sqlFiles(true);
    // The demo list has to be longer than the seed list. Otherwise an empty or misplaced demo
    // folder would go unnoticed here and surface only as wrong counts in the demo tests.
    QVERIFY(demoFiles.size() > sqlFiles(false).size());
    for (const QString& f : demoFiles)
        QVERIFY2(loadFile(m_demo, f, &error), qPrintable(error));
}

// Order matters: close the connections, drop the member handles, then remove the names. Qt warns
// that a connection is still in use if removeDatabase() is called while a QSqlDatabase copy of it
// exists.
void TestSchema::cleanupTestCase()
{
    m_seed.close();
    m_demo.close();
    m_seed = m_demo = QSqlDatabase();
    QSqlDatabase::removeDatabase("seed");
    QSqlDatabase::removeDatabase("demo");
}

// One test row per table, so a missing column is reported under the name of its table and the
// other tables are still checked.
void TestSchema::tablesAndKeyColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    for (const TableSpec& t : kTables)
        QTest::newRow(t.name) << QString(t.name) << QString(t.columns).split(' ');
}

void TestSchema::tablesAndKeyColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // Table names are spelt in several cases by the code that uses them.
    QVERIFY2(m_seed.tables().contains(table, Qt::CaseInsensitive), qPrintable(table));
    // The record is fetched under the upper-case name on purpose: the lookup has to work whatever
    // spelling a caller uses. If it found nothing, the record would be empty and the first column
    // would fail below.
    const QSqlRecord rec = m_seed.record(table.toUpper());
    QStringList present;
    for (int i = 0; i < rec.count(); ++i)
        present << rec.fieldName(i);
    for (const QString& c : columns)
        QVERIFY2(present.contains(c, Qt::CaseInsensitive), qPrintable(table + "." + c));
}

// Reads the declared column types back from the engine. SQLite itself accepts nearly any word as a
// type, so a mistyped one would load without an error and has to be caught here.
void TestSchema::columnTypesAreMapped()
{
    // Only declared types the runtime maps to its value kinds.
    static const QRegularExpression allowed(R"(^(INTEGER|TEXT|DATETIME|DATE|VARCHAR\(\d+\)|DECIMAL\(\d+,\d\))$)");
    // Offending columns are collected and reported together, so one run shows the whole list.
    QStringList bad;
    for (const QString& t : m_seed.tables()) {
        if (t.startsWith(QLatin1String("sqlite_")))
            continue; // the engine's own (the keys AUTOINCREMENT gave)
        QSqlQuery q(m_seed);
        // A table name cannot be bound as a parameter, so it is put into the text. In the rows of
        // table_info, field 1 is the column's name and field 2 its declared type.
        QVERIFY(q.exec(QString("PRAGMA table_info(%1)").arg(t)));
        while (q.next()) {
            const QString type = q.value(2).toString();
            // The pattern is anchored and case-sensitive: DECIMAL(18,6) and VARCHAR(50) pass,
            // while decimal(18,6), DECIMAL(18, 6) with a blank and a column without a type are
            // reported.
            if (!allowed.match(type).hasMatch())
                bad << t + "." + q.value(1).toString() + " " + type;
        }
    }
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(", ")));
    // Money keeps two places, line quantities six, the till's price factor eight.
    QSqlQuery q(m_seed);
    QVERIFY(q.exec("PRAGMA table_info(T_BillDetail)"));
    // Keyed by the lower-case column name, so the lookups below do not depend on how the schema
    // spells it. An absent column gives an empty type and fails the comparison.
    QHash<QString, QString> types;
    while (q.next())
        types.insert(q.value(1).toString().toLower(), q.value(2).toString());
    QCOMPARE(types.value("billmoney"), QString("DECIMAL(18,2)"));
    QCOMPARE(types.value("amount"), QString("DECIMAL(18,6)"));
    QCOMPARE(types.value("zk"), QString("DECIMAL(18,8)"));
    QCOMPARE(types.value("ndate"), QString("DATETIME"));
}

// The reverse of tablesAndKeyColumns(): that one finds missing tables, this one finds surplus
// ones. The demo database is searched for surplus names, the seed database is compared by count.
void TestSchema::noUnexpectedTables()
{
    QStringList expected;
    for (const TableSpec& t : kTables)
        expected << QString(t.name).toLower();
    QStringList extra;
    // sqlite_sequence is made by SQLite itself when a table uses AUTOINCREMENT, so it is not part
    // of the data model and is left out here and in the count below.
    for (const QString& t : m_demo.tables())
        if (!expected.contains(t.toLower()) && t != QLatin1String("sqlite_sequence"))
            extra << t;
    QVERIFY2(extra.isEmpty(), qPrintable(extra.join(", ")));
    // The lookahead keeps every name except exactly sqlite_sequence. Equal numbers mean one table
    // per kTables entry.
    QCOMPARE(m_seed.tables().filter(QRegularExpression("^(?!sqlite_sequence$)")).size(), int(std::size(kTables)));
}

// Options are addressed by number and by name, so each row gives the number, the exact name and
// the value a new installation starts with. The values are compared as text, numbers included.
void TestSchema::optionsSeeded_data()
{
    QTest::addColumn<QString>("iid");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("keyData");
    QTest::newRow("company name") << "1"
                                  << "公司名称"
                                  << "";
    QTest::newRow("sender province") << "17"
                                     << "公司地址（省）"
                                     << "";
    QTest::newRow("print items") << "4"
                                 << "打印项目可选"
                                 << "否";
    QTest::newRow("serial length") << "8"
                                   << "送货单流水号位数"
                                   << "4";
    QTest::newRow("number pattern") << "9"
                                    << "送货单编号规则"
                                    << "[年][月][日][流水号]";
    QTest::newRow("sms password") << "11"
                                  << "短信平台密码"
                                  << "";
    QTest::newRow("purchase prefix") << "22"
                                     << "进货单号前缀"
                                     << "JH";
    QTest::newRow("purchase pattern") << "25"
                                      << "进货单编号规则"
                                      << "[年][月][流水号]";
    QTest::newRow("idle seconds") << "33"
                                  << "空闲重新登录秒数"
                                  << "0";
    QTest::newRow("order prefix") << "35"
                                  << "订单号前缀"
                                  << "DD";
    QTest::newRow("max rows") << "39"
                              << "送货单最大行数"
                              << "100";
    QTest::newRow("authorisation") << "45"
                                   << "授权密码"
                                   << "";
    QTest::newRow("member price") << "46"
                                  << "会员价处理方式"
                                  << "2";
    QTest::newRow("no stock check") << "47"
                                    << "不检查库存"
                                    << "是";
}

void TestSchema::optionsSeeded()
{
    QFETCH(QString, iid);
    QFETCH(QString, keyName);
    QFETCH(QString, keyData);
    QSqlQuery q(m_seed);
    q.prepare("SELECT KeyName, KeyData FROM T_Sys_Option WHERE IID = ?");
    q.addBindValue(iid);
    QVERIFY(q.exec());
    QVERIFY2(q.next(), qPrintable(iid));
    QCOMPARE(q.value(0).toString(), keyName);
    QCOMPARE(q.value(1).toString(), keyData);
    // f_getkey finds the same row by its name.
    QCOMPARE(scalar(m_seed, "SELECT IID FROM T_Sys_Option WHERE KeyName = ?", {keyName}).toString(), iid);
}

// Checks the option table as a whole, where optionsSeeded() looks at chosen rows. Numbers 1 to 47
// without 5 and 34 make 45 rows that must each occur exactly once; a doubled number is listed as
// missing just like an absent one.
void TestSchema::everyOptionNumberPresent()
{
    QStringList missing;
    for (int n = 1; n <= 47; ++n) {
        if (n == 5 || n == 34)
            continue; // numbers no window uses
        if (scalar(m_seed, "SELECT COUNT(*) FROM T_Sys_Option WHERE IID = ?", {QString::number(n)}).toInt() != 1)
            missing << QString::number(n);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(",")));
    // The names must be unique because options are also looked up by name. COUNT(DISTINCT) leaves
    // out NULL while COUNT(*) does not, so a row without a name fails here as well.
    QCOMPARE(scalar(m_seed, "SELECT COUNT(DISTINCT KeyName) FROM T_Sys_Option").toInt(),
             scalar(m_seed, "SELECT COUNT(*) FROM T_Sys_Option").toInt());
    // The row with the lowest SortID is the company name.
    QCOMPARE(scalar(m_seed, "SELECT KeyName FROM T_Sys_Option ORDER BY SortID LIMIT 1").toString(),
             QString("公司名称"));
    // Switches hold exactly 是 or 否, without blanks.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM T_Sys_Option WHERE IID IN ('20','21','26','27','29','30','31','32',"
                    "'40','41','42','43','44','47') AND KeyData NOT IN ('是','否')")
                 .toInt(),
             0);
}

// Checks the one account of a new installation: number 0, not cancelled, with a password stored as
// a hash that the initial password opens.
void TestSchema::adminPasswordIsArgon2id()
{
    QSqlQuery q(m_seed);
    QVERIFY(q.exec("SELECT IID, UserName, Pwd, IsCancel FROM T_User WHERE LoginID = 'admin'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("0"));
    QCOMPARE(q.value(1).toString(), QString("admin"));
    QCOMPARE(q.value(3).toInt(), 0);
    const QByteArray hash = q.value(2).toString().toUtf8();
    // The prefix names the algorithm. The string also carries the salt and the cost settings,
    // which is why the verify call below needs nothing but the string and the password.
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(!hash.contains(kInitialPassword));
    // crypto_pwhash_str_verify() returns 0 for a match. The second call with another password must
    // not match, which shows that the result really depends on the password given.
    QCOMPARE(crypto_pwhash_str_verify(hash.constData(), kInitialPassword, strlen(kInitialPassword)), 0);
    QVERIFY(crypto_pwhash_str_verify(hash.constData(), "123456", 6) != 0);
    // Also moves past the first row: a second account answering to the same login would be found
    // here.
    QVERIFY(!q.next());
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_User").toInt(), 1);
}

// Each row gives a query with one ? mark, a value to bind and the number expected. The queries
// return either a count or the IID of the row found, so a lookup that misses reads as 0 and fails,
// since no row expects 0.
void TestSchema::codesCompareWithoutCase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("login id") << "SELECT COUNT(*) FROM T_User WHERE LoginID = ?"
                              << "ADMIN" << 1;
    // The window is stored as w_bill_edit, as menuAndRights() checks exactly; here it has to be
    // found under a different spelling.
    QTest::newRow("window name") << "SELECT IID FROM T_Menu WHERE WindowName = ?"
                                 << "W_Bill_Edit" << 1001;
    QTest::newRow("supplier code") << "SELECT IID FROM T_Supplier WHERE SuppID = ?"
                                   << "g003" << 3;
    QTest::newRow("purchase number") << "SELECT IID FROM T_BillIn WHERE ShowNO = ?"
                                     << "jh2026010002" << 2;
    QTest::newRow("receipt number") << "SELECT IID FROM T_BillOutPay WHERE BillNO = ?"
                                    << "sk2026020001" << 2;
    QTest::newRow("stock row by product") << "SELECT COUNT(*) FROM T_Store WHERE PID = ? AND Ph = ''"
                                          << "0001" << 2;
    QTest::newRow("template name") << "SELECT IID FROM T_Bill_Style WHERE StyleName = ?"
                                   << "DW_EXP_02" << 7;
    QTest::newRow("column name") << "SELECT COUNT(*) FROM T_Bill_Col WHERE ColName = ? AND TableFlag = '1'"
                                 << "orderno" << 1;
}

void TestSchema::codesCompareWithoutCase()
{
    QFETCH(QString, sql);
    QFETCH(QString, value);
    QFETCH(int, expected);
    QCOMPARE(scalar(m_demo, sql, {value}).toInt(), expected);
}

// Each statement repeats a code that the demo data already holds, twice in another case, so those
// two need a unique index that ignores case. The IID must be one the demo data does not use: a
// clash on the key could report UNIQUE as well and hide a missing constraint on the code.
void TestSchema::numbersAndCodesAreUnique_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("delivery number") << "INSERT INTO T_Bill (IID, BillNO) VALUES (900, '202601180001')";
    QTest::newRow("purchase number") << "INSERT INTO T_BillIn (IID, BillNO) VALUES (900, '2026010001')";
    QTest::newRow("customer code") << "INSERT INTO T_Customer (IID, CustID) VALUES (900, '100001')";
    QTest::newRow("supplier code, other case") << "INSERT INTO T_Supplier (IID, SuppID) VALUES (900, 'g001')";
    QTest::newRow("product code") << "INSERT INTO T_Product (IID, ProductID) VALUES (900, '0001')";
    QTest::newRow("login id, other case") << "INSERT INTO T_User (IID, LoginID) VALUES ('9', 'Admin')";
    QTest::newRow("template name") << "INSERT INTO T_Bill_Style (IID, ReportDw) VALUES (900, '送货单')";
}

void TestSchema::numbersAndCodesAreUnique()
{
    QFETCH(QString, sql);
    // The insert is tried inside a transaction and rolled back before the result is judged, so
    // even an insert that wrongly succeeds leaves the shared demo database as it was.
    QVERIFY(m_demo.transaction());
    QSqlQuery q(m_demo);
    const bool ok = q.exec(sql);
    QVERIFY(m_demo.rollback());
    QVERIFY2(!ok, qPrintable(sql));
    // Failing is not enough: a missing column or a NOT NULL rule would refuse the row too, so the
    // message must name the UNIQUE constraint.
    QVERIFY2(q.lastError().text().contains("UNIQUE", Qt::CaseInsensitive), qPrintable(q.lastError().text()));
}

void TestSchema::stateDefaults()
{
    // Writers that leave these columns out must still produce valid, unreturned,
    // non-till rows; the DB-assigned keys fill themselves.
    QVERIFY(m_seed.transaction());
    // The inserts name only a few columns and leave the rest to the defaults. They go into the
    // seed database because its document tables are empty: the queries below have no WHERE and
    // read the only row there is.
    QSqlQuery q(m_seed);
    QVERIFY(q.exec("INSERT INTO T_Bill (IID, BillNO) VALUES (1, 'x1')"));
    QVERIFY(q.exec("INSERT INTO T_BillDetail (IID, BillNO) VALUES (1, 'x1')"));
    QVERIFY(q.exec("INSERT INTO T_Bill_Exp (BillNO) VALUES ('w1')"));
    QVERIFY(q.exec("INSERT INTO T_Recharge (CustID, CzMoney) VALUES ('c1', 10)"));
    // In SQL, || gives NULL as soon as one side is NULL. A column without a default thus turns the
    // whole text empty and fails against "0/0".
    QCOMPARE(scalar(m_seed, "SELECT IsCancel || '/' || IsPos FROM T_Bill").toString(), QString("0/0"));
    QCOMPARE(scalar(m_seed, "SELECT IsCancel || '/' || BackAmount FROM T_BillDetail").toString(), QString("0/0"));
    // The insert gave no IID, so 1 shows that the database numbered the row itself, starting with
    // the first key.
    QCOMPARE(scalar(m_seed, "SELECT IID FROM T_Bill_Exp").toInt(), 1);
    const QString ndate = scalar(m_seed, "SELECT NDate FROM T_Recharge").toString();
    // The default time must be text of the form 2026-01-18 09:30:00, with a blank between date and
    // time and no fraction.
    QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)").match(ndate).hasMatch(), qPrintable(ndate));
    QCOMPARE(scalar(m_seed, "SELECT IsEndDay FROM T_Recharge").toInt(), 0);
    // Takes the trial rows out again. newInstallationHasNoBusinessData() runs later on the same
    // database and expects T_Bill and T_BillDetail to be empty.
    QVERIFY(m_seed.rollback());
}

// T_Bill_Col describes the columns of several document parts, told apart by TableFlag. The checks
// go from "the part has rows" to the names it must have, and then to rules for the values in the
// rows.
void TestSchema::billColumnsForEveryPart()
{
    for (const char* flag : {"1", "2", "3", "4", "5", "6", "9", "13", "14"})
        QVERIFY2(scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = ?", {flag}).toInt() > 0, flag);

    // Head rows the editors look for by exact name.
    QStringList head{"CustID",  "CustName", "BillNO",  "SendDate", "Ck",      "SalesmanName",
                     "PayType", "Address",  "LinkMan", "Tel",      "OrderNO", "Rem"};
    // Adds Rem1 to Rem15 to the twelve names above, which makes 27 names to find in each of the
    // two head parts.
    for (int i = 1; i <= 15; ++i)
        head << QString("Rem%1").arg(i);
    // COLLATE BINARY overrides the column's own comparison, which ignores case, so "Custid" would
    // not do for "CustID" here. The count must be 1, so a doubled row fails like a missing one.
    for (const char* flag : {"1", "5"}) {
        for (const QString& c : head)
            QVERIFY2(scalar(m_seed,
                            "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = ? AND ColName = ? "
                            "COLLATE BINARY",
                            {flag, c})
                             .toInt()
                         == 1,
                     qPrintable(QString(flag) + " " + c));
    }
    for (const char* c : {"CustID", "CustName", "InBillNO", "Ck", "Rem15"})
        QVERIFY2(scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '3' AND ColName = ?", {c}).toInt()
                     == 1,
                 c);
    for (const char* c : {"GG", "Ys", "Size", "Ph", "Price", "Amount", "Rem20", "Dqsj"})
        QVERIFY2(scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '2' AND ColName = ?", {c}).toInt()
                     == 1,
                 c);
    for (const char* c : {"CustID", "CustLevel", "Yszk", "Jf", "Rem20", "Rem"})
        QVERIFY2(scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '9' AND ColName = ?", {c}).toInt()
                     == 1,
                 c);

    // Readers that ignore the part take whichever Price/Amount row comes first.
    QCOMPARE(scalar(m_seed, "SELECT COUNT(DISTINCT ShowFormat) FROM T_Bill_Col WHERE ColName = 'Price'").toInt(), 1);
    QCOMPARE(scalar(m_seed, "SELECT COUNT(DISTINCT ShowFormat) FROM T_Bill_Col WHERE ColName = 'Amount'").toInt(), 1);
    QCOMPARE(
        scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Col WHERE ShowFormat IS NULL AND ColName IN ('Price','Amount')")
            .toInt(),
        0);
    // Order within a part is a strict sequence.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM (SELECT TableFlag, SortID FROM T_Bill_Col "
                    "GROUP BY TableFlag, SortID HAVING COUNT(*) > 1) d")
                 .toInt(),
             0);
    // The three columns hold words or digits from fixed sets, and a value outside its set in any
    // of them makes the row count.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM T_Bill_Col WHERE EditType NOT IN ('填写','选择') "
                    "OR ColType NOT IN ('字符','数字','日期') OR Bt NOT IN ('0','1')")
                 .toInt(),
             0);
    // A column filled by choosing has to name a dictionary that exists. The rows with no Code are
    // the dictionary types themselves, as dictionaries() checks, so only those names are accepted.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM T_Bill_Col WHERE EditType = '选择' AND "
                    "DictName NOT IN (SELECT DictName FROM T_Sys_Dict WHERE Code IS NULL)")
                 .toInt(),
             0);
}

// Some templates have fixed numbers, and each must keep its name and its kind, the BillType. An
// edit of the seed rows that renumbers templates fails here.
void TestSchema::fixedTemplates()
{
    struct Row {
        int iid;
        const char* name;
        const char* kind;
    };
    const Row rows[] = {
        {1, "送货单", "1"}, {70, "对账单", "5"}, {71, "订单", "6"}, {72, "报价单", "7"}, {73, "采购对账单", "8"}};
    for (const Row& r : rows) {
        QSqlQuery q(m_seed);
        q.prepare("SELECT ReportDw, BillType, BaseDw FROM T_Bill_Style WHERE IID = ?");
        q.addBindValue(r.iid);
        QVERIFY(q.exec());
        QVERIFY2(q.next(), qPrintable(QString::number(r.iid)));
        QCOMPARE(q.value(0).toString(), QString(r.name));
        QCOMPARE(q.value(1).toString(), QString(r.kind));
        // BaseDw must be filled for the fixed templates, whatever its text is.
        QVERIFY(!q.value(2).toString().isEmpty());
    }
    // At least one waybill template, and at most one default per kind.
    QVERIFY(scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Style WHERE BillType = '2'").toInt() >= 1);
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM (SELECT BillType FROM T_Bill_Style WHERE IsDefault = '1' "
                    "GROUP BY BillType HAVING COUNT(*) > 1) d")
                 .toInt(),
             0);
    // The query above allows a kind to have no default at all. For kind 1 exactly one is required,
    // and the next line pins it to template 1, whose kind the loop has already checked.
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Bill_Style WHERE IsDefault = '1' AND BillType = '1'").toInt(), 1);
    QCOMPARE(scalar(m_seed, "SELECT IsDefault FROM T_Bill_Style WHERE IID = 1").toString(), QString("1"));
}

// Covers three linked tables: the menu, the catalogue of rights and the language table. The links
// rest on digits: a module's number begins with its group's number, and a right's number begins
// with its module's.
void TestSchema::menuAndRights()
{
    struct Module {
        int iid;
        const char* window;
    };
    // Number and window belong together for these modules, so neither can be changed in the seed
    // rows without changing this list.
    const Module fixed[] = {{1001, "w_bill_edit"},    {1002, "w_bill_list"},    {1003, "w_rpt_dzd"},
                            {1009, "w_store"},        {2001, "w_bill_in_list"}, {2003, "w_supp"},
                            {3001, "w_bill_db_list"}, {4009, "w_rpt_sprb"},     {5001, "w_product"},
                            {5003, "w_sale"},         {9901, "w_user"},         {9904, "w_dict"}};
    for (const Module& m : fixed)
        QCOMPARE(scalar(m_seed, "SELECT WindowName FROM T_Menu WHERE IID = ?", {m.iid}).toString(), QString(m.window));
    // The purchase list is told apart from the returns list by its caption.
    QCOMPARE(scalar(m_seed, "SELECT MenuName FROM T_Menu WHERE IID = 2001").toString(), QString("采购管理"));
    // Two menu rows open the same window, so the window name alone does not identify the purchase
    // list; number 2001 and its caption do.
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Menu WHERE WindowName = 'w_bill_in_list'").toInt(), 2);

    // Every module sits under an existing group, four digits starting with the group's two.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM T_Menu m WHERE parentid <> 0 AND (m.IID / 100 <> parentid OR "
                    "NOT EXISTS (SELECT 1 FROM T_Menu g WHERE g.IID = m.parentid AND g.parentid = 0))")
                 .toInt(),
             0);
    // The four digits matter for the rights below, where the first four characters of a RightID
    // are taken as the module's number.
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Menu WHERE parentid <> 0 AND (IID < 1000 OR IID > 9999)").toInt(),
             0);
    // Lists groups with more than 20 modules and expects none, so the twenty-first module of a
    // group makes this fail.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM (SELECT parentid FROM T_Menu WHERE parentid <> 0 "
                    "GROUP BY parentid HAVING COUNT(*) > 20) d")
                 .toInt(),
             0);
    // Each module has its run right in the catalogue, and the catalogue names only modules.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM T_Menu m WHERE parentid <> 0 AND NOT EXISTS "
                    "(SELECT 1 FROM t_sys_right r WHERE r.RightID = CAST(m.IID AS TEXT) || '01')")
                 .toInt(),
             0);
    // The till's staff salaries have a right but no desk module: the till opens them.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM t_sys_right r WHERE r.RightID <> '700801' AND NOT EXISTS (SELECT 1 "
                    "FROM T_Menu m WHERE m.IID = r.menuiid AND CAST(m.IID AS TEXT) = substr(r.RightID, 1, 4))")
                 .toInt(),
             0);
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM t_sys_right WHERE RightID = '700801' AND menuiid = 7008").toInt(), 1);
    // Rights beyond the run right, for modules 1001 and 1002. Each must occur exactly once, so a
    // right entered twice fails as well.
    for (const char* right : {"100102", "100103", "100104", "100202", "100203"})
        QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM t_sys_right WHERE RightID = ?", {right}).toInt(), 1);
    // Every caption goes through the language table.
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Menu WHERE MenuName NOT IN (SELECT cn FROM t_sys_lang)").toInt(),
             0);
    QCOMPARE(
        scalar(m_seed, "SELECT COUNT(*) FROM t_sys_lang WHERE ft IS NULL OR ft = '' OR en IS NULL OR en = ''").toInt(),
        0);
    // A sample that the ft column really holds the traditional form and is not just a copy of cn.
    QCOMPARE(scalar(m_seed, "SELECT ft FROM t_sys_lang WHERE cn = '会员卡余额'").toString(), QString("會員卡余額"));
}

// T_Sys_Dict holds two kinds of rows in one table: types, which have no Code, and the entries of a
// type, which do. The checks fix how the keys of both kinds are built, since other tables join to
// them.
void TestSchema::dictionaries()
{
    QCOMPARE(scalar(m_seed, "SELECT DictName FROM T_Sys_Dict WHERE IID = '0002'").toString(), QString("支付方式"));
    QCOMPARE(scalar(m_seed, "SELECT DictName FROM T_Sys_Dict WHERE IID = '0006'").toString(), QString("仓库"));
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Sys_Dict WHERE DictType = '0006' AND Name = '产品库'").toInt(), 1);
    QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Sys_Dict WHERE DictName = '产品属性' AND Code IS NOT NULL").toInt(),
             6);
    for (const char* name : {"商品类别", "签回状态", "部门", "品牌", "单位", "颜色", "尺码"})
        QCOMPARE(scalar(m_seed, "SELECT COUNT(*) FROM T_Sys_Dict WHERE DictName = ? AND Code IS NULL", {name}).toInt(),
                 1);
    // Type rows have four-character keys and no code, entries the type + a serial as key and code.
    QCOMPARE(
        scalar(m_seed, "SELECT COUNT(*) FROM T_Sys_Dict WHERE Code IS NULL AND (length(IID) <> 4 OR IID <> DictType)")
            .toInt(),
        0);
    // An ordinary entry's eight characters are the type's four and a serial of four, so an entry
    // of type 0006 has the form 00060001 in both IID and Code. Type 0001 is built differently and
    // has its own check below.
    QCOMPARE(scalar(m_seed,
                    "SELECT COUNT(*) FROM T_Sys_Dict WHERE Code IS NOT NULL AND DictType <> '0001' AND "
                    "(IID <> Code OR length(Code) <> 8 OR substr(Code, 1, 4) <> DictType)")
                 .toInt(),
             0);
    // In type 0001 the Code leaves out the type and is 2, 4, 6 or 8 characters long, while the key
    // puts 0001 in front: Code 0102 belongs to IID 00010102. demoFirm() finds a product's category
    // through the same key.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Sys_Dict WHERE DictType = '0001' AND Code IS NOT NULL AND "
                    "(IID <> '0001' || Code OR length(Code) NOT IN (2, 4, 6, 8))")
                 .toInt(),
             0);
    // Entries carry their type's name.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Sys_Dict e JOIN T_Sys_Dict t ON t.IID = e.DictType "
                    "WHERE e.Code IS NOT NULL AND e.DictName <> t.DictName")
                 .toInt(),
             0);
}

// The seed database must hold settings and no trade data. Rows that belong to the demo firm and
// slip into the seed folder are noticed here.
void TestSchema::newInstallationHasNoBusinessData()
{
    for (const char* t : {"T_Product", "T_Customer", "T_Supplier", "T_SaleMan", "T_Store", "T_Bill", "T_BillDetail",
                          "T_BillIn", "T_BillOutPay", "T_Sys_Log", "T_UploadData"})
        QVERIFY2(scalar(m_seed, QString("SELECT COUNT(*) FROM %1").arg(t)).toInt() == 0, t);
    QCOMPARE(scalar(m_seed, "SELECT KeyData FROM T_Sys_Option WHERE IID = '1'").toString(), QString());
}

// Fixes the size of the demo firm and checks that its rows refer to each other properly. The exact
// counts, such as 33 products, have to be changed here when demo rows are added; those written
// with >= leave room.
void TestSchema::demoFirm()
{
    QCOMPARE(scalar(m_demo, "SELECT COUNT(*) FROM T_Product").toInt(), 33);
    QVERIFY(scalar(m_demo, "SELECT COUNT(DISTINCT TypeCode) FROM T_Product").toInt() >= 3);
    // Counts products with an incomplete row or prices out of order. Price must not be below
    // Price2, nor Price2 below Price5: 10, 9 and 7 pass, 10, 7 and 9 do not.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Product WHERE TM IS NULL OR length(TM) <> 13 OR Price2 IS NULL "
                    "OR Price5 IS NULL OR Price2 > Price OR Price5 > Price2 OR GG IS NULL OR Unit IS NULL")
                 .toInt(),
             0);
    // Each product's category exists in the category tree under the same name.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Product p WHERE NOT EXISTS (SELECT 1 FROM T_Sys_Dict d "
                    "WHERE d.IID = '0001' || p.TypeCode AND d.Name = p.ProductType)")
                 .toInt(),
             0);
    QCOMPARE(scalar(m_demo, "SELECT COUNT(*) FROM T_Customer").toInt(), 10);
    // Customers without a level are left out of this count, but the next query allows them.
    QVERIFY(scalar(m_demo, "SELECT COUNT(DISTINCT CustLevel) FROM T_Customer WHERE CustLevel <> ''").toInt() >= 3);
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Customer WHERE CustLevel NOT IN ('', '普通会员', '中级会员', "
                    "'高级会员', '特级会员')")
                 .toInt(),
             0);
    QCOMPARE(scalar(m_demo, "SELECT COUNT(*) FROM T_Supplier").toInt(), 5);
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Sys_Dict WHERE DictType = '0006' AND Code IS NOT NULL "
                    "AND Name <> '产品库'")
                 .toInt(),
             2);
    QVERIFY(scalar(m_demo, "SELECT COUNT(*) FROM T_Bill").toInt() >= 3);
    QVERIFY(scalar(m_demo, "SELECT COUNT(*) FROM T_BillIn").toInt() >= 3);
    QVERIFY(scalar(m_demo, "SELECT COUNT(*) FROM T_BillOutPay").toInt() >= 2);
    QVERIFY(!scalar(m_demo, "SELECT KeyData FROM T_Sys_Option WHERE IID = '1'").toString().isEmpty());
    // Documents name partners, stores and products that exist, in 2026.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Bill WHERE CustID NOT IN (SELECT CustID FROM T_Customer) "
                    "OR NDate NOT LIKE '2026-%'")
                 .toInt(),
             0);
    // A line must point to an existing product, an existing head and a store named in the
    // dictionary. The store is referred to by its name and not by its code, so renaming a store
    // affects the documents.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_BillDetail WHERE ProductID NOT IN (SELECT ProductID FROM T_Product) "
                    "OR BillNO NOT IN (SELECT BillNO FROM T_Bill) OR Ck NOT IN "
                    "(SELECT Name FROM T_Sys_Dict WHERE DictType = '0006')")
                 .toInt(),
             0);
    QCOMPARE(
        scalar(m_demo, "SELECT COUNT(*) FROM T_BillIn WHERE SuppID NOT IN (SELECT SuppID FROM T_Supplier)").toInt(), 0);
    QCOMPARE(
        scalar(m_demo, "SELECT COUNT(*) FROM T_Bill WHERE SalesmanName NOT IN (SELECT Name FROM T_SaleMan)").toInt(),
        0);
}

// Rebuilds the stock from the document lines and compares it with T_Store as two sets of rows
// keyed by store, product and Ph. Any change to demo documents that moves goods needs the matching
// change in T_Store.
void TestSchema::demoStockMatchesDocuments()
{
    // Stock recomputed here from the lines, both ways against T_Store.
    const QString moves = R"(
        SELECT Ck, ProductID AS PID, COALESCE(Ph, '') AS Ph, Amount AS Qty FROM T_BillInDetail
        UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), Amount FROM T_BillSyDetail
        UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), Amount FROM T_BillPdDetail
        UNION ALL SELECT Drck, ProductID, COALESCE(Ph, ''), Amount FROM T_BillDbDetail
        UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), -Amount FROM T_BillDbDetail
        UNION ALL SELECT Ck, ProductID, COALESCE(Ph, ''), -Amount FROM T_BillDetail WHERE IsCancel = 0)";
    // Rounding to six places removes the small remainders of floating-point sums, so equal stock
    // compares equal. Combinations that come out at zero are dropped, which means T_Store must not
    // hold zero rows either.
    const QString computed = "SELECT Ck, PID, Ph, ROUND(SUM(Qty), 6) AS Amount FROM (" + moves
        + ") mv GROUP BY Ck, PID, Ph HAVING ROUND(SUM(Qty), 6) <> 0";
    const QString stored = "SELECT Ck, PID, Ph, ROUND(Amount, 6) FROM T_Store";
    // EXCEPT works in one direction only. The first query finds stock that the documents give but
    // T_Store lacks or has with another amount, the second finds T_Store rows that no document
    // explains.
    QCOMPARE(scalar(m_demo, "SELECT COUNT(*) FROM (" + computed + " EXCEPT " + stored + ") d").toInt(), 0);
    QCOMPARE(scalar(m_demo, "SELECT COUNT(*) FROM (" + stored + " EXCEPT " + computed + ") d").toInt(), 0);
    QVERIFY(scalar(m_demo, "SELECT COUNT(*) FROM T_Store").toInt() > 30);
    QCOMPARE(scalar(m_demo, "SELECT COUNT(*) FROM T_Store WHERE Amount < 0").toInt(), 0);
    // The two stores, and 产品库 of the product editor's opening stock.
    QCOMPARE(scalar(m_demo, "SELECT COUNT(DISTINCT Ck) FROM T_Store").toInt(), 3);
    // Store-level rows carry the product's data.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Store s JOIN T_Product p ON p.ProductID = s.PID "
                    "WHERE s.PName <> p.ProductName OR s.Price <> p.Price OR s.Unit <> p.Unit")
                 .toInt(),
             0);
}

// A document marked paid owes nothing; one that owes nothing is marked paid.
void TestSchema::demoPaidStatesAgreeWithMoney_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("unpaid");
    QTest::newRow("delivery notes and till sales") << "T_Bill" << "已收款" << "未收款";
    QTest::newRow("purchases and returns") << "T_BillIn" << "已付款" << "未付款";
}

void TestSchema::demoPaidStatesAgreeWithMoney()
{
    QFETCH(QString, table);
    QFETCH(QString, paid);
    QFETCH(QString, unpaid);
    // Goes through the documents one by one so that the failure message can name them; each entry
    // shows the number, the open amount and the state found.
    QSqlQuery q(m_demo);
    QVERIFY(q.exec(QStringLiteral("SELECT BillNO, QkMoney, IsSk FROM %1 ORDER BY BillNO").arg(table)));
    QStringList wrong;
    int rows = 0;
    while (q.next()) {
        ++rows;
        // Comparing in whole cents ignores remainders below half a cent. An open amount of either
        // sign counts as owing, so a negative one must be marked unpaid too.
        const bool owes = cents(q.value(1)) != 0;
        if (q.value(2).toString() != (owes ? unpaid : paid))
            wrong << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
    }
    // Without enough rows the loop would prove nothing, so the table must hold at least four
    // documents.
    QVERIFY(rows > 3);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// Checks the stored totals against the documents on three levels: partners against their
// documents, heads against their lines, and the money columns within a head. scalar() opens its
// own query each time, so the outer cursor is not disturbed.
void TestSchema::demoTotalsMatchDocuments()
{
    QSqlQuery q(m_demo);
    QVERIFY(q.exec("SELECT CustID, SellNum, SellMoney, PayMoney, AccMoney, FpMoney FROM T_Customer"));
    int withDocs = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const int n = scalar(m_demo, "SELECT COUNT(*) FROM T_Bill WHERE CustID = ? AND IsCancel = 0", {id}).toInt();
        const qint64 sell = cents(
            scalar(m_demo, "SELECT COALESCE(SUM(YsMoney), 0) FROM T_Bill WHERE CustID = ? AND IsCancel = 0", {id}));
        // Paid money comes from two places, what was paid on the delivery note itself and later
        // receipts. With notes of 500.00, 200.00 paid on them and a receipt of 100.00, paid is
        // 30000 cents and AccMoney must be 200.00.
        const qint64 paid =
            cents(
                scalar(m_demo, "SELECT COALESCE(SUM(PayMoney), 0) FROM T_Bill WHERE CustID = ? AND IsCancel = 0", {id}))
            + cents(scalar(m_demo, "SELECT COALESCE(SUM(PayMoney), 0) FROM T_BillOutPay WHERE CustID = ?", {id}));
        QCOMPARE(q.value(1).toInt(), n);
        QCOMPARE(cents(q.value(2)), sell);
        QCOMPARE(cents(q.value(3)), paid);
        QCOMPARE(cents(q.value(4)), sell - paid);
        // The invoiced total is the sum of the customer's invoices.
        QCOMPARE(cents(q.value(5)),
                 cents(scalar(m_demo, "SELECT COALESCE(SUM(PayMoney), 0) FROM T_BillOutFp WHERE CustID = ?", {id})));
        // Adds 1 for a customer with at least one valid note. The check after the loop makes sure
        // the comparisons were not all between zeros.
        withDocs += n > 0;
    }
    QVERIFY(withDocs >= 3);

    // The same check for suppliers, with YfMoney of T_BillIn as the amount due and T_BillInPay as
    // the later payments. Here every purchase document counts, with no condition on cancelling.
    QVERIFY(q.exec("SELECT SuppID, SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier"));
    while (q.next()) {
        const QString id = q.value(0).toString();
        const qint64 sell =
            cents(scalar(m_demo, "SELECT COALESCE(SUM(YfMoney), 0) FROM T_BillIn WHERE SuppID = ?", {id}));
        const qint64 paid =
            cents(scalar(m_demo, "SELECT COALESCE(SUM(PayMoney), 0) FROM T_BillIn WHERE SuppID = ?", {id}))
            + cents(scalar(m_demo, "SELECT COALESCE(SUM(PayMoney), 0) FROM T_BillInPay WHERE SuppID = ?", {id}));
        QCOMPARE(q.value(1).toInt(), scalar(m_demo, "SELECT COUNT(*) FROM T_BillIn WHERE SuppID = ?", {id}).toInt());
        QCOMPARE(cents(q.value(2)), sell);
        QCOMPARE(cents(q.value(3)), paid);
        QCOMPARE(cents(q.value(4)), sell - paid);
    }

    // Heads agree with their lines and with their own money columns.
    for (const char* t : {"T_Bill", "T_BillIn"}) {
        const QString line = QString(t) == "T_Bill" ? "T_BillDetail" : "T_BillInDetail";
        QSqlQuery h(m_demo);
        QVERIFY(h.exec(QString("SELECT BillNO, BillNum, BillMoney FROM %1").arg(t)));
        while (h.next()) {
            const QString no = h.value(0).toString();
            // BillNum is a quantity, not money; cents() is used here just to compare it to two
            // decimal places.
            QCOMPARE(cents(h.value(1)),
                     cents(scalar(m_demo, QString("SELECT SUM(Amount) FROM %1 WHERE BillNO = ?").arg(line), {no})));
            QCOMPARE(cents(h.value(2)),
                     cents(scalar(m_demo, QString("SELECT SUM(BillMoney) FROM %1 WHERE BillNO = ?").arg(line), {no})));
            // A line's money is amount times price rounded to cents: 3 at 3.33 must give 9.99. The
            // tolerance of 0.001 absorbs floating-point noise and is well below one cent.
            QCOMPARE(scalar(m_demo,
                            QString("SELECT COUNT(*) FROM %1 WHERE BillNO = ? AND "
                                    "ABS(BillMoney - ROUND(Amount * Price, 2)) > 0.001")
                                .arg(line),
                            {no})
                         .toInt(),
                     0);
        }
    }
    // With BillMoney 100, ZkMoney 10 and YfMoney 5, YsMoney must be 85, and with PayMoney 85
    // QkMoney is 0 and the state must be 已收款. In the last condition both comparisons yield 0 or 1,
    // so <> finds documents where the state and the open amount disagree.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_Bill WHERE ABS(YsMoney - (BillMoney - ZkMoney - YfMoney)) > 0.001 "
                    "OR ABS(QkMoney - (YsMoney - PayMoney)) > 0.001 "
                    "OR (IsSk = '已收款') <> (ABS(QkMoney) < 0.001)")
                 .toInt(),
             0);
    // In T_BillIn, YfMoney is the amount due after YhMoney, while in T_Bill it is one of the
    // deductions. COALESCE lets a missing state count as not paid; otherwise the comparison would
    // give NULL and the row would not be counted.
    QCOMPARE(scalar(m_demo,
                    "SELECT COUNT(*) FROM T_BillIn WHERE ABS(YfMoney - (BillMoney - YhMoney)) > 0.001 "
                    "OR ABS(QkMoney - (YfMoney - PayMoney)) > 0.001 "
                    "OR (COALESCE(IsSk, '') = '已付款') <> (ABS(QkMoney) < 0.001)")
                 .toInt(),
             0);
    // A customer's delivered line prices are that customer's member-level
    // prices, but for a gift (price 0).
    QCOMPARE(scalar(m_demo, R"(SELECT COUNT(*) FROM T_BillDetail d JOIN T_Customer c ON c.CustID = d.CustID
                              JOIN T_Product p ON p.ProductID = d.ProductID
                              WHERE d.Price <> 0 AND d.Price <> CASE c.CustLevel WHEN '普通会员' THEN p.Price2 WHEN '中级会员' THEN p.Price3
                                    WHEN '高级会员' THEN p.Price4 WHEN '特级会员' THEN p.Price5 ELSE p.Price END)")
                 .toInt(),
             0);
}

// Replays each customer's history and compares the balances printed on the notes with the running
// ones. Changing one demo note or receipt therefore shifts the figures on that customer's later
// notes.
void TestSchema::demoArrearsChain()
{
    // Per customer, notes and receipts in time order: each note carries the
    // balance before it and after it; receipts lower the balance.
    QSqlQuery q(m_demo);
    // Both tables are brought to the same eight columns, with zeros where a receipt has nothing to
    // give. Column 4 is what a note leaves unpaid or what a receipt brings in. Sorting by customer
    // and time puts receipts between the notes they fall between.
    QVERIFY(q.exec(R"(SELECT CustID, NDate, 'note', QkMoney, PreArrears, SumArrears, BillMoney, Sales FROM T_Bill
                      UNION ALL SELECT CustID, NDate, 'receipt', PayMoney, 0, 0, 0, 0 FROM T_BillOutPay
                      ORDER BY 1, 2)"));
    // Kept per customer in cents. A customer not seen yet starts at 0, because value() and
    // operator[] of QHash both give 0 for a missing key.
    QHash<QString, qint64> balance, sales;
    int notes = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        if (q.value(2).toString() == "receipt") {
            balance[id] -= cents(q.value(3));
            continue;
        }
        ++notes;
        // Compared before the note is added and again after it. A first note with 300 unpaid shows
        // 0 and 300; after a receipt of 100, a second with 50 unpaid shows 200 and 250.
        QCOMPARE(cents(q.value(4)), balance.value(id));
        balance[id] += cents(q.value(3));
        QCOMPARE(cents(q.value(5)), balance.value(id));
        // Sales is a running total of BillMoney including the current note, and receipts do not
        // change it.
        sales[id] += cents(q.value(6));
        QCOMPARE(cents(q.value(7)), sales.value(id));
    }
    QVERIFY(notes >= 3);
    // The last balance is what the customer owes.
    for (auto it = balance.constBegin(); it != balance.constEnd(); ++it)
        QCOMPARE(cents(scalar(m_demo, "SELECT AccMoney FROM T_Customer WHERE CustID = ?", {it.key()})), it.value());
}

// Loads the same files through SQLite's own command-line program, so they are also parsed without
// splitStatements(). The result is then compared with the demo database built through Qt.
void TestSchema::sqliteCliLoadsEveryFile()
{
    const QString cli = "/usr/bin/sqlite3";
    // The program is optional: where it is not installed at this path, the test is reported as
    // skipped and not as failed.
    if (!QFile::exists(cli))
        QSKIP("no sqlite3 command-line program");
    const QString path = m_dir.filePath("cli.db");
    for (const QString& f : sqlFiles(true)) {
        QProcess p;
        p.setStandardInputFile(f);
        // Each file gets its own process on the same database file, so the rows build up as in
        // initTestCase(). With -bail the program stops at the first error instead of carrying on
        // with the next statement.
        p.start(cli, {"-bail", path});
        // Waits up to two minutes per file; a program that does not start or finish fails the
        // test.
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Anything on the error output counts as a failure, even with exit code 0, so warnings are
        // noticed as well.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && err.isEmpty(),
                 qPrintable(QFileInfo(f).fileName() + ": " + err));
    }
    {
        // The inner block ends the life of this handle before removeDatabase() is called, for the
        // same reason as the order in cleanupTestCase().
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // The table counts include SQLite's own sqlite_sequence on both sides if it is listed, so
        // they can be compared directly.
        QCOMPARE(db.tables().size(), m_demo.tables().size());
        for (const char* t : {"T_Sys_Option", "T_Bill_Col", "T_Menu", "T_Product", "T_Store", "T_Bill"})
            QCOMPARE(scalar(db, QString("SELECT COUNT(*) FROM %1").arg(t)).toInt(),
                     scalar(m_demo, QString("SELECT COUNT(*) FROM %1").arg(t)).toInt());
        // The stored hash must be the same text by both routes. It is full of $ signs and is a
        // good sign that strings arrive unchanged.
        QCOMPARE(scalar(db, "SELECT Pwd FROM T_User WHERE IID = '0'"),
                 scalar(m_demo, "SELECT Pwd FROM T_User WHERE IID = '0'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("cli");
}

// Supplies main() with a core application and no GUI, so the tests need no display. The .moc file
// is included afterwards because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
