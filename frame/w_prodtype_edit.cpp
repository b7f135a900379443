#include "frame/w_prodtype_edit.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/paged_picker.h"
#include "common/pinyin.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/stockpictures.h"

namespace {

rt::StaticText* caption(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* t = new rt::StaticText(text, parent);
    t->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(t, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(t, x, y, w, 72);
    return t;
}

rt::SingleLineEdit* edit(QWidget* parent, const char* name, int y)
{
    auto* e = new rt::SingleLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(e, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(e, 475, y, 920, 88);
    return e;
}

} // namespace

w_prodtype_edit::w_prodtype_edit()
{
    setTitle(QStringLiteral("商品类别"));
    setFixedSizeUnits(1573, 760);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    gb_1 = new rt::GroupBox(QString(), c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setGeometryUnits(gb_1, 37, 16, 1490, 496);
    st_1 = caption(c, "st_1", QStringLiteral("商品编码："), 110, 92, 350);
    st_code = caption(c, "st_code", QString(), 475, 92, 920);
    st_2 = caption(c, "st_2", QStringLiteral("商品类别："), 110, 228, 350);
    sle_name = edit(c, "sle_name", 216);
    st_3 = caption(c, "st_3", QStringLiteral("助记码："), 110, 364, 350);
    sle_spell = edit(c, "sle_spell", 352);

    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setGeometryUnits(cb_ok, 818, 544, 334, 112);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel = new rt::CommandButton(QStringLiteral("取消(&C)"), c);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    rt::setGeometryUnits(cb_cancel, 1189, 544, 334, 112);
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
    setTabOrder(sle_name, sle_spell);
    setTabOrder(sle_spell, cb_ok);
    setTabOrder(cb_ok, cb_cancel);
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
    if (ii_worktype == 1)
        t.execute(
            QStringLiteral("INSERT INTO T_Sys_Dict (IID, DictType, Code, DictName, Name, Spell) VALUES (?, '0001', ?, "
                           "'商品类别', ?, ?)"),
            {rt::Value(QStringLiteral("0001") + is_code), rt::Value(is_code), rt::Value(name), rt::Value(spell)});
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
