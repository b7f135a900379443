/*
 * Checks the sealing of remembered texts with a key file, and the hashing and checking of
 * passwords. Sealing makes the key file when it is first needed, and opening reads the same file,
 * so the tests change or remove it between the two steps to see the opening fail. Sealed values
 * and password hashes are told from clear text by their prefix, and clear text is still accepted
 * where older values may be stored.
 */
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "tests/support/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

// Each test gets its own program folder, hence its own registry file and the
// key file beside it.
class TestProtect : public QObject {
    Q_OBJECT

    static QString keyFile()
    {
        // The path follows the current user registry, so this must be called while the test's
        // ProgramFolder exists.
        return QFileInfo(rt::Registry::user().filePath()).absolutePath() + QStringLiteral("/protect.key");
    }

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "888888";
        QTest::newRow("chinese and blanks") << " 密码 pass ";
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        tarvo::test::ProgramFolder folder;
        const QString sealed = rt::protectText(text);
        QVERIFY(rt::isProtectedText(sealed));
        // Trimmed so that the search looks for the words themselves; with the outer blanks, a leak
        // of the bare text would go unnoticed.
        QVERIFY(!sealed.contains(text.trimmed()));
        // Starts as false, so the check below proves that unprotectText() set it.
        bool ok = false;
        QCOMPARE(rt::unprotectText(sealed, &ok), text);
        QVERIFY(ok);
        // A fresh nonce each time: equal passwords do not show as equal values.
        QVERIFY(rt::protectText(text) != sealed);
    }

    void emptyMeansNothingRemembered()
    {
        tarvo::test::ProgramFolder folder;
        QCOMPARE(rt::protectText(QString()), QString());
        // Sealing an empty text needs no key, so it must not create one.
        QVERIFY(!QFile::exists(keyFile()));
    }

    void keyFileIsTheUsersAlone()
    {
        tarvo::test::ProgramFolder folder;
        // The call is made for its side effect: the first text sealed creates the key file.
        rt::protectText(QStringLiteral("x"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(keyFile()).constData(), &st), 0);
        // The mask drops the file type bits; 0600 leaves reading and writing to the owner and
        // nothing to group or others.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(QFileInfo(keyFile()).size(), 32);
    }

    void clearValuesOfOlderInstallationsPassThrough()
    {
        tarvo::test::ProgramFolder folder;
        bool ok = false;
        // A value without the prefix is returned as it is and counts as success.
        QCOMPARE(rt::unprotectText(QStringLiteral("123456"), &ok), QStringLiteral("123456"));
        QVERIFY(ok);
    }

    void valuesThatDoNotOpenGiveNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another user's key") << "other key";
        QTest::newRow("no key at all") << "no key";
        QTest::newRow("damaged box") << "damaged";
        QTest::newRow("not base64") << "garbage";
        QTest::newRow("too short") << "short";
    }
    void valuesThatDoNotOpenGiveNothing()
    {
        QFETCH(QString, how);
        tarvo::test::ProgramFolder folder;
        // Sealing comes first because it also creates the key file that some of the rows replace
        // or remove.
        QString sealed = rt::protectText(QStringLiteral("secret"));
        if (how == "other key") {
            QFile f(keyFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The new key has the right length of 32 bytes, so the opening must fail on its
            // content and not on its size.
            f.write(QByteArray(32, 'k'));
        } else if (how == "no key") {
            QVERIFY(QFile::remove(keyFile()));
        } else if (how == "damaged") {
            // The prefix "tarvo-protect1:" has 15 characters, and 40 base64 characters stand for
            // 30 bytes, so the change hits the byte after those. A and B are both valid base64, so
            // the text still decodes and the failure must come from opening the box.
            const qsizetype i = 15 + 40; // inside the box, not in the padding bits
            sealed[i] = sealed[i] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        } else if (how == "garbage") {
            // The prefix is kept, so the value may not pass through as clear text.
            sealed = QStringLiteral("tarvo-protect1:!!not base64!!");
        } else {
            // Valid base64 this time, but it decodes to just 10 bytes.
            sealed = QStringLiteral("tarvo-protect1:") + QString::fromLatin1(QByteArray(10, 'a').toBase64());
        }
        // Starts as true, so the check below proves that a failure sets it to false.
        bool ok = true;
        QCOMPARE(rt::unprotectText(sealed, &ok), QString());
        QVERIFY(!ok);
        if (how == "no key")
            QVERIFY(!QFile::exists(keyFile())); // opening never makes a key
    }

    void passwordHashes_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("verifies");
        const QString h = rt::hashPassword(QStringLiteral("Abc123"));
        QTest::newRow("right") << h << "Abc123" << true;
        QTest::newRow("case counts") << h << "abc123" << false;
        QTest::newRow("empty") << h << "" << false;
        // This hash is fixed in the source instead of made during the run, so the row fails if
        // hashes stored earlier can no longer be verified.
        QTest::newRow("the shipped administrator")
            << "$argon2id$v=19$m=65536,t=2,p=1$OR/3J7sEXvXov50fnMvAjw$6rmzT07xZ1qpaDXEhN4IMhd7zOKoklT5DzfbsIf9Oyc"
            << "888888" << true;
        // verifyPassword() refuses a clear value even when both texts are equal; checkPassword()
        // below is the one that accepts it.
        QTest::newRow("a clear value is no hash") << "Abc123"
                                                  << "Abc123" << false;
    }
    void passwordHashes()
    {
        QFETCH(QString, hash);
        QFETCH(QString, password);
        QFETCH(bool, verifies);
        QCOMPARE(rt::verifyPassword(hash, password), verifies);
    }

    // The one check the login, the password change and the options share.
    void passwordCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        const QString h = rt::hashPassword(QStringLiteral("Abc123"));
        QTest::newRow("hash, right") << h << "Abc123" << true;
        QTest::newRow("hash, other case") << h << "ABC123" << false;
        QTest::newRow("hash, with blanks") << h << " Abc123" << false;
        QTest::newRow("hash, empty entry") << h << "" << false;
        // An empty password can be stored as a hash, as null or as an empty text, and an empty
        // entry must be accepted for each.
        QTest::newRow("hash of empty, empty entry") << rt::hashPassword(QString()) << "" << true;
        QTest::newRow("clear, equal") << "Abc123"
                                      << "Abc123" << true;
        QTest::newRow("clear, other case") << "Abc123"
                                           << "abc123" << false;
        QTest::newRow("clear, empty entry") << "Abc123"
                                            << "" << false;
        // Clear values are compared without trimming, so two blanks match two blanks and are not
        // taken for an empty password.
        QTest::newRow("clear blanks, blanks") << "  "
                                              << "  " << true;
        QTest::newRow("null, empty entry") << QString() << "" << true;
        QTest::newRow("null, any entry") << QString() << "x" << false;
        QTest::newRow("empty, empty entry") << ""
                                            << "" << true;
        QTest::newRow("empty, blank entry") << ""
                                            << " " << false;
        // Both texts are equal here, so a stored hash must never be compared as clear text;
        // otherwise the stored value itself would work as the password.
        QTest::newRow("a hash typed as clear text") << h << h << false;
    }
    void passwordCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QCOMPARE(rt::checkPassword(stored, entered), accepted);
    }

    void hashForm()
    {
        const QString h = rt::hashPassword(QStringLiteral("x"));
        QVERIFY(h.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(rt::isPasswordHash(h));
        // The bare word is not enough; a hash is recognised by its form with the dollar signs.
        QVERIFY(!rt::isPasswordHash(QStringLiteral("argon2id")));
        QVERIFY(h != rt::hashPassword(QStringLiteral("x"))); // salted
    }
};

QTEST_GUILESS_MAIN(TestProtect)
#include "test_protect.moc"
