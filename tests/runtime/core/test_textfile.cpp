/*
 * Checks reading, writing and appending text files in several encodings, along with the GB18030
 * conversion and the GB2312 sort order. The reader is given no encoding and must find it from the
 * bytes, so the writing tests read their output back to see that the two sides agree. Appending
 * must keep to the encoding the file already has. File names pass through the program's path
 * handling, which accepts other letter case and backslashes, while ProgramFolder looks at the
 * resulting files directly.
 */
#include "runtime/core/textfile.h"

#include "tests/support/program_folder.h"

#include <QtTest>

using tarvo::test::ProgramFolder;

// Lets addColumn() and QFETCH carry the enum in test rows; it has to stand at global scope, before
// the first use.
Q_DECLARE_METATYPE(rt::TextEncoding)

namespace {
// The blank and the CRLF put ASCII between the Chinese characters, so both widths of character and
// the line end are tested together.
const QString kChinese = QString::fromUtf8("送货单 系统启动\r\n第二行");
// kChinese in GB18030 (and GBK): 送 CBCD, 货 BBF5, 单 B5A5, 系 CFB5, 统 CDB3,
// 启 C6F4, 动 B6AF, 第 B5DA, 二 B6FE, 行 D0D0.
const QByteArray kChineseGb = QByteArray::fromHex("cbcdbbf5b5a520cfb5cdb3c6f4b6af0d0ab5dab6fed0d0");
} // namespace

class TestTextFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");

        const QByteArray utf8 = kChinese.toUtf8();
        QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
        // The UTF-16 bytes are put together by hand, so the reader is not checked against Qt's own
        // encoder. 送 is U+9001, which gives 01 90 in little-endian order and 90 01 in big-endian.
        for (QChar c : kChinese) {
            const ushort u = c.unicode();
            le += char(u & 0xFF);
            le += char(u >> 8);
            be += char(u >> 8);
            be += char(u & 0xFF);
        }
        QTest::newRow("utf-8") << utf8 << true << kChinese;
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + utf8 << true << kChinese;
        QTest::newRow("utf-16 LE") << le << true << kChinese;
        QTest::newRow("utf-16 BE") << be << true << kChinese;
        // CB opens a two-byte UTF-8 sequence but CD cannot continue it, so these bytes are no
        // valid UTF-8 and are taken as GB18030.
        QTest::newRow("gb18030") << kChineseGb << true << kChinese;
        QTest::newRow("gb18030 four-byte code") << QByteArray::fromHex("81308130") << true << QString(QChar(0x0080));
        QTest::newRow("ascii") << QByteArray("Server=localhost\r\n") << true << QString("Server=localhost\r\n");
        QTest::newRow("empty") << QByteArray() << true << QString();
        // Tab, escape (1B) and the old end-of-file mark (1A) are accepted as text and kept, unlike
        // the control bytes two rows down.
        QTest::newRow("tab, escape, end-of-file mark")
            << QByteArray("a\tb\x1b@\x1a") << true << QString("a\tb\x1b@\x1a");
        // The length is given because the literal would otherwise end at its first NUL.
        QTest::newRow("NUL bytes") << QByteArray("MZ\x90\0\x03\0\0\0", 8) << false << QString();
        QTest::newRow("control bytes") << QByteArray("abc\x01\x02\x03") << false << QString();
        QTest::newRow("invalid in every encoding") << QByteArray("\x80\xff\xfe\x80\x80") << false << QString();
        // Three bytes are one whole character and the lead byte of the next, and half a character
        // makes the whole text fail.
        QTest::newRow("truncated gb18030") << kChineseGb.left(3) << false << QString();
        // The mark promises UTF-16, but after the letter a comes a NUL character, which is refused
        // here too. The zero bytes that belong to ordinary UTF-16 characters are no reason to
        // refuse.
        QTest::newRow("utf-16 with NUL characters") << QByteArray("\xFF\xFE"
                                                                  "a\0\0\0",
                                                                  6)
                                                    << false << QString();
    }

    void readsEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        ProgramFolder folder;
        QVERIFY(folder.writeFile("In.txt", bytes));
        // Starting from the opposite of the expected result makes sure that readTextFile() sets
        // the flag in both cases.
        bool gotOk = !ok;
        // The file was written as In.txt, so on a file system that minds case the name has to be
        // matched without it. A refused file gives an empty text.
        QCOMPARE(rt::readTextFile("in.TXT", &gotOk), text);
        QCOMPARE(gotOk, ok);
    }

    void missingFileIsNotOk()
    {
        ProgramFolder folder;
        bool ok = true;
        QCOMPARE(rt::readTextFile("nothing.txt", &ok), QString());
        QVERIFY(!ok);
        // Set again because the call before left it false; otherwise the check for an empty name
        // would pass by itself.
        ok = true;
        QCOMPARE(rt::readTextFile(QString(), &ok), QString());
        QVERIFY(!ok);
    }

    void writesEncodings_data()
    {
        QTest::addColumn<rt::TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("prefix");

        // With no mark to look for, the prefix is the first character itself, three bytes in
        // UTF-8. A byte order mark in front would fail the row.
        QTest::newRow("utf-8 without BOM") << rt::TextEncoding::Utf8 << kChinese.toUtf8().left(3);
        QTest::newRow("utf-8 with BOM") << rt::TextEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("utf-16 LE") << rt::TextEncoding::Utf16LE << QByteArray("\xFF\xFE");
        QTest::newRow("utf-16 BE") << rt::TextEncoding::Utf16BE << QByteArray("\xFE\xFF");
        // GB18030 has no mark here either; the four bytes are the first two characters.
        QTest::newRow("gb18030") << rt::TextEncoding::Gb18030 << kChineseGb.left(4);
    }

    void writesEncodings()
    {
        QFETCH(rt::TextEncoding, encoding);
        QFETCH(QByteArray, prefix);
        ProgramFolder folder;
        QVERIFY(rt::writeTextFile("out.txt", kChinese, encoding));
        const QByteArray bytes = folder.readFile("out.txt");
        QVERIFY2(bytes.startsWith(prefix), bytes.toHex().constData());
        bool ok = false;
        // The reader is not told the encoding, so each form written must be one that it
        // recognises.
        QCOMPARE(rt::readTextFile("out.txt", &ok), kChinese);
        QVERIFY(ok);
    }

    void writeReplacesAndNeedsTheFolder()
    {
        ProgramFolder folder;
        QVERIFY(rt::writeTextFile("a.txt", "long first content"));
        // The other spelling must replace the existing file, and the shorter text must leave no
        // tail of the longer one.
        QVERIFY(rt::writeTextFile("A.TXT", "short"));
        QCOMPARE(folder.readFile("a.txt"), QByteArray("short"));
        // The backslash separates folder and file. A missing folder makes the write fail and is
        // not created on the way.
        QVERIFY(!rt::writeTextFile("NoFolder\\a.txt", "x"));
        QVERIFY(!QFileInfo::exists(folder.filePath("NoFolder")));
    }

    void writeRefusesAReadOnlyFile()
    {
        ProgramFolder folder;
        // A file where a folder should be refuses every user, root too.
        QVERIFY(folder.writeFile("plain.txt", "keep"));
        QVERIFY(!rt::writeTextFile("plain.txt\\a.txt", "changed"));
        QCOMPARE(folder.readFile("plain.txt"), QByteArray("keep"));
        QVERIFY(QFileInfo(folder.filePath("plain.txt")).isFile());

        QVERIFY(folder.writeFile("ro.txt", "keep"));
        QFile::setPermissions(folder.filePath("ro.txt"), QFileDevice::ReadOwner);
        // Where the mode does not stop this user from writing, the rest could not hold, so the
        // test ends here; the checks above have covered the refusal.
        if (QFileInfo(folder.filePath("ro.txt")).isWritable())
            return; // file modes bind no one here (root)
        QVERIFY(!rt::writeTextFile("ro.txt", "changed"));
        QCOMPARE(folder.readFile("ro.txt"), QByteArray("keep"));
    }

    void appendLine_data()
    {
        // The dash is needed because an empty value already stands for an existing file with
        // nothing in it.
        QTest::addColumn<QByteArray>("before"); // "-" = no file
        QTest::addColumn<QByteArray>("after");

        const QByteArray line = QString::fromUtf8("2017-12-0908:05:31系统启动").toUtf8();
        QTest::newRow("new file") << QByteArray("-") << line + "\r\n";
        QTest::newRow("empty file") << QByteArray() << line + "\r\n";
        QTest::newRow("after a line") << QByteArray("first\r\n") << "first\r\n" + line + "\r\n";
        // An unfinished last line is closed with CRLF first, so that the new line does not run
        // into it.
        QTest::newRow("after an unended line") << QByteArray("first") << "first\r\n" + line + "\r\n";
        // 系统启动 in GB18030: CFB5 CDB3 C6F4 B6AF.
        QTest::newRow("legacy GB18030 file stays GB18030") << kChineseGb
                + "\r\n" << kChineseGb + "\r\n2017-12-0908:05:31" + QByteArray::fromHex("cfb5cdb3c6f4b6af") + "\r\n";
        // The added part is encoded without a byte order mark: a second one in the middle would be
        // read as a character. Each expected side starts with the old bytes unchanged.
        QTest::newRow("utf-16 file stays utf-16") << QByteArray("\xFF\xFE"
                                                                "a\0\r\0\n\0",
                                                                8)
                                                  << QByteArray("\xFF\xFE"
                                                                "a\0\r\0\n\0",
                                                                8)
                + QStringEncoder(QStringEncoder::Utf16LE)(QString::fromUtf8(line) + "\r\n");
    }

    void appendLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        ProgramFolder folder;
        if (before != "-")
            QVERIFY(folder.writeFile("TarvoLog.txt", before));
        // The absolute path on drive c: must end up in the program folder, where the next line
        // reads the file.
        QVERIFY(rt::appendLine("c:\\TarvoLog.txt", QString::fromUtf8("2017-12-0908:05:31系统启动")));
        // Comparing in hexadecimal makes a failure show the bytes, which differ in ways that text
        // would not reveal.
        QCOMPARE(folder.readFile("TarvoLog.txt").toHex(), after.toHex());
    }

    void appendLineNeedsTheFolder()
    {
        ProgramFolder folder;
        QVERIFY(!rt::appendLine("BillFile\\x.txt", "line"));
    }

    void gb18030RoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QString("Abc 1") << QByteArray("Abc 1");
        QTest::newRow("gb2312") << QString::fromUtf8("阿匝") << QByteArray::fromHex("b0a2d4d1");
        QTest::newRow("second level") << QString::fromUtf8("亍") << QByteArray::fromHex("d8a1");
        QTest::newRow("gbk extension") << QString::fromUtf8("丂") << QByteArray::fromHex("8140");
        // U+0080 is the first character that GB18030 writes with four bytes, so it gets the lowest
        // such code.
        QTest::newRow("four-byte BMP") << QString(QChar(0x0080)) << QByteArray::fromHex("81308130");
        // Characters beyond the BMP are counted on from 90308130, the code of U+10000. U+1F600
        // lies 62976 further, which is 4 * 12600 + 9 * 1260 + 123 * 10 + 6; added byte by byte
        // this gives 94 39 FC 36.
        QTest::newRow("outside the BMP") << QString::fromUtf8("😀") << QByteArray::fromHex("9439fc36");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void gb18030RoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(rt::toGb18030(text).toHex(), bytes.toHex());
        bool ok = false;
        QCOMPARE(rt::fromGb18030(bytes, &ok), text);
        QVERIFY(ok);
    }

    void gb18030BadBytesAreReplaced()
    {
        bool ok = true;
        // 80 is no valid start, and B0 is a lead byte with nothing after it. Each becomes one
        // U+FFFD while the letters around them survive, and ok turns false although text is
        // returned.
        QCOMPARE(rt::fromGb18030(QByteArray("a\x80"
                                            "b\xb0"),
                                 &ok),
                 QString("a") + QChar(0xFFFD) + "b" + QChar(0xFFFD));
        QVERIFY(!ok);
    }

    void gb2312Order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Pinyin order of the first level, which Unicode order does not follow.
        QTest::newRow("阿 < 八 (U+963F > U+516B)") << QString::fromUtf8("阿") << QString::fromUtf8("八") << -1;
        QTest::newRow("匝 > 丫") << QString::fromUtf8("匝") << QString::fromUtf8("丫") << 1;
        QTest::newRow("ascii below chinese") << QString("z") << QString::fromUtf8("阿") << -1;
        QTest::newRow("full-width below first level") << QString::fromUtf8("Ａ") << QString::fromUtf8("阿") << -1;
        QTest::newRow("second level above 匝") << QString::fromUtf8("亍") << QString::fromUtf8("匝") << 1;
        QTest::newRow("equal") << QString::fromUtf8("张三") << QString::fromUtf8("张三") << 0;
        QTest::newRow("prefix first") << QString::fromUtf8("张") << QString::fromUtf8("张三") << -1;
        QTest::newRow("empty first") << QString() << QString("a") << -1;
    }

    void gb2312Order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The result must be exactly -1, 0 or 1, not just any number of the right sign.
        QCOMPARE(rt::gb2312Compare(a, b), order);
        // Swapping the two texts must turn the sign round, or a sort based on the comparison could
        // not be relied on.
        QCOMPARE(rt::gb2312Compare(b, a), -order);
        // Sorting by gbKey() has to agree with gb2312Compare(), so code may use either. For equal
        // texts the key of one must not be less than that of the other.
        QCOMPARE(rt::gbKey(a) < rt::gbKey(b), order < 0);
    }
};

QTEST_APPLESS_MAIN(TestTextFile)
#include "test_textfile.moc"
