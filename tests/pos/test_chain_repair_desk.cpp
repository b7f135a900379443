// The repair desk as shop 1's staff meet it on the chain's demo, from the
// login and the desk: the printed order's figures, the delete question of
// the highlighted order, the item picker, the progress list, the
// processing window's Enter walk, and the repair editor's customer search,
// lines and production-order print.

#include "business/stock/recalcset.h"
#include "business/till/till_settings.h"
#include "common/paged_picker.h"
#include "frame/w_sendmsg.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/repair/w_bill_wx_select.h"
#include "pos/repair/w_bill_wx_status.h"
#include "pos/repair/w_bill_wx_wxgl.h"
#include "runtime/app/message.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/modal_closer.h"

#include <QAbstractItemView>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QtTest>

using postest::ChainClient;
using postest::rows;
using rt::Value;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The named control that holds the focus (a date picker's or a list's
// inner editor counts as the control).
QString focused()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return {};
}

// What the print grid's first page shows, by object name.
QHash<QString, QString> printedPage(rt::DataStore& grid)
{
    QHash<QString, QString> out;
    rt::DataStoreRenderSource source(grid);
    rt::RenderOptions options;
    const rt::Renderer renderer(source, options);
    if (renderer.pageCount() < 1)
        return out;
    for (const rt::PlacedObject& po : renderer.pageObjects(0))
        if (!out.contains(po.object->name()))
            out.insert(po.object->name(), renderer.objectText(po).trimmed());
    return out;
}

