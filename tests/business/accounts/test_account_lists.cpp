// The two current-account windows: what opening shows, the query from the
// controls, the row kept by its number, the grid's rules, the commands
// from the menu's event names, their menus' buttons, and their screens.

#include "business/accounts/w_bill_in_wlz.h"
#include "business/accounts/w_bill_pay.h"
#include "business/accounts/w_bill_wlz.h"
#include "client/f_lang.h"
#include "client/startup.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/business/accounts/accounts_fixture.h"
#include "tests/support/pdf_text.h"

#include <QTemporaryDir>

using rt::Value;

namespace {

// C001 owes 40.00 from February; in March two notes (one 20.00 off, one
// 30.00 paid with it) and a receipt of 50.00.
const char* kDocuments =
    "DELETE FROM T_Bill;"
    "INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, BillMoney, "
    "ZkMoney, YsMoney, PayMoney, QkMoney, IsCancel, IsPos) VALUES "
    "(10, 'N0', 'XS-N0', 2026, 2, 1, '2026-02-10 09:00:00', '2026-02-10 09:00:00', 'C001', '和顺商行', 40, 0, 40, 0, "
    "40, 0, 0),"
    "(11, 'N1', 'XS-N1', 2026, 3, 1, '2026-03-02 09:00:00', '2026-03-02 09:00:00', 'C001', '和顺商行', 100, 20, 80, "
    "0, 80, 0, 0),"
    "(12, 'N2', 'XS-N2', 2026, 3, 1, '2026-03-03 09:00:00', '2026-03-03 09:00:00', 'C001', '和顺商行', 100, 0, 100, "
    "30, 70, 0, 0);"
    "INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, SalesmanName, "
    "PayMoney) VALUES (5, 'SK2026030001', 2026, 3, 1, '2026-03-04 09:00:00', '2026-03-04 09:00:00', 'C001', "
    "'和顺商行', '张三', 50);"
    "UPDATE T_Customer SET SellMoney = 220, PayMoney = 80, AccMoney = 140 WHERE CustID = 'C001';"
    "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42';"
    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'G1', '华东食品', 'hdsp');"
    "INSERT INTO T_BillIn (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SuppID, SuppName, BillMoney, "
    "YhMoney, YfMoney, PayMoney, QkMoney) VALUES (7, 'J1', 'JH-0007', 2026, 3, 1, '2026-03-05 09:00:00', "
    "'2026-03-05 09:00:00', 'G1', '华东食品', 1000, 50, 950, 200, 750);"
    "INSERT INTO T_BillInPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, SuppID, SuppName, PayMoney) VALUES "
    "(3, 'FK2026030001', 2026, 3, 1, '2026-03-06 09:00:00', '2026-03-06 09:00:00', 'G1', '华东食品', 300)";

// Opens a registered window by name and gives null if it is not a W, so the caller must check the
// pointer before using it. Showing the window and letting the event loop run once lets pending
// work finish before the test reads the controls.
template <class W> W* openList(const char* name)
{
    rt::WindowRef ref = rt::open(QString::fromLatin1(name));
    W* w = ref.as<W>();
    if (w) {
        w->show();
        QCoreApplication::processEvents();
    }
    return w;
}

// Gives "type:number balance" for each row. The opening row has no number, which is why it reads
// "期初: 40"; a null balance leaves nothing after the blank.
QStringList shown(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r) {
        const Value q = dw->getItem(r, QStringLiteral("qkmoney"));
        out << dw->getItemString(r, QStringLiteral("billtype")) + u':' + dw->getItemString(r, QStringLiteral("billno"))
                + u' ' + (q.isNull() ? QString() : q.toDecimal().toShortString());
    }
    return out;
}

} // namespace

