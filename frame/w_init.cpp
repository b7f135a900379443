#include "frame/w_init.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QGroupBox>

// The kept balances go with the documents: the stock and partner rebuilds
// start from them, and a code used again must not take an old kept figure.
// A customer's points and top-ups go with the customers, for the same
// reason: a customer made again under the code would inherit them.
const QList<QPair<QString, int>>& w_init::steps()
{
    static const QList<QPair<QString, int>> list{
        {"T_Bill", 0},      {"T_BillDetail", 200},   {"T_Bill_Bj", 0},        {"T_BillBjDetail", 0},
        {"T_Bill_Exp", 0},  {"T_Bill_Dd", 0},        {"T_BillDdDetail", 300}, {"T_Bill_Pj", 0},
        {"T_BillDb", 0},    {"T_BillDbDetail", 400}, {"T_BillIn", 0},         {"T_BillInDetail", 500},
        {"T_BillInPay", 0}, {"T_BillOutPay", 600},   {"T_BillPd", 0},         {"T_BillPdDetail", 700},
        {"T_BillSy", 0},    {"T_BillSyDetail", 800}, {"T_Customer", 0},       {"T_Product", 0},
        {"T_SaleMan", 0},   {"T_BillOutFp", 900},    {"T_Store", 0},          {"T_Supplier", 1000},
        {"T_StoreKept", 0}, {"T_PartnerKept", 0},    {"T_Cust_Jf", 0},        {"T_Recharge", 0},
    };
    return list;
}

w_init::w_init()
{
    setTitle(QStringLiteral("系统初始化"));
    setFixedSizeUnits(2619, 732);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 55, 48, 2514, 332, 0, KeepFont},
        {Button, "cb_cancel", "取消(&C)", 2080, 468, 457, 128},
        {Button, "cb_ok", "确定(&O)", 1591, 468, 457, 128},
        {Progress, "hpb_1", "", 101, 136, 2414, 192},
    };
    rt::ControlSet(this, client(), controls, {"Arial", 12})
        .bind("gb_1", gb_1)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok)
        .bind("hpb_1", hpb_1);
    hpb_1->setStep(10);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_init::open()
{
    setTitle(f_lang(title()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
}

void w_init::cb_ok_clicked()
{
    if (gs_userid != QLatin1String("admin")) {
        rt::messageBox(gs_msgtitle, QStringLiteral("对不起，您没有执行初始化的权限！"), rt::Icon::Information,
                       rt::Buttons::Ok);
        return;
    }
    if (rt::messageBox(gs_msgtitle,
                       QStringLiteral("当前操作将会删除系统中的所有数据，这是非常危险的操作，强烈建议您先备份数据库，"
                                      "您确定要进行初始化吗？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 2)
        != 1)
        return;
    hpb_1->setMaxPosition(1000);
    hpb_1->setPosition(100);
    rt::Transaction& t = rt::sqlca();
    QString error;
    bool done = false;
    {
        rt::UnitOfWork unit(t);
        bool ok = !unit.failed();
        for (const auto& [table, position] : steps()) {
            if (!ok)
                break;
            // The table names are the fixed list above. The deletes go with
            // the commit, in the trip that takes the lock.
            ok = t.executeLater(QStringLiteral("DELETE FROM %1").arg(table), {}) >= 0 && t.sqlCode() != -1;
            if (ok && position > 0)
                hpb_1->setPosition(position);
        }
        done = ok && unit.commit();
        if (!done)
            error = t.sqlErrText();
    }
    if (!done) {
        hpb_1->setPosition(0);
        rt::messageBox(gs_msgtitle, QStringLiteral("系统初始化没有成功！") + error, rt::Icon::Information,
                       rt::Buttons::Ok);
        return;
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("系统初始化成功，欢迎使用！"), rt::Icon::Information, rt::Buttons::Ok);
    hpb_1->setPosition(0);
}
