#pragma once

#include "frame/list_nav.h"
#include "frame/plain_list.h"

// The supplier list: every T_Supplier row, the editor w_supp_edit, print
// after the printer set-up, and the spreadsheet import. A supplier that
// purchases or payments name is not deleted.
class w_supp : public frame::CloseEvent<frame::PlainList> {
    Q_OBJECT
    RT_USER_EVENTS(w_supp, frame::CloseEvent<frame::PlainList>)
public:
    w_supp();

    void open() override;
    void ue_print();
    void ue_import();
    // Imports the first sheet of a file; the closing message is shown.
    void importFile(const QString& path);

    static const QString kInUse;

protected:
    bool mayDelete(rt::DataWindow& grid, int row) override;
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};

// The salesman list. Documents hold a salesman's name: a salesman a
// document head names is not deleted.
class w_sale : public frame::CloseEvent<frame::PlainList> {
    Q_OBJECT
    RT_USER_EVENTS(w_sale, frame::CloseEvent<frame::PlainList>)
public:
    w_sale();

    void ue_print();

    static const QString kInUse;
    // The document heads that carry SalesmanID.
    static const QStringList kDocumentHeads;

protected:
    bool mayDelete(rt::DataWindow& grid, int row) override;
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};
