// Every window the walk opens, on the demo database after the admin's login:
// each text its grids show on their first page (a column's value, a computed
// field, a caption) and each of its own one-line captions must fit the width
// of its object, or a person reads it cut. The test prints a table of those
// that do not.

#include "runtime/core/clock.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "tests/shell/clipped_texts.h"
#include "tests/shell/demo_walk.h"

#include <QtTest>

using shelltest::Clipped;

class TestWidths : public QObject {
    Q_OBJECT
    shelltest::DemoWalk m_walk;

private Q_SLOTS:
    void initTestCase()
    {
        // In the demo's month, so that the lists of this month show its documents.
        m_walk.start([] { rt::setFixedClock(QDateTime(QDate(2026, 1, 31), QTime(12, 0))); });
    }
    void cleanupTestCase() { m_walk.stop(); }

    void everyShownTextFitsItsWidth()
    {
        QList<Clipped> found;
        int grids = 0;
        for (const QString& cls : rt::registeredWindows()) {
            if (!m_walk.plan.entries.value(cls.toLower()).notWalked.isEmpty())
                continue;
            rt::walkWindow(cls, rt::CloseWay::Close, m_walk.plan,
                           [&](rt::Window& w) { found += shelltest::clippedInWindow(cls, w, &grids); });
        }
        QVERIFY(grids > 50);
        const QString table = shelltest::clippedTable(found);
        if (!table.isEmpty())
            qInfo().noquote() << "\n" << table;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 texts wider than their objects").arg(found.size())));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_widths.moc"
