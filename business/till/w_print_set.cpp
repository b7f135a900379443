/*
 * Builds the receipt printer settings window, fills it from the stored till settings and writes it
 * back when OK is pressed. One table of rows describes the controls, and a flag from the
 * constructors decides whether the template is a text field or a list. Lists are filled first in
 * open(), then the stored values go into the fields. The position of a name in settingNames() ties
 * open(), values() and the OK handler together. OK works on a copy of the settings, updates three
 * values in T_Sys_Option, saves the file and refreshes the shared store last.
 */
#include "business/till/w_print_set.h"

#include "business/till/dialog_parts.h"
#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/uo_printer.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"

#include <QFile>
#include <cstdio>

using namespace bizcore::tillui;

namespace {

// The settings store's rows into a store of the same layout.
void copyRows(const rt::DataStore& from, rt::DataStore& to)
{
    // Emptied first, so that rows the target already held do not stay beside the copies. The two
    // must be different stores, or this would empty the source too. Row numbers start at 1.
    to.reset();
    for (int r = 1; r <= from.rowCount(); ++r) {
        const int n = to.insertRow(0);
        to.setItem(n, QStringLiteral("keyname"), from.getItem(r, QStringLiteral("keyname")));
        to.setItem(n, QStringLiteral("keydata"), from.getItem(r, QStringLiteral("keydata")));
    }
}

} // namespace

// The order is a contract: values() returns its texts in the same positions, and open() handles
// position 0, the printer, apart from the rest. A name added or moved here has to be added or
// moved in both.
const QStringList& w_print_set::settingNames()
{
    static const QStringList names{QStringLiteral("Printer"),  QStringLiteral("Title"),    QStringLiteral("Title2"),
                                   QStringLiteral("Rem1"),     QStringLiteral("Rem2"),     QStringLiteral("BillWidth"),
                                   QStringLiteral("PrintNum"), QStringLiteral("ModelName")};
    return names;
}

w_print_set::w_print_set() : w_print_set(false) {}

w_print_set::w_print_set(WithTemplateList) : w_print_set(true) {}

w_print_set::w_print_set(bool templateList)
{
    frameDialog(this, QStringLiteral("打印设置"), 2011, 1520);
    QWidget* c = client();
    constexpr int lx = 90, fx = 560, fw = 1330;
    using namespace rt::ctl;
    rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 1920, 1180, 0, 0, 12},
        {Text, "st_print", "请选择打印机", lx, 92, 460, 72, 0, 0, 12},
        {DropDown, "ddplb_printer", "", fx, 80, fw, 96, 0, 0, 12},
        {Text, "st_1", "店名", lx, 220, 460, 72, 0, 0, 12},
        {Edit, "sle_title1", "", fx, 208, fw, 96, 0, SelectOnFocus, 12},
        {Text, "st_2", "脚注", lx, 348, 460, 72, 0, 0, 12},
        {Edit, "sle_title2", "感谢惠顾", fx, 336, fw, 96, 0, SelectOnFocus, 12},
        {Text, "st_4", "店址", lx, 476, 460, 72, 0, 0, 12},
        {MultiEdit, "mle_rem1", "", fx, 464, fw, 184, 0, 0, 12},
        {Text, "st_3", "联系方式", lx, 692, 460, 72, 0, 0, 12},
        {MultiEdit, "mle_rem2", "", fx, 680, fw, 184, 0, 0, 12},
        {Text, "st_5", "销售单宽度", lx, 908, 460, 72, 0, 0, 12},
        {Edit, "sle_width", "58", fx, 896, 400, 96, 0, SelectOnFocus, 12},
        {Text, "st_6", "打印份数", 1060, 908, 360, 72, 0, 0, 12},
        {Edit, "sle_printnum", "1", 1420, 896, 470, 96, 0, SelectOnFocus, 12},
        {Text, "st_8", "单据模板", lx, 1036, 460, 72, 0, 0, 12},
        {Edit, "sle_model", "", fx, 1024, fw, 96, 0, SelectOnFocus, 12},
        {Button, "cb_ok", "确定", 780, 1250, 480, 120, 0, 0, 12},
        {Button, "cb_cancel", "取消", 1400, 1250, 480, 120, 0, 0, 12},
    };
    // The row is changed before the ControlSet is built from the table, so the list takes the
    // place and size of the text field. The flags are cleared because SelectOnFocus was set for
    // the edit field.
    if (templateList) {
        for (rt::ControlRow& row : rows) {
            if (QLatin1String(row.name) == QLatin1String("sle_model")) {
                row.kind = DropDown;
                row.name = "ddlb_model";
                row.flags = 0;
            }
        }
    }
    const rt::ControlSet set(this, c, rows);
    set.bind("gb_1", gb_1)
        .bind("st_print", st_print)
        .bind("ddplb_printer", ddplb_printer)
        .bind("st_1", st_1)
        .bind("sle_title1", sle_title1)
        .bind("st_2", st_2)
        .bind("sle_title2", sle_title2)
        .bind("st_4", st_4)
        .bind("mle_rem1", mle_rem1)
        .bind("st_3", st_3)
        .bind("mle_rem2", mle_rem2)
        .bind("st_5", st_5)
        .bind("sle_width", sle_width)
        .bind("st_6", st_6)
        .bind("sle_printnum", sle_printnum)
        .bind("st_8", st_8)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    // Prompts are hints: a field left empty stores nothing, not the prompt.
    sle_title1->setPlaceholderText(QStringLiteral("请输入您的店名"));
    mle_rem1->setPlaceholderText(QStringLiteral("请输入您的店址"));
    mle_rem2->setPlaceholderText(QStringLiteral("请输入您的联系方式"));
    // Just one of ddlb_model and sle_model is bound; the other stays null. modelText(),
    // setModelText() and open() tell the two kinds of window apart by that null.
    if (templateList) {
        // The stored templates to pick from, or a name typed.
        set.bind("ddlb_model", ddlb_model);
        ddlb_model->setAllowEdit(true);
    } else {
        set.bind("sle_model", sle_model);
    }
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

