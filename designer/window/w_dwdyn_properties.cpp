/*
 * Shows the properties of one named thing in a working copy of a document and turns the user's
 * edits into a PropertyChange, or into a list of chosen columns. open() takes the request,
 * ue_postopen() fills the pages from propertySetup, and markUnchanged() records the values
 * collect() later compares with. OK only hands the change back in m_outcome, while Apply writes it
 * to the opener's document and then takes new starting values. Grid rows count from 1 but
 * setup.rows and m_rowInitial from 0, so the code shifts by one between them.
 */
#include "designer/window/w_dwdyn_properties.h"

#include "designer/window/uo_dw.h"
#include "designer/window/w_expression.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controltable.h"

#include <QFile>
#include <QTabWidget>

namespace {

const QString kTitle = QStringLiteral("系统提示");

QString quoteText(rt::Quote q)
{
    return q == rt::Quote::Single ? QStringLiteral("'") : (q == rt::Quote::Double ? QStringLiteral("\"") : QString());
}

// With flagFromRow set, a column whose onLayout is false gets 0 in indw_flag; otherwise the cell
// keeps what the new row came with. listRows() reads the same cell back into onLayout.
void addColumnRow(rt::DataWindow* dw, const designer::ColumnRow& c, bool flagFromRow)
{
    const int row = dw->insertRow(0);
    dw->setItem(row, QStringLiteral("id"), rt::Value(c.id));
    dw->setItem(row, QStringLiteral("column_name"), rt::Value(c.name));
    if (flagFromRow && !c.onLayout)
        dw->setItem(row, QStringLiteral("indw_flag"), rt::Value(0));
}

} // namespace

