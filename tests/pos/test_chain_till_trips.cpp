// The round trips a shop's till waits for on the chain's server, from the
// login and the desk of the chain demo's shop 1: the login to the desk,
// opening the till (the session's first and again), a scan
// of a product the till has read, a walk-in sale, a member sale and a
// return, each from 收款 to the receipt printed and marked printed. A
// link across the internet costs every trip 20 to 60 ms; the figures are
// the session's first of each and a later one.

#include "common/w_printview.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_th.h"
#include "runtime/app/classregistry.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QTemporaryDir>

using tarvo::test::inModal;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void press(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
    settle();
}

qint64 trips() { return rt::sqlca().roundTrips(); }

} // namespace

class TestChainTillTrips : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    QTemporaryDir out;
    QStringList table;

    QString owner(const QString& sql, const QList<rt::Value>& params = {})
    {
        return postest::rows(demo->owner, sql, params);
    }
    void note(const QString& road, qint64 n) { table << QStringLiteral("%1\t%2").arg(road).arg(n); }
    // A road's trips against its goal; open: the goal is not reached yet,
    // and why (a road that reaches it then fails here, to be moved over).
    void goal(const QString& road, qint64 n, qint64 most, const char* open = nullptr)
    {
        note(road, n);
        if (open)
            QEXPECT_FAIL("", open, Continue);
        QVERIFY2(n <= most, qPrintable(QStringLiteral("%1: %2 round trips, the goal %3").arg(road).arg(n).arg(most)));
    }

    pos::w_bill_pos* openTill(qint64* n)
    {
        const qint64 before = trips();
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        settle();
        *n = trips() - before;
        if (!till || till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        if (till->ddlb_ywy->text().trimmed().isEmpty() && till->ddlb_ywy->totalItems() > 1)
            till->ddlb_ywy->selectItem(2);
        settle();
        return till;
    }
    qint64 scan(pos::w_bill_pos* till, const QString& code)
    {
        till->sle_tm->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tm, code);
        const qint64 before = trips();
        press(till->sle_tm, Qt::Key_Return);
        return trips() - before;
    }
    // F5 in the till, then 收款 (F5) with the receipt printed: the trips
    // from 收款 on, and the sale's save key; the till's F5 to the payment
    // window open (its stock check and the window's number widths) against
    // its goal of one.
    qint64 checkout(pos::w_bill_pos* till, QString* key, bool previewed = false)
    {
        qint64 n = -1;
        const qint64 start = trips();
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_pay*>(m);
            QVERIFY(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            goal(QStringLiteral("the till's F5 to the payment window"), trips() - start, 1);
            *key = w->saveKey();
            w->cbx_print->setChecked(true);
            if (previewed)
                printFromPreview();
            const qint64 before = trips();
            QTest::keyClick(w, Qt::Key_F5);
            n = trips() - before;
        });
        rt::PrintFileScope toFile(out.filePath(QStringLiteral("receipt.pdf")));
        press(till->sle_tm, Qt::Key_F5);
        return n;
    }

    // The receipt's preview, when it shows, printed from it.
    static void printFromPreview()
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries] {
            auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget());
            if (auto* p = qobject_cast<w_printview*>(w)) {
                timer->deleteLater();
                p->ue_print();
            } else if (++*tries > 1000) {
                timer->deleteLater();
            }
        });
        timer->start();
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        if (!demo->chain.onServer())
            QSKIP("round trips are a server's");
        // Receipts printed, not previewed.
        QVERIFY(demo->owner.execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'") >= 0
                && demo->owner.commit() == 0);
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }
    void cleanupTestCase()
    {
        if (!table.isEmpty())
            qInfo().noquote() << "\nround trips\n" + table.join(u'\n');
    }

    void tillRoads()
    {
        goal(QStringLiteral("start to the login window"), openingTrips, 3);
        goal(QStringLiteral("login, 确定 to the desk"), loginTrips, 3);
        qint64 opening = 0;
        pos::w_bill_pos* till = openTill(&opening);
        QVERIFY(till);
        goal(QStringLiteral("opening the till"), opening, 3);
        rt::close(till);
        settle();
        till = openTill(&opening);
        QVERIFY(till);
        goal(QStringLiteral("opening the till again"), opening, 3);

        const qint64 firstScan = scan(till, QStringLiteral("2000001000038"));
        const qint64 againScan = scan(till, QStringLiteral("2000001000038"));
        goal(QStringLiteral("a scan, first of a product"), firstScan, 1);
        goal(QStringLiteral("a scan, the same again"), againScan, 1);
        QCOMPARE(till->dw_det->rowCount(), 1);

        QString key;
        goal(QStringLiteral("walk-in sale, 收款 to the receipt marked"), checkout(till, &key), 3);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QCOMPARE(owner("SELECT IsPrint, BillNum FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}),
                 QStringLiteral("已打印|2"));

        scan(till, QStringLiteral("2000001000038"));
        goal(QStringLiteral("walk-in sale, later"), checkout(till, &key), 3);

        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        qint64 before = trips();
        press(till->sle_card, Qt::Key_Return);
        goal(QStringLiteral("a member card read"), trips() - before, 1);
        scan(till, QStringLiteral("2000001000038"));
        goal(QStringLiteral("member sale, 收款 to the receipt marked"), checkout(till, &key), 3);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QCOMPARE(owner("SELECT b.IsPrint, b.CustID FROM T_Bill b WHERE b.RegID = '1' AND b.SaveKey = ?", {key}),
                 QStringLiteral("已打印|V0003"));
        // The member's totals and kept rows, written with the commit, are
        // what the shop's rebuild from nothing writes.
        const QString totals = "SELECT c.SellNum, c.SellMoney, c.PayMoney, c.AccMoney, c.FpMoney, k.KeptDate, "
                               "k.SellNum, k.SellMoney FROM T_Customer c LEFT JOIN T_PartnerKept k ON k.RegID = "
                               "c.RegID AND k.Side = 'C' AND k.Code = c.CustID WHERE c.RegID = '1' AND c.CustID = "
                               "'V0003' ORDER BY k.KeptDate";
        const QString saved = owner(totals);
        QVERIFY(saved.startsWith(QLatin1String("1|")));
        QVERIFY(rt::callGlobalFunction(QStringLiteral("f_custacc"), {QStringLiteral("V0003")}).toBool());
        QCOMPARE(owner(totals), saved);
        const QString sold = owner("SELECT d.IID FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO AND "
                                   "b.RegID = d.RegID WHERE b.RegID = '1' AND b.SaveKey = ?",
                                   {key});

        inModal([&](QWidget* m) {
            auto* th = qobject_cast<pos::w_pos_th*>(m);
            QVERIFY(th);
            QTest::keyClicks(th->sle_value, QStringLiteral("1003"));
            th->cb_find->triggerClicked();
            settle();
            int row = 0;
            for (int r = 1; r <= th->dw_th->rowCount(); ++r)
                if (th->dw_th->getItem(r, QStringLiteral("iid")).toDecimal().toShortString() == sold)
                    row = r;
            QVERIFY(row > 0);
            QTest::mouseClick(th->dw_th->viewport(), Qt::LeftButton, {},
                              th->dw_th->cellRect(row, QStringLiteral("productname")).center());
            settle();
            th->cb_th->triggerClicked();
        });
        till->menu->click(QStringLiteral("m_退货管理"));
        settle();
        QCOMPARE(till->dw_det->rowCount(), 1);
        // The refund's question answered Yes.
        dialogs->messages().answer(1);
        goal(QStringLiteral("return, 收款 to the receipt marked"), checkout(till, &key), 3);
        QCOMPARE(dialogs->messages().texts(), QStringList{"付款金额为负数（退款），您确定要保存吗？"});
        QCOMPARE(owner("SELECT BackAmount FROM T_BillDetail WHERE RegID = '1' AND IID = ?", {sold}),
                 QStringLiteral("1"));
    }

    // A first use costs what a later one does: from the state of a fresh
    // process (no statement's parameter types known; the session's caches
    // are the start's own), the first scan of a size barcode and the first
    // walk-in sale, the receipt previewed and printed from the preview or
    // printed at once.
    void firstUse_data()
    {
        QTest::addColumn<bool>("previewed");
        QTest::newRow("42 是: previewed") << true;
        QTest::newRow("42 否: printed") << false;
    }
    void firstUse()
    {
        QFETCH(bool, previewed);
        QVERIFY(demo->owner.execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '42'"),
                                    {rt::Value(previewed ? QStringLiteral("是") : QStringLiteral("否"))})
                    >= 0
                && demo->owner.commit() == 0);
        rt::sqlengine::forgetPostgresTypes();
        qint64 opening = 0;
        pos::w_bill_pos* till = openTill(&opening);
        QVERIFY(till);
        goal(QStringLiteral("a size barcode's first scan"), scan(till, QStringLiteral("2000002010029")), 1);
        QCOMPARE(till->dw_det->rowCount(), 1);
        QCOMPARE(till->dw_det->getItemString(1, QStringLiteral("size")), QStringLiteral("M"));
        QString key;
        goal(QStringLiteral("the first walk-in sale, 收款 to the receipt marked"), checkout(till, &key, previewed), 3);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QCOMPARE(owner("SELECT IsPrint FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}),
                 QStringLiteral("已打印"));
    }
};

QTEST_MAIN(TestChainTillTrips)
#include "test_chain_till_trips.moc"
