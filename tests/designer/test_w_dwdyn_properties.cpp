// The designer's property window, expression builder and delete-group
// dialog driven through the designer window: a text renamed and recoloured,
// a name refused, Apply then Cancel, a column and a group chosen by
// dragging, a computed field made (and not made on Cancel), its expression
// built and checked, a group deleted; saved and reopened unchanged; the
// window's drag mode and uo_dw's row moves; pictures of both windows.

#include "business/templates/template_store.h"
#include "designer/model/properties.h"
#include "designer/surface/uo_report.h"
#include "designer/window/m_dwdyntax.h"
#include "designer/window/uo_dw.h"
#include "designer/window/w_del_group.h"
#include "designer/window/w_dwdyn_properties.h"
#include "designer/window/w_edit.h"
#include "designer/window/w_expression.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/menu.h"
#include "tests/business/templates/templates_fixture.h"

#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

using rt::Value;

namespace {

// Acts on the next window of class W once it is modal; gives up after a few
// seconds so that a window that never comes leaves the test to fail.
template <class W> void whenModal(std::function<void(W*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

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

// Types a value into a cell as a person would (the cell's checks run).
int type(rt::DataWindow* dw, int row, const QString& column, const QString& text)
{
    dw->setRow(row);
    dw->setColumn(column);
    dw->setText(text);
    return dw->acceptText();
}

int rowOf(rt::DataWindow* dw, const QString& column, const QString& value)
{
    for (int r = 1; r <= dw->rowCount(); ++r)
        if (dw->getItemString(r, column) == value)
            return r;
    return 0;
}

// A press on a row of a list starts its drag; the drop lands on target.
void dragRow(uo_dw* from, int row, uo_dw* to)
{
    from->setRow(row);
    from->triggerEvent(QStringLiteral("clicked"),
                       {Value(0), Value(0), Value(row), Value(QStringLiteral("column_name"))});
    QVERIFY(from->isDragging());
    from->dropOn(to, QPoint(5, 5));
    QVERIFY(!from->isDragging());
}

void pressPage(uo_report* s, QPoint page)
{
    QWidget* v = s->page()->viewport();
    const QPoint px = s->page()->viewPoint(page);
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(px), v->mapToGlobal(QPointF(px)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(v, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(px), v->mapToGlobal(QPointF(px)), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(v, &r);
}

QString storedText(const QString& name) { return bizcore::TemplateStore().layoutByName(name).text; }

// A double-click as the window system delivers it: press, release, the
// double-click in place of the second press, release.
void doubleClickPage(uo_report* s, QPoint page, Qt::KeyboardModifiers mods)
{
    QWidget* v = s->page()->viewport();
    const QPointF px(s->page()->viewPoint(page));
    const QPointF g = v->mapToGlobal(px);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, px, g, Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), mods);
        QCoreApplication::sendEvent(v, &e);
    }
}

void shot(QWidget* w, const QString& file)
{
    const QString target = qEnvironmentVariable("TARVO_SCREENS_DIR");
    w->grab().save((target.isEmpty() ? QDir::tempPath() : target) + u'/' + file);
}

} // namespace

class TestWDwdynProperties : public QObject {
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

