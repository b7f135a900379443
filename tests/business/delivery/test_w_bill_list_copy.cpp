// The delivery-note list copies its current note when a menu sends
// "ue_Copy" to it, numbers what it makes by its own function, and writes
// the copy with its stock, totals, waybill and log in one unit of work.
#include "business/documents/number_service.h"
#include "business/menus/m_bill.h"
#include "business/menus/m_djsj.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/list_fixture.h"

#include <QtTest>

using deliverytest::head;
using deliverytest::lines;
using listtest::rows;
using listtest::run;
using rt::Decimal;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

QString one(const QString& sql, const QList<rt::Value>& params = {}) { return rows(sql, params).value(0); }

} // namespace

class TestWBillListCopy : public QObject {
    Q_OBJECT
    listtest::Fixture fx;

    // Note B of customer C1: three lines from store 产品库, one without 规格,
    // quantities 2, 3 and 2.5; delivered to an address of its own.
    QString seedNote()
    {
        if (!run("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, Province, City, Town, "
                 "PhoneNO, ZipCode, Yszk) VALUES (1, 'C1', '甲店', 'JD', '示例路1号', '0000-0000001', '示例省', "
                 "'示例市', '示例镇', '0000-0000002', '000000', 5)"))
            return {};
        auto ls = lines({{"P1", "钢管", "2", "12.5"}, {"P2", "角钢", "3", "30"}, {"P3", "扁钢", "2.5", "4"}});
        ls->setItem(1, "gg", QStringLiteral("Φ20"));
        ls->setItem(2, "gg", QStringLiteral("40x40"));
        auto h = head("C1", "甲店", d("125"), d("25"));
        h.address = QStringLiteral("示例路9号");
        h.linkMan = QStringLiteral("王");
        h.tel = QStringLiteral("0000-0000003");
        h.rem = QStringLiteral("备注一");
        h.rems[0] = QStringLiteral("一号车");
        h.rems[3] = QStringLiteral("第四项");
        const auto r = fx.save(h, *ls);
        if (!r.ok)
            qWarning() << r.message;
        return r.billNo;
    }

    w_bill_list* openOn(const QString& billNo)
    {
        w_bill_list* w = fx.openList();
        if (!w)
            return nullptr;
        w->activate();
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItemString(r, "billno") == billNo)
                w->dw_bill->setRow(r);
        return w;
    }

    // What a click on the editor menu's 复制 sends to the active window.
    static void clickCopy()
    {
        m_bill menu;
        menu.click(QStringLiteral("m_复制"));
    }

