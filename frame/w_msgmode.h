#pragma once

#include "frame/list_nav.h"
#include "frame/plain_list.h"

// The SMS templates: add and edit through w_msg_edit (the list reloads
// after it closed), delete the current one after a question, preview the
// list. No right is asked and nothing is logged.
class w_msgmode : public frame::CloseEvent<frame::PlainList> {
    Q_OBJECT
public:
    w_msgmode();

protected:
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};
