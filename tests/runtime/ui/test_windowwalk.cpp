// The walk that the registry smoke test and `tarvo-dw windows` run: it must
// see what a window leaves behind, not only that it opened.

#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/ui/application.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowwalk.h"

#include <QLabel>
#include <QtTest>

namespace {

// Something painted, so that the grab is not one colour.
void fill(rt::Window* w)
{
    // The qualified name picks QWidget's own resize, which takes pixels, even if rt::Window
    // declares one too. The label below ends at 110 by 40, well inside 200 by 120.
    w->QWidget::resize(200, 120);
    auto* l = new QLabel(QStringLiteral("内容"), w->client());
    l->setGeometry(10, 10, 100, 30);
}

// The base case: it has content but handles neither keys nor closing, so a row that fails on it
// points at the walk rather than at the window.
class w_fine : public rt::MainWindow {
    Q_OBJECT
public:
    w_fine() { fill(this); }
};

class w_escapes : public rt::MainWindow {
    Q_OBJECT
public:
    w_escapes() { fill(this); }
    // Without this override a window stays open on Escape, as the w_fine row for the same way
    // expects.
    void key(int key, int) override
    {
        if (key == 27)
            rt::close(this);
    }
};

class w_dialog : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_dialog() { fill(this); }
    void close() override
    {
        // The answer is dropped, so the close goes on whichever button is chosen.
        rt::messageBox(QStringLiteral("提示"), QStringLiteral("已取消"), rt::Icon::Question, rt::Buttons::YesNo, 2);
    }
};

class w_leaves : public rt::MainWindow {
    Q_OBJECT
public:
    w_leaves() { fill(this); }
    // Runs while w_leaves is closing, so w_fine outlives it and has to be reported as left open.
    void close() override { rt::open(QStringLiteral("w_fine")); }
};

class w_stubborn : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_stubborn() { fill(this); }
    // A nonzero result refuses the close. Its row starts with the close box, yet the expected
    // fault names rt::close, and the window must still be gone once the walk returns.
    int closeQuery() override { return 1; }
};

// Leaves an application-modal widget behind when it closes.
class w_blocks : public rt::MainWindow {
    Q_OBJECT
public:
    w_blocks() { fill(this); }
    void close() override
    {
        // It has no parent, so destroying w_blocks does not destroy it.
        auto* block = new QWidget;
        block->setAttribute(Qt::WA_DeleteOnClose);
        // Must come before show(): Qt ignores a change of modality on a visible widget.
        block->setWindowModality(Qt::ApplicationModal);
        // show() returns at once, so the close event finishes while the modal state stays.
        block->show();
    }
};

// Never calls fill(), so its row expects painted to be false, and no fault for it.
class w_blank : public rt::MainWindow {
    Q_OBJECT
};

// Waits in its open event for a dialog it opens.
class w_nests : public rt::MainWindow {
    Q_OBJECT
public:
    w_nests() { fill(this); }
    void open() override { rt::open(QStringLiteral("w_dialog")); }
};

} // namespace

