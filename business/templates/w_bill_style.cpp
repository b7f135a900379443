/*
 * Lets the user pick a print template of one kind and hands its iid back through the message.
 * ii_styleid carries the result: 0 from opening on and after a cancel, the row's iid after OK or a
 * stored default change; close puts it into the message. The buttons and the import work on the
 * grid's current row. Ctrl with a double-click reaches the import by two ways, the grid's own
 * event and an event filter on the whole application for the cell editors.
 */
#include "business/templates/w_bill_style.h"

#include "business/templates/template_store.h"
#include "business/templates/w_bill_import.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/shop_scope.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

w_bill_style::w_bill_style()
{
    setTitle(QStringLiteral("模板选择"));
    resizeUnits(2697, 1520);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        frame::backgroundRow(2697, 1520),
        // Two lines beside the buttons.
        {Text, "st_msg", "如果系统中没有适合您使用的样式，公司可免费为您量身订做样式！", 37, 1280, 1490, 160, 0,
         WordWrap, 10},
        {Grid, "dw_style", "dw_bill_style", 37, 32, 2615, 1220},
        // The sales statement layout, held and never retrieved or shown.
        {Grid, "dw_1", "dw_print_tmp", 0, 0, 0, 0, 0, Hidden},
        {Button, "cb_default", "设为默认样式", 1545, 1288, 402, 112, 0, KeepFont},
        {Button, "cb_ok", "确认(&O)", 1966, 1288, 329, 112, 0, KeepFont},
        {Button, "cb_cancel", "取消(&C)", 2322, 1288, 329, 112, 0, KeepFont},
    };
    rt::ControlSet(this, client(), controls)
        .bind("dw_bg", dw_bg)
        .bind("st_msg", st_msg)
        .bind("dw_style", dw_style)
        .bind("dw_1", dw_1)
        .bind("cb_default", cb_default)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    cb_default->onClicked = [this] { cb_default_clicked(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
    frame::useListGridRules(*dw_style);
    // A click highlights the row and no other, so that the user sees which one the buttons will
    // take.
    dw_style->on(QStringLiteral("clicked"),
                 [this](int, int, int row, const QString&) { frame::highlightOnly(*dw_style, row); });
    dw_style->on(QStringLiteral("doubleclicked"),
                 [this](int, int, int row, const QString&) { dw_style_doubleclicked(row); });
    // The cell editor is made and remade by the grid: its events are watched
    // where they all pass, for as long as the picker lives.
    qApp->installEventFilter(this);
}

// Sees the events of every widget in the application, so the event type is tested first and
// everything not handled here goes on to the base class.
bool w_bill_style::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && dw_style) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Cell editors are descendants of the viewport. Widgets elsewhere fail the ancestor test,
        // even while this dialog is open.
        QWidget* grid = dw_style->viewport();
        // The grid's own area raises its double-click itself.
        if (widget && widget != grid && grid->isAncestorOf(widget)
            && (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openImport();
            // True ends the event here: the editor does not act on the double-click as well.
            return true;
        }
    }
    return rt::ResponseWindow::eventFilter(watched, event);
}

namespace {
// A null or empty parameter means kind "1". openingReads and open both ask here, so they read the
// same kind.
QString billTypeOf(const rt::Value& parm)
{
    return parm.isNull() || parm.toString().isEmpty() ? QStringLiteral("1") : parm.toString();
}
} // namespace

void w_bill_style::openingReads(rt::ReadAhead& ahead)
{
    // The kind's templates as open retrieves them, confined as there.
    rt::DataStore& ds = dw_style->dataStore();
    // Confining changes the data store's select. The plain select and its parameters are kept and
    // put back at the end, because open confines the same store itself and must start from the
    // unconfined text.
    const QString sql = ds.getSQLSelect();
    const QList<rt::Value> params = ds.selectParams();
    dw_style->setTransObject(rt::sqlca());
    if (brix::shopScope().confine(ds))
        ds.readAhead(ahead, {rt::Value(billTypeOf(rt::message().stringParm))});
    ds.setSQLSelect(sql, params);
}

