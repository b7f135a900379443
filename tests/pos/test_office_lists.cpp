// The shops' lists the chain's office opens from its own desk (销售单据查询,
// 结账记录查询, 维修统计) over three shops whose payment, handover and
// repair numbers and moments repeat from shop to shop: 全部门店 lists every
// shop's rows, each with its shop, one shop only its own; a row's lines are
// its own shop's; the print names the shop chosen. A shop's login opens
// them from its till and repair list as before and sees its own rows.

#include "common/w_printview.h"
#include "pos/cash/cash_lists.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_tj.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_paylist.h"
#include "runtime/app/events.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/shop_column.h"

using tarvo::test::inModal;
using tarvo::test::shopsDrawn;

namespace {

// June 2025, before the demo's own sales. Shop 3 has no login: the office
// reads it all the same. Every shop's first payment, its handover and its
// repair order carry the same number, key and moment.
const char* kRows = R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('3', '', '东门店');
INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustID, CustName, RcdMan, SalesmanName, Zje, Ml,
  Yfje, Xj, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, Qtzfje, PayFlag, IsEndDay, EndDayTime, Ck) VALUES
  (900001, '1', '202506010001', '2025-06-01 10:00:00', '2025-06-01 10:00:00', '0', '零售', 'admin', '', 10, 0, 10,
   10, 0, 0, 0, 0, 0, 0, 0, 0, 1, '2025-06-01 20:00:00', '门市'),
  (900001, '2', '202506010001', '2025-06-01 11:00:00', '2025-06-01 11:00:00', '0', '零售', 'admin', '', 20, 0, 20,
   20, 0, 0, 0, 0, 0, 0, 0, 0, 1, '2025-06-01 20:00:00', '门市'),
  (900002, '2', '202506020001', '2025-06-02 11:00:00', '2025-06-02 11:00:00', '0', '零售', 'admin', '', 25, 0, 25,
   25, 0, 0, 0, 0, 0, 0, 0, 0, 1, '2025-06-02 20:00:00', '门市'),
  (900001, '3', '202506010001', '2025-06-01 12:00:00', '2025-06-01 12:00:00', '0', '零售', 'admin', '', 30, 0, 30,
   30, 0, 0, 0, 0, 0, 0, 0, 0, 1, '2025-06-01 20:00:00', '门市');
INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, ProductID, ProductName, Amount, Price, BillMoney, SortID) VALUES
  (900001, '1', '202506010001', '2025-06-01 10:00:00', 'P1', '一店的鞋', 1, 10, 10, 1),
  (900001, '2', '202506010001', '2025-06-01 11:00:00', 'P1', '二店的鞋', 2, 10, 20, 1),
  (900002, '2', '202506020001', '2025-06-02 11:00:00', 'P1', '二店的袜', 1, 25, 25, 1),
  (900001, '3', '202506010001', '2025-06-01 12:00:00', 'P1', '三店的鞋', 3, 10, 30, 1);
INSERT INTO T_UserAccount (IID, RegID, UserID, UserName, NDate, Zh, PreMoney, InMoney, OutMoney, Cash, TotalMoney,
  SubmitMoney, Balance) VALUES
  (900001, '1', 'admin', 'admin', '2025-06-01 20:00:00', '现金账户', 0, 0, 0, 10, 10, 10, 0),
  (900001, '2', 'admin', 'admin', '2025-06-01 20:00:00', '现金账户', 0, 0, 0, 20, 20, 20, 0),
  (900002, '2', 'admin', 'admin', '2025-06-02 20:00:00', '现金账户', 0, 0, 0, 25, 25, 25, 0),
  (900001, '3', 'admin', 'admin', '2025-06-01 20:00:00', '现金账户', 0, 0, 0, 30, 30, 30, 0);
INSERT INTO T_BillWxDetail (IID, RegID, BillNO, NDate, Ck, CustID, CustName, SalesmanID, RcdMan, ProductID,
  ProductName, Amount, InPrice, Price, InMoney, BillMoney, Lr, Rem) VALUES
  ('900001', '1', 'WX202506001', '2025-06-03 09:00:00', '门市', 'C1', '王先生', 'W1', '王先生', 'X1', '换屏', 1, 60,
   100, 60, 100, 40, ''),
  ('900001', '2', 'WX202506001', '2025-06-03 09:00:00', '门市', 'C1', '李女士', 'W1', '李女士', 'X1', '换屏', 2, 90,
   150, 180, 300, 120, ''),
  ('900001', '3', 'WX202506001', '2025-06-03 09:00:00', '门市', 'C1', '赵先生', 'W1', '赵先生', 'X2', '换电池', 1, 30,
   50, 30, 50, 20, '');
)SQL";

