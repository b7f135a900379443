/*
 * Checks how rt::LayoutStore keeps layout texts by library and name and finds them again. Lookups
 * ignore case; a bare name gives the text added first, while a library given as prefix or argument
 * limits the search to that library. Two tests share the three entries made by fill(), another
 * loads .dwo files from a temporary folder, and the last goes through rt::findLayoutText, which
 * reads LayoutStore::global(). That store outlives a single test, so it is cleared before and
 * after use.
 */
#include "runtime/core/functionhook.h"
#include "runtime/core/layoutstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using rt::LayoutStore;

namespace {

// d_goods from brix_public, then again from bizcore (shadowed), and d_bill only in bizcore.
void fill(LayoutStore& s)
{
    QCOMPARE(s.add("d_Goods", "release 1;", "brix_public"), LayoutStore::Added::New);
    // Differs from the first name only in case, so it counts as the same name in a second library:
    // still stored, but reported as Shadowed because a bare lookup keeps giving "release 1;".
    QCOMPARE(s.add("D_GOODS", "release 2;", "bizcore"), LayoutStore::Added::Shadowed);
    QCOMPARE(s.add("d_bill", "release 3;", "bizcore"), LayoutStore::Added::New);
}

} // namespace

class TestLayoutStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("text"); // "<null>": unknown
        QTest::newRow("first wins") << "d_goods"
                                    << ""
                                    << "release 1;";
        QTest::newRow("case and blanks") << " D_Goods "
                                         << ""
                                         << "release 1;";
        QTest::newRow("qualified with ::") << "BIZCORE::d_goods"
                                           << ""
                                           << "release 2;";
        QTest::newRow("qualified with /") << "bizcore/d_goods"
                                          << ""
                                          << "release 2;";
        QTest::newRow("library argument") << "d_goods"
                                          << "bizcore"
                                          << "release 2;";
        QTest::newRow("only in the later library") << "d_bill"
                                                   << ""
                                                   << "release 3;";
        // A qualified name does not fall back to other libraries: d_goods exists in two of them,
        // yet pos has none, so the result is null.
        QTest::newRow("not in that library") << "pos::d_goods"
                                             << ""
                                             << "<null>";
        QTest::newRow("unknown") << "d_none"
                                 << ""
                                 << "<null>";
    }
    void lookups()
    {
        QFETCH(QString, name);
        QFETCH(QString, library);
        QFETCH(QString, text);
        LayoutStore s;
        fill(s);
        const QString found = library.isEmpty() ? s.find(name) : s.find(name, library);
        // QString compares null and empty as equal, so null is mapped to a marker first; otherwise
        // an unknown name could not be told from an empty text.
        QCOMPARE(found.isNull() ? QStringLiteral("<null>") : found, text);
    }

    void theFirstTextOfALibraryStays()
    {
        LayoutStore s;
        fill(s);
        // Same library in another case, so this is a Duplicate rather than Shadowed, and the new
        // text is dropped.
        QCOMPARE(s.add("d_bill", "release 9;", "BizCore"), LayoutStore::Added::Duplicate);
        QCOMPARE(s.add("  ", "release 9;", "bizcore"), LayoutStore::Added::Invalid);
        QCOMPARE(s.find("d_bill"), QStringLiteral("release 3;"));
        QCOMPARE(s.libraryOf("D_GOODS"), QStringLiteral("brix_public"));
        QCOMPARE(s.names("bizcore"), (QStringList{"D_GOODS", "d_bill"}));
        // Names come in the order they were added, each in its own spelling, and the shadowed
        // D_GOODS is listed as well.
        QCOMPARE(s.names(), (QStringList{"d_Goods", "D_GOODS", "d_bill"}));
        s.clear();
        QVERIFY(s.find("d_goods").isNull());
        QVERIFY(s.names().isEmpty());
    }

    void loadsALibraryFolderOnce()
    {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath("Frame/sub")));
        auto write = [&](const QString& rel, const QByteArray& bytes) {
            QFile f(root.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("Frame/dw_Lang.dwo", "release 12;\r\n");
        write("Frame/sub/dw_user_login.dwo", "release 12;");
        write("Frame/readme.txt", "not a layout");
        // The size is given because the bytes start with a zero, where a plain C string would end.
        write("Frame/dw_broken.dwo", QByteArray("\x00\x01\x02", 3));
        LayoutStore s;
        // Two of four files count: subfolders are searched, while the .txt file and the .dwo with
        // binary content are left out. The folder "Frame" is found although the name asked for is
        // "frame".
        QCOMPARE(s.loadLibrary("frame", root.path()), 2);
        QCOMPARE(s.find("DW_LANG"), QStringLiteral("release 12;\r\n"));
        QCOMPARE(s.find("frame::dw_user_login"), QStringLiteral("release 12;"));
        QVERIFY(s.find("readme").isNull());
        QVERIFY(s.find("dw_broken").isNull());
        // Read once: a file added later is not picked up, and nothing is counted twice.
        write("Frame/dw_later.dwo", "release 12;");
        QCOMPARE(s.loadLibrary("FRAME", root.path()), 0);
        QVERIFY(s.find("dw_later").isNull());
        // A library without a folder also gives 0, the same result as one already loaded.
        QCOMPARE(s.loadLibrary("pos", root.path()), 0);
    }

    void theCoreHookReadsTheGlobalStore()
    {
        LayoutStore& g = LayoutStore::global();
        g.clear();
        QCOMPARE(g.add("dw_Lang", "release 12;", "frame"), LayoutStore::Added::New);
        QCOMPARE(rt::findLayoutText("DW_LANG"), QStringLiteral("release 12;"));
        QCOMPARE(rt::findLayoutText("frame::dw_lang"), QStringLiteral("release 12;"));
        QVERIFY(rt::findLayoutText("dw_nothing").isNull());
        // A store of its own is not the global one.
        LayoutStore other;
        QVERIFY(other.find("dw_lang").isNull());
        g.clear();
        QVERIFY(rt::findLayoutText("dw_lang").isNull());
    }
};

// The generated main creates no application object; nothing tested here needs an event loop.
QTEST_APPLESS_MAIN(TestLayoutStore)
#include "test_layoutstore.moc"
