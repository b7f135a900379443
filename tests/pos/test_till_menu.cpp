// The networked till's menu: its groups and items in order, the toolbar in
// its own order, the relay of the items' events to gv_window, and the
// changes the till makes at its open.

#include "pos/till/m_pos.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/stockpictures.h"
#include "tests/pos/till_fixture.h"

#include <QMenu>
#include <QToolBar>
#include <QtTest>
#include <memory>

using namespace tilltest;

namespace {

// name, caption, event, toolbar order (or "-"), in menu order.
QStringList describe(const QList<rt::MenuItem>& items)
{
    // Builds one comma-joined string per item, so a whole group can be compared as a list and a
    // failure shows the first row that differs. Nothing is filtered out: separators and items
    // without a button get a string too, which makes a missing or moved separator fail the
    // comparison.
    QStringList out;
    for (const rt::MenuItem& i : items) {
        // The caption goes out as it stands, so the second "-" field of "m_0,-,-,-" is the item's
        // own text. In the last two fields "-" marks an empty event and an item with no button. An
        // item counts as having a button only with both a picture and toolbarVisible set; an order
        // number alone is not shown.
        out << QStringList{i.name, i.text, i.event.isEmpty() ? QStringLiteral("-") : i.event,
                           i.toolbarPicture.isEmpty() || !i.toolbarVisible ? QStringLiteral("-")
                                                                           : QString::number(i.toolbarOrder)}
                   .join(u',');
    }
    return out;
}

} // namespace

// Only groups() makes a bare menu by its name. The other tests open a till through fx and work on
// the menu that till holds, because hidden items and changed captions appear only after the till's
// open.
class TestTillMenu : public QObject {
    Q_OBJECT
    Fixture fx;

private slots:
    void init() { QVERIFY(fx.setUp()); }
    // Qt Test runs this after each data row, not just after each test function, so what a row
    // leaves in a global has to be put back here.
    void cleanup()
    {
        // changesAtTheTillsOpen sets this global to "2". It outlives the fixture's window, and a
        // till opened later with "2" still in it would get traditional captions.
        gv_lang = QStringLiteral("1");
        fx.tearDown();
    }

