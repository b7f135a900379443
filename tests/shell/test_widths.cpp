// Every window the walk opens, on the demo database after the admin's login,
// each list filled as a person fills it (the demo's months chosen, every
// period shown, 查询): each text its grids show in any row (a column's value,
// a computed field, a caption) and each of its own one-line captions must
// fit the width of its object, or a person reads it cut. The test prints a
// table of those that do not.

#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"
#include "tests/shell/clipped_texts.h"
#include "tests/shell/demo_walk.h"

#include <QDir>
#include <QtTest>

using shelltest::Clipped;

namespace {

// The demo's documents are of January to March 2026.
void fill(rt::Window& w)
{
    bool asked = false;
    if (auto* all = w.findChild<rt::RadioButton*>(QStringLiteral("rb_all")); all && all->isVisible()) {
        all->click();
        asked = true;
    }
    auto* from = w.findChild<rt::DatePicker*>(QStringLiteral("dp_start"));
    auto* to = w.findChild<rt::DatePicker*>(QStringLiteral("dp_end"));
    if (from && to && from->isVisible()) {
        from->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        to->setValue(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        asked = true;
    }
    if (asked)
        w.triggerEvent(QStringLiteral("ue_refresh"));
    QCoreApplication::processEvents();
}

} // namespace

class TestWidths : public QObject {
    Q_OBJECT
    shelltest::DemoWalk m_walk;

private Q_SLOTS:
    void initTestCase()
    {
        // In the demo's month, so that the lists of this month show its documents.
        m_walk.start([] { rt::setFixedClock(QDateTime(QDate(2026, 1, 31), QTime(12, 0))); });
        // Stock as a new demo installation has it (tarvo-dw newdb --demo):
        // its rows made anew by the program's recalculation, with the
        // batches' dates its purchases carry.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("DELETE FROM T_Store")), 0);
        QVERIFY(rt::ClassRegistry::global().call(QStringLiteral("f_recalc_all")).toBool());
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void cleanupTestCase() { m_walk.stop(); }

    void everyShownTextFitsItsWidth()
    {
        QList<Clipped> found;
        QStringList lone;          // summary figures without a caption
        QList<Clipped> touching;   // texts of a row that run into the next
        int grids = 0;
        for (const QString& cls : rt::registeredWindows()) {
            if (!m_walk.plan.entries.value(cls.toLower()).notWalked.isEmpty())
                continue;
            rt::walkWindow(cls, rt::CloseWay::Close, m_walk.plan,
                           [&](rt::Window& w) {
                               fill(w);
                               found += shelltest::clippedInWindow(cls, w, &grids);
                               for (const rt::DataWindow* dw : w.findChildren<rt::DataWindow*>())
                                   if (dw->isVisible() && dw->width() > 40 && dw->height() > 40) {
                                       lone += shelltest::uncaptionedSummaries(cls, *dw);
                                       touching += shelltest::touchingIn(cls, *dw);
                                   }
                               // TARVO_SCREENS=folder keeps each window as the walk measured it.
                               if (const QString dir = qEnvironmentVariable("TARVO_SCREENS"); !dir.isEmpty())
                                   w.grab().save(QDir(dir).filePath(cls + QStringLiteral(".png")));
                           });
        }
        QVERIFY(grids > 50);
        const QString table = shelltest::clippedTable(found);
        if (!table.isEmpty())
            qInfo().noquote() << "\n" << table;
        if (!lone.isEmpty())
            qInfo().noquote() << "\nsummary figures without a caption:\n" << lone.join(u'\n');
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 texts wider than their objects").arg(found.size())));
        if (const QString run = shelltest::clippedTable(touching); !run.isEmpty())
            qInfo().noquote() << "\ntexts that run into the next:\n" << run;
        QVERIFY2(touching.isEmpty(), qPrintable(QStringLiteral("%1 texts run into the next").arg(touching.size())));
        QVERIFY2(lone.isEmpty(), qPrintable(QStringLiteral("%1 summary figures without a caption").arg(lone.size())));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_widths.moc"
