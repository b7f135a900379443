// The till window and its checkout, driven offscreen through keys, with
// scripted stand-ins for the dialogs of the till's other areas.

#include "business/till/dialog_parts.h"
#include "business/till/held_sales.h"
#include "business/till/till_records.h"
#include "business/till/w_pos.h"
#include "business/till/w_pos_js.h"
#include "tests/support/modal_closer.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/core/profile.h"
#include "runtime/core/units.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/business/till/till_fixture.h"
#include "tests/shell/clipped_texts.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QtTest>

using rt::Decimal;
using rt::Value;
using tilltest::rows;

using tarvo::test::inModal;

namespace {

// What each stand-in answers, in turn, and the parameters it was opened with.
struct Script {
    QStringList answers;
    // Grows by one entry per opening: value01 of an st_parm, or else the plain string parameter.
    // Its size therefore tells how often the dialog was opened.
    QStringList parms;
    // Takes precedence over answers: while a record is left, it is handed back as an object and
    // the text answers stay untouched.
    QList<st_parm> records;
    // Grows only on openings with an st_parm, so its indexes match those of parms only where the
    // dialog was never opened with a plain string. The pointers are for comparing identity, not
    // for use after the window has gone.
    QList<const rt::DataWindow*> linesHanded; // st_parm.dw_value of an object open
};
// Keyed by window class name. Using operator[] on a new name creates an empty Script, so a test
// may read the parms of a dialog that never opened and find none. The table outlives a single
// test, which is why init() clears it.
QHash<QString, Script>& scripts()
{
    static QHash<QString, Script> s;
    return s;
}

// One class plays each replaced dialog; the name given at construction selects its Script. It
// notes its opening parameter, then closes itself with the next scripted answer, so the till's
// modal call returns without any input from the test.
class StandIn : public rt::ResponseWindow {
public:
    explicit StandIn(QString name) : m_name(std::move(name)) {}
    // The parameter is read from the shared message object here, at opening, before another window
    // can overwrite it. Closing is left to a zero timer, so the window finishes opening and the
    // close runs from the event loop.
    void open() override
    {
        Script& s = scripts()[m_name];
        if (const st_parm* p = rt::message().object<st_parm>()) {
            s.parms << p->value01;
            s.linesHanded << p->dw_value;
        } else {
            s.parms << rt::message().stringParm.toString();
        }
        // This path leaves m_answered false, so close() below hands back no text over the object
        // given to closeWithObject.
        if (!s.records.isEmpty()) {
            const st_parm p = s.records.takeFirst();
            QTimer::singleShot(0, this, [this, p] { rt::closeWithObject(this, std::any(p)); });
            return;
        }
        // A missing answer and a scripted empty one act alike: both become an empty text, which is
        // how the tests play a dialog closed without a choice.
        const QString answer = s.answers.isEmpty() ? QString() : s.answers.takeFirst();
        QTimer::singleShot(0, this, [this, answer] {
            // Both members are set before rt::close(), as close() reads them to build the result.
            m_answer = answer;
            m_answered = true;
            rt::close(this);
        });
    }
    // A text answer goes back as the till's dialogs hand theirs: the text
    // and its fields.
    void close() override
    {
        // An empty answer sets the first flag and gives an empty field list, where split() would
        // have given one empty field. "22.46,0.9" goes back with the flag unset, the whole text,
        // and the fields "22.46" and "0.9".
        if (m_answered)
            bizcore::handBack(
                {m_answer.isEmpty(), m_answer, m_answer.isEmpty() ? QStringList() : m_answer.split(u',')});
    }

private:
    QString m_name;
    QString m_answer;
    bool m_answered = false;
};

// Makes the window class name open a StandIn. A name that is already known is left as it is, so
// this must run before the real class of that name gets registered.
void registerStandIn(const QString& name)
{
    if (rt::ClassRegistry::global().findClass(name))
        return;
    rt::ClassEntry e;
    e.name = name;
    e.library = QStringLiteral("tests");
    e.openMode = rt::OpenMode::NewInstance;
    // The lambda copies the name, since the factory is called long after this function's argument
    // has gone.
    e.factory = [name] { return static_cast<QObject*>(new StandIn(name)); };
    rt::ClassRegistry::global().addClass(e);
}

// Sends the key to whichever widget has the focus at that moment, so it also works inside a modal
// dialog. A key that opens a dialog does not return until that dialog has closed. A failed QVERIFY
// in here leaves just this helper; the calling test goes on.
void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k, m);
    QApplication::processEvents();
}

void typeText(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClicks(w, text);
    QApplication::processEvents();
}

// Dereferences the parse result unchecked, so pass nothing but valid decimal literals.
Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around every test function and every
// data row, so each case starts from a fresh fixture with the till closed. A slot named like a
// test plus _data supplies that test's rows.
class TestWPos : public QObject {
    Q_OBJECT
    tilltest::Fixture fx;
    // Set by openTill() and null while no till is open. A test that makes the till close itself
    // has to null it, or closeTill() would go on using the old pointer.
    w_pos* w = nullptr;

    // Opens the till by its registered name and puts the focus into the entry box, which scan()
    // and the key tests start from.
    void openTill()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_pos"));
        w = ref.as<w_pos>();
        QVERIFY(w);
        w->activateWindow();
        // Until the window is active, QApplication::focusWidget() does not report the till's box
        // and the key helpers would have no target.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_tm->setFocus();
        QApplication::processEvents();
    }
    // Does nothing to a till that never opened or has already closed, so cleanup() can call it
    // after any outcome. Tests also call it midway to play a restart.
    void closeTill()
    {
        if (w && w->isLive())
            rt::close(w);
        w = nullptr;
        QApplication::processEvents();
    }
    void scan(const QString& text)
    {
        // The check is part of the test: after a scan or a finished checkout the till must have
        // brought the focus back to the box by itself.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_tm));
        typeText(text);
        press(Qt::Key_Return);
    }
    // Gives one text per sale line: product, batch, quantity, price, line money and stock.
    // "P1||2|3|6|10" is P1 without a batch, 2 pieces at 3.00 making 6.00, with 10 in stock.
    QStringList lines()
    {
        QStringList out;
        for (int r = 1; r <= w->dw_pos->rowCount(); ++r) {
            QStringList l;
            for (const char* c : {"productid", "ph", "amount", "price", "billmoney", "kc"})
                l << tilltest::cell(w->dw_pos->getItem(r, QString::fromLatin1(c)));
            out << l.join(u'|');
        }
        return out;
    }

