/*
 * Checks how a package manifest is signed, parsed and used to accept or refuse files. The tests
 * build small packages with updtest::Package, take out the manifest text and signature, and damage
 * one thing at a time. The data-driven tests read their rows from the method of the same name
 * ending in _data. checkFile and replaceFile report by returned text, where an empty string means
 * success, so many assertions turn on isEmpty().
 */
#include "tests/updater/package_fixture.h"
#include "updater/core/manifest.h"
#include "updater/core/replace_file.h"

#include <QTest>

class TestManifest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each word in the change column picks one branch in signatures(). The "valid" row has an
    // empty word, matches no branch and so leaves manifest, signature and key as the package made
    // them.
    void signatures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("verifies");
        QTest::newRow("valid") << "" << true;
        QTest::newRow("one byte of the manifest") << "manifest" << false;
        QTest::newRow("another key") << "key" << false;
        QTest::newRow("no signature") << "none" << false;
        QTest::newRow("not base64") << "garbage" << false;
        QTest::newRow("a signature of another manifest") << "other" << false;
    }
    void signatures()
    {
        QFETCH(QString, change);
        QFETCH(bool, verifies);
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QStringLiteral("\\"), "alpha");
        p.add(QStringLiteral("说明.txt"), QStringLiteral("\\doc\\"), "beta");
        QVERIFY(p.sign());
        // These are separate variables so that one of the three can be altered after signing while
        // the other two still belong together.
        QByteArray manifest = p.manifest();
        QByteArray sig = p.signature();
        QByteArray key = p.key.publicKey;
        // The replaced byte is sure to differ: an 'a' becomes 'b' and anything else becomes 'a'.
        // The length stays the same. In the "other" case the signature is genuine and made with
        // the right key, but over the manifest plus one newline.
        if (change == u"manifest")
            manifest[manifest.size() - 3] = manifest.at(manifest.size() - 3) == 'a' ? 'b' : 'a';
        else if (change == u"key")
            key = upd::generateKeyPair().publicKey;
        else if (change == u"none")
            sig.clear();
        else if (change == u"garbage")
            sig = "%%%not a signature%%%";
        else if (change == u"other")
            sig = upd::sign(manifest + "\n", p.key.secretKey);
        QString error;
        const auto m = upd::verifiedManifest(manifest, sig, key, &error);
        QCOMPARE(m.has_value(), verifies);
        if (verifies) {
            QCOMPARE(m->entries.size(), 2);
            // A row is found by name, folder and version together. Rows added without a version
            // carry 1.0, so asking for 1.1 must find nothing.
            QVERIFY(m->find(QStringLiteral("说明.txt"), QStringLiteral("\\doc\\"), QStringLiteral("1.0")));
            QVERIFY(!m->find(QStringLiteral("说明.txt"), QStringLiteral("\\doc\\"), QStringLiteral("1.1")));
            // "" and "\" name the same folder.
            QVERIFY(m->find(QStringLiteral("a.dll"), QString(), QStringLiteral("1.0")));
        } else {
            // A refusal has to come with a reason, not just an empty result.
            QVERIFY(!error.isEmpty());
        }
    }

    void filesAreCheckedBySizeAndDigest_data()
    {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<bool>("passes");
        QTest::newRow("same") << QByteArray("the delivered bytes") << true;
        // Same 19 bytes in length as the delivered content, so only the digest can tell them
        // apart. The short, long and empty rows have 13, 20 and 0 bytes and differ in size
        // already.
        QTest::newRow("one byte changed") << QByteArray("the delivered bytez") << false;
        QTest::newRow("short") << QByteArray("the delivered") << false;
        QTest::newRow("long") << QByteArray("the delivered bytes!") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void filesAreCheckedBySizeAndDigest()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, passes);
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "the delivered bytes");
        QVERIFY(p.sign());
        // parse() reads the text without looking at a signature, which is enough here because only
        // the row's size and digest matter.
        const auto m = upd::Manifest::parse(p.manifest());
        QVERIFY(m);
        QTemporaryDir d;
        updtest::writeBytes(d.path() + QStringLiteral("/a.dll"), onDisk);
        QCOMPARE(upd::checkFile(d.path() + QStringLiteral("/a.dll"), m->entries.first()).isEmpty(), passes);
    }

    void damagedManifestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        // This row is complete (name, folder, version, size and 64 digits) and lacks only the
        // header line. The others have the header and one flaw each: no digest field, a digest of
        // 4 characters, or a size of "x".
        QTest::newRow("no header") << QByteArray("a\t\\\t1\t1\t" + QByteArray(64, '0') + "\n");
        QTest::newRow("four fields") << QByteArray("tarvo-upgrade-manifest 1\na\t\\\t1\t1\n");
        QTest::newRow("short digest") << QByteArray("tarvo-upgrade-manifest 1\na\t\\\t1\t1\tabcd\n");
        QTest::newRow("size no number") << QByteArray("tarvo-upgrade-manifest 1\na\t\\\t1\tx\t" + QByteArray(64, '0')
                                                      + "\n");
    }
    void damagedManifestsAreRefused()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!upd::Manifest::parse(text));
    }

    void replaceFileKeepsTheOldFileUntilTheNewOneIsChecked()
    {
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "new content");
        QVERIFY(p.sign());
        const auto m = upd::Manifest::parse(p.manifest());
        QTemporaryDir d;
        const QString target = d.path() + QStringLiteral("/a.dll");
        updtest::writeBytes(target, "old content");
        // The owner's execute bit marks the old file, so that the check after the replacement can
        // see whether its mode was carried over.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // A source that is not what the manifest says replaces nothing and leaves nothing.
        updtest::writeBytes(d.path() + QStringLiteral("/bad"), "new contenT");
        // "new contenT" has as many bytes as "new content", so the size matches and the digest has
        // to catch it.
        QVERIFY(!upd::replaceFile(d.path() + QStringLiteral("/bad"), target, &m->entries.first()).isEmpty());
        QCOMPARE(updtest::readBytes(target), QByteArray("old content"));
        QVERIFY(!QFileInfo::exists(upd::stagedPath(target)));

        updtest::writeBytes(d.path() + QStringLiteral("/good"), "new content");
        QVERIFY(upd::replaceFile(d.path() + QStringLiteral("/good"), target, &m->entries.first()).isEmpty());
        QCOMPARE(updtest::readBytes(target), QByteArray("new content"));
        QVERIFY(!QFileInfo::exists(upd::stagedPath(target)));
        // The replaced file's mode stays.
        QVERIFY(QFileInfo(target).permissions() & QFileDevice::ExeOwner);

        // A new program is made executable.
        const QString program = d.path() + QStringLiteral("/prog");
        // With nullptr in place of a manifest row there is nothing to compare the source with. The
        // last argument asks for an executable result, as there is no earlier file whose mode
        // could be kept.
        QVERIFY(upd::replaceFile(d.path() + QStringLiteral("/good"), program, nullptr, true).isEmpty());
        QVERIFY(QFileInfo(program).isExecutable());
    }

    void keysRoundTripThroughTheirText()
    {
        const upd::KeyPair k = upd::generateKeyPair();
        // The added newline stands for a key file that ends in a line break; decoding has to
        // ignore it.
        QCOMPARE(upd::decodeKey(upd::encodeKey(k.publicKey) + "\n", upd::PublicKeyBytes), k.publicKey);
        QCOMPARE(upd::decodeKey(upd::encodeKey(k.secretKey), upd::SecretKeyBytes), k.secretKey);
        // A well-formed public key is still refused when a secret key's length is asked for.
        // Callers recognise the failure by the empty result.
        QVERIFY(upd::decodeKey(upd::encodeKey(k.publicKey), upd::SecretKeyBytes).isEmpty());
        QVERIFY(upd::decodeKey("not-base64!", upd::PublicKeyBytes).isEmpty());
    }

    void thePublisherKeyOfTheRepositoryIsAKey()
    {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/updater/keys/publisher.pub"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(upd::decodeKey(f.readAll(), upd::PublicKeyBytes).size(), upd::PublicKeyBytes);
        // No secret key sits beside it.
        const QStringList keys = QDir(QStringLiteral(TARVO_SOURCE_DIR "/updater/keys")).entryList(QDir::Files);
        // Secret keys are recognised by the .key suffix, the one the build folder's publisher.key
        // has too.
        for (const QString& name : keys)
            QVERIFY2(!name.endsWith(QStringLiteral(".key")), qPrintable(name));
    }
};

// The tests need no window system, so a core application is enough. The moc file has to be
// included after the class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestManifest)
#include "test_manifest.moc"
