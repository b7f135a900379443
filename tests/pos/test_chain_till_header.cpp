// The chain till's header strip as a shop's staff use it, from their own
// login: a store chosen rebuilds the salesman list (the store's own and
// those of every store, none chosen), Enter carries the keyboard from the
// store to the salesman and on to the barcode, and the two labels open the
// salesman and store windows for a user who holds their rights only.

#include "pos/till/w_bill_pos.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "tests/pos/chain_client.h"
#include "tests/support/scripted_dialogs.h"

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QStringList items(rt::DropDownListBox* box)
{
    QStringList out;
    for (int i = 1; i <= box->totalItems(); ++i)
        out << box->text(i);
    return out;
}

bool isOpen(const char* className)
{
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive() && w->className() == QLatin1String(className))
            return true;
    return false;
}

void closeAll(const char* className)
{
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive() && w->className() == QLatin1String(className))
            rt::close(w);
    settle();
}

const QString kClerk = QStringLiteral("店员一"), kKeeper = QStringLiteral("店员二");

} // namespace

class TestChainTillHeader : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    // Two users of shop 1 who may run the till; the keeper also keeps the
    // salesmen and the stores. Salesmen of one store, of every store (empty
    // and missing store) and one whose store carries blanks.
    bool addStaff(QString* why)
    {
        if (!addShopUsers({{"21", "s01", kClerk}, {"22", "s02", kKeeper}},
                          {{"s01", "800101"}, {"s02", "800101"}, {"s02", "500301"}, {"s02", "990401"}}, why))
            return false;
        rt::Transaction& t = demo->owner;
        const bool ok = t.execute(QStringLiteral("INSERT INTO T_SaleMan (RegID, Code, Name, Spell, Tel, Ck) VALUES "
                                                 "('1', '0101', '通店甲', 'tdj', '', ''), "
                                                 "('1', '0102', '通店乙', 'tdy', '', NULL), "
                                                 "('1', '0103', '空格店', 'kgd', '', ' 一店门市 ')"))
                >= 0
            && t.commit() == 0;
        if (!ok) {
            *why = t.sqlErrText();
            t.rollback();
        }
        return ok;
    }

    w_frame* startAs(const QString& name)
    {
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        app = std::make_unique<delivo>();
        postest::loginClosingReminder(name, QStringLiteral("1234"));
        rt::Session::instance().start(app.get(), QString());
        settle();
        return clienttest::openWindow<w_frame>("w_frame");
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

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        QVERIFY2(addStaff(&why), qPrintable(why));
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }

    // A store chosen: the empty entry first and chosen, then the store's own
    // salesmen and those of no store, in the list's order; gv_ck follows.
    void storeChangeRebuildsTheSalesmen()
    {
        frame = startAs(kClerk);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        QVERIFY(till->ddlb_ck->selectItem(QStringLiteral("一店门市")) > 0);
        till->ddlb_ywy->selectItem(2);
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        settle();
        QCOMPARE(gv_ck, QStringLiteral("一店门市"));
        QCOMPARE(items(till->ddlb_ywy), (QStringList{"", "陈小燕", "周立新", "通店甲", "通店乙", "空格店"}));
        QCOMPARE(till->ddlb_ywy->text(), QString());
    }

    // Enter in the store list goes to the salesman, Enter there to the
    // barcode, whether or not a salesman is chosen.
    void enterCarriesTheKeyboard()
    {
        frame = startAs(kClerk);
        QVERIFY(frame);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->show();
        settle();
        till->ddlb_ck->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(till->ddlb_ck, Qt::Key_Return);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(till->ddlb_ywy));
        till->ddlb_ywy->selectItem(1);
        QTest::keyClick(till->ddlb_ywy, Qt::Key_Return);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(till->sle_tm));
    }

    // 营业员 and 仓库 open the salesman list and the store dictionary for the
    // user who holds their rights; the one who does not is told, and
    // nothing opens.
    void labelsOpenByTheUsersRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("till right only") << kClerk << false;
        QTest::newRow("salesmen and stores") << kKeeper << true;
    }
    void labelsOpenByTheUsersRights()
    {
        QFETCH(QString, user);
        QFETCH(bool, allowed);
        frame = startAs(user);
        QVERIFY(frame);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        const QStringList refused = allowed
            ? QStringList{}
            : QStringList{"您没有运行本模块的权限，请联系管理员授权！", "您没有运行本模块的权限，请联系管理员授权！"};
        dialogs->messages().clear();
        till->salesmanname_t->onClicked();
        settle();
        QCOMPARE(isOpen("w_sale"), allowed);
        closeAll("w_sale");
        till->ck_t->onClicked();
        settle();
        QCOMPARE(isOpen("w_dict"), allowed);
        closeAll("w_dict");
        QCOMPARE(dialogs->messages().texts(), refused);
    }
};

QTEST_MAIN(TestChainTillHeader)
#include "test_chain_till_header.moc"
