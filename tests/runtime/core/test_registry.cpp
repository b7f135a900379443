/*
 * Checks the registry that the program keeps in a text file: what is written through rt::Registry
 * must come back the same, and the file must have the expected form. Nearly all tests make a
 * ProgramFolder first, then write through reg() or put raw bytes in .registry/registry.ini, and
 * then read back through reg() or look at the file itself. reg() yields one store shared by the
 * tests, so reload() is called where a test changes the environment that decides the path.
 */
#include "runtime/core/registry.h"

#include "tests/support/program_folder.h"

#include <QtTest>

using tarvo::test::ProgramFolder;

namespace {
// The mixed case of this path matters: the test of spelling looks in the file for exactly this
// header after writing through other spellings.
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01");
const QString kDsn = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\brixsoftdb01");

rt::Registry& reg() { return rt::Registry::user(); }

// Sets an environment variable for one scope.
class EnvVar {
public:
    // A null value unsets the variable, while an empty but non-null one sets it to empty. The old
    // state is saved before the change, since the destructor has nothing else to restore from.
    EnvVar(const char* name, const QByteArray& value) : m_name(name)
    {
        // qgetenv() alone gives an empty result both for an unset variable and for one set to
        // nothing, so whether it was set is kept apart.
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Nested objects for the same variable unwind in reverse order, each putting back what it
    // found. fileLocation() relies on this when it replaces XDG_CONFIG_HOME inside a scope that
    // has already set it.
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows for the
// slot without that ending, which then runs once for each row; renaming one of a pair without the
// other breaks the link.
class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stringsRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("chinese") << QString::fromUtf8("Kelmora进销存管理系统");
        // A null QString compares equal to an empty one, so this row asks for an empty text back,
        // not for a null one.
        QTest::newRow("empty") << QString();
        QTest::newRow("'=', ';' and quotes") << QString("a=b; \"c\" = 'd'");
        // The literal stands for C:\WINDOWS\\system32\odbcjt32.dll, with two backslashes side by
        // side. A reader that folded pairs once too often would lose one of them.
        QTest::newRow("backslashes") << QString("C:\\WINDOWS\\\\system32\\odbcjt32.dll");
        QTest::newRow("line breaks and tabs") << QString("line 1\r\nline 2\n\tend\\n");
        QTest::newRow("surrounding blanks") << QString("  padded  ");
        // Written raw, this value would close its own line and open a new key in the file, so line
        // breaks and quotes inside a value have to be escaped.
        QTest::newRow("looks like a section") << QString("]\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"b\"");
        QTest::newRow("control characters") << QString("a") + QChar(1) + QChar(0x7f) + "b";
        QTest::newRow("outside the BMP") << QString::fromUtf8("😀");
        // Half of a surrogate pair has no UTF-8 form, and a plain conversion would put a
        // replacement character in its place. The value has to reach the file some other way.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
        // These are a real backslash, a u and four digits. They must come back as those six
        // characters and not as the letter A.
        QTest::newRow("escape-like text") << QString("\\u0041\\x");
    }

    void stringsRoundTrip()
    {
        QFETCH(QString, value);
        ProgramFolder folder;
        QVERIFY(reg().setString(kKey, "Title", value));
        // The neighbour written after the tested value shows whether that value's text ran over
        // the end of its entry.
        QVERIFY(reg().setString(kKey, "After", "still here"));
        reg().reload();
        // The start text differs from every row, so the empty row passes only if getString()
        // really stores an empty text in out.
        QString out = "<unset>";
        QVERIFY(reg().getString(kKey, "Title", out));
        QCOMPARE(out, value);
        QCOMPARE(reg().getString(kKey, "After"), QString("still here"));
        // A file set aside here would mean that the reader refused what the writer had just
        // produced.
        QVERIFY(!QFileInfo::exists(folder.registryPath() + ".corrupt"));
    }

    void valueNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << QString::fromUtf8("打印机");
        QTest::newRow("'=' and quotes") << QString("a=\"b\"");
        // An empty value name is allowed, unlike an empty key, which setString() refuses in
        // missingKeysAndValues().
        QTest::newRow("unnamed value") << QString();
        // In .reg files a bare @ stands for the unnamed value, so a value really named @ is a case
        // of its own.
        QTest::newRow("at sign") << QString("@");
    }

