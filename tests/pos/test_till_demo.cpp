// The networked till on the chain's demo as shop 1's login: its colour and
// size stock, a member with a discount card, the held sale the demo lays;
// the picture of the till (docs/screens keeps one, renewed on request).

#include "business/till/held_sales.h"
#include "client/startup.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/libraries.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/chain_database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

class TestTillDemo : public QObject {
    Q_OBJECT
    std::unique_ptr<tarvo::test::ChainDatabase> chainDb;
    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

private slots:
    void init()
    {
        QVERIFY(tmpltest::loadLibraries());
        QVERIFY(rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_path = folder->path();
        QString why;
        chainDb = std::make_unique<tarvo::test::ChainDatabase>();
        QVERIFY2(chainDb->create(true, &why), qPrintable(why));
        gv_regid = 1;
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(chainDb->shopParm(QStringLiteral("1"))), 0);
        startup::makeCaches();
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("陈小燕");
        gs_msgtitle = QStringLiteral("收银");
        gv_showsize = 1;
        gv_showph = 1;
        gv_phname = QStringLiteral("串号");
        gv_sizename = QStringLiteral("尺码");
        gv_ckname = QStringLiteral("门店");
        QVERIFY2(pos::ShopSession::open(&why), qPrintable(why));
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        dialogs.reset();
        chainDb.reset();
        folder.reset();
        gv_regid = 0;
    }

    void demoSale()
    {
        // The held sale the demo lays reads back into the till's grid.
        const QString held = QStringLiteral(TARVO_SOURCE_DIR "/db/chain/demo/BillFilePos/0301-153000.txt");
        rt::DataStore lines;
        QVERIFY(lines.setDataObject(QStringLiteral("dw_bill_det_pos")) == 1);
        const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore::load(held, lines);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, 2);

        rt::WindowRef ref = rt::open(QStringLiteral("pos::w_bill_pos"));
        auto* w = ref.as<pos::w_bill_pos>();
        QVERIFY(w);
        // The shop's own stores, the sales floor first, where the till
        // starts with the cashier's own salesman entry.
        QCOMPARE(w->ddlb_ck->totalItems(), 2);
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("一店门市"));
        QCOMPARE(w->ddlb_ywy->text(), QStringLiteral("陈小燕"));
        w->sle_card->setText(QStringLiteral("13800000213"));
        w->sle_card_enter();
        QCOMPARE(w->st_card->text(), QStringLiteral("V0003"));
        for (const char* code : {"2000002010050", "2000002010050", "2000001000038", "SN26030002"}) {
            w->sle_tm->setText(QString::fromLatin1(code));
            w->sle_tm_enter();
        }
        QCOMPARE(w->dw_det->rowCount(), 3);
        // Black M at the member's 0.9: 71.1 each; the cup at 53.1; the earphones' serial at 269.1.
        QCOMPARE(w->st_zje->text(), QStringLiteral("464.4"));
        QCOMPARE(w->dw_det->getItemString(3, QStringLiteral("ph")), QStringLiteral("SN26030002"));
        w->showNormal();
        QApplication::processEvents();
        w->QWidget::resize(1240, 760);
        QApplication::processEvents();
        const QString out = tarvo::test::screenPath(QStringLiteral("w_bill_pos.png"));
        QVERIFY(w->grab().save(out));
        rt::close(w);
    }
};

QTEST_MAIN(TestTillDemo)
#include "test_till_demo.moc"
