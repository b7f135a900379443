#pragma once

#include "frame/list_nav.h"
#include "frame/plain_list.h"

// The user list: every account but the hidden row "0". A user is deleted
// with the rights and roles ticked for it; the logged-in user and "admin"
// are refused.
class w_user : public frame::CloseEvent<frame::PlainList> {
    Q_OBJECT
public:
    w_user();

protected:
    bool mayDelete(rt::DataWindow& grid, int row) override;
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};

// The role list. A role that a user still holds is refused; otherwise its
// rights go with it, so a later role of the same code inherits none. The
// roles are the chain office's: a shop sees them and changes none.
class w_role : public frame::CloseEvent<frame::PlainList> {
    Q_OBJECT
public:
    w_role();

    void open() override;

protected:
    bool addParm(QString& parm) override;
    bool mayDelete(rt::DataWindow& grid, int row) override;
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};