    void valueNamesRoundTrip()
    {
        QFETCH(QString, name);
        ProgramFolder folder;
        QVERIFY(reg().setString(kKey, name, "v"));
        QVERIFY(reg().setDword(kKey, "n", 1));
        QCOMPARE(reg().getString(kKey, name), QString("v"));
        uint32_t n = 0;
        QVERIFY(reg().getDword(kKey, "n", n));
        QCOMPARE(n, 1u);
    }

    void dataSourceKeysKeepTheirTypes()
    {
        ProgramFolder folder;
        QVERIFY(reg().setString(kDsn, "Driver", "C:\\WINDOWS\\\\system32\\odbcjt32.dll"));
        QVERIFY(reg().setDword(kDsn, "DriverId", 25));
        QVERIFY(reg().setString(kDsn, "FIL", "MS Access;"));
        // Nothing creates Engines or Jet first: writing a value is enough to bring its key into
        // being.
        QVERIFY(reg().setDword(kDsn + "\\Engines\\Jet", "MaxBufferSize", 2048));
        // The top of the unsigned 32-bit range, which a detour through a signed int would spoil.
        QVERIFY(reg().setDword(kDsn + "\\Engines\\Jet", "Big", 0xFFFFFFFFu));
        QVERIFY(reg().setString(kDsn + "\\Engines\\Jet", "UserCommitSync", "Yes"));

        uint32_t n = 0;
        QVERIFY(reg().getDword(kDsn, "DriverId", n));
        QCOMPARE(n, 25u);
        QVERIFY(reg().getDword(kDsn + "\\Engines\\Jet", "Big", n));
        QCOMPARE(n, 0xFFFFFFFFu);
        // A value is read as the type it was written as.
        QString s = "<unset>";
        QVERIFY(!reg().getString(kDsn, "DriverId", s));
        // A read that fails for the wrong type returns false and leaves the caller's variable as
        // it was.
        QCOMPARE(s, QString("<unset>"));
        QVERIFY(!reg().getDword(kDsn, "FIL", n));
        QCOMPARE(reg().getString(kDsn, "FIL"), QString("MS Access;"));
        QCOMPARE(reg().getString(kDsn, "Driver"), QString("C:\\WINDOWS\\\\system32\\odbcjt32.dll"));

        const QByteArray file = folder.readFile(".registry/registry.ini");
        QVERIFY(file.contains("[HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\brixsoftdb01]\n"));
        // A dword is stored as eight hexadecimal digits padded with zeros: 25 is 0x19, hence
        // 00000019.
        QVERIFY(file.contains("\"DriverId\"=dword:00000019\n"));
        QVERIFY(file.contains("\"FIL\"=\"MS Access;\"\n"));
        // No temporary or lock file is left behind.
        QCOMPARE(QDir(folder.filePath(".registry")).entryList(QDir::Files | QDir::Hidden), QStringList{"registry.ini"});

        // Writing the other type replaces the value.
        QVERIFY(reg().setString(kDsn, "DriverId", "25"));
        // A name holds one value of one type, so after the string is written the old dword can no
        // longer be read.
        QVERIFY(!reg().getDword(kDsn, "DriverId", n));
        QCOMPARE(reg().getString(kDsn, "DriverId"), QString("25"));
    }

    void severalValuesAtOnceAndUnchangedWritesLeaveTheFile()
    {
        ProgramFolder folder;
        using V = rt::RegistryValue;
        const QList<V> values = {V::string("Driver", "PostgreSQL"), V::dword("DriverId", 25), V::string("UID", "")};
        QVERIFY(reg().setValues(kDsn, values));
        uint32_t n = 0;
        QVERIFY(reg().getDword(kDsn, "DriverId", n));
        QCOMPARE(n, 25u);
        QCOMPARE(reg().getString(kDsn, "Driver"), QString("PostgreSQL"));
        QString s = "<unset>";
        QVERIFY(reg().getString(kDsn, "UID", s));
        QCOMPARE(s, QString());

        // The same values again: the file is not written (its time stays).
        const QString path = folder.filePath(".registry/registry.ini");
        // Three days back is far more than any file system's time resolution, so a rewrite cannot
        // go unnoticed by landing on the same time stamp.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        {
            // setFileTime() needs an open file, and ReadWrite opens it without cutting its
            // content. The inner scope closes it before the registry goes on.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QVERIFY(reg().setValues(kDsn, values));
        // The name differs in case only, so it finds DriverId with the same type and number and
        // counts as unchanged.
        QVERIFY(reg().setDword(kDsn, "driverid", 25));
        QVERIFY(reg().setString(kDsn, "Driver", "PostgreSQL"));
        // Whole seconds are compared because a file system may not store the finer part of the
        // time.
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

        // A changed value or a changed type is written.
        QVERIFY(reg().setValues(kDsn, {V::string("DriverId", "25"), V::string("Driver", "PostgreSQL")}));
        // The file was dated three days back, so a fresh write lies well beyond one day after
        // that.
        QVERIFY(QFileInfo(path).lastModified() > old.addDays(1));
        QVERIFY(!reg().getDword(kDsn, "DriverId", n));
        QCOMPARE(reg().getString(kDsn, "DriverId"), QString("25"));
    }

