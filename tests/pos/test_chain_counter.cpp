// What a chain shop's cashier, owner and technician type at the counter of
// the chain demo, from the login and the desk, each figure read back as the
// chain's owner sees it: a cash overpayment by each road, a receipt of 5.5
// pieces and its re-print, a points redemption, the takings list's totals,
// the repair payment's number, the till on a 1024-pixel screen.

#include "business/accounts/w_bill_pay.h"
#include "business/masterdata/w_cust_select.h"
#include "business/till/w_pos_sl.h"
#include "pos/cash/daily_book.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/checkout/w_pos_re_print.h"
#include "pos/members/members.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_paylist.h"
#include "runtime/app/events.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/shell/clipped_texts.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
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

// A code scanned into the till's barcode field, Enter as the scanner sends it.
void scan(pos::w_bill_pos* till, const QString& code)
{
    till->sle_tm->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(till->sle_tm, code);
    press(till->sle_tm, Qt::Key_Return);
}

// The current line's quantity typed into the till's quantity dialog.
void quantity(pos::w_bill_pos* till, const QString& typed)
{
    inModal([typed](QWidget* m) {
        auto* q = qobject_cast<::w_pos_sl*>(m);
        QVERIFY(q);
        q->em_sl->selectAll();
        QTest::keyClicks(q->em_sl, typed);
        q->cb_ok->triggerClicked();
    });
    till->menu->click(QStringLiteral("m_修改数量"));
    settle();
}

// The checkout F5 opens over the till's sale, keys run in it; its answer.
QString checkout(pos::w_bill_pos* till, std::function<void(pos::w_pos_pay*)> keys)
{
    QString answer = QStringLiteral("not opened");
    inModal([keys, &answer](QWidget* m) {
        auto* w = qobject_cast<pos::w_pos_pay*>(m);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        answer.clear();
        keys(w);
    });
    press(till->sle_tm, Qt::Key_F5);
    return answer;
}

// The one line of a PDF's text holding text.
QString lineWith(const QString& pdf, const QString& text)
{
    for (const QString& line : tarvo::test::pdfText(pdf).split(u'\n'))
        if (line.contains(text))
            return line.simplified();
    return {};
}

} // namespace

