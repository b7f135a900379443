// What the document windows carry beside their commands, each reached by
// its own name: the lists' numbering (the next delivery-note number) and
// traditional characters, the short column set-up of the spare columns,
// the stock query's new and view events, the invoice number proposal, the
// second waybill template grid and the empty print-copies window.

#include "business/accounts/w_bill_in_wlz.h"
#include "business/accounts/w_bill_wlz.h"
#include "business/accounts/w_xs_fp_edit.h"
#include "business/delivery/w_bill_exp_list.h"
#include "business/documents/list_number.h"
#include "business/orders/w_bill_bj_list.h"
#include "business/orders/w_bill_dd_edit.h"
#include "business/purchases/w_bill_in_edit.h"
#include "business/purchases/w_bill_in_list.h"
#include "business/stock/w_bill_db_list.h"
#include "business/stock/w_bill_pd_list.h"
#include "business/stock/w_bill_sy_list.h"
#include "business/stock/w_store.h"
#include "business/stock/w_store_acc.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;

namespace {

// Opens document windows by name, calls the functions and events they carry, and reads the results
// back from reference arguments, grids, input fields or the database. Tests put their rows into
// the fixture's database before the call that depends on them. Windows may stay open when a test
// ends: cleanup closes them and then tears the fixture down.
template <class W> W* openByName(const char* name) { return rt::open(QString::fromLatin1(name)).as<W>(); }

// Closes the live runtime windows among the top-level widgets and finishes their deletion.
// processEvents alone does not carry out deferred deletes outside a running event loop, so these
// are sent explicitly; otherwise closed windows could outlive the fixture.
void closeAll()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<rt::Window*>(top); w && w->isLive())
            rt::close(w);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds a window that is already open, where openByName asks the runtime to open one. It returns
// the first live match, or null when there is none, so a test can tell whether an event opened the
// window it should.
template <class W> W* openWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(top); w && w->isLive())
            return w;
    return nullptr;
}

// A list layout with the three spare columns hidden, headings for the first
// and the third only.
const char* kSpareLayout = R"(release 1;
rizazarori(units=0 processing=1 color=1073741824)
header(height=80)
detail(height=80)
table(column=(type=char(20) name=billno dbname="BillNO")
 column=(type=char(20) name=rem1 dbname="Rem1")
 column=(type=char(20) name=rem2 dbname="Rem2")
 column=(type=char(20) name=rem3 dbname="Rem3")
 retrieve="SELECT BillNO, Rem1, Rem2, Rem3 FROM T_Bill")
text(name=rem1_t band=header text="备注1" visible="0" x="100" y="4" height="60" width="200")
text(name=rem3_t band=header text="备注3" x="500" y="4" height="60" width="200")
column(name=billno band=detail id=1 x="0" y="4" height="60" width="100")
column(name=rem1 band=detail id=2 visible="0" x="100" y="4" height="60" width="200")
column(name=rem2 band=detail id=3 visible="0" x="300" y="4" height="60" width="200")
column(name=rem3 band=detail id=4 visible="0" x="500" y="4" height="60" width="200")
)";

} // namespace

