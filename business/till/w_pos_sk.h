#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The member card lookup of the till: a card number, mobile number or name
// typed or swiped names one member, handed back as
// "card,name,level,discount,points,balance" and as those six fields.
class w_pos_sk : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_sk();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    // The record of a member as the till reads it.
    static QStringList recordOf(const QString& custId, const QString& name, const QString& level, const rt::Value& zk,
                                const rt::Value& jf, const rt::Value& ye);

    QString is_return;
    QStringList is_fields;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::SingleLineEdit* sle_id = nullptr;
    rt::CommandButton* cb_ok = nullptr;
};
