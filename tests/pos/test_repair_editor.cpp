// The repair order editor on shop 1 of two shops with the same codes: what
// it opens with, an order typed by keyboard (customer by code, serial by
// the sales-history window, a part scanned) and saved with its stock and
// payment, the lines' buttons and totals, member prices, and a refusal
// that stores nothing.

#include "business/templates/w_bill_set.h"
#include "client/globals.h"
#include "common/paged_picker.h"
#include "frame/w_frame.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_find.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>

using namespace postest;
using pos::w_bill_wx_edit;
using rt::Value;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 20, 30));

// Lets what the windows queued run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Opens the editor as the desk does and runs script in it; a window the
// script leaves open is closed. The opener's answer ("1": saved).
QString editor(const std::function<void(w_bill_wx_edit*)>& script)
{
    clienttest::whenModal([script] {
        settle(); // the stock list, queued by the open
        auto* w = clienttest::openWindow<w_bill_wx_edit>(QStringLiteral("w_bill_wx_edit"));
        QVERIFY(w);
        QCOMPARE(QApplication::activeModalWidget(), w);
        script(w);
        if (w->isLive()) {
            w->markUnchanged(); // what a script left open is not asked about
            rt::close(w);
        }
    });
    rt::message().clear();
    frame::openByName(QStringLiteral("w_bill_wx_edit"), true);
    return rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
}

void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &up);
    }
    QCoreApplication::processEvents();
}

void press(QWidget* w, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(w, key, mods);
    QCoreApplication::processEvents();
}

QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

// A code scanned into a line, as the grid's editor takes it.
void scan(w_bill_wx_edit* w, int row, const QString& code)
{
    w->dw_det->setRow(row);
    w->dw_det->setColumn("productid");
    w->dw_det->setText(code);
    w->dw_det->acceptText();
    QCoreApplication::processEvents();
}

// Types text into a line's cell as the grid's editor takes it.
void typeCell(w_bill_wx_edit* w, int row, const char* column, const QString& text)
{
    w->dw_det->setFocus();
    w->dw_det->setRow(row);
    w->dw_det->setColumn(QString::fromLatin1(column));
    w->dw_det->setText(text);
    w->dw_det->acceptText();
    QCoreApplication::processEvents();
}

// A part's code typed into a line and Enter, as a person does.
void typeCode(w_bill_wx_edit* w, int row, const QString& code)
{
    w->dw_det->setFocus();
    w->dw_det->setRow(row);
    w->dw_det->setColumn(QStringLiteral("productid"));
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), code);
    press(QApplication::focusWidget());
    settle();
}

// Writes a line's product and amount and lets the editor compute it.
void line(w_bill_wx_edit* w, int row, const char* money)
{
    w->dw_det->setItem(row, QStringLiteral("productid"), QStringLiteral("P2"));
    w->dw_det->setItem(row, QStringLiteral("productname"), QStringLiteral("S1裤子"));
    w->dw_det->setItem(row, QStringLiteral("amount"), Value(qint64(1)));
    w->dw_det->setItem(row, QStringLiteral("price"), Value(*rt::Decimal::parse(QString::fromLatin1(money))));
    w->dw_det->setRow(row);
    w->fu_calc();
}

// The settlement block stays hidden in the window; shown here so that its
// fields can take the focus a person's Enter would give them.
void showSettlement(w_bill_wx_edit* w)
{
    for (rt::MaskedEdit* e : {w->em_zk, w->em_yhje, w->em_yf, w->em_ssje, w->em_qkje, w->em_qqhk, w->em_lqhk})
        e->show();
}

// Types text over what the field holds (none: as it stands) and presses Enter.
void enterAmount(rt::MaskedEdit* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    if (!text.isNull()) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    press(field);
}

bool option(const char* id, const QString& value)
{
    return run(db(), QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"),
               {value, QString::fromLatin1(id)});
}

} // namespace

class TestRepairEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        rt::setFixedClock(kNow);
        QVERIFY(fx.setUp());
        QVERIFY(option("9", QStringLiteral("[年][月][日][流水号]")) && option("8", QStringLiteral("4"))
                && option("7", QString()));
        for (const QString& reg : {QStringLiteral("1"), QStringLiteral("2")}) {
            const QString m = QStringLiteral("S") + reg;
            // The stores the stock stands in, the pay ways, a sale of a phone.
            QVERIFY(run(db(),
                        "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                        "('00990000', ?, '0099', '仓库', '0000', '门店'), ('00980001', ?, '0098', '支付方式', "
                        "'01', '现金'), ('00980002', ?, '0098', '支付方式', '02', '欠款')",
                        {reg, reg, reg}));
            QVERIFY(run(db(),
                        "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, CustID, CustName, ProductID, "
                        "ProductName, Ph, Amount, Price, Ys, Size) VALUES (?, ?, 'B', ?, 'C1', ?, 'P9', ?, 'SN300', "
                        "1, 1999, '黑', '128G')",
                        {reg == u"1" ? 501 : 502, reg, kNow.addDays(-3), m + "会员", m + "手机, 白色"}));
        }
        QVERIFY(run(db(), "UPDATE T_Product SET Price4 = 8 WHERE ProductID = 'P1'")
                && run(db(), "UPDATE T_Customer SET CustLevel = '高级会员', AccMoney = 12.5 WHERE RegID = '1'"));
        QCOMPARE(db().commit(), 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
        rt::setFixedClock({});
    }

    // A new order: twenty empty lines, amounts 0.00, today at midnight, the
    // proposed number, the focus on the customer code; the shop's stores,
    // pay ways (sorted) and stock only.
    void opensNew()
    {
        QStringList stores, ways;
        int lines = 0, stock = 0;
        QString number, date, focus, amounts, stockShops;
        const QString answer = editor([&](w_bill_wx_edit* w) {
            QCOMPARE(w->title(), QStringLiteral("手机维修单"));
            for (int i = 1; i <= w->ddlb_ck->totalItems(); ++i)
                stores << w->ddlb_ck->text(i);
            for (int i = 1; i <= w->ddlb_paytype->totalItems(); ++i)
                ways << w->ddlb_paytype->text(i).left(2);
            lines = w->dw_det->rowCount();
            number = w->sle_showno->text();
            date = w->dp_date->value().toDateTime().toString(Qt::ISODate);
            focus = focused();
            for (rt::MaskedEdit* e : {w->em_billmoney, w->em_zk, w->em_qqhk})
                amounts += e->text() + (e->isVisible() ? "+" : "-");
            stock = w->dw_kc->rowCount();
            for (int r = 1; r <= stock; ++r)
                stockShops += w->dw_kc->getItemString(r, QStringLiteral("pname")).left(2);
            w->cb_close->click();
        });
        QCOMPARE(answer, QString());
        // The desk's entry names the window the editor is registered as.
        QCOMPARE(rows(db(), "SELECT MenuName FROM T_Menu WHERE WindowName = 'w_bill_wx_edit'"),
                 QStringLiteral("维修登记"));
        QCOMPARE(stores, (QStringList{"门店", "S1门店"}));
        QCOMPARE(ways, (QStringList{"欠款", "现金"}));
        QCOMPARE(lines, 20);
        QCOMPARE(number, QStringLiteral("WX202612140001"));
        QCOMPARE(date, QStringLiteral("2026-12-14T00:00:00"));
        QCOMPARE(focus, QStringLiteral("sle_cust"));
        QCOMPARE(amounts, QStringLiteral("0.00-0.00-0.00-"));
        QCOMPARE(stock, 3);
        QCOMPARE(stockShops, QStringLiteral("S1S1S1"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // Closing with something typed asks "是否保存？" as the other editors
    // do: Cancel stays with the text, No closes and stores nothing.
    void closingAsks()
    {
        QList<tarvo::test::ShownMessage> shown;
        bool stayed = false, closed = false;
        QString kept;
        editor([&](w_bill_wx_edit* w) {
            w->sle_rem->setFocus(Qt::OtherFocusReason);
            type(w->sle_rem, QStringLiteral("屏幕碎"));
            fx.dialogs->messages().answer(3);
            w->cb_close->click();
            settle();
            stayed = w->isLive();
            kept = w->sle_rem->text();
            fx.dialogs->messages().answer(2);
            const QPointer<w_bill_wx_edit> guard(w);
            w->cb_close->click();
            settle();
            closed = !guard || !guard->isLive();
        });
        shown = fx.dialogs->messages().shown();
        QVERIFY(stayed);
        QCOMPARE(kept, QStringLiteral("屏幕碎"));
        QVERIFY(closed);
        QCOMPARE(shown.size(), 2);
        for (const auto& m : shown) {
            QCOMPARE(m.text, QStringLiteral("是否保存？"));
            QCOMPARE(m.buttons, QStringLiteral("yesnocancel"));
        }
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
    }

    // The order typed by keyboard: the customer by its code, the phone's
    // sale by the sales-history window, a part scanned, the note into the
    // lines; the part without a level price, option 46 not "2", keeps its
    // own; saved as cash: head, line, stock out and the payment row.
    void orderByKeyboard()
    {
        QVERIFY(option("29", QStringLiteral("是")) && option("46", QStringLiteral("1")) && db().commit() == 0);
        QStringList path;
        QHash<QString, QString> shown;
        const QString answer = editor([&](w_bill_wx_edit* w) {
            type(w->sle_cust, QStringLiteral("C1"));
            press(w->sle_cust);
            path << focused();
            shown["customer"] = w->sle_custname->text() + u'|' + w->em_qqhk->text() + u'|' + w->st_msg->text();
            // Not a serial of the shop: the sales-history window lists the
            // names holding the text and the newest is picked.
            type(w->sle_ph, QStringLiteral("手机"));
            clienttest::whenModal([&] {
                settle(); // the search the window posts
                auto* find = clienttest::openWindow<pos::w_bill_wx_find>(QStringLiteral("w_bill_wx_find"));
                QVERIFY(find);
                shown["listed"] = QString::number(find->dw_find->rowCount());
                find->dw_find->triggerEvent(QStringLiteral("doubleclicked"), {Value(0), Value(0), Value(1), Value("")});
                if (find->isLive())
                    rt::close(find);
            });
            press(w->sle_ph);
            path << focused();
            shown["serial"] = w->sle_orderno->text() + u'|' + w->sle_rems[0]->text() + u'|' + w->sle_rems[4]->text()
                + u'|' + w->sle_rems[5]->text();
            for (int i = 0; i < 6; ++i) {
                press(QApplication::focusWidget());
                path << focused();
            }
            type(w->sle_rem, QStringLiteral("换屏"));
            press(w->sle_rem);
            path << (w->dw_det->isAncestorOf(QApplication::focusWidget()) ? QStringLiteral("dw_det") : focused());
            scan(w, 1, QStringLiteral("P2"));
            scan(w, 2, QStringLiteral("P2"));
            shown["line"] = w->dw_det->getItemString(1, QStringLiteral("productid")) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("amount")) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("price")) + u'|' + w->em_billmoney->text();
            w->ddlb_paytype->setText(w->ddlb_paytype->text(2));
            const QString out = tarvo::test::screensFolder();
            QDir().mkpath(out);
            w->grab().save(out + QStringLiteral("/w_bill_wx_edit.png"));
            w->cb_1->click();
            QCoreApplication::processEvents();
            QVERIFY(!w->isLive());
        });
        QCOMPARE(answer, QStringLiteral("1"));
        QCOMPARE(path,
                 (QStringList{"sle_custname", "sle_orderno", "sle_rem1", "sle_rem5", "sle_rem6", "sle_rem2", "sle_rem3",
                              "sle_rem4", "dw_det"}));
        QCOMPARE(shown["listed"], QStringLiteral("1"));
        QCOMPARE(shown["customer"].section(u'|', 0, 1), QStringLiteral("S1会员|12.50"));
        QVERIFY(shown["customer"].contains(QStringLiteral("累计欠款金额：12.50")));
        QCOMPARE(shown["serial"], QStringLiteral("SN300|S1手机, 白色|黑|128G"));
        QCOMPARE(shown["line"].section(u'|', 0, 0), QStringLiteral("P2"));
        QCOMPARE(rows(db(),
                      "SELECT RegID, BillNO, ShowNO, CustID, CustName, OrderNO, Rem1, Rem, BillMoney, PayMoney, "
                      "IsSk, BillStatus FROM T_Bill_Wx"),
                 QStringLiteral("1|202612140001|WX202612140001|C1|S1会员|SN300|S1手机, 白色|换屏|40|40|已结账|未领机"));
        QCOMPARE(rows(db(), "SELECT ProductID, Ys, Size, Amount, Price, BillMoney FROM T_BillWxDetail"),
                 QStringLiteral("P2|||2|20|40"));
        QCOMPARE(rows(db(), "SELECT RegID, Ck, PID, Amount FROM T_Store ORDER BY RegID, IID"),
                 QStringLiteral("1|门店|P1|50\n1|门店|P2|3\n1|仓库|P1|7\n2|门店|P1|50\n2|门店|P2|5\n2|仓库|P1|7"));
        QCOMPARE(rows(db(), "SELECT RegID, BillNO, PayMoney, Xj FROM T_BillOutPay WHERE BillNO LIKE 'WX%'"),
                 QStringLiteral("1|WX202612140001|40|40"));
        QCOMPARE(gs_ywy, QString());
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // Without scan mode a part typed by its code and Enter is one piece,
    // its amount and the order's total shown at once; saved untouched, the
    // order stores it and takes the piece from stock.
    void typedCodeIsOnePiece()
    {
        // Option 46 not "2": the customer's level, without a price for the
        // part, leaves the part its own.
        QVERIFY(option("29", QStringLiteral("否")) && option("46", QStringLiteral("1")) && db().commit() == 0);
        QString shown;
        const QString answer = editor([&](w_bill_wx_edit* w) {
            type(w->sle_cust, QStringLiteral("C1"));
            press(w->sle_cust);
            w->dw_det->setFocus();
            w->dw_det->setRow(1);
            w->dw_det->setColumn(QStringLiteral("productid"));
            QCoreApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P2"));
            press(QApplication::focusWidget());
            settle();
            shown = QString::number(w->dw_det->getItemDecimal(1, QStringLiteral("amount")).toDouble()) + u'|'
                + QString::number(w->dw_det->getItemDecimal(1, QStringLiteral("billmoney")).toDouble()) + u'|'
                + w->em_billmoney->text();
            w->cb_1->click();
            QCoreApplication::processEvents();
        });
        QCOMPARE(answer, QStringLiteral("1"));
        QCOMPARE(shown, QStringLiteral("1|20|20.00"));
        QCOMPARE(rows(db(), "SELECT ProductID, Amount, Price, BillMoney FROM T_BillWxDetail"),
                 QStringLiteral("P2|1|20|20"));
        QCOMPARE(rows(db(), "SELECT BillMoney FROM T_Bill_Wx"), QStringLiteral("20"));
        QCOMPARE(rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = '门店' AND PID = 'P2'"),
                 QStringLiteral("4"));
    }

    // 新增 clicked while the cursor is in a head field: the code typed next
    // goes into the new line, and Enter fills it.
    void addedLineTakesTheCode()
    {
        QVERIFY(option("29", QStringLiteral("否")) && db().commit() == 0);
        QString head, added, focus;
        int lines = 0;
        editor([&](w_bill_wx_edit* w) {
            QTest::mouseClick(w->sle_rem, Qt::LeftButton);
            QCoreApplication::processEvents();
            lines = w->dw_det->rowCount();
            QTest::mouseClick(w->cb_ins, Qt::LeftButton);
            QCoreApplication::processEvents();
            focus = w->dw_det->isAncestorOf(QApplication::focusWidget())
                ? QString::number(w->dw_det->getRow()) + u'|' + w->dw_det->getColumnName().toLower()
                : focused();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P2"));
            press(QApplication::focusWidget());
            settle();
            head = w->sle_rem->text();
            added = w->dw_det->getItemString(lines + 1, QStringLiteral("productid")) + u'|'
                + w->dw_det->getItemString(lines + 1, QStringLiteral("productname"));
        });
        QCOMPARE(focus, QString::number(lines + 1) + QStringLiteral("|productid"));
        QCOMPARE(head, QString());
        QCOMPARE(added, QStringLiteral("P2|S1裤子"));
    }

    // The buttons: 新增 appends a numbered line, 删除 takes the current one
    // and the total follows, to 0 when none is left.
    void lineButtons()
    {
        QStringList totals;
        int added = 0;
        editor([&](w_bill_wx_edit* w) {
            w->dw_det->reset();
            line(w, w->dw_det->insertRow(0), "10.111");
            line(w, w->dw_det->insertRow(0), "12.333");
            line(w, w->dw_det->insertRow(0), "3");
            totals << w->em_billmoney->text();
            w->dw_det->setRow(2);
            w->cb_del->click();
            totals << w->em_billmoney->text();
            w->cb_del->click();
            w->cb_del->click();
            totals << w->em_billmoney->text() + u'|' + QString::number(w->dw_det->rowCount());
            w->cb_ins->click();
            added = int(w->dw_det->getItem(1, QStringLiteral("sortid")).toLong());
        });
        QCOMPARE(totals, (QStringList{"25.44", "13.11", "0.00|0"}));
        QCOMPARE(added, 1);
    }

    // The customer's member level prices a part: with option 46 "2" the
    // level price is the unit price, also an empty one (P2 has none),
    // otherwise it goes into the discount.
    void memberPrice_data()
    {
        QTest::addColumn<QString>("option46");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("line"); // price|zk
        QTest::newRow("level price as the price") << "2"
                                                  << "P1"
                                                  << "8|0";
        QTest::newRow("level price as the discount") << "1"
                                                     << "P1"
                                                     << "10|8";
        QTest::newRow("an empty level price sells at 0") << "2"
                                                         << "P2"
                                                         << "0|0";
        QTest::newRow("an empty level price: no discount") << "1"
                                                           << "P2"
                                                           << "20|0";
    }
    void memberPrice()
    {
        QFETCH(QString, option46);
        QFETCH(QString, product);
        QVERIFY(option("46", option46) && option("29", QStringLiteral("是")) && db().commit() == 0);
        QString got;
        editor([&](w_bill_wx_edit* w) {
            w->sle_cust->setText(QStringLiteral("C1"));
            press(w->sle_cust);
            scan(w, 1, product);
            got = QString::number(w->dw_det->getItemDecimal(1, QStringLiteral("price")).toDouble()) + u'|'
                + QString::number(w->dw_det->getItemDecimal(1, QStringLiteral("zk")).toDouble());
        });
        QTEST(got, "line");
    }

    // The line commands move the current line of the order, highlighting
    // only it; short orders and the ends stay where they are.
    void browsing_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("to");
        QTest::newRow("first") << 4 << 3 << "ue_first" << 1;
        QTest::newRow("previous") << 4 << 3 << "ue_prev" << 2;
        QTest::newRow("next") << 4 << 2 << "ue_next" << 3;
        QTest::newRow("last") << 4 << 2 << "ue_end" << 4;
        QTest::newRow("previous on the first") << 4 << 1 << "ue_prev" << 1;
        QTest::newRow("next on the last") << 4 << 4 << "ue_next" << 4;
        QTest::newRow("one line, last") << 1 << 1 << "ue_end" << 1;
        QTest::newRow("no line, next") << 0 << 0 << "ue_next" << 0;
    }
    void browsing()
    {
        QFETCH(int, lines);
        QFETCH(int, from);
        QFETCH(QString, event);
        int row = -1, count = -1;
        QList<int> lit;
        editor([&](w_bill_wx_edit* w) {
            w->dw_det->reset();
            for (int i = 0; i < lines; ++i)
                line(w, w->dw_det->insertRow(0), "5");
            if (from > 0)
                w->dw_det->setRow(from);
            const QString total = w->em_billmoney->text();
            w->triggerEvent(event);
            row = w->dw_det->getRow();
            count = w->dw_det->rowCount();
            for (int r = 1; r <= count; ++r)
                if (w->dw_det->isSelected(r))
                    lit << r;
            QCOMPARE(w->em_billmoney->text(), total);
        });
        QTEST(row, "to");
        QCOMPARE(count, lines);
        if (lines > 1)
            QCOMPARE(lit, QList<int>{row});
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // The column settings open for the repair kind, and the shared lists
    // then hold the repair head's and lines' settings as stored, a caption
    // changed meanwhile included; the editor keeps its own grid.
    void columnSettings()
    {
        QString kind, caption, flags, gridCaption;
        int head = -1, lines = -1;
        bool stillOpen = false;
        editor([&](w_bill_wx_edit* w) {
            const QString before = w->dw_det->describe(QStringLiteral("price_t.text"));
            QVERIFY(
                run(db(), "UPDATE T_Bill_Col SET CnName = '零件单价' WHERE TableFlag = '14' AND ColName = 'Price'"));
            QCOMPARE(db().commit(), 0);
            w->triggerEvent(QStringLiteral("ue_set"));
            auto* set = qobject_cast<w_bill_set*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_set")));
            QVERIFY(set);
            kind = set->is_type;
            stillOpen = w->isLive();
            gridCaption = w->dw_det->describe(QStringLiteral("price_t.text")) == before ? "kept" : "changed";
            QVERIFY(gds_col_m && gds_col_d);
            head = gds_col_m->rowCount();
            lines = gds_col_d->rowCount();
            for (rt::DataStore* ds : {gds_col_m, gds_col_d})
                for (int r = 1; r <= ds->rowCount(); ++r)
                    if (!flags.contains(ds->getItemString(r, QStringLiteral("tableflag")).trimmed()))
                        flags += ds->getItemString(r, QStringLiteral("tableflag")).trimmed() + u' ';
            const int r = gds_col_d->find(QStringLiteral("Lower(colname) = 'price'"), 1, lines);
            caption = r > 0 ? gds_col_d->getItemString(r, QStringLiteral("cnname")) : QString();
            rt::close(set);
        });
        QCOMPARE(kind, QStringLiteral("SC"));
        QVERIFY(stillOpen);
        QCOMPARE(flags, QStringLiteral("13 14 "));
        QCOMPARE(QString::number(head), rows(db(), "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '13'"));
        QCOMPARE(QString::number(lines), rows(db(), "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '14'"));
        QCOMPARE(caption, QStringLiteral("零件单价"));
        QCOMPARE(gridCaption, QStringLiteral("kept"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // A scanned part with option 41: the batch and prices of the store's
    // stock row of this shop, and the customer's last price of that batch
    // from the sale lines, which wins over the member level.
    void scannedStockRow_data()
    {
        QTest::addColumn<QString>("option41");
        QTest::addColumn<QString>("lastPrice"); // "" no earlier sale line
        QTest::addColumn<QString>("line");      // ph|inprice|price|zk
        QTest::newRow("last price of the batch") << "是"
                                                 << "88.5"
                                                 << "B7|7|88.5|0";
        QTest::newRow("no last price: the level") << "是"
                                                  << ""
                                                  << "B7|7|8|0";
        QTest::newRow("option off: the product") << "否"
                                                 << "88.5"
                                                 << "|6|8|0";
    }
    void scannedStockRow()
    {
        QFETCH(QString, option41);
        QFETCH(QString, lastPrice);
        gs_userid = QStringLiteral("admin"); // one who may see the cost
        QVERIFY(option("41", option41) && option("29", QStringLiteral("是")) && option("46", QStringLiteral("2")));
        // Shop 2's row of the same store and part comes first and must not count.
        QVERIFY(run(db(),
                    "UPDATE T_Store SET IID = 1, Ph = 'B9', InPrice = 9, Price = 19 WHERE RegID = '2' AND PID = 'P1' "
                    "AND Ck = '门店'")
                && run(db(), "UPDATE T_Store SET Ph = 'B7', InPrice = 7, Price = 11 WHERE RegID = '1' AND PID = 'P1'"));
        if (!lastPrice.isEmpty())
            QVERIFY(run(db(),
                        "INSERT INTO t_billscdetail (IID, RegID, BillNO, NDate, CustID, ProductID, Ph, Price) VALUES "
                        "(1, '1', 'S', ?, 'C1', 'P1', 'B7', ?), (2, '1', 'S', ?, 'C1', 'P1', 'B8', 55)",
                        {kNow.addDays(-2), lastPrice, kNow.addDays(-1)}));
        QCOMPARE(db().commit(), 0);
        QString got;
        int current = 0, count = 0;
        editor([&](w_bill_wx_edit* w) {
            w->sle_cust->setText(QStringLiteral("C1"));
            press(w->sle_cust);
            w->dw_det->reset();
            w->dw_det->insertRow(0);
            scan(w, 1, QStringLiteral("P1"));
            auto cell = [&](const char* c) {
                const Value v = w->dw_det->getItem(1, QString::fromLatin1(c));
                return v.isNull() ? QString() : QString::number(v.toDecimal().toDouble());
            };
            got = w->dw_det->getItemString(1, QStringLiteral("ph")) + u'|' + cell("inprice") + u'|' + cell("price")
                + u'|' + cell("zk");
            current = w->dw_det->getRow();
            count = w->dw_det->rowCount();
        });
        QTEST(got, "line");
        // The next scan lands in a fresh last line.
        QCOMPARE(count, 2);
        QCOMPARE(current, 2);
    }

    // The serial's sale fills the phone's fields and its customer's code and
    // name as the sale holds them (a sale without a customer empties them);
    // the telephone typed stays whatever the sale.
    void serialSale_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("order"); // custid|custname|tel|serial|model
        QTest::newRow("a member's sale") << "SN501"
                                         << "C1|S1会员|13911112222|SN501|S1手机 A";
        QTest::newRow("a walk-in's sale") << "SN502"
                                          << "0|零售|13911112222|SN502|S1手机 B";
        QTest::newRow("a customer the shop no longer holds") << "SN503"
                                                             << "C7|老客|13911112222|SN503|S1手机 C";
        QTest::newRow("a sale without a customer") << "SN504"
                                                   << "||13911112222|SN504|S1手机 D";
    }
    void serialSale()
    {
        QFETCH(QString, serial);
        QVERIFY(run(db(),
                    "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, CustID, CustName, ProductID, ProductName, "
                    "Ph, Amount, Price, Ys, Size) VALUES "
                    "(511, '1', 'B1', ?, 'C1', 'S1会员', 'P9', 'S1手机 A', 'SN501', 1, 1999, '黑', '128G'), "
                    "(512, '1', 'B2', ?, '0', '零售', 'P9', 'S1手机 B', 'SN502', 1, 1999, '白', '64G'), "
                    "(513, '1', 'B3', ?, 'C7', '老客', 'P9', 'S1手机 C', 'SN503', 1, 1999, '蓝', '256G'), "
                    "(514, '1', 'B4', ?, '', '', 'P9', 'S1手机 D', 'SN504', 1, 1999, '金', '64G')",
                    {kNow.addDays(-3), kNow.addDays(-2), kNow.addDays(-1), kNow.addDays(-1)})
                && db().commit() == 0);
        QString order;
        editor([&](w_bill_wx_edit* w) {
            w->sle_cust->setText(QStringLiteral("X9"));
            w->sle_custname->setText(QStringLiteral("路人"));
            w->sle_tel->setText(QStringLiteral("13911112222"));
            type(w->sle_ph, serial);
            press(w->sle_ph);
            order = QStringList{w->sle_cust->text(), w->sle_custname->text(), w->sle_tel->text(),
                                w->sle_orderno->text(), w->sle_rems[0]->text()}
                        .join(u'|');
        });
        QTEST(order, "order");
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // Enter in the note over an order without lines starts its first line,
    // numbered 1.
    void noteStartsANumberedLine()
    {
        QString got;
        editor([&](w_bill_wx_edit* w) {
            w->dw_det->reset();
            w->sle_rem->setFocus(Qt::OtherFocusReason);
            press(w->sle_rem);
            got = QString::number(w->dw_det->rowCount()) + u'|' + w->dw_det->getItemString(1, QStringLiteral("sortid"));
        });
        QCOMPARE(got, QStringLiteral("1|1"));
    }

    // Lines are numbered by their place among the lines, from 1, the
    // grid's empty rows between them not counted.
    void linesNumberedByPlace()
    {
        const QString answer = editor([&](w_bill_wx_edit* w) {
            type(w->sle_custname, QStringLiteral("路人"));
            line(w, 1, "10");
            line(w, 3, "15");
            line(w, 4, "25");
            w->cb_1->click();
            QCoreApplication::processEvents();
        });
        QCOMPARE(answer, QStringLiteral("1"));
        QCOMPARE(rows(db(), "SELECT ProductID, Price, SortID FROM T_BillWxDetail ORDER BY SortID, IID"),
                 QStringLiteral("P2|10|1\nP2|15|2\nP2|25|3"));
    }

    // An order stored under another number than the one it showed says the
    // stored one: taken by another desk meanwhile, or moved by the date
    // typed since into another month.
    void storedNumberNamed_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("said");
        QTest::newRow("taken") << true << "单号已被占用，本单已保存为：";
        QTest::newRow("date moved") << false << "本单已保存为：";
    }
    void storedNumberNamed()
    {
        QFETCH(bool, taken);
        QFETCH(QString, said);
        QString shown;
        const QString answer = editor([&](w_bill_wx_edit* w) {
            shown = w->sle_showno->text();
            if (taken) {
                QVERIFY(run(db(), "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO) VALUES ('9000', '1', ?, ?)",
                            {w->sle_billno->text(), shown})
                        && db().commit() == 0);
            } else {
                const QDate earlier = w->dp_date->value().toDate().addMonths(-1);
                w->dp_date->setFocus(Qt::MouseFocusReason);
                QCoreApplication::processEvents();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), earlier.toString(QStringLiteral("yyyyMMdd")));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCoreApplication::processEvents();
                QCOMPARE(w->dp_date->value().toDate(), earlier);
            }
            type(w->sle_custname, QStringLiteral("路人"));
            line(w, 1, "10");
            w->cb_1->click();
            QCoreApplication::processEvents();
        });
        QCOMPARE(answer, QStringLiteral("1"));
        const QString saved = rows(db(), "SELECT ShowNO FROM T_Bill_Wx WHERE ShowNO <> ?", {shown});
        QVERIFY(!shown.isEmpty() && !saved.isEmpty() && !saved.contains(u'\n') && saved != shown);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{said + saved});
    }

    // A service typed by its name alone is a line of its own: a clock code,
    // no cost, its whole amount the profit, beside a part priced as usual;
    // an order of services only is stored too; one of no line at all is
    // refused and says so.
    void serviceLines_data()
    {
        QTest::addColumn<bool>("part");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("stored"); // head total, then the lines; or what was said
        QTest::newRow("part and service")
            << true << true << "45\nP2|S1裤子|1|12|20|8|1\n2026121410203002|贴膜人工费|1|0|25|25|2";
        QTest::newRow("service only") << false << true << "25\n2026121410203001|贴膜人工费|1|0|25|25|1";
        QTest::newRow("no line") << false << false << "产品数据不允许为空！";
    }
    void serviceLines()
    {
        QFETCH(bool, part);
        QFETCH(bool, service);
        QVERIFY(option("29", QStringLiteral("否")) && db().commit() == 0);
        bool open = false;
        QString shown;
        editor([&](w_bill_wx_edit* w) {
            type(w->sle_custname, QStringLiteral("路人"));
            int row = 1;
            if (part) {
                typeCode(w, row, QStringLiteral("P2"));
                ++row;
            }
            if (service) {
                typeCell(w, row, "productname", QStringLiteral("贴膜人工费"));
                typeCell(w, row, "amount", QStringLiteral("1"));
                typeCell(w, row, "price", QStringLiteral("25"));
            }
            shown = w->em_billmoney->text();
            w->cb_1->click();
            QCoreApplication::processEvents();
            open = w->isLive();
        });
        const QStringList said = fx.dialogs->messages().texts();
        QCOMPARE(open, !service);
        if (service)
            QCOMPARE(shown, part ? QStringLiteral("45.00") : QStringLiteral("25.00"));
        QTEST(said.isEmpty() ? rows(db(), "SELECT BillMoney FROM T_Bill_Wx") + u'\n'
                      + rows(db(),
                             "SELECT ProductID, ProductName, Amount, InPrice, BillMoney, Lr, SortID "
                             "FROM T_BillWxDetail ORDER BY SortID")
                             : said.join(u'|'),
              "stored");
        if (!service)
            QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
    }

    // A user without the cost right gets no cost into any grid of the
    // editor (the products, the store's stock, a part typed in); the save
    // takes the part's cost from its stock row.
    void costNotLoadedWithoutTheRight()
    {
        QVERIFY(option("29", QStringLiteral("否")) && db().commit() == 0);
        QStringList costs; // the desk's user c1 holds no cost right
        const QString answer = editor([&](w_bill_wx_edit* w) {
            settle();
            auto anyCost = [](rt::DataWindow* dw) {
                int n = 0;
                for (int r = 1; r <= dw->rowCount(); ++r)
                    n += dw->getItem(r, QStringLiteral("inprice")).isNull() ? 0 : 1;
                return QString::number(dw->rowCount() > 0 ? n : -1);
            };
            costs << anyCost(w->dw_product) << anyCost(w->dw_kc);
            type(w->sle_custname, QStringLiteral("路人"));
            typeCode(w, 1, QStringLiteral("P2"));
            costs << (w->dw_det->getItem(1, QStringLiteral("inprice")).isNull() ? "none" : "cost");
            w->cb_1->click();
            QCoreApplication::processEvents();
        });
        QCOMPARE(answer, QStringLiteral("1"));
        QCOMPARE(costs, (QStringList{"0", "0", "none"}));
        QCOMPARE(rows(db(), "SELECT ProductID, InPrice, BillMoney, Lr FROM T_BillWxDetail"),
                 QStringLiteral("P2|12|20|8"));
    }

    // A line's money is its quantity by its price, a length on the line
    // notwithstanding.
    void lineMoneyIgnoresSize()
    {
        QVERIFY(option("29", QStringLiteral("否")) && db().commit() == 0);
        QString shown;
        const QString answer = editor([&](w_bill_wx_edit* w) {
            type(w->sle_custname, QStringLiteral("路人"));
            typeCode(w, 1, QStringLiteral("P2"));
            w->dw_det->setItem(1, QStringLiteral("goodslength"), Value(rt::Decimal(500)));
            typeCell(w, 1, "amount", QStringLiteral("3"));
            typeCell(w, 1, "price", QStringLiteral("10.5"));
            shown = w->dw_det->getItemString(1, QStringLiteral("billmoney")) + u'|' + w->em_billmoney->text();
            w->cb_1->click();
            QCoreApplication::processEvents();
        });
        QCOMPARE(answer, QStringLiteral("1"));
        QCOMPARE(shown.section(u'|', 1), QStringLiteral("31.50"));
        QCOMPARE(rows(db(), "SELECT Amount, BillMoney FROM T_BillWxDetail"), QStringLiteral("3|31.5"));
        QCOMPARE(rows(db(), "SELECT BillMoney FROM T_Bill_Wx"), QStringLiteral("31.5"));
    }

    // Enter in the discount rate writes the rebate the rate gives the
    // receivable (a half cent away from zero), over any rebate typed before,
    // recomputes the balance and steps to the rebate.
    void settlementRate_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("rebate");
        QTest::addColumn<QString>("balance");
        QTest::newRow("none") << "100"
                              << "0"
                              << "0.00"
                              << "100.00";
        QTest::newRow("9.5") << "100"
                             << "9.5"
                             << "5.00"
                             << "95.00";
        QTest::newRow("0.05") << "100"
                              << "0.05"
                              << "99.50"
                              << "0.50";
        QTest::newRow("half up") << "0.30"
                                 << "9.5"
                                 << "0.01"
                                 << "0.29";
        QTest::newRow("9.5475") << "10.05"
                                << "9.5"
                                << "0.50"
                                << "9.55";
        QTest::newRow("a cent") << "0.01"
                                << "9.99"
                                << "0.00"
                                << "0.01";
    }
    void settlementRate()
    {
        QFETCH(QString, price);
        QFETCH(QString, rate);
        QFETCH(QString, rebate);
        QFETCH(QString, balance);
        QString shown, focus;
        editor([&](w_bill_wx_edit* w) {
            line(w, 1, price.toLatin1().constData());
            showSettlement(w);
            enterAmount(w->em_yhje, QStringLiteral("3"));
            enterAmount(w->em_zk, rate);
            shown = w->em_yhje->text() + u'|' + w->em_qkje->text();
            focus = focused();
        });
        QCOMPARE(shown, rebate + u'|' + balance);
        QCOMPARE(focus, QStringLiteral("em_yhje"));
    }

    // The hidden rebate follows the rate again once the goods no longer
    // carry it (a line removed, a price lowered under it, a sale turned
    // into a return); one they still carry stays as typed.
    void settlementRebateWithinTheGoods_data()
    {
        QTest::addColumn<QString>("typed"); // the rebate typed over the rate's ("" none)
        QTest::addColumn<QString>("price"); // the line's new price ("" the line removed)
        QTest::addColumn<QString>("shown"); // receivable|rebate|accumulated arrears
        QTest::newRow("line removed") << ""
                                      << ""
                                      << "0.00|0.00|0.00";
        QTest::newRow("lowered under the rebate") << "50"
                                                  << "40"
                                                  << "40.00|2.00|38.00";
        QTest::newRow("turned into a return") << ""
                                              << "-100"
                                              << "-100.00|-5.00|-95.00";
        QTest::newRow("lowered, the rebate still carried") << "30"
                                                           << "40"
                                                           << "40.00|30.00|10.00";
    }
    void settlementRebateWithinTheGoods()
    {
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QString shown;
        editor([&](w_bill_wx_edit* w) {
            line(w, 1, "100");
            showSettlement(w);
            enterAmount(w->em_zk, QStringLiteral("9.5"));
            QCOMPARE(w->em_yhje->text(), QStringLiteral("5.00"));
            if (!typed.isEmpty())
                enterAmount(w->em_yhje, typed);
            if (price.isEmpty()) {
                w->dw_det->setRow(1);
                w->cb_del->click();
            } else {
                line(w, 1, price.toLatin1().constData());
            }
            shown = w->em_billmoney->text() + u'|' + w->em_yhje->text() + u'|' + w->em_lqhk->text();
        });
        QTEST(shown, "shown");
    }

    // Each amount's Enter recomputes this order's and the accumulated
    // arrears and steps on: rebate to freight to paid to the balance, the
    // accumulated arrears to freight; the previous arrears keep the focus.
    void settlementAmounts()
    {
        QStringList steps;
        editor([&](w_bill_wx_edit* w) {
            line(w, 1, "100");
            showSettlement(w);
            const std::pair<rt::MaskedEdit*, const char*> entries[] = {
                {w->em_yhje, "10"}, {w->em_yf, "5"}, {w->em_ssje, "20"}, {w->em_qqhk, "12.5"}, {w->em_lqhk, nullptr}};
            for (const auto& [field, text] : entries) {
                enterAmount(field, text ? QString::fromLatin1(text) : QString());
                steps << field->objectName() + u'>' + focused() + u'|' + w->em_qkje->text() + u'|' + w->em_lqhk->text();
            }
        });
        QCOMPARE(steps,
                 (QStringList{"em_yhje>em_yf|90.00|90.00", "em_yf>em_ssje|85.00|85.00", "em_ssje>em_qkje|65.00|65.00",
                              "em_qqhk>em_qqhk|65.00|77.50", "em_lqhk>em_yf|65.00|77.50"}));
    }

    // A refused save says why (the number before the name, each sending the
    // user to the customer code), keeps the window, its lines and number,
    // and stores nothing; the salesman chosen is remembered all the same.
    void refused_data()
    {
        QTest::addColumn<bool>("noNumber");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << false << "WX202612140001"
                                    << "客户名称不能为空！";
        QTest::newRow("no number, no name") << true << ""
                                            << "单号不能为空！";
    }
    void refused()
    {
        QFETCH(bool, noNumber);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QVERIFY(option("21", noNumber ? QStringLiteral("是") : QStringLiteral("否")) && db().commit() == 0);
        gs_ywy.clear();
        bool open = false;
        QString number, focus;
        editor([&](w_bill_wx_edit* w) {
            line(w, 1, "30");
            if (noNumber) {
                // The shown number typed away, as a person does.
                w->sle_showno->setFocus();
                w->sle_showno->selectAll();
                QTest::keyClick(w->sle_showno, Qt::Key_Delete);
                w->sle_custname->setFocus();
                settle();
            }
            w->sle_custname->setText(QStringLiteral("  "));
            w->ddlb_ywy->selectItem(QStringLiteral("S1张"));
            w->cb_1->click();
            settle();
            open = w->isLive();
            number = w->sle_showno->text();
            focus = focused();
        });
        QVERIFY(open);
        QCOMPARE(number, shown);
        QCOMPARE(focus, QStringLiteral("sle_cust"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        QCOMPARE(gs_ywy, QStringLiteral("S1张"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx"), QStringLiteral("0"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail"), QStringLiteral("0"));
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairEditor)
#include "test_repair_editor.moc"
