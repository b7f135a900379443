#include "frame/w_log.h"

#include "frame/m_log.h"
#include "runtime/sql/transaction.h"

namespace {

frame::PlainList::Config logConfig()
{
    frame::PlainList::Config c;
    c.title = QStringLiteral("日志查询");
    c.dataObject = QStringLiteral("dw_sys_log");
    c.errorInDeleteMessage = false;
    return c;
}

} // namespace

w_log::w_log() : frame::ListNav<frame::PlainList>(logConfig(), new m_log, m_log::captions())
{
    dw_list->on(QStringLiteral("doubleclicked"),
                [this](int, int, int row, const QString&) { dw_list_doubleclicked(row); });
}

int w_log::fu_seek(int li_flag) { return frame::seekRow(*dw_list, li_flag); }

// By the row's own key: the entries of one second share their IID. An entry
// that another client already removed is gone all the same: the row leaves
// the list.
bool w_log::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_Sys_Log WHERE RowKey = ?"),
                            {rt::Value(qint64(grid.getItemNumber(row, QStringLiteral("rowkey"))))});
}

void w_log::dw_list_doubleclicked(int row)
{
    if (row <= 0)
        return;
    rt::openWithParm(QStringLiteral("w_showlog"), rt::Value(dw_list->getItemString(row, QStringLiteral("log"))));
}
