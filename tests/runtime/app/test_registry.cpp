/*
 * Checks the registry that maps names to window, menu and application classes, global functions
 * and layouts: lookup without regard to case, the search order of the libraries, errors for
 * unknown names, and filling it from layout files and built libraries. Objects made by the test
 * factories carry the name of their library, which shows whose entry won. Most tests fill a
 * registry of their own; those about the core hook and the layout store need the global one,
 * cleared after each test.
 */
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/core/error.h"
#include "runtime/core/functionhook.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A class that says which library made it.
class Made : public QObject {
    Q_OBJECT
public:
    // The library goes into the object name, where creator reads it through plain QObject.
    explicit Made(const QString& by) { setObjectName(by); }
};

// The library name is captured by value, so the factory can be called long after this returns;
// each call makes a new object that belongs to the caller.
rt::ClassFactory madeBy(const QString& library)
{
    return [library] { return static_cast<QObject*>(new Made(library)); };
}

// Names the library whose factory the registry chose. The created object is owned here and deleted
// on return; a name that is unknown or not a window throws instead.
QString creator(const rt::ClassRegistry& r, const QString& name)
{
    std::unique_ptr<QObject> o(r.create(name, rt::ClassKind::Window));
    return o->objectName();
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Empties the global registry along with the layouts it put into the global store, so nothing
    // registered there reaches the next test.
    void cleanup() { rt::ClassRegistry::global().clear(); }

    void namesIgnoreCase_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::newRow("as registered") << "w_Bill_Edit";
        QTest::newRow("small") << "w_bill_edit";
        QTest::newRow("capitals") << "W_BILL_EDIT";
        QTest::newRow("qualified") << "BizCore::w_bill_EDIT";
    }
    void namesIgnoreCase()
    {
        QFETCH(QString, asked);
        rt::ClassRegistry r;
        rt::Registrar reg(r, "bizcore");
        reg.add(rt::ClassKind::Window, "w_Bill_Edit", madeBy("bizcore"));
        reg.function("f_Lang", [](const QList<rt::Value>& a) { return rt::Value("lang:" + a.value(0).toString()); });
        reg.layout("dw_Lang", "release 1;");
        QVERIFY(r.findClass(asked));
        // The entry keeps the spelling of its registration, whichever way it was asked for.
        QCOMPARE(r.findClass(asked)->name, QString("w_Bill_Edit"));
        // Only the part after the qualifier is swapped: "BizCore::w_bill_EDIT" becomes
        // "BizCore::F_LANG", so functions and layouts are tried with a library prefix as well.
        QVERIFY(r.findFunction(QString(asked).replace("w_bill_edit", "F_LANG", Qt::CaseInsensitive)));
        QCOMPARE(r.layout(QString(asked).replace("w_bill_edit", "DW_lang", Qt::CaseInsensitive)),
                 QString("release 1;"));
    }

    void firstLibraryOfTheSearchListWins()
    {
        rt::ClassRegistry r;
        // Making a registrar is what puts its library on the search list, so the order of these
        // two lines decides the winner below.
        rt::Registrar frame(r, "frame");
        rt::Registrar biz(r, "bizcore");
        // bizcore registers first in time, but frame entered the search list first.
        biz.add(rt::ClassKind::Window, "dw_dict", madeBy("bizcore"));
        frame.add(rt::ClassKind::Window, "DW_DICT", madeBy("frame"));
        QCOMPARE(r.libraries(), QStringList({"frame", "bizcore"}));
        QCOMPARE(creator(r, "dw_dict"), QString("frame"));
        QCOMPARE(creator(r, "frame::dw_dict"), QString("frame"));
        QCOMPARE(creator(r, "bizcore::dw_dict"), QString("bizcore"));
        // The library can also be given as a separate argument; like a prefix, it limits the
        // search to that library, and there is no falling back to another one that has the name.
        QCOMPARE(r.findClass("dw_dict", "bizcore")->library, QString("bizcore"));
        QVERIFY(!r.findClass("dw_dict", "pos"));
        QVERIFY(!r.findClass("pos::dw_dict"));
    }

    // Within one library the first entry stays, also when the second is spelled in another case.
    void aSecondEntryOfOneLibraryIsIgnored()
    {
        rt::ClassRegistry r;
        rt::Registrar pos(r, "pos");
        pos.add(rt::ClassKind::Window, "w_pos_js", madeBy("first"));
        pos.add(rt::ClassKind::Window, "W_POS_JS", madeBy("second"));
        QCOMPARE(creator(r, "w_pos_js"), QString("first"));
    }

    void unknownOrWrongKindIsTheUnknownClassError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("nobody registered it") << "w_nothing";
        // The name exists, but as a menu: asking for a window must not hand out an object of
        // another kind.
        QTest::newRow("a menu, not a window") << "m_log";
        QTest::newRow("another library's") << "pos::w_log";
    }
    void unknownOrWrongKindIsTheUnknownClassError()
    {
        QFETCH(QString, name);
        rt::ClassRegistry r;
        rt::Registrar frame(r, "frame");
        frame.add(rt::ClassKind::Menu, "m_log", madeBy("frame"));
        frame.add(rt::ClassKind::Window, "w_log", madeBy("frame"));
        try {
            // Should an object come back after all, it is deleted before the test fails.
            delete r.create(name, rt::ClassKind::Window);
            QFAIL("no error");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.code(), int(rt::RuntimeError::UnknownClass));
            // The message repeats the name as asked, including a prefix such as "pos::".
            QVERIFY(e.message().contains(name));
        }
    }

    void globalFunctionsThroughTheCoreHook()
    {
        rt::Registrar frame(rt::ClassRegistry::global(), "frame");
        frame.function("f_Lang", [](const QList<rt::Value>& a) { return rt::Value("译:" + a.value(0).toString()); });
        frame.layout("dw_Lang", "release 12;");
        const rt::GlobalFunction* f = rt::findGlobalFunction("F_LANG");
        QVERIFY(f);
        QCOMPARE((*f)({rt::Value("确定")}).toString(), QString("译:确定"));
        QVERIFY(!rt::findGlobalFunction("f_nothing"));
        QCOMPARE(rt::findLayoutText("DW_LANG"), QString("release 12;"));
        // Null, not merely empty, is what tells a missing layout from one without text.
        QVERIFY(rt::findLayoutText("dw_nothing").isNull());
        QCOMPARE(rt::callGlobalFunction("f_lang", {rt::Value("x")}).toString(), QString("译:x"));
        try {
            rt::callGlobalFunction("f_nothing");
            QFAIL("no error");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.code(), int(rt::RuntimeError::UnknownFunction));
        }
    }

    // Writes a small tree of files and registers it for frame: the layout's name is the file name
    // without its ending, and files in subfolders count too.
    void layoutsAreRegisteredByFileName()
    {
        QTemporaryDir root;
        // Both folders are made first, since opening a file for writing does not create them.
        QDir().mkpath(root.filePath("frame/sub"));
        auto write = [&](const QString& rel, const QByteArray& bytes) {
            QFile f(root.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("frame/dw_Lang.dwo", "release 12;\r\nrizazarori(units=0)\r\n");
        write("frame/sub/dw_user_login.dwo", "release 12;");
        write("frame/readme.txt", "not a layout");
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        write("frame/dw_broken.dwo", QByteArray("\x00\x01\x02", 3));
        rt::ClassRegistry r;
        // Two of the four files count: readme.txt has another ending, and the content of
        // dw_broken.dwo is not taken for a layout.
        QCOMPARE(rt::registerLayouts("frame", r, root.path()), 2);
        // The text comes back unchanged, with its line ends of carriage return and line feed.
        QCOMPARE(r.layout("dw_lang"), QString("release 12;\r\nrizazarori(units=0)\r\n"));
        QCOMPARE(r.layout("frame::DW_USER_LOGIN"), QString("release 12;"));
        QVERIFY(r.layout("readme").isNull());
        QVERIFY(r.layout("dw_broken").isNull());
    }

    // The global registry and the global layout store show the same layouts in both directions,
    // while a local registry shares nothing with them.
    void theGlobalRegistryKeepsLayoutsInTheGlobalStore()
    {
        rt::Registrar frame(rt::ClassRegistry::global(), "frame");
        frame.layout("dw_Lang", "release 12;");
        QCOMPARE(rt::LayoutStore::global().find("frame::DW_LANG"), QString("release 12;"));
        // Registered into the store by other code: the registry answers too.
        QCOMPARE(rt::LayoutStore::global().add("d_goods", "release 1;", "brix_public"), rt::LayoutStore::Added::New);
        QCOMPARE(rt::ClassRegistry::global().layout("D_GOODS"), QString("release 1;"));
        // A registry of its own keeps its layouts apart.
        rt::ClassRegistry local;
        // The registrar is a temporary, gone at the end of this line; the layout stays with the
        // registry.
        rt::Registrar(local, "pos").layout("d_local", "release 3;");
        QCOMPARE(local.layout("d_local"), QString("release 3;"));
        QVERIFY(rt::findLayoutText("d_local").isNull());
        // Clearing the registry has to empty the store as well, or the core hook would still find
        // the layout.
        rt::ClassRegistry::global().clear();
        QVERIFY(rt::findLayoutText("dw_lang").isNull());
    }

    // Needs the libraries to be built: delivo is loaded from the build's bin folder and registers
    // its classes into the registry passed in, not into the global one.
    void loadingTheBuiltLibraries()
    {
        const QString bin = QStringLiteral(TARVO_BINARY_DIR "/bin");
        rt::ClassRegistry r;
        const rt::LibraryLoad delivo = rt::loadLibrary("delivo", bin, r);
        QVERIFY2(delivo.loaded, qPrintable(delivo.error));
        QVERIFY(delivo.hasEntryPoint);
        // The application class bears the same name as its library.
        const rt::ClassEntry* app = r.findClass("delivo");
        QVERIFY(app);
        QCOMPARE(app->kind, rt::ClassKind::Application);
        QCOMPARE(app->library, QString("delivo"));

        // A library that cannot be loaded does not throw: the result says so, with an error text
        // and the path that was tried, here ending in "libtarvo-nosuchlib.so.0".
        const rt::LibraryLoad missing = rt::loadLibrary("nosuchlib", bin, r);
        QVERIFY(!missing.loaded);
        QVERIFY(!missing.error.isEmpty());
        QVERIFY(missing.path.endsWith("/libtarvo-nosuchlib.so.0"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
