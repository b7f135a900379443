// The chain's office from its client's own start, on a chain whose shops
// hold rows of the office's codes (their copies of admin with passwords of
// their own, customers, products, options and stock): its sign-in, password
// change, pickers, options and 库存查询's 整理 read and write the office's
// rows alone, before a report read over every shop and right after it.

#include "business/delivery/w_bill_edit.h"
#include "business/masterdata/w_cust_select.h"
#include "business/masterdata/w_product_find.h"
#include "business/reports/report_window.h"
#include "business/stock/w_store.h"
#include "client/application.h"
#include "client/w_login.h"
#include "frame/w_chgpwd.h"
#include "frame/w_frame.h"
#include "frame/w_option.h"
#include "frame/w_role_edit.h"
#include "frame/w_user.h"
#include "runtime/app/session.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/chain_client.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QtTest>

namespace {

// Rows of the office's codes in every shop, and stock rows their purchase
// lines do not account for: the office's rebuild corrects its own from its
// own lines and leaves the shops' as they are.
const char* kShopsRows = R"SQL(
INSERT INTO T_Customer (RegID, CustID, CustName, Spell) VALUES
  ('', 'K9', '总部客户', 'zb'), ('1', 'K9', '一店客户', 'yd'), ('2', 'K9', '二店客户', 'ed'),
  ('1', 'K8', '一店独有客户', 'ydd');
INSERT INTO T_Product (RegID, ProductID, ProductName, Spell) VALUES
  ('', 'ZP1', '总部鞋', 'zbx'), ('1', 'ZP1', '一店鞋', 'ydx'), ('2', 'ZP1', '二店鞋', 'edx'), ('', 'ZP3', '总部帽', 'zbm'),
  ('1', 'ZP2', '一店袜', 'ydw');
INSERT INTO T_Store (RegID, Ck, PID, PName, Ph, Amount) VALUES
  ('', '总部仓', 'ZP1', '鞋', '', 99), ('1', '总部仓', 'ZP1', '鞋', '', 98), ('2', '总部仓', 'ZP1', '鞋', '', 97),
  ('1', '一店仓', 'ZP2', '袜', '', 5);
INSERT INTO T_BillInDetail (RegID, BillNO, ProductID, Ck, Ph, Amount, NDate) VALUES
  ('', 'R1', 'ZP1', '总部仓', '', 4, '2026-03-01 09:00:00'), ('1', 'R1', 'ZP1', '总部仓', '', 40, '2026-03-01 09:00:00'),
  ('2', 'R1', 'ZP1', '总部仓', '', 400, '2026-03-01 09:00:00'), ('1', 'R2', 'ZP2', '一店仓', '', 5, '2026-03-01 09:00:00');
)SQL";

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

