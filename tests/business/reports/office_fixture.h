#pragma once

// The chain's office's reports over three shops whose note numbers,
// customer codes and names, salesmen's names and product codes repeat from
// shop to shop (shop 3's P1 is another product), and the choice of shops as
// the office makes it.

#include "runtime/ui/controls_lists.h"

#include <QStringList>
#include <QtTest>

namespace officetest {

// Shop 3 has no login of its own: the office reports on it all the same.
// The office's product P2 and shop 2's are what their product boxes find.
inline const char* kThreeShops = R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('3', '', '东门店');
INSERT INTO T_Product (RegID, ProductID, ProductName) VALUES ('', 'P2', '袜'), ('2', 'P2', '袜');
INSERT INTO T_Bill (RegID, BillNO, SendDate, IsCancel, CustID, CustName, SalesmanName, CarID, OrderNO, LinkMan,
                    QkMoney) VALUES
  ('1', '202603020001', '2026-03-02 09:00:00', 0, 'C1', '客户A', '业务员A', '车1', '城一', '收货人一', 20),
  ('2', '202603020001', '2026-03-02 10:00:00', 0, 'C1', '客户A', '业务员A', '车1', '城二', '收货人二', 50),
  ('2', '202603030001', '2026-03-03 10:00:00', 0, 'C2', '客户B', '业务员A', '车2', '城三', '收货人三', 15),
  ('3', '202603020001', '2026-03-02 11:00:00', 0, 'C1', '客户A', '业务员A', '车1', '城四', '收货人四', 50),
  ('3', '202603020002', '2026-03-02 12:00:00', 1, 'C1', '客户A', '业务员A', '车1', '城五', '收货人五', 90);
INSERT INTO T_BillDetail (RegID, BillNO, CustID, ProductID, ProductName, Amount, BillMoney, InMoney, Lr) VALUES
  ('1', '202603020001', 'C1', 'P1', '鞋', 2, 20, 12, 8),
  ('2', '202603020001', 'C1', 'P1', '鞋', 3, 45, 18, 27), ('2', '202603020001', 'C1', 'P2', '袜', 1, 5, 2, 3),
  ('2', '202603030001', 'C2', 'P1', '鞋', 1, 15, 6, 9),
  ('3', '202603020001', 'C1', 'P1', '帽', 5, 50, 30, 20), ('3', '202603020002', 'C1', 'P1', '帽', 9, 90, 54, 36);
)SQL";

// The office's choice of shops, in the box's order.
inline const QStringList kChoices{"全部门店", "1 1店", "2 2店", "3 东门店"};

inline QStringList items(rt::DropDownListBox* box)
{
    QStringList out;
    for (int i = 1; i <= box->totalItems(); ++i)
        out << box->text(i);
    return out;
}

// Another choice by the keys, from the first (全部门店): it refreshes at once.
inline void choose(rt::DropDownListBox* box, int choice)
{
    box->setFocus();
    for (int i = 1; i < choice; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

} // namespace officetest
