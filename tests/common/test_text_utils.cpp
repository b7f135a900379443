/*
 * Exercises the text functions f_split, f_replace, f_zdzh and f_strtofile against fixed
 * expectations. The first three are tested from tables: a slot ending in _data fills the rows, and
 * Qt Test then runs the slot of the same name without that ending once per row. Arguments are
 * rt::Value so that null can be passed as well as text and numbers. The f_strtofile tests each
 * create their own ProgramFolder before the first write and read the results back from there.
 */
#include "common/text_utils.h"

#include "runtime/core/error.h"

#include "tests/support/program_folder.h"

#include <QtTest>

using rt::Value;

class TestTextUtils : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void replace_data();
    void replace();
    void replaceStopsAtTheTextLimit();
    void wrap_data();
    void wrap();
    void appendLines();
    void appendFailsSilently();
};

// A separator closes the piece before it instead of opening one after it, so a single trailing
// separator adds nothing: "a," gives one piece, "a,," gives "a" and an empty one, and "," alone
// gives one empty piece. Leading and inner empty pieces are kept.
void TestTextUtils::split_data()
{
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("separator");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("empty piece between") << Value("a,,b") << Value(",") << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << Value(",a") << Value(",") << QStringList{"", "a"};
    QTest::newRow("trailing separator") << Value("a,") << Value(",") << QStringList{"a"};
    QTest::newRow("two trailing") << Value("a,,") << Value(",") << QStringList{"a", ""};
    QTest::newRow("separator only") << Value(",") << Value(",") << QStringList{""};
    QTest::newRow("no separator") << Value("a") << Value(",") << QStringList{"a"};
    QTest::newRow("empty text") << Value("") << Value(",") << QStringList{};
    QTest::newRow("three numbers") << Value("12,34,56") << Value(",") << QStringList{"12", "34", "56"};
    QTest::newRow("tab list, trailing tab")
        << Value("t_title\tt_date\tdw_1\t") << Value("\t") << QStringList{"t_title", "t_date", "dw_1"};
    QTest::newRow("Chinese pieces") << Value("张三，李四") << Value("，") << QStringList{"张三", "李四"};
    QTest::newRow("longer separator") << Value("a||b||") << Value("||") << QStringList{"a", "b"};
    // Null text yields an empty list, just as empty text does, while a null or empty separator
    // leaves the text whole as one piece.
    QTest::newRow("null text") << Value() << Value(",") << QStringList{};
    QTest::newRow("null separator") << Value("a,b") << Value() << QStringList{"a,b"};
    QTest::newRow("empty separator") << Value("a,b") << Value("") << QStringList{"a,b"};
}

void TestTextUtils::split()
{
    QFETCH(Value, text);
    QFETCH(Value, separator);
    QFETCH(QStringList, pieces);
    QCOMPARE(f_split(text, separator), pieces);
}

void TestTextUtils::replace_data()
{
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("find");
    QTest::addColumn<Value>("with");
    QTest::addColumn<Value>("result");
    QTest::newRow("no occurrence") << Value("abc") << Value("x") << Value("y") << Value("abc");
    QTest::newRow("remove hyphens") << Value("2015-01-02") << Value("-") << Value("") << Value("20150102");
    QTest::newRow("same length") << Value("a.b.c") << Value(".") << Value(",") << Value("a,b,c");
    QTest::newRow("Chinese") << Value("张三丰三") << Value("三") << Value("四") << Value("张四丰四");
    // What a replacement leaves is searched again: four letters fold into one.
    QTest::newRow("doubled letters fold") << Value("aaaa") << Value("aa") << Value("a") << Value("a");
    QTest::newRow("run of five") << Value("xaaaaay") << Value("aa") << Value("a") << Value("xay");
    QTest::newRow("made by the replacement") << Value("abcc") << Value("bc") << Value("") << Value("ac");
    // Replacements that could feed themselves end after one pass.
    QTest::newRow("replacement holds the text") << Value("aXa") << Value("a") << Value("ab") << Value("abXab");
    // The result "abbaa" holds "ab" once more, made from the kept first letter and the start of
    // the replacement. Searching it again would grow the text, so it stays.
    QTest::newRow("replacement grows new ones") << Value("aab") << Value("ab") << Value("bbaa") << Value("abbaa");
    QTest::newRow("empty text to find") << Value("abc") << Value("") << Value("x") << Value("abc");
    QTest::newRow("null text") << Value() << Value("a") << Value("b") << Value();
    QTest::newRow("null find") << Value("abc") << Value() << Value("b") << Value("abc");
    // A null replacement makes the whole result null, but only when there is something to replace.
    QTest::newRow("null replacement, found") << Value("abc") << Value("b") << Value() << Value();
    QTest::newRow("null replacement, not found") << Value("abc") << Value("x") << Value() << Value("abc");
}

void TestTextUtils::replace()
{
    QFETCH(Value, text);
    QFETCH(Value, find);
    QFETCH(Value, with);
    QFETCH(Value, result);
    QCOMPARE(f_replace(text, find, with).debugString(), result.debugString());
}

