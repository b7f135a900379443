// A document editor chooses its window: a main window returns to its opener
// at once; a modal one holds the opener until it closes, however it is
// closed, and answers "1" when a save took while it was open, else "" (not
// what a picker it opened left in the message).

#include "business/documents/document_editor.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using rt::Value;

namespace {

// Trace shared by the probe windows and the tests. The order of its entries is the result being
// checked, as it shows whether the opener went on before or after the editor's script ran.
QStringList g_log;

// What the probe editor does once it shows, as a user would later.
struct Script {
    bool pick = false;  // opens a picker that answers "P001"
    bool saved = false; // a save takes
    QString closeBy;    // "rt::close", "close box", "Esc"
};
// Read when the editor's timer fires, not when it opens, so a test must fill it before triggering
// ue_edit. init() does not reset it; each test assigns it whole.
Script g_script;

// Closes from within its own open(), so the script needs no user to answer it and "P001" is left
// in the message for the editor to cope with.
class w_probe_pick : public rt::ResponseWindow {
    Q_OBJECT
public:
    void open() override { rt::closeWithReturn(this, Value(QStringLiteral("P001"))); }
};

// A document editor with an empty spec that plays g_script once shown. The two classes derived
// from it differ only in the form they pass, so any difference in the trace comes from that.
class w_probe_editor : public bizcore::DocumentEditor {
    Q_OBJECT
public:
    explicit w_probe_editor(bizcore::EditorForm form) : DocumentEditor(bizcore::DocumentSpec{}, lookOf(form)) {}
    // Static because it runs to build the base class argument, before the object itself is
    // constructed.
    static bizcore::EditorLook lookOf(bizcore::EditorForm form)
    {
        bizcore::EditorLook look;
        look.title = QStringLiteral("维修单");
        look.units = QSize(400, 300);
        look.form = form;
        return look;
    }
    int fu_js() override { return 1; }
    void open() override
    {
        // Logs the parameter as it arrived, "editor open 7" in these tests.
        g_log << QStringLiteral("editor open ") + rt::message().stringParm.toString();
        QPointer<w_probe_editor> self(this);
        // A zero timer fires only once an event loop runs. For a modal editor that is while the
        // opener is still held in its open call; for a main one it is later, when the test itself
        // waits.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            // Asked from inside the running loop, when a modal window is already the active one.
            g_log << QStringLiteral("modal %1").arg(QApplication::activeModalWidget() == self.data() ? "yes" : "no");
            // The picker comes before the save and the close, so its "P001" is the latest answer
            // in the message when the editor has to give its own.
            if (g_script.pick)
                rt::open(QStringLiteral("w_probe_pick"));
            // Reports a successful save directly; no data is entered or stored.
            if (g_script.saved)
                self->documentSaved();
            // An empty or unknown closeBy leaves the editor open.
            if (g_script.closeBy == QLatin1String("rt::close"))
                rt::close(self);
            else if (g_script.closeBy == QLatin1String("close box"))
                self->QWidget::close();
            else if (g_script.closeBy == QLatin1String("Esc"))
                QTest::keyClick(self.data(), Qt::Key_Escape);
        });
    }
};

// Takes no argument, so the class can be registered and opened by name alone; the same goes for
// the modal one below.
class w_probe_main_editor : public w_probe_editor {
    Q_OBJECT
public:
    w_probe_main_editor() : w_probe_editor(bizcore::EditorForm::Main) {}
};

class w_probe_modal_editor : public w_probe_editor {
    Q_OBJECT
public:
    w_probe_modal_editor() : w_probe_editor(bizcore::EditorForm::Modal) {}
};

class w_probe_opener : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_probe_opener, rt::MainWindow)
public:
    // Name of the editor to open; set it before triggering ue_edit.
    QString editor;
    // The second entry is written when openWithParm() returns. After a modal editor it holds the
    // answer, after a main one still the "7" just passed in.
    void ue_edit()
    {
        rt::openWithParm(editor, Value(QStringLiteral("7")));
        g_log << QStringLiteral("after open ") + rt::message().stringParm.toString();
    }
};

