/*
 * Checks reading and writing of INI files through rt::profileString, profileStringAsTyped,
 * profileInt and setProfileString. Each test creates its own ProgramFolder first, because file
 * names are resolved against the current folder; text given to its constructor becomes the
 * System.ini there. Reads fall back to the caller's default when nothing is found, and writes
 * return 1 on success or -1 when refused. The write tests compare whole files byte by byte, so
 * that encoding, line ends and every line not addressed are seen to survive.
 */
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"

#include "tests/support/program_folder.h"

#include <QtTest>

using tarvo::test::ProgramFolder;

namespace {
// A System.ini as installations carry it: CR LF, comments, blanks, odd case,
// a repeated section and key, and lines that are nothing.
const QByteArray kIni = "; settings of the client\r\n"
                        "[Server]\r\n"
                        "Server=\r\n"
                        "  DbVer = 1  \r\n"
                        "Lang=2\r\n"
                        "garbage line without equals\r\n"
                        "=no key\r\n"
                        "Title=Kelmora=送货;单\r\n"
                        "Lang=3\r\n"
                        "ReadCard= 12 \r\n"
                        "Debug=x1\r\n"
                        "\r\n"
                        "[ user ]\r\n"
                        "UserID=admin\r\n"
                        ";UserPwd=commented\r\n"
                        "[Server]\r\n"
                        "Help=second section is not read\r\n";
} // namespace

class TestProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // A key that is present but empty gives "", not the default; the default is for keys that
        // are absent.
        QTest::newRow("present, empty") << "System.ini"
                                        << "Server"
                                        << "Server"
                                        << "";
        QTest::newRow("trimmed") << "System.ini"
                                 << "Server"
                                 << "DbVer"
                                 << "1";
        QTest::newRow("case of section and key") << "SYSTEM.INI"
                                                 << "sErVeR"
                                                 << "dbver"
                                                 << "1";
        // Lang stands twice in [Server], as 2 and later as 3; the first one counts.
        QTest::newRow("first of a repeated key") << "System.ini"
                                                 << "Server"
                                                 << "Lang"
                                                 << "2";
        // The line is split at its first "=" only, and ";" starts a comment only at the head of a
        // line, so the value comes back whole.
        QTest::newRow("'=' and ';' inside the value") << "System.ini"
                                                      << "Server"
                                                      << "Title" << QString::fromUtf8("Kelmora=送货;单");
        // The file has "[ user ]": section names are trimmed and compared without case.
        QTest::newRow("blanks inside brackets") << "System.ini"
                                                << "User"
                                                << "UserID"
                                                << "admin";
        QTest::newRow("commented key") << "System.ini"
                                       << "User"
                                       << "UserPwd"
                                       << "<default>";
        QTest::newRow("missing key") << "System.ini"
                                     << "Server"
                                     << "SysType"
                                     << "<default>";
        QTest::newRow("missing section") << "System.ini"
                                         << "Print"
                                         << "Printer"
                                         << "<default>";
        // Help stands only under the second [Server]. Sections of the same name are not merged, so
        // the key counts as missing.
        QTest::newRow("only the first section of a name") << "System.ini"
                                                          << "Server"
                                                          << "Help"
                                                          << "<default>";
        QTest::newRow("missing file") << "Other.ini"
                                      << "Server"
                                      << "Server"
                                      << "<default>";
        // File names go through the same rules as rt::resolvePath: the leading backslash means the
        // program folder, and case is ignored.
        QTest::newRow("windows path") << "\\system.ini"
                                      << "server"
                                      << "Lang"
                                      << "2";
    }

    void reads()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        ProgramFolder folder(QString::fromUtf8(kIni));
        // The marker "<default>" occurs nowhere in the file, so a row expecting it proves that the
        // fallback was taken.
        QCOMPARE(rt::profileString(file, section, key, "<default>"), expected);
    }

    // A value as typed keeps the blanks at its ends (a password); what
    // follows the first "=" is the value, line end left out.
    void readsAsTyped_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks at the ends") << "DbPwd=  a b \t"
                                            << "  a b \t"
                                            << "a b";
        // Blanks around the key never belong to it, but the value starts right after the first
        // "=", so "x=y " keeps its second "=" and its last blank.
        QTest::newRow("blank after the key") << "  DbPwd =x=y "
                                             << "x=y "
                                             << "x=y";
        QTest::newRow("empty") << "DbPwd="
                               << ""
                               << "";
        QTest::newRow("missing") << "Other=1"
                                 << "<default>"
                                 << "<default>";
    }
    void readsAsTyped()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(QString, trimmed);
        // The Next line shows that the value stops at its own line end and takes in neither CR LF
        // nor the following line.
        ProgramFolder folder("[Server]\r\n" + line + "\r\nNext=1\r\n");
        QCOMPARE(rt::profileStringAsTyped("System.ini", "Server", "DbPwd", "<default>"), typed);
        // Both functions read the same line and differ only in the blanks at the ends: "  a b \t"
        // as typed becomes "a b", while the inner blank stays.
        QCOMPARE(rt::profileString("System.ini", "Server", "DbPwd", "<default>"), trimmed);
    }

    void readsNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("trimmed number") << "ReadCard" << 12;
        // "x1" is not a number as a whole, so the default comes back rather than 1 or 0.
        QTest::newRow("not a number") << "Debug" << -7;
        // Here an empty value does give the default, unlike with profileString, where it is
        // returned as "".
        QTest::newRow("empty") << "Server" << -7;
        QTest::newRow("missing") << "Nothing" << -7;
    }

    void readsNumbers()
    {
        QFETCH(QString, key);
        QFETCH(int, expected);
        ProgramFolder folder(QString::fromUtf8(kIni));
        // The default is -7 because 0 could also come from a failed conversion and would hide the
        // difference.
        QCOMPARE(rt::profileInt("System.ini", "Server", key, -7), expected);
    }

    void readsLegacyEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // All rows hold this same text in different encodings and must read alike. The GB18030 row
        // has no mark of its own: C9 would need a continuation byte after it in UTF-8, and F1 is
        // none, so the file cannot be UTF-8.
        const QString text = QString::fromUtf8("[Card]\r\nReader=神思\r\n");
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf-16 LE with BOM")
            << QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(text));
        QTest::newRow("utf-16 BE with BOM")
            << QByteArray(QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom)(text));
        // 神 C9F1, 思 CBBC
        QTest::newRow("gb18030") << QByteArray("[Card]\r\nReader=\xC9\xF1\xCB\xBC\r\n");
    }

    void readsLegacyEncodings()
    {
        QFETCH(QByteArray, bytes);
        ProgramFolder folder;
        QVERIFY(folder.writeFile("Card.ini", bytes));
        QCOMPARE(rt::profileString("card.ini", "card", "reader", ""), QString::fromUtf8("神思"));
    }

    void binaryFileGivesDefaults()
    {
        ProgramFolder folder;
        // The size is spelled out because the literal holds a zero byte: 8 for [Server], 2 control
        // bytes, 8 for Server=x and 2 for the line end make 20.
        QVERIFY(folder.writeFile("Bad.ini", QByteArray("[Server]\0\x01Server=x\r\n", 20)));
        QCOMPARE(rt::profileString("Bad.ini", "Server", "Server", "dflt"), QString("dflt"));
        // A file that cannot be read as text is not written either; rewriting it would destroy
        // content that was never understood.
        QCOMPARE(rt::setProfileString("Bad.ini", "Server", "Server", "y"), -1);
        QCOMPARE(folder.readFile("Bad.ini"), QByteArray("[Server]\0\x01Server=x\r\n", 20));
    }

    void writes_data()
    {
        QTest::addColumn<QByteArray>("before"); // "-" = no file
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Two sections with a blank line between them, so the rows using it can show where a new
        // key or a new section lands.
        const QByteArray base = "; top\r\n[Server]\r\nServer=\r\nLang=1\r\n\r\n[Print]\r\nPrinter=A\r\n";
        // Without a file there is no layout to follow, so the new one gets CR LF line ends.
        QTest::newRow("new file") << QByteArray("-") << "User"
                                  << "UserID"
                                  << "admin" << QByteArray("[User]\r\nUserID=admin\r\n");
        // Only the value is exchanged: the indent, the spelling LANG and the blanks around "="
        // stay, although the call says "Lang".
        QTest::newRow("replace keeps spelling and layout")
            << QByteArray("[server]\r\n  LANG = 1\r\nx=2\r\n") << "Server"
            << "Lang"
            << "2" << QByteArray("[server]\r\n  LANG = 2\r\nx=2\r\n");
        QTest::newRow("replace in place")
            << base << "SERVER"
            << "lang"
            << "3" << QByteArray("; top\r\n[Server]\r\nServer=\r\nLang=3\r\n\r\n[Print]\r\nPrinter=A\r\n");
        // The new key goes after the last line that holds something, before the blank line that
        // parts the sections, so Title follows Lang=1 directly.
        QTest::newRow("new key at the end of its section") << base << "Server"
                                                           << "Title" << QString::fromUtf8("送货单")
                                                           << "; top\r\n[Server]\r\nServer=\r\nLang=1\r\nTitle="
                + QString::fromUtf8("送货单").toUtf8() + "\r\n\r\n[Print]\r\nPrinter=A\r\n";
        // The section is appended without a blank line before it, and an empty value is still
        // written as "UserPwd=".
        QTest::newRow("new section at the end") << base << "User"
                                                << "UserPwd"
                                                << "" << base + "[User]\r\nUserPwd=\r\n";
        QTest::newRow("LF file keeps LF") << QByteArray("[Server]\nServer=\n") << "Server"
                                          << "DbVer"
                                          << "0" << QByteArray("[Server]\nServer=\nDbVer=0\n");
        // The last line has no end, so one is added before the new key; otherwise the result would
        // be "Server=Lang=1".
        QTest::newRow("unended last line") << QByteArray("[Server]\r\nServer=") << "Server"
                                           << "Lang"
                                           << "1" << QByteArray("[Server]\r\nServer=\r\nLang=1\r\n");
        // The new value is encoded like the rest of the file. Written as UTF-8, it would leave two
        // encodings in one file.
        QTest::newRow("GB18030 file stays GB18030")
            << QByteArray("[Card]\r\nReader=\xC9\xF1\xCB\xBC\r\n") << "Card"
            << "Name" << QString::fromUtf8("华视")
            << QByteArray("[Card]\r\nReader=\xC9\xF1\xCB\xBC\r\nName=\xBB\xAA\xCA\xD3\r\n");
        // Builds UTF-16 LE bytes with a byte order mark, so that the file before and the file
        // expected are encoded the same way.
        const auto utf16 = [](const QString& t) {
            return QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(t));
        };
        QTest::newRow("UTF-16 file stays UTF-16")
            << utf16("[A]\r\nk=v\r\n") << "A"
            << "k" << QString::fromUtf8("精伦") << utf16("[A]\r\nk=" + QString::fromUtf8("精伦") + "\r\n");
        // If a lone CR did not end a line, "[A]", k=1 and j=2 would be one line. Replacing k in
        // [B] leaves k in [A] alone, keeps the lone CRs and adds no end to the last line.
        QTest::newRow("lone CR ends a line for the writer as for the reader")
            << QByteArray("[A]\rk=1\rj=2\r\n[B]\rk=0") << "B"
            << "k"
            << "5" << QByteArray("[A]\rk=1\rj=2\r\n[B]\rk=5");

        // The mark sits directly before "[A]" and must not become part of the section line, or the
        // section would not be found and a second one added.
        QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF[A]\r\n") << "A"
                                  << "k"
                                  << "v" << QByteArray("\xEF\xBB\xBF[A]\r\nk=v\r\n");
    }

    void writes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        ProgramFolder folder;
        // For "-" nothing is written, so setProfileString has to create the file itself.
        if (before != "-")
            QVERIFY(folder.writeFile("Set.ini", before));
        QCOMPARE(rt::setProfileString("Set.ini", section, key, value), 1);
        QCOMPARE(folder.readFile("Set.ini"), after);
        // Reads the value back under another spelling of the file name, so writer and reader must
        // agree on file, encoding and line.
        QCOMPARE(rt::profileString("SET.INI", section, key, "<none>"), value);
    }

    // GB18030 is told from bytes that are no UTF-8: when the value written
    // held the only ones, the rest would read as UTF-8 afterwards, another
    // text for every other key. Such a write changes nothing.
    void refusesAWriteThatWouldReadInAnotherEncoding()
    {
        ProgramFolder folder;
        // The six bytes of Name are valid both as two UTF-8 characters and as three GB18030 pairs.
        // Only C9 F1 in Old rules out UTF-8, so the file is read as GB18030.
        const QByteArray before = "[Server]\r\nName=\xE7\xAE\xA1\xE7\x90\x86\r\nOld=\xC9\xF1\r\n";
        QVERIFY(folder.writeFile("Set.ini", before));
        const QString name = rt::profileString("Set.ini", "Server", "Name", "<none>");
        QCOMPARE(name, QString::fromUtf8("绠＄悊"));
        // With "abc" in place of C9 F1, every byte left would be valid UTF-8, and Name would read
        // as two other characters. The write is refused although the value itself is harmless.
        QCOMPARE(rt::setProfileString("Set.ini", "Server", "Old", "abc"), -1);
        QCOMPARE(folder.readFile("Set.ini"), before);
        QCOMPARE(rt::profileString("Set.ini", "Server", "Name", "<none>"), name);
        // A value in GB18030 keeps the file what it was.
        QCOMPARE(rt::setProfileString("Set.ini", "Server", "Old", QString::fromUtf8("华视")), 1);
        QCOMPARE(folder.readFile("Set.ini"),
                 QByteArray("[Server]\r\nName=\xE7\xAE\xA1\xE7\x90\x86\r\nOld=\xBB\xAA\xCA\xD3\r\n"));
        QCOMPARE(rt::profileString("Set.ini", "Server", "Name", "<none>"), name);
    }

    void systemIniByPathAndBareNameIsOneFile()
    {
        ProgramFolder folder;
        // "." gives the program folder, to which a Windows tail is then added, so the path mixes
        // both kinds of separator.
        const QString gsPath = rt::resolvePath(".");
        QCOMPARE(rt::setProfileString(gsPath + "\\System.ini", "User", "UserID", QString::fromUtf8("张三")), 1);
        QCOMPARE(rt::profileString("System.ini", "user", "userid", ""), QString::fromUtf8("张三"));
        // Looks at the raw bytes: the Chinese name is stored as UTF-8 in this System.ini.
        QVERIFY(folder.readFile("System.ini").contains(QString::fromUtf8("UserID=张三").toUtf8()));
    }

    void refusesWhatCannotBeOneLine_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it is, the value would end the UserID line and open another [Server] section
        // with a key of its own.
        QTest::newRow("line break in value") << "User"
                                             << "UserID"
                                             << "a\r\n[Server]\r\nServer=\\\\evil";
        QTest::newRow("line break in key") << "User"
                                           << "a\nb"
                                           << "v";
        // The reader splits at the first "=", so "a=b=v" would come back as key "a" with the value
        // "b=v".
        QTest::newRow("'=' in key") << "User"
                                    << "a=b"
                                    << "v";
        // ";a=v" would be read as a comment, and the value could never be found again.
        QTest::newRow("comment key") << "User"
                                     << ";a"
                                     << "v";
        QTest::newRow("']' in section") << "Us]er"
                                        << "k"
                                        << "v";
        // The name is blank rather than empty: it is judged after trimming, as the reader trims
        // section names.
        QTest::newRow("empty section") << " "
                                       << "k"
                                       << "v";
        QTest::newRow("empty key") << "User"
                                   << ""
                                   << "v";
    }

    void refusesWhatCannotBeOneLine()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        ProgramFolder folder;
        const QByteArray before = folder.readFile("System.ini");
        QCOMPARE(rt::setProfileString("System.ini", section, key, value), -1);
        // A refusal must leave the file byte for byte as it was, with no empty section or half a
        // line added.
        QCOMPARE(folder.readFile("System.ini"), before);
    }

    void writeFailures()
    {
        ProgramFolder folder;
        // Only the file is created on demand, not the folder for it; the next line checks that no
        // folder was left behind.
        QCOMPARE(rt::setProfileString("NoFolder\\x.ini", "A", "k", "v"), -1);
        QVERIFY(!QFileInfo::exists(folder.filePath("NoFolder")));

        // A file where a folder should be refuses every user, root too.
        QVERIFY(folder.writeFile("plain.ini", "[A]\r\nk=old\r\n"));
        // The path treats plain.ini as a folder. The write must fail without replacing that file
        // by a folder or changing its content.
        QCOMPARE(rt::setProfileString("plain.ini\\x.ini", "A", "k", "new"), -1);
        QCOMPARE(folder.readFile("plain.ini"), QByteArray("[A]\r\nk=old\r\n"));
        QVERIFY(QFileInfo(folder.filePath("plain.ini")).isFile());

        QVERIFY(folder.writeFile("ro.ini", "[A]\r\nk=old\r\n"));
        QFile::setPermissions(folder.filePath("ro.ini"), QFileDevice::ReadOwner);
        // This part has to stay last, because the early return ends the whole test where the
        // read-only mode has no effect.
        if (QFileInfo(folder.filePath("ro.ini")).isWritable())
            return; // file modes bind no one here (root)
        QCOMPARE(rt::setProfileString("ro.ini", "A", "k", "new"), -1);
        // Reading still works on the read-only file and gives the old value, so the failed write
        // changed nothing.
        QCOMPARE(rt::profileString("ro.ini", "A", "k", ""), QString("old"));
    }
};

QTEST_APPLESS_MAIN(TestProfile)
#include "test_profile.moc"
