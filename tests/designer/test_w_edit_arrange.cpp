// The designer window arranging and formatting as a person does: keys on
// the page move, resize and select, the menu aligns, colours, boxes and
// sets faces and sizes, the marks and the status bar follow the object
// pressed, and what is saved opens again as it was. Pictures of the page
// with a palette open go to TARVO_SCREENS_DIR.

#include "business/templates/template_store.h"
#include "designer/model/geometry.h"
#include "designer/surface/uo_report.h"
#include "designer/window/m_dwdyntax.h"
#include "designer/window/uo_report_statusbar.h"
#include "designer/window/w_edit.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/menu.h"
#include "tests/business/templates/templates_fixture.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>

using rt::Value;

namespace {

w_edit* openDesigner(const QString& name)
{
    rt::openWithParm(QStringLiteral("w_edit"), Value(name));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<w_edit*>(o); w && w->isLive() && w->is_dwname == name)
            return w;
    return nullptr;
}

void press(designer::DesignPage* page, const QString& name, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const uo_report* s = qobject_cast<uo_report*>(page->parentWidget());
    const QPoint at = designer::designShape(s->doc.bands(), *s->doc.layout().object(name)).box.center();
    QWidget* v = page->viewport();
    const QPoint px = page->viewPoint(at);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(px), v->mapToGlobal(QPointF(px)), Qt::LeftButton, Qt::LeftButton,
                     mods);
    QCoreApplication::sendEvent(v, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(px), v->mapToGlobal(QPointF(px)), Qt::LeftButton, Qt::NoButton,
                   mods);
    QCoreApplication::sendEvent(v, &up);
}

// A key as a person gives it: the modifiers go down first.
void key(QWidget* page, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (mods & Qt::ControlModifier)
        QTest::keyPress(page, Qt::Key_Control, mods & Qt::ControlModifier);
    if (mods & Qt::ShiftModifier)
        QTest::keyPress(page, Qt::Key_Shift, mods);
    QTest::keyClick(page, k, mods);
    if (mods & Qt::ShiftModifier)
        QTest::keyRelease(page, Qt::Key_Shift, mods & Qt::ControlModifier);
    if (mods & Qt::ControlModifier)
        QTest::keyRelease(page, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::processEvents();
}

int num(const uo_report* s, const char* path) { return s->doc.layout().describe(QString::fromLatin1(path)).toInt(); }

// The window with a group's palette dropped from its toolbar button.
void shotWithPalette(w_edit* w, const char* group, const QString& file)
{
    QAction* a = w->menu->toolbarAction(QString::fromLatin1(group));
    QMenu* palette = a ? a->menu() : nullptr;
    QVERIFY(palette);
    QWidget* button = w->menu->toolbar()->widgetForAction(a);
    palette->popup(button->mapToGlobal(QPoint(0, button->height())));
    QCoreApplication::processEvents();
    QImage shot = w->grab().toImage();
    QPainter p(&shot);
    p.drawPixmap(w->mapFromGlobal(palette->mapToGlobal(QPoint(0, 0))), palette->grab());
    p.end();
    palette->close();
    const QString dir = qEnvironmentVariable("TARVO_SCREENS_DIR");
    QVERIFY(shot.save((dir.isEmpty() ? QDir::tempPath() : dir) + u'/' + file));
}

} // namespace

