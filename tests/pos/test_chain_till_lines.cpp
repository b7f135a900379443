// What a sale line carries to the stored figures, at the chain demo's till
// from the login and the desk, each figure read back as the chain's owner
// sees it: the points a redemption spent, through every later change of the
// line and the checkout's gifts; a return's commission, given back by the
// salesman who earned it; the line the commands act on after an entry; the
// points of a customer named without a card.

#include "business/masterdata/w_product_find.h"
#include "business/till/w_pos_sl.h"
#include "business/till/w_pos_zk.h"
#include "pos/cash/w_salary.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/checkout/w_pos_rem.h"
#include "pos/members/members.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_th.h"
#include "runtime/core/format.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QMap>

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

void scan(pos::w_bill_pos* till, const QString& code)
{
    till->sle_tm->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(till->sle_tm, code);
    press(till->sle_tm, Qt::Key_Return);
}

// A line of the sale clicked, as the cashier picks the line a command is for.
void clickLine(pos::w_bill_pos* till, int row)
{
    QTest::mouseClick(till->dw_det->viewport(), Qt::LeftButton, {},
                      till->dw_det->cellRect(row, QStringLiteral("productname")).center());
    settle();
}

void command(pos::w_bill_pos* till, const char* item)
{
    till->menu->click(QString::fromUtf8(item));
    settle();
}

void redeem(pos::w_bill_pos* till, const QString& points)
{
    inModal([points](QWidget* m) {
        auto* w = qobject_cast<pos::w_pos_jfdh*>(m);
        QVERIFY(w);
        w->sle_jf->selectAll();
        QTest::keyClicks(w->sle_jf, points);
        w->cb_ok->triggerClicked();
    });
    command(till, "m_积分兑换商品");
}

void quantity(pos::w_bill_pos* till, const QString& typed)
{
    inModal([typed](QWidget* m) {
        auto* q = qobject_cast<::w_pos_sl*>(m);
        QVERIFY(q);
        q->em_sl->selectAll();
        QTest::keyClicks(q->em_sl, typed);
        q->cb_ok->triggerClicked();
    });
    command(till, "m_修改数量");
}

