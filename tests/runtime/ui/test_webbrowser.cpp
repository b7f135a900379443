/*
 * Tests the web archive reader and the browser built on it, from the inside out. First come
 * quoted-printable decoding and the splitting of an archive into parts, then the turning of an
 * address into a local file, and last rt::WebBrowser loading real files from a temporary folder.
 * navigate() raises downloadBegin at once but leaves the load to the event loop, so a test has to
 * call settle() before it looks at the page or at downloadComplete. The archive is built in code
 * with pictures of different sizes, and the size found tells which part was delivered.
 */
#include "runtime/ui/webbrowser.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A solid picture encoded in memory. Callers tell pictures apart by width and height, so each one
// in an archive needs its own size.
QByteArray png(int w, int h, QColor colour)
{
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    im.save(&b, "PNG");
    return bytes;
}

QByteArray wrap76(const QByteArray& b64)
{
    QByteArray out;
    // mid() returns what is left when fewer than 76 characters remain, so the last line may be
    // short. The breaks are CRLF whatever the archive around them uses, so in the LF run the
    // picture bodies have mixed line ends.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// A page in quoted-printable UTF-8 with one picture by Content-ID and one
// by a location relative to the page's, as archive writers save them.
QByteArray archive(const QByteArray& eol = "\r\n")
{
    QByteArray a;
    auto line = [&](const QByteArray& l) { a += l + eol; };
    line("MIME-Version: 1.0");
    line("Content-Type: multipart/related;");
    // The leading tab makes this a continuation of the header above, so the boundary is found only
    // if folded headers are joined first.
    line("\tboundary=\"----=_Part_7\"; type=\"text/html\"");
    line("");
    // Text before the first boundary and after the closing one belongs to no part; the test counts
    // three parts and so checks that both are dropped.
    line("preamble text");
    // Two dashes followed by the boundary, which itself begins with four, hence six. The closing
    // one has two more at its end.
    line("------=_Part_7");
    line("Content-Type: text/html; charset=\"utf-8\"");
    line("Content-Transfer-Encoding: quoted-printable");
    line("Content-Location: http://example.test/manual/index.html");
    line("");
    // The escaped bytes are UTF-8 and =3D is a plain "=". The "=" that ends the line is a soft
    // break, so "one long line " and "continued" must come out joined.
    line("<html><body><h1>=E4=BD=BF=E7=94=A8=E8=AF=B4=E6=98=8E</h1><p>a=3Db, one long line =");
    line("continued</p><img src=3D\"cid:pic1@x\"><img src=3D\"img/two.png\"></body></html>");
    line("------=_Part_7");
    line("Content-Type: image/png");
    line("Content-Transfer-Encoding: base64");
    // The header has angle brackets, the page's cid: address has none, and the two must still
    // match.
    line("Content-ID: <pic1@x>");
    line("");
    a += wrap76(png(7, 5, Qt::red).toBase64());
    line("------=_Part_7");
    line("Content-Type: image/png");
    line("Content-Transfer-Encoding: base64");
    // Absolute here, while the page asks for img/two.png, so the lookup has to resolve that name
    // against the page's own location.
    line("Content-Location: http://example.test/manual/img/two.png");
    line("");
    a += wrap76(png(3, 9, Qt::blue).toBase64());
    line("------=_Part_7--");
    line("epilogue");
    return a;
}

// Creates missing folders first, so callers can name a nested path directly. A short write counts
// as failure, and the file is closed on return, before anyone reads it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lets the browser's queued load run.
void settle()
{
    // A fixed number of rounds instead of a wait for the signal: a load that never completes then
    // shows up as a wrong count and not as a hang.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestWebBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("escapes") << QByteArray("a=3Db=20c") << QByteArray("a=b c");
        QTest::newRow("utf-8 bytes") << QByteArray("=E4=BD=BF") << QByteArray("\xE4\xBD\xBF");
        QTest::newRow("lower-case hex") << QByteArray("=e4=bd=bf") << QByteArray("\xE4\xBD\xBF");
        QTest::newRow("soft break CRLF") << QByteArray("ab=\r\ncd") << QByteArray("abcd");
        QTest::newRow("soft break LF") << QByteArray("ab=\ncd") << QByteArray("abcd");
        // Blanks between the "=" and the line end, as left by padding on the way, do not stop it
        // from being a soft break.
        QTest::newRow("blanks before soft break") << QByteArray("ab= \t\r\ncd") << QByteArray("abcd");
        QTest::newRow("hard line break kept") << QByteArray("ab\r\ncd") << QByteArray("ab\r\ncd");
        // Two cases in one: "=z" is no escape and stays as written, while the "=" at the very end
        // of the data acts as a soft break and is dropped.
        QTest::newRow("stray equals kept") << QByteArray("x=zy=") << QByteArray("x=zy");
        // One hex digit is not enough for an escape, so both characters stay, and decoding must
        // not read past the end.
        QTest::newRow("equals at the end") << QByteArray("q=4") << QByteArray("q=4");
    }
    void quotedPrintable()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, decoded);
        QCOMPARE(rt::decodeQuotedPrintable(encoded), decoded);
    }

    void parsesArchive_data()
    {
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("CRLF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
    }
    void parsesArchive()
    {
        QFETCH(QByteArray, eol);
        const rt::MhtArchive a = rt::MhtArchive::parse(archive(eol));
        QCOMPARE(a.parts().size(), 3);
        // No start parameter is given here, so the HTML part that comes first is the main one.
        const rt::MhtPart* page = a.mainPart();
        QVERIFY(page);
        QCOMPARE(page->contentType, QStringLiteral("text/html"));
        QCOMPARE(page->charset, QStringLiteral("utf-8"));
        const QString html = rt::MhtArchive::text(*page);
        QVERIFY(html.contains(QStringLiteral("<h1>使用说明</h1>")));
        QVERIFY(html.contains(QStringLiteral("a=b, one long line continued")));
        // The line break before a boundary belongs to the boundary, not to the part, so nothing
        // may follow the closing tag.
        QVERIFY(html.endsWith(QStringLiteral("</html>")));

        const rt::MhtPart* byCid = a.find("cid:pic1@x");
        QVERIFY(byCid);
        QCOMPARE(QImage::fromData(byCid->body).size(), QSize(7, 5));
        const rt::MhtPart* relative = a.find("img/two.png");
        QVERIFY(relative);
        QCOMPARE(QImage::fromData(relative->body).size(), QSize(3, 9));
        // Compares pointers: the full address and the relative one must lead to the very same
        // part, not to a copy.
        QCOMPARE(a.find("http://example.test/manual/img/two.png"), relative);
        QVERIFY(!a.find("cid:nothing@x"));
        QVERIFY(!a.find("missing.png"));
    }

    void startParameterAndNestedParts()
    {
        // The start parameter names a part inside the nested multipart, so the main page is
        // neither the first part nor on the outer level.
        const QByteArray text = "Content-Type: multipart/related; boundary=\"outer\"; start=\"<second>\"\r\n\r\n"
                                "--outer\r\nContent-Type: text/html; charset=gb2312\r\nContent-ID: <first>\r\n\r\n"
            + QByteArray("<p>\xB5\xDA\xD2\xBB</p>") // 第一 in GB2312
            + "\r\n--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
              "--inner\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
              "--inner\r\nContent-Type: text/html; charset=utf-8\r\nContent-ID: <second>\r\n\r\n<p>second</p>\r\n"
              "--inner--\r\n--outer--\r\n";
        const rt::MhtArchive a = rt::MhtArchive::parse(text);
        // The first page, the plain text and the second page. The nested multipart is just a
        // container and is not counted.
        QCOMPARE(a.parts().size(), 3);
        QCOMPARE(rt::MhtArchive::text(*a.mainPart()), QStringLiteral("<p>second</p>"));
        // Each part is decoded by its own charset: this one is GB2312, the main page UTF-8.
        QCOMPARE(rt::MhtArchive::text(*a.find("cid:first")), QStringLiteral("<p>第一</p>"));
    }

    void singlePartMessage()
    {
        // Without a multipart header there is no boundary to look for: the whole body is the one
        // part, and its transfer encoding still has to be undone.
        const rt::MhtArchive a =
            rt::MhtArchive::parse("Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                                  + QByteArray("<b>单页</b>").toBase64() + "\r\n");
        QCOMPARE(a.parts().size(), 1);
        QCOMPARE(rt::MhtArchive::text(*a.mainPart()).trimmed(), QStringLiteral("<b>单页</b>"));
    }

    // The address is "file://" + the folder as the system writes it + the
    // file name, without escaping.
    void localFileOfAddress()
    {
        QTemporaryDir tmp;
        // Blanks, brackets and Chinese characters, all put into the address unescaped.
        const QString folder = tmp.path() + QStringLiteral("/程序 目录 (x86)");
        QVERIFY(writeFile(folder + "/help.mht", "x"));
        QCOMPARE(rt::localFileOfAddress("file://" + folder + "/help.mht"), folder + "/help.mht");
        // A proper URL of the same file.
        const QString encoded = QUrl::fromLocalFile(folder + "/help.mht").toString(QUrl::FullyEncoded);
        QVERIFY(encoded.contains("%20"));
        // Here the escapes must be decoded, or the path would name a folder with a literal %20 in
        // it.
        QCOMPARE(rt::localFileOfAddress(encoded), folder + "/help.mht");
        // A folder whose name looks escaped is taken as it is.
        const QString percent = tmp.path() + QStringLiteral("/100%20off");
        QVERIFY(writeFile(percent + "/help.mht", "x"));
        // The opposite case: decoding would give "100 off", a folder that does not exist. An
        // address with a percent sign can therefore be neither always decoded nor always left
        // alone.
        QCOMPARE(rt::localFileOfAddress("file://" + percent + "/help.mht"), percent + "/help.mht");
        // Not a file address, so the result is empty.
        QCOMPARE(rt::localFileOfAddress("http://example.test/help.mht"), QString());
    }

    void navigateShowsArchiveAndRaisesDownloads()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + QStringLiteral("/帮助 文件");
        QVERIFY(writeFile(folder + "/help.mht", archive()));
        rt::WebBrowser web;
        QStringList events;
        connect(&web, &rt::WebBrowser::downloadBegin, [&] { events << "begin"; });
        connect(&web, &rt::WebBrowser::downloadComplete, [&] { events << "complete"; });
        web.navigate("file://" + folder + "/help.mht");
        // Checked before any event is processed: downloadBegin comes from within navigate(), the
        // rest from the queued load.
        QCOMPARE(events, QStringList{"begin"}); // the caller does not wait for the page
        settle();
        QCOMPARE(events, QStringList({"begin", "complete"}));
        QVERIFY(web.loaded());
        QVERIFY(web.view()->toPlainText().contains(QStringLiteral("使用说明")));
        QVERIFY(web.view()->toPlainText().contains(QStringLiteral("a=b")));
        // Asks with the names exactly as the page writes them. Both pictures exist only inside the
        // archive, and 7 by 5 against 3 by 9 shows that they were not mixed up.
        const QVariant first = web.view()->loadResource(QTextDocument::ImageResource, QUrl("cid:pic1@x"));
        QCOMPARE(first.value<QImage>().size(), QSize(7, 5));
        const QVariant second = web.view()->loadResource(QTextDocument::ImageResource, QUrl("img/two.png"));
        QCOMPARE(second.value<QImage>().size(), QSize(3, 9));
    }

    void missingFileStillCompletes()
    {
        QTemporaryDir tmp;
        rt::WebBrowser web;
        QSignalSpy begin(&web, &rt::WebBrowser::downloadBegin);
        QSignalSpy complete(&web, &rt::WebBrowser::downloadComplete);
        const QString address = "file://" + tmp.path() + "/nothing/help.mht";
        web.navigate(address);
        settle();
        QCOMPARE(begin.count(), 1);
        // A failed load completes too, so whoever reacts to downloadBegin can count on its
        // counterpart. Success has to be read from loaded(), and the page shown names the address.
        QCOMPARE(complete.count(), 1);
        QVERIFY(!web.loaded());
        QVERIFY(web.view()->toPlainText().contains(address));
    }

    void plainHtmlWithPictureBesideIt()
    {
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.path() + "/页面/index.html", "<p>本地页面</p><img src=\"pic.png\">"));
        QVERIFY(writeFile(tmp.path() + "/页面/pic.png", png(4, 4, Qt::green)));
        rt::WebBrowser web;
        web.navigate("file://" + tmp.path() + "/页面/index.html");
        settle();
        QVERIFY(web.loaded());
        // The picture stands in the document as a character of its own, so only the four
        // characters of the text are compared.
        QCOMPARE(web.view()->toPlainText().trimmed().left(4), QStringLiteral("本地页面"));
        // With no archive around it, the relative name has to be resolved against the folder of
        // the page.
        const QVariant pic = web.view()->document()->resource(QTextDocument::ImageResource, QUrl("pic.png"));
        QCOMPARE(qvariant_cast<QImage>(pic).size(), QSize(4, 4));
    }

    // Following a link to another page of the archive is a download of its
    // own; a jump inside the page is none.
    void followsLinksInsideTheArchive()
    {
        QTemporaryDir tmp;
        const QByteArray text =
            "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Location: file:///m/index.html\r\n\r\n"
            "<a href=\"#end\">end</a> <a href=\"page2.html\">next</a><a name=\"end\"></a>\r\n"
            "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Location: file:///m/page2.html\r\n\r\n"
            "<p>second page</p>\r\n--b--\r\n";
        QVERIFY(writeFile(tmp.path() + "/help.mht", text));
        rt::WebBrowser web;
        web.navigate("file://" + tmp.path() + "/help.mht");
        settle();
        // Set up after the first page has settled, so the counts cover the links alone.
        QSignalSpy begin(&web, &rt::WebBrowser::downloadBegin);
        QSignalSpy complete(&web, &rt::WebBrowser::downloadComplete);
        // Emitting the view's signal stands for a click and needs no position on the page.
        // downloadBegin is raised at once, so a zero here needs no settle() first.
        Q_EMIT web.view()->anchorClicked(QUrl("#end"));
        QCOMPARE(begin.count(), 0);
        // Relative to the page being shown: page2.html beside index.html gives the location of the
        // second part.
        Q_EMIT web.view()->anchorClicked(QUrl("page2.html"));
        settle();
        QCOMPARE(begin.count(), 1);
        QCOMPARE(complete.count(), 1);
        QCOMPARE(web.view()->toPlainText().trimmed(), QStringLiteral("second page"));
    }

    // A navigation that replaces one still pending: the later page wins.
    void laterNavigationWins()
    {
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.path() + "/a.html", "<p>first</p>"));
        QVERIFY(writeFile(tmp.path() + "/b.html", "<p>second</p>"));
        rt::WebBrowser web;
        QSignalSpy complete(&web, &rt::WebBrowser::downloadComplete);
        web.navigate("file://" + tmp.path() + "/a.html");
        // No event is processed between the two calls, so the first load is still queued when the
        // second replaces it. A single downloadComplete shows that the replaced load neither
        // finishes nor reports.
        web.navigate("file://" + tmp.path() + "/b.html");
        settle();
        QCOMPARE(complete.count(), 1);
        QCOMPARE(web.view()->toPlainText().trimmed(), QStringLiteral("second"));
    }
};

// Supplies main() along with the application object that the browser's widgets need.
QTEST_MAIN(TestWebBrowser)
#include "test_webbrowser.moc"
