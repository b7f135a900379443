// The toolbar menus of the orders, quotations, waybills, invoices,
// purchases, stock documents, reports, templates, column settings and master
// data as their item tables hold them: every column of each item, the
// menu's own text and its look.

#include "business/menus/item_table_menu.h"
#include "client/globals.h"
#include "frame/menu_look.h"
#include "runtime/ui/application.h"
#include "runtime/ui/stockpictures.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/program_folder.h"

#include <QFileInfo>
#include <memory>

namespace {

// A null pointer and an empty string both come out as "-", so an unset column stays visible and
// the comma positions in a row do not shift.
QString cell(const char* text) { return text && *text ? QString::fromUtf8(text) : QStringLiteral("-"); }

// name, caption, button text, picture, pressed picture, menu image, merge
// option, button by definition, on the menu bar, event, print value.
QString describe(const bizcore::ItemTableMenu& m)
{
    // Names come from itemNames() in the menu's own order, so the result fixes the order of the
    // items as well as their contents.
    QStringList out;
    for (const QString& name : m.itemNames()) {
        // Both lookups are dereferenced without a test, which relies on itemNames() returning only
        // names that entry() and item() know.
        const bizcore::ItemTableMenu::Entry& e = *m.entry(name);
        const rt::MenuItem* i = m.item(name);
        // The row mixes two sources: i is the live menu item and e the table entry behind it. A
        // null toolbarText falls back to the item's text, while an empty one prints "-", so the
        // two cases can be told apart. mergeOption 0 prints "-". For printBig only a negative
        // value does, because 0 is a real value there: 0 prints as "0". The column order must
        // match the rows in tables_data().
        out << QStringList{i->name,
                           i->text,
                           e.toolbarText ? cell(e.toolbarText) : i->text,
                           i->toolbarPicture,
                           cell(e.downPicture),
                           i->menuPicture.isEmpty() ? QStringLiteral("-") : i->menuPicture,
                           e.mergeOption ? QString::number(e.mergeOption) : QStringLiteral("-"),
                           i->toolbarVisible ? QStringLiteral("button") : QStringLiteral("no button"),
                           i->visible ? QStringLiteral("bar") : QStringLiteral("-"),
                           i->event,
                           i->printBig < 0 ? QStringLiteral("-") : QString::number(i->printBig)}
                   .join(u',');
    }
    // The newline stands between items and not after the last, so the last line of each expected
    // text has no "\n".
    return out.join(u'\n');
}

} // namespace

