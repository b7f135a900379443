#include "frame/list_menu.h"
#include "frame/list_nav.h"
#include "runtime/core/units.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"

#include <QToolBar>
#include <QtTest>

namespace {

using namespace rt::ctl;

// A module window as designed: a rule and a row of controls under the strip
// its own toolbar once took, a grid down to the designed bottom.
const rt::ControlRow kRows[] = {
    frame::backgroundRow(3000, 1500),
    {Line, "ln_1", "", 0, 192, 3000, 8},
    {Text, "st_1", "查询：", 40, 236, 200, 76},
    {Edit, "sle_find", "", 250, 220, 900, 92},
    {Edit, "sle_id", "", 1200, 20, 300, 92, 0, Hidden},
    {Grid, "dw_list", "", 32, 320, 2900, 1180},
};

class w_strip : public rt::Window {
    Q_OBJECT
public:
    w_strip(bool toolbar, bool hideStrip, bool maximised)
    {
        resizeUnits(3000, 1500);
        if (maximised)
            setWindowState(windowState() | Qt::WindowMaximized);
        if (toolbar) {
            rt::MenuItem item;
            item.name = QStringLiteral("m_退出");
            item.text = QStringLiteral("退出");
            item.toolbarPicture = QStringLiteral("Exit!");
            (new rt::Menu({item}, this))->attach(this);
        }
        rt::ControlSet(this, client(), kRows).bind("ln_1", ln_1).bind("dw_list", dw_list);
        if (hideStrip)
            frame::hideToolbarStrip(*this);
    }
    // The grid down to a margin above the window's bottom, as the lists do.
    void resize(int, int newWidth, int newHeight) override
    {
        rt::setGeometryUnits(dw_list, 32, 320, newWidth - 100, newHeight - 320 - 200);
    }
    int bottomMargin() { return height() - dw_list->mapTo(this, QPoint(0, dw_list->height())).y(); }

    QWidget* ln_1 = nullptr;
    QWidget* dw_list = nullptr;
};

int toolbarBottom(QMainWindow& w)
{
    const QToolBar* bar = w.findChild<QToolBar*>();
    return bar ? bar->geometry().bottom() + 1 : 0;
}

} // namespace

class TestToolbarStrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theDesignBeginsUnderTheToolbar_data()
    {
        QTest::addColumn<bool>("hideStrip");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("as designed") << false << false;
        QTest::newRow("strip hidden") << true << false;
        QTest::newRow("strip hidden, maximised") << true << true;
    }
    void theDesignBeginsUnderTheToolbar()
    {
        QFETCH(bool, hideStrip);
        QFETCH(bool, maximised);
        auto* w = new w_strip(true, hideStrip, maximised);
        rt::open(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE(w->isMaximized(), maximised);
        const int bar = toolbarBottom(*w);
        QVERIFY(bar > 0);
        const int rule = w->ln_1->mapTo(w, QPoint(0, 0)).y();
        const int strip = rt::unitsToPixels(192, rt::Axis::Y) - rt::unitsToPixels(16, rt::Axis::Y);
        // The empty band as designed; a small gap once hidden.
        QCOMPARE(rule - bar, hideStrip ? rt::unitsToPixels(16, rt::Axis::Y) : rt::unitsToPixels(192, rt::Axis::Y));
        QVERIFY(w->ln_1->isVisible() && w->dw_list->isVisible());
        // The client reaches the window's bottom.
        QCOMPARE(w->client()->mapTo(w, QPoint(0, w->client()->height())).y(),
                 w->centralWidget()->geometry().bottom() + 1);
        if (!maximised) // the designed size below the toolbar, less the strip when hidden
            QCOMPARE(w->centralWidget()->height(), rt::unitsToPixels(1500, rt::Axis::Y) - (hideStrip ? strip : 0));
        rt::close(w);
    }

    // What a window places from its bottom stays where it was: its heights
    // count the hidden strip.
    void theBottomStaysAsDesigned()
    {
        auto* plain = new w_strip(true, false, false);
        auto* hidden = new w_strip(true, true, false);
        for (w_strip* w : {plain, hidden}) {
            rt::open(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        // The window is lower by the strip it hides, its design's height the same.
        QVERIFY(qAbs(hidden->heightUnits() - plain->heightUnits()) <= 4);
        QVERIFY(plain->height() - hidden->height() > rt::unitsToPixels(150, rt::Axis::Y));
        QVERIFY(qAbs(hidden->bottomMargin() - plain->bottomMargin()) <= 1);
        rt::close(plain);
        rt::close(hidden);
    }

    // Without a toolbar there is no band: the client stays as designed.
    void nothingToHide()
    {
        auto* w = new w_strip(false, true, false);
        rt::open(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->ln_1->mapTo(w, QPoint(0, 0)).y(), rt::unitsToPixels(192, rt::Axis::Y));
        QCOMPARE(w->centralWidget(), w->client());
        rt::close(w);
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestToolbarStrip test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toolbar_strip.moc"