w_dwdyn_properties::w_dwdyn_properties()
{
    setTitle(QStringLiteral("属性设置窗"));
    moveUnits(823, 360);
    resizeUnits(1445, 1616);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Button, "cb_4", "帮助", 1111, 1376, 247, 96, 0, 0, 9, "Arial"},
        {Button, "cb_3", "应用", 754, 1376, 247, 96, 0, 0, 9, "Arial"},
        {Button, "cb_2", "放弃", 402, 1376, 247, 96, 0, 0, 9, "Arial"},
        {Button, "cb_1", "确定", 50, 1376, 247, 96, 0, 0, 9, "Arial"},
        {Tab, "tab_1", "", 5, 20, 1403, 1324, 0, 0, 9, "Arial"},
        {Page, "tabpage_1", "基本属性"},
        {Page, "tabpage_2", "位置"},
        {Page, "tabpage_3", "其他"},
        {Page, "tabpage_4", "分组数据"},
        {Page, "tabpage_5", "分组排序"},
        {Page, "tabpage_6", "表达式"},
    };
    const rt::ControlSet set(this, client(), controls);
    set.bind("cb_4", cb_4).bind("cb_3", cb_3).bind("cb_2", cb_2).bind("cb_1", cb_1).bind("tab_1", tab_1);
    // The order matters: tabpages[3] is tabpage_4, and the same index is used for the tab itself
    // in showPage() and setCurrentIndex().
    for (const char* page : {"tabpage_1", "tabpage_2", "tabpage_3", "tabpage_4", "tabpage_5", "tabpage_6"})
        tabpages << set.control(page);
    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_2->onClicked = [this] { cb_2_clicked(); };
    cb_3->onClicked = [this] { cb_3_clicked(); };

    // Choosing new columns keeps the columns' page.
    connect(tab_1, &QTabWidget::currentChanged, this, [this](int index) {
        if (setup.mode == designer::PropertyMode::Chooser && index != 3)
            tab_1->setCurrentIndex(3);
    });
    static const rt::ControlRow texts[] = {{Grid, "dw_1", "d_dwdyn_text_1", 9, 20, 1326, 1156}};
    rt::ControlSet(this, tabpages[0], texts).bind("dw_1", dw_1);
    dw_1->on(QStringLiteral("clicked"), [this](int, int, int, const QString& dwo) {
        dw_1_clicked(dwo);
        return 0;
    });
    dw_1->on(QStringLiteral("itemchanged"),
             [this](int, const QString& dwo, const QString& data) { return dw_1_itemchanged(dwo, data); });
    // The column lists are drag-and-drop grids of their own kind, placed by the tables.
    auto list = [](QWidget* page, const char* name) {
        auto* dw = new uo_dw(page);
        dw->setObjectName(QString::fromLatin1(name));
        dw->setDataObject(QStringLiteral("d_selectcolumns"));
        return dw;
    };
    dw_10 = list(tabpages[3], "dw_10");
    dw_4 = list(tabpages[3], "dw_4");
    dw_11 = list(tabpages[4], "dw_11");
    dw_5 = list(tabpages[4], "dw_5");
    static const rt::ControlRow groupLists[] = {
        {Grid, "dw_10", "", 0, 12, 672, 1176, 0, Inherited},
        {Grid, "dw_4", "", 686, 12, 672, 1176, 0, Inherited},
    };
    static const rt::ControlRow sortLists[] = {
        {Grid, "dw_11", "", 0, 12, 672, 1180, 0, Inherited},
        {Grid, "dw_5", "", 686, 12, 672, 1180, 0, Inherited},
    };
    rt::ControlSet(this, tabpages[3], groupLists);
    rt::ControlSet(this, tabpages[4], sortLists);
    // A column dragged from a left list onto its right list joins it (once,
    // at the end); dragged back, it leaves.
    // keepOne: a group is formed by at least one column, so its last one stays.
    auto adds = [](uo_dw* left, uo_dw* right, bool keepOne) {
        // Only a drag from the partner list counts; a drop from any other source is ignored here.
        right->onDrop = [left, right](rt::DataWindow* source, int) {
            if (source != left)
                return;
            const int r = left->getRow();
            if (r < 1)
                return;
            const int id = int(left->getItemNumber(r, QStringLiteral("id")));
            // Looks for the id in all rows of the right list: dragging id 7 searches for "id=7",
            // and a hit at row 1 or later means the column is already there.
            if (right->find(QStringLiteral("id=%1").arg(id), 1, right->rowCount()) >= 1)
                return;
            addColumnRow(right, {id, left->getItemString(r, QStringLiteral("column_name")), true}, false);
        };
        left->onDrop = [left, right, keepOne](rt::DataWindow* source, int) {
            Q_UNUSED(left);
            if (source != right)
                return;
            // With one row left in dw_4 the drop does nothing. dw_5 has no such limit, so a sort
            // can be emptied completely.
            if (keepOne && right->rowCount() == 1)
                return;
            const int r = right->getRow();
            if (r >= 1)
                right->deleteRow(r);
        };
    };
    adds(dw_10, dw_4, true);
    adds(dw_11, dw_5, false);
    static const rt::ControlRow expressions[] = {{Grid, "dw_6", "d_properties", 0, 16, 1353, 1176}};
    rt::ControlSet(this, tabpages[5], expressions).bind("dw_6", dw_6);
    dw_6->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
        dw_6_doubleclicked(row);
        return 0;
    });
    dw_6->on(QStringLiteral("rowfocuschanging"), [this](int oldRow, int) { return dw_6_rowfocuschanging(oldRow); });
    // Indexes 1 to 4 are tabpage_2 to tabpage_5. They stay hidden until ue_postopen() shows those
    // that setup.pages names.
    for (int i : {1, 2, 3, 4})
        showPage(i, false);
}

void w_dwdyn_properties::showPage(int index, bool visible) { tab_1->setTabVisible(index, visible); }

void w_dwdyn_properties::open()
{
    // The shared pointer is kept in m_request, so the applied callback is still there when Apply
    // needs it. The opener inside is a plain pointer: that document must outlive this window.
    if (const auto* r = rt::message().object<std::shared_ptr<PropertyRequest>>())
        m_request = *r;
    // Nothing to show: the window closes with m_returned still false, so close() hands back a
    // cancelled outcome.
    if (!m_request || m_request->is_mouse.isEmpty()) {
        rt::close(this);
        return;
    }
    adw_apply = m_request->opener;
    adw = m_request->working;
    is_mouse = m_request->is_mouse;
    setTitle(title() + u'<' + is_mouse + u'>');
    ue_postopen();
}

