// The designer window driven through its events: opened from the template
// list, objects moved by the mouse, cut, pasted, undone, a band resized,
// saved; the close question, save-as, export, the record view, the popup
// and the toolbar texts.

#include "business/templates/open_designer.h"
#include "business/templates/template_store.h"
#include "business/templates/w_bill_import.h"
#include "business/templates/w_bill_style.h"
#include "business/templates/w_djsj.h"
#include "designer/surface/uo_report.h"
#include "designer/window/m_dwdyn_pop.h"
#include "designer/window/m_dwdyntax.h"
#include "designer/window/uo_3d_showpmpt.h"
#include "designer/window/uo_report_statusbar.h"
#include "designer/window/uo_showpmpt_meter.h"
#include "designer/window/w_edit.h"
#include "runtime/app/libraries.h"
#include "runtime/core/units.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/menu.h"
#include "tests/business/templates/templates_fixture.h"

#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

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

void mouse(QWidget* viewport, QEvent::Type type, QPoint px, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(px), viewport->mapToGlobal(QPointF(px)),
                  type == QEvent::MouseMove ? Qt::NoButton : button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
    QCoreApplication::sendEvent(viewport, &e);
}

// A drag on the page from one page point to another, as a person's.
void drag(designer::DesignPage* page, QPoint from, QPoint to)
{
    QWidget* v = page->viewport();
    mouse(v, QEvent::MouseButtonPress, page->viewPoint(from));
    mouse(v, QEvent::MouseMove, page->viewPoint(from + QPoint(8, 8)));
    mouse(v, QEvent::MouseMove, page->viewPoint(to));
    mouse(v, QEvent::MouseButtonRelease, page->viewPoint(to));
}

QPoint centreOf(const uo_report* s, const QString& name)
{
    return designer::designShape(s->doc.bands(), *s->doc.layout().object(name)).box.center();
}

QString storedText(const QString& name) { return bizcore::TemplateStore().layoutByName(name).text; }

} // namespace

class TestWEdit : public QObject {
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
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // The page's edge stands in the design view where the printable width
    // ends: what runs past it shows before it prints on a further sheet.
    void showsThePagesEdge()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->resizeUnits(6000, 2600);
        w->show();
        QCoreApplication::processEvents();
        designer::DesignPage* page = w->uo_1->page();
        const std::optional<rt::Layout> l = rt::Layout::parse(storedText(QStringLiteral("送货单")));
        QVERIFY(l);
        const int edge = page->pageEdgeUnits();
        QCOMPARE(edge, int(std::lround(rt::printGeometry(*l).printable().width())));
        QVERIFY(edge > 3000);
        const QImage shot = page->viewport()->grab().toImage();
        const int x = page->viewPoint(QPoint(edge, 0)).x();
        QVERIFY(x > 0 && x < shot.width());
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = shot.pixelColor(x + dx, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
        const QString target = qEnvironmentVariable("TARVO_SCREENS_DIR");
        if (!target.isEmpty())
            w->grab().save(target + QStringLiteral("/w_edit_page_edge.png"));
        rt::close(w);
    }

    void emptyNameOpensNothing()
    {
        rt::openWithParm(QStringLiteral("w_edit"), Value(QString()));
        QCoreApplication::processEvents();
        for (QObject* o : rt::Session::instance().openWindows())
            QVERIFY(!qobject_cast<w_edit*>(o) || !qobject_cast<w_edit*>(o)->isLive());
        QVERIFY(fx.shown().isEmpty());
        QVERIFY(rt::toolbarText());
    }

    void brokenTemplateSaysSoAndCloses()
    {
        QVERIFY(
            tmpltest::run("INSERT INTO T_Bill_Style (IID, ReportDw, DwSyntax) VALUES (900, '坏', 'release 1; x(')"));
        QVERIFY(!openDesigner(QStringLiteral("坏")));
        // Where the stored text does not parse, in the user's words.
        QCOMPARE(fx.shown(),
                 QStringList{QStringLiteral("\n\r创建动态数据窗口失败。第1行第13列：应为与此处开始的列表相配的“)”")});
    }