    void unchangedWritesNeedNoLock()
    {
        ProgramFolder folder;
        QVERIFY(reg().setString(kKey, "UserID", "admin"));
        // Another process holds the lock: a write that changes nothing does
        // not wait for it (a locked one waits up to five seconds).
        QLockFile other(folder.filePath(".registry/registry.ini.lock"));
        // The lock sits in this same process but belongs to a separate QLockFile object, so the
        // registry finds it taken. The path must be the one the registry locks, or the test would
        // prove nothing.
        QVERIFY(other.tryLock(0));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(reg().setString(kKey, "userid", "admin"));
        QVERIFY(reg().setValues(kKey, {rt::RegistryValue::string("UserID", "admin")}));
        // Deleting a value that is not there changes nothing either, so it too returns at once,
        // with false.
        QVERIFY(!reg().deleteValue(kKey, "NoSuchValue"));
        // The limit covers all three calls and stays below five seconds, so even one full wait for
        // the lock would fail it.
        QVERIFY(waited.elapsed() < 4000);
        // The next write does change the value and needs the lock, so it must be free by now.
        other.unlock();
        QVERIFY(reg().setString(kKey, "UserID", "clerk"));
        QCOMPARE(reg().getString(kKey, "UserID"), QString("clerk"));
    }

    void keysAndNamesIgnoreCaseAndKeepTheFirstSpelling()
    {
        ProgramFolder folder;
        QVERIFY(reg().setString(kKey, "UserID", "admin"));
        // Key and name differ in case, and the key ends in a backslash. All of this must lead to
        // the entry written above, whose value is replaced.
        QVERIFY(reg().setString("hkey_current_user\\SOFTWARE\\TarvoSoft01\\", "USERID", "boss"));
        QCOMPARE(reg().getString("HKEY_CURRENT_USER\\software\\TARVOSOFT01", "userid"), QString("boss"));
        const QByteArray file = folder.readFile(".registry/registry.ini");
        // Exactly one header, in the first spelling: a second would mean that the other spelling
        // had opened a key of its own.
        QCOMPARE(file.count("[HKEY_CURRENT_USER\\Software\\tarvosoft01]"), 1);
        QVERIFY(file.contains("\"UserID\"=\"boss\""));
        QVERIFY(!file.contains("USERID"));
        QVERIFY(!file.toLower().contains("[hkey_current_user\\software\\tarvosoft01\\]"));
    }

    void missingKeysAndValues()
    {
        ProgramFolder folder;
        QCOMPARE(reg().getString(kKey, "Server", "fallback"), QString("fallback"));
        QVERIFY(!reg().keyExists(kKey));
        QVERIFY(!reg().deleteValue(kKey, "Server"));
        // Reading, asking for a key and deleting a missing value must not create the file.
        QVERIFY(!QFileInfo::exists(folder.registryPath()));

        QVERIFY(reg().setString(kDsn + "\\Engines\\Jet", "Threads", "3"));
        QVERIFY(reg().keyExists(kDsn + "\\Engines\\Jet"));
        // This key has no values of its own; it exists because a deeper key, ODBC.INI and below,
        // was written.
        QVERIFY(reg().keyExists("hkey_current_user\\software\\odbc"));
        // OD is a prefix of ODBC as text but not a whole path part, so a search for parents must
        // compare up to a backslash.
        QVERIFY(!reg().keyExists("HKEY_CURRENT_USER\\Software\\OD"));

        // A key without any values must still be remembered as existing.
        QVERIFY(reg().createKey(kKey));
        QVERIFY(reg().keyExists(kKey));
        QVERIFY(!reg().keyExists(QString()));
        QVERIFY(!reg().setString(QString(), "x", "y"));
        // A header takes one line in the file, so a key with a line break is refused rather than
        // written.
        QVERIFY(!reg().setString("bad\nkey", "x", "y"));
    }