class TestChainCounter : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    QString owner(const QString& sql, const QList<rt::Value>& params = {})
    {
        return postest::rows(demo->owner, sql, params);
    }
    // The desk's till on the shop's selling store, a salesman chosen.
    pos::w_bill_pos* openTill()
    {
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        if (!till || till->ddlb_ck->selectItem(QStringLiteral("一店门市")) <= 0)
            return nullptr;
        till->ddlb_ck->onSelectionChanged(till->ddlb_ck->selectedIndex());
        // The first salesman under the list's empty entry.
        if (till->ddlb_ywy->text().trimmed().isEmpty() && till->ddlb_ywy->totalItems() > 1)
            till->ddlb_ywy->selectItem(2);
        settle();
        return till;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries());
        QVERIFY(tmpltest::loadLibraries());
        QVERIFY(rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
    }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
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

    // A cup of 59.00 paid with 61.50 in cash: whichever road the cashier
    // takes to the save, the card holds nothing, 2.50 is change, and the
    // payment row says so.
    void overpaymentByEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Enter, then F5") << "enter";
        QTest::newRow("收款 clicked without Enter") << "click";
        QTest::newRow("Tab, then F5") << "tab";
    }
    void overpaymentByEveryRoad()
    {
        QFETCH(QString, road);
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        scan(till, QStringLiteral("2000001000038"));
        QCOMPARE(till->st_zje->text(), QStringLiteral("59"));
        QString key, shown = QStringLiteral("|2.50");
        const QString answer = checkout(till, [&](pos::w_pos_pay* w) {
            key = w->saveKey();
            QTest::keyClicks(w->em_xj, QStringLiteral("61.5"));
            if (road == u"click") {
                QTest::mouseClick(w->cb_ok, Qt::LeftButton);
                return;
            }
            press(QApplication::focusWidget(), road == u"tab" ? Qt::Key_Tab : Qt::Key_Return);
            shown = w->em_yhk->text() + u'|' + w->st_zl->text();
            QTest::keyClick(w, Qt::Key_F5);
        });
        QCOMPARE(answer, QString());
        QCOMPARE(shown, QStringLiteral("|2.50"));
        QCOMPARE(dialogs->messages().texts(), QStringList());
        QCOMPARE(owner("SELECT p.PayXj, p.Xj, p.Zl, COALESCE(p.Yhk, 0), b.PayMoney FROM T_BillOutPay p JOIN T_Bill b "
                       "ON b.BillNO = p.BillNO AND b.RegID = p.RegID WHERE b.RegID = '1' AND b.SaveKey = ?",
                       {key}),
                 QStringLiteral("61.5|59|2.5|0|59"));
        QCOMPARE(till->dw_det->rowCount(), 0);
    }

    // Four lines of 1.5, 2, 1 and 1 pieces: the receipt the checkout prints
    // and its re-print from the till's menu total 5.5 pieces, as the sale does.
    void receiptTotalsTheQuantity()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        // The cup weighed out by the quantity dialog, a white S T-shirt
        // scanned twice, a white M and a black S.
        scan(till, QStringLiteral("2000001000038"));
        quantity(till, QStringLiteral("1.5"));
        for (const char* code : {"2000002010012", "2000002010012", "2000002010029", "2000002010043"})
            scan(till, QString::fromLatin1(code));
        QStringList amounts;
        for (int r = 1; r <= till->dw_det->rowCount(); ++r)
            amounts << till->dw_det->getItem(r, QStringLiteral("amount")).toDecimal().normalized().toString();
        QCOMPARE(amounts, (QStringList{"1.5", "2", "1", "1"}));
        QTemporaryDir out;
        const QString printed = out.filePath(QStringLiteral("receipt.pdf"));
        QString key;
        {
            rt::PrintFileScope toFile(printed);
            const QString answer = checkout(till, [&](pos::w_pos_pay* w) {
                key = w->saveKey();
                w->cbx_print->setChecked(true);
                QTest::keyClick(w, Qt::Key_F5);
            });
            QCOMPARE(answer, QString());
        }
        QCOMPARE(owner("SELECT BillNum, IsPrint FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}),
                 QStringLiteral("5.5|已打印"));
        const QString shownNo = owner("SELECT ShowNO FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key});
        // "合计:5.5 404.50": the pieces, then the money.
        QString line = lineWith(printed, QStringLiteral("合计"));
        QVERIFY2(line.section(u' ', 0, 0).endsWith(QStringLiteral("5.5")), qPrintable(line));

        const QString again = out.filePath(QStringLiteral("again.pdf"));
        {
            rt::PrintFileScope toFile(again);
            inModal([&](QWidget* m) {
                auto* w = qobject_cast<pos::w_pos_re_print*>(m);
                QVERIFY(w);
                settle();
                QTest::keyClicks(w->sle_find, shownNo);
                press(w->sle_find, Qt::Key_Return);
                press(QApplication::focusWidget(), Qt::Key_Return);
                if (w->isLive())
                    rt::close(w);
            });
            till->menu->click(QStringLiteral("m_小票重打"));
            settle();
        }
        line = lineWith(again, QStringLiteral("合计"));
        QVERIFY2(line.section(u' ', 0, 0).endsWith(QStringLiteral("5.5")), qPrintable(line));
    }

    // A member's points taken for a cup: the points row of the sale names
    // the member, as the card's own rows do.
    void redemptionNamesTheMember()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0001"));
        press(till->sle_card, Qt::Key_Return);
        QCOMPARE(till->st_card->text(), QStringLiteral("V0001"));
        scan(till, QStringLiteral("2000001000038"));
        inModal([](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_jfdh*>(m);
            QVERIFY(w);
            w->sle_jf->selectAll();
            QTest::keyClicks(w->sle_jf, QStringLiteral("50"));
            w->cb_ok->triggerClicked();
        });
        till->menu->click(QStringLiteral("m_积分兑换商品"));
        settle();
        QString key;
        const QString answer = checkout(till, [&](pos::w_pos_pay* w) {
            key = w->saveKey();
            QTest::keyClick(w, Qt::Key_F5);
        });
        QCOMPARE(answer, QString());
        // The cup is paid with points: nothing is left to pay.
        QCOMPARE(dialogs->messages().texts(), QStringList{"本单金额为0，您确定要收款吗？"});
        QCOMPARE(owner("SELECT CustID, Jf FROM T_Bill WHERE RegID = '1' AND SaveKey = ?", {key}),
                 QStringLiteral("V0001|-50"));
        QCOMPARE(owner("SELECT CustID, CustName, Jf, Rem FROM T_Cust_Jf WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"),
                 QStringLiteral("V0001|张丽|-50|消费"));
    }

    // 销售单据查询's total row on screen counts the sales and sums what was
    // paid, by way; 总金额 and 抹零 have no total there. The printed list
    // sums them too.
    void takingsTotalRow()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        QMap<QString, QString> shown, printed;
        QString zje, ml, yfje, xj;
        const auto computedTexts = [](rt::DataStore& ds) {
            QMap<QString, QString> out;
            rt::DataStoreRenderSource source(ds);
            rt::RenderOptions options;
            options.screen = true;
            rt::Renderer renderer(source, options);
            for (int page = 0; page < renderer.pageCount(); ++page)
                for (const rt::PlacedObject& po : renderer.pageObjects(page))
                    if (po.object->kind == u"compute")
                        out[po.object->name().toLower()] = renderer.objectText(po);
            return out;
        };
        inModal([&](QWidget* m) {
            auto* list = qobject_cast<pos::w_pos_paylist*>(m);
            QVERIFY(list);
            rt::triggerEvent(list, QStringLiteral("ue_refresh"));
            settle();
            QVERIFY(list->dw_main->rowCount() >= 4);
            zje = list->dw_main->describe(QStringLiteral("evaluate('sum(zje for all)', 1)"));
            ml = list->dw_main->describe(QStringLiteral("evaluate('sum(ml for all)', 1)"));
            yfje = list->dw_main->describe(QStringLiteral("evaluate('sum(yfje for all)', 1)"));
            xj = list->dw_main->describe(QStringLiteral("evaluate('sum(xj for all)', 1)"));
            shown = computedTexts(list->dw_main->dataStore());
            printed = computedTexts(list->dw_print->dataStore());
            rt::close(list);
        });
        till->menu->click(QStringLiteral("m_销售单据查询"));
        settle();
        auto money = [](const QString& sum) {
            return rt::format(rt::Value(rt::Decimal::parse(sum).value_or(rt::Decimal(-1))),
                              QStringLiteral("########0.00"));
        };
        QVERIFY(rt::Decimal::parse(zje).value_or(rt::Decimal(0)).sign() > 0);
        QVERIFY(!shown.contains(QStringLiteral("s_zje")));
        QVERIFY(!shown.contains(QStringLiteral("s_ml")));
        QCOMPARE(shown.value(QStringLiteral("s_yfje")), money(yfje));
        QCOMPARE(shown.value(QStringLiteral("s_xj")), money(xj));
        QCOMPARE(printed.value(QStringLiteral("s_zje")), money(zje));
        QCOMPARE(printed.value(QStringLiteral("s_ml")).trimmed(),
                 rt::Decimal::parse(ml).value_or(rt::Decimal(0)).isZero() ? QString() : money(ml));
    }

    // The repair list's 收款 shows the number its payment is stored under:
    // the order's.
    void repairPaymentShowsTheStoredNumber()
    {
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")));
        auto* list = clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
        QVERIFY(list);
        settle();
        QVERIFY(list->dw_bill->rowCount() > 0);
        list->dw_bill->setRow(1);
        const QString order = list->dw_bill->getItemString(1, QStringLiteral("showno")).trimmed();
        QVERIFY2(order.startsWith(QStringLiteral("WX")), qPrintable(order));
        const QString iid = list->dw_bill->getItemString(1, QStringLiteral("iid")).trimmed();
        QString shown;
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<w_bill_pay*>(m);
            QVERIFY(w);
            shown = w->sle_billno->text();
            w->em_paymoney->setFocus(Qt::OtherFocusReason);
            w->em_paymoney->selectAll();
            QTest::keyClicks(w->em_paymoney, QStringLiteral("10"));
            // The handler: the first under the list's empty entry.
            if (w->ddlb_ywy->totalItems() > 1)
                w->ddlb_ywy->selectItem(2);
            w->cb_ok->triggerClicked();
            if (w->isLive())
                rt::close(w);
        });
        rt::triggerEvent(list, QStringLiteral("ue_Jz"));
        settle();
        QCOMPARE(shown, order);
        QCOMPARE(owner("SELECT p.BillNO FROM T_BillOutPay p WHERE p.RegID = '1' AND p.PayMoney = 10 AND p.BillNO = "
                       "(SELECT ShowNO FROM T_Bill_Wx WHERE RegID = '1' AND IID = ?)",
                       {iid}),
                 order);
    }

    // An expense in cash above what the drawer holds is refused, saying
    // what it holds.
    void expenseAboveTheDrawerSaysWhatItHolds()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        const pos::ShiftFigures d = pos::ShopDataService().shiftFigures(gs_userid, gs_username);
        QVERIFY(d.drawer.ok);
        till->menu->click(QStringLiteral("m_日常支出"));
        settle();
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(list);
        inModal([&](QWidget* m) {
            auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
            QVERIFY(e);
            e->ddlb_item->selectItem(QStringLiteral("水电费"));
            e->em_money->setValue(rt::Value(d.total() + rt::Decimal(1)));
            e->ddlb_paytype->selectItem(QStringLiteral("现金"));
            e->cb_ok->triggerClicked();
            if (e->isLive())
                rt::close(e);
        });
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QCOMPARE(dialogs->messages().texts(),
                 QStringList{QStringLiteral("出款金额不能大于钱柜总现金！钱柜总现金：")
                             + rt::format(rt::Value(d.total()), QStringLiteral("########0.00"))});
    }

    // The till on a 1024×768 screen: every control inside the window and
    // every caption whole, "结账（F5）" and the member's 积分 and 备注 too.
    void tillFitsA1024Screen()
    {
        pos::w_bill_pos* till = openTill();
        QVERIFY(till);
        till->sle_card->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(till->sle_card, QStringLiteral("V0001"));
        press(till->sle_card, Qt::Key_Return);
        scan(till, QStringLiteral("2000001000038"));
        till->showNormal();
        till->QWidget::resize(1024, 768);
        settle();
        QCOMPARE(till->width(), 1024);
        const int inside = till->client()->width();
        QStringList outside;
        for (QWidget* c : till->controls())
            if (c->isVisible() && c->geometry().right() >= inside)
                outside << QStringLiteral("%1 %2..%3").arg(c->objectName()).arg(c->x()).arg(c->geometry().right());
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
        for (QWidget* c :
             {static_cast<QWidget*>(till->st_jz), static_cast<QWidget*>(till->st_9), static_cast<QWidget*>(till->st_jf),
              static_cast<QWidget*>(till->st_rem), static_cast<QWidget*>(till->sle_rem)})
            QVERIFY2(c->isVisible() && c->width() > 0, qPrintable(c->objectName()));
        const QList<shelltest::Clipped> cut = shelltest::clippedCaptions(QStringLiteral("w_bill_pos"), *till);
        QVERIFY2(cut.isEmpty(), qPrintable(shelltest::clippedTable(cut)));
        QVERIFY(till->grab().save(QDir::temp().filePath(QStringLiteral("w_bill_pos_1024.png"))));
        // At the design's width and wider the strips stand as designed, but
        // for the room the total's figure takes for 9,999,999.99.
        till->QWidget::resize(1400, 768);
        settle();
        const QRect jz = till->unitsOf(till->st_jz);
        QCOMPARE(QRect(0, jz.y(), jz.width(), jz.height()), QRect(0, 2036, 626, 112));
        QVERIFY(jz.x() >= 4174);
        QVERIFY(till->unitsOf(till->st_zje).right() < jz.x());
        QCOMPARE(till->unitsOf(till->sle_rem), QRect(4018, 2368, 1367, 100));
    }

    // The till's member search and the desk's repair editor open fixed in
    // size (no border to drag), their client ending below the last control
    // by the margin above the first, not on an empty strip.
    void dialogsEndBelowTheirLastRow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("the customer picker") << "w_cust_select";
        QTest::newRow("the repair editor") << "w_bill_wx_edit";
    }
    void dialogsEndBelowTheirLastRow()
    {
        QFETCH(QString, window);
        QString shown = QStringLiteral("not opened");
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<rt::Window*>(m);
            QVERIFY(w);
            settle();
            int top = INT_MAX, bottom = 0;
            for (QWidget* c : w->client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisible()) {
                    top = std::min(top, c->y());
                    bottom = std::max(bottom, c->y() + c->height());
                }
            shown = QStringLiteral("%1 fixed: %2, below the last: %3, above the first: %4")
                        .arg(w->className())
                        .arg(w->minimumSize() == w->maximumSize())
                        .arg(w->client()->height() - bottom)
                        .arg(top);
            QVERIFY(w->grab().save(QDir::temp().filePath(window + QStringLiteral(".png"))));
            QVERIFY2(w->minimumSize() == w->maximumSize() && std::abs(w->client()->height() - bottom - top) <= 1,
                     qPrintable(shown));
            rt::close(w);
        });
        if (window == u"w_cust_select") {
            pos::w_bill_pos* till = openTill();
            QVERIFY(till);
            till->sle_card->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(till->sle_card, QStringLiteral("V000"));
            press(till->sle_card, Qt::Key_Return);
        } else {
            QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), window));
        }
        settle();
        QVERIFY2(shown.startsWith(window), qPrintable(shown));
    }
};

QTEST_MAIN(TestChainCounter)
#include "test_chain_counter.moc"