// Two checks work on the same tables. tables() compares chosen menus with literal rows, reading
// pictures as plain text, while picturesExist() walks the class registry and tests that those
// texts lead to something that can be drawn. A new menu class therefore gets its pictures checked
// by itself, but its columns only once a row is added in tables_data().
class TestMenuTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others, and a failed check here keeps the test
    // functions from running at all.
    void initTestCase()
    {
        // Both loads come before any menu is made, since the tests below create menus by class
        // name only and never construct a menu type directly.
        QVERIFY(clienttest::loadClientLibraries());
        QVERIFY(stocktest::loadBizcore());
    }

    // Qt Test calls this before tables() and then runs tables() once per row. The row name repeats
    // the class name, so a failure names the menu and a single one can be run with an argument
    // such as tables:m_rpt.
    void tables_data()
    {
        // Column names and types must agree with the QFETCH lines in tables(), which look the
        // values up by name.
        QTest::addColumn<QString>("menu");
        // The colour column is qint64, and each row casts its literal to match: Qt Test asserts
        // when the type of a streamed value differs from that of its column, and a bare literal of
        // this size would be an int.
        QTest::addColumn<qint64>("bitmaps");
        // The rows stream plain literals into this QString column, which Qt Test decodes as UTF-8,
        // so the Chinese texts depend on this source being compiled as UTF-8.
        QTest::addColumn<QString>("items");
        // Reading the second line as an example: m_首条 has caption and button text 首条, toolbar
        // picture vcrfirst!, no pressed picture, menu image icons\edit.gif and merge option 4; it
        // has a toolbar button, is not on the menu bar, raises ue_First and carries no print
        // value.
        QTest::newRow("m_xs_fp") << "m_xs_fp" << qint64(32890309)
                                 << "m_开票,开票,开票,icons\\add.gif,-,icons\\add.gif,-,button,-,ue_New,-\n"
                                    "m_首条,首条,首条,vcrfirst!,-,icons\\edit.gif,4,button,-,ue_First,-\n"
                                    "m_上条,上条,上条,vcrprior!,-,icons\\candle.gif,-,button,-,ue_Prev,-\n"
                                    "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
                                    "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
                                    "m_导出,导出,导出,custom033!,-,-,-,button,-,ue_Export,-\n"
                                    "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
                                    "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Two items raise ue_Print here and differ in the last column: m_打印 carries 0 and m_打印繁体
        // carries 1. m_打印 also shows the button text 打印简体 while its caption stays 打印. Separators
        // are compared as written, so icons/add.gif and icons\add.gif are different values in this
        // test.
        QTest::newRow("m_bill_dd_list")
            << "m_bill_dd_list" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_修改,修改,修改,custom072!,-,-,-,button,-,ue_Edit,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_刷新,刷新,刷新,icons\\refresh.gif,icons\\refresh.gif,-,-,button,-,ue_Refresh,-\n"
               "m_查找,查找,查找,custom062!,-,-,-,button,-,ue_Find,-\n"
               "m_完成,完成,完成,icons/right.gif,icons/right.gif,-,-,button,-,ue_OK,-\n"
               "m_打印,打印,打印简体,print!,-,Print!,-,button,-,ue_Print,0\n"
               "m_打印繁体,打印繁体,打印繁体,print!,Print!,-,-,button,-,ue_Print,1\n"
               "m_首张,首张,首张,vcrfirst!,-,-,-,button,-,ue_First,-\n"
               "m_上张,上张,上张,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下张,下张,下张,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末张,末张,末张,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_导出,导出,导出,custom033!,custom033!,-,-,button,-,ue_Export,-\n"
               "m_单据设计,单据设计,单据设计,custom032!,custom032!,-,-,button,-,ue_Sj,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Compared with m_bill_dd_list, this one has saving, row and settings items and no print,
        // export, refresh or design items. m_保存 carries merge option 2 next to the 1 of m_新增.
        QTest::newRow("m_bill_dd") << "m_bill_dd" << qint64(33354732)
                                   << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
                                      "m_修改,修改,修改,custom072!,-,-,-,button,-,ue_Edit,-\n"
                                      "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
                                      "m_保存,保存,保存,save!,-,-,2,button,-,ue_Save,-\n"
                                      "m_增行,增行,增行,icons\\plus.gif,-,-,-,button,-,ue_AddRow,-\n"
                                      "m_减行,减行,减行,icons/busy.gif,-,-,-,button,-,ue_DelRow,-\n"
                                      "m_查找,查找,查找,custom062!,-,-,-,button,-,ue_Find,-\n"
                                      "m_首张,首张,首张,vcrfirst!,-,-,-,button,-,ue_First,-\n"
                                      "m_上张,上张,上张,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
                                      "m_下张,下张,下张,vcrnext!,-,-,-,button,-,ue_Next,-\n"
                                      "m_末张,末张,末张,vcrlast!,-,-,-,button,-,ue_End,-\n"
                                      "m_设置,设置,设置,preferences!,-,-,-,button,-,ue_Set,-\n"
                                      "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // The print value is not tied to ue_Print: m_查看 raises ue_View and carries 0 too. Case
        // counts as well, as in m_首条, whose picture is vcrfirst! and whose pressed picture is
        // VCRFirst!.
        QTest::newRow("m_bill_bj_list")
            << "m_bill_bj_list" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,0\n"
               "m_查看,查看,查看,preview!,Preview!,-,-,button,-,ue_View,0\n"
               "m_首条,首条,首条,vcrfirst!,VCRFirst!,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上条,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_单据设计,单据设计,单据设计,custom032!,custom032!,-,-,button,-,ue_Sj,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Names and captions part here: m_新增 reads 新增模板 and m_重命名 reads 命名模板, so code must look
        // items up by name and not by caption. m_收件人 is also on the menu bar, which its "bar"
        // column shows. m_打印 has no print value, unlike in the list menus.
        QTest::newRow("m_bill_exp")
            << "m_bill_exp" << qint64(33354732)
            << "m_保存,保存,保存,save!,-,-,2,button,-,ue_Save,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
               "m_收件人,收件人,收件人,custom026!,Custom026!,-,-,button,bar,ue_Sjr,-\n"
               "m_新增,新增模板,新增模板,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除模板,删除模板,icons\\candle.gif,icons\\candle.gif,-,-,button,-,ue_Del,-\n"
               "m_设计,设计模板,设计模板,custom072!,-,-,-,button,-,ue_Sj,-\n"
               "m_重命名,命名模板,命名模板,rizazarori!,rizazarori!,-,-,button,-,ue_ReName,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_单据设计 has no pressed picture here, whereas in m_bill_bj_list it repeats custom032!.
        // Such small differences between similar menus are part of what the rows hold fast.
        QTest::newRow("m_bill_in_list")
            << "m_bill_in_list" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,0\n"
               "m_查看,查看,查看,preview!,Preview!,-,-,button,-,ue_View,0\n"
               "m_付款,付款,付款,formatdollar!,FormatDollar!,-,-,button,-,ue_Sk,-\n"
               "m_首条,首条,首条,vcrfirst!,VCRFirst!,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上条,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_单据设计,单据设计,单据设计,custom032!,-,-,-,button,-,ue_Sj,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Only the first and last record buttons have a text of their own, 首张 and 末张; m_上条 and
        // m_下条 show their captions.
        QTest::newRow("m_bill_in_edit")
            << "m_bill_in_edit" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_保存,保存,保存,save!,-,-,2,button,-,ue_Save,-\n"
               "m_首条,首条,首张,vcrfirst!,-,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上条,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末张,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_设置,设置,设置,preferences!,-,-,-,button,-,ue_Set,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // The same items as m_bill_bj_list without m_单据设计.
        QTest::newRow("m_bill_db_list")
            << "m_bill_db_list" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,0\n"
               "m_查看,查看,查看,preview!,Preview!,-,-,button,-,ue_View,0\n"
               "m_首条,首条,首条,vcrfirst!,VCRFirst!,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上条,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Item for item equal to m_bill_db_list, yet a row of its own because it is a separate
        // class: a change to one table must not pass unnoticed in the other.
        QTest::newRow("m_bill_sy_list")
            << "m_bill_sy_list" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,0\n"
               "m_查看,查看,查看,preview!,Preview!,-,-,button,-,ue_View,0\n"
               "m_首条,首条,首条,vcrfirst!,VCRFirst!,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上条,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_修改 stands second here, and there is no m_查看 as in the two lists above. Its pressed
        // picture is set, while m_修改 in m_bill_dd_list has none.
        QTest::newRow("m_bill_exp_list")
            << "m_bill_exp_list" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_修改,修改,修改,custom072!,custom072!,-,-,button,-,ue_Edit,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,0\n"
               "m_首条,首条,首条,vcrfirst!,VCRFirst!,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上条,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Here the four record buttons all differ from their captions, 首张 against 首条 and so on,
        // unlike m_bill_in_edit, where two do.
        QTest::newRow("m_bill_db_edit")
            << "m_bill_db_edit" << qint64(33354732)
            << "m_新增,新增,新增,icons/add.gif,-,icons\\add.gif,1,button,-,ue_New,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_保存,保存,保存,save!,-,-,2,button,-,ue_Save,-\n"
               "m_首条,首条,首张,vcrfirst!,-,-,-,button,-,ue_First,-\n"
               "m_上条,上条,上张,vcrprior!,-,-,-,button,-,ue_Prev,-\n"
               "m_下条,下条,下张,vcrnext!,-,-,-,button,-,ue_Next,-\n"
               "m_末条,末条,末张,vcrlast!,-,-,-,button,-,ue_End,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Differs from m_xs_fp in the first item only. That item shows the toolbar and menu
        // pictures to be independent: update5! on the button, icons\add.gif in the menu.
        QTest::newRow("m_rpt") << "m_rpt" << qint64(32890309)
                               << "m_刷新,刷新,刷新,update5!,-,icons\\add.gif,-,button,-,ue_Refresh,-\n"
                                  "m_首条,首条,首条,vcrfirst!,-,icons\\edit.gif,4,button,-,ue_First,-\n"
                                  "m_上条,上条,上条,vcrprior!,-,icons\\candle.gif,-,button,-,ue_Prev,-\n"
                                  "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
                                  "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
                                  "m_导出,导出,导出,custom033!,-,-,-,button,-,ue_Export,-\n"
                                  "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
                                  "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_货款对账 is the one item in these rows without a toolbar button, and it is not on the menu
        // bar either. It is still listed, because describe() goes by the table and not by what is
        // visible.
        QTest::newRow("m_rpt_dzd") << "m_rpt_dzd" << qint64(32890309)
                                   << "m_刷新,刷新,刷新,update5!,-,icons\\add.gif,-,button,-,ue_Refresh,-\n"
                                      "m_货款对账,货款对账,货款对账,crosstab!,CrossTab!,-,-,no button,-,ue_Check,-\n"
                                      "m_首条,首条,首条,vcrfirst!,-,icons\\edit.gif,4,button,-,ue_First,-\n"
                                      "m_上条,上条,上条,vcrprior!,-,icons\\candle.gif,-,button,-,ue_Prev,-\n"
                                      "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
                                      "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
                                      "m_设计,设计,设计,custom032!,custom032!,-,-,button,-,ue_Sj,-\n"
                                      "m_导出,导出,导出,custom033!,-,-,-,button,-,ue_Export,-\n"
                                      "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
                                      "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_rpt_dzd without m_货款对账; the remaining items are equal.
        QTest::newRow("m_rpt_in_dzd") << "m_rpt_in_dzd" << qint64(32890309)
                                      << "m_刷新,刷新,刷新,update5!,-,icons\\add.gif,-,button,-,ue_Refresh,-\n"
                                         "m_首条,首条,首条,vcrfirst!,-,icons\\edit.gif,4,button,-,ue_First,-\n"
                                         "m_上条,上条,上条,vcrprior!,-,icons\\candle.gif,-,button,-,ue_Prev,-\n"
                                         "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
                                         "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
                                         "m_设计,设计,设计,custom032!,custom032!,-,-,button,-,ue_Sj,-\n"
                                         "m_导出,导出,导出,custom033!,-,-,-,button,-,ue_Export,-\n"
                                         "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
                                         "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_保存 has no merge option here, while the bill menus that have this item give it 2; the 4
        // sits on m_修改.
        QTest::newRow("m_djsj") << "m_djsj" << qint64(32890309)
                                << "m_新增,新增,新增,icons\\add.gif,-,icons\\add.gif,-,button,-,ue_Add,-\n"
                                   "m_保存,保存,保存,save!,-,-,-,button,-,ue_Save,-\n"
                                   "m_修改,修改,修改,icons\\edit.gif,-,icons\\edit.gif,4,button,-,ue_Edit,-\n"
                                   "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
                                   "m_重命名,重命名,重命名,rizazarori!,-,-,-,button,-,ue_ReName,-\n"
                                   "m_复制,复制,复制,copy!,Copy!,-,-,button,-,ue_Copy,-\n"
                                   "m_设为默认,设为默认,设为默认,custom038!,-,Print!,-,button,-,ue_SetDefault,-\n"
                                   "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // The move buttons have longer texts than their captions: 向上移动 for 向上 and 向下移动 for 向下.
        QTest::newRow("m_bill_set") << "m_bill_set" << qint64(32890309)
                                    << "m_保存,保存,保存,save!,-,icons\\add.gif,-,button,-,ue_Save,-\n"
                                       "m_向上,向上,向上移动,vcrfirst!,-,icons\\edit.gif,4,button,-,ue_Up,-\n"
                                       "m_向下,向下,向下移动,vcrlast!,-,icons\\candle.gif,-,button,-,ue_Down,-\n"
                                       "m_表达式,表达式,表达式,compute5!,Compute5!,-,-,button,-,ue_Exp,-\n"
                                       "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_导入 and m_导出 share the picture custom043!, but only the second repeats it as pressed
        // picture. m_条码打印 is on the menu bar as well as the toolbar.
        QTest::newRow("m_product")
            << "m_product" << qint64(32890309)
            << "m_新增,新增,新增,icons\\add.gif,-,icons\\add.gif,-,button,-,ue_Add,-\n"
               "m_修改,修改,修改,icons\\edit.gif,-,icons\\edit.gif,4,button,-,ue_Edit,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_全部删除,全部删除,全部删除,icons\\candle.gif,icons\\candle.gif,-,-,button,-,ue_DelAll,-\n"
               "m_导入,导入,导入,custom043!,-,-,-,button,-,ue_Import,-\n"
               "m_导出,导出,导出,custom043!,custom043!,-,-,button,-,ue_Export,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
               "m_条码打印,条码打印,条码打印,hprogressbar!,HProgressBar!,-,-,button,bar,ue_BarCodePrint,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_product with m_设置 in the place of m_条码打印, so nothing here is on the menu bar.
        QTest::newRow("m_cust")
            << "m_cust" << qint64(32890309)
            << "m_新增,新增,新增,icons\\add.gif,-,icons\\add.gif,-,button,-,ue_Add,-\n"
               "m_修改,修改,修改,icons\\edit.gif,-,icons\\edit.gif,4,button,-,ue_Edit,-\n"
               "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
               "m_全部删除,全部删除,全部删除,icons\\candle.gif,icons\\candle.gif,-,-,button,-,ue_DelAll,-\n"
               "m_导入,导入,导入,custom043!,-,-,-,button,-,ue_Import,-\n"
               "m_导出,导出,导出,custom043!,custom043!,-,-,button,-,ue_Export,-\n"
               "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
               "m_设置,设置,设置,preferences!,preferences!,-,-,button,-,ue_Set,-\n"
               "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // Has neither m_全部删除 nor m_导出, which m_product and m_cust both have.
        QTest::newRow("m_supp") << "m_supp" << qint64(32890309)
                                << "m_新增,新增,新增,icons\\add.gif,-,icons\\add.gif,-,button,-,ue_Add,-\n"
                                   "m_修改,修改,修改,icons\\edit.gif,-,icons\\edit.gif,4,button,-,ue_Edit,-\n"
                                   "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
                                   "m_导入,导入,导入,custom043!,-,-,-,button,-,ue_Import,-\n"
                                   "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
                                   "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // This class name is also the text that tables() expects from each menu listed here.
        QTest::newRow("m_tool") << "m_tool" << qint64(32890309)
                                << "m_新增,新增,新增,icons\\add.gif,-,icons\\add.gif,-,button,-,ue_Add,-\n"
                                   "m_修改,修改,修改,icons\\edit.gif,-,icons\\edit.gif,4,button,-,ue_Edit,-\n"
                                   "m_删除,删除,删除,icons\\candle.gif,-,icons\\candle.gif,-,button,-,ue_Del,-\n"
                                   "m_打印,打印,打印,print!,-,Print!,-,button,-,ue_Print,-\n"
                                   "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
        // m_上条 shows "-" as button text: its entry holds an empty string, not null, so describe()
        // does not fall back to the caption 上条. m_0 is the name of the item captioned 调价, and its
        // picture DosEdit5! keeps its mixed case.
        QTest::newRow("m_store") << "m_store" << qint64(33354732)
                                 << "m_刷新,刷新,刷新,icons/refresh.gif,-,icons\\add.gif,1,button,-,ue_Refresh,-\n"
                                    "m_打印,打印,打印,print!,Print!,-,-,button,-,ue_Print,-\n"
                                    "m_0,调价,调价,DosEdit5!,DosEdit5!,-,-,button,-,ue_Price,-\n"
                                    "m_删除,删除,删除,custom080!,Custom080!,-,-,button,-,ue_Del,-\n"
                                    "m_首条,首条,首条,vcrfirst!,VCRFirst!,-,-,button,-,ue_First,-\n"
                                    "m_上条,上条,-,vcrprior!,VCRPrior!,-,-,button,-,ue_Prev,-\n"
                                    "m_下条,下条,下条,vcrnext!,-,-,-,button,-,ue_Next,-\n"
                                    "m_末条,末条,末条,vcrlast!,-,-,-,button,-,ue_End,-\n"
                                    "m_导出,导出,导出,custom043!,Custom043!,-,-,button,-,ue_Export,-\n"
                                    "m_退出,退出,退出,icons\\logout.gif,-,icons\\logout.gif,-,button,-,ue_Close,-";
    }
    void tables()
    {
        QFETCH(QString, menu);
        QFETCH(qint64, bitmaps);
        QFETCH(QString, items);
        // createMenu() hands back a raw pointer; the unique_ptr deletes the menu even when a
        // failed check returns early.
        std::unique_ptr<rt::Menu> created(rt::createMenu(menu));
        // The cast gives null both when nothing was created and when the menu is of another type,
        // so the next check covers the two cases before m is used.
        auto* m = qobject_cast<bizcore::ItemTableMenu*>(created.get());
        QVERIFY(m);
        QCOMPARE(m->className(), menu);
        // The text is the same for each row and does not follow the class name, so only
        // className() tells the menus apart.
        QCOMPARE(m->text(), QStringLiteral("m_tool"));
        // Setting TARVO_DUMP_TABLES to a non-empty value prints the actual table. It stands before
        // the comparison so that a failing row is printed too. noquote() keeps line breaks and
        // backslashes raw, so a backslash has to be doubled again when the output is copied into a
        // row.
        if (!qEnvironmentVariableIsEmpty("TARVO_DUMP_TABLES"))
            qInfo().noquote() << "@@" << menu << m->look().bitmapBackColor << "\n" + describe(*m);
        // One comparison of the whole text catches a missing, added or reordered item as well as a
        // changed column.
        QCOMPARE(describe(*m), items);
        // One look but for the strip behind the menu pictures.
        frame::MenuLook look = m->look();
        // The row's own colour has to be checked before the next line overwrites it in this local
        // copy.
        QCOMPARE(look.bitmapBackColor, bitmaps);
        look.bitmapBackColor = frame::toolMenuLook().bitmapBackColor;
        // With the colour levelled, the two looks must give the same style sheet. Only what
        // menuStyleSheet() puts into its text is compared this way; font face and size get direct
        // checks below.
        QCOMPARE(frame::menuStyleSheet(look), frame::menuStyleSheet(frame::toolMenuLook()));
        QCOMPARE(QString::fromUtf8(look.faceName), QStringLiteral("宋体"));
        QCOMPARE(look.textSize, -9);
        // A second instance is the class's last created, and the first
        // keeps its own items.
        auto second = std::unique_ptr<rt::Menu>(rt::createMenu(menu));
        // The first menu is still alive here, so the lookup has to prefer the newer of two living
        // instances.
        QCOMPARE(bizcore::ItemTableMenu::lastCreated(menu), second.get());
        // Destroying the newer menu must clear the entry: lastCreated() returns null afterwards
        // and does not go back to the first menu, although that one still exists.
        second.reset();
        QCOMPARE(bizcore::ItemTableMenu::lastCreated(menu), nullptr);
    }

    // Every picture the tables name is a stock name the runtime draws or one
    // of our files below "icons", whichever separator and case it is written in.
    void picturesExist()
    {
        // Walking the registry also reaches menu classes that have no row in tables_data().
        for (const rt::ClassEntry* c : rt::ClassRegistry::global().classes(rt::ClassKind::Menu)) {
            std::unique_ptr<rt::Menu> created(rt::createMenu(c->name));
            auto* m = qobject_cast<bizcore::ItemTableMenu*>(created.get());
            // Menus not built from an item table, or not created at all, have no entries to check
            // and are passed over.
            if (!m)
                continue;
            for (const QString& name : m->itemNames()) {
                const bizcore::ItemTableMenu::Entry& e = *m->entry(name);
                // The pictures are read from the table entry rather than the live item. A null
                // menuImage becomes "", and fromUtf8() turns a null pointer into an empty string,
                // so unset pictures end at the isEmpty() test.
                for (const char* p : {e.picture, e.downPicture, e.menuImage ? e.menuImage : ""}) {
                    QString picture = QString::fromUtf8(p);
                    if (picture.isEmpty())
                        continue;
                    // Stock names are drawn by the runtime and have no file, so this branch must
                    // leave the loop step before the path is built.
                    if (rt::isStockPictureName(picture)) {
                        // The list is searched in lower case: HProgressBar! is looked up as
                        // hprogressbar!.
                        QVERIFY2(rt::stockPictureNames().contains(picture.toLower()), qPrintable(picture));
                        // Being listed is not enough; a name whose picture comes out empty at 24
                        // by 24 fails here.
                        QVERIFY2(!rt::stockPicture(picture).pixmap(24, 24).isNull(), qPrintable(picture));
                        continue;
                    }
                    // A backslash is an ordinary character in paths outside Windows, so
                    // icons\add.gif becomes icons/add.gif and is then sought as
                    // program/icons/add.gif. Only the separator is changed, the letters stay as
                    // written.
                    picture.replace(u'\\', u'/');
                    const QString file = tarvo::test::sourcePath("program/" + picture);
                    // Checked apart from decoding, so that a missing file is reported with the
                    // menu class and the full path.
                    QVERIFY2(QFileInfo::exists(file), qPrintable(c->name + ": " + file));
                    // A file that exists but cannot be decoded gives a null pixmap, so this also
                    // needs Qt's image support for the format, GIF for the icons listed above.
                    QVERIFY2(!QIcon(file).pixmap(24, 24).isNull(), qPrintable(file));
                }
            }
        }
    }
};

// Pixmaps need a running GUI application object, which this macro creates before the tests run.
// The moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMenuTables)
#include "test_menu_tables.moc"