void TestTextUtils::replaceStopsAtTheTextLimit()
{
    // 4096 blanks each made 8192 long: 32 million characters, past the limit.
    const Value blanks(QString(4096, u' '));
    // 4096 x 8192 is 33,554,432 characters and must throw, while 4096 x 4096, 16,777,216, must
    // still succeed. The limit can move only between these two without breaking this test.
    QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, f_replace(blanks, Value(" "), Value(QString(8192, u'x'))));
    QCOMPARE(f_replace(blanks, Value(" "), Value(QString(4096, u'x'))).toString().size(), qsizetype(4096 * 4096));
}

// A line's count grows by one character width at a time. The character that brings it up to the
// wrap width goes to a new line, after a CR LF, and is itself not counted there.
void TestTextUtils::wrap_data()
{
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("font");
    QTest::addColumn<Value>("width");
    QTest::addColumn<QString>("result");
    // 3 x 32.25 = 96.75 stays below 100; the fourth letter starts a line
    // that counts from 0, so later lines hold four.
    QTest::newRow("ASCII at 10 points") << Value("abcdefghijk") << Value(10) << Value(100) << "abc\r\ndefg\r\nhijk";
    // 5 x 27.40 is exactly 137: equal to the width is enough.
    QTest::newRow("reaching the width exactly") << Value("abcdef") << Value(8) << Value(137) << "abcd\r\nef";
    QTest::newRow("8 and 9 share the narrow width") << Value("abcdef") << Value(9) << Value(137) << "abcd\r\nef";
    QTest::newRow("Chinese at 12 points") << Value("中文字测试") << Value(12) << Value(150) << "中\r\n文字\r\n测试";
    QTest::newRow("wide at 9 points") << Value("中文字") << Value(9) << Value(123) << "中\r\n文字";
    QTest::newRow("wide at 8 points") << Value("中文字") << Value(8) << Value(111) << "中\r\n文字";
    QTest::newRow("mixed at 11 points") << Value("a中b") << Value(11) << Value(109) << "a中\r\nb";
    // CR and LF are counted like letters and do not reset the line: a, b and CR make 96.75, LF
    // reaches 129 and is moved to a new line, which puts the inserted CR LF between the two.
    QTest::newRow("existing breaks count narrow") << Value("ab\r\ncd") << Value(10) << Value(100) << "ab\r\r\n\ncd";
    QTest::newRow("other font size") << Value("abcdefghij") << Value(14) << Value(100) << "abcdefghij";
    QTest::newRow("null font") << Value("abcdefghij") << Value() << Value(100) << "abcdefghij";
    QTest::newRow("null width") << Value("abcdefghij") << Value(10) << Value() << "abcdefghij";
    QTest::newRow("null text") << Value() << Value(10) << Value(100) << "";
    // Each of these characters takes two UTF-16 units. The break must fall between characters; a
    // cut between the two units would leave halves that are no valid text.
    QTest::newRow("pair kept whole") << Value("𠀀𠀀") << Value(12) << Value(150) << "𠀀\r\n𠀀";
}

void TestTextUtils::wrap()
{
    QFETCH(Value, text);
    QFETCH(Value, font);
    QFETCH(Value, width);
    QFETCH(QString, result);
    QCOMPARE(f_zdzh(text, font, width), result);
}

void TestTextUtils::appendLines()
{
    tarvo::test::ProgramFolder folder;
    QCOMPARE(f_strtofile(Value("启动 2017-12-09"), Value("TarvoLog.txt")), 1);
    // A path with a drive letter ends up in the same file of the program folder as the bare name,
    // so this adds a second line to it.
    QCOMPARE(f_strtofile(Value("second"), Value("c:\\TarvoLog.txt")), 1);
    QCOMPARE(folder.readFile("TarvoLog.txt"), QByteArray("启动 2017-12-09\r\nsecond\r\n"));
    QCOMPARE(f_strtofile(Value(""), Value("TarvoLog.txt")), 1);
    QCOMPARE(folder.readFile("TarvoLog.txt"), QByteArray("启动 2017-12-09\r\nsecond\r\n\r\n"));
}

// The return value is 1 even when nothing could be written, so the outcome is checked on disk
// instead: a missing folder is not created, a folder in place of the file stays a folder, and null
// text creates no file.
void TestTextUtils::appendFailsSilently()
{
    tarvo::test::ProgramFolder folder;
    QCOMPARE(f_strtofile(Value("x"), Value("nofolder/log.txt")), 1);
    QVERIFY(!QFileInfo::exists(folder.filePath("nofolder")));
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    QCOMPARE(f_strtofile(Value("x"), Value("sub")), 1);
    QVERIFY(QFileInfo(folder.filePath("sub")).isDir());
    QCOMPARE(f_strtofile(Value(), Value("null.txt")), 1);
    QCOMPARE(f_strtofile(Value("x"), Value()), 1);
    QVERIFY(!QFileInfo::exists(folder.filePath("null.txt")));
}

QTEST_GUILESS_MAIN(TestTextUtils)
#include "test_text_utils.moc"