    // 设计 on the order list with the order template gone: the designer
    // makes the row, as an order's, with an empty layout, and opens it;
    // opened by a name alone, a template without row still opens nothing.
    void designerMakesAMissingTemplate()
    {
        QVERIFY(tmpltest::run("DELETE FROM T_Bill_Style WHERE ReportDw = '订单'"));
        rt::WindowRef list = rt::open(QStringLiteral("w_bill_dd_list"));
        QVERIFY(list);
        list->triggerEvent(QStringLiteral("ue_sj"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        w_edit* w = nullptr;
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* e = qobject_cast<w_edit*>(o); e && e->isLive() && e->is_dwname == u"订单")
                w = e;
        QVERIFY(w);
        QVERIFY(fx.shown().isEmpty());
        QCOMPARE(tmpltest::rows("SELECT BillType, Maker FROM T_Bill_Style WHERE ReportDw = '订单'"),
                 QStringList{"6|测试员"});
        const std::optional<rt::Layout> made = rt::Layout::parse(storedText(QStringLiteral("订单")));
        QVERIFY(made);
        QCOMPARE(w->uo_1->doc.layout().objects().size(), made->objects().size());
        rt::close(w);
        rt::close(list.get());
        w = openDesigner(QStringLiteral("订单"));
        QVERIFY(w);
        rt::close(w);

        // A name typed for a print (the till's receipt) opens with that
        // print's kind and layout: the row made holds the layout, so the
        // receipt printed from it prints as before, never from a blank page.
        const std::optional<QString> receipt = rt::LayoutRegistry::instance().find(QStringLiteral("dw_pos_receipt"));
        QVERIFY(receipt);
        bizcore::openDesigner(QStringLiteral("我的小票"), bizcore::kinds::Delivery, QStringLiteral("dw_pos_receipt"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        w = nullptr;
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* e = qobject_cast<w_edit*>(o); e && e->isLive() && e->is_dwname == u"我的小票")
                w = e;
        QVERIFY(w);
        QCOMPARE(fx.shown().size(), 0);
        QCOMPARE(tmpltest::rows("SELECT BillType, BaseDw FROM T_Bill_Style WHERE ReportDw = '我的小票'"),
                 QStringList{"1|dw_pos_receipt"});
        QCOMPARE(storedText(QStringLiteral("我的小票")), *receipt);
        QCOMPARE(w->uo_1->doc.layout().objects().size(), rt::Layout::parse(*receipt)->objects().size());
        rt::close(w);

        // Opened by a name alone (a list's stored row), a name without row
        // makes none: a row of no kind would be offered by no print.
        QVERIFY(!openDesigner(QStringLiteral("无此模板")));
        QCOMPARE(fx.shown().last(), QStringLiteral("\n\r创建动态数据窗口失败。"));
        QCOMPARE(tmpltest::value("SELECT COUNT(*) FROM T_Bill_Style WHERE ReportDw = '无此模板'"), QStringLiteral("0"));
    }

    // 取数 right after opening a grid template shows it as the grid it is;
    // the design page shows it free-form.
    void gridTemplateRetrievedAsGrid()
    {
        const QString grid = QStringLiteral("release 1;\r\n"
                                            "rizazarori(units=0 processing=1 color=16777215)\r\n"
                                            "header(height=72) summary(height=0) footer(height=0) detail(height=68)\r\n"
                                            "table(column=(type=char(20) name=code dbname=\"code\") "
                                            "retrieve=\"SELECT Code AS code FROM T_Customer\")\r\n"
                                            "column(name=code band=detail id=1 x=\"9\" y=\"4\" height=\"64\" "
                                            "width=\"300\")\r\n");
        QVERIFY(rt::Layout::parse(grid));
        QVERIFY(tmpltest::run("INSERT INTO T_Bill_Style (IID, ReportDw, BillType) VALUES (901, '网格', '5')"));
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("网格"), grid));
        w_edit* w = openDesigner(QStringLiteral("网格"));
        QVERIFY(w);
        QCOMPARE(w->uo_1->doc.layout().root().number(u"processing"), 0.0);
        w->menu->click(QStringLiteral("m_retrieve"));
        QCOMPARE(w->uo_1->il_design, 0L);
        const rt::Layout* shown = w->uo_1->recordView()->dataStore().layout();
        QVERIFY(shown);
        QCOMPARE(shown->root().number(u"processing"), 1.0);
        rt::close(w);
    }

