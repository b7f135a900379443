#include "frame/w_log.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/w_printview.h"
#include "frame/list_nav.h"
#include "frame/m_log.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"

const rt::EventTable<w_log>& w_log::userEvents()
{
    static const rt::EventTable<w_log> table{
        {"ue_del", &w_log::ue_del},
        {"ue_refresh", &w_log::ue_refresh},
        {"ue_print", &w_log::ue_print},
    };
    return table;
}

w_log::w_log()
{
    setTitle(QStringLiteral("日志查询"));
    resizeUnits(3351, 1920);
    setCentered(true);
    QWidget* c = client();
    setBackColor(QColor(236, 243, 252));

    menu = new m_log;
    menu->setParent(this);
    menu->attachTo(this);

    dw_bg = frame::backgroundPanel(c, 3374, 1740);

    dw_list = new rt::DataWindow(c);
    dw_list->setObjectName(QStringLiteral("dw_list"));
    dw_list->setDataObject(QStringLiteral("dw_sys_log"));
    dw_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_list, 32, 172, 3278, 1564);
    frame::useListGridRules(*dw_list);
    dw_list->on(QStringLiteral("doubleclicked"),
                [this](int, int, int row, const QString&) { dw_list_doubleclicked(row); });
}

void w_log::open()
{
    setTitle(f_lang(QStringLiteral("日志查询")));
    const QStringList names = m_log::itemNames();
    const QStringList captions = m_log::captions();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString text = f_lang(captions.at(i));
        menu->setItemText(names.at(i), text);
        menu->setToolbarItemText(names.at(i), text);
    }
    ue_refresh();
}

void w_log::activate() { gv_window = this; }

void w_log::ue_refresh()
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->retrieve();
}

int w_log::fu_seek(int li_flag) { return frame::seekRow(*dw_list, li_flag); }

void w_log::ue_del()
{
    const int row = dw_list->getRow();
    if (row < 1)
        return;
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前记录吗？"), rt::Icon::Question, rt::Buttons::YesNo, 1)
        != 1)
        return;
    const QString iid = dw_list->getItemString(row, QStringLiteral("iid"));
    // IID is the primary key of T_Sys_Log (f_log moves on to the next free
    // second when one is taken), so this statement removes exactly the entry
    // of the row. An entry that another client already removed is gone all
    // the same: the row leaves the list.
    rt::Transaction& t = rt::sqlca();
    const bool deleted = t.execute(QStringLiteral("DELETE FROM T_Sys_Log WHERE IID = ?"), {rt::Value(iid)}) >= 0
                         && t.sqlCode() != -1 && t.commit() == 0;
    if (deleted) {
        dw_list->deleteRow(row);
        return;
    }
    t.rollback();
    rt::messageBox(gs_msgtitle, QStringLiteral("数据删除没有成功，可能是数据库正忙！"), rt::Icon::Information,
                   rt::Buttons::Ok);
}

void w_log::ue_print() { f_printview(rt::Value(QString()), dw_list->dataStore()); }

void w_log::dw_list_doubleclicked(int row)
{
    if (row <= 0)
        return;
    rt::openWithParm(QStringLiteral("w_showlog"), rt::Value(dw_list->getItemString(row, QStringLiteral("log"))));
}
