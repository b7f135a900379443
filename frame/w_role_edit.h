#pragma once

#include "frame/record_editor.h"

// The role editor: a role's code and name, and the rights it grants.
// Opened with the role's IID, or "" for a new role. Saving writes the role
// and its rights only; no user's rows change.
class w_role_edit : public frame::RecordEditor {
    Q_OBJECT
public:
    w_role_edit();

    QString is_iid;
    QString is_roleid;

    rt::DataWindow* dw_right = nullptr;
    rt::DataWindow* dw_role_right = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;
    void load() override;
    void save() override;
};