// Each test makes its own fixture before it opens a window, because the fixture sets the session's
// globals and holds the fixed clock and the scripted dialogs. The libraries are loaded once for
// the class, and the session is reset after each test.
class TestAccountLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup() { clienttest::resetSession(nullptr); }

    void customerAccountOpens()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        auto* w = openList<w_bill_wlz>("w_bill_wlz");
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("往来账查询"));
        // The period offered at open runs from the first of the month to the fixture's fixed day,
        // 15 March, so the February note falls into the opening balance.
        QCOMPARE(w->dp_start->value().toDate(), QDate(2026, 3, 1));
        QCOMPARE(w->dp_end->value().toDate(), QDate(2026, 3, 15));
        QCOMPARE(w->st_1->text(), QStringLiteral("开单日期："));
        QCOMPARE(w->st_gys->text(), QStringLiteral("客户:"));
        // Every customer, from the balance before March.
        QCOMPARE(shown(w->dw_bill),
                 (QStringList{"期初: 40", "销售:XS-N1 120", "销售:XS-N2 190", "收款:SK2026030001 140"}));
        // The opening is the unpaid 40 of February. The rows go on from it: 40 + 80 = 120, 120 +
        // 100 - 30 = 190, and 190 - 50 = 140, which is also the total.
        QCOMPARE(w->dw_bill->getItem(1, QStringLiteral("s_qcye")).toDecimal().toShortString(), QStringLiteral("40"));
        QCOMPARE(w->dw_bill->getItem(1, QStringLiteral("s_qkmoney")).toDecimal().toShortString(),
                 QStringLiteral("140"));
        // The count covers the two notes and the receipt; the opening row is no document and is
        // left out.
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("s_billno")), QStringLiteral("合计：3"));
        // A picture is saved only when TARVO_SCREENS names a folder; without it the test does not
        // depend on the file system here.
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty()) {
            w->QWidget::resize(1100, 560);
            QCoreApplication::processEvents();
            w->grab().save(out + QStringLiteral("/w_bill_wlz.png"));
        }
    }

    // The customer box: a taken customer filters by code; an end before the
    // start lists nothing; the row number stays where it still exists.
    void customerQuery()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        // The name of the second customer contains the whole name of the first. Text therefore
        // finds both of them, and only the code can tell them apart.
        QVERIFY(mdtest::run(fx.db,
                            "INSERT INTO T_Customer (IID, CustID, CustName) VALUES (2, 'C002', '和顺商行二店');"
                            "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, CustID, CustName, YsMoney, PayMoney, "
                            "IsCancel, IsPos) VALUES (13, 'N3', 'XS-N3', '2026-03-05 09:00:00', 'C002', "
                            "'和顺商行二店', 9, 0, 0, 0)"));
        auto* w = openList<w_bill_wlz>("w_bill_wlz");
        QVERIFY(w);
        // The five rows are the opening, the three documents of C001 in March and the one note of
        // C002.
        QCOMPARE(w->dw_bill->rowCount(), 5); // the box is empty: both customers
        w->sle_cust->setText(QStringLiteral("二店"));
        // 二店 occurs in one name only, so the search settles on that customer and fills in both the
        // full name and the code.
        QVERIFY(w->search->search());
        QCOMPARE(w->sle_cust->text(), QStringLiteral("和顺商行二店"));
        QCOMPARE(w->sle_custid->text(), QStringLiteral("C002"));
        QCOMPARE(w->dw_bill->rowCount(), 5); // taking a customer refreshes nothing
        w->pb_find->triggerClicked();
        // By code: not 和顺商行's, after the chosen customer's opening row.
        QCOMPARE(shown(w->dw_bill), (QStringList{"期初: 0", "销售:XS-N3 9"}));
        // Typing over a chosen customer must drop its code. Were C002 still in force, the refresh
        // would show two rows again and not five.
        w->sle_cust->setText(QStringLiteral("和顺商行"));
        w->triggerEvent("ue_Refresh");
        QCOMPARE(w->dw_bill->rowCount(), 5); // typed text: contained in both names
        // Row 4 is the receipt. A refresh reads all the rows anew, so the current row and its
        // highlight have to be put back afterwards.
        w->dw_bill->setRow(4);
        w->triggerEvent("ue_Refresh");
        QCOMPARE(w->dw_bill->getRow(), 4);
        QVERIFY(w->dw_bill->isSelected(4));
        // The end now lies a month before the start of 1 March. The list is empty, without an
        // opening row, and the row number 4 no longer has a row to return to.
        w->dp_end->setValue(QDateTime(QDate(2026, 2, 1), QTime()));
        w->triggerEvent("ue_Refresh");
        QCOMPARE(w->dw_bill->rowCount(), 0);
    }

    // A header click sorts nothing; Enter in the remark of the last row adds no row.
    void gridRules()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        auto* w = openList<w_bill_wlz>("w_bill_wlz");
        QVERIFY(w);
        const QStringList before = shown(w->dw_bill);
        // Row 3 is made current first, so that a click which moved the current row would show as
        // well as one that sorted.
        w->dw_bill->setRow(3);
        // The event is sent by hand, without a mouse: zeros for the numbers and billno_t as the
        // name of the header that was hit.
        w->dw_bill->triggerEvent(QStringLiteral("clicked"),
                                 {Value(0), Value(0), Value(0), Value(QStringLiteral("billno_t"))});
        QCOMPARE(shown(w->dw_bill), before);
        QCOMPARE(w->dw_bill->getRow(), 3);
        // The last row is the place to try this, since a grid that adds a row on Enter would do it
        // there.
        w->dw_bill->setRow(w->dw_bill->rowCount());
        w->dw_bill->setColumn(QStringLiteral("rem"));
        w->dw_bill->triggerEvent(QStringLiteral("ue_keyenter"));
        QCOMPARE(w->dw_bill->rowCount(), before.size());
    }

    // The commands, by the names the menu sends.
    void customerCommands()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        auto* w = openList<w_bill_wlz>("w_bill_wlz");
        QVERIFY(w);
        // Receipt entry for the receipt row's customer; nothing refreshed after it.
        w->dw_bill->setRow(4);
        QString payingFor;
        // The callback has to be in place before ue_Sk is sent, because that event does not return
        // while the payment window is open. The callback notes the customer handed over and closes
        // the window, which lets the test go on.
        clienttest::whenModal([&] {
            if (auto* pay = clienttest::openWindow<w_bill_pay>("w_bill_pay")) {
                payingFor = pay->is_custid;
                rt::close(pay);
            }
        });
        w->triggerEvent("ue_Sk");
        // payingFor starts out empty, so this also fails if no payment window was opened.
        QCOMPARE(payingFor, QStringLiteral("C001"));
        // A note row prints nothing; the receipt row prints its receipt.
        QTemporaryDir out;
        // Row 2 is a note. Had it printed anything, the output would have gone to note.pdf, so the
        // absence of that file is the proof.
        w->dw_bill->setRow(2);
        {
            rt::PrintFileScope toFile(out.filePath("note.pdf"));
            w->triggerEvent("ue_Print");
        }
        QVERIFY(!QFile::exists(out.filePath("note.pdf")));
        w->dw_bill->setRow(4);
        {
            // The redirection lasts until the closing brace, so it has ended by the time the file
            // is read.
            rt::PrintFileScope toFile(out.filePath("receipt.pdf"));
            w->triggerEvent("ue_Print");
        }
        QVERIFY(tarvo::test::pdfText(out.filePath("receipt.pdf")).contains(QStringLiteral("和顺商行")));
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());
    }

    // 经办人 on a receipt or payment row is the one its form took, not
    // the user who recorded it; a note's row keeps its recorder.
    void handlerAsStored()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        // Recorder and handler are given different names so that the column shows which of the two
        // it was filled from. The receipt already has 张三 as its handler from the shared documents.
        QVERIFY(mdtest::run(fx.db,
                            "UPDATE T_Bill SET RcdMan = '管理员';"
                            "UPDATE T_BillInPay SET SalesmanName = '李四', RcdMan = '管理员'"));
        auto* w = openList<w_bill_wlz>("w_bill_wlz");
        QVERIFY(w);
        w->dw_bill->setRow(4);
        // The reply is set before the window opens, because a question raised by cb_ok comes up
        // while ue_Sk is still running and the test cannot step in then.
        fx.dialogs.messages().answer(1);
        clienttest::whenModal([&] {
            if (auto* pay = clienttest::openWindow<w_bill_pay>("w_bill_pay")) {
                pay->em_paymoney->setValue(Value(rt::Decimal(70)));
                pay->ddlb_ywy->setText(QStringLiteral("李四"));
                pay->cb_ok->triggerClicked();
            }
        });
        w->triggerEvent("ue_Sk");
        // The user of the session, 管理员, is stored as the recorder and the name from the box as the
        // handler, so the two stay apart in the table too.
        QCOMPARE(mdtest::rows("SELECT RcdMan, SalesmanName FROM T_BillOutPay WHERE PayMoney = 70"),
                 QStringLiteral("管理员|李四"));
        // Entering a receipt does not refresh the list, so the new row shows only after this. It
        // comes last, behind the receipt of 4 March.
        w->triggerEvent("ue_Refresh");
        QStringList handlers;
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            handlers << w->dw_bill->getItemString(r, QStringLiteral("billtype")) + u':'
                    + w->dw_bill->getItemString(r, QStringLiteral("rcdman"));
        QCOMPARE(handlers, (QStringList{"期初:", "销售:管理员", "销售:管理员", "收款:张三", "收款:李四"}));
        rt::close(w);
        auto* in = openList<w_bill_in_wlz>("w_bill_in_wlz");
        QVERIFY(in);
        // Without an earlier purchase the supplier's list has no opening row, so row 1 is the
        // purchase and row 2 the payment.
        QCOMPARE(in->dw_bill->getItemString(2, QStringLiteral("rcdman")), QStringLiteral("李四"));
    }

    void supplierAccount()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        // The window takes its title from gs_menuname while it opens. The name is cleared right
        // after, so that it does not reach a window opened later.
        gs_menuname = QStringLiteral("供应商往来");
        auto* w = openList<w_bill_in_wlz>("w_bill_in_wlz");
        gs_menuname.clear();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("供应商往来"));
        // The purchase leaves 1000 - 50 - 200 = 750, and the payment of 300 brings that to 450.
        // With no supplier chosen and nothing before March there is no opening row.
        QCOMPARE(shown(w->dw_bill), (QStringList{"进货:JH-0007 750", "付款:FK2026030001 450"}));
        QCOMPARE(w->dw_bill->getItem(1, QStringLiteral("s_qkmoney")).toDecimal().toShortString(),
                 QStringLiteral("450"));
        // The letters hd match the beginning of the supplier's Spell, hdsp, and not its name; the
        // search then puts the full name into the box.
        w->sle_supp->setText(QStringLiteral("hd"));
        QVERIFY(w->search->search());
        QCOMPARE(w->sle_supp->text(), QStringLiteral("华东食品"));
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty()) {
            w->QWidget::resize(1100, 560);
            QCoreApplication::processEvents();
            w->grab().save(out + QStringLiteral("/w_bill_in_wlz.png"));
        }
    }

    // The partner's label reads whole beside its box; the totals row holds
    // the count and the figures, and nothing under the partner's name (the
    // opening balance is its own row, the closing one counts it).
    void labelAndTotalsRow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("customer") << "w_bill_wlz";
        QTest::newRow("supplier") << "w_bill_in_wlz";
    }
    void labelAndTotalsRow()
    {
        QFETCH(QString, window);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kDocuments));
        rt::WindowRef ref = rt::open(window);
        // Both windows are reached through their common base, so one test body serves the two of
        // them.
        auto* w = ref.as<bizcore::AccountList>();
        QVERIFY(w);
        w->show();
        w->QWidget::resize(1100, 560);
        // Positions are read only after the resize has been worked through; before that the
        // controls could still have their old places.
        QCoreApplication::processEvents();

        const QRect label = w->st_gys->geometry();
        const QRect box = w->sle_partner->geometry();
        QVERIFY2(label.right() < box.left(), qPrintable(QStringLiteral("%1 / %2").arg(label.right()).arg(box.left())));
        // Beyond not touching the box, the label must be wide enough for its text, or the caption
        // would be cut off.
        QVERIFY2(w->st_gys->fontMetrics().horizontalAdvance(w->st_gys->text()) <= w->st_gys->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(w->st_gys->fontMetrics().horizontalAdvance(w->st_gys->text()))
                                .arg(w->st_gys->contentsRect().width())));

        rt::DataWindow* dw = w->dw_bill;
        const QRect name = dw->cellRect(
            1, window == QLatin1String("w_bill_wlz") ? QStringLiteral("custname") : QStringLiteral("suppname"));
        const QRect count = dw->objectRect(QStringLiteral("s_billno"), 0);
        // An empty rectangle has no useful centre, so the point below could miss the grid and the
        // check would pass for the wrong reason.
        QVERIFY(!name.isEmpty() && !count.isEmpty());
        // The point takes its x from the partner's name in row 1 and its y from the totals row; an
        // empty result from objectAt means nothing is drawn where the two cross.
        const QPoint underName(name.center().x(), count.center().y());
        QCOMPARE(dw->objectAt(underName), QString());
        QVERIFY(!dw->objectRect(QStringLiteral("s_qkmoney"), 0).isEmpty());
        if (window == QLatin1String("w_bill_wlz"))
            QCOMPARE(dw->getItem(1, QStringLiteral("s_qkmoney")).toDecimal().toShortString(), QStringLiteral("140"));
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty())
            w->grab().save(out + QStringLiteral("/%1_totals.png").arg(window));
    }

    // The toolbar buttons of both windows as their menus leave them at open.
    void menus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("customer") << "w_bill_wlz" << QStringList{"刷新", "查看", "收款", "打印", "首条",
                                                                 "上条", "下条", "末条", "设计", "退出"};
        QTest::newRow("supplier") << "w_bill_in_wlz"
                                  << QStringList{"刷新", "查看", "付款", "首条", "上条", "下条", "末条", "退出"};
    }
    void menus()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, captions);
        const QString menuName =
            window == QLatin1String("w_bill_wlz") ? QStringLiteral("m_bill_wlz") : QStringLiteral("m_bill_in_wlz");
        QVERIFY(rt::ClassRegistry::global().findClass(menuName));
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        // The language must be set and its table loaded before the window opens, since the
        // captions are read as the menu leaves them at open.
        gv_lang = QStringLiteral("3"); // English captions
        startup::loadLanguageTable();
        rt::WindowRef ref = rt::open(window);
        auto* w = qobject_cast<bizcore::AccountList*>(ref.get());
        QVERIFY(w && w->menu);
        QStringList texts, expected;
        for (const rt::MenuItem& item : w->menu->items())
            texts << item.toolbarText;
        // 设计 is the one caption expected to stay untranslated. Its own text is not fixed here: the
        // marker replaces whatever differs from the translation, so a translated caption keeps its
        // text and fails the comparison.
        for (const QString& c : captions)
            expected << (c == QStringLiteral("设计") ? QStringLiteral("(as designed)") : f_lang(c));
        // The loop stops at the shorter list, so a missing or extra button cannot cause a read
        // past the end; the comparison below still fails on the different lengths.
        for (int i = 0; i < texts.size() && i < captions.size(); ++i)
            if (captions.at(i) == QStringLiteral("设计") && texts.at(i) != f_lang(captions.at(i)))
                texts[i] = QStringLiteral("(as designed)");
        // The language goes back before the comparison because a failing QCOMPARE leaves the
        // function at once, and later tests would then run with English captions. It cannot go
        // back sooner either, as f_lang above needs the English table.
        gv_lang = QStringLiteral("1");
        startup::loadLanguageTable();
        QCOMPARE(texts, expected);
    }
};

QTEST_MAIN(TestAccountLists)
#include "test_account_lists.moc"
