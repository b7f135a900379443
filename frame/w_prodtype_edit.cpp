#include "frame/w_prodtype_edit.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/paged_picker.h"
#include "common/pinyin.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

w_prodtype_edit::w_prodtype_edit()
{
    setTitle(QStringLiteral("商品类别"));
    setFixedSizeUnits(1573, 760);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 37, 16, 1490, 496, 0, KeepFont},
        {Text, "st_1", "商品编码：", 110, 92, 350, 72},
        {Text, "st_code", "", 475, 92, 920, 72},
        {Text, "st_2", "商品类别：", 110, 228, 350, 72},
        {Edit, "sle_name", "", 475, 216, 920, 88, 10},
        {Text, "st_3", "助记码：", 110, 364, 350, 72},
        {Edit, "sle_spell", "", 475, 352, 920, 88, 20},
        {Button, "cb_ok", "确定(&O)", 818, 544, 334, 112, 30, KeepFont},
        {Button, "cb_cancel", "取消(&C)", 1189, 544, 334, 112, 40, KeepFont},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_code", st_code)
        .bind("st_2", st_2)
        .bind("sle_name", sle_name)
        .bind("st_3", st_3)
        .bind("sle_spell", sle_spell)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };

    sle_name->onKey = [this](int key, int) {
        if (key != 13)
            return;
        sle_spell->setText(f_getpy(rt::Value(sle_name->text())).toLower());
        sle_spell->setFocus();
    };
    sle_spell->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->setFocus();
    };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
}

void w_prodtype_edit::open()
{
    setTitle(f_lang(title()));
    st_2->setText(f_lang(st_2->text()));
    st_3->setText(f_lang(st_3->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    const QString parm = rt::message().stringParm.toString();
    const qsizetype comma = parm.indexOf(u',');
    is_code = comma < 0 ? parm : parm.left(comma);
    is_name = comma < 0 ? QString() : parm.mid(comma + 1);
    ii_worktype = is_name.isEmpty() ? 1 : 2;
    st_code->setText(is_code);
    sle_name->setText(is_name);
    sle_name->setFocus();
}

void w_prodtype_edit::cb_ok_clicked()
{
    const QString name = sle_name->text();
    const QString spell = sle_spell->text();
    if (name.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入名称后再保存！"), rt::Icon::Information, rt::Buttons::Ok);
        sle_name->setFocus();
        return;
    }
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope(t);
    if (ii_worktype == 1)
        t.execute(QStringLiteral("INSERT INTO T_Sys_Dict (IID, DictType, Code, DictName, Name, Spell%1) VALUES (?, "
                                 "'0001', ?, '商品类别', ?, ?%2)")
                      .arg(shop.insertColumn(), shop.insertMark()),
                  shop.bound({rt::Value(QStringLiteral("0001") + is_code), rt::Value(is_code), rt::Value(name),
                              rt::Value(spell)}));
    else
        t.execute(QStringLiteral("UPDATE T_Sys_Dict SET Name = ?, Spell = ? WHERE DictType = '0001' AND Code = ?"),
                  {rt::Value(name), rt::Value(spell), rt::Value(is_code)});
    if (t.sqlCode() != 0) {
        const QString error = t.sqlErrText();
        t.rollback();
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存没有成功！") + error, rt::Icon::Information,
                       rt::Buttons::Ok);
        return;
    }
    if (t.commit() != 0) {
        const QString error = t.sqlErrText();
        t.rollback();
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存没有成功！") + error, rt::Icon::Information,
                       rt::Buttons::Ok);
        return;
    }
    is_name = name;
    m_saved = true;
    rt::close(this);
}

void w_prodtype_edit::cb_cancel_clicked()
{
    is_name.clear();
    rt::close(this);
}

void w_prodtype_edit::close()
{
    brix::PickerResult r;
    r.value = is_name;
    r.cancelled = !m_saved;
    rt::message().clear();
    rt::message().setParm(rt::Value(is_name));
    rt::message().setObject(r);
}