void w_bill_style::open()
{
    // A window closed without a choice hands back 0.
    ii_styleid = 0;
    st_msg->setText(f_lang(st_msg->text()));
    cb_default->setText(f_lang(cb_default->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    const rt::Value parm = rt::message().stringParm;
    is_billtype = billTypeOf(parm);

    dw_style->setTransObject(rt::sqlca());
    // A shop picks among its own templates, as its prints read them.
    brix::shopScope().confine(dw_style->dataStore());
    dw_style->retrieve(rt::Value(is_billtype));
    // Rows count from 1, and a result of 0 or less means that no row is marked as default.
    const int found = dw_style->find(QStringLiteral("isdefault = '1'"), 1, dw_style->rowCount());
    if (found > 0) {
        dw_style->setRow(found);
        dw_style->scrollToRow(found);
        frame::highlightOnly(*dw_style, found);
    } else {
        // Without a default the row that the retrieve left current is highlighted, so that
        // highlight and current row agree.
        frame::highlightOnly(*dw_style, dw_style->getRow());
    }
}

void w_bill_style::cb_ok_clicked()
{
    const int row = dw_style->getRow();
    if (row <= 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择样式后再确定！"));
        return;
    }
    // Set before the close, which reads it.
    ii_styleid = int(dw_style->getItem(row, QStringLiteral("iid")).toLong());
    rt::close(this);
}

void w_bill_style::cb_cancel_clicked()
{
    // Also withdraws the iid left by an earlier default change: that default stays stored, but the
    // caller gets no template.
    ii_styleid = 0;
    rt::close(this);
}

// Makes the current row the default of its kind and leaves the dialog open, so the user may still
// pick another row.
void w_bill_style::cb_default_clicked()
{
    const int row = dw_style->getRow();
    if (row <= 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择样式后再设置默认！"));
        return;
    }
    const int iid = int(dw_style->getItem(row, QStringLiteral("iid")).toLong());
    // The result becomes this template only once its default change is
    // stored; a failed change keeps the old default and the old result.
    bizcore::TemplateStore store;
    if (!store.setDefault(iid, is_billtype)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存没有成功，可能是数据库正忙！"));
        return;
    }
    // From here on closing the window without OK or cancel also hands back this template.
    ii_styleid = iid;
    dw_style->setRedraw(false);
    // Read again so that the grid shows the default marks as stored; the selection is then
    // restored by row number.
    dw_style->retrieve(rt::Value(is_billtype));
    // The list may have become shorter: with row 4 selected and 3 rows read back, the selection
    // stays as the retrieve left it.
    if (row <= dw_style->rowCount()) {
        dw_style->setRow(row);
        frame::highlightOnly(*dw_style, row);
    }
    dw_style->setRedraw(true);
}

// The row argument is not used; openImport takes the grid's current row.
void w_bill_style::dw_style_doubleclicked(int)
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        openImport();
}

// Names the template to the import in one of two ways: by its style name, or by its iid when that
// name is null or blank.
void w_bill_style::openImport()
{
    const int row = dw_style->getRow();
    if (row <= 0)
        return;
    const rt::Value style = dw_style->getItem(row, QStringLiteral("stylename"));
    const QString name = style.isNull() ? QString() : style.toString().trimmed();
    // The name was trimmed above, so one made of blanks alone goes on to the key.
    if (!name.isEmpty()) {
        brix::openByNameOrSay(QStringLiteral("w_bill_import"), rt::Value(name));
        return;
    }
    // Without a style name (the delivery notes' templates) the row is its key.
    if (brix::windowClassOrSay(QStringLiteral("w_bill_import")))
        rt::openWithObject(QStringLiteral("w_bill_import"),
                           w_bill_import::ByKey{int(dw_style->getItem(row, QStringLiteral("iid")).toLong())});
}

void w_bill_style::close()
{
    // Cleared first, so that nothing an earlier window left behind travels with the result;
    // clearing afterwards would wipe the result itself.
    rt::message().clear();
    rt::message().setParm(rt::Value(ii_styleid));
}