class TestChainOfficeOwn : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;

    QStringList rows(const QString& sql)
    {
        rt::RowSet set;
        QStringList out;
        if (demo->owner.select(sql, {}, set) != 0)
            out << QStringLiteral("<failed> ") + demo->owner.sqlErrText();
        for (int r = 1; r <= set.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= set.columnCount(); ++c)
                cells << set.value(r, c).toString();
            out << cells.join(u'|');
        }
        demo->owner.commit();
        return out;
    }
    bool ownerRuns(const QString& sql, const QList<rt::Value>& params = {})
    {
        const bool ran = params.isEmpty() ? demo->owner.executeScript(sql) == 0 : demo->owner.execute(sql, params) >= 0;
        if (!ran || demo->owner.commit() != 0) {
            qWarning().noquote() << sql << demo->owner.sqlErrText();
            demo->owner.rollback();
            return false;
        }
        return true;
    }
    // Whose stored password of admin checks against password, by RegID.
    QStringList adminsOf(const QString& password)
    {
        QStringList out;
        for (const QString& row : rows("SELECT RegID, Pwd FROM T_User WHERE LoginID = 'admin' ORDER BY RegID"))
            if (rt::checkPassword(row.section(u'|', 1), password))
                out << (row.section(u'|', 0, 0).isEmpty() ? QStringLiteral("office") : row.section(u'|', 0, 0));
        return out;
    }

    // The office's client started, admin signing in with password: its
    // desk, or null with the login's list and messages kept.
    w_frame* signIn(const QString& password, QStringList* users = nullptr)
    {
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        clienttest::resetSession(nullptr);
        clienttest::whenModal([password, users] {
            auto* w = clienttest::openWindow<w_login>(QStringLiteral("w_login"));
            if (!w)
                return;
            if (users)
                for (int i = 0; i < w->ddlb_user->count(); ++i)
                    *users << w->ddlb_user->itemText(i);
            w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(QStringLiteral("admin")));
            w->sle_pwd->setText(password);
            clienttest::whenModal([] {
                if (auto* reminder = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_fhtx")))
                    rt::close(reminder);
            });
            w->cb_ok->triggerClicked();
            if (w->isLive())
                w->cb_cancel->triggerClicked();
        });
        app = std::make_unique<delivo>();
        rt::Session::instance().start(app.get(), QString());
        settle();
        return clienttest::openWindow<w_frame>("w_frame");
    }

    // A report read over every shop, as the office makes one: 商品销售日报
    // from the desk, 全部门店, the shops' sales in it.
    void readEveryShop(w_frame* frame)
    {
        QVERIFY(clickDesk(frame, QStringLiteral("统计报表"), QStringLiteral("w_rpt_rb")));
        settle();
        auto* report = clienttest::openWindow<bizcore::ReportWindow>("w_rpt_rb");
        QVERIFY(report);
        QCOMPARE(report->ddlb_shop->text(), QStringLiteral("全部门店"));
        report->dp_start->setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        report->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        report->ue_refresh();
        // The office sells nothing itself: each row is the shops'.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill WHERE RegID = ''"), QStringList{"0"});
        QVERIFY2(report->dw_rpt->rowCount() > 0, "the shops' sales were not read");
        rt::close(report);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        if (!demo->chain.onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QVERIFY(demo->folder.writeFile("System.ini", ini(QString()).toUtf8()));
        // Each shop's copy of admin (the office's IID) keeps a password of its
        // own; shop 1 has a user the office has not.
        QCOMPARE(rows("SELECT RegID, IID FROM T_User WHERE LoginID = 'admin' ORDER BY RegID"),
                 (QStringList{"|0", "1|0", "2|0"}));
        for (const char* shop : {"1", "2"})
            QVERIFY(ownerRuns("UPDATE T_User SET Pwd = ? WHERE LoginID = 'admin' AND RegID = ?",
                              {rt::Value(rt::hashPassword(QStringLiteral("shop") + QLatin1String(shop))),
                               rt::Value(QString::fromLatin1(shop))}));
        // Written again, the office's row lies after the shops' copies: a
        // read that saw theirs would meet one of them first.
        QVERIFY(ownerRuns("UPDATE T_User SET Pwd = ? WHERE LoginID = 'admin' AND RegID = ''",
                          {rt::Value(rt::hashPassword(QStringLiteral("888888")))}));
        QVERIFY(addShopUsers({{QStringLiteral("S1"), QStringLiteral("s1"), QStringLiteral("一店店员")}}, {}, &why));
        QVERIFY(ownerRuns(QString::fromUtf8(kShopsRows)));
        QVERIFY(ownerRuns("INSERT INTO T_Sys_Option (RegID, IID, KeyName, KeyData, Rem, SortID) "
                          "SELECT '1', IID, KeyName, '一店的公司名', Rem, SortID FROM T_Sys_Option "
                          "WHERE RegID = '' AND IID = '1'"));
        QCOMPARE(adminsOf(QStringLiteral("888888")), QStringList{"office"});
    }
    void cleanup()
    {
        tearDown();
        app.reset();
    }

    // The login lists the office's users, admin once; the office's password
    // is the one checked, a shop's copy's refused.
    void signInChecksTheOfficesPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("in");
        QTest::newRow("the office's") << "888888" << true;
        QTest::newRow("shop 1's") << "shop1" << false;
        QTest::newRow("shop 2's") << "shop2" << false;
    }
    void signInChecksTheOfficesPassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, in);
        QStringList users;
        w_frame* frame = signIn(password, &users);
        QCOMPARE(users,
                 rows("SELECT UserName FROM T_User WHERE RegID = '' AND COALESCE(IsCancel, 0) <> 1 ORDER BY IID"));
        QCOMPARE(users.count(QStringLiteral("admin")), 1);
        QVERIFY(!users.contains(QStringLiteral("一店店员")));
        QCOMPARE(frame != nullptr, in);
        QCOMPARE(dialogs->messages().texts(), in ? QStringList() : QStringList{"您输入的密码有误！"});
        if (in)
            QCOMPARE(gv_regid, 0);
    }

    // The office's role editor lists the rights of its shops' lists, which
    // a shop's leaves out.
    void officesRoleEditorListsItsLists()
    {
        w_frame* frame = signIn(QStringLiteral("888888"));
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join(u'\n')));
        QVERIFY(clickDesk(frame, QStringLiteral("系统管理"), QStringLiteral("w_role")));
        settle();
        auto* roles = clienttest::openWindow<w_role>("w_role");
        QVERIFY(roles);
        QStringList listed;
        clienttest::whenModal([&listed] {
            auto* e = clienttest::openWindow<w_role_edit>(QStringLiteral("w_role_edit"));
            if (!e)
                return;
            for (int r = 1; r <= e->dw_right->rowCount(); ++r)
                listed << e->dw_right->getItemString(r, QStringLiteral("rightid")).trimmed();
            rt::close(e);
        });
        roles->menu->click(QStringLiteral("m_新增"));
        settle();
        for (const char* office : {"810101", "810201", "810301"})
            QVERIFY2(listed.contains(QLatin1String(office)), qPrintable(listed.join(u',')));
        rt::close(roles);
    }

    // The office at work, before any report read and right after one over
    // every shop: the picker, the options, the password change and 整理 see
    // and write its rows alone; the new password then signs in.
    void officeWorksOnItsOwnRows_data()
    {
        QTest::addColumn<bool>("reportFirst");
        QTest::newRow("no report read") << false;
        QTest::newRow("after a report read over every shop") << true;
    }
    void officeWorksOnItsOwnRows()
    {
        QFETCH(bool, reportFirst);
        w_frame* frame = signIn(QStringLiteral("888888"));
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join(u'\n')));
        if (reportFirst) {
            readEveryShop(frame);
            if (QTest::currentTestFailed())
                return;
        }
        const QStringList shopsUsers = rows("SELECT RegID, IID, Pwd FROM T_User WHERE RegID <> '' ORDER BY RegID, IID");
        const QStringList shopsOptions =
            rows("SELECT RegID, IID, KeyData FROM T_Sys_Option WHERE RegID <> '' ORDER BY 1, 2");
        const QStringList shopsStock =
            rows("SELECT RegID, Ck, PID, Amount FROM T_Store WHERE RegID <> '' ORDER BY RegID, Ck, PID, Ph");

        // 送货单开单's customer search: the office's customers, K9 its own.
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_bill_edit")));
        settle();
        auto* editor = clienttest::openWindow<w_bill_edit>("w_bill_edit");
        QVERIFY(editor);
        QStringList picked;
        clienttest::whenModal([&picked] {
            auto* p = clienttest::openWindow<w_cust_select>(QStringLiteral("w_cust_select"));
            if (!p)
                return;
            for (int r = 1; r <= p->dw_select->rowCount(); ++r)
                picked << p->dw_select->getItemString(r, QStringLiteral("custid")) + u' '
                        + p->dw_select->getItemString(r, QStringLiteral("custname"));
            rt::close(p);
        });
        editor->pb_search->triggerClicked();
        settle();
        QStringList office = rows("SELECT CustID || ' ' || CustName FROM T_Customer WHERE RegID = ''");
        picked.sort();
        office.sort();
        QCOMPARE(picked, office);
        QVERIFY(picked.contains(QStringLiteral("K9 总部客户")));
        // A line's find picture: the office's products, ZP1 its own.
        picked.clear();
        clienttest::whenModal([&picked] {
            auto* p = clienttest::openWindow<w_product_find>(QStringLiteral("w_product_find"));
            if (!p)
                return;
            for (int r = 1; r <= p->dw_product->rowCount(); ++r)
                picked << p->dw_product->getItemString(r, QStringLiteral("productid")) + u' '
                        + p->dw_product->getItemString(r, QStringLiteral("productname"));
            rt::close(p);
        });
        const QRect find = editor->dw_det->objectRect(QStringLiteral("c_find"), 1);
        QVERIFY(!find.isEmpty());
        QTest::mouseClick(editor->dw_det->viewport(), Qt::LeftButton, {}, find.center());
        settle();
        office = rows("SELECT ProductID || ' ' || ProductName FROM T_Product WHERE RegID = ''");
        picked.sort();
        office.sort();
        QCOMPARE(picked, office);
        QVERIFY(picked.contains(QStringLiteral("ZP1 总部鞋")));
        QVERIFY(picked.contains(QStringLiteral("ZP3 总部帽")));
        rt::close(editor);

        // 系统参数: the office's company name shown, and stored as the office's.
        const QStringList officeCompany = rows("SELECT KeyData FROM T_Sys_Option WHERE RegID = '' AND IID = '1'");
        QString company;
        clienttest::whenModal([&company] {
            auto* w = clienttest::openWindow<w_option>(QStringLiteral("w_option"));
            if (!w)
                return;
            for (int r = 1; r <= w->dw_cs->rowCount(); ++r)
                if (w->dw_cs->getItemString(r, QStringLiteral("iid")) == QLatin1String("1")) {
                    company = w->dw_cs->getItemString(r, QStringLiteral("keydata"));
                    w->dw_cs->setItem(r, QStringLiteral("keydata"), rt::Value(QStringLiteral("总部新名")));
                }
            w->cb_ok_clicked();
            if (w->isLive())
                rt::close(w);
        });
        QVERIFY(clickDesk(frame, QStringLiteral("系统管理"), QStringLiteral("w_option")));
        settle();
        QCOMPARE(QStringList{company}, officeCompany);
        QCOMPARE(rows("SELECT KeyData FROM T_Sys_Option WHERE RegID = '' AND IID = '1'"), QStringList{"总部新名"});
        QCOMPARE(rows("SELECT RegID, IID, KeyData FROM T_Sys_Option WHERE RegID <> '' ORDER BY 1, 2"), shopsOptions);

        // 密码修改: the office's admin alone takes the new password.
        dialogs->messages().clear();
        clienttest::whenModal([] {
            auto* w = clienttest::openWindow<w_chgpwd>(QStringLiteral("w_chgpwd"));
            if (!w)
                return;
            w->sle_oldpwd->setText(QStringLiteral("888888"));
            w->sle_pwd->setText(QStringLiteral("neu1"));
            w->sle_pwd2->setText(QStringLiteral("neu1"));
            w->cb_ok->triggerClicked();
            if (w->isLive())
                rt::close(w);
        });
        QVERIFY(clickDesk(frame, QStringLiteral("系统管理"), QStringLiteral("w_chgpwd")));
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList{"密码修改成功！"});
        QCOMPARE(adminsOf(QStringLiteral("neu1")), QStringList{"office"});
        QCOMPARE(rows("SELECT RegID, IID, Pwd FROM T_User WHERE RegID <> '' ORDER BY RegID, IID"), shopsUsers);

        // 库存查询 (itself a read over every shop), then its 整理: the
        // office's stock rebuilt with the office's RegID, the shops' as they were.
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_store")));
        settle();
        auto* store = clienttest::openWindow<w_store>("w_store");
        QVERIFY(store);
        // The grid holds the shops' stock.
        QVERIFY(store->dw_bill->dataStore().find(QStringLiteral("regid = '1'"), 1, store->dw_bill->rowCount()) > 0);
        dialogs->messages().clear();
        store->sle_name->setText(QStringLiteral("71430"));
        store->st_2->onDoubleClicked();
        settle();
        QCOMPARE(dialogs->messages().texts(), (QStringList{"开始整理！", "整理完成！"}));
        QCOMPARE(rows("SELECT RegID, Ck, PID, Amount FROM T_Store WHERE RegID <> '' ORDER BY RegID, Ck, PID, Ph"),
                 shopsStock);
        QCOMPARE(rows("SELECT Ck, PID, Amount FROM T_Store WHERE RegID = '' ORDER BY Ck, PID"),
                 QStringList{"总部仓|ZP1|4"});
        rt::close(store);
        settle();

        // The next start signs in with it.
        tearDownDesk();
        QVERIFY(signIn(QStringLiteral("neu1")));
        QCOMPARE(gs_userid, QStringLiteral("admin"));
    }

private:
    void tearDownDesk()
    {
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        settle();
    }
};

QTEST_MAIN(TestChainOfficeOwn)
#include "test_chain_office_own.moc"
