#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QHash>

class QLabel;

// The numbered options: only the values change. Names and remarks are shown
// translated and never written. The two password options (11, 45) show
// empty and masked; what is typed there replaces the stored secret.
class w_option : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_option();

    void open() override;
    void cb_ok_clicked();
    void dw_cs_rowfocuschanged(int row);

    QLabel* st_rem = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::DataWindow* dw_cs = nullptr;

    static bool isSecret(const QString& iid);

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    // Secrets typed into the masked cells, by option number.
    QHash<QString, QString> m_secrets;
};
