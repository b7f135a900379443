// One sale at the till driven by keys through the real dialogs: the member
// by mobile number, scans, the line price, the whole-bill discount, a hold
// and its recall, checkout, and a return by its label.

#include "business/masterdata/w_product_find.h"
#include "business/till/w_pos.h"
#include "business/till/w_pos_js.h"
#include "business/till/w_pos_qd.h"
#include "business/till/w_pos_sk.h"
#include "business/till/w_pos_th.h"
#include "business/till/w_pos_zdzk.h"
#include "business/till/w_pos_zk.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/till/till_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using tilltest::rows;

using tarvo::test::inModal;

namespace {

// A key that opens a dialog keeps keyClick from returning until that dialog closes, so the inModal
// callback that works the dialog is set before press is called. The events are run afterwards so
// that work queued by the key is done before the caller checks anything.
void press(QWidget* w, Qt::Key k)
{
    QTest::keyClick(w, k);
    QApplication::processEvents();
}

// Goes to whichever widget has the focus, so it also tests that a dialog opens with the cursor in
// the right field.
void typeInFocus(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
    QApplication::processEvents();
}

// The texts a widget draws and where, in its own pixels.
class DrawnTexts : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF rect;
    };
    // Filled by the engine in drawing order; a text painted twice stands here twice.
    QList<Text> texts;

    // The engine gets a pointer back to this device and writes into texts, so the device has to
    // outlive any painting on it.
    explicit DrawnTexts(QSize size) : m_size(size), m_engine(this) {}
    // QPainter asks for the engine through this const method but needs a changeable one, which is
    // why m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports a screen-like device of 96 dpi with a pixel ratio of 1, so the recorded rectangles
    // are in the same units as the widget's own cell rectangles and can be compared with them
    // directly.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Drops shapes and pictures and keeps only text. Claiming all features keeps QPainter from
    // emulating what an engine lacks, so text arrives in drawTextItem with its transform still to
    // be applied.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(DrawnTexts* to) : QPaintEngine(AllFeatures), m_to(to) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& ti) override
        {
            // p lies on the baseline, not at the top of the text. With a baseline at y 20, an
            // ascent of 12 and a descent of 3, the rectangle starts at 8 and is 15 high.
            const QRectF at(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent());
            // The painter's transform carries the rectangle from the coordinates of the drawing
            // code to those of the device, so texts drawn under a shifted origin land where they
            // are seen.
            m_to->texts.append({ti.text(), painter()->deviceTransform().mapRect(at)});
        }
        Type type() const override { return User; }

    private:
        DrawnTexts* m_to;
    };
    QSize m_size;
    mutable Engine m_engine;
};

} // namespace

// Every test starts from the goods, stock and member that init() stores, opens the till window
// into w and drives it by keys or clicks. Dialogs are handled in callbacks given to inModal just
// before the action that opens them. A failed check inside a callback ends that callback and not
// the test, so the state of the till is checked again after the dialog.
class TestSaleByKeys : public QObject {
    Q_OBJECT
    tilltest::Fixture fx;
    // Kept as a member so that cleanup() can close the window even when a failed check has left
    // the test early.
    w_pos* w = nullptr;

