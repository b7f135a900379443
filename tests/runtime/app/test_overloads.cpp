/*
 * Checks how the registry picks among functions of one name by the number of arguments, and how
 * that choice ranks against plain entries and the search order of the libraries. The registered
 * functions answer with a label and the count they received, so a single string tells which one
 * ran. Tests that go through the global calls use the global registry, which is cleared after each
 * test; the others build their own.
 */
#include "runtime/app/classregistry.h"
#include "runtime/core/error.h"
#include "runtime/core/functionhook.h"

#include <QtTest>

namespace {

// The label is captured by value, so the function outlives this call. With "before" and two
// arguments it returns "before2".
rt::GlobalFunction answer(const QString& what)
{
    return [what](const QList<rt::Value>& a) { return rt::Value(what + QString::number(a.size())); };
}

} // namespace

// Functions that share one name and differ in their number of arguments.
class TestOverloads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row as well, so the second row registers its forms into an empty
    // registry again.
    void cleanup() { rt::ClassRegistry::global().clear(); }

    void callTakesTheFormOfItsArgumentCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two") << 2 << "before2";
        QTest::newRow("three") << 3 << "period3";
    }
    void callTakesTheFormOfItsArgumentCount()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        // The global registry is needed here: callGlobalFunction and the core hook take no
        // registry of their own.
        rt::Registrar biz(rt::ClassRegistry::global(), "bizcore");
        // The two spellings differ in case only and still make one name with two forms.
        biz.function("F_Bqqk", 2, answer("before"));
        biz.function("f_bqqk", 3, answer("period"));
        const QList<rt::Value> args(count, rt::Value(1));
        QCOMPARE(rt::callGlobalFunction("f_bqqk", args).toString(), expected);
        // Layout expressions reach functions through the core hook.
        const rt::GlobalFunction* f = rt::findGlobalFunction("F_BQQK");
        QVERIFY(f);
        QCOMPARE((*f)(args).toString(), expected);
    }

    // The name is known, but one argument fits neither form; the caller gets the same error code
    // as for a name nobody registered.
    void countWithoutAFormIsAnUnknownFunction()
    {
        rt::Registrar biz(rt::ClassRegistry::global(), "bizcore");
        biz.function("f_bqqk", 2, answer("before"));
        biz.function("f_bqqk", 3, answer("period"));
        try {
            rt::callGlobalFunction("f_bqqk", {rt::Value(1)});
            QFAIL("no error");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.code(), int(rt::RuntimeError::UnknownFunction));
            QVERIFY(e.message().contains("f_bqqk"));
        }
    }

    // Registering a count again neither replaces the first form nor throws.
    void firstFormOfACountStays()
    {
        rt::ClassRegistry r;
        rt::Registrar biz(r, "bizcore");
        biz.function("f_x", 1, answer("first"));
        biz.function("f_x", 1, answer("second"));
        QCOMPARE((*r.findFunction("f_x"))({rt::Value(1)}).toString(), QString("first1"));
    }

    // A plain entry takes any number of arguments, so it answers even where a form has exactly the
    // count asked for.
    void plainEntryOfTheSameLibraryWins()
    {
        rt::ClassRegistry r;
        rt::Registrar biz(r, "bizcore");
        biz.function("f_x", answer("plain"));
        biz.function("f_x", 2, answer("form"));
        QCOMPARE((*r.findFunction("f_x"))({rt::Value(1), rt::Value(2)}).toString(), QString("plain2"));
    }

    // The library is settled before the count: frame entered the search list first, so its plain
    // entry answers although bizcore registered earlier and has a form for two. Only the qualified
    // name reaches that form.
    void earlierLibraryWinsOverOverloadsOfALaterOne()
    {
        rt::ClassRegistry r;
        rt::Registrar frame(r, "frame");
        rt::Registrar biz(r, "bizcore");
        biz.function("f_x", 2, answer("biz"));
        frame.function("f_x", answer("frame"));
        QCOMPARE((*r.findFunction("f_x"))({rt::Value(1), rt::Value(2)}).toString(), QString("frame2"));
        QCOMPARE((*r.findFunction("bizcore::f_x"))({rt::Value(1), rt::Value(2)}).toString(), QString("biz2"));
    }

    void clearForgetsTheForms()
    {
        rt::ClassRegistry r;
        {
            rt::Registrar biz(r, "bizcore");
            biz.function("f_x", 2, answer("old"));
        }
        r.clear();
        rt::Registrar biz(r, "bizcore");
        biz.function("f_x", 1, answer("new"));
        QCOMPARE((*r.findFunction("f_x"))({rt::Value(1)}).toString(), QString("new1"));
        // Two arguments would still find the old form if clear had left it behind next to the new
        // one.
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, (*r.findFunction("f_x"))({rt::Value(1), rt::Value(2)}));
    }
};

QTEST_GUILESS_MAIN(TestOverloads)
#include "test_overloads.moc"
