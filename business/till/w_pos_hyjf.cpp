#include "business/till/w_pos_hyjf.h"

#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_hyjf::w_pos_hyjf()
{
    frameDialog(this, QStringLiteral("会员积分"), 3159, 1920);
    QWidget* c = client();
    gb_1 = groupBox(c, "gb_1", 37, 16, 3072, 660);
    st_1 = text(c, "st_1", QStringLiteral("会员卡号："), 110, 72, 400, 80);
    st_kh = text(c, "st_kh", QString(), 512, 72, 900, 80);
    st_5 = text(c, "st_5", QStringLiteral("姓名："), 110, 188, 400, 80);
    st_name = text(c, "st_name", QString(), 512, 188, 900, 80);
    st_2 = text(c, "st_2", QStringLiteral("积分总额："), 110, 304, 400, 80);
    st_jf = text(c, "st_jf", QString(), 512, 304, 900, 80);
    st_zk = text(c, "st_zk", QStringLiteral("本次积分："), 110, 420, 400, 80);
    em_cz = masked(c, "em_cz", QStringLiteral("####################"), 512, 408, 700, 96);
    em_cz->setAllowNegative(true);
    st_3 = text(c, "st_3", QStringLiteral("注：扣减积分请输入负数！"), 1240, 420, 1200, 80);
    rt::setTextColorCode(st_3, 16711680);
    st_4 = text(c, "st_4", QStringLiteral("备注："), 110, 540, 400, 80);
    sle_rem = edit(c, "sle_rem", 512, 528, 2500, 96);
    gb_2 = groupBox(c, "gb_2", 37, 690, 3072, 920);
    dw_jf = new rt::DataWindow(c);
    dw_jf->setObjectName(QStringLiteral("dw_jf"));
    dw_jf->setDataObject(QStringLiteral("dw_cust_jf_list"));
    rt::setGeometryUnits(dw_jf, 60, 730, 3020, 860);
    dw_jf->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_jf, row);
    });
    cb_ok = button(c, "cb_ok", QStringLiteral("确定"), 1900, 1650, 480, 120);
    cb_close = button(c, "cb_close", QStringLiteral("关闭"), 2520, 1650, 480, 120);
    em_cz->onKey = [this](int key, int) {
        if (key == 13)
            sle_rem->setFocus(Qt::TabFocusReason);
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] {
        is_result.clear();
        rt::close(this);
    };
    setTabOrder(em_cz, dw_jf);
    setTabOrder(dw_jf, sle_rem);
    setTabOrder(sle_rem, cb_ok);
    setTabOrder(cb_ok, cb_close);
}

void w_pos_hyjf::open()
{
    is_result.clear();
    loadHistory(bizcore::tillui::showMember(st_kh, st_name, st_jf, true));
    em_cz->setFocus(Qt::OtherFocusReason);
}

void w_pos_hyjf::loadHistory(const QString& card)
{
    dw_jf->setTransObject(rt::sqlca());
    dw_jf->retrieve(rt::Value(card));
}

QString w_pos_hyjf::failedText(int) const { return QStringLiteral("增加积分没有成功！"); }

void w_pos_hyjf::cb_ok_clicked()
{
    const QString card = st_kh->text();
    const rt::Decimal change = em_cz->decimal();
    const QString rem = sle_rem->text().trimmed();
    if (change.isZero()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入积分后再进行确定！"));
        return;
    }
    // The total is read again inside the unit: what another till did since
    // the dialog opened counts.
    const auto r = bizcore::MemberAccount::addPoints(rt::sqlca(), card, st_name->text(), change, rem, gs_username);
    using O = bizcore::MemberAccount::Outcome;
    if (r.outcome == O::Refused) {
        st_jf->setText(r.before.toString());
        rt::messageBox(gs_msgtitle, QStringLiteral("本次扣减积分大于积分总额，请重新输入！"));
        return;
    }
    if (r.outcome == O::Failed) {
        rt::messageBox(gs_msgtitle, failedText(r.step) + (r.step == 2 ? r.error : QString()), rt::Icon::Exclamation);
        return;
    }
    is_result = card;
    ib_done = true;
    rt::close(this);
}

void w_pos_hyjf::close() { bizcore::handBack({!ib_done, is_result, ib_done ? QStringList{is_result} : QStringList{}}); }
