/*
 * Puts delivery notes into T_Bill with a plain INSERT, without going through the editor's save,
 * and drives the w_bill_list window over them. A test calls setUp first, which sets the working
 * month to December 2017, then adds its notes and rights, and then calls openList. The helpers
 * that read or change rows work through the pointer openList stores, so they need an open window.
 * They find a row by the note's IID, which does not depend on how the list is sorted. On tearDown
 * the window closes before the base fixture goes.
 */
#pragma once

// Shared by the delivery-note list tests: the delivery fixture plus notes
// written straight into T_Bill, users with rights, and the list window.

#include "business/delivery/w_bill_list.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QApplication>
#include <QtTest>
#include <algorithm>

namespace listtest {

using deliverytest::rows;
using deliverytest::run;

// A head row: what the list shows and tests.
struct Note {
    int iid;
    int year, month;
    QString sendDate; // yyyy-mm-dd
    QString rcdMan;
    QString isCheck = QStringLiteral("未审核");
    int isPos = 0;
    QString custId = QStringLiteral("C1");
};

// BillNO pads the IID to four digits and ShowNO does not: IID 7 gives B0007 and S7. The sendDate
// text fills NDate at 09:00 and SendDate at midnight. A failed insert returns false before the
// commit is tried.
inline bool insertNote(const Note& n)
{
    return rt::sqlca().execute(
               QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, NDate, SendDate, CustID, "
                              "CustName, BillNum, BillMoney, QkMoney, PreArrears, SumArrears, RcdMan, IsCheck, IsSk, "
                              "IsCancel, IsPos, BillStatus, Ck) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '甲', 1, 10, 10, 0, "
                              "10, ?, ?, '未收款', 0, ?, '未发货', '产品库')"),
               {n.iid, QStringLiteral("B%1").arg(n.iid, 4, 10, QChar(u'0')), QStringLiteral("S%1").arg(n.iid), n.year,
                n.month, QDateTime(QDate::fromString(n.sendDate, Qt::ISODate), QTime(9, 0)),
                QDateTime(QDate::fromString(n.sendDate, Qt::ISODate), QTime(0, 0)), n.custId, n.rcdMan, n.isCheck,
                n.isPos})
        == 0
        && rt::sqlca().commit() == 0;
}

inline bool grant(const QString& login, const QString& right)
{
    // The two-argument arg fills both markers in one pass. The key is login and right joined, so
    // one right granted twice to a login gives the same IID.
    return run(QStringLiteral("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES ('%1%2', '%1', '%2')")
                   .arg(login, right));
}

// Logs in as login with display name.
inline void loginAs(const QString& login, const QString& name)
{
    gs_userid = login;
    gs_username = name;
}

class Fixture : public deliverytest::Fixture {
public:
    bool setUp()
    {
        if (!deliverytest::Fixture::setUp())
            return false;
        gv_year = 2017;
        gv_month = 12;
        gv_systype = QStringLiteral("1");
        return true;
    }
    void tearDown()
    {
        closeList();
        deliverytest::Fixture::tearDown();
    }
    w_bill_list* openList()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_list"));
        list = ref.as<w_bill_list>();
        if (list)
            QApplication::processEvents();
        return list;
    }
    void closeList()
    {
        // The validity check covers a test that has already closed the window itself.
        if (list && rt::WindowRef(list).isValid())
            rt::close(list);
        list = nullptr;
        QApplication::processEvents();
    }
    // The keys of the listed notes, ascending.
    QList<int> keys() const
    {
        QList<int> out;
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            out << int(list->dw_bill->getItem(r, QStringLiteral("iid")).toLong());
        // Sorted so that a test can compare keys whatever order the list shows.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Rows count from 1, so 0 means that the note is not listed.
    int rowOf(int iid) const
    {
        for (int r = 1; r <= list->dw_bill->rowCount(); ++r)
            if (list->dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid)
                return r;
        return 0;
    }
    // Makes the note's row current, as a click does.
    void choose(int iid) const
    {
        const int r = rowOf(iid);
        QVERIFY(r > 0);
        list->dw_bill->setRow(r);
    }
    void tick(int iid) const { list->dw_bill->setItem(rowOf(iid), QStringLiteral("checkit"), 1); }
    QStringList messages() const { return dialogs->messages().texts(); }

    // Null until openList succeeds and again after closeList.
    w_bill_list* list = nullptr;
};

} // namespace listtest