// Of the four lists filled by the printer query, the names alone are used. The result is 1 even
// when no printer is found, so it does not tell whether the list has entries.
int w_print_set::fu_getprint()
{
    uo_printer printer;
    QList<QString> names, ports, drivers, comments;
    if (printer.of_getprinterlist(names, ports, drivers, comments) > 0)
        for (const QString& name : names)
            ddplb_printer->addItem(name);
    return 1;
}

int w_print_set::fu_getmodels() { return 1; }

QString w_print_set::modelText() const { return ddlb_model ? ddlb_model->text() : sle_model->text(); }

void w_print_set::setModelText(const QString& text)
{
    if (ddlb_model)
        ddlb_model->setText(text);
    else
        sle_model->setText(text);
}

// The printer list has to be filled before the stored printer is looked for in it. fu_getmodels()
// is called here rather than in the constructor because a virtual call made there would not reach
// a derived window's override.
void w_print_set::open()
{
    fu_getprint();
    if (ddlb_model)
        fu_getmodels();
    const QString stored = bizcore::f_poskey(QStringLiteral("Printer"));
    // The name must match exactly. A stored printer that is not in the list selects nothing here.
    for (int i = 1; i <= ddplb_printer->totalItems(); ++i)
        if (ddplb_printer->text(i) == stored)
            ddplb_printer->selectItem(i);
    const QList<std::function<void(const QString&)>> setters{
        [this](const QString& v) { sle_title1->setText(v); }, [this](const QString& v) { sle_title2->setText(v); },
        [this](const QString& v) { mle_rem1->setText(v); },   [this](const QString& v) { mle_rem2->setText(v); },
        [this](const QString& v) { sle_width->setText(v); },  [this](const QString& v) { sle_printnum->setText(v); },
        [this](const QString& v) { setModelText(v); }};
    // Setter i belongs to name i + 1, since "Printer" at 0 is dealt with above: setter 0 takes
    // "Title", and setter 6, the last, takes "ModelName" at 7. An empty stored value is skipped,
    // which leaves the text the constructor gave the field, such as 58 for the width or 1 for the
    // copies.
    for (int i = 0; i < setters.size(); ++i) {
        const QString v = bizcore::f_poskey(settingNames().at(i + 1));
        if (!v.isEmpty())
            setters.at(i)(v);
    }
}

