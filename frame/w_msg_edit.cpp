#include "frame/w_msg_edit.h"

#include "client/globals.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QGroupBox>

const QString w_msg_edit::kEmpty = QStringLiteral("短信内容不能为空！");
const QString w_msg_edit::kGone = QStringLiteral("该短信模板已不存在！");

namespace {

const QString kText = QStringLiteral("msgtext");

// The next key, or -1 when the query failed.
qint64 nextKey(rt::Transaction& t) { return brix::nextKey(t, QStringLiteral("T_Sys_MsgMode")); }

using namespace rt::ctl;

// One form, no tabs.
const rt::ControlRow kControls[] = {
    {Tab, "tab_1", "", 23, 16, 2533, 112, 0, Hidden},
    {Group, "gb_1", "", 23, 8, 2400, 320, 0, NoFocus | KeepFont},
    {Grid, "dw_info", "", 50, 56, 2330, 250, 0, NoFrame | EnterNextColumn | NoScrollBars},
    {Button, "cb_ok", "确定(&O)", 1380, 368, 500, 120},
    {Button, "cb_cancel", "取消(&C)", 1910, 368, 500, 120},
};

} // namespace

w_msg_edit::w_msg_edit()
    : frame::RecordEditor(QStringLiteral("短信模板"), {}, QStringLiteral("dw_msg_mode_edit"), kText, QSize(2450, 520),
                          kControls)
{
}

void w_msg_edit::load()
{
    bool number = false;
    const qint64 key = rt::message().stringParm.toString().trimmed().toLongLong(&number);
    ii_iid = number ? key : 0;
    dw_info->setTransObject(rt::sqlca());
    if (ii_iid == 0) {
        dw_info->insertRow(0);
    } else if (dw_info->retrieve(rt::Value(ii_iid)) < 1) {
        // Deleted meanwhile (or unreadable): nothing to edit.
        inform(kGone);
        rt::close(this);
        return;
    }
    focusField(kText);
}

qint64 w_msg_edit::storeNew(rt::Transaction& t, const QString& text)
{
    // The key and the insert in one unit of work: two clients never share a
    // key, and each attempt (a retry, the next OK after a refusal) takes it
    // anew.
    qint64 key = 0;
    const brix::ShopScope shop = brix::shopScope(t);
    const bool stored = rt::UnitOfWork::run(t, [&] {
        key = nextKey(t);
        return key > 0
            && t.execute(QStringLiteral("INSERT INTO T_Sys_MsgMode (IID, MsgText%1) VALUES (?, ?%2)")
                             .arg(shop.insertColumn(), shop.insertMark()),
                         shop.bound({rt::Value(key), rt::Value(text)}))
            == 0;
    });
    return stored ? key : 0;
}

void w_msg_edit::save()
{
    if (dw_info->rowCount() < 1)
        return;
    dw_info->acceptText();
    const rt::Value text = dw_info->getItem(1, kText);
    if (text.isNull() || text.toString().isEmpty()) {
        inform(kEmpty);
        focusField(kText);
        return;
    }
    rt::Transaction& t = rt::sqlca();
    bool saved = false;
    if (ii_iid == 0) {
        const qint64 key = storeNew(t, text.toString());
        saved = key > 0;
        if (saved)
            dw_info->setItem(1, QStringLiteral("iid"), rt::Value(key));
    } else {
        saved = rt::UnitOfWork::run(t, [&] { return dw_info->update(false) == 1; });
    }
    if (!saved) {
        inform(QStringLiteral("数据保存失败！") + t.sqlErrText());
        return;
    }
    dw_info->resetUpdate();
    rt::close(this);
}
