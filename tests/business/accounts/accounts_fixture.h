#pragma once

// Shared by the receipt and current-account tests: the client libraries and
// bizcore registered as the host registers them, a fresh installation with
// a clock fixed on 2026-03-15 and the working period 2026/03, and one
// customer C001 who was delivered 1000.00, paid 300.00 and owes 700.00.

#include "client/globals.h"
#include "runtime/core/clock.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <memory>

namespace acctest {

using stocktest::rows;

inline const char* kCustomer =
    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, SellNum, SellMoney, PayMoney, AccMoney, "
    "FpMoney) VALUES (1, 'C001', '和顺商行', 'hsh', '样板路1号', '13700000001', 1, 1000, 300, 700, 0);"
    "INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, BillMoney, "
    "ZkMoney, YsMoney, PayMoney, QkMoney, IsCancel, IsPos) VALUES (1, '202603010001', '202603010001', 2026, 3, 1, "
    "'2026-03-01 09:00:00', '2026-03-01 09:00:00', 'C001', '和顺商行', 1000, 0, 1000, 300, 700, 0, 0);"
    "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三'), (2, '02', '李四')";

struct Fixture {
    Fixture() : clock(QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0)))
    {
        ok = db.ok && mdtest::run(db, QString::fromUtf8(kCustomer));
        gs_msgtitle = QStringLiteral("送货单管理系统");
        gs_username = QStringLiteral("管理员");
        gs_userid = QStringLiteral("admin");
        gs_keytype = QStringLiteral("1"); // settings from System.ini
        gv_year = 2026;
        gv_month = 3;
    }
    QString dbPath() { return db.folder.filePath(QStringLiteral("Database/Database.mdb")); }

    clienttest::Installation db;
    rt::FixedClock clock;
    tarvo::test::ScriptedDialogs dialogs;
    bool ok = false;
};

} // namespace acctest