    void deleteValue()
    {
        ProgramFolder folder;
        QVERIFY(reg().setString(kKey, "UserPwd", "secret"));
        QVERIFY(reg().setString(kKey, "UserID", "admin"));
        QVERIFY(reg().deleteValue(kKey, "USERPWD"));
        // The value is gone already, under whichever spelling, so a second delete reports false.
        QVERIFY(!reg().deleteValue(kKey, "UserPwd"));
        QCOMPARE(reg().getString(kKey, "UserPwd", "gone"), QString("gone"));
        QCOMPARE(reg().getString(kKey, "UserID"), QString("admin"));
    }

    void readsAHandWrittenFile()
    {
        ProgramFolder folder;
        // The text has a byte order mark, a comment, CRLF line ends and blanks around the equals
        // sign, none of which may count as damage. The C++ escapes hide the file's own: it holds
        // "\\\\server\\share", which reads as \\server\share.
        QVERIFY(folder.writeFile(".registry/registry.ini",
                                 "\xEF\xBB\xBF; written by hand\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\tarvosoft01]\r\n"
                                 "  \"Server\" = \"\\\\\\\\server\\\\share\"\r\n"
                                 "\"SysType\"=\"2\"\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\x]\r\n"
                                 "\"n\"=dword:1F\r\n"));
        reg().reload();
        QCOMPARE(reg().getString(kKey, "Server"), QString("\\\\server\\share"));
        QCOMPARE(reg().getString(kKey, "SysType"), QString("2"));
        uint32_t n = 0;
        QVERIFY(reg().getDword("HKEY_CURRENT_USER\\Software\\x", "n", n));
        // Fewer than eight digits and capital letters are accepted on reading: 1F is 31.
        QCOMPARE(n, 31u);
        QVERIFY(!QFileInfo::exists(folder.registryPath() + ".corrupt"));
    }

    // Reads take the file as it is at that moment, whoever changed it, even
    // at once and to a text of the same length.
    void readsWhatAnotherWriterLeft()
    {
        ProgramFolder folder;
        const QByteArray first = "[HKEY_CURRENT_USER\\Software\\tarvosoft01]\n\"UserID\"=\"a1\"\n";
        QByteArray second = first;
        // Only the two letters change, so neither the file's size nor, on a quick rewrite, its
        // time need show the difference.
        second.replace("a1", "b2");
        QVERIFY(folder.writeFile(".registry/registry.ini", first));
        reg().reload();
        QCOMPARE(reg().getString(kKey, "UserID"), QString("a1"));
        QCOMPARE(reg().getString(kKey, "UserID"), QString("a1"));
        QVERIFY(folder.writeFile(".registry/registry.ini", second));
        QCOMPARE(reg().getString(kKey, "UserID"), QString("b2"));
        // A write that finds its value there already leaves the file alone;
        // one that does not finds the other writer's values.
        QVERIFY(reg().setString(kKey, "UserID", "b2"));
        // The comparison is byte for byte: a rewrite in the registry's own layout would be caught
        // if it differed at all.
        QCOMPARE(folder.readFile(".registry/registry.ini"), second);
        // The file goes back to a1 while the registry last saw b2. Setting b2 must therefore be
        // judged against the file; judged against memory it would be skipped as unchanged.
        QVERIFY(folder.writeFile(".registry/registry.ini", first));
        QVERIFY(reg().setString(kKey, "UserID", "b2"));
        QCOMPARE(reg().getString(kKey, "UserID"), QString("b2"));
        QVERIFY(folder.writeFile(".registry/registry.ini", second));
        // Writing one value must take in the file's present text first and keep the UserID found
        // there.
        QVERIFY(reg().setString(kKey, "Other", "c"));
        QCOMPARE(reg().getString(kKey, "UserID"), QString("b2"));
        QCOMPARE(reg().getString(kKey, "Other"), QString("c"));
    }

