#pragma once

#include "runtime/ui/window.h"

#include <QList>
#include <QString>

namespace rt {
class CommandButton;
class GroupBox;
class SingleLineEdit;
class StaticText;
class Transaction;
} // namespace rt

// The editor frame of the supplier and salesman dialogs: one record of a
// table with an IID key and a typed code. A new record is parameter "" (or
// anything that reads as 0) and gets a code proposed from the largest IID in
// "0000"; a stored one is loaded by its IID with the code display-only.
// Enter walks the successor table (the name field first fills the search
// code with lower-case pinyin initials), and Enter on OK saves; every field
// selects its text on entry. OK trims the fields, runs the checks in table
// order, counts other rows with the same code (a failed count blocks), takes
// the key and writes inside one unit of work, then closes.

namespace bizcore {

class CodedEditor : public rt::ResponseWindow {
    Q_OBJECT
public:
    struct Field {
        const char* edit;  // "sle_code"
        const char* label; // "st_1"
        const char* caption;
        const char* column; // the table column, "" for none
        int x, y, width;    // the edit, in layout units; its label stands left of it
        int labelWidth = 380;
    };
    struct Spec {
        QString title;
        QString table;
        int width = 0, height = 0;
        int groupHeight = 0;                      // the group box around the fields
        QList<Field> fields;                      // the first three: code, name, search code
        QList<QString> saveOrder;                 // the columns in the order the statements write them
        QList<QPair<QString, QString>> enterWalk; // edit → edit or "cb_ok"
        bool numericCode = false;                 // the code must be all digits
        QString duplicateText;
        QString insertFailed, updateFailed; // followed by the database's text
    };

    explicit CodedEditor(const Spec& spec);

    void open() override;
    void cb_ok_clicked();
    void cb_cancel_clicked();

    // The edit of a column's field or by its control name.
    rt::SingleLineEdit* field(const QString& editName) const;

    // The code a new record is offered: the largest IID + 1 as "0000"; an
    // unreadable maximum counts as an empty table.
    QString proposedCode() const;
    // All digits and at least one.
    static bool isAllDigits(const QString& s);

    long long ii_iid = 0;
    rt::GroupBox* gb_1 = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

private:
    void refuse(const QString& text);
    // The row queued with the unit's commit; key: a new row's.
    bool write(rt::Transaction& t, const QList<QPair<QString, QString>>& values, qint64 key, QString& failText);

    const Spec m_spec;
    QList<rt::StaticText*> m_labels;
    QList<rt::SingleLineEdit*> m_edits;
};

} // namespace bizcore