QStringList w_print_set::values() const
{
    // Selected positions count from 1, so 0 or less means no choice, and the printer is then an
    // empty string.
    const QString printer = ddplb_printer->selectedIndex() > 0 ? ddplb_printer->text() : QString();
    return {printer,          sle_title1->text(), sle_title2->text(),   mle_rem1->text(),
            mle_rem2->text(), sle_width->text(),  sle_printnum->text(), modelText()};
}

void w_print_set::cb_ok_clicked()
{
    const QStringList v = values();
    // The settings are set on a copy; the store takes them only once the
    // database and the file both have them.
    rt::DataStore& store = bizcore::TillSettings::store();
    // The copy needs the store's data object before copyRows() can set the keyname and keydata
    // columns in it.
    rt::DataStore next;
    next.setDataObject(store.dataObject());
    copyRows(store, next);
    // Name and value are paired by position: at i = 5 the key "billwidth" gets the text of
    // sle_width.
    for (int i = 0; i < settingNames().size(); ++i)
        bizcore::TillSettings::setValue(next, settingNames().at(i).toLower(), v.at(i));

    rt::Transaction& t = rt::sqlca();
    rt::UnitOfWork unit(t);
    // Positions 1, 3 and 4 of values() are the shop name, address and contact. The other five
    // settings have no row here and go to the file alone.
    struct Row {
        const char* where;
        QString value;
        const char* failure;
    };
    // "地址" is the company address under its other name; one statement
    // keeps both rows alike.
    const Row rows[] = {{"KeyName = '公司名称'", v.at(1), "店名保存没有成功！"},
                        {"KeyName IN ('公司地址', '地址')", v.at(3), "地址保存没有成功！"},
                        {"KeyName = '固定电话'", v.at(4), "电话保存没有成功！"}};
    // The value is bound as a parameter, so quotes in a shop name cannot break the statement. For
    // the address, one matching row of the two is enough to pass the count. The first failure
    // undoes the updates before it and leaves the window open.
    for (const Row& row : rows) {
        // A row that is not there is not saved either. The conditions are the
        // fixed ones of the table above (one names two rows): statements.
        if (t.execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE ") + QString::fromUtf8(row.where),
                      {row.value})
                != 0
            || t.sqlNRows() < 1) {
            // Taken before the rollback, which is a database action of its own and could replace
            // the error text.
            const QString error = t.sqlErrText();
            t.rollback();
            rt::messageBox(gs_msgtitle, QString::fromUtf8(row.failure) + error, rt::Icon::Exclamation);
            return;
        }
    }
    // The file is written beside the old one and put in its place only
    // after the database has committed.
    const QString path = bizcore::TillSettings::filePath();
    const QString temporary = path + QStringLiteral(".new");
    QString error;
    // Saved while the transaction is still open, so that a full disk or a refused write can still
    // roll the updates back.
    if (!bizcore::TillSettings::save(next, &error, temporary)) {
        t.rollback();
        QFile::remove(temporary);
        rt::messageBox(gs_msgtitle, QStringLiteral("设置保存没有成功！") + error, rt::Icon::Exclamation);
        return;
    }
    if (!unit.commit()) {
        const QString why = t.sqlErrText();
        QFile::remove(temporary);
        rt::messageBox(gs_msgtitle, QStringLiteral("设置保存没有成功！") + why, rt::Icon::Exclamation);
        return;
    }
    // On POSIX, rename replaces an existing file in one step, whereas QFile::rename refuses when
    // the target exists. The ".new" file lies in the same folder, so the move stays within one
    // file system.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        rt::messageBox(gs_msgtitle, QStringLiteral("设置保存没有成功！") + path, rt::Icon::Exclamation);
        return;
    }
    // Reached only when each step above succeeded; after any failure the shared store still holds
    // its former values.
    copyRows(next, store);
    rt::close(this);
}