    // Over a band's bar the pointer is the one that pulls up and down.
    void bandBarPointer()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->show();
        QCoreApplication::processEvents();
        designer::DesignPage* page = w->uo_1->page();
        const designer::BandRecord bar = w->uo_1->doc.bands().first();
        mouse(page->viewport(), QEvent::MouseMove, page->viewPoint(QPoint(200, bar.bbpos + 30)), Qt::NoButton);
        QCOMPARE(page->viewport()->cursor().shape(), Qt::SizeVerCursor);
        mouse(page->viewport(), QEvent::MouseMove, page->viewPoint(centreOf(w->uo_1, QStringLiteral("t_title"))),
              Qt::NoButton);
        QVERIFY(page->viewport()->cursor().shape() != Qt::SizeVerCursor);
        rt::close(w);
    }

    // While a line is carried the pointer is the cross; put down, it is the
    // ordinary one again.
    void lineDragPointer()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        designer::DesignPage* page = s->page();
        QString line;
        for (const rt::LayoutObject& o : s->doc.layout().objects())
            if (o.kind == u"line" && line.isEmpty())
                line = o.name();
        QVERIFY(!line.isEmpty());
        const designer::DesignShape shape = designer::designShape(s->doc.bands(), *s->doc.layout().object(line));
        const QPoint on = shape.line ? shape.ends.center() : shape.box.center();
        QWidget* v = page->viewport();
        mouse(v, QEvent::MouseButtonPress, page->viewPoint(on));
        mouse(v, QEvent::MouseMove, page->viewPoint(on + QPoint(8, 8)));
        mouse(v, QEvent::MouseMove, page->viewPoint(on + QPoint(40, 40)));
        QCOMPARE(v->cursor().shape(), Qt::CrossCursor);
        mouse(v, QEvent::MouseButtonRelease, page->viewPoint(on + QPoint(40, 40)));
        QVERIFY(v->cursor().shape() != Qt::CrossCursor);
        s->doc.markSaved(s->doc.textToSave());
        rt::close(w);
    }

    // Ctrl on a right press adds an unselected object to the selection and
    // takes a selected one out; the popup is the one for what results.
    void ctrlRightPress()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        designer::DesignPage* page = s->page();
        QStringList two;
        for (const rt::LayoutObject& o : s->doc.layout().objects())
            if (o.kind == u"text" && o.name() != u"t_title" && two.isEmpty())
                two << o.name();
        QVERIFY(!two.isEmpty());
        two.prepend(QStringLiteral("t_title"));
        bool properties = true;
        s->popupHandler = [&](m_dwdyn_pop& menu, QPoint) {
            properties = menu.item(QStringLiteral("m_properties"))->enabled;
        };
        QWidget* v = page->viewport();
        mouse(v, QEvent::MouseButtonPress, page->viewPoint(centreOf(s, two[0])));
        mouse(v, QEvent::MouseButtonRelease, page->viewPoint(centreOf(s, two[0])));
        QCOMPARE(s->doc.selection(), QStringList{two[0]});
        mouse(v, QEvent::MouseButtonPress, page->viewPoint(centreOf(s, two[1])), Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(s->doc.selection(), two);
        QVERIFY(!properties); // nothing to show properties of among two
        mouse(v, QEvent::MouseButtonPress, page->viewPoint(centreOf(s, two[0])), Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(s->doc.selection(), QStringList{two[1]});
        QVERIFY(properties);
        rt::close(w);
    }

    // From the template list: moved, cut, pasted, undone, a band resized,
    // saved; a picture of it on the way.
    void designAndSave()
    {
        rt::open(QStringLiteral("w_djsj"));
        auto* list = qobject_cast<w_djsj*>(rt::activeWindow());
        QVERIFY(list || true);
        w_djsj* djsj = nullptr;
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<w_djsj*>(o))
                djsj = w;
        QVERIFY(djsj);
        int row = 0;
        for (int r = 1; r <= djsj->dw_list->rowCount(); ++r)
            if (djsj->dw_list->getItemString(r, QStringLiteral("reportdw")) == u"送货单")
                row = r;
        QVERIFY(row > 0);
        djsj->dw_list->setRow(row);
        djsj->ue_edit();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        w_edit* w = nullptr;
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* e = qobject_cast<w_edit*>(o))
                w = e;
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Kelmora报表设计器--<送货单>"));
        QVERIFY(!rt::toolbarText());
        w->resizeUnits(4000, 2600);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        designer::DesignPage* page = s->page();
        // The status bar runs along the bottom, under the surface.
        QVERIFY(w->uo_statusbar->isVisible());
        QVERIFY(s->geometry().bottom() < w->uo_statusbar->y());
        QVERIFY(w->uo_statusbar->geometry().bottom() <= w->client()->height());
        QVERIFY(!s->doc.isModified());
        QVERIFY(!w->uo_process->isVisible()); // the set-up ended with 0

        // A drag moves the title 60 across and 20 down.
        const QPoint title = centreOf(s, "t_title");
        const QString x0 = s->doc.layout().describe("t_title.x");
        drag(page, title, title + QPoint(64, 20));
        QCOMPARE(s->doc.layout().describe("t_title.x").toInt(), x0.toInt() + 64);
        QVERIFY(s->doc.isModified());
        QCOMPARE(s->doc.selection(), QStringList{"t_title"});

        // Cut, paste, cut again and undo: the title comes back.
        w->menu->click(QStringLiteral("m_pop_cut"));
        QVERIFY(!s->doc.layout().object(u"t_title"));
        w->menu->click(QStringLiteral("m_pop_paste"));
        QVERIFY(s->doc.layout().object(u"t_title"));
        w->menu->click(QStringLiteral("m_pop_cut"));
        w->menu->click(QStringLiteral("m_pop_undo"));
        QVERIFY(s->doc.layout().object(u"t_title"));

        // The popup after a right press on the title: all offered, undo named.
        QString undoCaption;
        bool pasteOn = false;
        s->popupHandler = [&](m_dwdyn_pop& menu, QPoint) {
            undoCaption = menu.item(QStringLiteral("m_undo"))->visible ? menu.item("m_undo")->text : QString();
            pasteOn = menu.item(QStringLiteral("m_paste"))->enabled;
        };
        const QPoint again = centreOf(s, "t_title");
        mouse(page->viewport(), QEvent::MouseButtonPress, page->viewPoint(again), Qt::RightButton);
        QCOMPARE(undoCaption, QStringLiteral("取消粘贴对象t_title"));
        QVERIFY(pasteOn);

        // The detail bar pulled down: its top follows the pointer.
        const int detail = designer::bandIndex(s->doc.bands(), "detail");
        const int height = s->doc.bands()[detail].height;
        const QPoint bar(2000, s->doc.bands()[detail].bbpos + 30);
        drag(page, bar, bar + QPoint(0, 100));
        QCOMPARE(s->doc.bands()[detail].height, height + 130);

        const QString target = qEnvironmentVariable("TARVO_SCREENS_DIR");
        w->grab().save((target.isEmpty() ? QDir::tempPath() : target) + QStringLiteral("/w_edit.png"));

        // Saved: the stored text is the one on screen, and nothing is to ask.
        fx.dialogs->messages().clear();
        w->menu->click(QStringLiteral("m_save"));
        QCOMPARE(fx.shown(), QStringList{"保存报表成功！"});
        QVERIFY(!s->doc.isModified());
        const std::optional<rt::Layout> saved = rt::Layout::parse(storedText(QStringLiteral("送货单")));
        QVERIFY(saved);
        QCOMPARE(saved->describe("t_title.x").toInt(), x0.toInt() + 64);
        QCOMPARE(saved->describe("rizazarori.detail.height").toInt(), height + 130);
        fx.dialogs->messages().clear();
        QCOMPARE(rt::close(w), 1);
        QVERIFY(fx.shown().isEmpty());
        QVERIFY(rt::toolbarText());
    }

    // Closing with a change asks: Cancel keeps it, No drops it.
    void closeQuestion()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        const QString before = storedText(QStringLiteral("送货单"));
        w->uo_1->doc.select(QStringLiteral("t_title"));
        w->menu->click(QStringLiteral("m_pop_delete"));
        fx.dialogs->messages().answer(3);
        QCOMPARE(rt::close(w), -1);
        QCOMPARE(fx.shown(), QStringList{"自定义报表已被修改,退出前是否保存?"});
        // 编辑 asks too; No reloads the stored layout.
        fx.dialogs->messages().answer(2);
        w->menu->click(QStringLiteral("m_edit"));
        QVERIFY(w->uo_1->doc.layout().object(u"t_title"));
        QVERIFY(!w->uo_1->doc.isModified());
        // A second open of the same template brings this window forward.
        QCOMPARE(openDesigner(QStringLiteral("送货单")), w);
        int designers = 0;
        for (QObject* o : rt::Session::instance().openWindows())
            designers += qobject_cast<w_edit*>(o) && qobject_cast<w_edit*>(o)->isLive();
        QCOMPARE(designers, 1);
        fx.dialogs->messages().clear();
        QCOMPARE(rt::close(w), 1);
        QVERIFY(fx.shown().isEmpty());
        QCOMPARE(storedText(QStringLiteral("送货单")), before);
    }

    // 是 to a question whose save fails keeps the design on screen, for the
    // close and for the reload before a retrieve alike.
    void failedSaveKeepsTheDesign()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->uo_1->doc.select(QStringLiteral("t_title"));
        w->menu->click(QStringLiteral("m_pop_delete"));
        // The template goes away under the designer: its save stores nothing.
        QVERIFY(tmpltest::run("UPDATE T_Bill_Style SET ReportDw = '送货单(别处)' WHERE ReportDw = '送货单'"));
        fx.dialogs->messages().answer(1);
        QCOMPARE(rt::close(w), -1);
        QVERIFY(w->isLive());
        QVERIFY(w->uo_1->doc.isModified());
        QVERIFY(!w->uo_1->doc.layout().object(u"t_title"));
        fx.dialogs->messages().answer(1);
        w->menu->click(QStringLiteral("m_retrieve"));
        QVERIFY(!w->uo_1->doc.layout().object(u"t_title"));
        QVERIFY(w->uo_1->doc.isModified());
        // Saved once the template is back, it closes.
        QVERIFY(tmpltest::run("UPDATE T_Bill_Style SET ReportDw = '送货单' WHERE ReportDw = '送货单(别处)'"));
        fx.dialogs->messages().answer(1);
        QCOMPARE(rt::close(w), 1);
        QVERIFY(!storedText(QStringLiteral("送货单")).contains(u"t_title"));
    }

    // Save-as copies the layout on screen under the typed name; a taken name
    // says so and stores nothing; an empty one does nothing.
    void saveAsPanel()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->uo_1->doc.move({"t_title"}, 0, 40, designer::titles::GroupMove);
        w->menu->click(QStringLiteral("m_saveas"));
        QVERIFY(!w->dw_saveas->isHidden());
        // The panel says what it stores: the layout as on screen.
        QStringList words;
        for (const QLabel* l : w->dw_saveas->findChildren<QLabel*>())
            words << l->text();
        QVERIFY2(words.contains(QStringLiteral("将当前编辑的数据窗口（包括尚未保存的修改）另存为另一报表。")),
                 qPrintable(words.join(u'|')));
        QVERIFY(!words.join(u'|').contains(QStringLiteral("上一次保存")));
        w->cb_1->click();
        QVERIFY(!w->dw_saveas->isHidden());
        w->reportdw->setText(QStringLiteral("送货单"));
        w->cb_1->click();
        QCOMPARE(fx.shown(), QStringList{"另存为报表名称重复！"});
        w->reportdw->setText(QStringLiteral("送货单(副本)"));
        w->cb_1->click();
        QVERIFY(w->dw_saveas->isHidden());
        QCOMPARE(storedText(QStringLiteral("送货单(副本)")), w->uo_1->doc.textToSave());
        QCOMPARE(tmpltest::value("SELECT BillType FROM T_Bill_Style WHERE ReportDw = '送货单(副本)'"), "1");
        // The next save-as starts with the name typed before.
        w->menu->click(QStringLiteral("m_saveas"));
        QCOMPARE(w->reportdw->text(), QStringLiteral("送货单(副本)"));
        // The export writes the file chosen.
        QTemporaryDir dir;
        fx.dialogs->answerFileSave(dir.filePath("t.srd"));
        w->menu->click(QStringLiteral("m_saveasfile"));
        QCOMPARE(fx.dialogs->fileDialogs().last().title, QStringLiteral("选择文件保存"));
        QCOMPARE(fx.dialogs->fileDialogs().last().fileName, QStringLiteral("送货单20260314.srd"));
        QVERIFY(QFile::exists(dir.filePath("t.srd")));
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // A delivery-note template (no style name) exported by 另存为文件 comes
    // back through 模板选择's Ctrl+double-click and 格式导入, pasted whole;
    // a refused import says why.
    void exportedTemplateImportsBack()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        QTemporaryDir dir;
        fx.dialogs->answerFileSave(dir.filePath("送货单.srd"));
        w->menu->click(QStringLiteral("m_saveasfile"));
        QFile f(dir.filePath("送货单.srd"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString file = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        const QString exported = storedText(QStringLiteral("送货单"));
        QVERIFY(file.endsWith(exported));
        // The template changes after the export.
        w->uo_1->doc.move({"t_title"}, 0, 40, designer::titles::GroupMove);
        w->menu->click(QStringLiteral("m_save"));
        const QString changed = storedText(QStringLiteral("送货单"));
        QVERIFY(changed != exported);
        rt::close(w);
        fx.dialogs->messages().clear();

        QString shownText;
        QStringList results;
        tmpltest::whenModal([&] {
            auto* picker = qobject_cast<w_bill_style*>(rt::Session::instance().findOpenWindow("w_bill_style"));
            QVERIFY(picker);
            picker->show();
            int row = 0;
            for (int r = 1; r <= picker->dw_style->rowCount(); ++r)
                if (picker->dw_style->getItemString(r, QStringLiteral("reportdw")) == u"送货单")
                    row = r;
            QVERIFY(row > 0);
            tmpltest::whenModal([&] {
                auto* d = qobject_cast<w_bill_import*>(rt::Session::instance().findOpenWindow("w_bill_import"));
                QVERIFY(d);
                shownText = d->mle_syntax->text();
                auto ok = [&] {
                    QTest::mouseClick(d->cb_ok, Qt::LeftButton);
                    results << fx.shown().value(0);
                    fx.dialogs->messages().clear();
                };
                auto paste = [&](const QString& text) {
                    QGuiApplication::clipboard()->setText(text);
                    d->mle_syntax->setFocus();
                    QTest::keyClick(d->mle_syntax, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(d->mle_syntax, Qt::Key_V, Qt::ControlModifier);
                };
                paste(QStringLiteral("release 1; table("));
                ok();
                // A file the designer exported counts its first line too.
                paste(bizcore::LayoutFileMarker + QStringLiteral("x.txt\r\nrelease 1; table("));
                ok();
                paste(file);
                ok();
                QVERIFY(tmpltest::run("UPDATE T_Bill_Style SET IID = 901 WHERE IID = 1"));
                ok();
                rt::close(d);
            });
            const QRect cell = picker->dw_style->cellRect(row, QStringLiteral("reportdw"));
            QTest::mouseDClick(picker->dw_style->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
            QCoreApplication::processEvents();
            rt::close(picker);
        });
        rt::openWithParm(QStringLiteral("w_bill_style"), Value(QStringLiteral("1")));
        // The edit holds lines, not their CR LF.
        auto lines = [](QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
        QCOMPARE(shownText, lines(changed));
        QCOMPARE(results.size(), 4);
        // Where the text does not parse, in the user's words.
        QCOMPARE(results.at(0), QStringLiteral("模板导入没有成功！第1行第18列：应为“)”"));
        QCOMPARE(results.at(1), QStringLiteral("模板导入没有成功！第2行第18列：应为“)”"));
        QCOMPARE(results.at(2), QStringLiteral("模板导入成功！"));
        QCOMPARE(results.at(3), QStringLiteral("模板导入没有成功！没有找到要写入的模板。"));
        QCOMPARE(tmpltest::value("SELECT COUNT(*) FROM T_Bill_Style WHERE IID = 1"), QStringLiteral("0"));
        QCOMPARE(bizcore::TemplateStore().layoutById(901).text, lines(exported));
    }

    // 取数 shows the rows; objects cannot be added then; 新增 appends a row;
    // closing there never asks.
    void recordView()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->uo_1->doc.move({"t_title"}, 0, 40, designer::titles::GroupMove);
        fx.dialogs->messages().answer(2);
        w->menu->click(QStringLiteral("m_retrieve"));
        QCOMPARE(w->uo_1->il_design, 0L);
        w->triggerEvent(QStringLiteral("wf_add_object"), {Value(QStringLiteral("text"))});
        QVERIFY(w->uo_1->in.pendingAdd.isEmpty());
        const int rows = w->uo_1->recordView()->rowCount();
        w->menu->click(QStringLiteral("m_add"));
        QCOMPARE(w->uo_1->recordView()->rowCount(), rows + 1);
        w->menu->click(QStringLiteral("m_delete"));
        w->menu->click(QStringLiteral("m_save1")); // the designer has no ue_save: nothing
        fx.dialogs->messages().clear();
        QCOMPARE(rt::close(w), 1);
        QVERIFY(fx.shown().isEmpty());
    }

    void menuFrame()
    {
        const QList<rt::MenuItem> t = m_dwdyntax::table();
        QStringList names;
        for (const rt::MenuItem& i : t)
            names << i.name;
        QCOMPARE(
            names,
            (QStringList{"m_f", "m_file1", "m_record", "m_pop_edit", "m_new1", "m_forecolor", "m_backgroundcolor",
                         "m_allinline", "m_border", "m_alignment", "m_style", "m_font", "m_fontsize", "m_return"}));
        // The older file menu stays off the bar; the file menu shows.
        QVERIFY(!t[0].visible);
        QVERIFY(t[1].visible);
        m_dwdyntax m;
        const int n = int(m.item("m_pop_edit")->items.size());
        QCOMPARE(n, 13);
        m.mf_check_me("m_pop_edit", 3);
        for (int i = 0; i < n; ++i)
            QCOMPARE(m.itemChecked(m.item("m_pop_edit")->items[i].name), i == 2);
        m.mf_check_me("m_pop_edit", 0);
        for (int i = 0; i < n; ++i)
            QVERIFY(!m.itemChecked(m.item("m_pop_edit")->items[i].name));
        QCOMPARE(m.item("m_file1")->items[2].event, QStringLiteral("ue_init"));
        QCOMPARE(m.item("m_record")->items[3].event, QStringLiteral("ue_save"));
        m_dwdyn_pop pop;
        QStringList popNames;
        for (const rt::MenuItem& i : pop.item("m_pop")->items)
            popNames << i.name + u'=' + i.event;
        QCOMPARE(popNames,
                 (QStringList{"m_properties=ue_pop_properties", "m_line1=", "m_cut=ue_pop_cut", "m_copy=ue_pop_copy",
                              "m_delete=ue_pop_delete", "m_paste=ue_pop_paste",
                              "m_line2=", "m_bringtofront=ue_pop_bringtofront", "m_sendtoback=ue_pop_sendtoback",
                              "m_line3=", "m_undo=ue_pop_undo"}));
        QVERIFY(!pop.item("m_line3")->visible);
    }

    // The prompt box: its well's text area as high as the lines the prompt
    // needs, in the middle of the well; an empty prompt hides it.
    void promptBox()
    {
        QWidget holder;
        auto* box = new uo_3d_showpmpt(&holder);
        holder.show();
        QCOMPARE(box->enable_lines(), 3);
        QCOMPARE(box->enable_chars(), 40);
        box->uf_showpmpt(QStringLiteral("第一行\r\n") + QString(41, u'x'));
        QVERIFY(box->isVisibleTo(&holder));
        QCOMPARE(box->promptText(), QStringLiteral("第一行\r\n") + QString(41, u'x'));
        auto* text = box->findChild<QLabel*>(QStringLiteral("mle_pmpt"));
        QVERIFY(text);
        QWidget expected;
        rt::setGeometryUnits(&expected, 41, 20, 1102, 144); // three lines, at most three
        QCOMPARE(text->geometry(), expected.geometry());
        box->uf_showpmpt(QString());
        QVERIFY(!box->isVisibleTo(&holder));
        QVERIFY(box->promptText().isEmpty());
        // The meter takes the one-argument form too: a prompt alone shows it.
        uo_showpmpt_meter meter(&holder);
        meter.uf_showpmpt(QStringLiteral("正在准备保存..."));
        QVERIFY(meter.isVisibleTo(&holder));
        meter.uf_showpmpt(QString());
        QVERIFY(!meter.isVisibleTo(&holder));
    }

    // 返回 closes the designer, not the application; the meter shows the
    // progress and sits in the middle of the window.
    void returnAndMeter()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->uo_process->uf_showpmpt(QStringLiteral("正在保存到数据库..."), 97);
        QVERIFY(w->uo_process->isVisibleTo(w));
        QCOMPARE(w->uo_process->state().barWidth, 1294);
        w->uo_process->uf_showpmpt(QStringLiteral("保存成功."), 0);
        QVERIFY(!w->uo_process->isVisibleTo(w));
        // A client area of 3000 by 2000: the surface 3000 by 1900, the status
        // bar 2998 wide at 1937.
        w->client()->resize(rt::unitsToPixels(3000, rt::Axis::X), rt::unitsToPixels(2000, rt::Axis::Y));
        w->resize(0, 3000, 2000);
        QWidget expected;
        rt::setGeometryUnits(&expected, 0, 0, 3000, 1900);
        QCOMPARE(w->uo_1->geometry(), expected.geometry());
        rt::setGeometryUnits(&expected, 0, 1937, 2998, 60);
        QCOMPARE(w->uo_statusbar->y(), expected.y());
        QCOMPARE(w->uo_statusbar->width(), expected.width());
        w->menu->click(QStringLiteral("m_return"));
        QVERIFY(!w->isLive());
    }
};

QTEST_MAIN(TestWEdit)
#include "test_w_edit.moc"