void w_dwdyn_properties::ue_postopen()
{
    using designer::PropertyMode;
    setup = designer::propertySetup(adw, is_mouse);
    // Page names count from 1: i = 3 asks for "tabpage_4".
    for (int i = 0; i < 6; ++i)
        showPage(i, setup.pages.contains(QStringLiteral("tabpage_%1").arg(i + 1)));
    tab_1->setTabText(3, setup.groupPageCaption);
    if (setup.mode == PropertyMode::Chooser || setup.mode == PropertyMode::GroupHeader) {
        dw_10->drag_enabled = dw_4->drag_enabled = dw_4->change_rows = true;
        for (const designer::ColumnRow& col : setup.columns)
            addColumnRow(dw_10, col, true);
    }
    // The chooser stops here, before the form and the expression rows are filled and without
    // starting values. That is why cb_1_clicked() reads dw_4 directly in this mode and does not
    // call collect().
    if (setup.mode == PropertyMode::Chooser) {
        tab_1->setCurrentIndex(3);
        return;
    }
    if (setup.mode == PropertyMode::GroupHeader) {
        dw_11->drag_enabled = dw_5->drag_enabled = dw_5->change_rows = true;
        // The sort list uses the flag cell for the direction: under the heading 升序 a 1 means
        // ascending. So in setup.sort, and in what listRows() returns for dw_5, onLayout carries
        // the direction and not a place on the layout.
        dw_5->modify(QStringLiteral("indw_flag_t.Text='升序' indw_flag.tabsequence='5'"));
        for (const designer::ColumnRow& col : setup.columns)
            addColumnRow(dw_11, col, true);
        for (const designer::ColumnRow& col : setup.by)
            addColumnRow(dw_4, col, false);
        for (const designer::ColumnRow& col : setup.sort)
            addColumnRow(dw_5, col, true);
    }
    // The form of the basic page, with its one row.
    dw_1->setDataObject(setup.form);
    if (setup.alignmentProtected)
        dw_1->modify(QStringLiteral("alignment.protect=1"));
    if (setup.textHidden)
        dw_1->modify(QStringLiteral("text_t.visible=0 text.visible=0"));
    dw_1->insertRow(0);
    for (auto it = setup.basic.begin(); it != setup.basic.end(); ++it)
        dw_1->setItem(1, it.key(), rt::Value(it.value()));
    // Rows go in by the order of setup.rows, so grid row 3 belongs to setup.rows[2]. collect() and
    // dw_6_rowfocuschanging() find the path and quote of a row by that position alone.
    for (const designer::PropertyRow& r : setup.rows) {
        const int row = dw_6->insertRow(0);
        dw_6->setItem(row, QStringLiteral("obj_properties"), rt::Value(r.path));
        dw_6->setItem(row, QStringLiteral("obj_display"), rt::Value(r.display));
        dw_6->setItem(row, QStringLiteral("obj_value"), rt::Value(r.value));
        dw_6->setItem(row, QStringLiteral("obj_dot"), rt::Value(quoteText(r.quote)));
    }
    // Must follow all the filling above, or the values just loaded would count as the user's
    // edits.
    markUnchanged();
    dw_1->setFocus();
}

// Reads the values back from the grids instead of taking them from setup, so collect() compares
// texts that both came through getItemString. A form without a row gives empty starting values.
void w_dwdyn_properties::markUnchanged()
{
    m_basicInitial.clear();
    for (const QString& c : designer::formColumns(setup.form))
        m_basicInitial.insert(c, dw_1->rowCount() > 0 ? dw_1->getItemString(1, c) : QString());
    m_rowInitial.clear();
    for (int r = 1; r <= dw_6->rowCount(); ++r)
        m_rowInitial << dw_6->getItemString(r, QStringLiteral("obj_value"));
    dw_1->resetUpdate();
    dw_6->resetUpdate();
}

