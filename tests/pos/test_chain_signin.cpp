// A shop's client from its own start, as the cashier meets it: the chain's
// demo and a program folder set up for shop 1, the login, then the desk's
// till, repair windows and payment list. Nothing here fills what the
// sign-in should: the till sells only if the start-up opened the shop's
// session.

#include "business/masterdata/w_cust_select.h"
#include "client/application.h"
#include "client/w_login.h"
#include "frame/w_frame.h"
#include "pos/cash/daily_book.h"
#include "pos/cash/w_salary.h"
#include "pos/checkout/w_pos_sl.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_paylist.h"
#include "runtime/app/events.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/chain_client.h"
#include "tests/support/pg_server.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

class TestChainSignin : public QObject {
    Q_OBJECT
    postest::ChainClient shop;

    w_frame* start(delivo& app, const QString& commandline = QString()) { return shop.start(app, commandline); }
    static bool clickDesk(w_frame* w, const QString& group, const QString& window)
    {
        return postest::ChainClient::clickDesk(w, group, window);
    }

private slots:
    void initTestCase() { QVERIFY(postest::ChainClient::loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(shop.setUp(&why), qPrintable(why));
    }
    void cleanup() { shop.tearDown(); }

    // The desk's till sells a scanned product and a scanned size at once.
    void tillFromTheDeskSells()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY2(frame, qPrintable(shop.dialogs->messages().texts().join('\n')));
        QCOMPARE(gv_regid, 1);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->totalItems() > 0);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        // The cup's own barcode, then a white M T-shirt's size barcode.
        for (const char* code : {"2000001000038", "2000002010029"}) {
            till->sle_tm->setText(QString::fromLatin1(code));
            till->sle_tm_enter();
            QApplication::processEvents();
        }
        QCOMPARE(till->dw_det->rowCount(), 2);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("productid")), QStringLiteral("1003"));
        QCOMPARE(till->dw_det->getItemString(2, QStringLiteral("productid")), QStringLiteral("1001"));
        QCOMPARE(till->dw_det->getItemString(2, QStringLiteral("ys")), QStringLiteral("白"));
        QCOMPARE(till->dw_det->getItemString(2, QStringLiteral("size")), QStringLiteral("M"));
        QCOMPARE(till->st_zje->text(), QStringLiteral("138"));
        QVERIFY2(!shop.dialogs->messages().texts().join('\n').contains(QStringLiteral("没有")),
                 qPrintable(shop.dialogs->messages().texts().join('\n')));
    }

    // The card field's text finds the shop's members by a card number's
    // beginning (the picker lists the shop's three, the cashier takes the
    // third by its row number) and by a pinyin part in capitals; the
    // quantity dialog takes a quantity with decimals.
    void memberSearchAndQuantity()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QStringList listed;
        clienttest::whenModal([&] {
            auto* p = clienttest::openWindow<::w_cust_select>(QStringLiteral("pos::w_cust_select"));
            if (!p)
                return;
            for (int r = 1; r <= p->dw_select->rowCount(); ++r)
                listed << p->dw_select->getItemString(r, QStringLiteral("custname"));
            p->dw_select_ue_key(51, 0); // row 3
        });
        till->sle_card->setText(QStringLiteral(" V000 "));
        till->sle_card_enter();
        QCOMPARE(listed, (QStringList{"张丽", "刘强", "演示会员"}));
        QCOMPARE(till->st_card->text(), QStringLiteral("V0003"));
        QCOMPARE(till->st_jb->text(), QStringLiteral("金卡会员"));
        till->sle_card->setText(QStringLiteral("SH"));
        till->sle_card_enter();
        QCOMPARE(till->st_card->text(), QStringLiteral("V0003"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(till->sle_tm));

        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        till->sle_tm->setText(QStringLiteral("2000001000038"));
        till->sle_tm_enter();
        QCOMPARE(till->dw_det->rowCount(), 1);
        clienttest::whenModal([] {
            auto* q = clienttest::openWindow<pos::w_pos_sl>(QStringLiteral("pos::w_pos_sl"));
            if (!q)
                return;
            q->em_sl->setText(QStringLiteral("1.5"));
            q->cb_ok->triggerClicked();
        });
        rt::triggerEvent(till, QStringLiteral("ue_xgsl"));
        QCOMPARE(till->dw_det->getItem(1, QStringLiteral("amount")).toDecimal().normalized().toString(),
                 QStringLiteral("1.5"));
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
    }

    // The repair list's intake and the desk's repair editor offer the
    // shop's stores, pay ways and staff.
    void repairWindowsHoldTheShopsLists()
    {
        // Codes typed into lines are barcodes (the chain's scan mode).
        QVERIFY(shop.demo->owner.execute("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '29'") >= 0
                && shop.demo->owner.commit() == 0);
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        QStringList intakeStores, intakeWays;
        clienttest::whenModal([&] {
            auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>("w_bill_wx_reg");
            if (!reg)
                return;
            intakeStores = postest::shownItems(reg->ddlb_ck);
            intakeWays = postest::shownItems(reg->ddlb_paytype);
            reg->cb_close->triggerClicked();
            if (reg->isLive())
                rt::close(reg);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QApplication::processEvents();
        QVERIFY2(intakeStores.contains(QStringLiteral("一店门市")), qPrintable(intakeStores.join(',')));
        QVERIFY(!intakeStores.contains(QStringLiteral("二店门市")));
        QVERIFY2(intakeWays.contains(QStringLiteral("现金")), qPrintable(intakeWays.join(',')));
        rt::close(list);

        // The editor is modal: what it offers is read while it shows.
        QStringList stores, ways, staff;
        QString part;
        clienttest::whenModal([&] {
            auto* editor = clienttest::openWindow<pos::w_bill_wx_edit>("w_bill_wx_edit");
            if (!editor)
                return;
            stores = postest::shownItems(editor->ddlb_ck);
            ways = postest::shownItems(editor->ddlb_paytype);
            staff = postest::shownItems(editor->ddlb_ywy);
            // A part's code, as the technician types it into a line, once
            // the shop's stock has loaded behind the shown window.
            QCoreApplication::processEvents();
            editor->ddlb_ck->selectItem(QStringLiteral("一店门市"));
            editor->dw_det->setRow(1);
            editor->dw_det->setColumn("productid");
            editor->dw_det->setText(QStringLiteral("1003"));
            editor->dw_det->acceptText();
            QCoreApplication::processEvents();
            part = editor->dw_det->getItemString(1, QStringLiteral("productname"));
            rt::close(editor);
        });
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_edit")));
        QVERIFY2(stores.contains(QStringLiteral("一店门市")), qPrintable(stores.join(',')));
        QVERIFY(!stores.contains(QStringLiteral("二店门市")));
        QVERIFY2(ways.contains(QStringLiteral("现金")), qPrintable(ways.join(',')));
        QVERIFY2(staff.contains(QStringLiteral("陈小燕")), qPrintable(staff.join(',')));
        QVERIFY(!staff.join(',').contains(QStringLiteral("二店")));
        QCOMPARE(part, QStringLiteral("保温杯"));
    }

    // The till's payment list over every store of the user lists the day's sales.
    void paymentListShowsTheDay()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QString store;
        int rows = -1;
        clienttest::whenModal([&] {
            auto* list = clienttest::openWindow<pos::w_pos_paylist>("w_pos_paylist");
            if (!list)
                return;
            store = list->ddlb_ck->text();
            rt::triggerEvent(list, QStringLiteral("ue_refresh"));
            rows = list->dw_main->rowCount();
            rt::close(list);
        });
        rt::triggerEvent(till, QStringLiteral("ue_yymxcx"));
        QApplication::processEvents();
        QCOMPARE(store, QStringLiteral("全部"));
        // Every takings row of the shop's day: the four sales and whatever
        // else the demo took.
        QList<rt::Value> day;
        QCOMPARE(shop.demo->owner.selectInto("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 0 "
                                        "AND BillDate >= '2026-03-02 00:00:00' AND BillDate <= '2026-03-02 23:59:59'",
                                        {}, day),
                 0);
        QVERIFY(day.value(0).toLong() >= 4);
        QCOMPARE(rows, int(day.value(0).toLong()));
    }

    // The till's menu items that open a window of a name the first
    // edition's library registers too open the till library's own.
    void tillMenuOpensItsOwnWindows_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("window");
        QTest::newRow("returns") << "ue_thgl" << "w_pos_th";
        QTest::newRow("exchanges") << "ue_hhgl" << "w_pos_th";
        QTest::newRow("takings") << "ue_yymxcx" << "w_pos_paylist";
        QTest::newRow("day report, sent by name: no item") << "ue_rjbbcx" << "w_pos_rpt";
        QTest::newRow("top-up list") << "ue_hyczjl" << "w_pos_hycz_list";
        QTest::newRow("re-print") << "ue_xpcd" << "w_pos_re_print";
        QTest::newRow("till settings") << "ue_dysz" << "w_print_set";
        QTest::newRow("labels") << "ue_tmdy" << "w_barcode_print";
        QTest::newRow("card replacement") << "ue_hyhk" << "w_pos_hk";
        QTest::newRow("top-up") << "ue_hycz" << "w_pos_hycz";
        QTest::newRow("points") << "ue_hyjf" << "w_pos_hyjf";
        QTest::newRow("daily income") << "ue_rcsr" << "w_rcsr";
        QTest::newRow("daily expenses") << "ue_rczc" << "w_rczc";
        QTest::newRow("salaries") << "ue_gzgl" << "w_salary";
    }
    void tillMenuOpensItsOwnWindows()
    {
        QFETCH(QString, event);
        QFETCH(QString, window);
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till && till->menu);
        // The member windows want a member on the sale.
        till->sle_card->setText(QStringLiteral("V0001"));
        till->sle_card_enter();
        QVERIFY(!till->st_card->text().isEmpty());
        QString item;
        std::function<void(const QList<rt::MenuItem>&)> find = [&](const QList<rt::MenuItem>& items) {
            for (const rt::MenuItem& i : items) {
                if (i.event.compare(event, Qt::CaseInsensitive) == 0)
                    item = i.name;
                find(i.items);
            }
        };
        find(till->menu->items());
        QCOMPARE(item.isEmpty(), event == QLatin1String("ue_rjbbcx"));
        QString opened;
        auto look = [&] {
            if (QObject* w = rt::Session::instance().findOpenWindow(window)) {
                opened = QString::fromLatin1(w->metaObject()->className());
                if (auto* win = qobject_cast<rt::Window*>(w))
                    rt::close(win);
            }
        };
        clienttest::whenModal(look);
        if (item.isEmpty())
            rt::triggerEvent(till, event);
        else
            till->menu->click(item);
        QApplication::processEvents();
        look();
        QCOMPARE(opened, QStringLiteral("pos::") + window);
    }

    // The shop's books from the till's menu: an expense and a salary sheet
    // kept as shop 1's rows, which shop 2's login does not reach.
    void booksAreTheShops()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till && till->menu);
        till->menu->click(QStringLiteral("m_日常支出"));
        QApplication::processEvents();
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(list);
        QStringList items;
        tarvo::test::inModal([&](QWidget* m) {
            auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
            QVERIFY(e);
            for (int i = 1; i <= e->ddlb_item->totalItems(); ++i)
                items << e->ddlb_item->text(i);
            e->ddlb_item->selectItem(QStringLiteral("房租"));
            e->em_money->setValue(rt::Value(rt::Decimal(1500)));
            e->ddlb_paytype->selectItem(QStringLiteral("银行转账"));
            e->cb_ok->triggerClicked();
            if (e->isLive())
                rt::close(e);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QCOMPARE(items, (QStringList{"房租", "水电费", "其他支出"}));
        QCOMPARE(list->dw_bill->rowCount(), 1);

        // Back at the till: its menu speaks to the window activated last.
        rt::close(list);
        till->activate();
        till->menu->click(QStringLiteral("m_员工工资管理"));
        QApplication::processEvents();
        auto* salary = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(salary);
        QVERIFY(salary->dw_main->rowCount() > 0);
        QVERIFY2(!salary->dw_main->getItemString(1, "salesmanname").contains(QStringLiteral("二店")),
                 qPrintable(salary->dw_main->getItemString(1, "salesmanname")));
        salary->dw_main->setItem(1, "basepay", rt::Decimal(3000));
        salary->cb_save->triggerClicked();
        QCOMPARE(shop.dialogs->messages().texts().last(), QStringLiteral("工资数据保存成功！"));

        QList<rt::Value> row;
        for (const char* table : {"T_DailyBook", "T_Salary"}) {
            QCOMPARE(
                shop.demo->owner.selectInto(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RegID = '1'").arg(QLatin1String(table)), {}, row),
                0);
            QVERIFY(row.value(0).toLong() > 0);
        }
        if (!shop.demo->chain.onServer())
            return;
        // Row-level security: shop 2's login, asking for every row.
        rt::Transaction shop2;
        QCOMPARE(shop2.connect(shop.demo->chain.shopParm(QStringLiteral("2"))), 0);
        for (const char* table : {"T_DailyBook", "T_Salary"}) {
            QCOMPARE(shop2.selectInto(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}, row), 0);
            QCOMPARE(row.value(0).toLong(), 0);
            QVERIFY(shop2.execute(QStringLiteral("UPDATE %1 SET RegID = '2'").arg(QLatin1String(table))) == -1
                    || shop2.sqlNRows() == 0);
            shop2.rollback();
        }
        shop2.disconnect();
    }

    // Pay typed into the salary sheet's cells as a user types it: a click on
    // a base pay, a Tab on to the deduction, a double click on the next
    // salesman's base pay. Each figure typed replaces the 0.00 shown.
    void salaryTypedIntoItsCells()
    {
        delivo app;
        w_frame* frame = start(app);
        QVERIFY(frame);
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till && till->menu);
        till->menu->click(QStringLiteral("m_员工工资管理"));
        QApplication::processEvents();
        auto* salary = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(salary);
        QVERIFY(QTest::qWaitForWindowExposed(salary));
        rt::DataWindow* dw = salary->dw_main;
        QVERIFY(dw->rowCount() >= 2);
        QWindow* window = salary->windowHandle();
        const auto at = [&](int row, const char* column) {
            return dw->viewport()->mapTo(salary, dw->cellRect(row, QString::fromLatin1(column)).center());
        };
        QCOMPARE(dw->getItem(1, "basepay").toDecimal(), rt::Decimal(0));
        QTest::mouseClick(window, Qt::LeftButton, {}, at(1, "basepay"));
        QTest::keyClicks(QApplication::focusWidget(), "2500");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(dw->getColumnName(), QStringLiteral("deduction"));
        QTest::keyClicks(QApplication::focusWidget(), "120.5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at(2, "basepay"));
        QTest::keyClicks(QApplication::focusWidget(), "3000");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList());
        QTest::mouseClick(salary->cb_save, Qt::LeftButton);
        QCOMPARE(shop.dialogs->messages().texts().value(0), QStringLiteral("工资数据保存成功！"));
        QList<rt::Value> row;
        const QString first = dw->getItemString(1, "salesmanid"), second = dw->getItemString(2, "salesmanid");
        QCOMPARE(shop.demo->owner.selectInto(
                     "SELECT BasePay, Deduction, NetPay - Commission FROM T_Salary WHERE RegID = '1' AND SalesmanID = ? "
                     "AND NYear = ? AND NMonth = ?",
                     {rt::Value(first), rt::Value(salary->year()), rt::Value(salary->month())}, row),
                 0);
        QCOMPARE(row.value(0).toDecimal(), rt::Decimal(2500));
        QCOMPARE(row.value(1).toDecimal(), *rt::Decimal::parse(QStringLiteral("120.5")));
        QCOMPARE(row.value(2).toDecimal(), *rt::Decimal::parse(QStringLiteral("2379.5")));
        QCOMPARE(shop.demo->owner.selectInto("SELECT BasePay FROM T_Salary WHERE RegID = '1' AND SalesmanID = ? "
                                        "AND NYear = ? AND NMonth = ?",
                                        {rt::Value(second), rt::Value(salary->year()), rt::Value(salary->month())},
                                        row),
                 0);
        QCOMPARE(row.value(0).toDecimal(), rt::Decimal(3000));
    }

    // The till as the client's own main window ("pos" on the command line),
    // and the session again after the idle re-login.
    void tillCommandLineAndReLogin()
    {
        delivo app;
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        postest::loginClosingReminder(QStringLiteral("admin"), QStringLiteral("888888"));
        rt::Session::instance().start(&app, QStringLiteral("pos"));
        QApplication::processEvents();
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY2(till, qPrintable(shop.dialogs->messages().texts().join('\n')));
        QVERIFY(gds_product && gds_product->rowCount() > 0);
        QVERIFY(gds_userck);
        QCOMPARE(gds_userck->getItemString(1, 1), QStringLiteral("全部"));
        // Another cashier after the idle time works in the stores granted to
        // her: the session is read again for her. (A clear password of
        // older data is still taken at the login.)
        QVERIFY2(shop.demo->owner.execute("INSERT INTO T_User (IID, RegID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel) "
                                     "VALUES ('9', '1', 'u2', '收银二', 'pw2', '', '', 0)")
                         >= 0
                     && shop.demo->owner.execute("INSERT INTO T_UserStore (RegID, LoginID, Ck) VALUES ('1', 'u2', '一店门市')")
                         >= 0
                     && shop.demo->owner.commit() == 0,
                 qPrintable(shop.demo->owner.sqlErrText()));
        postest::loginClosingReminder(QStringLiteral("收银二"), QStringLiteral("pw2"));
        app.idle();
        QApplication::processEvents();
        QCOMPARE(gs_userid, QStringLiteral("u2"));
        QVERIFY(clienttest::openWindow<pos::w_bill_pos>("w_bill_pos"));
        QCOMPARE(gds_userck->rowCount(), 1);
        QCOMPARE(gds_userck->getItemString(1, 1), QStringLiteral("一店门市"));
    }
};

QTEST_MAIN(TestChainSignin)
#include "test_chain_signin.moc"
