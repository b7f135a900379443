#pragma once

#include "frame/list_nav.h"
#include "frame/plain_list.h"

class m_log;

// The operation log, newest entry first: step through it, delete one entry,
// preview and print the list; a double click shows an entry in full.
class w_log : public frame::ListNav<frame::PlainList> {
    Q_OBJECT
public:
    w_log();

    int fu_seek(int li_flag) override;

    void dw_list_doubleclicked(int row);

protected:
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};