// Classes are registered once, while init() and cleanup() run around every test function and every
// data row, so no row sees windows of the one before.
class TestWindowWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The strings given here are the names that rt::open and rt::walkWindow look up, so they
        // must match those in the overrides and the data rows.
        rt::Registrar r(rt::ClassRegistry::global(), QStringLiteral("walktest"));
        r.window<w_fine>(QStringLiteral("w_fine"), rt::OpenMode::NewInstance);
        r.window<w_escapes>(QStringLiteral("w_escapes"));
        r.window<w_dialog>(QStringLiteral("w_dialog"));
        r.window<w_leaves>(QStringLiteral("w_leaves"));
        r.window<w_stubborn>(QStringLiteral("w_stubborn"));
        r.window<w_blocks>(QStringLiteral("w_blocks"));
        r.window<w_blank>(QStringLiteral("w_blank"));
        r.window<w_nests>(QStringLiteral("w_nests"));
    }
    void init() { rt::Session::instance().reset(); }
    void cleanup()
    {
        // Also removes widgets the session may not know, such as a plain modal QWidget that nobody
        // closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        rt::Session::instance().reset();
    }

    void walk_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<QString>("fault"); // a part of the first fault; "" none
        // Stored as int so that the column needs no metatype for the enum; walk() casts it back.
        const int box = int(rt::CloseWay::CloseBox), close = int(rt::CloseWay::Close), esc = int(rt::CloseWay::Escape);
        QTest::newRow("close box") << "w_fine" << box << true << true << "";
        QTest::newRow("rt::close") << "w_fine" << close << true << true << "";
        QTest::newRow("Esc not bound") << "w_fine" << esc << false << true << "";
        QTest::newRow("Esc bound") << "w_escapes" << esc << true << true << "";
        QTest::newRow("dialog by its close box") << "w_dialog" << box << true << true << "";
        QTest::newRow("another window left open") << "w_leaves" << close << true << true << "left open: w_fine";
        QTest::newRow("closequery keeps a dialog") << "w_stubborn" << box << false << true << "rt::close left it open";
        QTest::newRow("modal state left behind") << "w_blocks" << close << true << true << "modal state kept";
        QTest::newRow("nothing painted") << "w_blank" << close << true << false << "";
    }
    void walk()
    {
        QFETCH(QString, className);
        QFETCH(int, way);
        QFETCH(bool, closed);
        QFETCH(bool, painted);
        QFETCH(QString, fault);
        rt::WalkPlan plan;
        const rt::WalkStep step = rt::walkWindow(className, rt::CloseWay(way), plan);
        QVERIFY(step.shown);
        QCOMPARE(step.closed, closed);
        QCOMPARE(step.painted, painted);
        // Only the first fault is compared, and by substring; later ones are tolerated. The
        // emptiness check must precede first(), which is invalid on an empty list.
        if (fault.isEmpty())
            QVERIFY2(step.faults.isEmpty(), qPrintable(step.faults.join("; ")));
        else
            QVERIFY2(!step.faults.isEmpty() && step.faults.first().contains(fault), qPrintable(step.faults.join("; ")));
        // Whatever it left, the walk cleared it away for the next window.
        QVERIFY(!rt::Session::instance().findOpenWindow(className));
    }

    // The walk gets control inside the inner dialog's loop; it must not
    // stay there.
    void dialogLeftWaitingDoesNotHoldTheWalk()
    {
        const rt::WalkStep step = rt::walkWindow(QStringLiteral("w_nests"), rt::CloseWay::Close, rt::WalkPlan{});
        // On a string list contains() matches a whole entry, so the fault must read exactly so.
        QVERIFY2(step.faults.contains("left open: w_dialog"), qPrintable(step.faults.join("; ")));
        QVERIFY(rt::Session::instance().openWindows().isEmpty());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void boxesAnsweredAndMainWindowAsked()
    {
        rt::WalkPlan plan;
        int asked = 0;
        // The returned text becomes a fault word for word, as the last comparison shows.
        plan.mainWindowAnswers = [&asked] {
            ++asked;
            return QStringLiteral("the main window does not take a click");
        };
        const rt::WalkStep step = rt::walkWindow(QStringLiteral("w_dialog"), rt::CloseWay::Close, plan);
        // A box is recorded as its title, a colon, a space and its text.
        QCOMPARE(step.boxes, QStringList{"提示: 已取消"});
        QCOMPARE(asked, 1);
        QCOMPARE(step.faults, QStringList{"the main window does not take a click"});
    }

    void registeredWindowsComeFromTheRegistry()
    {
        const QStringList all = rt::registeredWindows();
        // Checks membership, not the whole list, because the registry is global and may hold other
        // classes.
        for (const char* name : {"w_fine", "w_escapes", "w_dialog", "w_blank"})
            QVERIFY(all.contains(QString::fromLatin1(name)));
        QStringList sorted = all;
        // Sorts a copy without regard to case: "w_a" goes before "W_b", which plain code order
        // would reverse.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(all, sorted);
    }
};

// The application object must exist before any widget is made. qExec returns the number of failed
// tests, so the exit code is zero only when all pass.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWindowWalk test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowwalk.moc"
