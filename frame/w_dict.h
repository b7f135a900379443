#pragma once

#include "frame/list_nav.h"
#include "frame/plain_list.h"

#include <QStringList>

// The code lists: the types on the left, the entries of the chosen type on
// the right. The commands act on the grid that had the focus last
// (ii_focus 1 types, 2 entries); a blank placeholder row is no target.
class w_dict : public frame::CloseEvent<frame::PlainList> {
    Q_OBJECT
public:
    w_dict();

    void open() override;
    void ue_refresh() override;

    // Filters the entries to the type of row r of the types grid.
    void selectType(int r);

    rt::DataWindow* dw_type = nullptr;
    int ii_focus = 1;

    // The types a new installation ships: other modules look them up.
    static QStringList shippedTypes();
    // Where entries of a list are stored by name: "Table.Column" per list.
    static QList<QPair<QString, QString>> usesOf(const QString& dictName);

private:
    void confineToShop();
    bool m_confined = false;

protected:
    void openingReads(rt::ReadAhead& ahead) override;
    rt::DataWindow* commandGrid() override;
    bool isCommandRow(rt::DataWindow& grid, int row) override;
    bool addParm(QString& parm) override;
    QString editParm(rt::DataWindow& grid, int row) override;
    bool mayDelete(rt::DataWindow& grid, int row) override;
    bool deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t) override;
};
