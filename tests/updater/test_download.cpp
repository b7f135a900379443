/*
 * Runs the package downloader against a local HTTP server and a temporary program folder, then
 * checks its return value, the files left in UpGrade, the requests counted and the lines shown. A
 * typical case adds files to a package, signs it, serves it and writes UpGrade/file.txt with the
 * server's address before the run. A run that completes the package returns 1, adds an end row to
 * upgrade.txt and removes file.txt; the others return 0. Files recorded in upgrade.txt let a later
 * run on the same folder resume.
 */
#include "runtime/core/clock.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "tests/updater/package_fixture.h"
#include "updater/core/download.h"

#include <QTest>

using tarvo::test::HttpReply;
using tarvo::test::HttpServer;
using updtest::readBytes;
using updtest::writeBytes;

namespace {

// A program folder and the downloader's two lists.
struct Downloader {
    QTemporaryDir prog;
    // They outlive a single run: run() builds a new PackageDownload each time but hands it these
    // same two stores.
    rt::DataStore list, fetched;
    QStringList lines;

    Downloader()
    {
        // The layouts come first because both stores ask for dw_upgrade by name straight after.
        upd::registerLayouts();
        list.setDataObject(QStringLiteral("dw_upgrade"));
        fetched.setDataObject(QStringLiteral("dw_upgrade"));
    }
    QString up(const QString& name = {}) const { return prog.path() + QStringLiteral("/UpGrade/") + name; }
    int run(const QByteArray& key)
    {
        lines.clear();
        upd::PackageDownload d(prog.path(), key, list, fetched, [this](const QString& l) { lines << l; });
        // Ends the stalled reply after 1.5 seconds of silence; it has to be set before run().
        d.setStallMs(1500);
        return d.run();
    }
    // A missing file reads as the text "<missing>", so a check for absent text also passes when
    // there is no upgrade.txt. QString::fromUtf8 drops a byte order mark, so a test that cares
    // about one has to compare raw bytes.
    QString upgradeTxt() const { return QString::fromUtf8(readBytes(up(QStringLiteral("upgrade.txt")))); }
    bool said(const QString& part) const
    {
        for (const QString& l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
};

// Three files: one for a subfolder, one with a Chinese name, the client.
void threeFiles(updtest::Package& p)
{
    // The second argument is the target folder, written with backslashes and relative to the
    // program folder. The version is 1.0 unless a fourth argument gives another, as for tarvo with
    // 6.1.
    p.add(QStringLiteral("report.dwo"), QStringLiteral("\\Model\\"), "layout text");
    p.add(QStringLiteral("说明书.txt"), QString(), "说明");
    p.add(QStringLiteral("tarvo"), QStringLiteral("\\"), "#!/bin/sh\nexit 0\n", QStringLiteral("6.1"));
}

} // namespace

class TestDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test row. The progress lines end in the time, so with the clock held at
    // 09:08:07 they can be compared whole.
    void init() { rt::setFixedClock(QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7))); }
    void cleanup() { rt::setFixedClock({}); }

    void aPackageIsFetchedRecordedAndClosed()
    {
        HttpServer server;
        updtest::Package p;
        threeFiles(p);
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        Downloader d;
        writeBytes(d.up(QStringLiteral("file.txt")), p.fileTxt(server.url(QStringLiteral("/pkg/"))));

        QCOMPARE(d.run(p.key.publicKey), 1);
        QCOMPARE(readBytes(d.up(QStringLiteral("report.dwo"))), QByteArray("layout text"));
        QCOMPARE(readBytes(d.up(QStringLiteral("说明书.txt"))), QByteArray("说明"));
        QCOMPARE(readBytes(d.up(QStringLiteral("tarvo"))), QByteArray("#!/bin/sh\nexit 0\n"));
        // A row is Url, file name, folder and version, split by tabs. The Url is blank in
        // upgrade.txt, so tarvo's row splits into nothing, tarvo, a single backslash and 6.1. The
        // end row has a name only and tells that the package is complete.
        QCOMPARE(d.upgradeTxt(),
                 QStringLiteral("\treport.dwo\t\\Model\\\t1.0\r\n\t说明书.txt\t\t1.0\r\n\ttarvo\t\\\t6.1\r\n"
                                "\tend\t\t\r\n"));
        QVERIFY(!QFileInfo::exists(d.up(QStringLiteral("file.txt"))));
        // The updater checks against the same manifest.
        QCOMPARE(readBytes(d.up(QStringLiteral("upgrade.manifest"))), p.manifest());
        QCOMPARE(readBytes(d.up(QStringLiteral("upgrade.manifest.sig"))), p.signature());
        // No temporary file stays.
        for (const QString& f : QDir(d.up()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.startsWith(u'.'), qPrintable(f));
        // Compared as a whole list, so the order counts. The line for upgrade appears although
        // this package has no updater entry and none is installed.
        QCOMPARE(
            d.lines,
            QStringList(
                {QStringLiteral("开始下载升级包！09:08:07"), QStringLiteral("正在下载文件：report.dwo 09:08:07"),
                 QStringLiteral("正在下载文件：说明书.txt 09:08:07"), QStringLiteral("正在下载文件：tarvo 09:08:07"),
                 QStringLiteral("正在下载文件：upgrade 09:08:07"), QStringLiteral("升级包下载完成！ 09:08:07")}));
    }

    void nothingToDo_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("no UpGrade folder") << "nofolder";
        QTest::newRow("no file.txt") << "nolist";
        QTest::newRow("empty file.txt") << "empty";
        // The end row in upgrade.txt decides: file.txt names x.dll and the record a.dll, and the
        // run still takes the package as complete.
        QTest::newRow("package complete already") << "complete";
    }
    void nothingToDo()
    {
        QFETCH(QString, state);
        HttpServer server;
        Downloader d;
        if (state == u"nolist")
            QDir().mkpath(d.up());
        if (state == u"empty")
            writeBytes(d.up(QStringLiteral("file.txt")), "");
        if (state == u"complete") {
            writeBytes(d.up(QStringLiteral("file.txt")), "\tx.dll\t\t1\r\n");
            writeBytes(d.up(QStringLiteral("upgrade.txt")), "\ta.dll\t\t1\r\n\tend\t\t\r\n");
        }
        QCOMPARE(d.run(upd::generateKeyPair().publicKey), 0);
        // Holds in all four states, so with nofolder the run itself has made UpGrade.
        QVERIFY(QFileInfo(d.up()).isDir());
        QCOMPARE(server.requests().size(), 0);
        if (state == u"empty" || state == u"complete")
            QVERIFY(QFileInfo::exists(d.up(QStringLiteral("file.txt"))));
    }

    void aBadSignatureFetchesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another key") << "key";
        QTest::newRow("manifest changed") << "manifest";
        QTest::newRow("no signature") << "nosig";
        QTest::newRow("no manifest") << "nomanifest";
    }
    // Each change breaks one link between key, manifest and signature. The run has to give up
    // before it asks for the first package file.
    void aBadSignatureFetchesNothing()
    {
        QFETCH(QString, change);
        HttpServer server;
        updtest::Package p;
        threeFiles(p);
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        QByteArray key = p.key.publicKey;
        if (change == u"key")
            key = upd::generateKeyPair().publicKey;
        // Only the version text differs, 1.1 for 1.0, while the signature stays that of the served
        // original. route() on a path that serve() has set replaces the reply.
        if (change == u"manifest")
            server.route(QStringLiteral("/pkg/upgrade.manifest"), HttpReply::ok(p.manifest().replace("1.0", "1.1")));
        if (change == u"nosig")
            server.route(QStringLiteral("/pkg/upgrade.manifest.sig"), HttpReply::text(404, "no"));
        if (change == u"nomanifest")
            server.route(QStringLiteral("/pkg/upgrade.manifest"), HttpReply::text(404, "no"));
        Downloader d;
        const QByteArray list = p.fileTxt(server.url(QStringLiteral("/pkg/")));
        writeBytes(d.up(QStringLiteral("file.txt")), list);

        QCOMPARE(d.run(key), 0);
        // Two different ends: a manifest or signature that did not arrive is a failed download,
        // while one that arrived and does not fit the key is a failed check.
        if (change == u"nosig" || change == u"nomanifest")
            QVERIFY(d.said(QStringLiteral("升级包清单下载没有成功")));
        else
            QVERIFY(d.lines.contains(QStringLiteral("升级包签名校验没有通过！")));
        for (const QString& name :
             {QStringLiteral("report.dwo"), QStringLiteral("说明书.txt"), QStringLiteral("tarvo")})
            QCOMPARE(server.count(QStringLiteral("/pkg/") + name), 0);
        QCOMPARE(readBytes(d.up(QStringLiteral("file.txt"))), list);
        QVERIFY(!QFileInfo::exists(d.up(QStringLiteral("upgrade.txt"))));
        QVERIFY(!QFileInfo::exists(d.up(QStringLiteral("upgrade.manifest"))));
    }

    void rowsThatCannotBeFetchedAreNamedAndThePackageStaysOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("not in the manifest") << "unlisted"
                                             << "签名清单中没有此文件";
        QTest::newRow("path outside") << "outside"
                                      << "..";
        QTest::newRow("name end") << "end"
                                  << "结束标记";
        QTest::newRow("404") << "404"
                             << "404";
        QTest::newRow("500") << "500"
                             << "500";
        // A login page comes with status 200, so the status says nothing; its 25 bytes against the
        // 5000 of the manifest give it away.
        QTest::newRow("html page") << "html"
                                   << "大小不符";
        // One byte changed at the same length: the size fits and the hash alone shows it.
        QTest::newRow("altered body") << "altered"
                                      << "校验值不符";
        QTest::newRow("short body") << "short"
                                    << "大小不符";
        QTest::newRow("dropped") << "drop"
                                 << "文件下载没有成功";
        QTest::newRow("stalled") << "stall"
                                 << "没有收到数据";
    }
    // One bad row must not cost the good ones: a.dll is sound in every kind and is still stored
    // and recorded. The end row is withheld, so the updater treats the package as incomplete.
    void rowsThatCannotBeFetchedAreNamedAndThePackageStaysOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        HttpServer server;
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), QByteArray(5000, 'a'));
        p.add(QStringLiteral("b.dll"), QString(), QByteArray(5000, 'b'));
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        const QString base = server.url(QStringLiteral("/pkg/"));
        QByteArray list = p.fileTxt(base);
        const QString bRoute = QStringLiteral("/pkg/b.dll");
        HttpReply b = HttpReply::ok(QByteArray(5000, 'b'));
        if (kind == u"unlisted")
            list += (base + QStringLiteral("\tc.dll\t\t1.0\r\n")).toUtf8();
        // Turns b.dll's row from an empty folder into \..\, which would lead one level above the
        // program folder.
        if (kind == u"outside")
            list.replace("\tb.dll\t\t", "\tb.dll\t\\..\\\t");
        // Such a row copied into upgrade.txt would read exactly like the end row and close the
        // package early, so the name is refused here.
        if (kind == u"end")
            list += (base + QStringLiteral("\tend\t\t\r\n")).toUtf8();
        if (kind == u"404")
            b = HttpReply::text(404, "missing");
        if (kind == u"500")
            b = HttpReply::text(500, "broken");
        if (kind == u"html")
            b = HttpReply::text(200, "<html>a login page</html>");
        if (kind == u"altered")
            b.body[17] = 'x';
        if (kind == u"short")
            b.body.chop(1);
        if (kind == u"drop")
            b.dropAfter = 2000;
        if (kind == u"stall")
            b.stallAfter = 2000;
        server.route(bRoute, b);
        Downloader d;
        writeBytes(d.up(QStringLiteral("file.txt")), list);

        QCOMPARE(d.run(p.key.publicKey), 0);
        QVERIFY2(d.said(said), qPrintable(d.lines.join(u'\n')));
        QVERIFY(d.said(QStringLiteral("升级包下载没有完成！")));
        QCOMPARE(readBytes(d.up(QStringLiteral("a.dll"))), QByteArray(5000, 'a'));
        QVERIFY(!d.upgradeTxt().contains(QStringLiteral("end")));
        QVERIFY(QFileInfo::exists(d.up(QStringLiteral("file.txt"))));
        // In these two kinds b.dll itself is good and gets stored, the added row being the bad
        // one.
        if (kind != u"unlisted" && kind != u"end") {
            QVERIFY2(!QFileInfo::exists(d.up(QStringLiteral("b.dll"))), "nothing under the final name");
            QVERIFY(!d.upgradeTxt().contains(QStringLiteral("b.dll")));
        }
        // Only hidden names beginning with .upgrade may remain while the package is open; a
        // leftover part of a.dll or b.dll fails here.
        for (const QString& f : QDir(d.up()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.startsWith(u'.') || f.startsWith(QStringLiteral(".upgrade")), qPrintable(f));

        // Once the server answers right, the next run completes without fetching a.dll again.
        if (kind == u"404" || kind == u"altered" || kind == u"drop") {
            server.route(bRoute, HttpReply::ok(QByteArray(5000, 'b')));
            // The counter runs for the life of the server, so the earlier value is kept. a.dll is
            // recorded and unchanged by now, hence no new request.
            const int before = server.count(QStringLiteral("/pkg/a.dll"));
            QCOMPARE(d.run(p.key.publicKey), 1);
            QCOMPARE(server.count(QStringLiteral("/pkg/a.dll")), before);
            QVERIFY(d.upgradeTxt().endsWith(QStringLiteral("\tb.dll\t\t1.0\r\n\tend\t\t\r\n")));
        }
    }

    // Two rows of one file name would fetch each other's file at every run:
    // the list is refused with both rows named before anything is fetched,
    // and the publisher does not sign such a list.
    void aFileNameTwiceFetchesNothing_data()
    {
        QTest::addColumn<QString>("row"); // the third row, beside a.dll and b.dll
        QTest::newRow("same name, another folder") << "a.dll\t\\Model\\\t1.0";
        QTest::newRow("same name, another version") << "a.dll\t\t2.0";
        // File names are compared without regard to case, so A.DLL clashes with a.dll.
        QTest::newRow("another case") << "A.DLL\t\t1.0";
    }
    void aFileNameTwiceFetchesNothing()
    {
        QFETCH(QString, row);
        HttpServer server;
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "a");
        p.add(QStringLiteral("b.dll"), QString(), "b");
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        const QString base = server.url(QStringLiteral("/pkg/"));
        Downloader d;
        // The row text lacks the Url, so the server's address and a tab go in front. It becomes
        // row 3, counting from 1, and clashes with row 1.
        writeBytes(d.up(QStringLiteral("file.txt")), p.fileTxt(base) + (base + u'\t' + row + "\r\n").toUtf8());

        QCOMPARE(d.run(p.key.publicKey), 0);
        QVERIFY2(d.said(QStringLiteral("第1行和第3行的文件名都是")), qPrintable(d.lines.join(u'\n')));
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(QFileInfo::exists(d.up(QStringLiteral("file.txt"))));
        QVERIFY(!QFileInfo::exists(d.up(QStringLiteral("upgrade.txt"))));

        // The publisher's side gets the same three rows. A row such as a.dll, \Model\, 1.0 splits
        // into three parts, and the Url before them is left empty.
        QList<upd::PackageRow> rows = p.rows;
        const QStringList f = row.split(u'\t');
        rows.append({QString(), f.at(0), f.at(1), f.at(2)});
        QString error;
        QVERIFY(!upd::manifestForFolder(p.dir.path(), rows, &error));
        QVERIFY2(error.contains(QStringLiteral("第1行和第3行")), qPrintable(error));
    }

    // Four files in four states: kept.dll is recorded and right, altered.dll recorded but changed,
    // unrecorded.dll present without a record, missing.dll recorded without a file. Only the first
    // may be reused; neither a record nor a file alone is enough.
    void resumeChecksWhatIsThere()
    {
        HttpServer server;
        updtest::Package p;
        p.add(QStringLiteral("kept.dll"), QString(), "kept");
        p.add(QStringLiteral("altered.dll"), QString(), "original");
        p.add(QStringLiteral("unrecorded.dll"), QString(), "fresh");
        p.add(QStringLiteral("missing.dll"), QString(), "back");
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        Downloader d;
        writeBytes(d.up(QStringLiteral("file.txt")), p.fileTxt(server.url(QStringLiteral("/pkg/"))));
        writeBytes(d.up(QStringLiteral("kept.dll")), "kept");
        // Eight bytes like the original, so a comparison of sizes would let it pass.
        writeBytes(d.up(QStringLiteral("altered.dll")), "originaX");
        writeBytes(d.up(QStringLiteral("unrecorded.dll")), "half");
        // No end row here; with one, the run would take the package as complete and return 0.
        writeBytes(d.up(QStringLiteral("upgrade.txt")),
                   "\tkept.dll\t\t1.0\r\n\taltered.dll\t\t1.0\r\n\tmissing.dll\t\t1.0\r\n");

        QCOMPARE(d.run(p.key.publicKey), 1);
        QCOMPARE(server.count(QStringLiteral("/pkg/kept.dll")), 0);
        QCOMPARE(server.count(QStringLiteral("/pkg/altered.dll")), 1);
        QCOMPARE(server.count(QStringLiteral("/pkg/unrecorded.dll")), 1);
        QCOMPARE(server.count(QStringLiteral("/pkg/missing.dll")), 1);
        QCOMPARE(readBytes(d.up(QStringLiteral("altered.dll"))), QByteArray("original"));
        QCOMPARE(readBytes(d.up(QStringLiteral("unrecorded.dll"))), QByteArray("fresh"));
        // The rows follow file.txt, not the order in which they were recorded: unrecorded.dll
        // stands before missing.dll, which was in the record first. No file is entered twice.
        QCOMPARE(d.upgradeTxt(),
                 QStringLiteral("\tkept.dll\t\t1.0\r\n\taltered.dll\t\t1.0\r\n\tunrecorded.dll\t\t1.0\r\n"
                                "\tmissing.dll\t\t1.0\r\n\tend\t\t\r\n"));
        // The progress line of a file already there is still written.
        QVERIFY(d.lines.contains(QStringLiteral("正在下载文件：kept.dll 09:08:07")));
    }

    void aNameWithSeveralDotsKeepsItsName()
    {
        HttpServer server;
        updtest::Package p;
        p.add(QStringLiteral("Setup.V2.1.EXE"), QString(), "setup");
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        Downloader d;
        writeBytes(d.up(QStringLiteral("file.txt")), p.fileTxt(server.url(QStringLiteral("/pkg/"))));
        QCOMPARE(d.run(p.key.publicKey), 1);
        QCOMPARE(readBytes(d.up(QStringLiteral("Setup.V2.1.EXE"))), QByteArray("setup"));
        QCOMPARE(d.upgradeTxt(), QStringLiteral("\tSetup.V2.1.EXE\t\t1.0\r\n\tend\t\t\r\n"));
        QCOMPARE(d.run(p.key.publicKey), 0); // complete: nothing fetched again
    }

    void listsFromOtherInstallationsAreRead_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("gb18030") << "gb18030";
        QTest::newRow("utf-16 with bom") << "utf16";
        QTest::newRow("utf-8 with bom") << "utf8bom";
    }
    void listsFromOtherInstallationsAreRead()
    {
        QFETCH(QString, encoding);
        HttpServer server;
        updtest::Package p;
        // The list below must give exactly this signed name, folder and version once it is decoded
        // and the blanks are trimmed; otherwise the row has no entry in the manifest.
        p.add(QStringLiteral("说明书.txt"), QStringLiteral("\\帮助\\"), "说明");
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        Downloader d;
        // Blanks around values, as hand-made lists have them.
        const QString text = QStringLiteral(" ") + server.url(QStringLiteral("/pkg/"))
            + QStringLiteral(" \t 说明书.txt \t\\帮助\\ \t1.0 \r\n");
        QByteArray bytes;
        if (encoding == u"gb18030")
            bytes = rt::encodeText(text, rt::TextEncoding::Gb18030);
        else if (encoding == u"utf16")
            bytes = rt::encodeText(text, rt::TextEncoding::Utf16LE);
        else
            bytes = rt::encodeText(text, rt::TextEncoding::Utf8Bom);
        writeBytes(d.up(QStringLiteral("file.txt")), bytes);
        QCOMPARE(d.run(p.key.publicKey), 1);
        QCOMPARE(readBytes(d.up(QStringLiteral("说明书.txt"))), QByteArray("说明"));
        // Written back as UTF-8 without a BOM.
        QCOMPARE(readBytes(d.up(QStringLiteral("upgrade.txt"))),
                 QStringLiteral("\t说明书.txt\t\\帮助\\\t1.0\r\n\tend\t\t\r\n").toUtf8());
    }

    void theUpdaterIsRefreshedOnlyAgainstItsEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("replaced") << "ok" << QByteArray("new updater");
        QTest::newRow("altered on the server") << "altered" << QByteArray("old updater");
        QTest::newRow("not in the manifest") << "unlisted" << QByteArray("old updater");
        QTest::newRow("404") << "404" << QByteArray("old updater");
        QTest::newRow("none installed") << "none" << QByteArray("<missing>");
    }
    // The installed updater is replaced only when the manifest has an entry for it and the fetched
    // bytes match. In the other rows nothing is replaced and the run still returns 1, so a failed
    // refresh does not hold up the package.
    void theUpdaterIsRefreshedOnlyAgainstItsEntry()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, after);
        HttpServer server;
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "a");
        if (kind != u"unlisted")
            p.addUpdater("new updater");
        QVERIFY(p.sign());
        // The updater comes from the last row's Url, wherever the others live.
        p.serve(server, QStringLiteral("/last/"));
        // Served all the same, so that the missing entry, not a missing file, is what keeps the
        // old updater.
        if (kind == u"unlisted")
            server.route(QStringLiteral("/last/upgrade"), HttpReply::ok("new updater"));
        if (kind == u"altered")
            server.route(QStringLiteral("/last/upgrade"), HttpReply::ok("new updatex"));
        if (kind == u"404")
            server.route(QStringLiteral("/last/upgrade"), HttpReply::text(404, "no"));
        Downloader d;
        if (kind != u"none") {
            writeBytes(d.prog.path() + QStringLiteral("/upgrade"), "old updater");
            QFile::setPermissions(d.prog.path() + QStringLiteral("/upgrade"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        writeBytes(d.up(QStringLiteral("file.txt")), p.fileTxt(server.url(QStringLiteral("/last/"))));
        QCOMPARE(d.run(p.key.publicKey), 1);
        QCOMPARE(readBytes(d.prog.path() + QStringLiteral("/upgrade")), after);
        // Without an entry or an installed updater no request is made. The other kinds ask once,
        // so a 404 or a wrong hash is not tried again.
        QCOMPARE(server.count(QStringLiteral("/last/upgrade")), kind == u"none" || kind == u"unlisted" ? 0 : 1);
        if (kind == u"ok")
            QVERIFY(QFileInfo(d.prog.path() + QStringLiteral("/upgrade")).isExecutable());
        QVERIFY(d.lines.contains(QStringLiteral("正在下载文件：upgrade 09:08:07")));
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "test_download.moc"
