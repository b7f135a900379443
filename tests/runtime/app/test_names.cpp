// Global functions from plain C++ functions, the names index with the
// library and file of each registration, and a name two libraries register
// reported at load.

#include "runtime/app/classregistry.h"
#include "runtime/core/decimal.h"
#include "runtime/core/error.h"
#include "runtime/core/loadnotes.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <unistd.h>

using rt::Value;

namespace {

// Takes a string, an integer and a bool, so one call covers three conversions; the slashes keep
// the parts apart in the result, as in "a/3/y" for "a", 3 and true.
QString joined(const QString& text, qint64 count, bool flag)
{
    return text + u'/' + QString::number(count) + u'/' + (flag ? u'y' : u'n');
}
// Adds instead of multiplying, so the scale stays that of the argument: 1.25 gives 2.50, with both
// decimals.
rt::Decimal doubled(const rt::Decimal& d) { return d + d; }
// Counts the runs of touch, which returns nothing and so leaves no other trace. It is not reset,
// and the check for exactly 1 relies on one test alone calling touch, once.
int calls = 0;
void touch() { ++calls; }
// These two differ in their number of parameters, from which the overload test gets its two forms;
// one also serves as a filler wherever only the registered name matters.
Value both(const Value& a, const Value& b) { return Value(a.toString() + b.toString()); }
Value one(const Value& a) { return a; }

// Only a type to register: no test here creates one, and the same class stands for windows and for
// a menu, since the kind comes from the registering call.
class Win : public QObject {
    Q_OBJECT
};

// What f writes on stderr.
QString stderrOf(const std::function<void()>& f)
{
    // Swaps descriptor 2 itself for a temporary file, so the text is caught whichever API writes
    // it. f runs only once the file is open; otherwise the result is empty.
    QTemporaryFile file;
    if (!file.open())
        return {};
    // Text still buffered from before must leave now, or it would land in the file and be taken
    // for f's.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file.handle(), 2);
    f();
    // The same the other way round: what f left in the buffer has to reach the file before
    // descriptor 2 points back to the real stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The duplicated descriptor shares its offset with the file, which stands at the end after f
    // has written; reading starts at the beginning only after this.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

QString tool() { return QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"); }

// Runs the console tool and gives its output as lines without the empty ones. A timeout or an exit
// code other than 0 gives a single line starting with "failed: " and the tool's stderr, so a
// caller's comparison shows the cause.
QStringList console(const QStringList& args)
{
    QProcess p;
    p.start(tool(), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plainFunctionsConvertTheirArguments()
    {
        rt::ClassRegistry r;
        rt::Registrar reg(r, "brix_public");
        // No argument count or conversion is given here: both follow from the signature of the C++
        // function.
        reg.function("f_joined", joined);
        reg.function("f_doubled", doubled);
        reg.function("f_touch", touch);
        reg.function("f_lambda", [](const QString& s) { return s.toUpper(); });
        // Parameters by position; a missing argument is null converted.
        QCOMPARE(r.call("f_joined", {Value("a"), Value(3), Value(true)}).toString(), QString("a/3/y"));
        // The two missing arguments arrive as 0 and false, hence "a/0/n" and no error.
        QCOMPARE(r.call("f_joined", {Value("a")}).toString(), QString("a/0/n"));
        QCOMPARE(r.call("f_doubled", {Value(*rt::Decimal::parse(u"1.25"))}).toDecimal().toString(), QString("2.50"));
        QCOMPARE(r.call("f_lambda", {Value("x")}).toString(), QString("X"));
        // Nothing returned is 0.
        QCOMPARE(r.call("f_touch").toLong(), 0);
        QCOMPARE(calls, 1);
    }

    // Two parameters make the form for two arguments, one parameter that for one. Unlike a plain
    // function, which fills up missing arguments, a name with forms only throws when no form has
    // the count, as with the empty list here.
    void overloadsTakeTheirCountFromTheSignature()
    {
        rt::ClassRegistry r;
        rt::Registrar reg(r, "bizcore");
        reg.overload("f_pair", both);
        reg.overload("f_pair", one);
        QCOMPARE(r.call("f_pair", {Value("a"), Value("b")}).toString(), QString("ab"));
        QCOMPARE(r.call("f_pair", {Value("a")}).toString(), QString("a"));
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, r.call("f_pair", {}));
    }

    void indexNamesLibraryAndFile()
    {
        rt::ClassRegistry r;
        {
            // This registrar is gone before bizcore's is made: its entries stay in the registry,
            // and frame keeps its earlier place in the search order.
            rt::Registrar frame(r, "frame");
            frame.window<Win>("w_same");
            frame.function("f_only", one);
            frame.layout("dw_same", "release 1;");
        }
        rt::Registrar biz(r, "bizcore");
        // Spelled differently from frame's entry, yet the same name to the registry; the index
        // still gives it back as written here.
        biz.window<Win>("W_Same");
        biz.menu<Win>("m_biz");
        biz.layout("dw_same", "release 1;");
        const QString file = QStringLiteral("tests/runtime/app/test_names.cpp");

        QList<rt::NameEntry> names = r.names();
        // Three entries of each library: the shadowed window and layout of bizcore are listed too,
        // not only the winners.
        QCOMPARE(names.size(), 6);
        // The file is the one holding the registering call, here this test for both libraries,
        // with a path relative to the source tree.
        for (const rt::NameEntry& e : names)
            QVERIFY2(e.file == file, qPrintable(e.file));
        // Search order of the libraries first.
        QCOMPARE(names.first().library, QString("frame"));
        QCOMPARE(names.last().library, QString("bizcore"));

        // The winner first, then what it shadows; classes and layouts apart.
        const QList<rt::NameEntry> w = r.which("w_same");
        QCOMPARE(w.size(), 2);
        QCOMPARE(w.at(0).library, QString("frame"));
        QCOMPARE(w.at(0).kind, rt::NameEntry::Kind::Window);
        QCOMPARE(w.at(1).library, QString("bizcore"));
        QCOMPARE(w.at(1).name, QString("W_Same"));
        QCOMPARE(r.which("DW_SAME").size(), 2);
        QCOMPARE(r.which("m_biz").value(0).kind, rt::NameEntry::Kind::Menu);
        QVERIFY(r.which("nothing").isEmpty());
    }

    // Noted for the host's log, never printed: every start and console
    // command would repeat it.
    void nameOfTwoLibrariesIsNotedAtLoad()
    {
        rt::ClassRegistry r;
        rt::Registrar frame(r, "frame");
        rt::Registrar biz(r, "bizcore");
        QStringList sunk;
        rt::setLoadNoteSink([&](const QString& n) { sunk << n; });
        frame.function("f_one", one);
        // The notes belong to the whole process and may hold some from other tests, so the checks
        // compare with this count instead of fixed numbers.
        const qsizetype before = rt::loadNotes().size();
        QString printed = stderrOf([&] { biz.function("f_other", one); });
        QCOMPARE(rt::loadNotes().size(), before);
        // Only the case differs from frame's f_one, which is enough to clash; f_other above is new
        // and adds no note.
        printed += stderrOf([&] { biz.function("F_ONE", one); });
        QCOMPARE(rt::loadNotes().size(), before + 1);
        const QString said = rt::loadNotes().last();
        QVERIFY2(said.contains("f_one") || said.contains("F_ONE"), qPrintable(said));
        QVERIFY2(said.contains("frame") && said.contains("bizcore") && said.contains("frame's wins"), qPrintable(said));
        printed += stderrOf([&] {
            frame.layout("dw_x", "release 1;");
            biz.layout("dw_x", "release 1;");
        });
        const QString layouts = rt::loadNotes().last();
        QVERIFY2(layouts.contains("dw_x") && layouts.contains("bizcore"), qPrintable(layouts));
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
        // Only the last two are compared, as a sink may first have been handed older notes when it
        // was set.
        QCOMPARE(sunk.mid(sunk.size() - 2), rt::loadNotes().mid(rt::loadNotes().size() - 2));
        // A sink set later is handed what was noted before it.
        QStringList late;
        rt::setLoadNoteSink([&](const QString& n) { late << n; });
        QCOMPARE(late, rt::loadNotes());
        // The sinks write into lists local to this test, so none may stay set once it returns.
        rt::setLoadNoteSink(nullptr);
    }

    // The names two libraries share by design (the editions' till classes
    // and layouts) go unnoted, whichever of the two registers first; the
    // same name of a third library is news, and one library registering a
    // name twice is a fault on stderr, never a note.
    void namesSharedByDesignAreNotNoted()
    {
        // F_Shared is registered below as f_shared: the list of shared names ignores case as the
        // registry does.
        static const rt::SharedNames shared("pos", "bizcore", {"w_shared", "F_Shared", "dw_shared"});
        rt::ClassRegistry r;
        rt::Registrar biz(r, "bizcore");
        rt::Registrar pos(r, "pos");
        rt::Registrar frame(r, "frame");
        const qsizetype before = rt::loadNotes().size();
        // bizcore comes first for the window and the layout, pos for the function, so both orders
        // are covered.
        QString printed = stderrOf([&] {
            biz.window<Win>("w_shared");
            pos.window<Win>("W_SHARED");
            pos.function("f_shared", one);
            biz.function("f_shared", one);
            biz.layout("dw_shared", "release 1;");
            pos.layout("dw_shared", "release 1;");
        });
        QCOMPARE(rt::loadNotes().mid(before), QStringList());
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
        QCOMPARE(r.which("w_shared").size(), 2);
        // bizcore precedes pos in the search order, yet the qualified name still reaches the entry
        // of pos: going unnoted does not mean being dropped.
        QCOMPARE(r.call("pos::f_shared", {Value(7)}), Value(7));

        // frame is not one of the two libraries named in the list, so its w_shared adds one note
        // although the name is listed.
        printed = stderrOf([&] { frame.window<Win>("w_shared"); });
        QCOMPARE(rt::loadNotes().size(), before + 1);
        QVERIFY2(rt::loadNotes().last().contains("w_shared") && rt::loadNotes().last().contains("frame"),
                 qPrintable(rt::loadNotes().last()));
        QVERIFY2(printed.isEmpty(), qPrintable(printed));

        // pos has this window already, as W_SHARED. Being on the shared list does not cover a
        // repeat within one library: it is printed, and the number of notes stays.
        printed = stderrOf([&] { pos.window<Win>("w_shared"); });
        QVERIFY2(printed.contains("w_shared registered twice by pos"), qPrintable(printed));
        QCOMPARE(rt::loadNotes().size(), before + 1);
    }

    // Runs the built tool on the project's real libraries, so the names and paths expected here
    // must follow when those registrations move.
    void consoleListsAndResolves()
    {
        const QStringList windows = console({"names", "--kind", "window"});
        // Checked before the loop, which would pass without a single comparison on an empty list.
        QVERIFY2(!windows.isEmpty() && !windows.first().startsWith("failed"), qPrintable(windows.join('\n')));
        for (const QString& l : windows) {
            const QStringList f = l.split('\t');
            // The columns are kind, name, library and file, separated by tabs.
            QCOMPARE(f.size(), 4);
            QCOMPARE(f.at(0), QString("window"));
            QVERIFY2(!f.at(2).isEmpty() && f.at(3).endsWith(".cpp"), qPrintable(l));
        }
        QVERIFY2(windows.contains("window\tw_log\tframe\tframe/tools_register.cpp"), qPrintable(windows.join('\n')));
        QVERIFY(!console({"names", "--library", "bizcore", "--kind", "function"}).isEmpty());
        // Compared as a whole list: a second line, for an entry shadowed by the winner, would fail
        // this too.
        QCOMPARE(console({"which", "f_store"}),
                 QStringList{"wins\tfunction\tf_store\tbizcore\tbusiness/stock/f_store.cpp"});
        const QStringList layouts = console({"names", "--kind", "layout", "--library", "frame"});
        // A layout's file is a resource path, starting with ":/", not a source file.
        QVERIFY2(layouts.contains("layout\tdw_sys_log\tframe\t:/layouts/frame/dw_sys_log.dwo"),
                 qPrintable(layouts.join('\n')));
    }
};

QTEST_MAIN(TestNames)
#include "test_names.moc"
