/*
 * Feeds texts to f_getpy and checks the string of pinyin initials it returns. One table holds
 * whole texts with their expected codes, copied characters among them; the other holds the 23
 * characters at which a new initial begins in GB2312 order. Each of these is tested together with
 * the character one code below it, which below() and gbChar() work out, so both sides of every
 * boundary are pinned.
 */
#include "common/pinyin.h"

#include "runtime/core/textfile.h"

#include <QtTest>

using rt::Value;

namespace {

QString gbChar(int code)
{
    // Lead byte first: 0xB0CB becomes the bytes B0 CB, which decode to 八.
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return rt::fromGb18030(QByteArray(bytes, 2));
}

// The code just below a GB2312 code: rows have the cells A1 to FE.
int below(int code) { return (code & 0xFF) == 0xA1 ? ((code >> 8) - 1) << 8 | 0xFE : code - 1; }

} // namespace

class TestPinyin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test fills the table in the _data slot and then runs its partner once per row.
    void codes_data();
    void codes();
    void boundaries_data();
    void boundaries();
};

void TestPinyin::codes_data()
{
    QTest::addColumn<Value>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("张三") << Value("张三") << "ZS";
    QTest::newRow("李四") << Value("李四") << "LS";
    QTest::newRow("北京") << Value("北京") << "BJ";
    QTest::newRow("letter and digit copied") << Value("A4纸") << "A4Z";
    QTest::newRow("lower case copied") << Value("ab") << "ab";
    QTest::newRow("啊 just below 阿") << Value("啊") << "啊";
    QTest::newRow("芭 below 八") << Value("芭") << "A";
    QTest::newRow("击 below 讥") << Value("击") << "H";
    QTest::newRow("阔 above 廓") << Value("阔") << "L";
    // No boundary follows 匝, so second-level characters, which GB2312 sorts by radical and not by
    // pinyin, come out as Z.
    QTest::newRow("second level") << Value("亍") << "Z";
    QTest::newRow("last second-level character") << Value("齄") << "Z";
    QTest::newRow("empty text") << Value("") << "";
    QTest::newRow("null") << Value() << "";
    QTest::newRow("blanks and punctuation kept") << Value(" 张三 Li-4 ") << " ZS Li-4 ";
    QTest::newRow("full-width forms and symbols") << Value("ＡＢ，《》") << "ＡＢ，《》";
    QTest::newRow("kana of GB2312") << Value("あ") << "あ";
    // Characters without a GB2312 code have no place among the boundaries.
    QTest::newRow("GBK-only character") << Value("萬") << "萬";
    QTest::newRow("beyond the BMP") << Value("𠀀王") << "𠀀W";
    QTest::newRow("Latin with accent") << Value("é王") << "éW";
    QTest::newRow("product name") << Value("康师傅红烧牛肉面") << "KSFHSNRM";
}

void TestPinyin::codes()
{
    QFETCH(Value, text);
    QFETCH(QString, code);
    // QString compares null and empty as equal, so the null row accepts either.
    QCOMPARE(f_getpy(text), code);
}

void TestPinyin::boundaries_data()
{
    QTest::addColumn<QString>("boundary");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("justBelow");
    QTest::addColumn<QString>("belowLetter");
    struct Row {
        const char* boundary;
        int code;
        char letter;
    };
    // Sorted by falling code, because the loop takes the letter below a boundary from the next
    // row. I, U and V begin no pinyin syllable and have no row.
    const Row rows[] = {
        {"匝", 0xD4D1, 'Z'}, {"丫", 0xD1BE, 'Y'}, {"夕", 0xCFA6, 'X'}, {"哇", 0xCDDB, 'W'}, {"他", 0xCBFB, 'T'},
        {"撒", 0xC8F6, 'S'}, {"然", 0xC8BB, 'R'}, {"七", 0xC6DF, 'Q'}, {"趴", 0xC5BF, 'P'}, {"哦", 0xC5B6, 'O'},
        {"拿", 0xC4C3, 'N'}, {"妈", 0xC2E8, 'M'}, {"廓", 0xC0AA, 'L'}, {"咖", 0xBFA7, 'K'}, {"讥", 0xBCA5, 'J'},
        {"哈", 0xB9FE, 'H'}, {"嘎", 0xB8C2, 'G'}, {"发", 0xB7A2, 'F'}, {"讹", 0xB6EF, 'E'}, {"搭", 0xB4EE, 'D'},
        {"擦", 0xB2C1, 'C'}, {"八", 0xB0CB, 'B'}, {"阿", 0xB0A2, 'A'},
    };
    const int count = int(std::size(rows));
    for (int i = 0; i < count; ++i) {
        const QString boundary = QString::fromUtf8(rows[i].boundary);
        QCOMPARE(gbChar(rows[i].code), boundary); // the fixture itself
        const QString lower = gbChar(below(rows[i].code));
        // Below the last boundary a character is copied.
        const QString belowLetter = i + 1 < count ? QString(QLatin1Char(rows[i + 1].letter)) : lower;
        // For 八 (0xB0CB) the neighbour 0xB0CA falls in the next row's range and yields A; for 阿
        // (0xB0A2) it is 啊 (0xB0A1), expected back unchanged.
        QTest::newRow(rows[i].boundary) << boundary << QString(QLatin1Char(rows[i].letter)) << lower << belowLetter;
    }
}

void TestPinyin::boundaries()
{
    QFETCH(QString, boundary);
    QFETCH(QString, letter);
    QFETCH(QString, justBelow);
    QFETCH(QString, belowLetter);
    QCOMPARE(f_getpy(Value(boundary)), letter);
    QCOMPARE(f_getpy(Value(justBelow)), belowLetter);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "test_pinyin.moc"
