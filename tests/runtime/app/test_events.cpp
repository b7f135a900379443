/*
 * Checks how named events reach handlers on a target: a triggered event runs inside the call, a
 * posted one waits in the queue until processEvents. Target's handlers write to its log, and the
 * tests compare that log to prove order, arguments and what an error cut short. An error thrown in
 * a handler unwinds through nested triggers to the outermost one, which reports it as one message
 * box. ScriptedDialogs, created before the code under test runs, records the boxes and supplies
 * queued answers. The last tests cover those message and file dialogs and the parsing of file
 * filter text.
 */
#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/session.h"
#include "runtime/core/error.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

namespace {

// A window-like target without widgets: what trigger and post need.
class Target : public QObject, public rt::EventTarget {
    Q_OBJECT
    RT_USER_EVENTS(Target, rt::EventTarget)
public:
    QStringList log;
    // Stays null in these tests, so ue_trigger_other triggers on a missing target from inside a
    // running handler.
    Target* other = nullptr;
    // What acceptsEvents answers; setting it to false makes the target count as closed while the
    // object still exists.
    bool live = true;

    QString eventClassName() const override { return QStringLiteral("w_target"); }
    QObject* eventObject() override { return this; }
    bool acceptsEvents() const override { return live; }

    void ue_new() { log << "ue_new"; }
    rt::Value ue_value() { return rt::Value(QStringLiteral("v")); }
    // Returns 1 for key 13 and 0 otherwise, and logs both arguments, so a test sees what the
    // trigger converted or filled in as well as the result.
    int ue_key(int key, int keyflags)
    {
        log << QStringLiteral("key %1 %2").arg(key).arg(keyflags);
        return key == 13 ? 1 : 0;
    }
    void ue_args(const QList<rt::Value>& args) { log << QStringLiteral("args %1").arg(args.size()); }
    // Posts on both sides of a trigger, so the log tells the two apart: ue_inner lands between
    // start and end, the posted ones after the end and in posting order. The names are spelt in
    // mixed case on purpose of the lookup, which must still find the lower-case entries.
    void ue_outer()
    {
        log << "outer start";
        rt::postEvent(this, "ue_Posted1");
        rt::triggerEvent(this, "UE_INNER");
        rt::postEvent(this, "ue_posted2");
        log << "outer end";
    }
    void ue_inner() { log << "inner"; }
    void ue_posted1() { log << "posted1"; }
    void ue_posted2() { log << "posted2"; }
    void ue_fail()
    {
        log << "fail start";
        throw rt::RuntimeError("第 3 行不存在", rt::RuntimeError::BadIndex);
    }
    void ue_callsfail()
    {
        log << "calls start";
        rt::triggerEvent(this, "ue_fail");
        log << "calls end"; // must not run: the error stops the calling script too
    }
    // Queues the failing event ahead of a good one; the trigger itself returns without error, and
    // the failure comes up only when the queue is run.
    void ue_postfail()
    {
        rt::postEvent(this, "ue_fail");
        rt::postEvent(this, "ue_new");
    }
    void ue_trigger_other() { rt::triggerEvent(other, "ue_new"); }
};

// Maps event names to handlers of differing signatures: no result, a Value, an int with int
// arguments, or the whole argument list. The table is static, so all targets share it and it must
// hold nothing that belongs to one object.
const rt::EventTable<Target>& Target::userEvents()
{
    static const rt::EventTable<Target> table{
        {"ue_new", &Target::ue_new},           {"ue_Value", &Target::ue_value},
        {"ue_key", &Target::ue_key},           {"ue_args", &Target::ue_args},
        {"ue_outer", &Target::ue_outer},       {"ue_inner", &Target::ue_inner},
        {"ue_posted1", &Target::ue_posted1},   {"ue_posted2", &Target::ue_posted2},
        {"ue_fail", &Target::ue_fail},         {"ue_callsfail", &Target::ue_callsfail},
        {"ue_postfail", &Target::ue_postfail}, {"ue_trigger_other", &Target::ue_trigger_other},
    };
    return table;
}

} // namespace

class TestEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so session state does not
    // carry over from one to the next.
    void init() { rt::Session::instance().reset(); }

    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("menu spelling") << "ue_New";
        QTest::newRow("capitals") << "UE_NEW";
        QTest::newRow("declared") << "ue_new";
    }
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, name);
        Target t;
        const rt::Value r = rt::triggerEvent(&t, name);
        QCOMPARE(t.log, QStringList{"ue_new"});
        QVERIFY2(r.same(rt::Value(0)), qPrintable(r.debugString())); // a handler without value gives 0
    }

    // What a window declares can be asked without running it, its own
    // table first, then its base's.
    void declaredEventsWithoutRunningThem()
    {
        Target t;
        QVERIFY(t.declaresUserEvent("ue_new"));
        QVERIFY(t.declaresUserEvent("ue_value"));
        QVERIFY(!t.declaresUserEvent("ue_del"));
        QVERIFY(t.log.isEmpty());
    }

    void undeclaredNameDoesNothing()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Target t;
        const rt::Value r = rt::triggerEvent(&t, "ue_Del");
        // Null means no handler was found; a handler that returns nothing gives 0 instead, so a
        // caller can tell the two apart.
        QVERIFY(r.isNull());
        QVERIFY(t.log.isEmpty());
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void valuesAndArguments()
    {
        Target t;
        QCOMPARE(rt::triggerEvent(&t, "UE_VALUE").toString(), QString("v"));
        QCOMPARE(rt::triggerEvent(&t, "ue_key", {13, 1}).toLong(), 1);
        // The text "65" is converted to the int the handler takes; 65 is not 13, so the result is
        // 0.
        QCOMPARE(rt::triggerEvent(&t, "ue_key", {rt::Value("65")}).toLong(), 0); // missing keyflags is 0
        rt::triggerEvent(&t, "ue_args", {1, 2, 3});
        QCOMPARE(t.log, QStringList({"key 13 1", "key 65 0", "args 3"}));
    }

    void triggerRunsNowPostRunsAfterInOrder()
    {
        Target t;
        rt::triggerEvent(&t, "ue_outer");
        QCOMPARE(t.log, QStringList({"outer start", "inner", "outer end"}));
        QCoreApplication::processEvents();
        QCOMPARE(t.log, QStringList({"outer start", "inner", "outer end", "posted1", "posted2"}));
    }

    void postedEventOfAClosedTargetIsDropped()
    {
        // On the heap, unlike the other two, so that it can be destroyed while its event is still
        // queued.
        auto* t = new Target;
        Target survivor;
        rt::postEvent(t, "ue_new");
        rt::postEvent(&survivor, "ue_new");
        delete t;
        Target closing;
        rt::postEvent(&closing, "ue_new");
        // Closed after the post, so the event is dropped only if acceptsEvents is asked at
        // delivery rather than at posting.
        closing.live = false;
        QCoreApplication::processEvents();
        QCOMPARE(survivor.log, QStringList{"ue_new"});
        QVERIFY(closing.log.isEmpty());
    }

    void postedCallsKeepTheirPlace()
    {
        Target t;
        QStringList order;
        rt::postEvent(&t, "ue_new");
        // The lambda captures locals by reference, so the queue has to be run before this function
        // returns.
        rt::postCall(&t, "w_target", "fu_zl", [&] {
            order << "call";
            t.log << "call";
        });
        rt::postEvent(&t, "ue_inner");
        QCoreApplication::processEvents();
        QCOMPARE(t.log, QStringList({"ue_new", "call", "inner"}));
    }

    void runtimeErrorIsShownAndTheNextEventRuns()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Target t;
        // The count is compared with its value before the trigger, so the test does not depend on
        // where it starts.
        const int before = rt::runtimeErrorCount();
        const rt::Value r = rt::triggerEvent(&t, "ue_fail");
        QVERIFY(r.isNull());
        QCOMPARE(rt::runtimeErrorCount(), before + 1);
        QCOMPARE(dialogs.messages().shown().size(), 1);
        const auto shown = dialogs.messages().shown().first();
        QCOMPARE(shown.title, rt::runtimeErrorTitle());
        QCOMPARE(shown.icon, QString("stopsign"));
        QVERIFY(shown.text.contains("20503"));
        QVERIFY(shown.text.contains("第 3 行不存在"));
        QVERIFY(shown.text.contains("w_target"));
        QVERIFY(shown.text.contains("ue_fail"));
        rt::triggerEvent(&t, "ue_new");
        QCOMPARE(t.log, QStringList({"fail start", "ue_new"}));
    }

    void errorInATriggeredEventStopsTheCaller()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Target t;
        rt::triggerEvent(&t, "ue_callsfail");
        // Neither "calls end" nor a second box appears: the error passes through the inner trigger
        // and is reported once, by the outer one.
        QCOMPARE(t.log, QStringList({"calls start", "fail start"}));
        QCOMPARE(dialogs.messages().shown().size(), 1);
        const rt::RuntimeErrorReport last = rt::lastRuntimeError();
        QCOMPARE(last.eventName, QString("ue_fail")); // the event where it happened, not the outer one
        QCOMPARE(last.className, QString("w_target"));
    }

    void errorInAPostedEventLeavesTheQueueRunning()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Target t;
        rt::triggerEvent(&t, "ue_postfail");
        QCoreApplication::processEvents();
        QCOMPARE(t.log, QStringList({"fail start", "ue_new"}));
        QCOMPARE(dialogs.messages().shown().size(), 1);
    }

    void triggerOnAMissingTargetIsTheNullObjectError()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Target t; // other stays null
        rt::triggerEvent(&t, "ue_trigger_other");
        QCOMPARE(rt::lastRuntimeError().code, int(rt::RuntimeError::NullObject));
        QCOMPARE(dialogs.messages().shown().size(), 1);
        try {
            // Here no handler is running, so this call is itself the outermost trigger: it must
            // report the null target as a second box and let nothing escape.
            rt::triggerEvent(nullptr, "ue_new");
        } catch (...) {
            QFAIL("the outermost trigger reports, it does not throw");
        }
        QCOMPARE(dialogs.messages().shown().size(), 2);
    }

    void messageBoxesAreScripted()
    {
        tarvo::test::ScriptedDialogs dialogs;
        // Queues one answer: the first box takes the 2, and the second finds the queue empty.
        dialogs.messages().answer(2);
        QCOMPARE(rt::messageBox("提示", "是否删除？", rt::Icon::Question, rt::Buttons::YesNo, 2), 2);
        QCOMPARE(rt::messageBox("提示", "保存成功"), 1); // empty queue answers 1
        const auto shown = dialogs.messages().shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).title, QString("提示"));
        QCOMPARE(shown.at(0).text, QString("是否删除？"));
        QCOMPARE(shown.at(0).icon, QString("question"));
        QCOMPARE(shown.at(0).buttons, QString("yesno"));
        // The second call named neither icon nor buttons, so these are the defaults.
        QCOMPARE(shown.at(1).icon, QString("information"));
        QCOMPARE(shown.at(1).buttons, QString("ok"));
    }

    void withoutAServiceTheDefaultButtonAnswers()
    {
        // No ScriptedDialogs exists in this test, so nobody can answer and the call must return
        // its default button, here 2.
        QCOMPARE(rt::messageBox("t", "x", rt::Icon::Question, rt::Buttons::YesNoCancel, 2), 2);
        QCOMPARE(rt::messageBox("t", "x", rt::Icon::Question, rt::Buttons::YesNo, 7), 2); // clamped
        QString path = "unchanged", name = "unchanged";
        QCOMPARE(rt::getFileOpenName("打开", path, name), 0);
        QCOMPARE(path, QString("unchanged"));
    }

    void fileDialogsAreScripted()
    {
        tarvo::test::ScriptedDialogs dialogs;
        dialogs.answerFileOpen("/data/导入/goods.xls");
        QString path, name;
        QCOMPARE(rt::getFileOpenName("选择文件", path, name, "xls", "Excel 文件 (*.xls),*.xls,"), 1);
        QCOMPARE(path, QString("/data/导入/goods.xls"));
        QCOMPARE(name, QString("goods.xls"));
        // A marker value, to show that a cancelled dialog leaves the caller's path alone.
        path = "kept";
        QCOMPARE(rt::getFileSaveName("选择文件保存", path, name, "txt"), 0); // nothing queued: cancelled
        QCOMPARE(path, QString("kept"));
        // The cancelled save dialog is recorded too, so there are two entries.
        QCOMPARE(dialogs.fileDialogs().size(), 2);
        QCOMPARE(dialogs.fileDialogs().at(0).filter, QString("Excel 文件 (*.xls),*.xls,"));
        QCOMPARE(dialogs.fileDialogs().at(1).kind, QString("save"));
        QCOMPARE(rt::printSetup(), 1);
        QCOMPARE(dialogs.printerSetups(), 1);
    }

    void fileFilterText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("one, trailing comma")
            << "Excel 文件 (*.xls),*.xls," << QStringList{"Excel 文件 (*.xls)"} << QStringList{"*.xls"};
        // Commas separate descriptions from patterns, semicolons the patterns of one entry. The
        // test joins those patterns with a bar so that each entry fits in one string.
        QTest::newRow("two patterns") << "EXCEL (*.XLS;*.XLSX),*.XLS;*.XLSX" << QStringList{"EXCEL (*.XLS;*.XLSX)"}
                                      << QStringList{"*.XLS|*.XLSX"};
        QTest::newRow("two entries") << "数据窗口 (*.dwo),*.dwo,文本文件 (*.txt),*.txt,"
                                     << QStringList{"数据窗口 (*.dwo)", "文本文件 (*.txt)"}
                                     << QStringList{"*.dwo", "*.txt"};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
        // An entry needs both halves; a lone description yields nothing rather than an entry with
        // no patterns.
        QTest::newRow("description without pattern") << "Pictures" << QStringList{} << QStringList{};
    }
    void fileFilterText()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, patterns);
        const auto parsed = rt::parseFileFilter(filter);
        QStringList d, p;
        for (const auto& [desc, pats] : parsed) {
            d << desc;
            p << pats.join('|');
        }
        QCOMPARE(d, descriptions);
        QCOMPARE(p, patterns);
    }
};

// The guiless main creates a QCoreApplication, which the posted events need for processEvents,
// without requiring a display.
QTEST_GUILESS_MAIN(TestEvents)
#include "test_events.moc"