// Connects the name "ue_edit" to the method, which is how triggerEvent() in the tests reaches it.
// The table is built once, on first use.
const rt::EventTable<w_probe_opener>& w_probe_opener::userEvents()
{
    static const rt::EventTable<w_probe_opener> t{{"ue_edit", &w_probe_opener::ue_edit}};
    return t;
}

} // namespace

class TestEditorModal : public QObject {
    Q_OBJECT

    QStringList editAndWait(const QString& editor)
    {
        auto* opener = rt::open(QStringLiteral("w_probe_opener")).as<w_probe_opener>();
        // QVERIFY returns without a value and cannot be used here, so a failed open gives a log
        // that matches no expected one.
        if (!opener)
            return {QStringLiteral("no opener")};
        opener->editor = editor;
        opener->triggerEvent(QStringLiteral("ue_edit"));
        return g_log;
    }

private Q_SLOTS:
    // Runs once before all tests; the probe windows are opened by name and must be registered by
    // then.
    void initTestCase()
    {
        rt::Registrar test(rt::ClassRegistry::global(), "testlib");
        test.window<w_probe_pick>("w_probe_pick");
        test.window<w_probe_main_editor>("w_probe_main_editor");
        test.window<w_probe_modal_editor>("w_probe_modal_editor");
        test.window<w_probe_opener>("w_probe_opener");
    }
    void init()
    {
        g_log.clear();
        rt::Session::instance().reset();
        // Closing windows during a test must not end the test program, so a quit request does
        // nothing.
        rt::Session::instance().setQuitHandler([](int) {});
    }
    void cleanup()
    {
        // The opener is never closed by a test, so it is removed here along with whatever else is
        // still open.
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rt::message().clear();
    }

    void modalHoldsTheOpenerAndAnswers_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<QString>("answer");
        QTest::newRow("closed unsaved") << false << false << "rt::close"
                                        << "";
        QTest::newRow("saved, rt::close") << false << true << "rt::close"
                                          << "1";
        QTest::newRow("saved, close box") << false << true << "close box"
                                          << "1";
        QTest::newRow("saved, Esc") << false << true << "Esc"
                                    << "1";
        // The picker leaves "P001" in the message, but nothing was saved, so the opener must read
        // an empty string.
        QTest::newRow("picker answered, unsaved") << true << false << "close box"
                                                  << "";
        QTest::newRow("picker answered, saved") << true << true << "rt::close"
                                                << "1";
    }
    // Expects exactly three entries, with the opener's last. For "saved, Esc" they are "editor
    // open 7", "modal yes" and "after open 1"; without a save the last ends after its trailing
    // space.
    void modalHoldsTheOpenerAndAnswers()
    {
        QFETCH(bool, pick);
        QFETCH(bool, saved);
        QFETCH(QString, closeBy);
        QFETCH(QString, answer);
        g_script = {pick, saved, closeBy};
        const QStringList log = editAndWait(QStringLiteral("w_probe_modal_editor"));
        QCOMPARE(log, QStringList({"editor open 7", "modal yes", "after open " + answer}));
    }

    void mainReturnsAtOnce()
    {
        // Same script as the "saved, rt::close" row, so only the editor's form differs.
        g_script = {false, true, QStringLiteral("rt::close")};
        auto* opener = rt::open(QStringLiteral("w_probe_opener")).as<w_probe_opener>();
        QVERIFY(opener);
        opener->editor = QStringLiteral("w_probe_main_editor");
        opener->triggerEvent(QStringLiteral("ue_edit"));
        // The opener went on while the editor is still open.
        QCOMPARE(g_log, QStringList({"editor open 7", "after open 7"}));
        auto* editor = qobject_cast<bizcore::DocumentEditor*>(rt::activeWindow());
        QVERIFY(!editor || editor->kind() == rt::WindowKind::Main);
        // Runs the event loop for up to five seconds, which lets the editor's timer fire and add
        // the third entry.
        QTRY_COMPARE_WITH_TIMEOUT(g_log.size(), 3, 5000);
        QCOMPARE(g_log.at(2), QStringLiteral("modal no"));
    }
};

int main(int argc, char** argv)
{
    // The runtime's own application object, created before any window is opened.
    rt::Application app(argc, argv);
    TestEditorModal t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_editor_modal.moc"