const QDate kFrom(2025, 6, 1), kTo(2025, 6, 30);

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

// Each row's columns joined by " ".
QStringList shown(rt::DataWindow* dw, const QStringList& columns)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r) {
        QStringList cells;
        for (const QString& c : columns) {
            const rt::Value v = dw->getItem(r, c);
            cells << (v.isNull()                          ? QString()
                          : v.type() == rt::Type::Decimal ? v.toDecimal().toShortString()
                                                          : v.toString().trimmed());
        }
        out << cells.join(u' ');
    }
    return out;
}

QString total(rt::DataWindow* dw, const char* column)
{
    const QString sum = dw->describe(QStringLiteral("evaluate('sum(%1 for all)', 1)").arg(QLatin1String(column)));
    const std::optional<rt::Decimal> d = rt::Decimal::parse(sum);
    return d ? d->toShortString() : sum;
}

// The box's choice made by the keys, as a user makes it.
void choose(rt::DropDownListBox* box, int index)
{
    box->setFocus();
    while (box->selectedIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
    while (box->selectedIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    settle();
}

// The text of a layout object of the preview print opens; the preview
// closed. Nothing to print opens none.
void readPreview(const QString& object, QString* text, rt::DataWindow* printed, const std::function<void()>& print)
{
    if (printed->rowCount() == 0) {
        *text = QStringLiteral("nothing to print");
        return;
    }
    inModal([object, text](QWidget* m) {
        auto* p = qobject_cast<w_printview*>(m);
        *text = p ? bizcore::report::layoutText(p->dw_print->store(), object) : QStringLiteral("no preview");
        if (p)
            p->ue_exit();
    });
    print();
}

void setPeriod(rt::DatePicker* from, rt::DatePicker* to)
{
    from->setValue(QDateTime(kFrom, QTime(0, 0)));
    to->setValue(QDateTime(kTo, QTime(0, 0)));
}

// Row 1's texts drawn under each heading "门店", heading by heading, as the
// grid lays them out: "门店=text".
QStringList underShopHeadings(rt::DataStore& ds)
{
    const rt::DataStoreRenderSource source(ds);
    const rt::Renderer r(source);
    const QList<rt::PlacedObject> placed = r.pageObjects(0);
    QStringList out;
    for (const rt::PlacedObject& h : placed) {
        if (h.object->kind != u"text" || r.objectText(h) != u"门店")
            continue;
        for (const rt::PlacedObject& o : placed)
            if (o.row == 1 && o.object->kind == u"column" && qAbs(o.rect.left() - h.rect.left()) < 1)
                out << QStringLiteral("门店=") + r.objectText(o);
    }
    return out;
}
} // namespace

class TestOfficeLists : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    QStringList labels; // the shop box's entries as the names stored make them

    bool signIn(const QString& shop)
    {
        if (!demo->folder.writeFile("System.ini", ini(shop).toUtf8()))
            return false;
        app = std::make_unique<delivo>();
        frame = start(*app);
        return frame != nullptr;
    }

    // The window opened from the office's desk (a modal list), script run in it.
    template <class W> bool fromOfficeDesk(const char* window, const std::function<void(W*)>& script)
    {
        bool ran = false;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<W*>(m);
            QVERIFY(w);
            ran = true;
            settle();
            script(w);
            if (w->isLive())
                rt::close(w);
        });
        if (!clickDesk(frame, QStringLiteral("门店查询"), QString::fromLatin1(window)))
            return false;
        settle();
        return ran;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TARVO_TEST_PG"))
            QSKIP("the office reads its shops' rows only on the tests' database server");
        QVERIFY(loadLibraries());
    }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        QVERIFY(demo->chain.onServer());
        QVERIFY2(demo->owner.executeScript(QString::fromUtf8(kRows)) == 0 && demo->owner.commit() == 0,
                 qPrintable(demo->owner.sqlErrText()));
        rt::RowSet names;
        QCOMPARE(
            demo->owner.select("SELECT RegID, ShopName FROM T_ShopLogin WHERE RegID <> '' ORDER BY RegID", {}, names),
            0);
        labels = QStringList{QStringLiteral("全部门店")};
        for (int r = 1; r <= names.rowCount(); ++r)
            labels << names.value(r, 1).toString() + u' ' + names.value(r, 2).toString().trimmed();
        QCOMPARE(labels.size(), 4);
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }

    // The office's desk: its own group of the shops' lists, and no till.
    void officeDesk()
    {
        QVERIFY(signIn(QString()));
        QCOMPARE(deskWindows(frame, QStringLiteral("门店查询")),
                 (QStringList{"pos::w_pos_paylist", "pos::w_pos_accend_rpt", "pos::w_bill_wx_tj"}));
        QCOMPARE(deskWindows(frame, QStringLiteral("门店管理")), QStringList());
    }

    // 销售单据查询: every shop's payments, each with its shop and its own
    // lines, or one shop's; the print names the choice.
    void officePayments()
    {
        QVERIFY(signIn(QString()));
        QStringList every, one, lines, boxes, everyShops, printedShops;
        QString sum, everyPrinted, onePrinted;
        bool shopColumn = false, oneShopColumn = true;
        QVERIFY(fromOfficeDesk<pos::w_pos_paylist>("pos::w_pos_paylist", [&](pos::w_pos_paylist* w) {
            QVERIFY(w->ddlb_shop->isVisibleTo(w));
            boxes = items(w->ddlb_shop);
            setPeriod(w->dp_start, w->dp_end);
            w->st_refresh->onClicked();
            every = shown(w->dw_main, {"billno", "regid", "xj"});
            everyShops = shopsDrawn(w->dw_main->dataStore());
            printedShops = shopsDrawn(w->dw_print->dataStore());
            sum = total(w->dw_main, "xj");
            shopColumn = w->dw_main->describe("regid.visible") == u"1";
            // Shop 2's first payment: its own line, not the others' of that number.
            if (w->dw_main->rowCount() >= 2)
                w->dw_main->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(2), rt::Value("billno")});
            lines = shown(w->dw_det, {"productname", "billmoney"});
            readPreview(QStringLiteral("t_shop"), &everyPrinted, w->dw_print, w->st_print->onClicked);
            choose(w->ddlb_shop, 3);
            one = shown(w->dw_main, {"billno", "regid", "xj"});
            oneShopColumn = w->dw_main->describe("regid.visible") == u"1";
            readPreview(QStringLiteral("t_shop"), &onePrinted, w->dw_print, w->st_print->onClicked);
        }));
        QCOMPARE(boxes, labels);
        QCOMPARE(every,
                 (QStringList{"202506010001 1 10", "202506010001 2 20", "202506010001 3 30", "202506020001 2 25"}));
        QCOMPARE(sum, QStringLiteral("85"));
        QVERIFY(shopColumn);
        // Each row names its shop as the box does, whole, on screen and on paper.
        const QStringList rowShops{labels.at(1), labels.at(2), labels.at(3), labels.at(2)};
        QCOMPARE(everyShops, rowShops);
        QCOMPARE(printedShops, rowShops);
        QCOMPARE(lines, QStringList{"二店的鞋 20"});
        QCOMPARE(everyPrinted, QStringLiteral("店名：全部门店"));
        QCOMPARE(one, (QStringList{"202506010001 2 20", "202506020001 2 25"}));
        QVERIFY(!oneShopColumn);
        QCOMPARE(onePrinted, QStringLiteral("店名：") + labels.at(2));
    }

    // 销售单据查询 and 结账记录查询 for 全部门店: the rows of one moment in
    // their shops' codes' order as numbers, shop 10 after shop 3, as the shop
    // box lists them.
    void officeListsInShopOrder()
    {
        QVERIFY2(demo->owner.executeScript(QStringLiteral(R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('10', '', '十号店');
INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustID, CustName, RcdMan, SalesmanName, Zje, Ml,
  Yfje, Xj, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, Qtzfje, PayFlag, IsEndDay, EndDayTime, Ck) VALUES
  (900001, '10', '202506010001', '2025-06-01 11:00:00', '2025-06-01 11:00:00', '0', '零售', 'admin', '', 40, 0, 40,
   40, 0, 0, 0, 0, 0, 0, 0, 0, 1, '2025-06-01 20:00:00', '门市');
INSERT INTO T_UserAccount (IID, RegID, UserID, UserName, NDate, Zh, PreMoney, InMoney, OutMoney, Cash, TotalMoney,
  SubmitMoney, Balance) VALUES
  (900001, '10', 'admin', 'admin', '2025-06-01 20:00:00', '现金账户', 0, 0, 0, 40, 40, 40, 0);
)SQL")) == 0 && demo->owner.commit() == 0,
                 qPrintable(demo->owner.sqlErrText()));
        QVERIFY(signIn(QString()));
        QStringList payments, handovers;
        QVERIFY(fromOfficeDesk<pos::w_pos_paylist>("pos::w_pos_paylist", [&](pos::w_pos_paylist* w) {
            setPeriod(w->dp_start, w->dp_end);
            w->st_refresh->onClicked();
            payments = shown(w->dw_main, {"regid", "xj"});
        }));
        QVERIFY(fromOfficeDesk<pos::w_pos_accend_rpt>("pos::w_pos_accend_rpt", [&](pos::w_pos_accend_rpt* w) {
            setPeriod(w->dp_start, w->dp_end);
            w->st_refresh->onClicked();
            handovers = shown(w->dw_main, {"regid", "cash"});
        }));
        QCOMPARE(payments, (QStringList{"1 10", "2 20", "10 40", "3 30", "2 25"}));
        QCOMPARE(handovers, (QStringList{"2 25", "1 10", "2 20", "3 30", "10 40"}));
    }

    // 结账记录查询: every shop's handovers, those of one moment apart by
    // shop, each closing its own shop's takings; or one shop's, the takings
    // of the shop no longer chosen gone with their date, summary and name.
    void officeHandovers()
    {
        QVERIFY(signIn(QString()));
        QStringList every, one, takings, boxes, left, everyShops;
        QString printed;
        QVERIFY(fromOfficeDesk<pos::w_pos_accend_rpt>("pos::w_pos_accend_rpt", [&](pos::w_pos_accend_rpt* w) {
            boxes = items(w->ddlb_shop);
            setPeriod(w->dp_start, w->dp_end);
            w->st_refresh->onClicked();
            every = shown(w->dw_main, {"regid", "cash"});
            everyShops = shopsDrawn(w->dw_main->dataStore());
            // Shop 3's handover of 1 June, closed at the moment shops 1 and 2 closed theirs.
            if (w->dw_main->rowCount() >= 4)
                w->dw_main->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(4), rt::Value("cash")});
            takings = shown(w->dw_det, {"billno", "xj"});
            readPreview(QStringLiteral("t_shop"), &printed, w->dw_det, w->st_print->onClicked);
            choose(w->ddlb_shop, 3);
            one = shown(w->dw_main, {"regid", "cash"});
            rt::DataStore& pane = w->dw_det->dataStore();
            left = QStringList{QString::number(pane.rowCount()),
                               bizcore::report::layoutText(pane, QStringLiteral("t_date")),
                               bizcore::report::layoutText(pane, QStringLiteral("t_rem")),
                               pane.describe(QStringLiteral("t_shop.visible"))};
        }));
        QCOMPARE(boxes, labels);
        QCOMPARE(every, (QStringList{"2 25", "1 10", "2 20", "3 30"}));
        QCOMPARE(everyShops, (QStringList{labels.at(2), labels.at(1), labels.at(2), labels.at(3)}));
        QCOMPARE(left, (QStringList{"0", "", "", "0"}));
        QCOMPARE(takings, QStringList{"202506010001 30"});
        QCOMPARE(printed, QStringLiteral("店名：") + labels.at(3));
        QCOMPARE(one, (QStringList{"2 25", "2 20"}));
    }

    // 维修统计: every shop's lines with their shop, totalled over the chain,
    // or one shop's; the print's line names the shop chosen.
    void officeRepairStatistics()
    {
        QVERIFY(signIn(QString()));
        QStringList every, one, everyShops, headed, oneHeaded;
        QString amount, money, profit, printed;
        QVERIFY(fromOfficeDesk<pos::w_bill_wx_tj>("pos::w_bill_wx_tj", [&](pos::w_bill_wx_tj* w) {
            QVERIFY(w->ddlb_shop->isVisibleTo(w));
            setPeriod(w->dp_start, w->dp_end);
            w->cb_ok->click();
            every = shown(w->dw_rpt, {"regid", "billno", "billmoney"});
            everyShops = shopsDrawn(w->dw_rpt->dataStore());
            headed = underShopHeadings(w->dw_rpt->dataStore());
            amount = total(w->dw_rpt, "amount");
            money = total(w->dw_rpt, "billmoney");
            profit = total(w->dw_rpt, "lr");
            choose(w->ddlb_shop, 4);
            one = shown(w->dw_rpt, {"regid", "billno", "billmoney"});
            oneHeaded = underShopHeadings(w->dw_rpt->dataStore());
            readPreview(QStringLiteral("t_title2"), &printed, w->dw_rpt, [w] { w->cb_print->click(); });
        }));
        QCOMPARE(every, (QStringList{"1 WX202506001 100", "2 WX202506001 300", "3 WX202506001 50"}));
        // Every shop's lines: the one 门店 column names the shop by code and
        // name, where a shop's own list shows its store.
        QCOMPARE(everyShops, labels.mid(1));
        QCOMPARE(headed, QStringList{QStringLiteral("门店=") + labels.at(1)});
        QCOMPARE(oneHeaded, QStringList{QStringLiteral("门店=门市")});
        QCOMPARE(amount + u' ' + money + u' ' + profit, QStringLiteral("4 450 180"));
        QCOMPARE(one, QStringList{"3 WX202506001 50"});
        QVERIFY2(printed.endsWith(QStringLiteral("  店名：") + labels.at(3)), qPrintable(printed));
    }

    // A shop's login opens them from its till and its repair list, with no
    // choice of shops, and reads its own rows alone; its print names it as
    // before.
    void shopSeesItsOwn()
    {
        QVERIFY(signIn(QStringLiteral("1")));
        QCOMPARE(deskWindows(frame, QStringLiteral("门店查询")), QStringList());
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QStringList payments, handovers, repairs;
        bool box = true;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_paylist*>(m);
            QVERIFY(w);
            box = w->ddlb_shop->isVisibleTo(w);
            setPeriod(w->dp_start, w->dp_end);
            w->st_refresh->onClicked();
            payments = shown(w->dw_main, {"billno", "xj"});
            rt::close(w);
        });
        till->menu->click(QStringLiteral("m_销售单据查询"));
        settle();
        QVERIFY(!box);
        QCOMPARE(payments, QStringList{"202506010001 10"});
        box = true;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_accend_rpt*>(m);
            QVERIFY(w);
            box = w->ddlb_shop->isVisibleTo(w);
            setPeriod(w->dp_start, w->dp_end);
            w->st_refresh->onClicked();
            handovers = shown(w->dw_main, {"ndate", "cash"});
            rt::close(w);
        });
        till->menu->click(QStringLiteral("m_结账记录查询"));
        settle();
        QVERIFY(!box);
        QCOMPARE(handovers.size(), 1);
        QVERIFY2(handovers.first().endsWith(QStringLiteral(" 10")), qPrintable(handovers.join(u',')));
        rt::close(till);
        settle();

        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        QString printed;
        box = true;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_bill_wx_tj*>(m);
            QVERIFY(w);
            box = w->ddlb_shop->isVisibleTo(w);
            setPeriod(w->dp_start, w->dp_end);
            w->cb_ok->click();
            repairs = shown(w->dw_rpt, {"billno", "billmoney"});
            readPreview(QStringLiteral("t_title2"), &printed, w->dw_rpt, [w] { w->cb_print->click(); });
            rt::close(w);
        });
        rt::triggerEvent(list, QStringLiteral("ue_wxtj"));
        settle();
        QVERIFY(!box);
        QCOMPARE(repairs, QStringList{"WX202506001 100"});
        QVERIFY2(printed.endsWith(QStringLiteral("  店名：") + gv_reguser), qPrintable(printed));
    }
};

QTEST_MAIN(TestOfficeLists)
#include "test_office_lists.moc"