// Keeps the order of the rows on screen, which is the order the user gave the columns.
QList<designer::ColumnRow> w_dwdyn_properties::listRows(rt::DataWindow* dw) const
{
    QList<designer::ColumnRow> out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out.append({int(dw->getItemNumber(r, QStringLiteral("id"))),
                    dw->getItemString(r, QStringLiteral("column_name")),
                    int(dw->getItemNumber(r, QStringLiteral("indw_flag"))) == 1});
    return out;
}

int w_dwdyn_properties::wf_expressionverify(const QString& as_expression, bool ab_messagebox)
{
    // An empty text from checkExpression means the expression was accepted. The flag silences only
    // the good news: collect() passes false, the form's verify button true.
    if (!designer::checkExpression(adw, setup.target, QStringLiteral("expression"), as_expression).isEmpty()) {
        rt::messageBox(kTitle, designer::badExpressionText(as_expression), rt::Icon::Information);
        return -1;
    }
    if (ab_messagebox)
        rt::messageBox(kTitle, designer::ExpressionOkText, rt::Icon::Information);
    return 1;
}

// Checks first and writes *change only at the very end, so on false the caller's change is as it
// was. The ok flag tells OK from Apply.
bool w_dwdyn_properties::collect(designer::PropertyChange* change, bool ok)
{
    // Takes in the text still being typed; without it the last edit would be missing from the
    // comparisons below.
    if (dw_1->acceptText() != 1 || dw_6->acceptText() != 1)
        return false;
    // Set to false by dw_1_itemchanged() when a name is refused, and to true again when one is
    // accepted.
    if (ok && !ib_allowclose)
        return false;
    if (designer::formColumns(setup.form).contains(QStringLiteral("expression"))
        && wf_expressionverify(dw_1->getItemString(1, QStringLiteral("expression")), false) < 0)
        return false;
    QMap<QString, QString> columns;
    for (const QString& c : designer::formColumns(setup.form)) {
        const QString v = dw_1->getItemString(1, c);
        // Only differences go into the change. A field that was emptied differs too and is passed
        // on as an empty text.
        if (v != m_basicInitial.value(c))
            columns.insert(c, v);
    }
    // Every changed row is tried, the one with the focus too.
    QMap<int, QString> rows;
    for (int r = 1; r <= dw_6->rowCount() && r <= m_rowInitial.size(); ++r) {
        const QString v = dw_6->getItemString(r, QStringLiteral("obj_value"));
        // Here an emptied value is skipped, unlike in the form: a row that held "10" and is now
        // blank leaves its property alone.
        if (v == m_rowInitial[r - 1] || v.isEmpty())
            continue;
        const designer::PropertyRow& row = setup.rows[r - 1];
        // A new Layout for each row, so each clause is tried against the working document alone
        // and not on top of the rows before it.
        rt::Layout copy = adw.layout();
        if (!copy.modify(designer::rowClause(setup, row.path, v, row.quote)).isEmpty()) {
            rt::messageBox(kTitle, designer::BadExpressionText, rt::Icon::Information);
            // Brings the user to the refused row, which may be on a page not in view.
            tab_1->setCurrentWidget(tabpages[5]);
            dw_6->setRow(r);
            return false;
        }
        // The key is the index into setup.rows: grid row 3 is stored under 2.
        rows.insert(r - 1, v);
    }
    // Unset means the lists are not part of the change. An empty sort is still set and so differs
    // from no sort at all, while an empty column list is turned back into unset.
    std::optional<QList<designer::ColumnRow>> by, sort;
    if (setup.mode == designer::PropertyMode::GroupHeader) {
        by = listRows(dw_4);
        sort = listRows(dw_5);
        if (by->isEmpty())
            by.reset(); // a group keeps at least one column
    }
    *change = designer::buildChange(setup, columns, rows, by, sort);
    return true;
}