    void corruptFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split because the E of ELF would otherwise be read as part of the
        // hexadecimal escape. The length is given because the bytes contain NULs.
        QTest::newRow("binary junk") << QByteArray("\x7f"
                                                   "ELF\x02\x01\x01\0\0\0\0",
                                                   12);
        // C9 opens a two-byte UTF-8 sequence, but F1 is no continuation byte.
        QTest::newRow("not utf-8") << QByteArray("[HKEY_CURRENT_USER\\x]\n\"a\"=\"\xC9\xF1\"\n");
        QTest::newRow("value outside a key") << QByteArray("\"a\"=\"b\"\n");
        QTest::newRow("unterminated quote") << QByteArray("[k]\n\"a\"=\"b\n");
        // Nine digits do not fit in 32 bits.
        QTest::newRow("bad dword") << QByteArray("[k]\n\"a\"=dword:123456789\n");
        QTest::newRow("unknown escape") << QByteArray("[k]\n\"a\"=\"\\q\"\n");
        QTest::newRow("unclosed section") << QByteArray("[k\n");
    }

    void corruptFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        ProgramFolder folder;
        QVERIFY(folder.writeFile(".registry/registry.ini", bytes));
        reg().reload();
        // The expected warning is announced before the call that causes it, and the test fails if
        // it never comes. As this stands after reload(), the damage has to be reported by the
        // first read.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("registry.ini was damaged; moved to .*registry.ini.corrupt$"));
        QCOMPARE(reg().getString(kKey, "UserID", "fallback"), QString("fallback"));
        // The damaged bytes are kept unaltered under the new name, so nothing in them is lost.
        QCOMPARE(folder.readFile(".registry/registry.ini.corrupt"), bytes);
        QVERIFY(reg().setString(kKey, "UserID", QString::fromUtf8("管理员")));
        QCOMPARE(reg().getString(kKey, "UserID"), QString::fromUtf8("管理员"));

        // A second damaged file does not replace the first one set aside.
        QVERIFY(folder.writeFile(".registry/registry.ini", "junk"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("registry.ini.corrupt.1$"));
        // No reload() comes before this: the lookup itself notices the junk, sets it aside and
        // finds no keys, although kKey was written a moment ago.
        QVERIFY(!reg().keyExists(kKey));
        QCOMPARE(folder.readFile(".registry/registry.ini.corrupt"), bytes);
        QCOMPARE(folder.readFile(".registry/registry.ini.corrupt.1"), QByteArray("junk"));
    }

    void unwritableLocationFailsQuietly()
    {
        ProgramFolder folder;
        QVERIFY(folder.writeFile("plain.txt", "x"));
        // plain.txt is a file, so no folder of that name can be made and no registry can be
        // created below it.
        EnvVar env("TARVO_REGISTRY", folder.filePath("plain.txt/registry.ini").toLocal8Bit());
        reg().reload();
        QVERIFY(!reg().setString(kKey, "UserID", "x"));
        // The refused value must not linger in memory, where it would look as if it had been
        // saved.
        QCOMPARE(reg().getString(kKey, "UserID", "fallback"), QString("fallback"));
        QCOMPARE(folder.readFile("plain.txt"), QByteArray("x"));
    }

    void fileLocation()
    {
        ProgramFolder folder;
        QCOMPARE(reg().filePath(), folder.registryPath());
        {
            // Unsetting TARVO_REGISTRY brings the next choices into play: an absolute
            // XDG_CONFIG_HOME, and after it .config below HOME.
            EnvVar explicitPath("TARVO_REGISTRY", QByteArray());
            EnvVar xdg("XDG_CONFIG_HOME", folder.filePath("xdg").toLocal8Bit());
            // The changed environment is followed by a reload() before the path is asked for, here
            // and in the scopes below.
            reg().reload();
            QCOMPARE(reg().filePath(), folder.filePath("xdg") + "/tarvo/registry.ini");
            // The write has to make the folders on the way to the file as well.
            QVERIFY(reg().setString(kKey, "UserID", "x"));
            QVERIFY(QFileInfo::exists(folder.filePath("xdg/tarvo/registry.ini")));
            {
                EnvVar noXdg("XDG_CONFIG_HOME", QByteArray());
                EnvVar home("HOME", folder.filePath("home").toLocal8Bit());
                reg().reload();
                QCOMPARE(reg().filePath(), folder.filePath("home") + "/.config/tarvo/registry.ini");
            }
            {
                // A relative XDG_CONFIG_HOME is to be ignored.
                EnvVar relXdg("XDG_CONFIG_HOME", "relative/dir");
                EnvVar home("HOME", folder.filePath("home").toLocal8Bit());
                reg().reload();
                QCOMPARE(reg().filePath(), folder.filePath("home") + "/.config/tarvo/registry.ini");
            }
        }
        // The variables are restored by now; this reload brings the shared store back to the
        // folder's own path.
        reg().reload();
        QCOMPARE(reg().filePath(), folder.registryPath());
    }
};

// Runs the tests without creating an application object. The .moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestRegistry)
#include "test_registry.moc"
