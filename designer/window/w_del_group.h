#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

namespace designer {
class Document;
}

// What w_del_group hands back beside its text (the level, "" for none).
struct DelGroupOutcome {
    bool cancelled = true;
    int level = 0;
};

// The group levels of the layout being designed, one chosen to delete.
// Opened with the document (designer::Document*) as its object.
class w_del_group : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_del_group();

    void open() override;
    void close() override;

    void cb_1_clicked();
    void cb_2_clicked();

    QString id;
    QLabel* st_1 = nullptr;
    QLabel* st_2 = nullptr;
    rt::DataWindow* dw_1 = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::CommandButton* cb_2 = nullptr;

private:
    bool m_returned = false;
    DelGroupOutcome m_outcome;
};