void w_dwdyn_properties::cb_1_clicked()
{
    PropertyOutcome o;
    o.setup = setup;
    if (setup.mode == designer::PropertyMode::Chooser) {
        o.columns = listRows(dw_4);
    } else if (!collect(&o.change, true)) {
        return;
    }
    o.cancelled = false;
    m_outcome = o;
    m_returned = true;
    rt::closeWithObject(this, m_outcome);
}

void w_dwdyn_properties::cb_2_clicked()
{
    m_outcome = PropertyOutcome{};
    m_returned = true;
    rt::closeWithObject(this, m_outcome);
}

void w_dwdyn_properties::cb_3_clicked()
{
    // Choosing columns, and a new object not made yet: only OK completes them.
    if (setup.mode == designer::PropertyMode::Chooser || !adw_apply)
        return;
    designer::PropertyChange change;
    // The starting values are not touched on this way out, so the edits still count as changes
    // next time.
    if (!collect(&change, false) || change.isEmpty())
        return;
    const QString command = designer::changeCommand(setup, change);
    // For this one change a refusal shows the whole command. The opener's own handler goes back
    // before ok is looked at, so the early return cannot leave this window's handler behind.
    const designer::Document::Refusal keep = adw_apply->refusalHandler();
    adw_apply->setRefusalHandler([command](const QString&, const QString&) {
        rt::messageBox(kTitle, QStringLiteral("更新原数据窗口失败。\r\n") + command, rt::Icon::Information);
    });
    const bool ok = designer::applyChange(*adw_apply, setup, change);
    adw_apply->setRefusalHandler(keep);
    if (!ok)
        return;
    // What Apply did stays, Cancel or not; OK hands back only what follows.
    const QString target = change.rename.isEmpty() ? setup.target : change.rename;
    // The working copy follows the opener, so later checks and trial clauses see what Apply just
    // did.
    adw = *adw_apply;
    const designer::PropertySetup again = designer::propertySetup(adw, target);
    // Only the target and the basic values are renewed. The rows, pages and mode stay as they
    // were, so the grid rows still match setup.rows by position.
    setup.target = again.target;
    setup.basic = again.basic;
    markUnchanged();
    // Called last, when the working copy and the starting values already agree with the opener.
    if (m_request && m_request->applied)
        m_request->applied();
}

void w_dwdyn_properties::dw_1_clicked(const QString& dwo)
{
    // The buttons work on the form's current text, so what is being typed must be taken in first.
    if (dw_1->acceptText() != 1)
        return;
    if (dwo == u"cb_picfilename") {
        QString path, file;
        if (rt::getFileOpenName(QStringLiteral("选择文件"), path, file, QStringLiteral(" "),
                                QStringLiteral("BMP文件 (*.bmp),*.BMP,GIF文件 (*.gif),*.GIF,JPEG文件 (*.jpg;*.jpeg),"
                                               "*.JPG;*.JPEG,RunLenthEncode文件 (*.rle),*.RLE,Windows Metafile文件 "
                                               "(*.wmf),*.WMF"))
            == 1)
            dw_1->setItem(1, QStringLiteral("filename"), rt::Value(path));
    } else if (dwo == u"cb_expression_edit") {
        // The builder gets the working copy, not the opener's document. An empty text coming back
        // leaves the expression as it was.
        auto request = ExpressionRequest{&adw, setup.target, QStringLiteral("Expression"),
                                         dw_1->getItemString(1, QStringLiteral("expression"))};
        rt::openWithObject(QStringLiteral("w_expression"), request, this);
        const QString text = rt::message().stringParm.toString();
        if (!text.isEmpty())
            dw_1->setItem(1, QStringLiteral("expression"), rt::Value(text));
    } else if (dwo == u"cb_expression_verify") {
        wf_expressionverify(dw_1->getItemString(1, QStringLiteral("expression")), true);
    }
}