class TestCarriedFunctions : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        // Column settings with flag '1' are removed so that shortSetCol works only with the rows
        // it inserts itself.
        QVERIFY(run("DELETE FROM T_Bill_Col WHERE TableFlag = '1'"));
    }
    void cleanup()
    {
        // QtTest runs cleanup after a failed test as well, so windows left by an early return are
        // closed here, before the database under them goes.
        closeAll();
        fx.tearDown();
    }

    // The next delivery-note number of today (2017-12-08) by options 6 to 9.
    void listNumber_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("stored"); // BillNO|NYear|NMonth|NDate of a stored note, "" none
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("showNo");
        // With no length and no pattern the number is the bare count, without leading zeros.
        QTest::newRow("plain, no note, no length") << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "1"
                                                   << "1";
        QTest::newRow("plain, length 4") << ""
                                         << ""
                                         << "4"
                                         << ""
                                         << ""
                                         << "0001"
                                         << "0001";
        // The stored note ends in 0009, so the count becomes 10, padded to four digits as 0010
        // behind 201712. Prefix and suffix go into showNo only; billNo stays without them.
        QTest::newRow("month after 0009") << "XS"
                                          << "-A"
                                          << "4"
                                          << "[年][月][流水号]"
                                          << "2017120009|2017|12|2017-12-01 08:00:00"
                                          << "2017120010"
                                          << "XS2017120010-A";
        // The stored 0009 belongs to November. A pattern with year and month counts within the
        // month, so December begins again at 0001.
        QTest::newRow("another month starts at 1") << ""
                                                   << ""
                                                   << "4"
                                                   << "[年][月][流水号]"
                                                   << "2017110009|2017|11|2017-11-30 08:00:00"
                                                   << "2017120001"
                                                   << "2017120001";
        // Year, month and day give 20171208, and the count 1 follows without padding because the
        // length is empty.
        QTest::newRow("day, unpadded") << ""
                                       << ""
                                       << ""
                                       << "[年][月][日][流水号]"
                                       << ""
                                       << "201712081"
                                       << "201712081";
        // A pattern with the year alone counts through the whole year: April's 041 is followed in
        // December by 042, padded to three digits. The suffix again shows in showNo only.
        QTest::newRow("year") << ""
                              << "号"
                              << "3"
                              << "[年][流水号]"
                              << "2017041|2017|4|2017-04-02 08:00:00"
                              << "2017042"
                              << "2017042号";
    }
    void listNumber()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, length);
        QFETCH(QString, pattern);
        QFETCH(QString, stored);
        QFETCH(QString, billNo);
        QFETCH(QString, showNo);
        QVERIFY(deliverytest::setOption("6", prefix));
        QVERIFY(deliverytest::setOption("7", suffix));
        QVERIFY(deliverytest::setOption("8", length));
        QVERIFY(deliverytest::setOption("9", pattern));
        if (!stored.isEmpty()) {
            // The four parts are number, year, month and date. The number fills both BillNO and
            // ShowNO, and the date both NDate and BillDate.
            const QStringList f = stored.split(u'|');
            QCOMPARE(rt::sqlca().execute("INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, NDate, BillDate) "
                                         "VALUES (1, ?, ?, ?, ?, ?, ?)",
                                         {f[0], f[0], f[1].toInt(), f[2].toInt(), f[3], f[3]}),
                     0);
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        // Both strings start with a text that no expected number equals, so a call that left
        // either reference argument untouched would fail the comparison.
        QString b = QStringLiteral("kept"), s = QStringLiteral("kept");
        QCOMPARE(bizcore::listGetNo(b, s), 1);
        QCOMPARE(b, billNo);
        QCOMPARE(s, showNo);

        // Every list that carries the function answers the same.
        auto check = [&](const char* name, auto&& call) {
            // Asking for a number does not use it up: no note is stored between the calls, so each
            // window must give the same answer as listGetNo. A failed QCOMPARE in here returns
            // from the lambda only; the failure is recorded and the remaining windows are still
            // asked.
            QString wb, ws;
            QCOMPARE(call(wb, ws), 1);
            QVERIFY2(wb == billNo && ws == showNo, name);
        };
        check("w_store", [](QString& b2, QString& s2) { return openByName<w_store>("w_store")->fu_getno(b2, s2); });
        check("w_store_acc",
              [](QString& b2, QString& s2) { return openByName<w_store_acc>("w_store_acc")->fu_getno(b2, s2); });
        check("w_bill_in_wlz",
              [](QString& b2, QString& s2) { return openByName<w_bill_in_wlz>("w_bill_in_wlz")->fu_getno(b2, s2); });
        check("w_bill_in_list",
              [](QString& b2, QString& s2) { return openByName<w_bill_in_list>("w_bill_in_list")->fu_getno(b2, s2); });
        check("w_bill_exp_list", [](QString& b2, QString& s2) {
            return openByName<w_bill_exp_list>("w_bill_exp_list")->fu_getno(b2, s2);
        });
    }

    // One text in traditional characters, whichever window converts it.
    void gbToBig()
    {
        // Latin letters, digits and the full stop are mixed in to show that conversion leaves them
        // as they are.
        const QString src = QStringLiteral("发货单 No.12 盘点");
        const QString big = QStringLiteral("發貨單 No.12 盤點");
        QCOMPARE(openByName<w_store>("w_store")->fu_gbtobig(src), big);
        QCOMPARE(openByName<w_store_acc>("w_store_acc")->fu_gbtobig(src), big);
        QCOMPARE(openByName<w_bill_in_wlz>("w_bill_in_wlz")->fu_gbtobig(src), big);
        QCOMPARE(openByName<w_bill_pd_list>("w_bill_pd_list")->fu_gbtobig(src), big);
        QCOMPARE(openByName<w_bill_exp_list>("w_bill_exp_list")->fu_gbtobig(src), big);
        auto* order = openByName<w_bill_dd_edit>("w_bill_dd_edit");
        QVERIFY(order);
        QCOMPARE(order->fu_gbtobig(src), big);
        QCOMPARE(order->fu_gbtobig(QString()), QString());
        // Marked unchanged so that the editor does not count as edited when cleanup closes it.
        order->markUnchanged();
    }

    // The print grids a window converts: its visible texts and the values of
    // its visible text columns; numbers and hidden objects stay.
    void setBig()
    {
        auto* wlz = openByName<w_bill_in_wlz>("w_bill_in_wlz");
        QVERIFY(wlz);
        // The row goes into the print grid before the call, since fu_setbig converts the values
        // the grid holds at that moment.
        rt::DataStore& in = wlz->dw_print->dataStore();
        const int r = in.insertRow(0);
        in.setItem(r, QStringLiteral("productname"), QStringLiteral("钢线"));
        QCOMPARE(wlz->fu_setbig(), 1);
        QCOMPARE(in.getItemString(r, QStringLiteral("productname")), QStringLiteral("鋼線"));

        auto* pd = openByName<w_bill_pd_list>("w_bill_pd_list");
        QVERIFY(pd);
        rt::DataStore& print = pd->dw_print->dataStore();
        const int p = print.insertRow(0);
        print.setItem(p, QStringLiteral("productname"), QStringLiteral("盘点用纸"));
        // A decimal column beside the text column: the value must come back as the number 3 after
        // the conversion.
        print.setItem(p, QStringLiteral("pdamount"), rt::Value(rt::Decimal(3)));
        QCOMPARE(pd->fu_setbig(), 1);
        QCOMPARE(print.getItemString(p, QStringLiteral("productname")), QStringLiteral("盤點用紙"));
        QCOMPARE(print.describe(QStringLiteral("t_title.text")), QStringLiteral("庫存商品盤點表"));
        QCOMPARE(print.getItem(p, QStringLiteral("pdamount")).toDecimal(), rt::Decimal(3));

        // The order editor converts whatever its print grid holds.
        auto* order = openByName<w_bill_dd_edit>("w_bill_dd_edit");
        QVERIFY(order);
        rt::DataStore& grid = order->dw_print->dataStore();
        // The grid gets a small layout of its own with one visible and one hidden heading and one
        // text and one decimal column, so the expected result does not depend on a print layout
        // chosen elsewhere.
        QCOMPARE(grid.create(QString::fromUtf8(R"(release 1;
rizazarori(units=0 processing=0)
header(height=80)
detail(height=80)
table(column=(type=char(20) name=productname dbname="ProductName")
 column=(type=decimal(2) name=price dbname="Price")
 retrieve="SELECT ProductName, Price FROM T_Product")
text(name=t_1 band=header text="订货单" x="0" y="4" height="60" width="200")
text(name=t_2 band=header text="订货" visible="0" x="300" y="4" height="60" width="200")
column(name=productname band=detail id=1 x="0" y="4" height="60" width="200")
column(name=price band=detail id=2 x="300" y="4" height="60" width="200")
)")),
                 1);
        const int o = grid.insertRow(0);
        grid.setItem(o, 1, QStringLiteral("铝条"));
        QCOMPARE(order->fu_setbig(), 1);
        // The visible heading is converted, while the hidden one keeps its simplified text.
        QCOMPARE(grid.describe(QStringLiteral("t_1.text")), QStringLiteral("訂貨單"));
        QCOMPARE(grid.describe(QStringLiteral("t_2.text")), QStringLiteral("订货"));
        QCOMPARE(grid.getItemString(o, 1), QStringLiteral("鋁條"));
        order->markUnchanged();
    }

    // The short column set-up reads the delivery-note head settings: the
    // first row of each spare column decides, a width of 0 leaves it, an
    // empty caption is a caption; nothing is hidden; a heading the layout
    // lacks is no error.
    void shortSetCol()
    {
        // Rem1 has two rows, and 901 must win over 904, so the heading becomes 车号 and not 第二. Rem2
        // has width 0 under flag '1'; row 905 gives it width 9 but under flag '3', so a read that
        // ignored the flag would show the column. Rem3 has a width and an empty caption.
        QVERIFY(run("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, SortID, TableFlag) VALUES "
                    "(901, 'Rem1', '车号', 10, 1, '1'), (902, 'Rem2', '司机', 0, 2, '1'), "
                    "(903, 'Rem3', '', 8, 3, '1'), (904, 'Rem1', '第二', 10, 4, '1'), "
                    "(905, 'Rem2', '进货', 9, 5, '3')"));
        auto* list = openByName<w_bill_in_list>("w_bill_in_list");
        QVERIFY(list);
        rt::DataStore& grid = list->dw_bill->dataStore();
        // The three spare columns start hidden in this layout, so a column that is visible
        // afterwards was shown by fu_setcol.
        QCOMPARE(grid.create(QString::fromUtf8(kSpareLayout)), 1);
        QCOMPARE(list->fu_setcol(), 1);
        QCOMPARE(grid.describe("rem1.visible"), QStringLiteral("1"));
        QCOMPARE(grid.describe("rem1_t.text"), QStringLiteral("车号"));
        // Showing a column does not show its heading: rem1_t gets the new text but keeps the
        // visibility the layout gave it.
        QCOMPARE(grid.describe("rem1_t.visible"), QStringLiteral("0"));
        QCOMPARE(grid.describe("rem2.visible"), QStringLiteral("0"));
        QCOMPARE(grid.describe("rem3.visible"), QStringLiteral("1"));
        // The empty caption replaces the layout's 备注3 instead of being skipped.
        QCOMPARE(grid.describe("rem3_t.text"), QString());

        // Shown stays shown when the settings no longer ask for it.
        QVERIFY(run("UPDATE T_Bill_Col SET ColLen = 0 WHERE TableFlag = '1'"));
        QCOMPARE(list->fu_setcol(), 1);
        QCOMPARE(grid.describe("rem1.visible"), QStringLiteral("1"));

        // The other lists that carry it, on their own layouts (which hold no
        // spare column objects): nothing to show, no error.
        QVERIFY(run("UPDATE T_Bill_Col SET ColLen = 10 WHERE TableFlag = '1'"));
        const char* names[] = {"w_bill_in_wlz",  "w_bill_wlz",     "w_bill_sy_list",
                               "w_bill_pd_list", "w_bill_bj_list", "w_bill_db_list"};
        for (const char* name : names) {
            auto* w = openByName<bizcore::DocumentList>(name);
            QVERIFY2(w, name);
            // The whole layout text is compared before and after, which catches a change to any
            // object and not just to the spare columns.
            const QString before = w->dw_bill->dataStore().layout()->syntax();
            QVERIFY2(w->fu_setcol() == 1, name);
            QVERIFY2(w->dw_bill->dataStore().layout()->syntax() == before, name);
        }
    }

    // 新增 and 查看 of the stock query, sent by name.
    void stockQueryNewAndView()
    {
        // Store A is also the beginning of store AB, so choosing by a partial match could land on
        // the wrong one. ZZ has stock but no dictionary entry, which the second view below relies
        // on.
        QVERIFY(run("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                    "('00069901', '0006', '仓库', 'A', 'A'), ('00069902', '0006', '仓库', 'AB', 'AB');"
                    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell) VALUES (1, 'P1', '苹果汁', 'pgz');"
                    "INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Amount, InPrice, Price) VALUES "
                    "(1, 'AB', 'P1', '苹果汁', '', 3, 2, 5), (2, 'ZZ', 'P1', '苹果汁', '', 1, 2, 5)"));
        auto* w = openByName<w_store>("w_store");
        QVERIFY(w);
        QCOMPARE(w->dw_bill->rowCount(), 2);
        // Rows are looked up by store, so the test does not depend on the order in which the query
        // lists them.
        const int ab = w->dw_bill->find("ck = 'AB'", 1, 2), zz = w->dw_bill->find("ck = 'ZZ'", 1, 2);
        QVERIFY(ab > 0 && zz > 0);

        w->dw_bill->setRow(ab);
        // The event is sent as ue_View here and as ue_view further down; both spellings must reach
        // the same handler.
        w->triggerEvent("ue_View");
        auto* acc = openWindow<w_store_acc>();
        QVERIFY(acc);
        QCOMPARE(acc->ddplb_ck->text(), QStringLiteral("AB"));
        QCOMPARE(acc->sle_pid->text(), QStringLiteral("P1"));
        QCOMPARE(acc->sle_name->text(), QStringLiteral("苹果汁"));
        // A store the choice does not offer: every store's movements.
        w->dw_bill->setRow(zz);
        w->triggerEvent("ue_view");
        // The second view must land in the movements window that is already open, so the fields
        // read next through acc show the new choice and not the old AB.
        QCOMPARE(openWindow<w_store_acc>(), acc);
        QCOMPARE(acc->ddplb_ck->text(), QStringLiteral("全部"));
        QCOMPARE(acc->sle_pid->text(), QStringLiteral("P1"));

        w->triggerEvent("ue_New");
        auto* purchase = openWindow<w_bill_in_edit>();
        QVERIFY(purchase);
        // The purchase editor must open as a new document, not on a stored one.
        QCOMPARE(purchase->ii_isnew, 1);
        QCOMPARE(purchase->ii_show, 0);
        purchase->markUnchanged();
        // Opening the editor alone must leave the query's two rows as they were.
        QCOMPARE(w->dw_bill->rowCount(), 2);
    }

    // Invoice entry's proposal: the receipts' month numbers, into the number.
    void invoiceNumber()
    {
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C001', '和顺商行')"));
        // Declared outside the callback because the window is gone once runModal returns; the
        // numbers are compared after that.
        QString first, next;
        mdtest::runModal<w_xs_fp_edit>("w_xs_fp_edit", rt::Value("C001"), [&](w_xs_fp_edit* w) {
            // No receipt exists yet, so the proposal is the month's first, SK2017120001.
            QCOMPARE(w->fu_getno(), 1);
            first = w->sle_billno->text();
            // December's 0007 leads to 0008. November's 0099 is higher but belongs to another
            // month and must not count.
            QVERIFY(run("INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth) VALUES "
                        "(1, 'SK2017120007', 2017, 12), (2, 'SK2017110099', 2017, 11)"));
            QCOMPARE(w->fu_getno(), 1);
            next = w->sle_billno->text();
            // The proposal is cleared and the entry cancelled; the count of T_BillOutFp below
            // shows that proposing a number stores no invoice.
            w->sle_billno->setText(QString());
            w->cb_cancel->triggerClicked();
        });
        QCOMPARE(first, QStringLiteral("SK2017120001"));
        QCOMPARE(next, QStringLiteral("SK2017120008"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillOutFp"), QStringList{"0"});
    }

    // The second waybill template grid: the waybill templates with number,
    // name, default and remark.
    void waybillStyleGrid()
    {
        // Templates of type '2' are cleared first so that the row count is exact. Row 802 has type
        // '1' and must stay out, which is why retrieve is expected to return 1.
        QVERIFY(run("DELETE FROM T_Bill_Style WHERE BillType = '2';"
                    "INSERT INTO T_Bill_Style (IID, StyleName, BillType, IsDefault, Rem, ReportDw) VALUES "
                    "(801, 'dw_exp_01', '2', '1', '常用', '顺路快递'), (802, 'x', '1', '0', '', '另一种单据')"));
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_exp_style")), 1);
        ds.setTransObject(rt::sqlca());
        QCOMPARE(ds.retrieve(), 1);
        QCOMPARE(ds.getItemString(1, "reportdw"), QStringLiteral("顺路快递"));
        QCOMPARE(ds.getItemString(1, "isdefault"), QStringLiteral("1"));
        QCOMPARE(ds.getItemString(1, "rem"), QStringLiteral("常用"));
        QStringList headings;
        // The headings are read from the layout's text objects, named after the column with _t
        // added, and compared as one list so that a failure shows which position differs.
        for (const char* h : {"iid_t", "reportdw_t", "isdefault_t", "rem_t"})
            headings << ds.describe(QString::fromLatin1(h) + ".text");
        QCOMPARE(headings, (QStringList{"序号", "单据名称", "是否默认", "备注"}));
    }

    // The window must open by its name and carry its title, with neither a grid nor a command
    // button anywhere inside it.
    void printCopiesWindow()
    {
        auto* w = rt::open(QStringLiteral("w_barcode_print_num")).as<rt::Window>();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("打印份数"));
        QVERIFY(w->findChildren<rt::DataWindow*>().isEmpty());
        QVERIFY(w->findChildren<rt::CommandButton*>().isEmpty());
    }
};

QTEST_MAIN(TestCarriedFunctions)
#include "test_carried_functions.moc"