// The repair order layout as databases were seeded before the print showed
// the total and what was paid.
QString layoutSeededBefore()
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/pos/repair_print_seeded_before.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestChainRepairDesk : public QObject {
    Q_OBJECT
    ChainClient shop;
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;

    // Shop 1's figures, as the chain's owner reads them.
    QString sql(const QString& query, const QList<Value>& params = {}) { return rows(shop.demo->owner, query, params); }
    bool ownerRuns(const QString& statement, const QList<Value>& params = {})
    {
        return postest::run(shop.demo->owner, statement, params) && shop.demo->owner.commit() == 0;
    }
    // The client started as shop 1's admin, its desk's repair list open.
    pos::w_bill_wx_list* list()
    {
        app = std::make_unique<delivo>();
        frame = shop.start(*app);
        if (!frame || !ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_list")))
            return nullptr;
        return clienttest::openWindow<pos::w_bill_wx_list>("w_bill_wx_list");
    }
    static int rowOf(pos::w_bill_wx_list* w, const QString& shown)
    {
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItemString(r, QStringLiteral("showno")).trimmed() == shown)
                return r;
        return 0;
    }
    // The desk's 维修登记 runs script in the editor it opens.
    bool editor(const std::function<void(pos::w_bill_wx_edit*)>& script)
    {
        app = std::make_unique<delivo>();
        frame = shop.start(*app);
        if (!frame)
            return false;
        bool opened = false;
        clienttest::whenModal([&] {
            settle();
            auto* w = clienttest::openWindow<pos::w_bill_wx_edit>(QStringLiteral("w_bill_wx_edit"));
            if (!w)
                return;
            opened = true;
            settle();
            script(w);
            if (w->isLive()) {
                w->markUnchanged();
                rt::close(w);
            }
        });
        return ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_wx_edit")) && opened;
    }
    // The list's print of that order; the preview it opens is closed.
    QHash<QString, QString> print(pos::w_bill_wx_list* w, const QString& shown)
    {
        const int row = rowOf(w, shown);
        if (row < 1)
            return {};
        w->dw_bill->setRow(row);
        QStringList previews;
        tarvo::test::closeNextModal(&previews);
        w->ue_print();
        settle();
        return printedPage(w->dw_print->dataStore());
    }

private slots:
    void initTestCase() { QVERIFY(ChainClient::loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(shop.setUp(&why), qPrintable(why));
    }
    void cleanup()
    {
        shop.tearDown();
        frame = nullptr;
        app.reset();
    }

    // Every order of the shop prints its total and what was paid, whether
    // the intake took an advance or the editor the whole amount.
    void printShowsTotalAndPaid()
    {
        const QString orders = sql("SELECT ShowNO, BillMoney, COALESCE(YfMoney, 0) + COALESCE(PayMoney, 0) FROM "
                                   "T_Bill_Wx WHERE RegID = '1' ORDER BY ShowNO");
        QVERIFY(orders.contains(u'\n'));
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        int paid = 0;
        for (const QString& order : orders.split(u'\n')) {
            const QStringList f = order.split(u'|');
            const QHash<QString, QString> page = print(w, f.at(0));
            QVERIFY2(!page.isEmpty(), qPrintable(f.at(0)));
            const auto money = [](const QString& v) { return QString::number(v.toDouble(), 'f', 2); };
            QCOMPARE(page.value("t_8") + page.value("t_bill_wx_billmoney"), QStringLiteral("合计：") + money(f.at(1)));
            QCOMPARE(page.value("t_10") + page.value("c_paid"), QStringLiteral("已付：") + money(f.at(2)));
            paid += f.at(2).toDouble() > 0;
        }
        // The demo's advance at the intake and its payments at the editor.
        QVERIFY(paid >= 2);
    }

    // A shop's template as an older database was seeded takes the layout
    // that prints the figures when the list prints; one the shop designed
    // stays, and another shop's is not touched.
    void seededTemplateUpgraded_data()
    {
        QTest::addColumn<bool>("designed");
        QTest::newRow("as seeded") << false;
        QTest::newRow("designed by the shop") << true;
    }
    void seededTemplateUpgraded()
    {
        QFETCH(bool, designed);
        QString before = layoutSeededBefore();
        QVERIFY(before.startsWith(QLatin1String("release 1;")));
        const QString theirs = before;
        if (designed)
            before.replace(QStringLiteral("text=\"进度：\""), QStringLiteral("text=\"状态：\""));
        QVERIFY(ownerRuns("UPDATE T_Bill_Style SET DwSyntax = ? WHERE RegID = '1' AND ReportDw = '维修单'", {before}));
        QVERIFY(ownerRuns("UPDATE T_Bill_Style SET DwSyntax = ? WHERE RegID = '2' AND ReportDw = '维修单'", {theirs}));
        const QString shown =
            sql("SELECT ShowNO FROM T_Bill_Wx WHERE RegID = '1' AND YfMoney > 0 ORDER BY ShowNO").section(u'\n', 0, 0);
        QVERIFY(!shown.isEmpty());
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        const QHash<QString, QString> page = print(w, shown);
        QVERIFY(!page.isEmpty());
        std::optional<QString> current = rt::LayoutRegistry::instance().find(QStringLiteral("dw_bill_wx_print"));
        QVERIFY(current);
        while (current->endsWith(u'\n'))
            current->chop(1);
        const QString stored = sql("SELECT DwSyntax FROM T_Bill_Style WHERE RegID = '1' AND ReportDw = '维修单'");
        QCOMPARE(stored == *current, !designed);
        QCOMPARE(stored == before, designed);
        QCOMPARE(page.contains(QStringLiteral("c_paid")), !designed);
        // A new database's template is the same text.
        QCOMPARE(sql("SELECT COUNT(*) FROM T_Bill_Style WHERE RegID = '' AND ReportDw = '维修单' AND DwSyntax = ?",
                     {*current}),
                 QStringLiteral("1"));
        QCOMPARE(sql("SELECT DwSyntax FROM T_Bill_Style WHERE RegID = '2' AND ReportDw = '维修单'"), theirs);
    }

    // With no order ticked, 删除 asks about the highlighted one by its
    // number, naming what it received, and takes that order alone.
    void deleteNamesTheHighlightedOrder_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::newRow("an advance taken") << true;
        QTest::newRow("nothing taken") << false;
    }
    void deleteNamesTheHighlightedOrder()
    {
        QFETCH(bool, paid);
        const QString order =
            sql(QStringLiteral("SELECT w.ShowNO, w.IID, (SELECT SUM(p.PayMoney) FROM T_BillOutPay p WHERE p.RegID = "
                               "w.RegID AND p.BillNO = w.ShowNO) FROM T_Bill_Wx w WHERE w.RegID = '1' AND %1 "
                               "ORDER BY w.ShowNO")
                    .arg(paid ? QStringLiteral("EXISTS (SELECT 1 FROM T_BillOutPay p WHERE p.RegID = w.RegID AND "
                                               "p.BillNO = w.ShowNO AND p.PayMoney <> 0)")
                              : QStringLiteral("NOT EXISTS (SELECT 1 FROM T_BillOutPay p WHERE p.RegID = w.RegID "
                                               "AND p.BillNO = w.ShowNO)")))
                .section(u'\n', 0, 0);
        const QStringList f = order.split(u'|');
        QCOMPARE(f.size(), 3);
        const QString others = sql("SELECT IID FROM T_Bill_Wx WHERE RegID = '1' AND IID <> ? ORDER BY IID", {f.at(1)});
        const QString customer = sql("SELECT CustID FROM T_Bill_Wx WHERE IID = ?", {f.at(1)});
        const QString totals =
            QStringLiteral("SELECT SellNum, SellMoney, PayMoney, AccMoney FROM T_Customer WHERE RegID = '1' AND "
                           "CustID = ?");
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        // Another order before it in the list is not taken.
        const int row = rowOf(w, f.at(0));
        QVERIFY(row > 0);
        w->dw_bill->setRow(row);
        const QString question = paid ? QStringLiteral("维修单 %1 已收款 %2 元，删除后收款记录一并删除，确定要删除吗？")
                                            .arg(f.at(0), QString::number(f.at(2).toDouble(), 'f', 2))
                                      : QStringLiteral("您确定要删除当前维修单 %1 吗？").arg(f.at(0));
        shop.dialogs->messages().answer(2);
        w->ue_del();
        QCOMPARE(shop.dialogs->messages().texts(), QStringList{question});
        QCOMPARE(sql("SELECT COUNT(*) FROM T_Bill_Wx WHERE IID = ?", {f.at(1)}), QStringLiteral("1"));
        shop.dialogs->messages().answer(1);
        w->dw_bill->setRow(rowOf(w, f.at(0)));
        w->ue_del();
        QCOMPARE(shop.dialogs->messages().texts().value(1), question);
        QCOMPARE(sql("SELECT COUNT(*) FROM T_Bill_Wx WHERE IID = ?", {f.at(1)}), QStringLiteral("0"));
        QCOMPARE(sql("SELECT IID FROM T_Bill_Wx WHERE RegID = '1' ORDER BY IID"), others);
        // The customer's totals no longer count the payments that went with
        // it: as a recount of the customer from every stored row gives them.
        const QString stored = sql(totals, {customer});
        QVERIFY(!stored.isEmpty());
        bizcore::RecalcSet recount;
        recount.addCustomer(Value(customer));
        QVERIFY(recount.run());
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(sql(totals, {customer}), stored);
    }

    // The intake's 故障描述 caption opens the item picker, one scrolling list
    // of the shop's items; a picker left without 确定 keeps what was typed,
    // 确定 replaces it, an empty choice too.
    void pickerKeepsTypedText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("left"); // "typed", "ticked" or ""
        QTest::newRow("取消") << "cancel" << true << "typed";
        QTest::newRow("close box") << "close" << true << "typed";
        QTest::newRow("Esc") << "esc" << true << "typed";
        QTest::newRow("确定 with a tick") << "ok" << true << "ticked";
        QTest::newRow("确定 with none") << "ok" << false << "";
    }
    void pickerKeepsTypedText()
    {
        QFETCH(QString, how);
        QFETCH(bool, tick);
        const QString items = sql("SELECT COUNT(*) FROM T_Sys_Dict WHERE RegID = '1' AND DictName = '故障描述' AND "
                                  "Name <> ''");
        QVERIFY(items.toInt() > 0);
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        const QString typed = QStringLiteral("屏幕边缘有划痕");
        QString after, ticked, listed;
        clienttest::whenModal([&] {
            auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>("w_bill_wx_reg");
            QVERIFY(reg);
            reg->mle_rem3->setFocus(Qt::OtherFocusReason);
            for (const QChar c : typed) {
                QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(reg->mle_rem3, &down);
            }
            clienttest::whenModal([&] {
                auto* p = clienttest::openWindow<pos::w_bill_wx_select>("w_bill_wx_select");
                QVERIFY(p);
                listed = QString::number(p->dw_list->rowCount());
                if (tick) {
                    p->dw_list->setItem(1, QStringLiteral("checkit"), 1);
                    ticked = p->dw_list->getItemString(1, QStringLiteral("dictname"));
                }
                if (how == QLatin1String("cancel"))
                    p->cb_cancel->click();
                else if (how == QLatin1String("ok"))
                    p->cb_ok->click();
                else if (how == QLatin1String("esc"))
                    QTest::keyClick(p->dw_list, Qt::Key_Escape);
                else
                    p->QWidget::close();
                settle();
            });
            reg->rem3_t->onClicked();
            after = reg->mle_rem3->toPlainText();
            rt::close(reg);
        });
        rt::triggerEvent(w, QStringLiteral("ue_new"));
        settle();
        QCOMPARE(listed, items);
        QFETCH(QString, left);
        QCOMPARE(after, left == QLatin1String("typed") ? typed : left == QLatin1String("ticked") ? ticked : QString());
    }

    // The progress list shows its states sorted.
    void progressStatesSorted()
    {
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        w->dw_bill->setRow(1);
        QStringList shown;
        clienttest::whenModal([&] {
            auto* d = clienttest::openWindow<pos::w_bill_wx_status>("w_bill_wx_status");
            QVERIFY(d);
            for (int i = 1; i <= d->ddplb_status->totalItems(); ++i)
                shown << d->ddplb_status->text(i);
            d->cb_cancel->click();
        });
        w->ue_status();
        QCOMPARE(shown,
                 (QStringList{"等待维修", "送厂返回", "送厂维修", "通知领机", "维修完成", "已领机", "正在维修"}));
    }

    // 短信通知 hands the message window the order's telephone and the text
    // naming the shop's address and telephone; an order without a telephone
    // is told so and opens nothing.
    void repairedPhoneMessage_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("a telephone") << true;
        QTest::newRow("none") << false;
    }
    void repairedPhoneMessage()
    {
        QFETCH(bool, phone);
        const QString order = sql("SELECT ShowNO, Tel FROM T_Bill_Wx WHERE RegID = '1' AND Tel <> '' ORDER BY ShowNO")
                                  .section(u'\n', 0, 0);
        const QString shown = order.section(u'|', 0, 0), tel = order.section(u'|', 1);
        QVERIFY(!tel.isEmpty());
        if (!phone)
            QVERIFY(ownerRuns("UPDATE T_Bill_Wx SET Tel = '' WHERE RegID = '1' AND ShowNO = ?", {shown}));
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        w->dw_bill->setRow(rowOf(w, shown));
        QString receiver, text;
        bool opened = false;
        clienttest::whenModal([&] {
            if (auto* m = qobject_cast<w_sendmsg*>(QApplication::activeModalWidget())) {
                opened = true;
                receiver = m->mle_no->toPlainText();
                text = m->mle_text->toPlainText();
                rt::close(m);
            }
        });
        rt::triggerEvent(w, QStringLiteral("ue_Msg"));
        settle();
        QCOMPARE(opened, phone);
        if (phone) {
            QCOMPARE(receiver, tel);
            QCOMPARE(text,
                     QStringLiteral("您好，您的手机已经维修好，请您带上维修单到")
                         + bizcore::f_poskey(QStringLiteral("Rem1")) + QStringLiteral("领取，联系电话：")
                         + bizcore::f_poskey(QStringLiteral("Rem2")));
        } else {
            QCOMPARE(shop.dialogs->messages().texts(), QStringList{"客户没有留手机号，不能发送短信！"});
        }
    }

    // Enter walks the processing window's header field by field, past the
    // contact and telephone, and stops in the last field.
    void processingEnterWalk()
    {
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        w->dw_bill->setRow(1);
        QStringList walk, side, stays;
        clienttest::whenModal([&] {
            settle();
            auto* p = clienttest::openWindow<pos::w_bill_wx_wxgl>("w_bill_wx_wxgl");
            QVERIFY(p);
            auto enterFrom = [](QWidget* field) {
                field->setFocus(Qt::OtherFocusReason);
                settle();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                settle();
                return focused();
            };
            p->sle_custname->setFocus(Qt::OtherFocusReason);
            settle();
            walk << focused();
            for (int i = 0; i < 24; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                settle();
                walk << focused();
            }
            side << enterFrom(p->sle_linkman) << enterFrom(p->sle_tel);
            stays << enterFrom(p->sle_cust);
            p->markUnchanged();
            rt::close(p);
        });
        w->ue_edit();
        settle();
        QCOMPARE(walk, (QStringList{"sle_custname", "sle_address", "sle_rem1",  "sle_orderno", "sle_rem8",
                                    "sle_config",   "sle_rem5",    "dp_date",   "sle_rem12",   "sle_rem7",
                                    "sle_rem9",     "sle_rem6",    "sle_rem3",  "sle_rem2",    "sle_yfmoney",
                                    "sle_rcdman",   "sle_rem",     "sle_rem11", "sle_rem10",   "ddlb_ywy",
                                    "sle_rem4",     "ddplb_scwx",  "sle_jxdw",  "sle_rem14",   "sle_rem14"}));
        QCOMPARE(side, (QStringList{"sle_tel", "sle_address"}));
        QCOMPARE(stays, QStringList{"sle_cust"});
    }

    // 单据设计 on a shop without its own "维修单" makes the shop one over the
    // repair order's print, of the kind the list prints by.
    void designMakesTheShopsRepairTemplate()
    {
        QVERIFY(rt::loadLibrary(QStringLiteral("repdesign"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
        QVERIFY(ownerRuns("DELETE FROM T_Bill_Style WHERE RegID = '1' AND ReportDw = '维修单'"));
        const QString shop2 =
            sql("SELECT IID, BillType, BaseDw FROM T_Bill_Style WHERE RegID = '2' AND ReportDw = '维修单'");
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        w->ue_sj();
        settle();
        auto* designer = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_edit")));
        QVERIFY(designer);
        QCOMPARE(sql("SELECT BillType, BaseDw FROM T_Bill_Style WHERE RegID = '1' AND ReportDw = '维修单'"),
                 QStringLiteral("维修单|dw_bill_wx_print"));
        QCOMPARE(sql("SELECT IID, BillType, BaseDw FROM T_Bill_Style WHERE RegID = '2' AND ReportDw = '维修单'"),
                 shop2);
        rt::close(designer);
    }

    // The fault description, entered by Enter from the field before it,
    // selects its first 100 characters: the first key replaces those and
    // keeps the rest.
    void faultDescriptionSelectsItsFirstHundred()
    {
        pos::w_bill_wx_list* w = list();
        QVERIFY(w);
        w->dw_bill->setRow(1);
        const QString text = QString(100, u'坏') + QStringLiteral("外加二十个字以内的说明");
        QString selected, typed;
        clienttest::whenModal([&] {
            settle();
            auto* p = clienttest::openWindow<pos::w_bill_wx_wxgl>("w_bill_wx_wxgl");
            QVERIFY(p);
            p->sle_rem3->setText(text);
            p->sle_rem6->setFocus(Qt::OtherFocusReason);
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
            selected = focused() + u'|' + p->sle_rem3->selectedText();
            QTest::keyClicks(p->sle_rem3, QStringLiteral("x"));
            typed = p->sle_rem3->text();
            p->markUnchanged();
            rt::close(p);
        });
        w->ue_edit();
        settle();
        QCOMPARE(selected, QStringLiteral("sle_rem3|") + text.left(100));
        QCOMPARE(typed, QStringLiteral("x") + text.mid(100));
    }

    // The editor's search button fills the header from the customer picked,
    // as the shop holds it; a picker closed without a pick changes nothing.
    void editorCustomerSearch_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("picked") << true;
        QTest::newRow("closed") << false;
    }
    void editorCustomerSearch()
    {
        QFETCH(bool, pick);
        const QString stored = sql("SELECT CustID, CustName, COALESCE(Address, ''), COALESCE(Tel, ''), "
                                   "COALESCE(LinkMan, '') FROM T_Customer WHERE RegID = '1' "
                                   "AND CustID = 'V0002'");
        QVERIFY(!stored.isEmpty());
        QString shown, focus;
        QVERIFY(editor([&](pos::w_bill_wx_edit* w) {
            clienttest::whenModal([&] {
                settle();
                auto* p = qobject_cast<brix::PagedPicker*>(QApplication::activeModalWidget());
                QVERIFY(p);
                int row = 0;
                for (int r = 1; r <= p->dw_select->rowCount(); ++r)
                    if (p->dw_select->getItemString(r, QStringLiteral("custid")).trimmed() == u"V0002")
                        row = r;
                if (pick && row > 0)
                    p->dw_select_doubleclicked(row);
                if (p->isLive())
                    p->QWidget::close();
            });
            w->pb_search->click();
            settle();
            shown = QStringList{w->sle_cust->text(), w->sle_custname->text(), w->sle_address->text(),
                                w->sle_tel->text(), w->sle_linkman->text()}
                        .join(u'|');
            focus = focused();
        }));
        QCOMPARE(shown, pick ? stored : QStringLiteral("||||"));
        QCOMPARE(focus, QStringLiteral("sle_custname"));
    }

    // Enter in the remark of the editor's last line appends a line numbered
    // by its place.
    void lastRemarkAppendsANumberedLine()
    {
        QString got;
        QVERIFY(editor([&](pos::w_bill_wx_edit* w) {
            const int last = w->dw_det->rowCount();
            w->dw_det->setFocus();
            w->dw_det->setRow(last);
            w->dw_det->setColumn(QStringLiteral("rem"));
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
            got = QString::number(w->dw_det->rowCount() - last) + u'|'
                + w->dw_det->getItemString(last + 1, QStringLiteral("sortid")) + u'|' + QString::number(last + 1);
        }));
        QCOMPARE(got.section(u'|', 0, 0), QStringLiteral("1"));
        QCOMPARE(got.section(u'|', 1, 1), got.section(u'|', 2, 2));
    }

    // A refused save leaves the editor a line to type into when it took
    // them all away: a code and Enter fill it, as on a new order.
    void refusalLeavesALineToTypeInto_data()
    {
        QTest::addColumn<QString>("name"); // the customer's name typed
        QTest::addColumn<QString>("message");
        QTest::newRow("no line") << "路人"
                                 << "产品数据不允许为空！";
        QTest::newRow("no customer name") << ""
                                          << "客户名称不能为空！";
    }
    void refusalLeavesALineToTypeInto()
    {
        QFETCH(QString, name);
        const QString product = sql("SELECT DISTINCT ProductName FROM T_Product WHERE ProductID = '1003'");
        QVERIFY(!product.isEmpty());
        const QString orders = sql("SELECT COUNT(*) FROM T_Bill_Wx");
        QString after, filled;
        QVERIFY(editor([&](pos::w_bill_wx_edit* w) {
            w->sle_custname->setFocus(Qt::OtherFocusReason);
            settle();
            w->sle_custname->selectAll();
            QTest::keyClick(w->sle_custname, Qt::Key_Delete);
            for (const QChar c : name) {
                QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w->sle_custname, &down);
            }
            w->cb_1->click();
            settle();
            after = QString::number(w->dw_det->rowCount()) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("productid")) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("productname"));
            const QRect cell = w->dw_det->objectRect(QStringLiteral("productid"), 1);
            QVERIFY(!cell.isEmpty());
            QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, cell.center());
            settle();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1003"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
            filled = w->dw_det->getItemString(1, QStringLiteral("productid")) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("productname"));
        }));
        QFETCH(QString, message);
        QCOMPARE(shop.dialogs->messages().texts(), QStringList{message});
        QCOMPARE(after, QStringLiteral("1||"));
        QCOMPARE(filled, QStringLiteral("1003|") + product);
        QCOMPARE(sql("SELECT COUNT(*) FROM T_Bill_Wx"), orders);
    }

    // A line's find picture in the editor offers every product of the store
    // whatever code the line holds; a pick left without a choice keeps the
    // line.
    void editorFindPicture()
    {
        const QString code = sql("SELECT MIN(PID) FROM T_Store WHERE RegID = '1' AND Ck = '一店门市'");
        QVERIFY(!code.isEmpty());
        QStringList seen;
        QVERIFY(editor([&](pos::w_bill_wx_edit* w) {
            w->dw_det->setItem(1, QStringLiteral("productid"), code);
            w->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral("留着的名称"));
            QStringList pickers;
            tarvo::test::inModal([&](QWidget* picker) {
                if (auto* p = qobject_cast<rt::Window*>(picker))
                    pickers << p->className();
                seen << QString::number(w->ii_isfind);
                picker->close();
            });
            const QRect find = w->dw_det->objectRect(QStringLiteral("c_find"), 1);
            QVERIFY(!find.isEmpty());
            QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, find.center());
            settle();
            seen << pickers.join(u',') << QString::number(w->ii_isfind)
                 << w->dw_det->getItemString(1, QStringLiteral("productid"))
                 << w->dw_det->getItemString(1, QStringLiteral("productname"));
        }));
        QCOMPARE(seen, (QStringList{"1", "w_product_find_kc", "0", code, "留着的名称"}));
    }

    // The editor's pay ways show their names, the code kept behind each out
    // of sight, and a line's price shows its cents beside its cost.
    void payWaysAndPricesAsShown()
    {
        QStringList ways, prices;
        QVERIFY(editor([&](pos::w_bill_wx_edit* w) {
            rt::DropDownListBox* box = w->ddlb_paytype;
            box->showPopup();
            settle();
            QAbstractItemView* view = box->view();
            for (int i = 0; i < box->count(); ++i) {
                // The entry as drawn in the open list, and drawn as its name
                // alone: the same picture when only the name shows, whole.
                const QString item = box->itemText(i);
                const QString name = item.section(u' ', 0, 0);
                const QRect place = view->visualRect(view->model()->index(i, 0));
                const QImage seen = view->viewport()->grab(place).toImage();
                box->setItemText(i, name);
                settle();
                const QImage alone = view->viewport()->grab(place).toImage();
                box->setItemText(i, item);
                ways << name + u'|' + (seen == alone ? QStringLiteral("name") : QStringLiteral("more than the name"));
            }
            box->hidePopup();
            w->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral("清洁保养费"));
            w->dw_det->setItem(1, QStringLiteral("amount"), Value(qint64(1)));
            w->dw_det->setItem(1, QStringLiteral("inprice"), Value(rt::Decimal(30)));
            w->dw_det->setItem(1, QStringLiteral("price"), Value(rt::Decimal(25)));
            rt::DataStoreRenderSource source(w->dw_det->dataStore());
            rt::RenderOptions options;
            options.screen = true;
            const rt::Renderer renderer(source, options);
            for (const rt::PlacedObject& po : renderer.pageObjects(0))
                if (po.row == 1 && (po.object->name() == u"inprice" || po.object->name() == u"price"))
                    prices << po.object->name() + u'=' + renderer.objectText(po).trimmed();
        }));
        QVERIFY(!ways.isEmpty());
        for (const QString& way : ways)
            QVERIFY2(way.endsWith(QLatin1String("|name")), qPrintable(ways.join(u' ')));
        QVERIFY2(prices.contains(QStringLiteral("price=25.00")), qPrintable(prices.join(u' ')));
        QVERIFY2(prices.size() == 1 || prices.contains(QStringLiteral("inprice=30.00")), qPrintable(prices.join(u' ')));
    }

    // A line column the repair line settings make a pick from a dictionary
    // takes typed text as well, once the lines are laid out by them.
    void dictionaryColumnTakesTypedText()
    {
        QVERIFY(ownerRuns("UPDATE T_Bill_Col SET EditType = '选择', DictName = '故障描述', ColLen = 400 "
                          "WHERE TableFlag = '14' AND ColName = 'Rem'"));
        QString allowed, listed;
        QVERIFY(editor([&](pos::w_bill_wx_edit* w) {
            QCOMPARE(w->fu_setdw(), 1);
            allowed = w->dw_det->describe(QStringLiteral("rem.ddlb.allowedit")).remove(u'"').toLower();
            listed = w->dw_det->describe(QStringLiteral("rem.values"));
        }));
        QCOMPARE(allowed, QStringLiteral("yes"));
        QVERIFY2(!listed.isEmpty() && listed != u"!" && listed != u"?", qPrintable(listed));
    }
};

QTEST_MAIN(TestChainRepairDesk)
#include "test_chain_repair_desk.moc"