    // A text renamed and recoloured in one OK; a bad name first refused.
    void renameAndRecolour()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        uo_report* s = w->uo_1;
        // Pressed on the page, then 属性... of the menu.
        pressPage(s, designer::designShape(s->doc.bands(), *s->doc.layout().object(u"t_title")).box.center());
        QCOMPARE(s->doc.selection(), QStringList{"t_title"});
        bool seen = false;
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            seen = true;
            QCOMPARE(p->title(), QStringLiteral("属性设置窗<t_title>"));
            QCOMPARE(p->dw_1->dataObject(), QStringLiteral("d_dwdyn_text_1"));
            QVERIFY(p->tab_1->isTabVisible(0) && p->tab_1->isTabVisible(5) && !p->tab_1->isTabVisible(3));
            QCOMPARE(p->dw_1->getItemString(1, QStringLiteral("name")), QStringLiteral("t_title"));
            // A name with a blank is refused and holds OK back.
            type(p->dw_1, 1, QStringLiteral("name"), QStringLiteral("t new"));
            QVERIFY(fx.shown().contains(designer::NameCharsText));
            QCOMPARE(p->dw_1->getItemString(1, QStringLiteral("name")), QStringLiteral("t_title"));
            QVERIFY(!p->ib_allowclose);
            QCOMPARE(type(p->dw_1, 1, QStringLiteral("name"), QStringLiteral("t_caption2")), 1);
            QVERIFY(p->ib_allowclose);
            QCOMPARE(type(p->dw_1, 1, QStringLiteral("text"), QStringLiteral("O'Brien \"送货\" ~单")), 1);
            const int colour = rowOf(p->dw_6, QStringLiteral("obj_properties"), QStringLiteral("background.color"));
            QVERIFY(colour > 0);
            QCOMPARE(type(p->dw_6, colour, QStringLiteral("obj_value"), QStringLiteral("65535")), 1);
            shot(p, QStringLiteral("w_dwdyn_properties.png"));
            p->cb_1->click();
        });
        w->menu->click(QStringLiteral("m_"));
        QVERIFY(seen);
        QVERIFY(!s->doc.layout().object(u"t_title"));
        QCOMPARE(s->doc.layout().describe(QStringLiteral("t_caption2.text")), QStringLiteral("O'Brien \"送货\" ~单"));
        QCOMPARE(s->doc.layout().describe(QStringLiteral("t_caption2.background.color")), QStringLiteral("65535"));
        QCOMPARE(s->doc.selection(), QStringList{"t_caption2"});
        // Saved and opened again: the same.
        fx.dialogs->messages().clear();
        w->menu->click(QStringLiteral("m_save"));
        QCOMPARE(fx.shown(), QStringList{"保存报表成功！"});
        const QString saved = storedText(QStringLiteral("送货单"));
        QCOMPARE(rt::close(w), 1);
        w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        QCOMPARE(w->uo_1->doc.layout().describe(QStringLiteral("t_caption2.text")),
                 QStringLiteral("O'Brien \"送货\" ~单"));
        QCOMPARE(w->uo_1->doc.textToSave(), saved);
        rt::close(w);
    }

    // The expression page's own checks: a double click on a yes/no row says
    // whether it is right and corrects it; leaving a row whose text the
    // layout refuses keeps the focus there until the text is mended.
    void expressionPageChecks()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        uo_report* s = w->uo_1;
        QString column;
        for (const rt::LayoutObject& o : s->doc.layout().objects())
            if (o.kind == u"column" && column.isEmpty())
                column = o.name();
        QVERIFY(!column.isEmpty());
        bool seen = false;
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            seen = true;
            p->show();
            p->tab_1->setCurrentIndex(5);
            QCoreApplication::processEvents();
            rt::DataWindow* dw = p->dw_6;
            const int scroll = rowOf(dw, QStringLiteral("obj_properties"), QStringLiteral("edit.AutoHScroll"));
            QVERIFY(scroll > 0);
            auto doubleClick = [&](int row) {
                dw->scrollToRow(row);
                QTest::mouseDClick(dw->viewport(), Qt::LeftButton, {},
                                   dw->cellRect(row, QStringLiteral("obj_properties")).center());
            };
            fx.dialogs->messages().clear();
            type(dw, scroll, QStringLiteral("obj_value"), QStringLiteral("YES"));
            doubleClick(scroll);
            QCOMPARE(fx.shown(), QStringList{"检验正确。"});
            QCOMPARE(dw->getItemString(scroll, QStringLiteral("obj_value")), QStringLiteral("YES"));
            type(dw, scroll, QStringLiteral("obj_value"), QStringLiteral("1"));
            doubleClick(scroll);
            QCOMPARE(fx.shown().last(), QStringLiteral("检验不正确，应为yes或no。"));
            QCOMPARE(dw->getItemString(scroll, QStringLiteral("obj_value")), QStringLiteral("no"));
            // A refused x stays current when the arrow leaves it.
            const int x = rowOf(dw, QStringLiteral("obj_properties"), QStringLiteral("x"));
            QVERIFY(x > 0 && x < dw->rowCount());
            type(dw, x, QStringLiteral("obj_value"), QStringLiteral("abc"));
            fx.dialogs->messages().clear();
            QTest::keyClick(dw, Qt::Key_Down);
            QCOMPARE(fx.shown(), QStringList{designer::BadExpressionText});
            QCOMPARE(dw->getRow(), x);
            type(dw, x, QStringLiteral("obj_value"), QStringLiteral("120"));
            fx.dialogs->messages().clear();
            QTest::keyClick(dw, Qt::Key_Down);
            QVERIFY(fx.shown().isEmpty());
            QCOMPARE(dw->getRow(), x + 1);
            // The check tried the text on the window's copy only.
            QVERIFY(s->doc.layout().describe(column + QStringLiteral(".x")) != u"120");
            p->cb_2->click();
        });
        s->doubleclicked(QPoint(), column);
        QVERIFY(seen);
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // A double-click opens the properties of what the presses left: the
    // object pressed, or a band's bar; an object added to the selection with
    // Ctrl leaves none, so nothing opens for it.
    void doubleClickOpensForWhatWasPressed()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        uo_report* s = w->uo_1;
        w->show();
        QCoreApplication::processEvents();
        const QPoint title = designer::designShape(s->doc.bands(), *s->doc.layout().object(u"t_title")).box.center();
        QStringList opened;
        auto watch = [&] {
            whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
                opened << p->is_mouse;
                p->cb_2->click();
            });
        };
        watch();
        doubleClickPage(s, title, Qt::NoModifier);
        QTRY_COMPARE(opened, QStringList{"t_title"});

        s->doc.clearSelection();
        watch();
        doubleClickPage(s, title, Qt::ControlModifier);
        QTest::qWait(200);
        QCOMPARE(opened, QStringList{"t_title"});

        // The watch set for the Ctrl case, still waiting, takes this one.
        const designer::BandRecord bar = s->doc.bands().first();
        doubleClickPage(s, QPoint(200, bar.bbpos + 30), Qt::NoModifier);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QStringLiteral("rbutton_") + bar.bname);
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // The column lists' form: 已选 is no stop of the tab order, 标识 and
    // 列名 are, in that order; 中文列名 follows the names.
    void columnListForm()
    {
        rt::DataStore ds;
        QVERIFY(ds.setDataObject(QStringLiteral("d_selectcolumns")) > 0);
        const QList<std::pair<const char*, const char*>> want{
            {"indw_flag.tabsequence", "0"},  {"id.tabsequence", "10"}, {"column_name.tabsequence", "20"},
            {"col_cname.tabsequence", "30"}, {"t_1.text", "中文列名"}, {"indw_flag_t.text", "已选"},
            {"col_cname.protect", "1"},
        };
        for (const auto& [request, value] : want)
            QCOMPARE(ds.describe(QString::fromUtf8(request)), QString::fromUtf8(value));
        QVERIFY(ds.describe(QStringLiteral("t_1.x")).toInt() >= ds.describe(QStringLiteral("column_name_t.x")).toInt()
                    + ds.describe(QStringLiteral("column_name_t.width")).toInt());
    }

    // Apply changes the design at once; Cancel after it keeps what it did
    // and hands back nothing more.
    void applyThenCancel()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        uo_report* s = w->uo_1;
        const QString before = s->doc.layout().describe(QStringLiteral("t_title.x"));
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            const int x = rowOf(p->dw_6, QStringLiteral("obj_properties"), QStringLiteral("x"));
            QCOMPARE(type(p->dw_6, x, QStringLiteral("obj_value"), QStringLiteral("777")), 1);
            p->cb_3->click();
            QCOMPARE(s->doc.layout().describe(QStringLiteral("t_title.x")), QStringLiteral("777"));
            const int y = rowOf(p->dw_6, QStringLiteral("obj_properties"), QStringLiteral("y"));
            QCOMPARE(type(p->dw_6, y, QStringLiteral("obj_value"), QStringLiteral("5")), 1);
            p->cb_2->click();
        });
        s->doubleclicked(QPoint(), QStringLiteral("t_title"));
        QCOMPARE(s->doc.layout().describe(QStringLiteral("t_title.x")), QStringLiteral("777"));
        QVERIFY(s->doc.layout().describe(QStringLiteral("t_title.y")) != u"5");
        QVERIFY(before != u"777");
        // A bad value is caught when OK is pressed, the row with the focus too.
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            const int x = rowOf(p->dw_6, QStringLiteral("obj_properties"), QStringLiteral("x"));
            p->dw_6->setRow(x);
            p->dw_6->setColumn(QStringLiteral("obj_value"));
            p->dw_6->setText(QStringLiteral("abc"));
            fx.dialogs->messages().clear();
            p->cb_1->click();
            QCOMPARE(fx.shown(), QStringList{designer::BadExpressionText});
            QVERIFY(p->isLive());
            p->QWidget::close(); // the close box: nothing
        });
        s->doubleclicked(QPoint(), QStringLiteral("t_title"));
        QCOMPARE(s->doc.layout().describe(QStringLiteral("t_title.x")), QStringLiteral("777"));
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // 数据列 and a press: the chooser; a column dragged across is made
    // there. 增加分组: a level by the column dragged; 删除分组: it goes.
    void columnAndGroupByMenuAndMouse()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        w->resizeUnits(4000, 2600);
        w->show();
        QCoreApplication::processEvents();
        uo_report* s = w->uo_1;
        const int detail = designer::bandIndex(s->doc.bands(), QStringLiteral("detail"));
        const QPoint at(200, s->doc.bands()[detail].top + 10);
        QString unit;
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            QCOMPARE(p->title(), QStringLiteral("属性设置窗<sz__addcolumn>"));
            QCOMPARE(p->tab_1->currentIndex(), 3);
            QCOMPARE(p->tab_1->tabText(3), QStringLiteral("选择创建数据列"));
            p->tab_1->setCurrentIndex(0); // it stays on the columns
            QCOMPARE(p->tab_1->currentIndex(), 3);
            const int r = rowOf(p->dw_10, QStringLiteral("column_name"), QStringLiteral("unit"));
            QVERIFY(r > 0);
            unit = p->dw_10->getItemString(r, QStringLiteral("column_name"));
            dragRow(p->dw_10, r, p->dw_4);
            dragRow(p->dw_10, r, p->dw_4); // once only
            QCOMPARE(p->dw_4->rowCount(), 1);
            dragRow(p->dw_4, 1, p->dw_10); // the last chosen column stays
            QCOMPARE(p->dw_4->rowCount(), 1);
            p->cb_3->click(); // Apply chooses nothing
            p->cb_1->click();
        });
        w->menu->click(QStringLiteral("m_column"));
        QCOMPARE(s->in.pendingAdd, QStringLiteral("column"));
        pressPage(s, at);
        QVERIFY(s->in.pendingAdd.isEmpty());
        QCOMPARE(s->doc.selection().size(), 1);
        const QString made = s->doc.selection().first();
        QVERIFY(made.startsWith(unit));
        // 300 right of the press (a pixel is some 4.6 units across).
        QVERIFY(qAbs(s->doc.layout().describe(made + QStringLiteral(".x")).toInt() - 500) <= 4);
        QCOMPARE(s->doc.layout().describe(made + QStringLiteral(".band")), QStringLiteral("detail"));
        QCOMPARE(s->doc.lastUndoAction(), QStringLiteral("创建数据列对象") + made);

        const int groups = int(s->doc.layout().groups().size());
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            dragRow(p->dw_10, rowOf(p->dw_10, QStringLiteral("column_name"), QStringLiteral("unit")), p->dw_4);
            p->cb_1->click();
        });
        w->menu->click(QStringLiteral("m_groupband"));
        pressPage(s, at);
        QCOMPARE(int(s->doc.layout().groups().size()), groups + 1);
        const rt::LayoutGroup* g = s->doc.layout().group(groups + 1);
        QVERIFY(g);
        QCOMPARE(g->by, QStringList{unit});
        QCOMPARE(g->attrs.value(u"header.color"), QStringLiteral("536870912"));

        // The group header's bar: its sort from the sort page.
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            QCOMPARE(p->dw_1->dataObject(), QStringLiteral("d_color"));
            QVERIFY(p->tab_1->isTabVisible(3) && p->tab_1->isTabVisible(4));
            QCOMPARE(p->dw_4->rowCount(), 1);
            // The sort list's check box is a stop of the tab order, headed 升序.
            QCOMPARE(p->dw_5->describe(QStringLiteral("indw_flag.tabsequence")), QStringLiteral("5"));
            QCOMPARE(p->dw_5->describe(QStringLiteral("indw_flag_t.text")), QStringLiteral("升序"));
            QCOMPARE(p->dw_4->describe(QStringLiteral("indw_flag.tabsequence")), QStringLiteral("0"));
            // The group's only column stays when dragged out; the sort list empties.
            dragRow(p->dw_4, 1, p->dw_10);
            QCOMPARE(p->dw_4->rowCount(), 1);
            QCOMPARE(p->dw_4->getItemString(1, QStringLiteral("column_name")), unit);
            dragRow(p->dw_11, rowOf(p->dw_11, QStringLiteral("column_name"), unit), p->dw_5);
            QCOMPARE(p->dw_5->rowCount(), 1);
            dragRow(p->dw_5, 1, p->dw_11);
            QCOMPARE(p->dw_5->rowCount(), 0);
            dragRow(p->dw_11, rowOf(p->dw_11, QStringLiteral("column_name"), unit), p->dw_5);
            QCOMPARE(p->dw_5->getItemNumber(1, QStringLiteral("indw_flag")), 1.0);
            p->cb_1->click();
        });
        s->doubleclicked(QPoint(), QStringLiteral("rbutton_sz__bandheader_%1").arg(groups + 1));
        QCOMPARE(s->doc.layout().group(groups + 1)->attrs.value(u"sort"), unit + QStringLiteral(" A"));

        // The delete dialog lists the levels; Cancel deletes nothing.
        whenModal<w_del_group>([&](w_del_group* d) {
            QCOMPARE(d->dw_1->rowCount(), groups + 1);
            d->cb_2->click();
        });
        w->menu->click(QStringLiteral("m_deletegroup"));
        pressPage(s, at);
        QCOMPARE(int(s->doc.layout().groups().size()), groups + 1);
        whenModal<w_del_group>([&](w_del_group* d) {
            d->dw_1->setRow(groups + 1);
            d->cb_1->click();
        });
        w->menu->click(QStringLiteral("m_deletegroup"));
        pressPage(s, at);
        QCOMPARE(int(s->doc.layout().groups().size()), groups);
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // 计算列: made only when OK gives it an expression, built in the
    // builder; Cancel leaves nothing and no undo entry.
    void computedField()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        uo_report* s = w->uo_1;
        const QString start = s->doc.layout().syntax();
        const qsizetype undo = s->doc.undoRecord().size();
        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            QCOMPARE(p->dw_1->dataObject(), QStringLiteral("d_dwdyn_compute_1"));
            p->cb_2->click();
        });
        w->menu->click(QStringLiteral("m_compute"));
        pressPage(s, QPoint(100, 40));
        QCOMPARE(s->doc.layout().syntax(), start);
        QCOMPARE(s->doc.undoRecord().size(), undo);

        whenModal<w_dwdyn_properties>([&](w_dwdyn_properties* p) {
            // A double quote typed becomes an apostrophe.
            type(p->dw_1, 1, QStringLiteral("expression"), QStringLiteral("\"x\""));
            QCOMPARE(p->dw_1->getItemString(1, QStringLiteral("expression")), QStringLiteral("'x'"));
            whenModal<w_expression>([&](w_expression* e) {
                QCOMPARE(e->mle_1->text(), QStringLiteral("'x'"));
                QCOMPARE(e->dw_2->rowCount(), 41);
                QVERIFY(e->dw_1->rowCount() > 0);
                e->cb_4->click();
                e->dw_2_clicked(rowOf(e->dw_2, QStringLiteral("f_name"), QStringLiteral("ABS(x)")));
                QCOMPARE(e->mle_1->selectedText(), QStringLiteral("x"));
                e->mle_1->setText(QStringLiteral("f_store(1)"));
                fx.dialogs->messages().clear();
                e->cb_3->click(); // a function that writes is refused
                QCOMPARE(fx.shown(), QStringList{designer::BadExpressionText});
                e->mle_1->setText(QStringLiteral("f_sys_chineseamount(12.5) + ' '"));
                e->cb_1->click();
                QVERIFY(e->mle_1->text().startsWith(u"f_sys")); // checked and closed
            });
            p->dw_1_clicked(QStringLiteral("cb_expression_edit"));
            QCOMPARE(p->dw_1->getItemString(1, QStringLiteral("expression")),
                     QStringLiteral("f_sys_chineseamount(12.5) + ' '"));
            whenModal<w_expression>([&](w_expression* e) {
                shot(e, QStringLiteral("w_expression.png"));
                e->QWidget::close(); // the close box cancels
            });
            p->dw_1_clicked(QStringLiteral("cb_expression_edit"));
            QCOMPARE(p->dw_1->getItemString(1, QStringLiteral("expression")),
                     QStringLiteral("f_sys_chineseamount(12.5) + ' '"));
            fx.dialogs->messages().clear();
            p->dw_1_clicked(QStringLiteral("cb_expression_verify"));
            QCOMPARE(fx.shown(), QStringList{designer::ExpressionOkText});
            p->cb_1->click();
        });
        w->menu->click(QStringLiteral("m_compute"));
        pressPage(s, QPoint(100, 40));
        QCOMPARE(s->doc.undoRecord().size(), undo + 1);
        QVERIFY(s->doc.lastUndoAction().startsWith(QStringLiteral("创建计算列对象compute_")));
        const QString name = s->doc.selection().value(0);
        QCOMPARE(s->doc.layout().describe(name + QStringLiteral(".expression")),
                 QStringLiteral("f_sys_chineseamount(12.5) + ' '"));
        w->menu->click(QStringLiteral("m_pop_undo"));
        QCOMPARE(s->doc.layout().syntax(), start);
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // The create group: nineteen items, each arming the page with its kind.
    void createItems()
    {
        const rt::MenuItem* g = nullptr;
        const QList<rt::MenuItem> t = m_dwdyntax::table();
        for (const rt::MenuItem& i : t)
            if (i.name == u"m_new1")
                g = &i;
        QVERIFY(g && g->visible);
        QStringList kinds;
        for (const rt::MenuItem& i : g->items)
            kinds << i.name + u'=' + i.event.section(u'|', 1);
        QCOMPARE(kinds,
                 (QStringList{"m_button=button", "m_text=text", "m_graph=bitmap", "m_group=groupbox", "m_lineh=lineh",
                              "m_linev=linev", "m_linex=linex", "m_oval=ellipse", "m_rect=rectangle",
                              "m_round=roundrectangle", "m_column=column", "m_compute=compute", "m_average=avg",
                              "m_count=count", "m_sum=sum", "m_date=date", "m_groupband=groupband",
                              "m_deletegroup=deletegroupband", "m_page=page"}));
        QCOMPARE(g->items[4].toolbarText, QStringLiteral("直线"));
        QVERIFY(g->items[5].toolbarText.isEmpty());
        QCOMPARE(g->items[16].toolbarText, QStringLiteral("增加分组"));
        // Two choices before a press: the second is placed, once.
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        const qsizetype n = w->uo_1->doc.layout().objects().size();
        w->menu->click(QStringLiteral("m_text"));
        w->menu->click(QStringLiteral("m_rect"));
        pressPage(w->uo_1, QPoint(100, 40));
        pressPage(w->uo_1, QPoint(100, 40));
        QCOMPARE(w->uo_1->doc.layout().objects().size(), n + 1);
        QCOMPARE(w->uo_1->doc.layout().objects().last().kind, QStringLiteral("rectangle"));
        fx.dialogs->messages().answer(2);
        rt::close(w);
    }

    // The grid's drag: rows moved within a list that allows it; a drop from
    // elsewhere or inside the dragged span moves nothing.
    void dragMode()
    {
        uo_dw a, b;
        a.setObjectName(QStringLiteral("a"));
        a.setDataObject(QStringLiteral("d_selectcolumns"));
        b.setDataObject(QStringLiteral("d_selectcolumns"));
        for (int i = 1; i <= 9; ++i) {
            const int r = a.insertRow(0);
            a.setItem(r, QStringLiteral("id"), Value(i));
        }
        auto ids = [&] {
            QList<int> out;
            for (int r = 1; r <= a.rowCount(); ++r)
                out << int(a.getItemNumber(r, QStringLiteral("id")));
            return out;
        };
        QString seenSource;
        int seenRow = 0;
        b.onDrop = [&](rt::DataWindow* source, int row) {
            seenSource = source ? source->objectName() : QString();
            seenRow = row;
        };
        a.drag_enabled = true;
        a.triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(7), Value(QString())});
        a.dropOn(&a, a.cellRect(3, QStringLiteral("id")).center());
        QCOMPARE(ids(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})); // change_rows off
        a.change_rows = true;
        a.triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(7), Value(QString())});
        a.dropOn(&a, a.cellRect(3, QStringLiteral("id")).center());
        QCOMPARE(ids(), (QList<int>{1, 2, 7, 3, 4, 5, 6, 8, 9}));
        a.triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(3), Value(QString())});
        a.dropOn(&a, a.cellRect(8, QStringLiteral("id")).center());
        QCOMPARE(ids(), (QList<int>{1, 2, 3, 4, 5, 6, 8, 7, 9}));
        // Onto another grid: its handler hears the source; nothing moves here.
        a.triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(1), Value(QString())});
        a.dropOn(&b, QPoint(2, 2));
        QCOMPARE(seenSource, QStringLiteral("a"));
        QCOMPARE(ids(), (QList<int>{1, 2, 3, 4, 5, 6, 8, 7, 9}));
        QVERIFY(!rt::DataWindow::draggedObject());
    }

    // The grid's selection by mouse and keys, as a person gives them: the
    // modifiers go down before the press.
    void selectionModes()
    {
        uo_dw a;
        a.setDataObject(QStringLiteral("d_selectcolumns"));
        for (int i = 1; i <= 9; ++i)
            a.setItem(a.insertRow(0), QStringLiteral("id"), Value(i));
        a.resize(400, 600);
        a.show();
        QCoreApplication::processEvents();
        rt::releaseAllKeys();
        auto selected = [&] {
            QList<int> out;
            for (int r = a.getSelectedRow(0); r > 0; r = a.getSelectedRow(r))
                out << r;
            return out;
        };
        auto hold = [&](Qt::Key k, bool down) {
            if (down)
                QTest::keyPress(&a, k);
            else
                QTest::keyRelease(&a, k);
        };
        auto at = [&](int row) { return a.cellRect(row, QStringLiteral("id")).center(); };
        QWidget* v = a.viewport();

        // Multi mode.
        a.highlight_row = a.highlight_rows = true;
        QTest::mouseClick(v, Qt::LeftButton, {}, at(3));
        QCOMPARE(selected(), (QList<int>{3}));
        QCOMPARE(a.getRow(), 3);
        hold(Qt::Key_Shift, true);
        QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, at(6));
        hold(Qt::Key_Shift, false);
        QCOMPARE(selected(), (QList<int>{3, 4, 5, 6}));
        QCOMPARE(a.il_lastclickedrow, 3);
        hold(Qt::Key_Control, true);
        QTest::mouseClick(v, Qt::LeftButton, Qt::ControlModifier, at(8));
        QCOMPARE(selected(), (QList<int>{3, 4, 5, 6, 8}));
        // Ctrl on a selected row: it stays until the release.
        QTest::mousePress(v, Qt::LeftButton, Qt::ControlModifier, at(4));
        QVERIFY(a.isSelected(4));
        QTest::mouseRelease(v, Qt::LeftButton, Qt::ControlModifier, at(4));
        hold(Qt::Key_Control, false);
        QCOMPARE(selected(), (QList<int>{3, 5, 6, 8}));
        QCOMPARE(a.il_lastclickedrow, 0);
        // A press on a selected row drags them all; the release keeps it alone.
        a.drag_enabled = true;
        QTest::mousePress(v, Qt::LeftButton, {}, at(5));
        QCOMPARE(a.drag_row, (QList<int>{3, 5, 6, 8}));
        QTest::mouseRelease(v, Qt::LeftButton, {}, at(5));
        a.drag_enabled = false;
        QCOMPARE(selected(), (QList<int>{5}));
        // Keys: a plain arrow moves the selection; Shift+arrows extend it.
        QTest::keyClick(&a, Qt::Key_Down);
        QCOMPARE(a.getRow(), 6);
        QCOMPARE(selected(), (QList<int>{6}));
        hold(Qt::Key_Shift, true);
        QTest::keyClick(&a, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&a, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(a.getRow(), 8);
        QCOMPARE(selected(), (QList<int>{6, 7, 8}));
        QTest::keyClick(&a, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(selected(), (QList<int>{6, 7}));
        hold(Qt::Key_Shift, false);
        a.setRow(1);
        hold(Qt::Key_Shift, true);
        QTest::keyClick(&a, Qt::Key_Up, Qt::ShiftModifier);
        hold(Qt::Key_Shift, false);
        QCOMPARE(a.getRow(), 1);

        // Single mode: the current row alone; a retrieve's end keeps one.
        a.highlight_rows = false;
        a.setRow(4);
        QCOMPARE(selected(), (QList<int>{4}));
        QTest::mouseClick(v, Qt::LeftButton, {}, at(7));
        QCOMPARE(selected(), (QList<int>{7}));
        a.selectRow(0, false);
        a.setRow(2);
        a.selectRow(0, false);
        a.triggerEvent(QStringLiteral("retrieveend"), {Value(9)});
        QCOMPARE(selected(), (QList<int>{2}));
        QCOMPARE(a.il_lastclickedrow, 2);
        // Without the highlight the grid selects nothing of its own.
        a.highlight_row = false;
        a.selectRow(0, false);
        QTest::mouseClick(v, Qt::LeftButton, {}, at(5));
        QVERIFY(selected().isEmpty());
    }
};

QTEST_MAIN(TestWDwdynProperties)
#include "test_w_dwdyn_properties.moc"
