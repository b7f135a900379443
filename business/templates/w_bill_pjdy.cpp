#include "business/templates/w_bill_pjdy.h"

#include "business/menus/m_bill_pjdy.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/money_words.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"

const rt::EventTable<w_bill_pjdy>& w_bill_pjdy::userEvents()
{
    static const rt::EventTable<w_bill_pjdy> table{
        {"ue_refresh", &w_bill_pjdy::ue_refresh},
        {"ue_print", &w_bill_pjdy::ue_print},
        {"ue_sj", &w_bill_pjdy::ue_sj},
    };
    return table;
}

namespace {

rt::DataWindow* grid(QWidget* parent, const char* name, const char* object, int x, int y, int w, int h)
{
    auto* dw = new rt::DataWindow(parent);
    dw->setObjectName(QString::fromLatin1(name));
    if (object)
        dw->setDataObject(QString::fromLatin1(object));
    rt::setGeometryUnits(dw, x, y, w, h);
    return dw;
}

rt::StaticText* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h)
{
    auto* st = new rt::StaticText(QString::fromUtf8(text), parent);
    st->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(st, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(st, x, y, w, h);
    return st;
}

} // namespace

w_bill_pjdy::w_bill_pjdy()
{
    setTitle(QStringLiteral("票据打印"));
    resizeUnits(5371, 2592);
    setCentered(true);
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    menu = new m_bill_pjdy;
    menu->setParent(this);
    menu->attach(this);

    st_1 = label(c, "st_1", "开单日期：", 23, 240, 398, 76);
    dp_start = new rt::DatePicker(c);
    dp_start->setObjectName(QStringLiteral("dp_start"));
    rt::setGeometryUnits(dp_start, 398, 224, 567, 100);
    st_2 = label(c, "st_2", "-", 974, 240, 82, 76);
    dp_end = new rt::DatePicker(c);
    dp_end->setObjectName(QStringLiteral("dp_end"));
    rt::setGeometryUnits(dp_end, 1070, 224, 567, 100);
    // The list starts at the first day of the working month and ends today.
    const QDate today = rt::today();
    const QDate first = gv_year > 0 && gv_month >= 1 && gv_month <= 12 ? QDate(gv_year, gv_month, 1)
                                                                       : QDate(today.year(), today.month(), 1);
    dp_start->setValue(QDateTime(first, QTime(0, 0)));
    dp_end->setValue(QDateTime(today, QTime(0, 0)));
    st_gys = label(c, "st_gys", "收款人：", 1673, 240, 311, 76);
    sle_supp = new rt::SingleLineEdit(c);
    sle_supp->setObjectName(QStringLiteral("sle_supp"));
    rt::setControlFont(sle_supp, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(sle_supp, 1938, 224, 955, 100);
    sle_supp->onKey = [](int, int) {};
    pb_find = new rt::PictureButton(QStringLiteral("Preview!"), c);
    pb_find->setObjectName(QStringLiteral("pb_find"));
    rt::setGeometryUnits(pb_find, 2903, 228, 110, 96);
    pb_find->onClicked = [this] { ue_refresh(); };
    ln_1 = new QFrame(c);
    ln_1->setFrameShape(QFrame::HLine);
    ln_1->setLineWidth(2);
    rt::setGeometryUnits(ln_1, 0, 192, 5321, 8);

    dw_pj = grid(c, "dw_pj", "dw_bill_zp", 23, 352, 923, 2048);
    dw_pj->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto choose = [this](int row) {
        if (row < 1)
            return;
        frame::highlightOnly(*dw_pj, row);
        fu_setdw();
    };
    dw_pj->on(QStringLiteral("clicked"), [choose](int, int, int row, const QString&) { choose(row); });
    dw_pj->on(QStringLiteral("rowfocuschanged"), [choose](int row) { choose(row); });

    tab_1 = new rt::TabControl(c);
    tab_1->setObjectName(QStringLiteral("tab_1"));
    for (const char* caption : {"开票管理", "票据查询", "付款记录"})
        tab_1->addPage(QString::fromUtf8(caption));
    rt::setControlFont(tab_1, QStringLiteral("Tahoma"), -12);
    rt::setGeometryUnits(tab_1, 983, 356, 4320, 124);
    tab_1->onSelectionChanged = [this](int, int) { fu_showtab(tab_1->selectedTab()); };

    dw_back = grid(c, "dw_back", nullptr, 983, 476, 4306, 1924);
    dw_zp = grid(c, "dw_zp", "dw_zp_001", 1019, 504, 4242, 1860);
    dw_zp->setFrameShape(QFrame::NoFrame);
    dw_zp->on(QStringLiteral("itemchanged"),
              [this](int row, const QString& dwo, const QString& data) { dw_zp_itemchanged(row, dwo, data); });
    dw_zp->on(QStringLiteral("ue_keyenter"), [this]() { return dw_zp_keyenter(); });
    dw_zp->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString& dwo) { dw_zp_doubleclicked(dwo); });
    dw_zp->on(QStringLiteral("losefocus"), [this]() { dw_zp->acceptText(); });

    dw_list = grid(c, "dw_list", "dw_pj_list", 1344, 584, 686, 400);
    dw_fkjl = grid(c, "dw_fkjl", "dw_bill_pj_fkjl", 1335, 1072, 686, 400);
    for (rt::DataWindow* dw : {dw_list, dw_fkjl}) {
        dw->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        dw->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        dw->on(QStringLiteral("clicked"), [dw](int, int, int row, const QString&) { frame::highlightOnly(*dw, row); });
        dw->on(QStringLiteral("rowfocuschanged"), [dw](int row) { frame::highlightOnly(*dw, row); });
        dw->setVisible(false);
    }
    dw_fkjl->on(QStringLiteral("doubleclicked"),
                [this](int, int, int row, const QString&) { dw_fkjl_doubleclicked(row); });
    dw_supp = grid(c, "dw_supp", "dw_supp", 1326, 1548, 686, 400);
    dw_supp->setVisible(false);
    dw_print = grid(c, "dw_print", "dw_zp_001", 2679, 1504, 686, 400);
    dw_print->setVisible(false);
}

