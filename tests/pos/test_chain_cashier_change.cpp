// The chain's 更换收银员 as a shop's own staff meet it, from their own
// login on: a cashier holding the till's right alone and one store, and a
// manager of the shop. After the change the desk, the rights and the till's
// stores are the new cashier's, the first one's other windows are closed,
// and the sale on screen stays; no other login loses the sale.

#include "business/till/held_sales.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QPointer>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QStringList heldFiles()
{
    return QDir(QDir::current().filePath(QStringLiteral("BillFilePos"))).entryList({"*.txt"}, QDir::Files);
}

// The login that opens next: signed in as name, or given up for "".
void answerLogin(const QString& name, const QString& password)
{
    if (!name.isEmpty()) {
        postest::loginClosingReminder(name, password);
        return;
    }
    clienttest::whenModal([] {
        if (auto* w = clienttest::openWindow<w_login>("w_login"))
            w->cb_cancel->triggerClicked();
    });
}

QStringList items(rt::DropDownListBox* box)
{
    QStringList out;
    for (int i = 1; i <= box->totalItems(); ++i)
        out << box->text(i);
    return out;
}

QStringList deskGroups(w_frame* w)
{
    QStringList out;
    for (int r = 1; r <= w->dw_menu->rowCount(); ++r)
        out << w->dw_menu->dataStore().getItemString(r, QStringLiteral("menuname")).trimmed();
    return out;
}

const QString kCashier = QStringLiteral("收银一"), kManager = QStringLiteral("店长一");

} // namespace