// Returns 0 to let the typed text stand and 2 where it is refused or has been replaced here.
int w_dwdyn_properties::dw_1_itemchanged(const QString& column, const QString& data)
{
    if (column == u"name") {
        const QString why = designer::checkObjectName(adw, setup.target, data);
        if (!why.isEmpty()) {
            rt::messageBox(kTitle, why, rt::Icon::Information);
            ib_allowclose = false;
            return 2;
        }
        ib_allowclose = true;
        return 0;
    }
    if (column == u"expression") {
        // A double quote would end the value: it becomes an apostrophe.
        if (!data.contains(u'"'))
            return 0;
        // For example a = "x" is stored as a = 'x'. The 2 keeps the typed text from overwriting
        // the one set here.
        dw_1->setItem(1, QStringLiteral("expression"), rt::Value(QString(data).replace(u'"', u'\'')));
        return 2;
    }
    // Style and width are kept in step: a style other than 0 forces width 5, and a width other
    // than 5 forces style 0. With style 2, typing width 20 ends with style 0 and width 20.
    if (column == u"pen_style") {
        if (data != u"0")
            dw_1->setItem(1, QStringLiteral("pen_width"), rt::Value(QStringLiteral("5")));
        return 0;
    }
    if (column == u"pen_width") {
        if (data != u"5" && dw_1->getItemString(1, QStringLiteral("pen_style")) != u"0")
            dw_1->setItem(1, QStringLiteral("pen_style"), rt::Value(QStringLiteral("0")));
        return 0;
    }
    if (column == u"filename" && !QFile::exists(data)) {
        rt::messageBox(kTitle, designer::FileMissingText, rt::Icon::Information);
        return 2;
    }
    return 0;
}

void w_dwdyn_properties::dw_6_doubleclicked(int row)
{
    if (row < 1 || row > dw_6->rowCount())
        return;
    const QString path = dw_6->getItemString(row, QStringLiteral("obj_properties"));
    const QString value = dw_6->getItemString(row, QStringLiteral("obj_value"));
    if (path == u"edit.AutoVScroll" || path == u"edit.AutoHScroll") {
        // These two properties take only yes or no, so they are checked here without the builder.
        // Case does not matter: "YES" passes and stays as typed, while "1" is replaced with "no".
        const QString v = value.toLower();
        if (v == u"yes" || v == u"no") {
            rt::messageBox(QStringLiteral("检验结果"), QStringLiteral("检验正确。"), rt::Icon::Information);
        } else {
            rt::messageBox(QStringLiteral("检验结果"), QStringLiteral("检验不正确，应为yes或no。"),
                           rt::Icon::Information);
            dw_6->setItem(row, QStringLiteral("obj_value"), rt::Value(QStringLiteral("no")));
        }
        return;
    }
    rt::openWithObject(QStringLiteral("w_expression"), ExpressionRequest{&adw, setup.target, path, value}, this);
    const QString text = rt::message().stringParm.toString();
    if (!text.isEmpty())
        dw_6->setItem(row, QStringLiteral("obj_value"), rt::Value(text));
}

// Makes the same trial as collect(), but on leaving a row and whether or not its value changed.
// Returns 1 when the layout refuses the clause; an empty value passes, as does a row number
// outside the grid.
int w_dwdyn_properties::dw_6_rowfocuschanging(int oldRow)
{
    if (oldRow < 1 || oldRow > dw_6->rowCount() || oldRow > setup.rows.size())
        return 0;
    const designer::PropertyRow& r = setup.rows[oldRow - 1];
    const QString v = dw_6->getItemString(oldRow, QStringLiteral("obj_value"));
    rt::Layout copy = adw.layout();
    if (!v.isEmpty() && !copy.modify(designer::rowClause(setup, r.path, v, r.quote)).isEmpty()) {
        rt::messageBox(kTitle, designer::BadExpressionText, rt::Icon::Information);
        return 1;
    }
    return 0;
}

void w_dwdyn_properties::close()
{
    // The close box hands back nothing.
    if (!m_returned) {
        rt::message().clear();
        m_outcome = PropertyOutcome{};
    }
    // Done for every way of closing, so the opener always finds a PropertyOutcome and can go by
    // its cancelled flag.
    rt::message().setObject(m_outcome);
}
