#pragma once

#include "runtime/ui/window.h"

class QGroupBox;

namespace rt {
class CommandButton;
class DataWindow;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// "单据复制": the stored notes whose customer name begins with the
// parameter (all named ones for an empty one), without the all-notes right
// only the user's own. The search keeps the notes of an amount (a number)
// or of a shown number (any other text, letter case ignored). "复制", Enter
// in the grid or a double click hands back the IID of the current row as
// text; "关闭" and the close box hand back the empty text.
class w_bill_copy : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_copy();

    void openingReads(rt::ReadAhead& ahead) override;
    void open() override;
    void close() override;
    void cb_copy_clicked();
    void pb_find_clicked();

    // The retrieval arguments: a LIKE pattern of the name prefix ("%" and
    // "_" typed stay wildcards) and the recording user, "" for everyone.
    static QString prefixPattern(const QString& name);
    // The grid filter of a search text: "" for none, the amount for a
    // number, else the shown number without regard to case, quoted.
    static QString searchFilter(const QString& typed);

    QGroupBox* gb_1 = nullptr;
    rt::StaticText* st_find = nullptr;
    rt::SingleLineEdit* sle_find = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::DataWindow* dw_bill = nullptr;
    rt::CommandButton* cb_copy = nullptr;
    rt::CommandButton* cb_close = nullptr;

private:
    // The arguments open retrieves the notes with.
    QList<rt::Value> notesArguments() const;
    QString m_result;
};
