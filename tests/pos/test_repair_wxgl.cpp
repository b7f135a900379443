// The processing window as a person uses it: the repair list opens a stored
// order in it, parts go in by keyboard and by scanning, 保存 stores them and
// the list shows the order's new total; what it loads is the shop's alone.

#include "business/masterdata/w_product_find.h"
#include "pos/repair/repair_store.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_wxgl.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QKeyEvent>
#include <QTimer>

using namespace postest;
using pos::w_bill_wx_wxgl;
using tarvo::test::inModal;

namespace {

void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

// Types a code into a line's code cell and presses Enter.
void enterCode(w_bill_wx_wxgl* w, int row, const QString& code)
{
    w->dw_det->setFocus();
    w->dw_det->setRow(row);
    w->dw_det->setColumn(QStringLiteral("productid"));
    // What the cell holds is replaced (the intake's placeholder code).
    QApplication::processEvents();
    w->dw_det->selectText(1, 100);
    type(code);
    enter();
    QApplication::processEvents();
}

QString stock(const char* pid)
{
    return rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = 'S1门店' AND PID = ?",
                {QString::fromLatin1(pid)});
}

} // namespace

class TestRepairWxgl : public QObject {
    Q_OBJECT

    QString book(const QString& reg)
    {
        pos::RepairIntake in;
        in.sendDate = QDate(2026, 12, 14);
        in.now = QDateTime(in.sendDate, QTime(10, 0));
        in.custId = QStringLiteral("C1");
        in.custName = QStringLiteral("S") + reg + QStringLiteral("会员");
        in.linkMan = QStringLiteral("张三");
        in.tel = QStringLiteral("13800000000");
        in.ck = QStringLiteral("S1门店");
        in.rem1 = QStringLiteral("智能手机");
        in.rem3 = QStringLiteral("屏幕损坏");
        const qint32 before = gv_regid;
        gv_regid = reg.toInt();
        const bizcore::StoreOutcome o = pos::RepairStore().saveIntake(in);
        gv_regid = before;
        return o.ok ? o.key : QString();
    }

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run(db(),
                    "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) VALUES "
                    "(901, '1', 'S1门店', 'P1', 'S1衬衫', '红', 'M', '', 6, 10, 9), "
                    "(902, '1', 'S1门店', 'P2', 'S1裤子', '', '', '', 12, 20, 8)")
                && run(db(), "UPDATE T_Sys_Option SET KeyData = '是' WHERE IID IN ('29', '41')")
                // As a shop is seeded: its admin works in every store.
                && run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (2, '1', 'admin', '全部')")
                && db().commit() == 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        gs_userid = QStringLiteral("admin");
    }
    void cleanup()
    {
        rt::setFixedClock(QDateTime());
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // Opened from the list, one code typed and one scanned twice, saved:
    // the lines, the stock and the list's total follow.
    void listOpensEditsSaves()
    {
        const QString iid = book(QStringLiteral("1"));
        QVERIFY(!iid.isEmpty());
        QVERIFY(!book(QStringLiteral("2")).isEmpty());
        const rt::WindowRef ref = rt::open(QStringLiteral("w_bill_wx_list"));
        auto* list = ref.as<pos::w_bill_wx_list>();
        QVERIFY(list);
        QCoreApplication::processEvents();
        QCOMPARE(list->dw_bill->rowCount(), 1);
        list->dw_bill->setRow(1);

        QStringList seen;
        inModal([&seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w) {
                seen << QStringLiteral("not the processing window");
                return;
            }
            QApplication::processEvents();
            seen << w->sle_custname->text() << w->sle_rem3->toPlainText() << w->ddlb_ck->text()
                 << QString::number(w->dw_det->rowCount());
            // The intake's placeholder line takes the first code.
            enterCode(w, 1, QStringLiteral("P1"));
            const int next = w->dw_det->getRow();
            enterCode(w, next, QStringLiteral("P2"));
            enterCode(w, w->dw_det->getRow(), QStringLiteral("P2"));
            w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_wx_wxgl.png")));
            w->sle_rem4->setText(QStringLiteral("更换屏幕"));
            w->ddplb_scwx->selectItem(2);
            w->cb_1->triggerClicked();
        });
        list->ue_edit();
        QApplication::processEvents();
        QCOMPARE(seen, (QStringList{"S1会员", "屏幕损坏", "S1门店", "1"}));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rows(db(), "SELECT ProductID, Amount, Price, BillMoney FROM T_BillWxDetail WHERE RegID = '1' "
                            "ORDER BY SortID"),
                 QStringLiteral("P1|1|10|10\nP2|2|20|40"));
        QCOMPARE(rows(db(), "SELECT BillMoney, Rem4, ReturnFactory FROM T_Bill_Wx WHERE RegID = '1'"),
                 QStringLiteral("50|更换屏幕|送厂维修"));
        QCOMPARE(stock("P1"), QStringLiteral("8"));
        QCOMPARE(stock("P2"), QStringLiteral("6"));
        QCOMPARE(rows(db(), "SELECT BillMoney FROM T_Bill_Wx WHERE RegID = '2'"), QStringLiteral("0"));
        // The list read its page again.
        QCOMPARE(list->dw_bill->getItemString(1, QStringLiteral("billmoney")).toDouble(), 50.0);
        rt::close(list);
    }

    // Without the cost right the window holds no cost; the save takes the
    // stock row's.
    void costStaysOutOfSight()
    {
        gs_userid = QStringLiteral("c1");
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([&seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            seen << w->dw_det->describe(QStringLiteral("inprice.visible"));
            enterCode(w, 1, QStringLiteral("P1"));
            seen << w->dw_det->getItemString(1, QStringLiteral("productid"))
                    + u'|' + (w->dw_det->getItem(1, QStringLiteral("inprice")).isNull() ? "null" : "cost");
            w->cb_1->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, (QStringList{"0", "P1|null"}));
        QCOMPARE(rows(db(), "SELECT ProductID, InPrice, InMoney, Lr FROM T_BillWxDetail WHERE RegID = '1'"),
                 QStringLiteral("P1|6|6|4"));
    }

    // Under option 21 the shown number is typed: its number loses option
    // 6 only as a whole prefix; an empty one is refused.
    void typedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // BillNO|ShowNO, or the message
        QTest::newRow("prefix whole") << "WX202612149999" << "202612149999|WX202612149999";
        QTest::newRow("prefix mid-text") << "12WX34" << "12WX34|12WX34";
        QTest::newRow("prefix in part") << "W2026" << "W2026|W2026";
        QTest::newRow("empty") << "" << "单号不能为空！";
    }
    void typedNumber()
    {
        QFETCH(QString, typed);
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '21'")
                && run(db(), "UPDATE T_Sys_Option SET KeyData = 'WX' WHERE IID = '6'") && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        bool editable = false;
        inModal([this, &editable, typed](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            editable = !w->sle_showno->isReadOnly();
            w->sle_showno->setFocus();
            w->sle_showno->selectAll();
            QTest::keyClick(w->sle_showno, Qt::Key_Delete);
            QTest::keyClicks(w->sle_showno, typed);
            w->cb_1->triggerClicked();
            if (w->isVisible()) {
                fx.dialogs->messages().answer(2); // 是否保存？ No
                w->cb_close->triggerClicked();
            }
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QVERIFY(editable);
        QStringList said = fx.dialogs->messages().texts();
        said.removeAll(QStringLiteral("是否保存？")); // leaving the refused order
        QTEST(said.isEmpty() ? rows(db(), "SELECT BillNO, ShowNO FROM T_Bill_Wx WHERE RegID = '1'") : said.join(u'|'),
              "stored");
    }

    // Letters typed into the cost are refused, and the grid says so (the
    // quantity's mask takes digits only).
    void lettersInANumberRefused()
    {
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([this, &seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P1"));
            w->dw_det->setRow(1);
            w->dw_det->setColumn(QStringLiteral("inprice"));
            QApplication::processEvents();
            w->dw_det->selectText(1, 100);
            type(QStringLiteral("x"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            seen << w->dw_det->getItemString(1, QStringLiteral("inprice"));
            // The refusal; then closing without saving whatever is asked.
            fx.dialogs->messages().answer(1);
            for (int i = 0; i < 3; ++i)
                fx.dialogs->messages().answer(2);
            w->cb_close->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, QStringList{"6.000000"});
        const QStringList said = fx.dialogs->messages().texts();
        QVERIFY(!said.isEmpty());
        QVERIFY(said.first().contains(QStringLiteral("成本价")));
        QCOMPARE(rows(db(), "SELECT ProductID FROM T_BillWxDetail WHERE RegID = '1'"), QStringLiteral("0"));
    }

    // Without scan mode: a text of several products opens the store's stock
    // picker, whose cancel leaves the line as typed; one product fills it; Enter on
    // the last remark starts a line with the code above (option 40). The
    // store the list does not offer stays the order's.
    void typedEntry()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'")
                && run(db(), "UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '40'") && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        QVERIFY(run(db(), "UPDATE T_Bill_Wx SET Ck = '门店' WHERE IID = ?", {iid}) && db().commit() == 0);
        QStringList seen, pickers;
        inModal([&seen, &pickers](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            seen << w->ddlb_ck->text();
            tarvo::test::closeNextModal(&pickers);
            enterCode(w, 1, QStringLiteral("S1"));
            seen << w->dw_det->getItemString(1, QStringLiteral("productid")) + u'|'
                    + w->dw_det->getItemString(1, QStringLiteral("productname"));
            enterCode(w, 1, QStringLiteral("P2"));
            seen << w->dw_det->getItemString(1, QStringLiteral("productname")) + u'|'
                    + w->dw_det->getItemString(1, QStringLiteral("price"));
            w->dw_det->setFocus();
            w->dw_det->setRow(1);
            w->dw_det->setColumn(QStringLiteral("rem"));
            QApplication::processEvents();
            enter();
            QApplication::processEvents();
            seen << QString::number(w->dw_det->rowCount()) + u'|'
                    + w->dw_det->getItemString(2, QStringLiteral("productid"));
            w->cb_1->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(pickers, QStringList{"w_product_find_kc"});
        QCOMPARE(seen, (QStringList{"S1门店", "S1|", "S1裤子|20.000000", "2|P2"}));
        // The nameless second line is no line; the order keeps its store.
        QCOMPARE(rows(db(), "SELECT w.Ck, d.ProductID, d.Ck FROM T_Bill_Wx w JOIN T_BillWxDetail d ON d.BillNO = "
                            "w.BillNO AND d.RegID = w.RegID WHERE w.IID = ?",
                      {iid}),
                 QStringLiteral("门店|P2|门店"));
    }

    // A typed text is looked for in code, name and pinyin only: one found
    // in no product's, though in their 规格, opens no picker and empties
    // the line's product, prices and weights, keeping the text typed.
    void typedTextFindingNothing()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'") && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        QString seen;
        QStringList pickers;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P2"));
            w->dw_det->setItem(1, QStringLiteral("zl"), rt::Value(rt::Decimal(2)));
            w->dw_det->setItem(1, QStringLiteral("zzl"), rt::Value(rt::Decimal(3)));
            // Any window going modal over this one is a picker: noted, closed.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* top = qobject_cast<rt::Window*>(QApplication::activeModalWidget());
                if (top && top != w) {
                    pickers << top->className();
                    top->QWidget::close();
                }
            });
            watch.start(20);
            enterCode(w, 1, QStringLiteral("g"));
            watch.stop();
            QStringList cells;
            for (const char* c : {"productid", "productname", "gg"})
                cells << w->dw_det->getItemString(1, QString::fromLatin1(c));
            for (const char* c : {"amount", "price", "zl", "zzl"})
                cells << w->dw_det->getItem(1, QString::fromLatin1(c)).toDecimal().normalized().toString();
            seen = cells.join(u'|');
            w->markUnchanged();
            rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, QStringLiteral("g|||0|0|0|0"));
        QCOMPARE(pickers, QStringList());
    }

    // The find picture of a line holding a code offers every product of the
    // store, the code notwithstanding; Enter in the code looks it up again.
    void findPictureOffersAll()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'") && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([&seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P2"));
            seen << w->dw_det->getItemString(1, QStringLiteral("productid"));
            inModal([&seen](QWidget* picker) {
                if (auto* f = qobject_cast<w_product_find*>(picker))
                    seen << f->className() + u'|' + f->sle_find->text() + u'|'
                            + QString::number(f->dw_product->rowCount());
                picker->close();
            });
            const QRect find = w->dw_det->objectRect(QStringLiteral("c_find"), 1);
            QVERIFY(!find.isEmpty());
            QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, find.center());
            QApplication::processEvents();
            seen << w->dw_det->getColumnName().toLower() + u'|' + QString::number(w->ii_isfind);
            enterCode(w, 1, QStringLiteral("P2"));
            seen << w->dw_det->getItemString(1, QStringLiteral("productname"));
            w->markUnchanged();
            rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, (QStringList{"P2", "w_product_find_kc||2", "productid|0", "S1裤子"}));
    }

    // Without scan mode a part filled from its code is one piece, its amount
    // shown at once; saved untouched, the order
    // stores it and takes the piece from stock.
    void typedCodeIsOnePiece()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'") && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([&seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P2"));
            seen << w->dw_det->getItemString(1, QStringLiteral("amount")) + u'|'
                        + w->dw_det->getItemString(1, QStringLiteral("billmoney"));
            w->cb_1->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().section(u'|', 0, 0).toDouble(), 1.0);
        QCOMPARE(seen.first().section(u'|', 1, 1).toDouble(), 20.0);
        QCOMPARE(rows(db(), "SELECT ProductID, Amount, Price, BillMoney FROM T_BillWxDetail WHERE RegID = '1'"),
                 QStringLiteral("P2|1|20|20"));
        QCOMPARE(rows(db(), "SELECT BillMoney FROM T_Bill_Wx WHERE IID = ?", {iid}), QStringLiteral("20"));
        QCOMPARE(stock("P2"), QStringLiteral("7"));
    }

    // A part typed in takes its cost, colour and size from the store's one
    // stock row of it, not from the product; a service typed in has no cost:
    // it is stored at cost 0, its whole amount the profit.
    void partCostAndServiceProfit()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'")
                && run(db(), "UPDATE T_Store SET InPrice = 7.5 WHERE IID = 901") && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([&seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P1"));
            seen << w->dw_det->getItemString(1, QStringLiteral("ys")) + u'|'
                    + w->dw_det->getItemString(1, QStringLiteral("size")) + u'|'
                    + QString::number(w->dw_det->getItemDecimal(1, QStringLiteral("inprice")).toDouble());
            auto typeCell = [w](int row, const char* column, const char* text) {
                w->dw_det->setRow(row);
                w->dw_det->setColumn(QString::fromLatin1(column));
                w->dw_det->setText(QString::fromLatin1(text));
                w->dw_det->acceptText();
                QApplication::processEvents();
            };
            typeCell(1, "amount", "1");
            // The service: a name and a price, no code and no cost.
            const int r = w->dw_det->rowCount() >= 2 ? 2 : w->dw_det->insertRow(0);
            w->dw_det->setItem(r, QStringLiteral("productname"), QStringLiteral("人工费"));
            typeCell(r, "amount", "1");
            typeCell(r, "price", "30");
            w->cb_1->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, QStringList{"红|M|7.5"});
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rows(db(),
                      "SELECT ProductName, Ys, Size, Amount, InPrice, InMoney, BillMoney, Lr FROM T_BillWxDetail "
                      "WHERE RegID = '1' ORDER BY SortID"),
                 QStringLiteral("S1衬衫|红|M|1|7.5|7.5|10|2.5\n人工费|||1|0|0|30|30"));
        // The part left its own stock row; no row of another colour or size.
        QCOMPARE(rows(db(), "SELECT Ys, Size, Amount FROM T_Store WHERE RegID = '1' AND Ck = 'S1门店' AND PID = 'P1'"),
                 QStringLiteral("红|M|8"));
    }

    // A part typed in (Enter) takes the stock row's price, not the customer's
    // last price that option 41 gives a scan, and the product's packing and
    // weight.
    void typedPartTakesStockPrice()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'")
                && run(db(),
                       "INSERT INTO t_billscdetail (IID, RegID, BillNO, NDate, CustID, ProductID, Ph, Price) "
                       "VALUES (1, '1', 'X', '2026-12-01', 'C1', 'P2', '', 33)")
                && run(db(), "UPDATE T_Product SET Bzs = 12, Zl = 0.5 WHERE RegID = '1' AND ProductID = 'P2'")
                && run(db(), "UPDATE T_Store SET Price = 21 WHERE IID = 902") && db().commit() == 0);
        QString why;
        QVERIFY2(pos::ShopSession::loadProducts(&why), qPrintable(why));
        const QString iid = book(QStringLiteral("1"));
        QString seen;
        inModal([this, &seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P2"));
            QStringList cells;
            for (const char* c : {"price", "bzs", "bz", "zl", "zzl", "zk"}) {
                const rt::Value v = w->dw_det->getItem(1, QString::fromLatin1(c));
                cells << (v.isNull()                         ? QStringLiteral("null")
                              : v.type() == rt::Type::String ? v.toString()
                                                             : QString::number(v.toDecimal().toDouble()));
            }
            seen = cells.join(u'|');
            fx.dialogs->messages().answer(2); // 是否保存？ No
            w->cb_close->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, QStringLiteral("21|12|12|0.5|0|0"));
    }

    // A scan prices by the shop's own stock and last price: another shop's
    // of the same codes never reach the line.
    void scanReadsTheShopsRowsOnly()
    {
        QVERIFY(run(db(),
                    "INSERT INTO t_billscdetail (IID, RegID, BillNO, NDate, CustID, ProductID, Ph, Price) VALUES "
                    "(2, '2', 'X', '2026-12-01', 'C1', 'P1', '', 99), (1, '1', 'X', '2026-12-01', 'C1', 'P2', '', 33)")
                && run(db(), "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) "
                             "VALUES (903, '2', 'S1门店', 'P1', 'S2衬衫', '红', 'M', 'B2', 1, 77, 3)")
                && db().commit() == 0);
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([this, &seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            enterCode(w, 1, QStringLiteral("P1"));
            enterCode(w, w->dw_det->getRow(), QStringLiteral("P2"));
            for (int r = 1; r <= 2; ++r)
                seen << w->dw_det->getItemString(r, QStringLiteral("productid")) + u'|'
                        + w->dw_det->getItemString(r, QStringLiteral("ph")) + u'|'
                        + w->dw_det->getItemString(r, QStringLiteral("price"));
            fx.dialogs->messages().answer(2); // 是否保存？ No
            w->cb_close->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, (QStringList{"P1||10.000000", "P2||33.000000"}));
    }

    // 关闭 over a typed remark asks "是否保存？": Cancel stays with the text,
    // Yes saves it and closes; untouched, it closes without a word.
    void closingAsks()
    {
        const QString iid = book(QStringLiteral("1"));
        QStringList seen;
        inModal([this, &seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            w->sle_rem->setFocus();
            for (const QChar c : QStringLiteral("客户催取")) {
                QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w->sle_rem, &down);
            }
            fx.dialogs->messages().answer(3);
            w->cb_close->triggerClicked();
            QApplication::processEvents();
            seen << (w->isVisible() ? "stayed" : "closed") + (u'|' + w->sle_rem->text());
            // The fault description, focused, holds its text selected.
            w->sle_rem3->setFocus();
            QApplication::processEvents();
            seen << w->sle_rem3->textCursor().selectedText();
            fx.dialogs->messages().answer(1);
            w->cb_close->triggerClicked();
            QApplication::processEvents();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QCOMPARE(seen, (QStringList{"stayed|客户催取", "屏幕损坏"}));
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"是否保存？", "是否保存？"}));
        QCOMPARE(rows(db(), "SELECT Rem FROM T_Bill_Wx WHERE IID = ?", {iid}), QStringLiteral("客户催取"));

        // Opened again and closed untouched: no question.
        bool closed = false;
        inModal([&closed](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            if (!w)
                return;
            QApplication::processEvents();
            w->cb_close->triggerClicked();
            QApplication::processEvents();
            closed = !w->isVisible();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(iid));
        QVERIFY(closed);
        QCOMPARE(fx.dialogs->messages().texts().size(), 2);
    }

    // An order of another shop is not loaded, whatever its key.
    void otherShopsOrderNotLoaded()
    {
        const QString other = book(QStringLiteral("2"));
        QVERIFY(!other.isEmpty());
        QStringList seen;
        inModal([&seen](QWidget* m) {
            auto* w = qobject_cast<w_bill_wx_wxgl*>(m);
            seen << (w ? w->sle_iid->text() + u'|' + w->sle_custname->text() + u'|'
                             + QString::number(w->dw_det->rowCount())
                       : QStringLiteral("?"));
            if (w)
                w->cb_close->triggerClicked();
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), rt::Value(other));
        QCOMPARE(seen, QStringList{"||0"});
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairWxgl)
#include "test_repair_wxgl.moc"
