// The first edition's till as it lives beside the desk, from the login on:
// another module opened from the desk holds the sale on screen, with its
// member and salesman, for 取单; a change of cashier at the till leaves the
// desk serving the new cashier; no other login loses the sale.

#include "business/till/held_sales.h"
#include "business/till/w_pos.h"
#include "business/till/w_pos_qd.h"
#include "business/till/w_pos_sk.h"
#include "client/application.h"
#include "frame/w_frame.h"
#include "runtime/core/profile.h"
#include "runtime/core/textfile.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/till/till_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

using clienttest::Installation;
using tarvo::test::inModal;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

const char* kSale[] = {"INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三'), (2, '02', '李四')",
                       "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price, Zk) VALUES "
                       "(1, 'P1', '纯棉毛巾', 'cmmj', '条', 5, 9.5, 0)",
                       "INSERT INTO T_Customer (IID, CustID, CustName, CustLevel, ZK, Jf, Ye) VALUES "
                       "(1, 'V001', '会员甲', '高级会员', 1, 120, 50)"};

// The desk's group of that caption shown, then the icon of that window clicked.
bool clickDesk(w_frame* w, const QString& group, const QString& window)
{
    int row = 0;
    for (int r = 1; r <= w->dw_menu->rowCount(); ++r)
        if (w->dw_menu->dataStore().getItemString(r, QStringLiteral("menuname")).trimmed() == group)
            row = r;
    if (row == 0)
        return false;
    w->dw_menu->triggerEvent("clicked", {rt::Value(10), rt::Value(10), rt::Value(row), rt::Value("c_menu")});
    for (int n = 1; n <= 20; ++n) {
        const QString p = QStringLiteral("p_%1").arg(n);
        if (w->dw_desk->describe(p + QStringLiteral(".tag")) == window) {
            w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value(p)});
            settle();
            return true;
        }
    }
    return false;
}

QStringList deskIcons(w_frame* w)
{
    QStringList out;
    for (int n = 1; n <= 20; ++n) {
        const QString t = QStringLiteral("t_%1").arg(n);
        if (w->dw_desk->describe(t + QStringLiteral(".visible")) == QLatin1String("1"))
            out << w->dw_desk->describe(t + QStringLiteral(".text"));
    }
    return out;
}

QStringList heldFiles() { return QDir(QDir(gs_path).filePath("BillFile")).entryList({"*.txt"}, QDir::Files); }

// The login that opens next: signed in as name, or given up for "".
void answerLogin(const QString& name, const QString& password)
{
    if (!name.isEmpty()) {
        clienttest::loginAs(name, password);
        return;
    }
    clienttest::whenModal([] {
        if (auto* w = clienttest::openWindow<w_login>("w_login"))
            w->cb_cancel->triggerClicked();
    });
}

} // namespace