private slots:
    // The checkout w_pos_js is left out of this list on purpose of the tests below: they drive the
    // real window and check what it stores.
    void initTestCase()
    {
        // Registered before the libraries, so that the stand-ins win.
        for (const char* n : {"w_pos_sl", "w_pos_qd", "w_product_find", "w_pos_sk", "w_pos_zk", "w_pos_zdzk",
                              "w_pos_th", "w_pwd", "w_pos_hyjf", "w_pos_hycz", "w_pos_hk", "w_pos_re_print"})
            registerStandIn(QString::fromLatin1(n));
        QVERIFY(tilltest::loadLibraries());
    }
    // Rebuilds all that a test may change: fixture, scripts, cashier and salesperson globals,
    // clock and seed rows. The globals and the scripts live as long as the process, so without
    // this one test's values would reach the next.
    void init()
    {
        QVERIFY(fx.setUp());
        scripts().clear();
        gs_username = QStringLiteral("收银员甲");
        gs_ywy.clear();
        // A held sale is named after the clock, so a fixed time makes its file name predictable:
        // 17 December, 14:05:09 gives 1217-140509.txt.
        rt::setFixedClock(QDateTime(QDate(2026, 12, 17), QTime(14, 5, 9)));
        // The rows differ where the tests need it. P1 has product factor 0, a lower second price
        // and 0.1 points a yuan; P2 has factor 0.9 and no purchase, so no stock; P3 has its factor
        // as 9, an apostrophe in its name and two batches of 5. The barcodes of P1 and P2 both
        // begin with 690, and 李四 is stored with a trailing blank.
        QVERIFY(
            rt::sqlca().executeScript(QStringLiteral(
                "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '01', '张三'), (2, '02', '李四 ');"
                "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, TM, Unit, InPrice, Price, Price2, Zk, "
                "Jffs, Jf, Bzs) VALUES "
                "(1, 'P1', '可口可乐', 'kkkl', '6901', '瓶', 1.5, 3, 2.5, 0, 1, 0.1, 24),"
                "(2, 'P2', '百事可乐', 'bskl', '6902', '瓶', 1.4, 2.9, 2.6, 0.9, 0, 0, 24),"
                "(3, 'P3', 'O''Neil 薯片', 'ons', '7001', '袋', 2, 6, 5, 9, 0, 0, 1);"
                "INSERT INTO T_BillIn (IID, BillNO, NDate, SuppID, Ck) VALUES (1, 'JH1', '2026-12-01 00:00:00', "
                "'G1', '产品库');"
                "INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, ProductName, Amount, Price, InPrice, "
                "Ph, Ck) VALUES (1, 'JH1', '2026-12-01 00:00:00', 'P1', '可口可乐', 10, 1.5, 1.5, '', '产品库'),"
                "(2, 'JH1', '2026-12-01 00:00:00', 'P3', '薯片', 5, 2, 2, 'A', '产品库'),"
                "(3, 'JH1', '2026-12-01 00:00:00', 'P3', '薯片', 5, 2, 2, 'B', '产品库');"
                "INSERT INTO T_Customer (IID, CustID, CustName, CustLevel, ZK, Jf, Ye) VALUES (1, 'V001', '会员甲', "
                "'高级会员', 0.9, 120, 50)"))
            == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        // Runs after the commit, over the purchases just stored. The stock figures the tests
        // expect are those quantities: 10 for P1 and 5 for each batch of P3.
        QVERIFY(rt::ClassRegistry::global().call("f_recalc_all").toBool());
    }
    // Also runs after a failed test. The till goes first, while the fixture it works on still
    // exists; the empty time then takes back the fixed clock.
    void cleanup()
    {
        closeTill();
        rt::setFixedClock({});
        fx.tearDown();
    }

    // It opens maximised; restored, it has its designed size, where every
    // label and the total show whole.
    void restoresToItsDesignedSize()
    {
        openTill();
        // Maximising reaches the window through the event loop, so the state is polled instead of
        // read once.
        QTRY_VERIFY(w->isMaximized());
        w->showNormal();
        QApplication::processEvents();
        QCOMPARE(w->client()->width(), rt::unitsToPixels(4050, rt::Axis::X));
        // A label shows whole when the pixel advance of its text in its own font is no more than
        // its width.
        for (rt::StaticText* t : {w->st_ck_t, w->st_yyy_t, w->st_zje_t, w->st_zje})
            QVERIFY2(t->fontMetrics().horizontalAdvance(t->text()) <= t->width(), qPrintable(t->text()));
    }

    void opens()
    {
        // Set before the till opens, since the default salesperson is chosen on opening. It has no
        // trailing blank while the stored name has one, so the match must ignore the blank.
        gs_ywy = QStringLiteral("李四");
        openTill();
        QCOMPARE(w->windowTitle(), QStringLiteral("POS前台收银（收银员：收银员甲）"));
        // Counts the window's controls as a whole. Adding or removing one on the till means
        // changing this number.
        QCOMPARE(w->controls().size(), 44);
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("产品库"));
        // The name stored with a trailing blank is the default salesperson.
        QCOMPARE(w->ddlb_yyy->text(), QStringLiteral("李四 "));
        QCOMPARE((QStringList{w->st_hykh->text(), w->st_hyxm->text(), w->st_hyzk->text(), w->st_ljjf->text(),
                              w->st_zhye->text(), w->st_zje->text()}),
                 (QStringList{"", "普通顾客", "1.0", "0", "0.00", "0.00"}));
        // The product list is filled with the three seeded products although it stays hidden.
        QCOMPARE(w->dw_product->rowCount(), 3);
        for (QWidget* hidden : {static_cast<QWidget*>(w->dw_th), static_cast<QWidget*>(w->dw_bill_m),
                                static_cast<QWidget*>(w->dw_product), static_cast<QWidget*>(w->dw_kc),
                                static_cast<QWidget*>(w->dw_ywy), static_cast<QWidget*>(w->dw_dict)})
            QVERIFY(!hidden->isVisible());
        QVERIFY(w->dw_pos->isVisible());
    }

    void scans_data()
    {
        QTest::addColumn<QString>("card"); // "" none, "0" no member either, else a member with 0.9
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("picker"); // answers of w_product_find
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;
        // One match with no batch to choose adds the line without the picker. Having no stock does
        // not stop it; the line just shows 0.
        QTest::newRow("code, no stock row, product factor 0") << ""
                                                              << "P2" << L{} << L{"P2||1|2.61|2.61|0"}; // 2.9 × 0.9
        // A product factor of 0 means no discount, not a price of nothing: P1 keeps its 3.00.
        QTest::newRow("one stock row") << ""
                                       << "P1" << L{} << L{"P1||1|3|3|10"};
        // The stored spelling is kkkl, so the match must ignore case.
        QTest::newRow("pinyin in capitals") << ""
                                            << "KKKL" << L{} << L{"P1||1|3|3|10"};
        // The picker's answer lists product^batch items parted by commas. Both are added, in the
        // order of the answer and not of the table.
        QTest::newRow("barcode beginning") << ""
                                           << "690" << L{"P2^,P1^"} << L{"P2||1|2.61|2.61|0", "P1||1|3|3|10"};
        // 6901 ends in 01, but barcodes match from their beginning, so nothing is found and no
        // line is added.
        QTest::newRow("barcode end finds nothing") << ""
                                                   << "01" << L{} << L{};
        // A factor of 9 is read as tenths: 6 × 0.9 = 5.4. The stock shown is that of batch B
        // alone, 5, not the 10 of both batches.
        QTest::newRow("two batches pick, tenths scale") << ""
                                                        << "P3" << L{"P3^B"} << L{"P3|B|1|5.4|5.4|5"};
        QTest::newRow("picker closed") << ""
                                       << "P3" << L{""} << L{};
        // A member pays the second price times the member's factor: 2.5 × 0.9 = 2.25.
        QTest::newRow("member price and factor") << "V001"
                                                 << "P1" << L{} << L{"P1||1|2.25|2.25|10"};
        // The factor field holds 0.9 here too, yet the price stays 3: the card number decides
        // whether it counts.
        QTest::newRow("card 0 is no member") << "0"
                                             << "P1" << L{} << L{"P1||1|3|3|10"};
        // The apostrophe must reach the search as part of the text; put raw into an SQL literal it
        // would end the literal early.
        QTest::newRow("a quote is text") << ""
                                         << "O'Neil" << L{"P3^A"} << L{"P3|A|1|5.4|5.4|5"};
    }
    void scans()
    {
        QFETCH(QString, card);
        QFETCH(QString, text);
        QFETCH(QStringList, picker);
        QFETCH(QStringList, expected);
        scripts()[QStringLiteral("w_product_find")].answers = picker;
        openTill();
        if (!card.isEmpty()) {
            // Writes the member straight into the till's labels, which is where pricing takes card
            // and factor from, so no member dialog is needed.
            w->st_hykh->setText(card);
            w->st_hyzk->setText(QStringLiteral("0.9"));
        }
        scan(text);
        QCOMPARE(lines(), expected);
        // The picker is opened with the store and the typed text, as in "产品库,P3". A list holding
        // one empty answer is not an empty list, so the closed picker is checked here as well.
        if (!picker.isEmpty())
            QCOMPARE(scripts()[QStringLiteral("w_product_find")].parms.value(0), QStringLiteral("产品库,") + text);
        // The box is emptied after a run through the items, kept otherwise.
        QCOMPARE(w->sle_tm->text(), expected.isEmpty() ? text : QString());
    }

    void repeatedScanMergesOnlyEqualLines()
    {
        openTill();
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P1"));
        QCOMPARE(lines(), QStringList{"P1||2|3|6|10"});
        press(Qt::Key_F4); // the line becomes a gift: a further scan adds a line
        scan(QStringLiteral("P1"));
        // The gift line keeps its quantity of 2 at price 0. The new scan comes at price 3, and as
        // the prices differ it gets its own line instead of making the gift 3 pieces.
        QCOMPARE(lines(), (QStringList{"P1||2|0|0|10", "P1||1|3|3|10"}));
        QCOMPARE(w->dw_pos->getItemString(1, "productname"), QStringLiteral("可口可乐(赠品)"));
        // The total counts the paid line alone: 0 + 3.
        QCOMPARE(w->st_zje->text(), QStringLiteral("3.00"));
    }

    void keysDriveTheSale()
    {
        openTill();
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P2"));
        // F1 on the current line (the last one added).
        scripts()[QStringLiteral("w_pos_sl")].answers = QStringList{"3"};
        // The answer was queued beforehand, because the key click runs the whole quantity dialog
        // before it returns.
        press(Qt::Key_F1);
        QCOMPARE(scripts()[QStringLiteral("w_pos_sl")].parms, QStringList{"1"});
        // The new quantity recalculates the line, 3 × 2.61 = 7.83, and with P1's 3.00 the total
        // becomes 10.83.
        QCOMPARE(lines().value(1), QStringLiteral("P2||3|2.61|7.83|0"));
        QCOMPARE(w->st_zje->text(), QStringLiteral("10.83"));
        // Keys outside the map, and the keypad +, do nothing.
        for (Qt::Key k : {Qt::Key_F10, Qt::Key_F11})
            press(k);
        // The plus of the number pad must not open checkout, unlike the "=+" key of the main block
        // that the checkout tests use.
        QTest::keyClick(w->sle_tm, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(w->dw_pos->rowCount(), 2);
        // Del edits a typed text; on an empty box it deletes the line.
        typeText(QStringLiteral("x"));
        press(Qt::Key_Delete);
        QCOMPARE(w->dw_pos->rowCount(), 2);
        // Emptied by the test, since Del with a text in the box belongs to the text. The next Del
        // then removes the current line, P2, and leaves 3.00.
        w->sle_tm->clear();
        press(Qt::Key_Delete);
        QCOMPARE(lines(), QStringList{"P1||1|3|3|10"});
        QCOMPARE(w->st_zje->text(), QStringLiteral("3.00"));
    }

    void holdAndRecallAcrossARestart()
    {
        openTill();
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P3"));
        scripts()[QStringLiteral("w_product_find")].answers = QStringList{"P3^A"};
        // Taken before holding and compared as a whole afterwards, so batch, price and stock shown
        // must survive along with product and quantity.
        const QStringList before = lines();
        press(Qt::Key_F8);
        QCOMPARE(w->dw_pos->rowCount(), 0);
        QCOMPARE(w->st_zje->text(), QStringLiteral("0.00"));
        const QString file = fx.folder->filePath(QStringLiteral("BillFile/1217-140509.txt"));
        QVERIFY(QFile::exists(file));
        // Closing the window drops whatever the till had in memory, so what is recalled below can
        // come from the file alone.
        closeTill();

        openTill();
        // The dialog of held sales answers with the full path of the chosen file.
        scripts()[QStringLiteral("w_pos_qd")].answers = QStringList{file};
        press(Qt::Key_F9);
        QCOMPARE(lines(), before);
        // Recalling removes the file, so one held sale cannot be taken back twice.
        QVERIFY(!QFile::exists(file));
        QVERIFY(w->st_zje->text() != QStringLiteral("0.00"));
    }

    void checkoutByKeys()
    {
        openTill();
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P1"));
        // "+" (the "=+" key, shifted or not) opens checkout; the Enter path
        // runs cash, card, coupon, WeChat, Alipay, other way, other amount,
        // OK, and Enter on OK takes payment.
        QStringList focusPath;
        // The steps are armed before the key that opens checkout, because that key click does not
        // return until the dialog has closed. The other checkout tests keep this order too.
        inModal([&](QWidget* m) {
            auto* js = qobject_cast<w_pos_js*>(m);
            QVERIFY(js);
            QCOMPARE(js->st_zje->text(), QStringLiteral("6.00"));
            QCOMPARE(js->em_xj->text(), QStringLiteral("6.00"));
            // Typing replaces the preset 6.00 in the cash field, so 10 is tendered, not some mix
            // of both figures.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
            // The focus is noted before each Enter. The eighth Enter falls on cb_ok and takes the
            // payment, after which there is no checkout field left to ask.
            for (int i = 0; i < 8; ++i) {
                focusPath << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
        });
        QTest::keyClick(w->sle_tm, Qt::Key_Equal);
        QApplication::processEvents();
        QCOMPARE(focusPath,
                 (QStringList{"em_xj", "em_yhk", "em_yhq", "em_wx", "em_zfb", "ddplb_qt", "em_qtzf", "cb_ok"}));
        // 10 tendered for 6 gives 4 change. The payment row keeps the cash that stays in the till,
        // 10 − 4 = 6, not the amount handed over.
        QCOMPARE(rows("SELECT CustID, CustName, PayMoney, CashTendered, Change, IsPos FROM T_Bill"),
                 QStringList{"0|零售|6|10|4|1"});
        QCOMPARE(rows("SELECT Xj, Zl FROM T_BillOutPay"), QStringList{"6|4"});
        // The till clears for the next customer.
        QCOMPARE(w->dw_pos->rowCount(), 0);
        QCOMPARE(w->st_zje->text(), QStringLiteral("0.00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_tm));
    }

    // Cash typed, then Tab: the change stands and F5 takes it; F5 from the
    // rate takes the fields as they stand; a click on 收款 leaves the rate
    // first, which puts the whole amount due into cash.
    void checkoutTakesTheFieldsAsTheyStand_data()
    {
        QTest::addColumn<QString>("way"); // "tab": Tab then F5; "rate f5" / "rate click": from the rate field
        QTest::addColumn<QStringList>("focusAfterTabs");
        QTest::addColumn<QString>("stored"); // T_Bill CashTendered|Change, T_BillOutPay Xj|Zl
        using L = QStringList;
        // The sale is 3.00 and 10 is typed: change 7, cash kept 3.
        QTest::newRow("tab, F5") << "tab" << L{"em_hyk", "em_tax"} << "10|7|3|7";
        QTest::newRow("rate, F5") << "rate f5" << L{"em_hyk", "em_tax"} << "10|7|3|7";
        // The click moves the focus off the rate field, and leaving it resets cash to the 3.00
        // due. The typed 10 is lost, so 3 is tendered with no change.
        QTest::newRow("rate, click") << "rate click" << L{"em_hyk", "em_tax"} << "3|0|3|0";
    }
    void checkoutTakesTheFieldsAsTheyStand()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, focusAfterTabs);
        QFETCH(QString, stored);
        openTill();
        scan(QStringLiteral("P1"));
        QStringList focus, change;
        inModal([&](QWidget* m) {
            auto* js = qobject_cast<w_pos_js*>(m);
            QVERIFY(js);
            // Switched off so that taking the payment prints no receipt during the test.
            js->cbx_print->setChecked(false);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
            press(Qt::Key_Tab);
            focus << QApplication::focusWidget()->objectName();
            // Read right after Tab has left the cash field: 10.00 − 3.00 = 7.00, the value the
            // last check expects for all three ways.
            change << js->st_zl->text();
            if (way != QLatin1String("tab")) {
                press(Qt::Key_Tab);
                focus << QApplication::focusWidget()->objectName();
            }
            if (way == QLatin1String("rate click")) {
                QTest::mouseClick(js->cb_ok, Qt::LeftButton);
            } else {
                // The key leaves the focus where it is. From the rate field nothing is
                // recalculated, and the typed cash stands.
                press(Qt::Key_F5);
            }
            QApplication::processEvents();
        });
        QTest::keyClick(w->sle_tm, Qt::Key_Equal);
        QApplication::processEvents();
        // The plain "tab" way presses Tab once and so notes one field; the rate ways note both.
        QCOMPARE(focus, way == QLatin1String("tab") ? focusAfterTabs.mid(0, 1) : focusAfterTabs);
        QCOMPARE(change, QStringList{"7.00"});
        QCOMPARE(rows("SELECT b.CashTendered, b.Change, p.Xj, p.Zl FROM T_Bill b JOIN T_BillOutPay p ON p.BillNO = "
                      "b.BillNO"),
                 QStringList{stored});
    }

    // After 会员充值 the account balance is shown in its format.
    void balanceAfterATopUp()
    {
        openTill();
        // The fields are card, name, level, factor, points and balance, in the order in which the
        // till shows them.
        scripts()[QStringLiteral("w_pos_sk")].answers = QStringList{"V001,会员甲,高级会员,0.9,120,50.00"};
        press(Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(w->st_zhye->text(), QStringLiteral("50.00"));
        // What the top-up stored, as its dialog (standing in here) leaves it.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Customer SET Ye = 380 WHERE CustID = 'V001'")), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        w->menu->click(QStringLiteral("m_会员充值"));
        QApplication::processEvents();
        QCOMPARE(scripts()[QStringLiteral("w_pos_hycz")].parms, QStringList{"V001"});
        QCOMPARE(w->st_zhye->text(), QStringLiteral("380.00"));
    }

    // Each walk-in sale's head carries what the walk-in code "0" has sold so
    // far with it, as a customer's does.
    void walkInSalesAddUp()
    {
        openTill();
        for (const char* code : {"P1", "P2", "P1"}) {
            scan(QString::fromLatin1(code));
            // Armed anew for every sale, as each checkout is its own modal window. Cash is preset
            // to the whole amount due, so F5 suffices without typing.
            inModal([](QWidget* m) {
                qobject_cast<w_pos_js*>(m)->cbx_print->setChecked(false);
                press(Qt::Key_F5);
            });
            QTest::keyClick(w->sle_tm, Qt::Key_Equal);
            QApplication::processEvents();
        }
        // Sales runs on from bill to bill: 3, then 3 + 2.61 = 5.61, then 5.61 + 3 = 8.61.
        QCOMPARE(rows("SELECT CustID, BillMoney, Sales FROM T_Bill ORDER BY IID"),
                 (QStringList{"0|3|3", "0|2.61|5.61", "0|3|8.61"}));
    }

    // A way typed below 0 on a sale is saved only when the cashier says so,
    // one question naming it; the cash over the payable is change.
    void checkoutAsksForANegativeWay_data()
    {
        QTest::addColumn<int>("answer"); // 1 yes, 2 no
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("no") << 2 << QStringList();
        // The sale is 6.00 and the card way −1, so 7 must come in cash. Of the 10 tendered, 3 is
        // change, which gives cash 7, change 3, card −1.
        QTest::newRow("yes") << 1 << QStringList{"7|3|-1"};
    }
    void checkoutAsksForANegativeWay()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        openTill();
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P1"));
        // The answer is queued before checkout opens, since the question comes up inside the modal
        // run.
        fx.dialogs->messages().answer(answer);
        bool open = false;
        inModal([&](QWidget* m) {
            auto* js = qobject_cast<w_pos_js*>(m);
            QVERIFY(js);
            js->cbx_print->setChecked(false);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
            // Enter moves from cash to the bank card field, so the −1 typed next lands there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-1"));
            QTest::keyClick(m, Qt::Key_F5);
            QApplication::processEvents();
            // Answering No leaves checkout open with its fields. It then has to be closed with
            // Esc, or the key click that opened it would never return.
            open = js->isVisible();
            if (open)
                QTest::keyClick(m, Qt::Key_Escape);
        });
        QTest::keyClick(w->sle_tm, Qt::Key_Equal);
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(),
                 QStringList{QStringLiteral("以下付款金额为负数，您确定要保存吗？\n银行卡付：-1.00")});
        QCOMPARE(open, answer != 1);
        QCOMPARE(rows("SELECT Xj, Zl, Yhk FROM T_BillOutPay"), stored);
    }

    void checkoutCancelledAndMember()
    {
        openTill();
        scripts()[QStringLiteral("w_pos_sk")].answers = QStringList{"V001,会员甲,高级会员,0.9,120,50.00"};
        press(Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE((QStringList{w->st_hykh->text(), w->st_hyxm->text(), w->st_hylx->text(), w->st_hyzk->text(),
                              w->st_ljjf->text(), w->st_zhye->text()}),
                 (QStringList{"V001", "会员甲", "高级会员", "0.9", "120", "50.00"}));
        scan(QStringLiteral("P1"));
        // Esc in checkout keeps the sale.
        inModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
        // Shift with this key types "+", which opens checkout just as the unshifted key does.
        QTest::keyClick(w->sle_tm, Qt::Key_Equal, Qt::ShiftModifier);
        QApplication::processEvents();
        // Cancelling leaves the line in the till and writes no bill, so the same sale can be paid
        // in the second checkout below.
        QCOMPARE(w->dw_pos->rowCount(), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        // Paid 1.25 from the card, the rest in cash; F5 in checkout takes payment.
        inModal([](QWidget* m) {
            auto* js = qobject_cast<w_pos_js*>(m);
            // The two ways make up the member's price: 1.00 cash + 1.25 from the card = 2.25,
            // which is 2.5 × 0.9.
            js->em_xj->setText(QStringLiteral("1.00"));
            js->em_hyk->setText(QStringLiteral("1.25"));
            QTest::keyClick(m, Qt::Key_F5);
        });
        QTest::keyClick(w->sle_tm, Qt::Key_Equal);
        QApplication::processEvents();
        QCOMPARE(rows("SELECT CustID, PayMoney FROM T_Bill"), QStringList{"V001|2.25"});
        // The card payment lowers the balance, 50 − 1.25 = 48.75. Points come from the amount
        // paid, 2.25 × 0.1 = 0.225, rounded to 0.23 and added to 120.
        QCOMPARE(rows("SELECT Ye, Jf FROM T_Customer"), QStringList{"48.75|120.23"});
        QCOMPARE((QStringList{w->st_hykh->text(), w->st_hyxm->text(), w->st_hylx->text(), w->st_hyzk->text(),
                              w->st_ljjf->text(), w->st_zhye->text()}),
                 (QStringList{"", "普通顾客", "", "0.9", "0.00", "0.00"}));
    }

    // Each figure of the till in one form wherever it shows: a line's points
    // and their total with the decimals they have, stock as a count, the
    // member's points whole at the start and after the points dialog, and
    // the balance and points of the next customer "0.00" after a sale.
    void figuresKeepOneFormat()
    {
        // A stored half point lets the later checks tell a rounded display from the stored figure.
        QVERIFY(rt::sqlca().execute(QStringLiteral("UPDATE T_Customer SET Jf = 120.5")) == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        openTill();
        QCOMPARE(w->st_ljjf->text(), QStringLiteral("0"));
        for (int i = 0; i < 5; ++i)
            scan(QStringLiteral("P1")); // 5 × 3.00 at 0.1 points a yuan: 1.5 points
        scan(QStringLiteral("P2"));     // no points
        QApplication::processEvents();
        // The texts are taken from a rendering of the grid's data, so the check covers the display
        // formats and not just the stored values.
        rt::DataStoreRenderSource source(w->dw_pos->dataStore());
        rt::RenderOptions options;
        options.screen = true;
        rt::Renderer renderer(source, options);
        QVERIFY(renderer.pageCount() >= 1);
        // Texts by lower-case object name, in page order: index 0 is the first sale line, index 1
        // the second. The total s_jf occurs once.
        QHash<QString, QStringList> shown;
        for (const rt::PlacedObject& po : renderer.pageObjects(0))
            if (po.object->kind == u"column" || po.object->kind == u"compute")
                shown[po.object->name().toLower()] << renderer.objectText(po);
        // Five scans of P1 merged into one line of 15.00, and 15 × 0.1 = 1.5 points. The line
        // without points shows "0", not a blank.
        QCOMPARE(shown.value(QStringLiteral("jf")), (QStringList{"1.5", "0"}));
        QCOMPARE(shown.value(QStringLiteral("s_jf")), QStringList{"1.5"});
        // A stock of 0 shows as a blank, though the stored value is 0.
        QCOMPARE(shown.value(QStringLiteral("kc")), (QStringList{"10", ""}));
        // The grid's own masks stay: a gift line's zero price is blank.
        QCOMPARE(shown.value(QStringLiteral("price")).value(0), QStringLiteral("3.00"));
        // Kept so that the real price can be put back below; the same sale is paid at the end of
        // this test.
        const Value price2 = w->dw_pos->getItem(2, "price");
        w->dw_pos->setItem(2, "price", Decimal(0));
        // Built anew after the change, so the page is laid out with the zero price.
        rt::Renderer again(source, options);
        QStringList prices;
        for (const rt::PlacedObject& po : again.pageObjects(0))
            if (po.object->name().compare(QLatin1String("price"), Qt::CaseInsensitive) == 0)
                prices << again.objectText(po);
        QCOMPARE(prices.value(1), QString());
        w->dw_pos->setItem(2, "price", price2);
        // The receipts' quantity in the quantity's format, not the money's.
        QCOMPARE(rt::format(Value(*Decimal::parse(u"1.5")), gs_amountformat), QStringLiteral("1.5"));
        w->showNormal();
        // The QWidget:: prefix picks Qt's own resize, in pixels; fitTo() in resizing() works in
        // the window's design units.
        w->QWidget::resize(1600, 600);
        QApplication::processEvents();
        QVERIFY(w->grab().save(tarvo::test::screenPath("w_pos_figures.png")));

        scripts()[QStringLiteral("w_pos_sk")].answers = QStringList{"V001,会员甲,高级会员,0.9,121,50.00"};
        press(Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(w->st_ljjf->text(), QStringLiteral("121"));
        // The table still holds 120.5, so reading the points again must give the same rounded
        // whole, 121, as the card dialog did.
        w->ue_hyjf(); // the points as stored, in the card's form
        QCOMPARE(w->st_ljjf->text(), QStringLiteral("121"));
        inModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_F5); });
        QTest::keyClick(w->sle_tm, Qt::Key_Equal);
        QApplication::processEvents();
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"1"});
        QCOMPARE(w->st_ljjf->text(), QStringLiteral("0.00"));
        QCOMPARE(w->st_zhye->text(), QStringLiteral("0.00"));
    }

    // Checkout's opening from the sale and the two settings it keeps.
    void checkoutOpens_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("shown"); // st_zje, em_tax, st_tax, st_yfje, em_xj, printing
        using L = QStringList;
        // Without a settings file the rate is 0 and printing is switched on.
        QTest::newRow("no settings") << "100" << QByteArray() << L{"100.00", "0", "0.00", "100.00", "100.00", "1"};
        // Tax comes on top of the total: 100 × 17% = 17, so 117 is due and preset as cash.
        QTest::newRow("tax 17") << "100" << QByteArray("[Server]\r\nTax=17\r\n[Print]\r\nIsPrintBill=0\r\n")
                                << L{"100.00", "17", "17.00", "117.00", "117.00", "0"};
        // 10.01 × 5% = 0.5005, rounded to 0.50 before it is added, so 10.51 is due.
        QTest::newRow("half a cent") << "10.01" << QByteArray("[Server]\r\nTax=5\r\n")
                                     << L{"10.01", "5", "0.50", "10.51", "10.51", "1"};
        // A rate that is no number stays visible as typed but counts as 0. A print setting other
        // than 1, here "yes", leaves the box unticked.
        QTest::newRow("no number") << "100" << QByteArray("[Server]\r\nTax=abc\r\n[Print]\r\nIsPrintBill=yes\r\n")
                                   << L{"100.00", "abc", "0.00", "100.00", "100.00", "0"};
        // The sign carries through: −50 × 10% = −5, so −55 is due, and the cash field is preset
        // with a negative amount.
        QTest::newRow("refund") << "-50" << QByteArray("[Server]\r\nTax=10\r\n")
                                << L{"-50.00", "10", "-5.00", "-55.00", "-55.00", "1"};
    }
    // Opens checkout directly with an st_pos, without a till behind it, so the values shown depend
    // on the total and the settings file alone.
    void checkoutOpens()
    {
        QFETCH(QString, total);
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, shown);
        if (!ini.isEmpty())
            QVERIFY(fx.folder->writeFile("System.ini", ini));
        else
            QFile::remove(fx.folder->filePath("System.ini"));
        st_pos sale;
        sale.zje = *Decimal::parse(total);
        QStringList seen;
        inModal([&](QWidget* m) {
            auto* js = qobject_cast<w_pos_js*>(m);
            seen << js->st_zje->text() << js->em_tax->text() << js->st_tax->text() << js->st_yfje->text()
                 << js->em_xj->text() << (js->cbx_print->checked() ? "1" : "0");
            // Flipped before Esc, so the check at the end can tell a choice that was saved from
            // the value read at opening. The "?" default there would expose a missing key.
            js->cbx_print->setChecked(!js->cbx_print->checked());
            QTest::keyClick(m, Qt::Key_Escape);
        });
        // Cleared first, so the "0" found afterwards is the result of this cancelled checkout and
        // not a leftover of an earlier window.
        rt::message().clear();
        rt::openWithObject(QStringLiteral("w_pos_js"), std::any(sale));
        QCOMPARE(seen, shown);
        QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("0"));
        // The choice of printing is kept for the next checkout, cancelled or not.
        QCOMPARE(rt::profileString(fx.folder->filePath("System.ini"), "Print", "IsPrintBill", "?"),
                 shown.last() == "1" ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void checkoutRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no store") << "store"
                                  << "请选择门店后再收款！";
        // A store made of blanks counts as none, yet it is refused by its own check with its own
        // wording.
        QTest::newRow("blank store") << "blank store"
                                     << "请选择门店后再结账！";
        // Both conditions are broken at once, which fixes their order: the stock message comes and
        // the one about the salesperson does not.
        QTest::newRow("stock before salesperson") << "stock salesperson"
                                                  << "【可口可乐】库存不足，请修改后再收款！";
        QTest::newRow("no salesperson") << "salesperson"
                                        << "请选择营业员后再结账！";
    }
    void checkoutRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        openTill();
        scan(QStringLiteral("P1"));
        if (setup.contains("stock")) {
            // With the fixture's setting a sale may exceed the stock, as walkInSalesAddUp() sells
            // P2 at stock 0. This option value turns the check on, and it is read at checkout,
            // since the till is already open here.
            QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"), 0);
            QCOMPARE(rt::sqlca().commit(), 0);
            // Two lines of one product together above the stock they show.
            w->dw_pos->setItem(1, "amount", d("6"));
            scan(QStringLiteral("P1")); // merges: 7
            // The second line is built by hand because a scan would merge into the first. 7 + 4 =
            // 11 exceeds the 10 in stock, while neither line does so alone; the check must add up
            // by product.
            w->dw_pos->insertRow(0);
            w->dw_pos->setItem(2, "productid", QStringLiteral("P1"));
            w->dw_pos->setItem(2, "productname", QStringLiteral("可口可乐"));
            w->dw_pos->setItem(2, "amount", d("4"));
            w->dw_pos->setItem(2, "kc", d("10"));
        }
        if (setup.contains("salesperson"))
            w->ddlb_yyy->setText(QString());
        if (setup == "store")
            w->ddlb_ck->reset();
        if (setup == "blank store") {
            w->ddlb_ck->addItem(QStringLiteral("  "));
            w->ddlb_ck->selectItem(QStringLiteral("  "));
        }
        // Drops whatever was reported during the setup, so the list compared below holds the
        // refusal alone.
        fx.dialogs->messages().clear();
        press(Qt::Key_Equal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
    }

    void wholeBillDiscount_data()
    {
        QTest::addColumn<QStringList>("sale"); // price, quantity, price, quantity…
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("total");
        // Prices are rounded per piece: 9.99 becomes 8.99 and 4.99 becomes 4.49, so 8.99 + 3 ×
        // 4.49 = 22.46, down from 24.96.
        QTest::newRow("rate 0.9") << QStringList{"9.99", "1", "4.99", "3"} << "22.46,0.9"
                                  << "24.96,1"
                                  << "22.46";
        // A typed total need not be met exactly. 6.00 / 6.93 gives the rate 0.86580087, the price
        // rounds to 0.86, and 7 × 0.86 = 6.02.
        QTest::newRow("typed amount") << QStringList{"0.99", "7"} << "6.00,0.86580087"
                                      << "6.93,1"
                                      << "6.02";
        // The rate is applied with all its places: 19.99 × 0.950475 rounds to 19.00, whereas 0.95
        // would give 18.99.
        QTest::newRow("a rate of six places") << QStringList{"19.99", "1"} << "19.00,0.950475"
                                              << "19.99,1"
                                              << "19.00";
    }
    void wholeBillDiscount()
    {
        QFETCH(QStringList, sale);
        QFETCH(QString, answer);
        QFETCH(QString, parm);
        QFETCH(QString, total);
        openTill();
        for (int i = 0; i + 1 < sale.size(); i += 2) {
            const QString price = sale[i], qty = sale[i + 1];
            const int r = w->dw_pos->insertRow(0);
            w->dw_pos->setItem(r, "productid", QStringLiteral("X"));
            w->dw_pos->setItem(r, "productname", QStringLiteral("货品"));
            w->dw_pos->setItem(r, "storeprice", *Decimal::parse(price));
            w->dw_pos->setItem(r, "price", *Decimal::parse(price));
            w->dw_pos->setItem(r, "amount", *Decimal::parse(qty));
            // The cells were set directly, past the till's own entry path, so the line's derived
            // figures have to be calculated here before the total can count them.
            w->fu_js_row(r);
        }
        w->dw_pos->setRow(1);
        scripts()[QStringLiteral("w_pos_zdzk")].answers = QStringList{answer};
        press(Qt::Key_F3);
        // The dialog gets the present total and a rate of 1, for example "24.96,1".
        QCOMPARE(scripts()[QStringLiteral("w_pos_zdzk")].parms, QStringList{parm});
        // The till's own lines go along, for the dialog to reprice a copy of.
        QCOMPARE(scripts()[QStringLiteral("w_pos_zdzk")].linesHanded, QList<const rt::DataWindow*>{w->dw_pos});
        QCOMPARE(w->st_zje->text(), total);
        QCOMPARE(scripts()[QStringLiteral("w_pwd")].parms.size(), 0); // no password set
        // The rate shows whole in the grid's 折扣, its leading zero too.
        QStringList cut;
        for (const shelltest::Clipped& c : shelltest::clippedIn(QStringLiteral("w_pos"), *w->dw_pos))
            cut << c.where + QStringLiteral(": ") + c.text + QStringLiteral(" (%1/%2)").arg(c.needs).arg(c.has);
        // Fails with a list of the clipped texts, each with the width it needs and the width it
        // has.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void returnLine()
    {
        // One sold line to return from: 3 pieces at 9.5, cost 6, under the id 9 that the scripted
        // answer refers to.
        QVERIFY(rt::sqlca().executeScript(QStringLiteral(
                    "INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, Amount, BackAmount, InPrice, "
                    "StorePrice, Price, Zk, Jffs, Jfbl, Tcfs, Tcbl, Ck) VALUES (9, 'S1', 'P1', '可口可乐', 3, 0, 6, "
                    "10, 9.5, 0.95, 1, 0.1, 1, 0.01, '产品库')"))
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        openTill();
        st_parm none;
        none.cancelled = true;
        st_parm two;
        two.value01 = QStringLiteral("9");
        two.value02 = QStringLiteral("2");
        st_parm gone;
        gone.value01 = QStringLiteral("77");
        gone.value02 = QStringLiteral("1");
        scripts()[QStringLiteral("w_pos_th")].records = {none, two, gone};
        w->ue_th();
        QCOMPARE(w->dw_pos->rowCount(), 0);
        w->ue_th();
        QCOMPARE(scripts()[QStringLiteral("w_pos_th")].parms.value(1), QStringLiteral("退货管理"));
        // The return enters as a negative quantity at the price once paid: −2 × 9.5 = −19. The
        // cost follows in the same way, −2 × 6 = −12.
        QCOMPARE(lines(), QStringList{"P1||-2|9.5|-19|0"});
        QCOMPARE(tilltest::cell(w->dw_pos->getItem(1, "backiid")), QStringLiteral("9"));
        QCOMPARE(tilltest::cell(w->dw_pos->getItem(1, "zkmoney")), QStringLiteral("9.5"));
        QCOMPARE(tilltest::cell(w->dw_pos->getItem(1, "inmoney")), QStringLiteral("-12"));
        QCOMPARE(w->st_zje->text(), QStringLiteral("-19.00"));
        fx.dialogs->messages().clear();
        // Id 77 matches no sold line: the till reports it and adds nothing, so the earlier return
        // stays the sole line.
        w->ue_th();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"退货没有成功！"});
        QCOMPARE(w->dw_pos->rowCount(), 1);
    }

    void resizing_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<QList<int>>(
            "expected"); // dw_pos w h, gb_2 y, sle_tm y, st_ck_t x, ddlb_ck x, gb_3 x h, st_exit x
        // The grid is 860 units narrower and 884 lower than the window, and the rest hangs on the
        // grid: gb_2 sits 328 below its height, st_exit 118 right of its width, and gb_3 is 30
        // taller than it.
        QTest::newRow("design size") << 4050 << 2420
                                     << QList<int>{3190, 1536, 1864, 1964, 3008, 3301, 3228, 1566, 3308};
        QTest::newRow("larger") << 4250 << 2520 << QList<int>{3390, 1636, 1964, 2064, 3208, 3501, 3428, 1666, 3508};
        // 500 − 860 and 600 − 884 are negative, so the grid stops at 0 by 0. The others follow the
        // clamped size, not the window: gb_2 at 328, st_ck_t at 0 − 182 = −182.
        QTest::newRow("too small") << 500 << 600 << QList<int>{0, 0, 328, 428, -182, 111, 38, 30, 118};
    }
    void resizing()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(QList<int>, expected);
        openTill();
        // The second pass asks for the same size again. Positions must come out unchanged, which
        // would fail if each resize added its shift to the last one.
        for (int pass = 0; pass < 2; ++pass) {
            w->fitTo(W, H);
            auto g = [this](QWidget* c) { return w->unitsOf(c); };
            const QList<int> got{g(w->dw_pos).width(), g(w->dw_pos).height(), g(w->gb_2).y(),
                                 g(w->sle_tm).y(),     g(w->st_ck_t).x(),     g(w->ddlb_ck).x(),
                                 g(w->gb_3).x(),       g(w->gb_3).height(),   g(w->st_exit).x()};
            QCOMPARE(got, expected);
            QCOMPARE(g(w->st_exit).y(), 1820); // the label rows stay
        }
    }

    // The member's discount is read again from the customer record, whichever
    // scale it is kept in there.
    void memberDiscountScale_data()
    {
        QTest::addColumn<QString>("zk");
        QTest::addColumn<QString>("shown");
        QTest::newRow("price factor") << "0.9"
                                      << "0.9";
        // A stored 9 is taken as tenths and shown as 0.9, the form the price calculation
        // multiplies with.
        QTest::newRow("tenths") << "9"
                                << "0.9";
        QTest::newRow("tenths with a half") << "8.5"
                                            << "0.85";
        // A customer without a stored discount pays the full price, so the factor shown is 1.0.
        QTest::newRow("none") << "NULL"
                              << "1.0";
    }
    void memberDiscountScale()
    {
        QFETCH(QString, zk);
        QFETCH(QString, shown);
        // The value goes in as an unquoted SQL literal, which lets the same statement store a
        // number or NULL.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Customer SET ZK = %1 WHERE CustID = 'V001'").arg(zk)), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        openTill();
        scripts()[QStringLiteral("w_pos_sk")].answers = QStringList{"V001,会员甲,高级会员," + zk + ",120,50.00"};
        press(Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(w->st_hykh->text(), QStringLiteral("V001"));
        QCOMPARE(w->st_hyzk->text(), shown);
    }

    // What the cashier sees: the till with a sale and a member, and its
    // checkout; kept in TARVO_SCREENS when set.
    void screens()
    {
        openTill();
        w->showNormal();
        w->QWidget::resize(1280, 760);
        scripts()[QStringLiteral("w_pos_sk")].answers = QStringList{"V001,会员甲,高级会员,0.9,120,50.00"};
        press(Qt::Key_F5);
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P1"));
        scan(QStringLiteral("P2"));
        QApplication::processEvents();
        const QImage till = w->grab().toImage();
        QVERIFY(!till.isNull());
        QImage checkout;
        inModal([&](QWidget* m) {
            // Lets the dialog finish its layout and painting before the picture is taken.
            QApplication::processEvents();
            checkout = m->grab().toImage();
            QTest::keyClick(m, Qt::Key_Escape);
        });
        press(Qt::Key_Equal);
        QVERIFY(!checkout.isNull());
        // The pictures are taken and checked for content on every run; without the variable they
        // are just not written to disk.
        const QString dir = qEnvironmentVariable("TARVO_SCREENS");
        if (!dir.isEmpty()) {
            QVERIFY(till.save(QDir(dir).filePath(QStringLiteral("w_pos.png"))));
            QVERIFY(checkout.save(QDir(dir).filePath(QStringLiteral("w_pos_js.png"))));
        }
    }

    void exitAsks()
    {
        openTill();
        scan(QStringLiteral("P1"));
        // Answering No must leave both the window and the sale line in place.
        fx.dialogs->messages().answer(2); // No
        press(Qt::Key_Escape);
        QVERIFY(w->isLive());
        QCOMPARE(w->dw_pos->rowCount(), 1);
        fx.dialogs->messages().answer(1); // Yes: the sale is dropped, not held
        press(Qt::Key_Escape);
        QVERIFY(!w->isLive());
        // The till has closed itself, so the pointer is dropped here and closeTill() in cleanup()
        // finds nothing to close.
        w = nullptr;
        // Holding a sale writes into this folder, as holdAndRecallAcrossARestart() shows. Its
        // absence proves that leaving stored nothing.
        QVERIFY(!QDir(fx.folder->filePath(QStringLiteral("BillFile"))).exists());
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestWPos)
#include "test_w_pos.moc"
