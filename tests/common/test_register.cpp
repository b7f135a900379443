/*
 * Loads the brix_public library into one registry, then calls its functions by name from a table
 * of arguments and compares each returned value with the expected one. Qt Test runs initTestCase
 * before the data rows, so every row uses the registry filled there.
 */
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"

#include "client/globals.h"

#include <QtTest>

using rt::Value;

// Scripts of other libraries and layout expressions reach the functions only
// through the registry, with the arguments as runtime values.
class TestRegister : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void callByName_data();
    void callByName();

private:
    rt::ClassRegistry m_registry;
};

void TestRegister::initTestCase()
{
    gv_lang = QStringLiteral("1");
    const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"), m_registry);
    // A failed check here makes Qt Test skip the rows, so a library that did not load is told
    // once, with its own error.
    QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
}

void TestRegister::callByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<Value>>("args");
    QTest::addColumn<Value>("result");
    auto row = [](const char* tag, const char* name, QList<Value> args, Value result) {
        QTest::newRow(tag) << QString::fromLatin1(name) << args << result;
    };
    row("money words, any case", "F_ChnMoney", {Value(1005)}, Value("壹仟零伍元整"));
    // 5 with one decimal place is 0.5, hence five jiao.
    row("expression builder's name", "f_sys_chineseamount", {Value(rt::Decimal::fromParts(5, 1))}, Value("伍角整"));
    row("missing argument is null", "f_chnmoney", {}, Value(""));
    row("bignum", "f_bignum", {Value(100000)}, Value("壹拾万元整"));
    row("pinyin", "f_getpy", {Value("北京")}, Value("BJ"));
    row("date part", "f_bigdate", {Value("d"), Value(15)}, Value("壹拾伍"));
    // 50 with two places is 0.50, and the trailing zero is spelled as well.
    row("spaced figures", "f_chnmoney2", {Value(rt::Decimal::fromParts(50, 2)), Value(0)}, Value("伍零"));
    row("replace", "f_replace", {Value("a-b-c"), Value("-"), Value("")}, Value("abc"));
    row("replace keeps null", "f_replace", {Value(), Value("-"), Value("")}, Value());
    row("wrap", "f_zdzh", {Value("abcd"), Value(10), Value(100)}, Value("abc\r\nd"));
    // The folder must not exist, for the expected 1 is the answer to a file that cannot be opened.
    row("append to no folder", "f_strtofile", {Value("x"), Value("/nonexistent-folder-of-tests/x.txt")}, Value(1));
}

void TestRegister::callByName()
{
    QFETCH(QString, name);
    QFETCH(QList<Value>, args);
    QFETCH(Value, result);
    QCOMPARE(m_registry.call(name, args), result);
}

QTEST_GUILESS_MAIN(TestRegister)
#include "test_register.moc"
