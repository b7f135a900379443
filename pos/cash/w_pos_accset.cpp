/*
 * Lets the user choose the money account behind each of four ways of payment and keeps the choices
 * as till settings. open() fills the lists from the account names and selects what each setting
 * holds; cb_ok_clicked() puts the texts of the lists into the shared settings store and saves it.
 * Both walk kWays, so loading and saving agree on which list belongs to which setting. The store
 * is changed before it is written, so a failed write has to be undone in memory too.
 */
#include "pos/cash/w_pos_accset.h"

#include "business/till/dialog_parts.h"
#include "business/till/till_settings.h"
#include "pos/cash/cash_parts.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 37, 24, 1830, 800, 0, NoFocus},    {Text, "st_1", "现金：", 110, 112, 400, 80, 0, AlignRight},
    {DropDown, "ddplb_xj", "", 530, 100, 1200, 100, 10},   {Text, "st_2", "刷卡：", 110, 280, 400, 80, 0, AlignRight},
    {DropDown, "ddplb_sk", "", 530, 268, 1200, 100, 20},   {Text, "st_3", "微信：", 110, 448, 400, 80, 0, AlignRight},
    {DropDown, "ddplb_wx", "", 530, 436, 1200, 100, 30},   {Text, "st_4", "支付宝：", 110, 616, 400, 80, 0, AlignRight},
    {DropDown, "ddplb_zfb", "", 530, 604, 1200, 100, 40},  {Button, "cb_ok", "确定", 520, 880, 400, 120, 50},
    {Button, "cb_cancel", "取消", 980, 880, 400, 120, 60},
};

// The list is a pointer to member, not an object: it is resolved on the window at hand with
// this->*, after the constructor has bound the controls.
struct Way {
    const char* name;
    rt::DropDownListBox* w_pos_accset::*list;
};

// A further way of payment needs its row here as well as a control row and a bind.
const Way kWays[] = {{"xj", &w_pos_accset::ddplb_xj},
                     {"sk", &w_pos_accset::ddplb_sk},
                     {"wx", &w_pos_accset::ddplb_wx},
                     {"zfb", &w_pos_accset::ddplb_zfb}};

} // namespace

w_pos_accset::w_pos_accset()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("账户设置"), 1904, 1140);
    rt::ControlSet(this, client(), kControls, {"Tahoma", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("ddplb_xj", ddplb_xj)
        .bind("st_2", st_2)
        .bind("ddplb_sk", ddplb_sk)
        .bind("st_3", st_3)
        .bind("ddplb_wx", ddplb_wx)
        .bind("st_4", st_4)
        .bind("ddplb_zfb", ddplb_zfb)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_pos_accset::open()
{
    const QStringList accounts = cash::accountNames();
    for (const Way& way : kWays) {
        rt::DropDownListBox* list = this->*way.list;
        for (const QString& a : accounts)
            list->addItem(a);
        const QString saved = bizcore::f_poskey(QString::fromLatin1(way.name));
        // indexOf() counts from 0 and selectItem() from 1, so the first account, found at 0, is
        // selected as item 1. A saved name that is not among the accounts gives -1 and leaves the
        // list without a selection.
        const int at = saved.isEmpty() ? -1 : int(accounts.indexOf(saved));
        if (at >= 0)
            list->selectItem(at + 1);
        else
            list->setCurrentIndex(-1);
    }
}

void w_pos_accset::cb_ok_clicked()
{
    rt::DataStore& settings = bizcore::TillSettings::store();
    // The settings as they were, so that a failed write changes nothing.
    const int rows = settings.rowCount();
    QStringList before;
    for (int r = 1; r <= rows; ++r)
        before << settings.getItemString(r, QStringLiteral("keydata"));
    // Setting a value can add a row to the store, which is why the row count was taken before this
    // loop.
    for (const Way& way : kWays)
        bizcore::TillSettings::setValue(settings, QString::fromLatin1(way.name), (this->*way.list)->text());
    QString why;
    if (!bizcore::TillSettings::save(settings, &why)) {
        // Added rows go from the end, so the old rows keep their numbers for the loop below. With
        // 10 rows before and 12 now, rows 12 and 11 are deleted, then rows 1 to 10 get their texts
        // back from positions 0 to 9.
        while (settings.rowCount() > rows)
            settings.deleteRow(settings.rowCount());
        for (int r = 1; r <= rows; ++r)
            settings.setItem(r, QStringLiteral("keydata"), before.at(r - 1));
        // The window stays open with the choices still in the lists, so the save can be tried
        // again.
        cash::tell(QStringLiteral("账户设置保存没有成功！") + why);
        return;
    }
    rt::close(this);
}

} // namespace pos
