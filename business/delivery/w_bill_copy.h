#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
} // namespace rt

// "单据复制": the stored notes whose customer name begins with the
// parameter (all for an empty one), without the all-notes right only the
// user's own. "复制" or a double-click hands back the IID of the current
// row as text; "关闭" hands back the empty text.
class w_bill_copy : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_copy();

    void open() override;
    void close() override;
    void cb_copy_clicked();

    // The retrieval arguments: a LIKE pattern of the name prefix (its own
    // wildcards escaped) and the recording user, "" for everyone.
    static QString prefixPattern(const QString& name);

    rt::DataWindow* dw_1 = nullptr;
    rt::CommandButton* cb_copy = nullptr;
    rt::CommandButton* cb_close = nullptr;

private:
    QString m_result;
};
