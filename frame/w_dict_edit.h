#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

class QGroupBox;
class QLabel;

namespace rt {
class Transaction;
}

// Adds a dictionary type or an entry of a type, or renames one. Opened with
// "1" (new type), "1" + DictType (new entry of it) or "2" + IID (edit).
// The code shown for a new row is a proposal: the save takes the next free
// one inside its unit of work.
class w_dict_edit : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_dict_edit();

    void open() override;
    void cb_ok_clicked();

    QString is_iid;
    int ii_type = 1;
    int ii_worktype = 1;

    QGroupBox* gb_1 = nullptr;
    QLabel* st_1 = nullptr;
    rt::SingleLineEdit* sle_code = nullptr;
    QLabel* st_2 = nullptr;
    rt::SingleLineEdit* sle_name = nullptr;
    QLabel* st_3 = nullptr;
    rt::SingleLineEdit* sle_spell = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

    // The next type code, or the next entry code of type; "" past 9999 or
    // when the query fails.
    static QString nextTypeCode(rt::Transaction& t);
    static QString nextEntryCode(rt::Transaction& t, const QString& type);

private:
    bool write(rt::Transaction& t, const QString& name, const QString& spell);
    bool noCode(rt::Transaction& t);
    QString m_reason;
};
