#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class StaticText;
} // namespace rt

namespace pos {

// The shop's receipt logo: "poslogo.png" in the program folder, chosen,
// replaced or removed; the file changes only on OK.
class w_pos_logo : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_logo();

    void open() override;
    void st_1_clicked();
    void st_2_clicked();
    void cb_1_clicked();

    // gs_path's "poslogo.png".
    static QString logoPath();

    QString is_changeimg;
    QString is_picture; // what p_img shows: a file, or "" once cleared

    rt::StaticText *p_img = nullptr, *st_1 = nullptr, *st_2 = nullptr;
    rt::CommandButton *cb_1 = nullptr, *cb_cancel = nullptr;

private:
    void show(const QString& picture);
};

} // namespace pos