class TestWEditArrange : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmpltest::loadLibraries());
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("repdesign"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // The palette's pictures, as an installation has them.
        for (const QString& f : QDir(QStringLiteral(TARVO_SOURCE_DIR "/program")).entryList({"*.bmp"}, QDir::Files))
            QVERIFY(fx.ship(f));
        for (const QString& f :
             QDir(QStringLiteral(TARVO_SOURCE_DIR "/program/image")).entryList({"*.bmp"}, QDir::Files))
            QVERIFY(fx.ship(QStringLiteral("image/") + f));
        rt::releaseAllKeys();
    }
    void cleanup() { fx.tearDown(); }

    // A text added after a press on the title: the status bar and the
    // properties command name the new text, not the title.
    void addedObjectIsTheCurrentOne()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->resizeUnits(4000, 2600);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        designer::DesignPage* page = s->page();
        press(page, QStringLiteral("t_title"));
        QCOMPARE(s->in.pressed(), QStringLiteral("t_title"));
        w->menu->click(QStringLiteral("m_text"));
        const QPoint at = designer::designShape(s->doc.bands(), *s->doc.layout().object(u"t_title")).box.center();
        QWidget* v = page->viewport();
        const QPoint px = page->viewPoint(at + QPoint(0, 400));
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(px), v->mapToGlobal(QPointF(px)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(px), v->mapToGlobal(QPointF(px)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &up);
        QCOMPARE(s->doc.selection().size(), 1);
        const QString made = s->doc.selection().first();
        QVERIFY(made.startsWith(u"text_"));
        QCOMPARE(s->in.pressed(), made);
        QCOMPARE(w->uo_statusbar->texts().at(1), QStringLiteral("名称:") + made);
        rt::close(w);
    }

    // 置于前 and 置于后 from the menu on two selected objects: each goes past
    // every other object of its band in selection order, nothing enters the
    // undo record, and the saved template keeps the order.
    void stackingFromTheMenu()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->resizeUnits(4000, 2600);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        designer::DesignPage* page = s->page();
        const QString first = QStringLiteral("t_title"), second = QStringLiteral("productid_t");
        // Where each stands among its band's objects, front last.
        auto rank = [&](const QString& name) {
            const QString band = s->doc.layout().object(name)->band();
            QStringList order;
            for (const rt::LayoutObject& o : s->doc.layout().objects())
                if (o.band() == band)
                    order << o.name();
            return std::make_pair(int(order.indexOf(name)), int(order.size()));
        };
        const QString undoBefore = s->doc.lastUndoAction();
        w->menu->click(QStringLiteral("m_pop_bringtofront")); // nothing selected: nothing
        QVERIFY(!s->doc.isModified());
        press(page, first);
        press(page, second, Qt::ControlModifier);
        QCOMPARE(s->doc.selection(), (QStringList{first, second}));
        w->menu->click(QStringLiteral("m_pop_bringtofront"));
        for (const QString& n : {first, second})
            QCOMPARE(
                rank(n).first,
                rank(n).second - 1
                    - (n == first && s->doc.layout().object(first)->band() == s->doc.layout().object(second)->band()));
        QCOMPARE(s->doc.lastUndoAction(), undoBefore);
        w->menu->click(QStringLiteral("m_pop_sendtoback"));
        QCOMPARE(rank(second).first, 0);
        QCOMPARE(s->doc.lastUndoAction(), undoBefore);
        const QString text = s->doc.layout().syntax();
        w->menu->click(QStringLiteral("m_save"));
        QCOMPARE(rt::close(w), 1);
        w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        QCOMPARE(w->uo_1->doc.layout().syntax(), text);
        rt::close(w);
    }

    void arrangeFormatSaveReopen()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->resizeUnits(4000, 2600);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        designer::DesignPage* page = s->page();
        page->setFocus();

        // A press on the title: its kind, name and place below, its marks.
        press(page, QStringLiteral("t_title"));
        QCOMPARE(s->doc.selection(), QStringList{"t_title"});
        QCOMPARE(w->uo_statusbar->texts(),
                 QStringList({"对象类型:文本", "名称:t_title", "X轴:0", "Y轴:10", "宽度:3700", "高度:100"}));
        QVERIFY(w->menu->itemChecked("m_bold"));
        QVERIFY(w->menu->itemChecked("m_ht"));
        QVERIFY(w->menu->itemChecked("m_18"));
        QVERIFY(w->menu->itemChecked("m_center"));
        QVERIFY(w->menu->itemChecked("m_none"));
        // The sum's marks replace them.
        press(page, QStringLiteral("t_sum"));
        QVERIFY(w->menu->itemChecked("m_st"));
        QVERIFY(w->menu->itemChecked("m_10"));
        QVERIFY(!w->menu->itemChecked("m_18"));
        QVERIFY(w->menu->itemChecked("m_left1"));

        // Keys: the sum right by 5, down by 100, 5 wider; at x 0 left is
        // dropped without a word.
        const int x = num(s, "t_sum.x"), y = num(s, "t_sum.y"), width = num(s, "t_sum.width");
        key(page, Qt::Key_Right);
        QCOMPARE(num(s, "t_sum.x"), x + 5);
        key(page, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(num(s, "t_sum.y"), y + 100);
        key(page, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(num(s, "t_sum.width"), width + 5);
        QCOMPARE(w->uo_statusbar->texts().at(4), QStringLiteral("宽度:%1").arg(width + 5));
        key(page, Qt::Key_Left);
        key(page, Qt::Key_Left);
        QCOMPARE(num(s, "t_sum.x"), x >= 5 ? x - 5 : x);
        press(page, QStringLiteral("productid_t"));
        QCOMPARE(num(s, "productid_t.x"), 0);
        key(page, Qt::Key_Left);
        QCOMPARE(num(s, "productid_t.x"), 0);
        QVERIFY(fx.shown().isEmpty());
        // Ctrl+Right: the heading row from the first heading on.
        key(page, Qt::Key_Right, Qt::ControlModifier);
        for (const char* n :
             {"productid_t", "productname_t", "gg_t", "unit_t", "amount_t", "price_t", "billmoney_t", "rem_t"})
            QVERIFY2(s->doc.isSelected(QString::fromLatin1(n)), n);
        QVERIFY(!s->doc.isSelected(QStringLiteral("t_title")));

        // The menu: the headings in grey and as tall as the first, the
        // title and caption red, the total boxed in 3D, a Code 128 face.
        s->doc.setSelection({"productid_t", "productname_t", "gg_t"});
        s->doc.apply(designer::Step::modify(QStringLiteral("gg_t.height=40")));
        w->menu->click("m_height");
        QCOMPARE(num(s, "gg_t.height"), num(s, "productid_t.height"));
        w->menu->click("m_light_gray1");
        QCOMPARE(s->doc.layout().describe("productname_t.background.color"), QStringLiteral("12632256"));
        QCOMPARE(s->doc.layout().describe("productname_t.background.mode"), QStringLiteral("0"));
        QVERIFY(w->menu->itemChecked("m_light_gray1"));
        s->doc.setSelection({"t_title", "t_caption", "l_head_top"});
        w->menu->click("m_red");
        QCOMPARE(s->doc.layout().describe("t_caption.color"), QStringLiteral("255"));
        QCOMPARE(s->doc.layout().describe("t_title.color"), QStringLiteral("255"));
        s->doc.setSelection({"s_billmoney"});
        w->menu->click("m_3d_raised");
        QCOMPARE(s->doc.layout().describe("s_billmoney.border").remove(u'\''), QStringLiteral("6"));
        w->menu->click("m_rectangle");
        s->doc.setSelection({"t_sign1"});
        w->menu->click("m_条码");
        QCOMPARE(s->doc.layout().describe("t_sign1.font.face"), QStringLiteral("Code 128"));
        QCOMPARE(s->doc.layout().describe("t_sign1.font.charset"), QStringLiteral("0"));
        QVERIFY(w->menu->itemChecked("m_条码"));
        w->menu->click("m_24");
        QCOMPARE(s->doc.layout().describe("t_sign1.font.height"), QStringLiteral("-24"));
        QVERIFY(fx.shown().isEmpty());
        press(page, QStringLiteral("s_billmoney"));
        QVERIFY(w->menu->itemChecked("m_rectangle"));
        QVERIFY(!w->menu->itemChecked("m_3d_raised"));

        shotWithPalette(w, "m_forecolor", QStringLiteral("w_edit_palette.png"));
        shotWithPalette(w, "m_allinline", QStringLiteral("w_edit_align_palette.png"));

        s->doc.setSelection({"t_title", "t_caption"});
        const double centre = std::floor(num(s, "t_title.y") + num(s, "t_title.height") * 0.5);
        const int captionX = num(s, "t_caption.x");
        w->menu->click("m_center_v"); // 水平居中: one row, y changes
        QCOMPARE(num(s, "t_caption.y"), int(std::floor(centre - num(s, "t_caption.height") * 0.5)));
        QCOMPARE(num(s, "t_caption.x"), captionX);
        // Saved, closed and opened again: the same layout.
        const QString onScreen = s->doc.textToSave();
        fx.dialogs->messages().clear();
        w->menu->click(QStringLiteral("m_save"));
        QCOMPARE(fx.shown(), QStringList{"保存报表成功！"});
        QCOMPARE(bizcore::TemplateStore().layoutByName(QStringLiteral("送货单")).text, onScreen);
        w->menu->click(QStringLiteral("m_return"));
        QCoreApplication::processEvents();
        QVERIFY(!w->isLive());
        w_edit* again = openDesigner(QStringLiteral("送货单"));
        QVERIFY(again && again != w);
        QCOMPARE(again->uo_1->doc.textToSave(), onScreen);
        QCOMPARE(again->uo_1->doc.layout().describe("t_sign1.font.face"), QStringLiteral("Code 128"));
        QCOMPARE(rt::close(again), 1);
    }

    // A command the layout refuses shows the title with the reason and
    // changes nothing.
    void refusedCommandChangesNothing()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        uo_report* s = w->uo_1;
        const QString before = s->doc.layout().syntax();
        s->doc.setSelection({"t_title"});
        fx.dialogs->messages().clear();
        w->wf_dwdyntax_modify(QString(), QStringLiteral(".x"), QStringLiteral("abc"), true);
        QCOMPARE(s->doc.layout().syntax(), before);
        QCOMPARE(fx.dialogs->messages().shown().size(), 1);
        QCOMPARE(fx.dialogs->messages().shown().first().title, QStringLiteral("修改属性"));
        // In the record view nothing is formatted or aligned.
        s->il_design = 0;
        w->menu->click("m_red");
        w->menu->click("m_left");
        QCOMPARE(s->doc.layout().syntax(), before);
        s->il_design = 1;
        fx.dialogs->messages().clear();
        QCOMPARE(rt::close(w), 1);
    }
};

QTEST_MAIN(TestWEditArrange)
#include "test_w_edit_arrange.moc"