private slots:
    void initTestCase()
    {
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(fx.setUp());
        gv_reguser = QStringLiteral("测试商号");
        QVERIFY(deliverytest::setOption("6", "XS"));
        QVERIFY(deliverytest::setOption("8", "3"));
        QVERIFY(deliverytest::setOption("9", "[年][月][日][流水号]"));
    }
    void cleanup() { fx.tearDown(); }

    // The list's numbering: today's day part and the serial after today's
    // largest, the prefix in the shown number; notes of other days do not
    // count.
    void numbering()
    {
        w_bill_list* w = fx.openList();
        QVERIFY(w);
        QString billNo, showNo;
        QCOMPARE(w->fu_getno(billNo, showNo), 1);
        QCOMPARE(billNo, QStringLiteral("20171208001"));
        QCOMPARE(showNo, QStringLiteral("XS20171208001"));
        QVERIFY(run("INSERT INTO T_Bill (IID, BillNO, NDate) VALUES (50, '20171208007', '2017-12-08 09:00:00'),"
                    "(51, '20171207009', '2017-12-07 09:00:00')"));
        w->fu_getno(billNo, showNo);
        QCOMPARE(billNo, QStringLiteral("20171208008"));
    }

    // The copy: a new number, today's dates in the working period, the
    // source's head and lines with their prices and store, the customer's
    // arrears before it, quantities to the decimal; stock, totals and the
    // log in the same unit; the list on the copy.
    void copiesTheCurrentNote()
    {
        const QString source = seedNote();
        QVERIFY(!source.isEmpty());
        const QString stockBefore = one("SELECT SUM(Amount) FROM T_Store WHERE PID = 'P3'");
        const QString owed = one("SELECT AccMoney + Yszk FROM T_Customer WHERE CustID = 'C1'");
        QCOMPARE(Decimal::parse(owed)->toShortString(), QStringLiteral("105"));
        w_bill_list* w = openOn(source);
        QVERIFY(w);
        gv_month = 11; // a login whose working month is not today's
        QString expected, shown;
        w->fu_getno(expected, shown);
        clickCopy();
        QCOMPARE(fx.messages(), QStringList());

        const QStringList heads =
            rows("SELECT BillNO, ShowNO, NYear, NMonth, Jd, BillDate, SendDate, CustID, CustName, "
                 "Address, LinkMan, Tel, Rem, Rem1, Rem4, Ck, BillNum, BillMoney, Sales, "
                 "PreArrears, SumArrears, IsPrint, RcdMan, YsMoney, QkMoney FROM T_Bill WHERE BillNO <> ?",
                 {source});
        QCOMPARE(heads.size(), 1);
        QStringList h = heads.first().split(u'|');
        QCOMPARE(h.mid(0, 2), (QStringList{expected, shown}));
        QCOMPARE(h.mid(2, 3), (QStringList{"2017", "11", "4"}));
        QVERIFY2(h.at(5).startsWith("2017-12-08") && h.at(6).startsWith("2017-12-08"), qPrintable(heads.first()));
        QCOMPARE(h.mid(7, 9),
                 (QStringList{"C1", "甲店", "示例路9号", "王", "0000-0000003", "备注一", "一号车", "~", "产品库"}));
        QCOMPARE(Decimal::parse(h.at(16))->toShortString(), QStringLiteral("7.5"));
        QCOMPARE(Decimal::parse(h.at(17))->toShortString(), QStringLiteral("125"));
        // Sales: the customer's notes before, the copy added.
        QCOMPARE(Decimal::parse(h.at(18))->toShortString(), QStringLiteral("250"));
        QCOMPARE(Decimal::parse(h.at(19))->toShortString(), QStringLiteral("105"));
        QCOMPARE(Decimal::parse(h.at(20))->toShortString(), QStringLiteral("230"));
        QCOMPARE(h.mid(21, 2), (QStringList{"~", "~"}));
        // It owes all of it: nothing paid, discounted or carried.
        QCOMPARE(Decimal::parse(h.at(23))->toShortString(), QStringLiteral("125"));
        QCOMPARE(Decimal::parse(h.at(24))->toShortString(), QStringLiteral("125"));

        // Lines in the source's order with their prices, costs and store.
        QCOMPARE(rows("SELECT d.ProductID, d.ProductName, d.GG, d.Amount, d.Price, d.BillMoney, "
                      "d.Ck, d.CustID FROM T_BillDetail d WHERE d.BillNO = ? ORDER BY d.IID",
                      {expected})
                     .join(u'#'),
                 rows("SELECT d.ProductID, d.ProductName, d.GG, d.Amount, d.Price, d.BillMoney, "
                      "d.Ck, d.CustID FROM T_BillDetail d WHERE d.BillNO = ? ORDER BY d.IID",
                      {source})
                     .join(u'#')
                     .replace(QStringLiteral("|~|"), QStringLiteral("||")));
        QCOMPARE(one("SELECT COUNT(*) FROM T_BillDetail WHERE BillNO = ? AND GG = ''", {expected}),
                 QStringLiteral("1"));

        // The copy took its goods out of the same store and its customer owes it.
        QCOMPARE(Decimal::parse(one("SELECT SUM(Amount) FROM T_Store WHERE PID = 'P3'"))->toShortString(),
                 (*Decimal::parse(stockBefore) * Decimal(2)).toShortString());
        QCOMPARE(Decimal::parse(one("SELECT SellMoney FROM T_Customer WHERE CustID = 'C1'"))->toShortString(),
                 QStringLiteral("250"));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '复制%'"),
                 QStringList{QStringLiteral("复制生成送货单：") + expected});
        // Option 20 is not "是" in the seed: no waybill.
        QCOMPARE(one("SELECT COUNT(*) FROM T_Bill_Exp"), QStringLiteral("0"));

        // The list shows the copy on its last row.
        const int last = w->dw_bill->rowCount();
        QCOMPARE(w->dw_bill->getRow(), last);
        QCOMPARE(w->dw_bill->getItemString(last, "billno"), expected);
        QVERIFY(w->dw_bill->isSelected(last));
    }

    // The waybill of the copy by option 20, in the copy's unit: a failed
    // waybill leaves no copy at all.
    void waybill_data()
    {
        QTest::addColumn<QString>("option20");
        QTest::addColumn<bool>("written");
        QTest::newRow("是") << "是" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("是 and a blank") << "是 " << false;
    }
    void waybill()
    {
        QFETCH(QString, option20);
        QFETCH(bool, written);
        const QString source = seedNote();
        QVERIFY(deliverytest::setOption("20", option20));
        QVERIFY(deliverytest::setOption("17", "发省"));
        QVERIFY(deliverytest::setOption("18", "发市"));
        QVERIFY(deliverytest::setOption("15", "发件人"));
        // The customer's name changed since the note. The receiver's
        // telephone is the customer's (not the note's 0000-0000003), and the
        // copy's waybill carries no cash to collect.
        QVERIFY(run("UPDATE T_Customer SET CustName = '甲店新名' WHERE CustID = 'C1'"));
        w_bill_list* w = openOn(source);
        QVERIFY(w);
        clickCopy();
        QCOMPARE(fx.messages(), QStringList());
        const QString copy = one("SELECT BillNO FROM T_Bill WHERE BillNO <> ?", {source});
        QVERIFY(!copy.isEmpty());
        const QStringList exp = rows(
            "SELECT e.Start, e.Target, e.Rec_Code, e.Rec_Name, e.Rec_Unit, e.Rec_Address, "
            "e.Rec_City, e.Goods, e.Packs, e.Send_Name, e.Send_Sign, e.Send_Unit, e.Rem, "
            "e.Maker, e.IsPrint, e.Rec_Tel, CASE WHEN e.AgenFee IS NULL THEN 'none' END, "
            "CASE WHEN e.AgenFeeCn IS NULL THEN 'none' END FROM T_Bill_Exp e JOIN T_Bill b ON b.IID = e.SendBillID "
            "WHERE b.BillNO = ?",
            {copy});
        if (!written) {
            QCOMPARE(exp, QStringList());
            return;
        }
        QCOMPARE(exp,
                 QStringList{"发省发市|示例省示例市|C1|王|甲店新名|示例路9号|示例市| 钢管 角钢 扁钢|7|发件人|发件人|"
                             "测试商号|备注一|管理员|0|0000-0000001|none|none"});
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log WHERE Log LIKE '复制%'").size(), 1);
    }

    void failedWaybillLeavesNoCopy()
    {
        const QString source = seedNote();
        QVERIFY(deliverytest::setOption("20", "是"));
        // A waybill row that the copy's own collides with.
        QVERIFY(run("INSERT INTO T_Bill_Exp (IID, SendBillID, Maker) VALUES (900, 0, '管理员');"
                    "CREATE UNIQUE INDEX ux_test_maker ON T_Bill_Exp (Maker)"));
        const QString stock = one("SELECT SUM(Amount) FROM T_Store");
        const QString sell = one("SELECT SellMoney FROM T_Customer");
        w_bill_list* w = openOn(source);
        QVERIFY(w);
        clickCopy();
        QCOMPARE(fx.messages().size(), 1);
        QVERIFY2(fx.messages().first().startsWith(QStringLiteral("快递单保存没有成功！")),
                 qPrintable(fx.messages().first()));
        QCOMPARE(one("SELECT COUNT(*) FROM T_Bill"), QStringLiteral("1"));
        QCOMPARE(one("SELECT COUNT(*) FROM T_BillDetail"), QStringLiteral("3"));
        QCOMPARE(one("SELECT SUM(Amount) FROM T_Store"), stock);
        QCOMPARE(one("SELECT SellMoney FROM T_Customer"), sell);
        QCOMPARE(one("SELECT COUNT(*) FROM T_Sys_Log WHERE Log LIKE '复制%'"), QStringLiteral("0"));
    }

    // Without the all-notes right only the user's own notes are copied, as
    // the editor's copy does; the template list's menu sends it too.
    void allNotesRight_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("allNotes");
        QTest::addColumn<bool>("copied");
        QTest::newRow("another's note, no right") << "u1" << false << false;
        QTest::newRow("another's note, with right") << "u1" << true << true;
        QTest::newRow("own note") << "u2" << false << true;
    }
    void allNotesRight()
    {
        QFETCH(QString, login);
        QFETCH(bool, allNotes);
        QFETCH(bool, copied);
        const QString source = seedNote();
        QVERIFY(run("UPDATE T_Bill SET RcdMan = '乙员'"));
        QVERIFY(listtest::grant(login, "100202"));
        if (allNotes)
            QVERIFY(listtest::grant(login, "100102"));
        listtest::loginAs(login, login == u"u2" ? QStringLiteral("乙员") : QStringLiteral("甲员"));
        w_bill_list* w = fx.openList();
        QVERIFY(w);
        w->activate();
        if (w->dw_bill->rowCount() == 0) {
            // The list does not show another's notes: the note reaches the
            // command as a stale row would.
            w->dw_bill->insertRow(0);
            w->dw_bill->setItem(1, "iid", one("SELECT IID FROM T_Bill").toLongLong());
            w->dw_bill->setRow(1);
        }
        m_djsj menu;
        menu.click(QStringLiteral("m_复制"));
        QCOMPARE(fx.messages(), QStringList());
        QCOMPARE(one("SELECT COUNT(*) FROM T_Bill"), copied ? QStringLiteral("2") : QStringLiteral("1"));
    }

    void noCurrentRowCopiesNothing()
    {
        w_bill_list* w = fx.openList();
        QVERIFY(w);
        w->activate();
        QCOMPARE(w->dw_bill->rowCount(), 0);
        w->triggerEvent(QStringLiteral("ue_Copy"));
        QCOMPARE(fx.messages(), QStringList());
        QCOMPARE(one("SELECT COUNT(*) FROM T_Bill"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestWBillListCopy)
#include "test_w_bill_list_copy.moc"