void w_bill_pjdy::open()
{
    setTitle(f_lang(title()));
    menu->translate();
    st_1->setText(f_lang(st_1->text()));
    st_gys->setText(f_lang(st_gys->text()));
    for (int i = 1; i <= 3; ++i)
        tab_1->setPageCaption(i, f_lang(tab_1->pageCaption(i)));
    dw_pj->setTransObject(rt::sqlca());
    dw_pj->retrieve();
    dw_list->setGeometry(dw_back->geometry());
    dw_fkjl->setGeometry(dw_back->geometry());
    // The supplier list comes with the master-data library; without it the
    // payee lookup finds no name.
    dw_supp->setTransObject(rt::sqlca());
    if (dw_supp->dataStore().hasLayout())
        dw_supp->retrieve();
    ue_refresh();
}

void w_bill_pjdy::activate() { gv_window = this; }

void w_bill_pjdy::fu_showtab(int tab)
{
    dw_back->setVisible(tab == 1);
    dw_zp->setVisible(tab == 1);
    dw_list->setVisible(tab == 2);
    dw_fkjl->setVisible(tab == 3);
}

int w_bill_pjdy::fu_seek(int li_flag) { return frame::seekRow(*dw_list, li_flag); }

void w_bill_pjdy::ue_refresh()
{
    const rt::Value start(QDateTime(dp_start->value().toDate(), QTime(0, 0, 0)));
    const rt::Value end(QDateTime(dp_end->value().toDate(), QTime(23, 59, 59)));
    const QString payee = sle_supp->text().trimmed();
    dw_list->setTransObject(rt::sqlca());
    const int before = dw_list->getRow();
    dw_list->setRedraw(false);
    dw_list->retrieve({start, end, rt::Value(payee)});
    if (before > 0 && before <= dw_list->rowCount())
        frame::highlightOnly(*dw_list, before);
    const QDate today = rt::today();
    const rt::Value monthStart(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 0)));
    const rt::Value todayEnd(QDateTime(today, QTime(23, 59, 59)));
    dw_fkjl->setTransObject(rt::sqlca());
    dw_fkjl->retrieve({monthStart, todayEnd});
    dw_list->setRedraw(true);
}

void w_bill_pjdy::dw_fkjl_doubleclicked(int row)
{
    if (row < 1)
        return;
    const QString supp = dw_fkjl->getItemString(row, QStringLiteral("suppname"));
    const rt::Value money = dw_fkjl->getItem(row, QStringLiteral("paymoney"));
    if (dw_zp->rowCount() < 1)
        return;
    dw_zp->setItem(1, QStringLiteral("skr"), rt::Value(supp));
    dw_zp->setItem(1, QStringLiteral("billmoney"), money);
    dw_zp->setItem(1, QStringLiteral("bigmoney"), rt::Value(f_chnmoney(money)));
    dw_zp->acceptText();
}