    // "group" is the position in the menu's items(), and the strings have the form describe()
    // gives. A caption need not match its item's name: m_商品调拨 shows 商品调拔 and m_销售日报查询 shows
    // 销售利润查询, so look items up by name, not by caption.
    void groups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("system") << 0
                                << QStringList{"m_门店设置,门店设置,ue_dysz,1",      "m_账户设置,账户设置,ue_zhsz,-",
                                               "m_条码打印,条码打印,ue_tmdy,-",      "m_用户管理,用户管理,ue_yhgl,-",
                                               "m_更换收银员,更换收银员,ue_ghsyy,-", "m_修改密码,修改密码,ue_xgmm,-",
                                               "m_退出系统,退出系统,ue_Exit,99"};
        // m_修改备注 and m_赠送 both carry toolbar order 8. Their buttons then follow menu order, as
        // toolbarInItsOrder expects with 备注 before 赠品.
        QTest::newRow("cashier") << 1
                                 << QStringList{"m_收款,收款,ue_sk,-",
                                                "m_回收欠款,回收欠款,ue_qk,-",
                                                "m_0,-,-,-",
                                                "m_修改价格,修改价格,ue_xgzk,6",
                                                "m_修改数量,修改数量,ue_xgsl,7",
                                                "m_修改备注,修改备注,ue_xgbz,8",
                                                "m_1,-,-,-",
                                                "m_删除当前商品,删除当前商品,ue_scdqsp,9",
                                                "m_删除全部商品,删除全部商品,ue_scqbsp,-",
                                                "m_2,-,-,-",
                                                "m_赠送,赠送,ue_zs,8",
                                                "m_积分兑换商品,积分兑换商品,ue_jfdh,-",
                                                "m_3,-,-,-",
                                                "m_挂单,挂单,ue_gd,-",
                                                "m_取单,取单,ue_qd,-",
                                                "m_4,-,-,-",
                                                "m_中途入款,中途入款,ue_ztrk,-",
                                                "m_中途出款,中途出款,ue_ztck,-",
                                                "m_收银交班,收银交班,ue_syjb,-",
                                                "m_5,-,-,-",
                                                "m_小票重打,小票重打,ue_xpcd,10",
                                                "m_11,-,-,-",
                                                "m_日常收入,日常收入,ue_rcsr,-",
                                                "m_日常支出,日常支出,ue_rczc,-"};
        QTest::newRow("members") << 2
                                 << QStringList{"m_会员积分,会员积分,ue_hyjf,-", "m_会员充值,会员充值,ue_hycz,-",
                                                "m_充值查询,充值查询,ue_hyczjl,-", "m_会员办理,会员办理,ue_hybl,-",
                                                "m_会员换卡,会员换卡,ue_hyhk,-"};
        QTest::newRow("goods") << 3
                               << QStringList{"m_商品信息管理,商品信息管理,ue_spxxgl,2",
                                              "m_供应商管理,供应商管理,ue_gysgl,-",
                                              "m_9,-,-,-",
                                              "m_商品入库,商品入库,ue_cprk,3",
                                              "m_7,-,-,-",
                                              "m_商品调拨,商品调拔,ue_spdb,4",
                                              "m_8,-,-,-",
                                              "m_库存查询,库存查询,ue_kccx,5"};
        // m_串号追踪 still has its button, order 12, in a menu no till has opened with. Hiding it is
        // the till's work, so this row does not depend on gv_phname.
        QTest::newRow("after-sales") << 4
                                     << QStringList{"m_退货管理,退货管理,ue_thgl,-", "m_换货管理,换货管理,ue_hhgl,-",
                                                    "m_6,-,-,-", "m_维修管理,维修管理,ue_wxgl,11",
                                                    "m_串号追踪,串号追踪,ue_Chzz,12"};
        QTest::newRow("reports") << 5
                                 << QStringList{"m_销售单据查询,销售单据查询,ue_yymxcx,-",
                                                "m_销售日报查询,销售利润查询,ue_xslrcx,-",
                                                "m_销售明细查询,销售明细查询,ue_xsmxcx,-", "m_10,-,-,-",
                                                "m_结账记录查询,结账记录查询,ue_jzcx,-"};
        QTest::newRow("staff") << 6
                               << QStringList{"m_员工信息管理,员工信息管理,ue_yggl,-",
                                              "m_员工工资管理,员工工资管理,ue_gzgl,-"};
        QTest::newRow("help") << 7
                              << QStringList{"m_系统刷新,系统刷新,ue_Refresh,13", "m_视频演示,视频演示,ue_bzwd,14",
                                             "m_关于我们,关于我们,ue_about,-"};
    }
    // No till is opened here, so the rows describe the menu as it is created, before any change
    // made at a till's open.
    void groups()
    {
        QFETCH(int, group);
        QFETCH(QStringList, items);
        std::unique_ptr<rt::Menu> m(rt::createMenu(QStringLiteral("pos::m_pos")));
        QVERIFY(qobject_cast<pos::m_pos*>(m.get()));
        // Also guards the next line: a failed QCOMPARE returns from the test, so at(group) is not
        // reached with an index past the end.
        QCOMPARE(m->items().size(), 8);
        QCOMPARE(describe(m->items().at(group).items), items);
    }

    void toolbarInItsOrder()
    {
        QVERIFY(fx.openTill());
        QToolBar* bar = fx.till->menu->toolbar();
        QVERIFY(bar);
        // Hidden actions are left out and separators are written as "|", so the places of the
        // separators are compared along with the buttons.
        QStringList texts;
        // Serial tracking is off in a shop whose batch column is "批号".
        for (QAction* a : bar->actions())
            if (a->isVisible())
                texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        // The buttons follow the toolbar order across all groups: 1 to 5, a separator, 6 to 11, 13
        // and 14, a separator, then 99. So 退出 comes last although its item is in the first group,
        // and 12 is absent because serial tracking is hidden. Button texts are their own, for
        // example 赠品 for the item captioned 赠送.
        QCOMPARE(
            texts,
            (QStringList{"门店设置", "商品信息", "商品入库", "商品调拔", "库存查询", "|", "修改价格", "修改数量",
                         "备注", "赠品", "删除商品", "小票重打", "维修管理", "系统刷新", "视频演示", "|", "退出"}));
        // Walks the items rather than the bar's actions, so the picture of a hidden button is
        // checked as well.
        for (const rt::MenuItem& g : fx.till->menu->items())
            for (const rt::MenuItem& i : g.items) {
                if (i.toolbarPicture.isEmpty())
                    continue;
                // A picture is either a stock name, looked up in lower case, or a file path under
                // the program folder. The path may be written with backslashes, which are turned
                // into slashes before the file is looked for.
                if (rt::isStockPictureName(i.toolbarPicture))
                    QVERIFY2(rt::stockPictureNames().contains(i.toolbarPicture.toLower()), qPrintable(i.name));
                else
                    QVERIFY2(QFileInfo::exists(QStringLiteral(TARVO_SOURCE_DIR "/program/")
                                               + QString(i.toolbarPicture).replace(u'\\', u'/')),
                             qPrintable(i.toolbarPicture));
            }
    }

    // Items relay their events, in any case, to gv_window only while it
    // names an open window.
    void relay()
    {
        QVERIFY(fx.openTill());
        // One line in the grid makes the relay visible: deleting all lines either leaves the count
        // at 1 or takes it to 0.
        fx.till->sle_tm->setText(QStringLiteral("69002"));
        fx.till->sle_tm_enter();
        gv_window.clear();
        fx.till->menu->click(QStringLiteral("m_删除全部商品"));
        QCOMPARE(fx.till->dw_det->rowCount(), 1);
        // The same click that did nothing with gv_window empty must now reach the till, which
        // shows that the target is read at the click and not fixed when the menu is made.
        gv_window = rt::WindowRef(fx.till);
        // The answer has to be laid down before the click, since the exit question is asked while
        // the click runs. With 2 the till stays open.
        fx.dialogs->messages().answer(2);
        fx.till->menu->click(QStringLiteral("m_退出系统"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"您确定要退出系统吗？"});
        QVERIFY(fx.till->isLive());
        fx.till->menu->click(QStringLiteral("m_删除全部商品"));
        QCOMPARE(fx.till->dw_det->rowCount(), 0);
        // An event no window declares does nothing.
        fx.till->menu->click(QStringLiteral("m_关于我们"));
        // The one text is still the exit question from above, so the undeclared event raised no
        // message of its own.
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        // A closed window in gv_window: nothing happens.
        std::unique_ptr<rt::Menu> spare(rt::createMenu(QStringLiteral("pos::m_pos")));
        // gv_window still refers to this till after the close. The click goes through a menu made
        // apart from the till, so it does not depend on the closed window's own menu.
        fx.closeTill();
        spare->click(QStringLiteral("m_退出系统"));
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
    }

    // A right-click on the lines pops the cashier group of the till's own
    // menu up: no further menu is made.
    void rightClickPopsTheCashierGroup()
    {
        QVERIFY(fx.openTill());
        // Keeps the address of the menu made last under this name; finding the same address after
        // the click shows that no other was created in between.
        const auto* before = bizcore::ItemTableMenu::lastCreated(QStringLiteral("m_pos"));
        fx.till->dw_det->triggerEvent(QStringLiteral("rbuttondown"), {0, 0, 0, QString()});
        // Polls while events are processed, because the popup need not be up by the time
        // triggerEvent returns.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget(),
                 static_cast<QWidget*>(fx.till->menu->menuAction(QStringLiteral("m_收银管理"))->menu()));
        QCOMPARE(bizcore::ItemTableMenu::lastCreated(QStringLiteral("m_pos")), before);
        // An open popup would stay the application's active one and could be mistaken for the
        // result of a later test.
        QApplication::activePopupWidget()->close();
    }

    void changesAtTheTillsOpen_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("phname");
        QTest::addColumn<QStringList>("expected"); // system group, 门店设置, 账户设置, 退出系统, serial tracking shown
        QTest::newRow("simplified, batches")
            << "1"
            << "批号" << QStringList{"系统设置", "门店设置", "账户设置", "退出系统", "0"};
        // Only some captions change: 账户设置 stays simplified even under "2", and the shop settings
        // item becomes 门店設置, with its first two characters as they were.
        QTest::newRow("traditional, serials")
            << "2"
            << "串号" << QStringList{"系統設置", "门店設置", "账户设置", "退出系統", "1"};
        // The name is compared exactly, without trimming: "串号" with a blank after it does not
        // count as serials, so the button stays hidden.
        QTest::newRow("serials with a blank")
            << "1"
            << "串号 " << QStringList{"系统设置", "门店设置", "账户设置", "退出系统", "0"};
    }
    void changesAtTheTillsOpen()
    {
        QFETCH(QString, lang);
        QFETCH(QString, phname);
        QFETCH(QStringList, expected);
        // Both globals must be set before openTill, which is when the till reads them, and after
        // init() has run the fixture's setUp.
        gv_lang = lang;
        gv_phname = phname;
        QVERIFY(fx.openTill());
        rt::Menu* m = fx.till->menu;
        // Visibility is turned into "1" or "0" so that one comparison covers the four captions and
        // the button together.
        QCOMPARE((QStringList{m->item(QStringLiteral("m_系统设置"))->text, m->item(QStringLiteral("m_门店设置"))->text,
                              m->item(QStringLiteral("m_账户设置"))->text, m->item(QStringLiteral("m_退出系统"))->text,
                              m->menuAction(QStringLiteral("m_串号追踪"))->isVisible() ? "1" : "0"}),
                 expected);
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in this source file; without it the class's
// meta-object code would not be linked in.
QTEST_MAIN(TestTillMenu)
#include "test_till_menu.moc"
