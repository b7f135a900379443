#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

#include <QStringList>

class QGroupBox;

// Empties the business tables (documents, products, partners, salesmen,
// stock) in one unit of work; settings, users, menus, dictionary, layouts
// and the log stay. Only the login id "admin" may run it.
class w_init : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_init();

    void open() override;
    void cb_ok_clicked();

    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::ProgressBar* hpb_1 = nullptr;
    QGroupBox* gb_1 = nullptr;

    // The tables emptied, in order, each with the bar's position once its
    // group is done (0: inside a group).
    static const QList<QPair<QString, int>>& steps();
};