class TestTillOnTheDesk : public QObject {
    Q_OBJECT
    QList<int> m_quits;
    std::unique_ptr<Installation> db;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    w_pos* openTill()
    {
        if (!clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<w_pos>("w_pos");
        if (till) {
            till->activateWindow();
            settle();
        }
        return till;
    }
    // A sale of two towels to the member V001, sold by 李四.
    bool ring(w_pos* till)
    {
        inModal([](QWidget* m) {
            if (auto* sk = qobject_cast<w_pos_sk*>(m)) {
                QTest::keyClicks(sk->sle_id, QStringLiteral("V001"));
                QTest::keyClick(sk->sle_id, Qt::Key_Return);
            }
        });
        QTest::keyClick(till->sle_tm, Qt::Key_F5, Qt::ShiftModifier);
        settle();
        if (till->ddlb_yyy->selectItem(QStringLiteral("李四")) <= 0)
            return false;
        scan(till, QStringLiteral("P1"));
        scan(till, QStringLiteral("P1"));
        return till->dw_pos->rowCount() == 1 && till->st_hyxm->text() == QStringLiteral("会员甲");
    }
    void scan(w_pos* till, const QString& code)
    {
        till->sle_tm->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tm, code);
        QTest::keyClick(till->sle_tm, Qt::Key_Return);
        settle();
    }

private slots:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && tilltest::loadLibraries()); }
    void init()
    {
        clienttest::resetSession(&m_quits);
        db = std::make_unique<Installation>();
        QVERIFY(db->ok);
        for (const char* sql : kSale)
            QVERIFY(db->exec(QString::fromUtf8(sql)));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO T_User (IID, LoginID, UserName, Pwd, IsCancel) VALUES "
                                        "('7', 'u7', '收银员乙', ?, 0)"),
                         {rt::Value(rt::hashPassword(QStringLiteral("1234")))}));
        for (const char* right : {"101001", "100901"})
            QVERIFY(
                db->exec(QStringLiteral("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID, RightName) VALUES "
                                        "(?, 'u7', ?, '')"),
                         {rt::Value(QStringLiteral("u7") + QLatin1String(right)), rt::Value(QLatin1String(right))}));
        rt::sqlca().disconnect();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        clienttest::loginAs(QStringLiteral("admin"), QStringLiteral("888888"), [] {
            if (auto* reminder = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_fhtx")))
                rt::close(reminder);
        });
        app = std::make_unique<delivo>();
        rt::Session::instance().start(app.get(), QString());
        settle();
        frame = clienttest::openWindow<w_frame>("w_frame");
        QVERIFY(frame);
    }
    void cleanup()
    {
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        settle();
        clienttest::resetSession(nullptr);
        frame = nullptr;
        app.reset();
        dialogs.reset();
        db.reset();
        clienttest::resetGlobals();
    }

    // 库存查询 opened from the desk with a sale on the till: the sale is held
    // with the member swiped and the salesman chosen, and 取单 at the next
    // till brings all three back.
    void anotherModuleHoldsTheSale()
    {
        w_pos* till = openTill();
        QVERIFY(till);
        inModal([](QWidget* m) {
            auto* sk = qobject_cast<w_pos_sk*>(m);
            QVERIFY(sk);
            QTest::keyClicks(sk->sle_id, QStringLiteral("V001"));
            QTest::keyClick(sk->sle_id, Qt::Key_Return);
        });
        QTest::keyClick(till->sle_tm, Qt::Key_F5, Qt::ShiftModifier);
        settle();
        QCOMPARE(till->st_hyxm->text(), QStringLiteral("会员甲"));
        QVERIFY(till->ddlb_yyy->selectItem(QStringLiteral("李四")) > 0);
        scan(till, QStringLiteral("P1"));
        scan(till, QStringLiteral("P1"));
        QCOMPARE(till->dw_pos->rowCount(), 1);

        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_store")));
        QVERIFY(!clienttest::openWindow<w_pos>("w_pos"));
        QVERIFY(clienttest::openWindow<rt::Window>("w_store"));
        const QStringList held = QDir(QDir(gs_path).filePath("BillFile")).entryList({"*.txt"}, QDir::Files);
        QCOMPARE(held.size(), 1);
        // Said once, so that the cashier does not take the sale for lost.
        const QStringList said{QStringLiteral("未结商品已挂单，可在取单中取回")};
        QCOMPARE(dialogs->messages().texts(), said);

        till = openTill();
        QVERIFY(till);
        QCOMPARE(till->dw_pos->rowCount(), 0);
        QCOMPARE(till->st_hyxm->text(), QStringLiteral("普通顾客"));
        inModal([](QWidget* m) {
            auto* qd = qobject_cast<w_pos_qd*>(m);
            QVERIFY(qd);
            QTRY_VERIFY(qd->ib_listed);
            QCOMPARE(qd->dw_gd->rowCount(), 1);
            qd->cb_ok->triggerClicked();
        });
        QTest::keyClick(till->sle_tm, Qt::Key_F9);
        settle();
        QCOMPARE(till->dw_pos->rowCount(), 1);
        QCOMPARE(till->dw_pos->getItemString(1, "productid"), QStringLiteral("P1"));
        QCOMPARE(till->dw_pos->getItemDecimal(1, "amount").toShortString(), QStringLiteral("2"));
        QCOMPARE((QStringList{till->st_hykh->text(), till->st_hyxm->text(), till->st_hylx->text(),
                              till->st_zhye->text(), till->ddlb_yyy->text()}),
                 (QStringList{"V001", "会员甲", "高级会员", "50.00", "李四"}));
        QCOMPARE(QDir(QDir(gs_path).filePath("BillFile")).entryList({"*.txt"}, QDir::Files), QStringList());
        QCOMPARE(dialogs->messages().texts(), said);
    }

    // An empty till closes for another module without holding anything,
    // and without a word.
    void anEmptyTillHoldsNothing()
    {
        QVERIFY(openTill());
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_store")));
        QVERIFY(!clienttest::openWindow<w_pos>("w_pos"));
        QVERIFY(!QDir(QDir(gs_path).filePath("BillFile")).exists()
                || QDir(QDir(gs_path).filePath("BillFile")).entryList({"*.txt"}, QDir::Files).isEmpty());
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }

    // 更换收银员 to a cashier with two modules: the desk shows the group it
    // showed with that cashier's icons, and the status line names them.
    void changeOfCashierServesTheNewOne()
    {
        w_pos* till = openTill();
        QVERIFY(till);
        QVERIFY(frame->dw_bottom->describe("t_title.text").contains(QStringLiteral("当前用户：admin")));
        inModal([](QWidget* m) {
            auto* login = qobject_cast<w_login*>(m);
            QVERIFY(login);
            login->ddlb_user->setCurrentIndex(login->ddlb_user->findText(QStringLiteral("收银员乙")));
            login->sle_pwd->setText(QStringLiteral("1234"));
            login->cb_ok->triggerClicked();
        });
        till->menu->click(QStringLiteral("m_更换收银员"));
        settle();
        QCOMPARE(gs_userid, QStringLiteral("u7"));
        QCOMPARE(till->title(), QStringLiteral("POS前台收银（收银员：收银员乙）"));
        QCOMPARE(frametestGroup(), QStringLiteral("销售管理"));
        QCOMPARE(deskIcons(frame), (QStringList{"库存查询", "前台收银"}));
        const QString status = frame->dw_bottom->describe("t_title.text");
        QVERIFY2(status.contains(QStringLiteral("当前用户：收银员乙")), qPrintable(status));
        // The icons open for the new cashier, within the rights.
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_store")));
        QVERIFY(clienttest::openWindow<rt::Window>("w_store"));
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }

    // Whatever login comes while a sale is on the till, the sale is not
    // lost: given up (which ends the program), or another user after idle
    // time (which closes the first user's windows), it is held with its
    // member and salesman for 取单 first; a change of cashier keeps it on
    // screen for the new one. Another user closes the first user's other
    // windows (the stock query opened from the till).
    void noLoginLosesTheSale_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<QString>("name"); // "" gives the login up
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("held"); // else still on screen
        QTest::newRow("change given up") << false << ""
                                         << "" << true;
        QTest::newRow("idle, given up") << true << ""
                                        << "" << true;
        QTest::newRow("idle, another user") << true << "收银员乙"
                                            << "1234" << true;
        QTest::newRow("change to another user") << false << "收银员乙"
                                                << "1234" << false;
        QTest::newRow("idle, the same user") << true << "admin"
                                             << "888888" << false;
    }
    void noLoginLosesTheSale()
    {
        QFETCH(bool, idle);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, held);
        QPointer<w_pos> till = openTill();
        QVERIFY(till);
        QVERIFY(ring(till));
        till->menu->click(QStringLiteral("m_库存查询"));
        settle();
        QPointer<rt::Window> store = clienttest::openWindow<rt::Window>("w_store");
        QVERIFY(store);
        till->activateWindow();
        settle();
        QCOMPARE(gv_window.get(), till.data());

        answerLogin(name, password);
        if (idle)
            app->idle();
        else
            till->menu->click(QStringLiteral("m_更换收银员"));
        settle();

        QCOMPARE(rt::Session::instance().ended(), name.isEmpty());
        const QStringList files = heldFiles();
        if (held) {
            QCOMPARE(files.size(), 1);
            rt::DataStore lines;
            QCOMPARE(lines.setDataObject(QStringLiteral("dw_pos_det")), 1);
            const bizcore::HeldSaleStore::Result r =
                bizcore::HeldSaleStore::load(QDir(QDir(gs_path).filePath("BillFile")).filePath(files.first()), lines);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(lines.rowCount(), 1);
            QCOMPARE(lines.getItemString(1, "productid"), QStringLiteral("P1"));
            QCOMPARE(lines.getItemDecimal(1, "amount").toShortString(), QStringLiteral("2"));
            QCOMPARE((QStringList{r.held("card"), r.held("name"), r.held("salesman")}),
                     (QStringList{"V001", "会员甲", "李四"}));
            QVERIFY(!till || !till->isLive());
        } else {
            QCOMPARE(files, QStringList());
            QVERIFY(till && till->isLive());
            QCOMPARE(till->dw_pos->rowCount(), 1);
            QCOMPARE((QStringList{till->st_hykh->text(), till->st_hyxm->text(), till->ddlb_yyy->text()}),
                     (QStringList{"V001", "会员甲", "李四"}));
            QCOMPARE(till->title(), QStringLiteral("POS前台收银（收银员：") + name + QStringLiteral("）"));
        }
        if (!name.isEmpty()) {
            const bool sameUser = name == QLatin1String("admin");
            QCOMPARE(store && store->isLive(), sameUser);
            QCOMPARE(rt::Session::instance().state(), rt::Session::State::Running);
        }
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }

private:
    QString frametestGroup() const { return frame->dw_local->describe(QStringLiteral("t_local.text")).trimmed(); }
};

QTEST_MAIN(TestTillOnTheDesk)
#include "test_till_on_the_desk.moc"