class TestChainCashierChange : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    // The shop's own users, as its user editor keeps them: the cashier may
    // run the till and work in the sales floor alone; the manager holds the
    // stock query and the product list too, in every store.
    bool addUsers(QString* why)
    {
        if (!addShopUsers({{"11", "c01", kCashier}, {"12", "m01", kManager}},
                          {{"c01", "800101"}, {"m01", "800101"}, {"m01", "100901"}, {"m01", "500101"}}, why))
            return false;
        rt::Transaction& t = demo->owner;
        const bool ok =
            t.execute(QStringLiteral("INSERT INTO T_UserStore (RegID, LoginID, Ck) VALUES ('1', 'c01', '一店门市')")) >= 0
            && t.commit() == 0;
        if (!ok) {
            *why = t.sqlErrText();
            t.rollback();
        }
        return ok;
    }

    pos::w_bill_pos* openTill()
    {
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        if (till) {
            till->activateWindow();
            settle();
        }
        return till;
    }
    // A T-shirt sold to the member V0003 by the third salesman offered.
    static bool ring(pos::w_bill_pos* till)
    {
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        QTest::keyClick(till->sle_card, Qt::Key_Return);
        settle();
        if (till->sle_name->text().isEmpty() || till->ddlb_ywy->totalItems() < 3)
            return false;
        till->ddlb_ywy->selectItem(3);
        till->sle_tm->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tm, QStringLiteral("2000002010012"));
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        settle();
        return till->dw_det->rowCount() == 1;
    }
    void changeCashier(pos::w_bill_pos* till, const QString& name)
    {
        till->activateWindow();
        settle();
        answerLogin(name, QStringLiteral("1234"));
        till->menu->click(QStringLiteral("m_更换收银员"));
        settle();
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        QVERIFY2(addUsers(&why), qPrintable(why));
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        app = std::make_unique<delivo>();
        postest::loginClosingReminder(kCashier, QStringLiteral("1234"));
        rt::Session::instance().start(app.get(), QString());
        settle();
        frame = clienttest::openWindow<w_frame>("w_frame");
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
        QCOMPARE(gs_userid, QStringLiteral("c01"));
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }

    // The cashier hands the till to the manager and takes it back: each
    // time the desk, the rights and the stores are those of who signed in
    // last, the manager's stock query (with its cost prices) goes with the
    // manager, and the sale stays on screen throughout.
    void theTillServesWhoSignedInLast()
    {
        QCOMPARE(deskGroups(frame), QStringList{"门店管理"});
        QPointer<pos::w_bill_pos> till = openTill();
        QVERIFY(till);
        QCOMPARE(items(till->ddlb_ck), QStringList{"一店门市"});
        QVERIFY(ring(till));
        const QString product = till->dw_det->getItemString(1, QStringLiteral("productid"));
        const QString salesman = till->ddlb_ywy->text();
        till->menu->click(QStringLiteral("m_库存查询"));
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList{"您没有运行本模块的权限，请联系管理员授权！"});
        dialogs->messages().clear();

        changeCashier(till, kManager);
        QVERIFY(till && till->isLive());
        QCOMPARE(gs_userid, QStringLiteral("m01"));
        QCOMPARE(till->title(), QStringLiteral("前台收银管理（收银员：店长一）"));
        QCOMPARE(items(till->ddlb_ck), (QStringList{"一店门市", "一店仓库"}));
        QCOMPARE(till->ddlb_ck->text(), QStringLiteral("一店门市"));
        const QStringList managerGroups = deskGroups(frame);
        QVERIFY2(managerGroups.size() > 1 && managerGroups.contains(QStringLiteral("门店管理")),
                 qPrintable(managerGroups.join(u',')));
        QVERIFY(frame->dw_bottom->describe("t_title.text").contains(QStringLiteral("当前用户：店长一")));
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("productid")), product);
        QCOMPARE(till->sle_card->text(), QStringLiteral("V0003"));
        QCOMPARE(till->ddlb_ywy->text(), salesman);

        QCOMPARE(gv_window.get(), till.data());
        till->menu->click(QStringLiteral("m_库存查询"));
        settle();
        QPointer<rt::Window> stock = clienttest::openWindow<rt::Window>("w_store");
        QVERIFY(stock);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店仓库")) > 0);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());

        changeCashier(till, kCashier);
        QVERIFY(till && till->isLive());
        QCOMPARE(gs_userid, QStringLiteral("c01"));
        QVERIFY(!stock || !stock->isLive());
        QCOMPARE(till->title(), QStringLiteral("前台收银管理（收银员：收银一）"));
        QCOMPARE(items(till->ddlb_ck), QStringList{"一店门市"});
        QCOMPARE(till->ddlb_ck->text(), QStringLiteral("一店门市"));
        QCOMPARE(deskGroups(frame), QStringList{"门店管理"});
        QVERIFY(frame->dw_bottom->describe("t_title.text").contains(QStringLiteral("当前用户：收银一")));
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->sle_card->text(), QStringLiteral("V0003"));
        till->menu->click(QStringLiteral("m_库存查询"));
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList{"您没有运行本模块的权限，请联系管理员授权！"});
        QVERIFY(!clienttest::openWindow<rt::Window>("w_store"));
    }

    // Whatever login comes while a sale is on the till, the sale is not
    // lost: given up (which ends the program), or another user after idle
    // time (which closes the first user's windows), it is held with its
    // member and salesman for 取单 first, and the lines the till keeps for
    // its next opening do not bring it back a second time; a change of
    // cashier keeps it on screen.
    void noLoginLosesTheSale_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<QString>("name"); // "" gives the login up
        QTest::addColumn<bool>("held");    // else still on screen
        QTest::newRow("change given up") << false << "" << true;
        QTest::newRow("idle, given up") << true << "" << true;
        QTest::newRow("idle, another user") << true << kManager << true;
        QTest::newRow("change to another user") << false << kManager << false;
        QTest::newRow("idle, the same user") << true << kCashier << false;
    }
    void noLoginLosesTheSale()
    {
        QFETCH(bool, idle);
        QFETCH(QString, name);
        QFETCH(bool, held);
        QPointer<pos::w_bill_pos> till = openTill();
        QVERIFY(till);
        QVERIFY(ring(till));
        const QString member = till->sle_name->text(), salesman = till->ddlb_ywy->text();
        const QStringList before = heldFiles();

        answerLogin(name, QStringLiteral("1234"));
        if (idle)
            app->idle();
        else
            till->menu->click(QStringLiteral("m_更换收银员"));
        settle();

        QCOMPARE(rt::Session::instance().ended(), name.isEmpty());
        QStringList added = heldFiles();
        for (const QString& f : before)
            added.removeAll(f);
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(QStringLiteral("dw_bill_det_pos")), 1);
        if (held) {
            QCOMPARE(added.size(), 1);
            const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore::load(
                QDir(QDir::current().filePath(QStringLiteral("BillFilePos"))).filePath(added.first()), lines);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(lines.rowCount(), 1);
            QCOMPARE((QStringList{r.held("card"), r.held("name"), r.held("salesman")}),
                     (QStringList{"V0003", member, salesman}));
            QVERIFY(!till || !till->isLive());
            lines.reset();
            if (QFileInfo::exists(pos::w_bill_pos::linesFilePath()))
                QVERIFY(bizcore::HeldSaleStore::load(pos::w_bill_pos::linesFilePath(), lines).ok);
            QCOMPARE(lines.rowCount(), 0);
        } else {
            QCOMPARE(added, QStringList());
            QVERIFY(till && till->isLive());
            QCOMPARE(till->dw_det->rowCount(), 1);
            QCOMPARE((QStringList{till->sle_card->text(), till->sle_name->text(), till->ddlb_ywy->text()}),
                     (QStringList{"V0003", member, salesman}));
            QVERIFY2(till->title().endsWith(QStringLiteral("（收银员：") + name + QStringLiteral("）")),
                     qPrintable(till->title()));
        }
        if (!name.isEmpty())
            QCOMPARE(rt::Session::instance().state(), rt::Session::State::Running);
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }
};

QTEST_MAIN(TestChainCashierChange)
#include "test_chain_cashier_change.moc"
