#pragma once

#include "frame/record_editor.h"

namespace rt {
class Transaction;
}

// Writes a new SMS template or changes the text of one. Opened with the
// template's IID as decimal text, or "" (or anything that is no number) for
// a new one. A new template's IID is the largest + 1, taken in the unit of
// work of its insert.
class w_msg_edit : public frame::RecordEditor {
    Q_OBJECT
public:
    w_msg_edit();

    qint64 ii_iid = 0;

    static const QString kEmpty;
    static const QString kGone;
    // A new template, as the editor's save stores it: IID the largest + 1
    // inside one unit of work with the insert. The new IID, or 0 when the
    // database refused (its text in t).
    static qint64 storeNew(rt::Transaction& t, const QString& text);

protected:
    void load() override;
    void save() override;
};
