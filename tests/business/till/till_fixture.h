#pragma once

// Shared by the till tests: the libraries loaded as the host loads them, a
// program folder, a database of schema and seed, scripted boxes.

#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/core/value.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <QtTest>
#include <memory>

namespace tilltest {

using stocktest::cell;
using stocktest::rows;
using tmpltest::loadLibraries;

class Fixture {
public:
    // withDatabase false: only the program folder (gs_path) and the boxes.
    bool setUp(bool withDatabase = true, bool demo = false)
    {
        if (!loadLibraries())
            return false;
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_path = folder->path();
        gs_msgtitle = QStringLiteral("送货单管理系统");
        if (withDatabase && !tarvo::test::freshDatabase(dbPath(), demo))
            return false;
        if (withDatabase) {
            startup::loadLanguageTable();
            startup::makeCaches();
            gv_lang = QStringLiteral("1");
        }
        return true;
    }
    void tearDown()
    {
        rt::sqlca().disconnect();
        dialogs.reset();
        folder.reset();
        gs_path.clear();
    }
    QString dbPath() const { return folder->filePath(QStringLiteral("Database/Database.mdb")); }

    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

// A walk-in sale stored by the till's save: one of each named product, the
// i-th at i yuan. Its number, "" when the save failed.
inline QString storedSale(const QStringList& names, const rt::Decimal& amount = rt::Decimal(1))
{
    namespace till = bizcore::till;
    rt::DataStore g;
    g.setDataObject(QStringLiteral("dw_pos_det"));
    for (int i = 1; i <= names.size(); ++i) {
        const int r = g.insertRow(0);
        g.setItem(r, "productid", QStringLiteral("P%1").arg(i));
        g.setItem(r, "productname", names[i - 1]);
        g.setItem(r, "amount", amount);
        g.setItem(r, "price", rt::Decimal(i));
        g.setItem(r, "storeprice", rt::Decimal(i));
        bizcore::TillLine::applyRow(g, r);
    }
    const QString total = g.getItem(1, "s_zhje").toDecimal().toString();
    till::PaymentFields f;
    f.zje = total;
    f.tax = QStringLiteral("0");
    f.taxRate = QStringLiteral("0");
    f.zl = QStringLiteral("0.00");
    f.xj = total;
    const till::Payment p = till::checkPayment(f, rt::Decimal(0), int(names.size()), QDate(2026, 5, 6));
    till::Sale s;
    s.ck = QStringLiteral("总仓");
    s.yyy = QStringLiteral("张三");
    s.zje = *rt::Decimal::parse(total);
    const till::SaveResult r = till::saveSale(s, g, p, QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
    return r.ok ? r.billNo : QString();
}

} // namespace tilltest