void price(pos::w_bill_pos* till, const QString& typed)
{
    inModal([typed](QWidget* m) {
        auto* w = qobject_cast<w_pos_zk*>(m);
        QVERIFY(w);
        QTest::keyClick(w->em_zhdj, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->em_zhdj, typed);
        QTest::keyClick(w->em_zhdj, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    command(till, "m_修改价格");
}

void remark(pos::w_bill_pos* till, const QString& typed)
{
    inModal([typed](QWidget* m) {
        auto* w = qobject_cast<pos::w_pos_rem*>(m);
        QVERIFY(w);
        w->mle_rem->selectAll();
        QTest::keyClicks(w->mle_rem, typed);
        w->cb_ok->triggerClicked();
    });
    command(till, "m_修改备注");
}

// The product of that code chosen in the product query by a double click.
void pickInQuery(const QString& product)
{
    inModal([product](QWidget* m) {
        auto* f = qobject_cast<w_product_find*>(m);
        QVERIFY(f);
        int row = 0;
        for (int r = f->dw_product->rowCount(); r >= 1; --r)
            if (f->dw_product->getItemString(r, QStringLiteral("productid")).trimmed() == product)
                row = r;
        QVERIFY(row > 0);
        QTest::mouseDClick(f->dw_product->viewport(), Qt::LeftButton, {},
                           f->dw_product->cellRect(row, QStringLiteral("productid")).center());
    });
}

// 退货管理 on the sold line of that key, chosen among those of the product.
void takeBack(pos::w_bill_pos* till, const QString& product, const QString& line)
{
    inModal([&](QWidget* m) {
        auto* th = qobject_cast<pos::w_pos_th*>(m);
        QVERIFY(th);
        QTest::keyClicks(th->sle_value, product);
        th->cb_find->triggerClicked();
        settle();
        int row = 0;
        for (int r = 1; r <= th->dw_th->rowCount(); ++r)
            if (th->dw_th->getItem(r, QStringLiteral("iid")).toDecimal().toShortString() == line)
                row = r;
        QVERIFY(row > 0);
        QTest::mouseClick(th->dw_th->viewport(), Qt::LeftButton, {},
                          th->dw_th->cellRect(row, QStringLiteral("productname")).center());
        settle();
        th->cb_th->triggerClicked();
    });
    command(till, "m_退货管理");
}

// F5, then F5 in the checkout on what it offers; the sale's save key.
QString checkout(pos::w_bill_pos* till)
{
    QString key;
    inModal([&key](QWidget* m) {
        auto* w = qobject_cast<pos::w_pos_pay*>(m);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        key = w->saveKey();
        QTest::keyClick(w, Qt::Key_F5);
    });
    press(till->sle_tm, Qt::Key_F5);
    return key;
}

} // namespace

class TestChainTillLines : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    QString owner(const QString& sql, const QList<rt::Value>& params = {})
    {
        return postest::rows(demo->owner, sql, params);
    }
    pos::w_bill_pos* openTill()
    {
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        if (!till || till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        if (till->ddlb_ywy->text().trimmed().isEmpty() && till->ddlb_ywy->totalItems() > 1)
            till->ddlb_ywy->selectItem(2);
        settle();
        return till;
    }
    // The key of the one line of the sale saved under that key.
    QString soldLine(const QString& key)
    {
        return owner("SELECT d.IID FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO AND b.RegID = d.RegID "
                     "WHERE b.RegID = '1' AND b.SaveKey = ?",
                     {key});
    }
    // The month's commission of each salesman, as 员工工资管理 shows it.
    QMap<QString, QString> salarySheet(pos::w_bill_pos* till)
    {
        QMap<QString, QString> out;
        command(till, "m_员工工资管理");
        auto* w = clienttest::openWindow<pos::w_salary>("w_salary");
        if (!w)
            return out;
        for (int r = 1; r <= w->dw_main->rowCount(); ++r)
            out[w->dw_main->getItemString(r, QStringLiteral("salesmanname")).trimmed()] =
                rt::format(w->dw_main->getItem(r, QStringLiteral("commission")), QStringLiteral("0.00"));
        rt::close(w);
        settle();
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        // Receipts neither printed nor previewed; the T-shirt earns its
        // seller a tenth of its profit.
        QVERIFY(demo->owner.execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'") >= 0
                && demo->owner.execute("UPDATE T_Product SET Tcfs = 3, Tcbl = 0.1 WHERE RegID = '1' AND "
                                       "ProductID = '1001'")
                    >= 0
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

    // The member holds 500 points; a cup is bought and a T-shirt taken for
    // 100 of them, then the T-shirt line changed again. The member loses the
    // points the till showed as spent, and the line keeps them.
    void redemptionKeepsItsPoints_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a gift, then points") << "gift points";
        QTest::newRow("points, then a gift") << "points gift";
        QTest::newRow("points, then two pieces") << "points quantity";
        QTest::newRow("points, then a price") << "points price";
        QTest::newRow("points, a remark, another line deleted") << "points remark delete";
        QTest::newRow("points twice") << "half half";
    }
    void redemptionKeepsItsPoints()
    {
        QFETCH(QString, road);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        press(till->sle_card, Qt::Key_Return);
        QCOMPARE(till->st_jf->text(), QStringLiteral("500"));
        scan(till, QStringLiteral("2000001000038"));
        scan(till, QStringLiteral("2000002010012"));
        QCOMPARE(till->dw_det->rowCount(), 2);
        clickLine(till, 2);
        for (const QString& step : road.split(u' ')) {
            if (step == u"gift")
                command(till, "m_赠送");
            else if (step == u"points")
                redeem(till, QStringLiteral("100"));
            else if (step == u"half")
                redeem(till, QStringLiteral("50"));
            else if (step == u"quantity")
                quantity(till, QStringLiteral("2"));
            else if (step == u"price")
                price(till, QStringLiteral("5"));
            else if (step == u"remark")
                remark(till, QStringLiteral("vip"));
            else if (step == u"delete") {
                scan(till, QStringLiteral("2000002020011"));
                clickLine(till, 3);
                command(till, "m_删除当前商品");
            }
        }
        QCOMPARE(till->dw_det->rowCount(), 2);
        const QString shown = till->st_jf->text();
        QCOMPARE(shown, QStringLiteral("400"));
        const QString earned = till->st_bcjf->text();
        const QString key = checkout(till);
        QCOMPARE(dialogs->messages().texts().join(u'\n'), QString());
        QCOMPARE(till->dw_det->rowCount(), 0);
        // 本次积分 is what the sale stores: every line's points, the
        // redemption's spent points among them.
        QCOMPARE(owner("SELECT b.Jf, SUM(d.Jf) FROM T_Bill b JOIN T_BillDetail d ON d.BillNO = b.BillNO AND "
                       "d.RegID = b.RegID WHERE b.RegID = '1' AND b.SaveKey = ? GROUP BY b.Jf",
                       {key}),
                 earned + u'|' + earned);
        QCOMPARE(owner("SELECT Jf FROM T_Customer WHERE RegID = '1' AND CustID = 'V0003'"), shown);
        QCOMPARE(owner("SELECT d.Jf FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO AND b.RegID = d.RegID "
                       "WHERE b.RegID = '1' AND b.SaveKey = ? AND d.ProductID = '1001'",
                       {key}),
                 QStringLiteral("-100"));
        QCOMPARE(owner("SELECT Jf FROM T_Cust_Jf WHERE RegID = '1' AND CustID = 'V0003' ORDER BY IID DESC LIMIT 1"),
                 QStringLiteral("-100"));
    }

    // A T-shirt taken for points or given away, then taken back beside a
    // cup: the return line earns no points, stored as 0, not as nothing.
    void returnedRedemptionEarnsNothing_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("taken for points") << "points";
        QTest::newRow("given away") << "gift";
    }
    void returnedRedemptionEarnsNothing()
    {
        QFETCH(QString, road);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0003"));
        press(till->sle_card, Qt::Key_Return);
        scan(till, QStringLiteral("2000002010012"));
        clickLine(till, 1);
        if (road == u"points")
            redeem(till, QStringLiteral("100"));
        else
            command(till, "m_赠送");
        const QString sold = soldLine(checkout(till));
        QCOMPARE(dialogs->messages().texts(), QStringList{"本单金额为0，您确定要收款吗？"});
        QVERIFY(!sold.isEmpty());
        dialogs->messages().clear();

        scan(till, QStringLiteral("2000001000038"));
        takeBack(till, QStringLiteral("1001"), sold);
        QCOMPARE(till->dw_det->rowCount(), 2);
        const QString earned = till->st_bcjf->text();
        const QString key = checkout(till);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QCOMPARE(owner("SELECT d.Amount, d.Jf, d.BackIID FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO "
                       "AND b.RegID = d.RegID WHERE b.RegID = '1' AND b.SaveKey = ? AND d.ProductID = '1001'",
                       {key}),
                 QStringLiteral("-1|0|") + sold);
        QCOMPARE(owner("SELECT Jf FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}), earned);
    }

    // 修改数量 on a sold line or a return line of two T-shirts: a line of
    // nothing is refused and keeps its quantity; a return line stays a
    // return, and is stored so.
    void quantityChanged_data()
    {
        QTest::addColumn<QString>("line"); // sold, return
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("amount"); // the line's afterwards
        QTest::newRow("a sold line, 0") << "sold"
                                        << "0"
                                        << "销售数量必须大于0！"
                                        << "1";
        QTest::newRow("a sold line, 3") << "sold"
                                        << "3"
                                        << ""
                                        << "3";
        QTest::newRow("a return line, 0") << "return"
                                          << "0"
                                          << "退货数量必须大于0！"
                                          << "-1";
        QTest::newRow("a return line, 2") << "return"
                                          << "2"
                                          << ""
                                          << "-2";
    }
    void quantityChanged()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, amount);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        QString sold;
        if (line == u"return") {
            scan(till, QStringLiteral("2000002010012"));
            scan(till, QStringLiteral("2000002010012"));
            sold = soldLine(checkout(till));
            QCOMPARE(dialogs->messages().texts(), QStringList());
            takeBack(till, QStringLiteral("1001"), sold);
        } else {
            scan(till, QStringLiteral("2000002010012"));
        }
        QCOMPARE(till->dw_det->rowCount(), 1);
        clickLine(till, 1);
        quantity(till, typed);
        QCOMPARE(dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(till->dw_det->getItem(1, QStringLiteral("amount")).toDecimal().toShortString(), amount);
        if (line != u"return" || !message.isEmpty())
            return;
        dialogs->messages().clear();
        const QString key = checkout(till);
        QCOMPARE(owner("SELECT d.Amount, d.BackIID FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO AND "
                       "b.RegID = d.RegID WHERE b.RegID = '1' AND b.SaveKey = ?",
                       {key}),
                 amount + u'|' + sold);
    }

    // 修改价格 on the T-shirt at 79.00: a price typed, Tab, and a click on
    // 确定 keep the price typed with its rate, the rate shown beside the
    // price as soon as Tab left it; a rate typed prices the line.
    void priceTypedThenTab_data()
    {
        QTest::addColumn<QString>("price"); // "" types none
        QTest::addColumn<QString>("shown"); // 折扣 after the Tab
        QTest::addColumn<QString>("rate");  // "" types none
        QTest::addColumn<QString>("line");  // zk, price, billmoney
        QTest::newRow("a price, Tab, 确定") << "45"
                                            << "0.57"
                                            << ""
                                            << "0.57|45|45";
        QTest::newRow("Tab, a rate, 确定") << ""
                                           << "1"
                                           << "0.85"
                                           << "0.85|67.15|67.15";
    }
    void priceTypedThenTab()
    {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        QFETCH(QString, rate);
        QFETCH(QString, line);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        scan(till, QStringLiteral("2000002010012"));
        clickLine(till, 1);
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<w_pos_zk*>(m);
            QVERIFY(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(QApplication::focusWidget(), w->em_zhdj);
            if (!price.isEmpty()) {
                QTest::keyClick(w->em_zhdj, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w->em_zhdj, price);
            }
            QTest::keyClick(w->em_zhdj, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->em_zk);
            QCOMPARE(w->em_zk->text(), shown);
            if (!rate.isEmpty()) {
                QTest::keyClick(w->em_zk, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w->em_zk, rate);
            }
            QTest::mouseClick(w->cb_ok, Qt::LeftButton);
        });
        command(till, "m_修改价格");
        QCOMPARE(dialogs->messages().texts(), QStringList());
        rt::DataStore& d = till->dw_det->dataStore();
        QCOMPARE((QStringList{d.getItem(1, QStringLiteral("zk")).toDecimal().toShortString(),
                              d.getItem(1, QStringLiteral("price")).toDecimal().toShortString(),
                              d.getItem(1, QStringLiteral("billmoney")).toDecimal().toShortString()})
                     .join(u'|'),
                 line);
    }

    // T-shirts sold by the first salesman earn him 4.40 each (a tenth of
    // 44.00 profit); one taken back at the second salesman's till carries
    // the sold line's salesman, mode and rate and gives back its share of
    // the stored commission, 4.40, from the first: the month's sheet keeps
    // what the pieces not taken back earned, and the sale's head stays the
    // second's.
    void returnGivesTheCommissionBack_data()
    {
        QTest::addColumn<int>("pieces");     // T-shirts on the sold line
        QTest::addColumn<QString>("earned"); // its stored commission
        QTest::addColumn<QString>("kept");   // what the seller keeps of it
        QTest::newRow("the one sold taken back") << 1 << "4.4"
                                                 << "0";
        QTest::newRow("one of two taken back") << 2 << "8.8"
                                               << "4.4";
    }
    void returnGivesTheCommissionBack()
    {
        QFETCH(int, pieces);
        QFETCH(QString, earned);
        QFETCH(QString, kept);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        const QString seller = till->ddlb_ywy->text().trimmed();
        const QString other = QStringLiteral("周立新");
        QVERIFY(seller != other);
        QMap<QString, QString> expected = salarySheet(till);
        QVERIFY2(expected.contains(seller) && expected.contains(other), qPrintable(expected.keys().join(' ')));
        expected[seller] = rt::format(rt::Value(*rt::Decimal::parse(expected[seller]) + *rt::Decimal::parse(kept)),
                                      QStringLiteral("0.00"));

        for (int i = 0; i < pieces; ++i)
            scan(till, QStringLiteral("2000002010012"));
        const QString sold = checkout(till);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QCOMPARE(owner("SELECT d.SalesmanID, d.Amount, d.Tcfs, d.Tcbl, d.TcMoney FROM T_BillDetail d JOIN T_Bill b "
                       "ON b.BillNO = d.BillNO AND b.RegID = d.RegID WHERE b.RegID = '1' AND b.SaveKey = ?",
                       {sold}),
                 (QStringList{seller, QString::number(pieces), "3", "0.1", earned}.join(u'|')));
        const QString line = soldLine(sold);

        QVERIFY(till->ddlb_ywy->selectItem(other) > 0);
        takeBack(till, QStringLiteral("1001"), line);
        QCOMPARE(till->dw_det->rowCount(), 1);
        const QString back = checkout(till);
        QCOMPARE(dialogs->messages().texts(), QStringList{"付款金额为负数（退款），您确定要保存吗？"});
        QCOMPARE(owner("SELECT d.SalesmanID, d.Amount, d.Tcfs, d.Tcbl, d.TcMoney, d.BackIID FROM T_BillDetail d "
                       "JOIN T_Bill b ON b.BillNO = d.BillNO AND b.RegID = d.RegID WHERE b.RegID = '1' AND "
                       "b.SaveKey = ?",
                       {back}),
                 seller + QStringLiteral("|-1|3|0.1|-4.4|") + line);
        QCOMPARE(owner("SELECT SalesmanID, SalesmanName FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {back}),
                 other + u'|' + other);
        QCOMPARE(salarySheet(till), expected);
    }

    // The line a scan, a typed code, the product query or a return entered,
    // or the one a scan raised, is the line the commands act on next: a
    // remark given at once lands on it.
    void enteredLineIsCurrent_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("lines"); // product, quantity, remark
        QTest::newRow("a second product scanned") << "scan" << QStringList{"1001|1|", "1003|1|vip"};
        QTest::newRow("a code typed") << "typed" << QStringList{"1001|1|", "1003|1|vip"};
        QTest::newRow("the product query") << "query" << QStringList{"1001|1|", "1003|1|vip"};
        QTest::newRow("a line raised by its scan") << "raise" << QStringList{"1003|2|vip", "1001|1|"};
        QTest::newRow("a return") << "return" << QStringList{"1001|1|", "1003|-1|vip"};
    }
    void enteredLineIsCurrent()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, lines);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        QString sold;
        if (road == u"return") {
            scan(till, QStringLiteral("2000001000038"));
            sold = soldLine(checkout(till));
            QCOMPARE(dialogs->messages().texts(), QStringList());
        }
        if (road == u"raise") {
            scan(till, QStringLiteral("2000001000038"));
            scan(till, QStringLiteral("2000002010012"));
            clickLine(till, 2);
            scan(till, QStringLiteral("2000001000038"));
        } else {
            scan(till, QStringLiteral("2000002010012"));
            clickLine(till, 1);
            if (road == u"scan") {
                scan(till, QStringLiteral("2000001000038"));
            } else if (road == u"typed") {
                pickInQuery(QStringLiteral("1003"));
                scan(till, QStringLiteral("1003"));
            } else if (road == u"query") {
                pickInQuery(QStringLiteral("1003"));
                QTest::mouseClick(till->st_11, Qt::LeftButton);
                settle();
            } else if (road == u"return") {
                takeBack(till, QStringLiteral("1003"), sold);
            }
        }
        remark(till, QStringLiteral("vip"));
        QStringList got;
        rt::DataStore& d = till->dw_det->dataStore();
        for (int r = 1; r <= d.rowCount(); ++r)
            got << QStringList{d.getItemString(r, QStringLiteral("productid")).trimmed(),
                               d.getItem(r, QStringLiteral("amount")).toDecimal().toShortString(),
                               d.getItemString(r, QStringLiteral("rem")).trimmed()}
                       .join(u'|');
        QCOMPARE(got, lines);
        QCOMPARE(dialogs->messages().texts(), QStringList());
    }

    // A customer named at the till without a card earns the sale's points
    // under the code the sale knows them by: the T-shirt's 79 points, the
    // sale's total the code's. A customer of that code keeps the card
    // balance.
    void namedCustomerEarnsPoints_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("code");
        QTest::newRow("known by the telephone, a customer of that code") << "13800000212"
                                                                         << "13800000212";
        QTest::newRow("no telephone: the moment's code") << ""
                                                         << "20260302173000";
    }
    void namedCustomerEarnsPoints()
    {
        QFETCH(QString, tel);
        QFETCH(QString, code);
        QVERIFY(demo->owner.execute("INSERT INTO T_Customer (RegID, CustID, CustName, Tel, Jf, CardMoney) VALUES "
                                    "('1', '13800000212', '刘强', '13800000212', 30, 50)")
                    >= 0
                && demo->owner.commit() == 0);
        const QString members = owner("SELECT CustID, Jf, CardMoney FROM T_Customer WHERE RegID = '1' AND CustID <> "
                                      "'13800000212' ORDER BY CustID");
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->sle_name->setText(QStringLiteral("刘强"));
        till->sle_tel->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_tel, tel);
        scan(till, QStringLiteral("2000002010012"));
        QCOMPARE(till->st_bcjf->text(), QStringLiteral("79"));
        const QString key = checkout(till);
        QCOMPARE(dialogs->messages().texts(), QStringList());
        // The sale's total is the points the code holds after it, as the
        // receipt prints them.
        QCOMPARE(owner("SELECT CustID, CustName, Jf, JfHj FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}),
                 code + QStringLiteral("|刘强|79|") + (code == tel ? QStringLiteral("109") : QStringLiteral("79")));
        QCOMPARE(owner("SELECT CustID, CustName, Jf, Rem FROM T_Cust_Jf WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"),
                 code + QStringLiteral("|刘强|79|消费"));
        QCOMPARE(owner("SELECT Jf, CardMoney FROM T_Customer WHERE RegID = '1' AND CustID = '13800000212'"),
                 code == tel ? QStringLiteral("109|50") : QStringLiteral("30|50"));
        QCOMPARE(owner("SELECT CustID, Jf, CardMoney FROM T_Customer WHERE RegID = '1' AND CustID <> '13800000212' "
                       "ORDER BY CustID"),
                 members);
    }
};

QTEST_MAIN(TestChainTillLines)
#include "test_chain_till_lines.moc"