    // Each line becomes productid|amount|zk|price|billmoney, for example P2|1|0.8|2.32|2.32: one
    // piece at a rate of 0.8, priced 2.32. Comparing whole lists also catches extra, missing or
    // reordered lines.
    QStringList lines()
    {
        QStringList out;
        for (int r = 1; r <= w->dw_pos->rowCount(); ++r) {
            QStringList l;
            for (const char* c : {"productid", "amount", "zk", "price", "billmoney"})
                l << tilltest::cell(w->dw_pos->getItem(r, QString::fromLatin1(c)));
            out << l.join(u'|');
        }
        return out;
    }
    // Works like a hand scanner: the characters, then Enter. The same field takes a product code
    // such as P1 and a barcode such as 6902.
    void scan(const QString& text)
    {
        QTest::keyClicks(w->sle_tm, text);
        press(w->sle_tm, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tilltest::loadLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        gs_username = QStringLiteral("收银员甲");
        // The time is fixed after the goods receipt of 2026-12-01, so nothing in the tests depends
        // on the day they run.
        rt::setFixedClock(QDateTime(QDate(2026, 12, 17), QTime(14, 5, 9)));
        // The figures the tests build on: P1 sells at 3 and P2 at 2.9, ten of each came in, and
        // member V001 has a rate of 1, 120 points and a balance of 50.
        QVERIFY(
            rt::sqlca().executeScript(QStringLiteral(
                "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三');"
                "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, TM, Unit, InPrice, Price, Price2, Zk) VALUES "
                "(1, 'P1', '可口可乐', 'kkkl', '6901', '瓶', 1.5, 3, 3, 0),"
                "(2, 'P2', '百事可乐', 'bskl', '6902', '瓶', 1.4, 2.9, 2.9, 0);"
                "INSERT INTO T_BillIn (IID, BillNO, NDate, SuppID, Ck) VALUES (1, 'JH1', '2026-12-01 00:00:00', "
                "'G1', '产品库');"
                "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Amount, Price, InPrice, "
                "Ph, Ck) VALUES (1, 'JH1', '2026-12-01 00:00:00', 'P1', '可口可乐', 10, 1.5, 1.5, '', '产品库'),"
                "(2, 'JH1', '2026-12-01 00:00:00', 'P2', '百事可乐', 10, 1.4, 1.4, '', '产品库');"
                "INSERT INTO T_Customer (IID, CustID, CustName, CustLevel, Tel, ZK, Jf, Ye) VALUES "
                "(1, 'V001', '会员甲', '普通会员', '13900000001', 1, 120, 50)"))
            == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // The rows above are goods receipts and not stock; the recalculation turns them into
        // stock, so it has to come after the insert and commit.
        QVERIFY(rt::ClassRegistry::global().call("f_recalc_all").toBool());
    }
    void cleanup()
    {
        // The window goes before the fixture takes the database down. isLive() skips one that has
        // already been closed.
        if (w && w->isLive())
            rt::close(w);
        w = nullptr;
        QApplication::processEvents();
        rt::setFixedClock({});
        fx.tearDown();
    }

    // One long run in which each step starts from what the one before left: the discounts need the
    // scanned lines, the checkout needs the recalled sale, and the return needs the stored bill.
    // After a failure, look at the first failed step.
    void saleByKeys()
    {
        w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_tm->setFocus();
        QApplication::processEvents();

        // F5: the member by mobile number.
        inModal([](QWidget* m) {
            // The cast gives null when another dialog has come up, so the check also proves that
            // F5 opened the member dialog.
            auto* sk = qobject_cast<w_pos_sk*>(m);
            QVERIFY(sk);
            QTest::keyClicks(sk->sle_id, QStringLiteral("13900000001"));
            QTest::keyClick(sk->sle_id, Qt::Key_Return);
        });
        press(w->sle_tm, Qt::Key_F5);
        // Points are shown as stored, while the balance of 50 gets two decimals.
        QCOMPARE((QStringList{w->st_hykh->text(), w->st_hyxm->text(), w->st_ljjf->text(), w->st_zhye->text()}),
                 (QStringList{"V001", "会员甲", "120", "50.00"}));

        scan(QStringLiteral("P1"));
        scan(QStringLiteral("6902"));
        // The rate of 1 comes with the member; the same scan without a member gives a rate of 0,
        // as linePriceByTabAndClick() shows. Both mean the full price.
        QCOMPARE(lines(), (QStringList{"P1|1|1|3|3", "P2|1|1|2.9|2.9"}));

        // F2 on the current line: a sale price, Enter, Enter.
        inModal([](QWidget* m) {
            auto* zk = qobject_cast<w_pos_zk*>(m);
            QVERIFY(zk);
            // The field is selected first so that the typed price replaces its content instead of
            // being added to it.
            zk->em_zhdj->selectAll();
            QTest::keyClicks(zk->em_zhdj, QStringLiteral("2.32"));
            QTest::keyClick(zk->em_zhdj, Qt::Key_Return);
            QTest::keyClick(zk->cb_ok, Qt::Key_Return);
        });
        press(w->sle_tm, Qt::Key_F2);
        // The last scanned line is the current one, so F2 prices P2. The rate follows from the
        // price: 2.32 / 2.9 = 0.8.
        QCOMPARE(lines().value(1), QStringLiteral("P2|1|0.8|2.32|2.32"));

        // F3: half price on the whole bill, every line from its shop price.
        inModal([](QWidget* m) {
            auto* zd = qobject_cast<w_pos_zdzk*>(m);
            QVERIFY(zd);
            zd->em_zk->selectAll();
            QTest::keyClicks(zd->em_zk, QStringLiteral("0.5"));
            QTest::keyClick(zd->em_zk, Qt::Key_Return);
            // Lets what the Enter set off finish before the button is pressed.
            QApplication::processEvents();
            QTest::keyClick(zd->cb_ok, Qt::Key_Return);
        });
        press(w->sle_tm, Qt::Key_F3);
        // P2 becomes 2.9 × 0.5 = 1.45. Taken from its reduced price it would be 2.32 × 0.5 = 1.16,
        // so the earlier line price is replaced and not discounted again.
        QCOMPARE(lines(), (QStringList{"P1|1|0.5|1.5|1.5", "P2|1|0.5|1.45|1.45"}));
        // 1.5 + 1.45 = 2.95, the sum that the stored bill must show too.
        QCOMPARE(w->st_zje->text(), QStringLiteral("2.95"));

        // F8 holds the sale, F9 takes it back from the recall dialog.
        const QStringList held = lines();
        // Holding empties the till, which is why the lines were copied just before.
        press(w->sle_tm, Qt::Key_F8);
        QCOMPARE(w->dw_pos->rowCount(), 0);
        inModal([](QWidget* m) {
            auto* qd = qobject_cast<w_pos_qd*>(m);
            QVERIFY(qd);
            // The list of held sales may be filled only after the dialog is up, so the test waits
            // for the flag before it counts rows.
            QTRY_VERIFY(qd->ib_listed);
            QCOMPARE(qd->dw_gd->rowCount(), 1);
            qd->cb_ok->setFocus();
            // Space presses the button that has the focus, as a cashier without a mouse would do
            // it.
            QTest::keyClick(qd->cb_ok, Qt::Key_Space);
        });
        press(w->sle_tm, Qt::Key_F9);
        // The recalled lines must keep their rates and reduced prices and not go back to the shop
        // prices.
        QCOMPARE(lines(), held);

        // "+" checks out: 10 in cash, Enter along the payment fields to OK.
        inModal([](QWidget* m) {
            QVERIFY(qobject_cast<w_pos_js*>(m));
            // Nothing is clicked first: the dialog has to open with the cursor in the cash field.
            typeInFocus(QStringLiteral("10"));
            // Each Enter moves the focus on, so the focused widget is asked for again at every
            // turn, once the events of the last key have been handled.
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
        });
        // The key sent is the one for "=", which carries "+" on common keyboards, so checkout must
        // work without Shift.
        press(w->sle_tm, Qt::Key_Equal);
        // The bill holds the 2.95 due and not the 10 handed over, along with the member chosen by
        // F5 before the sale was held and recalled.
        QCOMPARE(rows("SELECT CustID, PayMoney FROM T_Bill"), QStringList{"V001|2.95"});
        // The stored prices are those after the whole-bill discount, in the order of scanning.
        QCOMPARE(rows("SELECT ProductID, Amount, Price FROM T_BillDetail ORDER BY IID"),
                 (QStringList{"P1|1|1.5", "P2|1|1.45"}));
        QCOMPARE(w->dw_pos->rowCount(), 0);

        // The returns label: the sold P1 line found by its code, one taken back.
        inModal([](QWidget* m) {
            auto* th = qobject_cast<w_pos_th*>(m);
            QVERIFY(th);
            QTest::keyClicks(th->sle_value, QStringLiteral("P1"));
            // The search is started by its button here, not by Enter in the field.
            th->cb_find->setFocus();
            QTest::keyClick(th->cb_find, Qt::Key_Space);
            QCOMPARE(th->dw_th->rowCount(), 1);
            th->cb_th->setFocus();
            QTest::keyClick(th->cb_th, Qt::Key_Space);
        });
        // The label is clicked with the mouse, and the click returns only after the returns dialog
        // has closed.
        QTest::mouseClick(w->st_th, Qt::LeftButton);
        QApplication::processEvents();
        // A return is a line with a negative amount at the price paid: -1 × 1.5 = -1.5. Taking the
        // shop price of 3 would hand back more than the customer paid.
        QCOMPARE(lines(), QStringList{"P1|-1|0.5|1.5|-1.5"});
    }

    // A member whose card number holds a comma, found by the mobile number
    // in F5's dialog, is the one shown and charged, not the member whose
    // card is the number's first part.
    void memberCardWithAComma()
    {
        // The two members differ in name, level, rate, points and balance, so a card number cut at
        // its comma, V9,7 read as V9, shows in each of these labels and not just in the number.
        QVERIFY(rt::sqlca().executeScript(
                    QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, CustLevel, Tel, ZK, Jf, Ye) VALUES "
                                   "(2, 'V9,7', '会员乙', '金卡', '13900000002', 0.9, 30, 12.5),"
                                   "(3, 'V9', '会员丙', '普通会员', '13900000003', 1, 5, 0)"))
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_tm->setFocus();
        QApplication::processEvents();
        inModal([](QWidget* m) {
            auto* sk = qobject_cast<w_pos_sk*>(m);
            QVERIFY(sk);
            QTest::keyClicks(sk->sle_id, QStringLiteral("13900000002"));
            QTest::keyClick(sk->sle_id, Qt::Key_Return);
        });
        press(w->sle_tm, Qt::Key_F5);
        QCOMPARE((QStringList{w->st_hykh->text(), w->st_hyxm->text(), w->st_hylx->text(), w->st_hyzk->text(),
                              w->st_ljjf->text(), w->st_zhye->text()}),
                 (QStringList{"V9,7", "会员乙", "金卡", "0.9", "30", "12.50"}));
        // A sale needs a line before it can be paid; the 10 typed below covers this one, whose
        // shop price is 3.
        scan(QStringLiteral("P1"));
        inModal([](QWidget* m) {
            QVERIFY(qobject_cast<w_pos_js*>(m));
            typeInFocus(QStringLiteral("10"));
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
        });
        press(w->sle_tm, Qt::Key_Equal);
        // The number has to survive the way to the stored bill as well, not just the display at
        // the till.
        QCOMPARE(rows("SELECT CustID, CustName FROM T_Bill"), QStringList{"V9,7|会员乙"});
    }

    // F2 on a line of 3.00: what the dialog shows when 确定 is clicked is
    // what the line keeps. Passing through the rate field by Tab prices
    // nothing; a rate typed there prices the line from it.
    void linePriceByTabAndClick_data()
    {
        QTest::addColumn<QString>("price"); // typed in 销售价格, then Tab
        QTest::addColumn<QString>("shown"); // 折扣 after the Tab
        QTest::addColumn<QString>("rate");  // then typed in 折扣 ("": none)
        QTest::addColumn<QString>("line");
        // 2.5 / 3 = 0.8333, shown as 0.83. The line keeps 2.5: working the price back from the
        // rounded rate would give 3 × 0.83 = 2.49.
        QTest::newRow("a price, Tab, 确定") << "2.5"
                                            << "0.83"
                                            << ""
                                            << "P1|1|0.83|2.5|2.5";
        // The rate typed last wins over the typed price, and it counts from the shop price: 3 ×
        // 0.5 = 1.5, not 2.5 × 0.5 = 1.25.
        QTest::newRow("a price, Tab, a rate, 确定") << "2.5"
                                                    << "0.83"
                                                    << "0.5"
                                                    << "P1|1|0.5|1.5|1.5";
        // With no price typed, the rate still reads 0 after the Tab, which stands for no discount.
        // Then 0.9 gives 3 × 0.9 = 2.7.
        QTest::newRow("Tab, a rate, 确定") << ""
                                           << "0"
                                           << "0.9"
                                           << "P1|1|0.9|2.7|2.7";
    }
    void linePriceByTabAndClick()
    {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        QFETCH(QString, rate);
        QFETCH(QString, line);
        w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_tm->setFocus();
        scan(QStringLiteral("P1"));
        // No member is chosen here, so the rate is 0 and the price stays full.
        QCOMPARE(lines(), QStringList{"P1|1|0|3|3"});
        // The callback uses the test's locals by reference; they are still there when it runs,
        // because press() below returns only after the dialog has closed.
        inModal([&](QWidget* m) {
            auto* zk = qobject_cast<w_pos_zk*>(m);
            QVERIFY(zk);
            // Tab moves the focus reliably only in the active window, so the test waits for that
            // first.
            QVERIFY(QTest::qWaitForWindowActive(zk));
            QCOMPARE(QApplication::focusWidget(), zk->em_zhdj);
            // An empty price leaves the field exactly as the dialog filled it, which is the case
            // of merely passing through.
            if (!price.isEmpty()) {
                QTest::keyClick(zk->em_zhdj, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(zk->em_zhdj, price);
            }
            // Leaving the field by Tab, without Enter, must be enough to work out the rate from a
            // typed price.
            QTest::keyClick(zk->em_zhdj, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), zk->em_zk);
            QCOMPARE(zk->em_zk->text(), shown);
            if (!rate.isEmpty()) {
                QTest::keyClick(zk->em_zk, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(zk->em_zk, rate);
            }
            // The click comes straight after typing, with no Enter or Tab in the last field, so
            // the dialog has to take over that field's value on its own.
            QTest::mouseClick(zk->cb_ok, Qt::LeftButton);
        });
        press(w->sle_tm, Qt::Key_F2);
        QCOMPARE(lines(), QStringList{line});
    }

    // The recall dialog, as F9 opens it, shows a held line's 金额 whole
    // without scrolling, with the grid's vertical bar as well.
    void recallShowsTheAmountWithoutScrolling_data()
    {
        QTest::addColumn<int>("lines");
        // The two cases differ in whether the grid needs a vertical scroll bar, which takes width
        // away from the columns.
        QTest::newRow("one line") << 1;
        QTest::newRow("more lines than the grid shows") << 24;
    }
    void recallShowsTheAmountWithoutScrolling()
    {
        QFETCH(int, lines);
        QString sql;
        for (int i = 1; i <= lines; ++i)
            sql +=
                QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, TM, Unit, InPrice, Price, "
                               "Price2, Zk) VALUES (%1, 'M%1', '纯棉毛巾', 'cmmj', '69100%1', '条', 20, 27.8, 27.8, 0);"
                               "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Amount, Price, "
                               "InPrice, Ph, Ck) VALUES (%1, 'JH2', '2026-12-01 00:00:00', 'M%1', '纯棉毛巾', 5, 20, "
                               "20, '', '产品库');")
                    .arg(100 + i);
        QVERIFY(rt::sqlca().executeScript(sql) == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // Run again because init() did its recalculation before these receipts existed.
        QVERIFY(rt::ClassRegistry::global().call("f_recalc_all").toBool());
        w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_tm->setFocus();
        for (int i = 1; i <= lines; ++i)
            scan(QStringLiteral("M%1").arg(100 + i));
        // Here lines is the number from the test data; it hides the method of the same name.
        QCOMPARE(w->dw_pos->rowCount(), lines);
        // Compared as decimals, so 27.8 and 27.80 count as equal.
        QVERIFY(w->dw_pos->getItem(1, "billmoney").toDecimal() == *rt::Decimal::parse(QStringLiteral("27.8")));
        press(w->sle_tm, Qt::Key_F8);
        QCOMPARE(w->dw_pos->rowCount(), 0);

        QStringList shown;
        // Measured while the dialog is open and checked after it has closed. The variable named
        // dialog holds the amount cell in the dialog's coordinates, not the dialog's own
        // rectangle.
        QRect cell, heading, visible, inDialog, dialog;
        bool barShown = false;
        inModal([&](QWidget* m) {
            auto* qd = qobject_cast<w_pos_qd*>(m);
            QVERIFY(qd);
            QTRY_VERIFY(qd->ib_listed);
            QCOMPARE(qd->dw_det->rowCount(), lines);
            QApplication::processEvents();
            QWidget* vp = qd->dw_det->viewport();
            // The first row's cell and its heading are measured in the coordinates of the grid's
            // viewport, the same ones the recorded texts use below.
            cell = qd->dw_det->cellRect(1, QStringLiteral("billmoney"));
            heading = qd->dw_det->objectRect(QStringLiteral("billmoney_t"), 0);
            visible = vp->rect();
            barShown = qd->dw_det->verticalScrollBar()->isVisible();
            // The grid's part the dialog shows.
            inDialog = QRect(vp->mapTo(qd, QPoint(0, 0)), vp->size()).intersected(qd->client()->geometry());
            dialog = QRect(vp->mapTo(qd, cell.topLeft()), cell.size());
            // The recorder has the viewport's size, so a text that runs past the grid's edge is
            // marked as cut below.
            DrawnTexts drawn(vp->size());
            vp->render(&drawn);
            // What the column draws, each text as far as the grid shows it.
            for (const DrawnTexts::Text& t : std::as_const(drawn.texts))
                if (t.rect.intersects(cell) || t.rect.intersects(heading))
                    shown << (QRectF(vp->rect()).contains(t.rect) ? t.text : t.text + QStringLiteral(" (cut)"));
            // A text that was cut keeps its added mark and so stays in the list beside a whole
            // copy.
            shown.removeDuplicates(); // a text drawn again in place counts once
            QTest::keyClick(qd->cb_close, Qt::Key_Space);
        });
        press(w->sle_tm, Qt::Key_F9);
        QCOMPARE(barShown, lines > 1);
        // On failure the message gives the left and right edges, which tell whether the column or
        // its heading is too far right.
        QVERIFY2(visible.contains(cell) && visible.contains(heading),
                 qPrintable(QStringLiteral("金额 %1..%2, heading %3..%4, the grid shows 0..%5")
                                .arg(cell.left())
                                .arg(cell.right())
                                .arg(heading.left())
                                .arg(heading.right())
                                .arg(visible.right())));
        QVERIFY2(inDialog.contains(dialog), "the dialog cuts the grid");
        // Heading first, then the amount with two decimals. A shortened or clipped text would
        // differ here even where the rectangles fit.
        QCOMPARE(shown, (QStringList{"金额", "27.80"}));
    }

    // A product held in two batches: its barcode opens the picker with both
    // batches of the till's store (not of another store), and the batch
    // picked by keys is the line's. Esc leaves the picker without a line.
    void scanOfAProductInTwoBatches_data()
    {
        QTest::addColumn<int>("downs"); // -1: Esc
        QTest::addColumn<QString>("line");
        // The expected line is productid|ph|amount|price; the number before it says how often Down
        // is pressed.
        QTest::newRow("first batch") << 0 << "P3|B1|1|2";
        QTest::newRow("second batch") << 1 << "P3|B2|1|2";
        QTest::newRow("Esc") << -1 << "";
    }
    void scanOfAProductInTwoBatches()
    {
        QFETCH(int, downs);
        QFETCH(QString, line);
        // B1 and B2 lie in 产品库, while B9 has stock only in 二号库 and must not be offered.
        QVERIFY(rt::sqlca().executeScript(QStringLiteral(
                    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, TM, Unit, InPrice, Price, Price2, Zk) "
                    "VALUES (3, 'P3', '矿泉水', 'kqs', '2000000000015', '瓶', 1, 2, 2, 0);"
                    "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Amount, Price, InPrice, "
                    "Ph, Ck) VALUES (3, 'JH1', '2026-12-01 00:00:00', 'P3', '矿泉水', 10, 2, 1, 'B1', '产品库'),"
                    "(4, 'JH1', '2026-12-01 00:00:00', 'P3', '矿泉水', 5, 2, 1, 'B2', '产品库'),"
                    "(5, 'JH1', '2026-12-01 00:00:00', 'P3', '矿泉水', 7, 2, 1, 'B9', '二号库')"))
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(rt::ClassRegistry::global().call("f_recalc_all").toBool());
        w = rt::open(QStringLiteral("w_pos")).as<w_pos>();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_tm->setFocus();
        QStringList listed;
        inModal([&listed, downs](QWidget* m) {
            auto* find = qobject_cast<w_product_find*>(m);
            QVERIFY(find);
            // The list is read before any key is sent, since Enter or Esc closes the picker.
            for (int r = 1; r <= find->dw_product->rowCount(); ++r)
                listed << find->dw_product->getItemString(r, QStringLiteral("productid")) + u'^'
                        + find->dw_product->getItemString(r, QStringLiteral("ph"));
            if (downs < 0) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                return;
            }
            // The picker starts on its first row, so no Down takes B1 and one Down takes B2.
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        scan(QStringLiteral("2000000000015"));
        // The order matters too, because the keys above count rows from the top.
        QCOMPARE(listed, (QStringList{"P3^B1", "P3^B2"}));
        QStringList got;
        for (int r = 1; r <= w->dw_pos->rowCount(); ++r) {
            QStringList l;
            for (const char* c : {"productid", "ph", "amount", "price"})
                l << tilltest::cell(w->dw_pos->getItem(r, QString::fromLatin1(c)));
            got << l.join(u'|');
        }
        // After Esc the expected text is empty and the till must hold no line at all, not a line
        // without a batch.
        QCOMPARE(got, line.isEmpty() ? QStringList() : QStringList{line});
        // Checks that the scan has left no dialog open behind it.
        QVERIFY(!QApplication::activeModalWidget());
        // The barcode shows whole in its column.
        QFont face(QStringLiteral("宋体"));
        face.setPointSize(9);
        // describe() may put the number in quotes, so they are removed before it is read. The
        // width is then turned into pixels at 7 for every 32 units: 400 units give 2800 / 32 = 87
        // in whole numbers.
        const int shown = w->dw_pos->describe(QStringLiteral("tm.width")).remove(u'"').toInt() * 7 / 32;
        // The text is measured in the 9 point face set above, with 4 pixels added for the space
        // around it.
        QVERIFY2(QFontMetrics(face).horizontalAdvance(QStringLiteral("2000000000015")) + 4 <= shown,
                 qPrintable(QString::number(shown)));
    }
};

QTEST_MAIN(TestSaleByKeys)
#include "test_sale_by_keys.moc"
