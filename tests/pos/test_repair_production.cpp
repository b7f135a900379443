// The repair list's production orders on shop 1, with shop 2's orders of
// the same numbers never read or changed: the spreadsheet import, the
// approval, receipt and printed marks, numbering, the batch print, the
// export into the model workbook; and the list's waybill, find and column
// commands sent by name.

#include "business/delivery/w_bill_exp.h"
#include "business/delivery/w_bill_find.h"
#include "business/documents/w_pwd.h"
#include "business/menus/m_bill_list.h"
#include "business/templates/w_bill_style.h"
#include "common/w_printview.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/service/shop_session.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/print_queues.h"
#include "tests/support/spreadsheet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

using namespace postest;
using pos::w_bill_wx_list;
using rt::Value;

namespace {

// One repair order of a shop under each number, so that the list has rows.
bool repairOrders(const QString& reg, const QStringList& numbers)
{
    // IID is built from shop and number, so both shops can hold the same BillNO without their rows
    // colliding. A failed insert returns before the commit; an empty list just commits.
    for (const QString& no : numbers)
        if (!run(db(),
                 "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO, NYear, NMonth, SendDate, NDate, CustID, "
                 "CustName, Ck, BillStatus, IsCheck, BillMoney) VALUES (?, ?, ?, ?, 2026, 12, ?, ?, 'C1', '客户', "
                 "'门店', '2026-12-01 等待维修', '未审核', 0)",
                 {reg + u'-' + no, reg, no, QStringLiteral("WX") + no, QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                  QDateTime(QDate(2026, 12, 1), QTime(0, 0))}))
            return false;
    return db().commit() == 0;
}

// A production order of a shop: head and lines (product, quantity, price).
bool productionOrder(const QString& reg, const QString& no, int key, int lines, const QString& cust = QStringLiteral("甲厂"))
{
    // The key must differ between orders of either shop, because it is the head's IID and the base
    // of the line IIDs. The shop is appended to the customer name, so 甲厂 on shop 1 is stored as
    // 甲厂1 and a read from the wrong shop shows up in the text. The head figures are simple
    // functions of the line count, not sums of the lines: five lines give BillNum 5 and BillMoney
    // 25.
    if (!run(db(),
             "INSERT INTO t_bill_sc (IID, RegID, BillNO, ShowNO, NYear, NMonth, NDate, BillDate, SendDate, CustID, "
             "CustName, Tel, BillNum, BillMoney, IsCheck) VALUES (?, ?, ?, ?, 2026, 12, ?, ?, ?, 'K1', ?, '0571', ?, ?, "
             "'未审核')",
             {key, reg, no, QStringLiteral("SC") + no, QDateTime(QDate(2026, 12, 2), QTime(9, 30)),
              QDateTime(QDate(2026, 12, 2), QTime(0, 0)), QDateTime(QDate(2026, 12, 2), QTime(0, 0)), cust + reg,
              lines, lines * 5}))
        return false;
    // Line i gets amount i, price 5 and IID key * 100 + i, so key 10 with 13 lines takes 1001 to
    // 1013 and stays clear of key 11 as long as an order has fewer than 100 lines. SortID runs
    // backwards, from the line count down to 1, so reading by SortID gives a different order than
    // reading by IID.
    for (int i = 1; i <= lines; ++i)
        if (!run(db(),
                 "INSERT INTO t_billscdetail (IID, RegID, BillNO, ProductID, ProductName, Unit, Amount, Price, "
                 "BillMoney, SortID) VALUES (?, ?, ?, ?, ?, '件', ?, 5, ?, ?)",
                 {key * 100 + i, reg, no, QStringLiteral("P%1").arg(i), QStringLiteral("零件%1-%2").arg(reg).arg(i),
                  i, i * 5, lines + 1 - i}))
            return false;
    return db().commit() == 0;
}

QString production(const QString& reg)
{
    // Both queries are ordered by IID, so two dumps of unchanged data are equal as strings.
    // Selecting every column lets a comparison catch a change in a field that no test names.
    return rows(db(), QStringLiteral("SELECT * FROM t_bill_sc WHERE RegID = ? ORDER BY IID"), {reg}) + u'\n'
        + rows(db(), QStringLiteral("SELECT * FROM t_billscdetail WHERE RegID = ? ORDER BY IID"), {reg});
}

QString shop2()
{
    // The snapshot has to be taken after shop 2's rows are inserted and before the action under
    // test, then compared with a second call at the end.
    QString all = production(QStringLiteral("2"));
    // Table names cannot be bound as parameters, so they are put into the text from this fixed
    // list.
    for (const char* t : {"T_Bill_Wx", "T_Customer", "T_Product", "T_Bill_Style"})
        all += rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = '2' ORDER BY IID").arg(QString::fromLatin1(t)));
    return all;
}

// The production-order template: head fields, line fields and a foot,
// tagged with the workbook cells they fill.
QString productionLayout()
{
    // The tags decide the cell: top_2_4 is row 2, column 4; det_2 is column 2 of each line row;
    // det_x_5 is column 5 of each line row, which exportOrder() expects to hold a number; bot_1_5
    // is column 5 of the first foot row. A column's id is its place in the table list, so
    // reordering that list means renumbering the ids. The text tagged det_3 is there to show that
    // its column stays empty in the line rows.
    return QStringLiteral(
        "release 1;\n"
        "rizazarori(units=0 processing=0 color=1073741824 print.margin.top=0 print.margin.bottom=0 "
        "print.margin.left=0 print.margin.right=0)\n"
        "header(height=200 color=\"536870912\")\n"
        "detail(height=76 color=\"536870912\")\n"
        "summary(height=80 color=\"536870912\")\n"
        "footer(height=0 color=\"536870912\")\n"
        "table(column=(type=char(255) name=t_bill_sc_billno dbname=\"t_bill_sc_billno\")\n"
        " column=(type=char(255) name=t_bill_sc_custname dbname=\"t_bill_sc_custname\")\n"
        " column=(type=datetime name=t_bill_sc_ndate dbname=\"t_bill_sc_ndate\")\n"
        " column=(type=decimal(2) name=t_bill_sc_billmoney dbname=\"t_bill_sc_billmoney\")\n"
        " column=(type=char(255) name=t_billscdetail_productname dbname=\"t_billscdetail_productname\")\n"
        " column=(type=decimal(6) name=t_billscdetail_amount dbname=\"t_billscdetail_amount\")\n"
        " column=(type=decimal(6) name=t_billscdetail_price dbname=\"t_billscdetail_price\")\n"
        " column=(type=long name=t_billscdetail_sortid dbname=\"t_billscdetail_sortid\"))\n"
        "text(name=t_1 band=header text=\"生产单\" x=\"10\" y=\"4\" height=\"64\" width=\"600\" tag=\"?\")\n"
        "column(name=t_bill_sc_billno band=header id=1 x=\"10\" y=\"80\" height=\"64\" width=\"600\" tag=\"top_2_2\")\n"
        "column(name=t_bill_sc_ndate band=header id=3 x=\"700\" y=\"80\" height=\"64\" width=\"600\" tag=\"top_2_4\")\n"
        "column(name=t_bill_sc_custname band=header id=2 x=\"10\" y=\"140\" height=\"64\" width=\"600\" tag=\"top_3_2\")\n"
        "column(name=t_bill_sc_billmoney band=header id=4 x=\"700\" y=\"140\" height=\"64\" width=\"400\" tag=\"top_3_4\")\n"
        "column(name=t_billscdetail_productname band=detail id=5 x=\"10\" y=\"4\" height=\"64\" width=\"900\" "
        "tag=\"det_2\")\n"
        "column(name=t_billscdetail_amount band=detail id=6 x=\"920\" y=\"4\" height=\"64\" width=\"300\" "
        "tag=\"det_x_5\")\n"
        "column(name=t_billscdetail_price band=detail id=7 x=\"1230\" y=\"4\" height=\"64\" width=\"300\" tag=\"det_6\")\n"
        "text(name=t_2 band=detail text=\"不写\" x=\"1540\" y=\"4\" height=\"64\" width=\"100\" tag=\"det_3\")\n"
        "text(name=t_3 band=summary text=\"共计\" x=\"10\" y=\"4\" height=\"64\" width=\"300\" tag=\"bot_1_2\")\n"
        "compute(name=c_sum band=summary expression=\"sum(t_billscdetail_amount for all)\" x=\"920\" y=\"4\" "
        "height=\"64\" width=\"300\" tag=\"bot_1_5\")\n");
}

bool productionTemplate(const QString& reg, int iid, int rowsPerPage)
{
    // The template is stored as the shop's default for 生产单, which is why batchPrint() expects it
    // to be preselected in the picker. Row holds the lines per page, from which the preview's row
    // count follows.
    return run(db(),
               "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, BillType, DwSyntax, Row, IsDefault, IsShowSort) "
               "VALUES (?, ?, '生产单', '1', ?, ?, '1', 0)",
               {iid, reg, productionLayout(), rowsPerPage})
        && db().commit() == 0;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and again for each row of its
// _data() function, so no row sees the database changes of another. The tests act through the open
// list window, then check both its rows and the tables behind it.
class TestRepairProduction : public QObject {
    Q_OBJECT
    Fixture fx;
    // Lives as long as the test object, so the import rows share it; most of them write the same
    // name, import.xlsx.
    QTemporaryDir dir;

    w_bill_wx_list* openList()
    {
        // Opens the window by its registered name and hands pending events a turn before
        // activating it. The result is null if the opened window is of another type, so callers
        // verify it before use. Shop, user and option rows must be in the database before this
        // call.
        const rt::WindowRef ref = rt::open(QStringLiteral("w_bill_wx_list"));
        auto* w = ref.as<w_bill_wx_list>();
        QCoreApplication::processEvents();
        if (w)
            w->activate();
        return w;
    }

    int rowOf(w_bill_wx_list* w, const QString& no)
    {
        // Datawindow rows count from 1, which leaves 0 free to mean that the number is not among
        // the loaded rows. Looking rows up by number keeps batchPrint() independent of the list's
        // sort order.
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItemString(r, QStringLiteral("billno")) == no)
                return r;
        return 0;
    }

private slots:
    // Runs once before the first test; a failure here stops the whole run.
    void initTestCase() { QVERIFY(postest::loadRepairLibraries()); }
    void init()
    {
        // Order matters: the database first, then the admin's store row, then the shop session and
        // the clock.
        QVERIFY(fx.setUp());
        // As a shop is seeded: its admin works in every store.
        QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (2, '1', 'admin', '全部')")
                && db().commit() == 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        // The expected values depend on this moment: import and numbering build numbers that start
        // with 20261203, and an imported head gets 2026-12-03 10:00:00 as its NDate.
        rt::setFixedClock(QDateTime(QDate(2026, 12, 3), QTime(10, 0)));
        gs_userid = QStringLiteral("admin");
    }
    void cleanup()
    {
        // Qt Test calls this after a failed test too, so the fixed clock and the session do not
        // carry over into the next one.
        rt::setFixedClock(QDateTime());
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // Approval, its reversal and the receipt mark, sent by name, on the
    // production order of the row's number.
    void marks_data()
    {
        // Each row pairs the mark on the list's row with a production order that is stored as 未审核.
        // Where the two differ, the expected message shows which of them the command goes by.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("shown");    // the row's mark as the list shows it
        QTest::addColumn<QString>("password"); // option 45; "" none
        QTest::addColumn<QString>("typed");    // "<cancel>": the prompt closed
        QTest::addColumn<bool>("hasOrder");    // a production order carries the number
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // IsCheck|IsSk afterwards
        QTest::addColumn<QString>("row");    // the row's mark afterwards
        QTest::newRow("approve an unapproved one")
            << "ue_Check" << "未审核" << "" << "" << true << "审核成功！" << "已审核|<null>" << "已审核";
        // The list row says approved while the stored order is not, and the refusal is still
        // expected: the command judges by the row's mark, and the stored 未审核 stays.
        QTest::newRow("approve an approved one")
            << "ue_Check" << "已审核" << "" << "" << true << "该单据已经审核，不能重复审核！" << "未审核|<null>" << "已审核";
        // An option of blanks counts as no password, so no prompt is expected.
        QTest::newRow("un-approve, no password")
            << "ue_UnCheck" << "已审核" << "  " << "" << true << "反审核成功！" << "未审核|<null>" << "未审核";
        // Blanks around the stored password are ignored: the option " pw1 " accepts "pw1".
        QTest::newRow("un-approve, password right")
            << "ue_UnCheck" << "已审核" << " pw1 " << "pw1" << true << "反审核成功！" << "未审核|<null>" << "未审核";
        // What the user types is taken exactly, so a leading blank makes it wrong although the
        // same blank in the option would not matter.
        QTest::newRow("un-approve, password wrong")
            << "ue_UnCheck" << "已审核" << "pw1" << " pw1" << true << "您输入的反审核密码不正确，请重试！"
            << "未审核|<null>" << "已审核";
        // Closing the prompt ends like a wrong password: the same message, and nothing changed.
        QTest::newRow("un-approve, prompt closed")
            << "ue_UnCheck" << "已审核" << "pw1" << "<cancel>" << true << "您输入的反审核密码不正确，请重试！"
            << "未审核|<null>" << "已审核";
        QTest::newRow("un-approve an unapproved one")
            << "ue_UnCheck" << "未审核" << "" << "" << true << "该单据未经审核，不需要进行反审核！" << "未审核|<null>"
            << "未审核";
        // The receipt mark goes into IsSk and leaves IsCheck alone, so an unapproved order can be
        // marked as received.
        QTest::newRow("received") << "ue_Sk" << "未审核" << "" << "" << true << "收款成功！" << "未审核|已收款"
                                  << "未审核";
        // Shop 2 still has an order of this number, so finding nothing shows that the search is
        // limited to the shop. The stored result is empty because shop 1 has no head at all.
        QTest::newRow("no production order of the number")
            << "ue_Check" << "未审核" << "" << "" << false << "没有找到生产单2026120001" << "" << "未审核";
    }
    void marks()
    {
        QFETCH(QString, event);
        QFETCH(QString, shown);
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, hasOrder);
        QVERIFY(repairOrders(QStringLiteral("1"), {QStringLiteral("2026120001")}));
        QVERIFY(repairOrders(QStringLiteral("2"), {QStringLiteral("2026120001")}));
        // The list is opened after this update, so its row starts with the mark that the data row
        // asks for.
        QVERIFY(run(db(), "UPDATE T_Bill_Wx SET IsCheck = ? WHERE RegID = '1'", {shown}));
        if (hasOrder)
            QVERIFY(productionOrder(QStringLiteral("1"), QStringLiteral("2026120001"), 1, 1));
        QVERIFY(productionOrder(QStringLiteral("2"), QStringLiteral("2026120001"), 2, 1));
        // Option 45 holds the password for reversing an approval. The commit comes before the
        // window opens.
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '45'", {password}) && db().commit() == 0);
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        w->dw_bill->setRow(1);
        QStringList prompted;
        // The handler has to be in place before the event is sent, because the modal prompt holds
        // up triggerEvent() until someone answers it. With a blank password none is installed, and
        // the count checked further down must be 0.
        if (!password.trimmed().isEmpty()) {
            clienttest::whenModal([&] {
                auto* p = qobject_cast<w_pwd*>(QApplication::activeModalWidget());
                QVERIFY(p);
                prompted << QStringLiteral("w_pwd");
                if (typed == u"<cancel>") {
                    // The qualified call takes QWidget's own close, whatever w_pwd or its bases
                    // declare under that name.
                    p->QWidget::close();
                    return;
                }
                p->sle_pwd->setText(typed);
                p->cb_ok->triggerClicked();
            });
        }
        rt::triggerEvent(w, event);
        QFETCH(QString, message);
        // Comparing the whole list also catches a second message after the expected one.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        QCOMPARE(prompted.size(), password.trimmed().isEmpty() ? 0 : 1);
        // QTEST compares with the column of the current data row. An SQL null is shown as <null>,
        // so 未审核|<null> means not approved and no receipt mark.
        QTEST(rows(db(), "SELECT IsCheck, IsSk FROM t_bill_sc WHERE RegID = '1'"), "stored");
        QFETCH(QString, row);
        // The row has to follow the production order without the list being reopened: after an
        // approval it shows 已审核, while T_Bill_Wx still holds 未审核, as checked below.
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("ischeck")), row);
        if (event == u"ue_Sk")
            QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("issk")), QStringLiteral("已收款"));
        // The repair order itself keeps its marks.
        QCOMPARE(rows(db(), "SELECT IsCheck FROM T_Bill_Wx WHERE RegID = '1'"), shown);
        QCOMPARE(shop2(), before);
    }

    // The sheet's rows become orders of the shop, a run of one key each,
    // with the customers and products it names; a refused row leaves
    // nothing, naming the row.
    void import_data()
    {
        QTest::addColumn<QByteArray>("sheet"); // CSV: heading, then the nine columns
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("heads"); // BillNO ShowNO Rem1 CustID CustName BillNum BillMoney
        QTest::addColumn<QString>("lines"); // BillNO ProductID ProductName GG Unit Amount Price InMoney BillMoney
        QTest::addColumn<QString>("file");
        const QByteArray heading = "日期,单据,客户,商品,规格,数量,单位,单价,金额\n";
        // Runs of one key are orders (A, B, A: three); only an order's first
        // row gives its date and customer; an empty key ends the sheet.
        const QByteArray good = heading + "2026-12-01,A,S1会员,S1衬衫,G1,2,件,10,20\n"
                                          "2026-12-05,A,别人,新零件,,3,个,4,15\n"
                                          "2026-12-02,B,新客户,新零件,,1,个,4,4\n"
                                          "2026-12-02,A,新客户,S1裤子,G2,1,件,20,20\n"
                                          ",,,,,,,,\n"
                                          "2026-12-02,C,新客户,S1裤子,G2,1,件,20,20\n";
        // First order: amounts 2 + 3 = 5 and money 20 + 15 = 35, for customer C1 from its first
        // row; 别人 in its second row is ignored. 新客户 is created as 00202 for the second order and
        // used again by the third. The key A returns after B and so starts a third order. C stands
        // after the empty row and yields nothing.
        const QString heads = "20261203001|20261203001|A|C1|S1会员|5|35\n"
                              "20261203002|20261203002|B|00202|新客户|1|4\n"
                              "20261203003|20261203003|A|00202|新客户|1|20";
        // Products are matched by name: S1衬衫 and S1裤子 resolve to the shop's P1 and P2 with their
        // InMoney of 12. 新零件 is unknown, so it is created as 00203 with InMoney 0, and its second
        // appearance uses that same product.
        const QString lines = "20261203001|P1|S1衬衫|G1|件|2|10|12|20\n"
                              "20261203001|00203|新零件||个|3|4|0|15\n"
                              "20261203002|00203|新零件||个|1|4|0|4\n"
                              "20261203003|P2|S1裤子|G2|件|1|20|12|20";
        QTest::newRow("good") << good << "数据导入成功" << heads << lines << "import.xlsx";
        QTest::newRow("good, an .xls") << good << "数据导入成功" << heads << lines << "import.xls";
        // Messages count sheet rows with the heading as row 1, so the second data row is row 3.
        // The row before it is valid, yet nothing of it may remain.
        QTest::newRow("a missing column") << heading + "2026-12-01,A,S1会员,S1衬衫,G1,2,件,10,20\n"
                                                       "2026-12-01,A,S1会员,,G1,2,件,10,20\n"
                                          << "表格行：3\n第4列（商品名称）为空" << "" << "" << "import.xlsx";
        QTest::newRow("a bad number") << heading + "2026-12-01,A,S1会员,S1衬衫,G1,二,件,10,20\n"
                                      << "表格行：2\n第6列不是数字：二" << "" << "" << "import.xlsx";
        QTest::newRow("a bad date") << heading + "昨天,A,S1会员,S1衬衫,G1,2,件,10,20\n"
                                    << "表格行：2\n第1列不是日期：昨天" << "" << "" << "import.xlsx";
        // The fault is in the third data row, sheet row 4. Order A is complete by then and names a
        // new customer and a new product, so an empty result shows that finished orders are undone
        // together with the faulty one.
        QTest::newRow("a second order with one bad line")
            << heading + "2026-12-01,A,新客户,新零件,,2,件,10,20\n"
                         "2026-12-01,B,S1会员,S1衬衫,,2,件,10,20\n"
                         "2026-12-01,B,S1会员,S1裤子,,x,件,10,20\n"
            << "表格行：4\n第6列不是数字：x" << "" << "" << "import.xlsx";
    }
    void import()
    {
        QFETCH(QByteArray, sheet);
        QVERIFY(repairOrders(QStringLiteral("1"), {QStringLiteral("2026120001")}));
        // Shop 2 has orders of the numbers the import takes.
        QVERIFY(productionOrder(QStringLiteral("2"), QStringLiteral("20261203001"), 7, 2));
        // Option 8 is the width of the serial: 3 gives 20261203001, where numbering() uses 4 and
        // gets 202612030010.
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '8'", {QStringLiteral("3")}));
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '[年][月][日][流水号]' WHERE IID = '9'"));
        // Options 6 and 7 are the text put before and after the shown number. Empty, they make
        // ShowNO equal to BillNO, as the expected heads have it.
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '' WHERE IID IN ('6', '7')") && db().commit() == 0);
        QFETCH(QString, file);
        // The CSV is converted into a real workbook, so the import reads the format that the file
        // name stands for. An empty path means that ssconvert is not installed, and the row is
        // skipped.
        const QString book = tarvo::test::ssconvertWorkbook(dir, sheet, file);
        if (book.isEmpty())
            QSKIP("ssconvert missing");
        const QString customers = rows(db(), "SELECT * FROM T_Customer WHERE RegID = '1' ORDER BY IID");
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // The answer has to be queued before the event, since the file dialog is asked for while
        // the event runs.
        fx.dialogs->answerFileOpen(book);
        rt::triggerEvent(w, QStringLiteral("ue_Import"));
        QFETCH(QString, message);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        QTEST(rows(db(),
                   "SELECT BillNO, ShowNO, Rem1, CustID, CustName, BillNum, BillMoney FROM t_bill_sc WHERE RegID = '1' "
                   "ORDER BY IID"),
              "heads");
        QTEST(rows(db(),
                   "SELECT BillNO, ProductID, ProductName, GG, Unit, Amount, Price, InMoney, BillMoney FROM "
                   "t_billscdetail WHERE RegID = '1' ORDER BY IID"),
              "lines");
        QFETCH(QString, heads);
        // Empty expected heads mark the rows whose sheet is refused.
        if (heads.isEmpty()) {
            QCOMPARE(rows(db(), "SELECT * FROM T_Customer WHERE RegID = '1' ORDER BY IID"), customers);
            // Two is the number of products that shop 1 starts with, so 新零件 from a refused sheet
            // must not be among them.
            QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Product WHERE RegID = '1'"), QStringLiteral("2"));
        } else {
            // The heads' dates, quarter and working period.
            QCOMPARE(rows(db(), "SELECT BillDate, SendDate, NDate, NYear, NMonth, Jd FROM t_bill_sc WHERE RegID = '1' "
                                "ORDER BY IID LIMIT 1"),
                     QStringLiteral("2026-12-01 00:00:00|2026-12-01 00:00:00|2026-12-03 10:00:00|2026|12|4"));
            // rows() returns every match, so a second 新客户 created for the third order would fail
            // this too. The spelling code is the initials of the name's pinyin, Xin Ke Hu.
            QCOMPARE(rows(db(), "SELECT CustID, CustName, Spell FROM T_Customer WHERE RegID = '1' AND CustName = '新客户'"),
                     QStringLiteral("00202|新客户|XKH"));
            // The same holds for 新零件, which stands in two orders but must be stored once, with the
            // unit and price from the sheet.
            QCOMPARE(rows(db(), "SELECT ProductID, GG, Unit, Price FROM T_Product WHERE RegID = '1' AND "
                                "ProductName = '新零件'"),
                     QStringLiteral("00203||个|4"));
        }
        QCOMPARE(shop2(), before);
    }

    // The number of a new production order: the shop's own serial of the
    // day, behind the options' prefix.
    void numbering()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '4' WHERE IID = '8'"));
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '[年][月][日][流水号]' WHERE IID = '9'"));
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = 'SC' WHERE IID = '6'"));
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '-A' WHERE IID = '7'") && db().commit() == 0);
        // Shop 1's highest serial of the day is 0009 and shop 2's is 0041. The next number must be
        // 0010, still four digits wide; counting over both shops would give 0042.
        QVERIFY(productionOrder(QStringLiteral("1"), QStringLiteral("202612030009"), 1, 1));
        QVERIFY(productionOrder(QStringLiteral("2"), QStringLiteral("202612030041"), 2, 1));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        QString no, shown;
        // The function returns 1 on success and fills both arguments: the bare number, and the
        // shown one with prefix and suffix.
        QCOMPARE(w->fu_getno(no, shown), 1);
        QCOMPARE(no, QStringLiteral("202612030010"));
        QCOMPARE(shown, QStringLiteral("SC202612030010-A"));
    }

    // The serial and spare columns the repair head's settings switch on.
    void columns()
    {
        // All widths are set to 0 first, so that just the two columns switched on below have a
        // width, whatever the fixture's settings were.
        QVERIFY(run(db(), "UPDATE T_Bill_Col SET ColLen = 0 WHERE TableFlag = '13'"));
        QVERIFY(run(db(), "UPDATE T_Bill_Col SET ColLen = 300, CnName = '品牌' WHERE TableFlag = '13' AND ColName = 'Rem1'"));
        // Rem9 gets a width but no caption, to show that the width alone makes a column visible
        // and that its heading is then blank.
        QVERIFY(run(db(), "UPDATE T_Bill_Col SET ColLen = 200, CnName = '' WHERE TableFlag = '13' AND ColName = 'Rem9'")
                && db().commit() == 0);
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // Taken before fu_setcol(): rem9 starts hidden, so its later visibility is that call's
        // work. The caption of rem4 and the position of rem1 are kept for comparison.
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem9.visible")), QStringLiteral("0"));
        const QString rem4 = w->dw_bill->describe(QStringLiteral("rem4_t.text"));
        const int x1 = w->dw_bill->describe(QStringLiteral("rem1.x")).toInt();
        QCOMPARE(w->fu_setcol(), 1);
        // The second call must change nothing more. If positions were added up from the current
        // ones, rem9 would move further at each call.
        QCOMPARE(w->fu_setcol(), 1);
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem1_t.text")), QStringLiteral("品牌"));
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem9.visible")), QStringLiteral("1"));
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem9_t.visible")), QStringLiteral("1"));
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem9_t.text")), QString());
        // The width of rem4 is 0, and such a column keeps the caption it was designed with.
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem4_t.text")), rem4);
        QCOMPARE(w->dw_bill->describe(QStringLiteral("rem10.visible")), QStringLiteral("0"));
        // A spare column switched on stands after the shown ones, its
        // heading above it; the designed ones keep their place.
        auto at = [w](const char* o, const char* p) {
            return w->dw_bill->describe(QStringLiteral("%1.%2").arg(QLatin1String(o), QLatin1String(p))).toInt();
        };
        // Compared with the right edge of rem4, so that the new column does not overlap it.
        QVERIFY(at("rem9", "x") >= at("rem4", "x") + at("rem4", "width"));
        QCOMPARE(at("rem9_t", "x"), at("rem9", "x"));
        QCOMPARE(at("rem1", "x"), x1);
    }

    // One order into a copy of the model: head cells, a row per line
    // between the model's two, the foot below them; read back.
    void exportOrder_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("bill01"); // the start row setting
        QTest::addColumn<bool>("model");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // Five lines are more than the two line rows of the model, so rows must be inserted and
        // the foot pushed down; two lines fit exactly.
        QTest::newRow("five lines") << 5 << "5" << true << 1 << "单据导出成功！";
        QTest::newRow("two lines") << 2 << "5" << true << 1 << "单据导出成功！";
        // Without a start row the export gives up quietly: result 0, no message and no workbook.
        QTest::newRow("no start row") << 2 << "" << true << 0 << "";
        // The expected text is just the start of the message, which is why exportOrder() compares
        // with startsWith().
        QTest::newRow("no model") << 2 << "5" << false << -1 << "导出模板文件不存在：";
    }
    void exportOrder()
    {
        QFETCH(int, lines);
        QFETCH(QString, bill01);
        QFETCH(bool, model);
        QFETCH(int, result);
        QFETCH(QString, message);
        QVERIFY(productionOrder(QStringLiteral("1"), QStringLiteral("2026120001"), 1, lines));
        // Four lines, unlike either line count of shop 1, so lines taken from the wrong shop would
        // change the rows and the foot's sum.
        QVERIFY(productionOrder(QStringLiteral("2"), QStringLiteral("2026120001"), 2, 4));
        QVERIFY(productionTemplate(QStringLiteral("1"), 301, 10));
        // Style 300 is left without bands or fields, so it can supply none of the values read back
        // below.
        QVERIFY(run(db(), "UPDATE T_Bill_Style SET DwSyntax = 'release 1;' WHERE IID = 300") && db().commit() == 0);
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), ("[Print]\r\nBill01=" + bill01).toUtf8()));
        const QString modelPath = fx.folder->filePath(QStringLiteral("Model/bill01.xlsx"));
        if (model) {
            QFile in(tarvo::test::sourcePath("program/Model/bill01.xlsx"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(fx.folder->writeFile(QStringLiteral("Model/bill01.xlsx"), in.readAll()));
        }
        QFile m(modelPath);
        // The && binds tighter than the ?:, so the file is opened and read just when the model is
        // in place; otherwise the bytes stay empty.
        const QByteArray modelBytes = model && m.open(QIODevice::ReadOnly) ? m.readAll() : QByteArray();
        // Closed here so that the open after the export starts again at the beginning of the file.
        m.close();
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        QCOMPARE(w->fu_export(QStringLiteral("2026120001")), result);
        if (message.isEmpty())
            QVERIFY(fx.dialogs->messages().texts().isEmpty());
        else
            QVERIFY2(fx.dialogs->messages().texts().size() == 1
                         && fx.dialogs->messages().texts().first().startsWith(message),
                     qPrintable(fx.dialogs->messages().texts().join(u'#')));
        const QString target = fx.folder->filePath(QStringLiteral("Export/2026120001.xlsx"));
        QCOMPARE(QFile::exists(target), result == 1);
        QCOMPARE(shop2(), before);
        // Refused exports end here; the rest reads a workbook that exists for result 1 alone.
        if (result != 1)
            return;
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(m.readAll(), modelBytes); // the model as it was
        rt::WorkbookReader r;
        QVERIFY2(r.open(target), qPrintable(r.error()));
        QCOMPARE(r.text(1, 1), QStringLiteral("生产单"));
        QCOMPARE(r.text(2, 2), QStringLiteral("2026120001"));
        QCOMPARE(r.text(2, 4), QStringLiteral("2026-12-02 09:30:00"));
        QCOMPARE(r.text(3, 2), QStringLiteral("甲厂1"));
        QCOMPARE(r.text(3, 4), QString::number(lines * 5)); // a head figure as text
        QVERIFY(r.cell(3, 4).isString());
        // No tag points at row 4, so this heading comes from the model and must survive the
        // export. The lines start right below it, at row 5.
        QCOMPARE(r.text(4, 2), QStringLiteral("商品名称"));
        // Lines by their sort number: the last stored first.
        for (int j = 1; j <= lines; ++j) {
            // SortID was stored in reverse, so sheet row j shows stored line lines + 1 - j. With
            // five lines, row 5 has 零件1-5 with amount 5 and row 9 has 零件1-1 with amount 1.
            const int stored = lines + 1 - j;
            QCOMPARE(r.text(4 + j, 2), QStringLiteral("零件1-%1").arg(stored));
            QVERIFY(r.cell(4 + j, 5).isNumber());
            QCOMPARE(r.text(4 + j, 5), QString::number(stored));
            QCOMPARE(r.text(4 + j, 6), QStringLiteral("5"));
            QCOMPARE(r.text(4 + j, 3), QString()); // a text object writes no line cells
        }
        // Start row 5, less 1, plus the lines, plus the first foot row: five lines put the foot in
        // row 10, two lines in row 7.
        const int foot = 5 - 1 + lines + 1;
        // 合计 is not in the template, so it is the model's own text, moved down with its row; 共计
        // beside it is the template's.
        QCOMPARE(r.text(foot, 1), QStringLiteral("合计"));
        QCOMPARE(r.text(foot, 2), QStringLiteral("共计"));
        // The amounts are 1 to the line count, so the sum is 15 for five lines and 3 for two.
        QCOMPARE(r.text(foot, 5), QString::number(lines * (lines + 1) / 2));
        // The sheet ends with the foot row, so no leftover rows of the model may follow it.
        QCOMPARE(r.rowCount(), std::max(7, foot));
        // A second export replaces the first.
        QVERIFY(run(db(), "UPDATE t_bill_sc SET CustName = '乙厂' WHERE RegID = '1'") && db().commit() == 0);
        QCOMPARE(w->fu_export(QStringLiteral("2026120001")), 1);
        QVERIFY(r.open(target));
        QCOMPARE(r.text(3, 2), QStringLiteral("乙厂"));
    }

    // The delivery menu's 批量打印 sent to the list as the active window:
    // the ticked orders on one chosen template, each previewed; the ones
    // printed from the preview reach the queue and are marked, the one
    // whose preview was closed is not.
    void batchPrint()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        const QStringList numbers{"2026120001", "2026120002", "2026120003", "2026120004"};
        QVERIFY(repairOrders(QStringLiteral("1"), numbers));
        QVERIFY(repairOrders(QStringLiteral("2"), numbers));
        for (int i = 0; i < 4; ++i) {
            // The first order gets 13 lines to run over one page of ten. Keys 10 to 13 and 20 to
            // 23 keep the IIDs of the two shops apart.
            QVERIFY(productionOrder(QStringLiteral("1"), numbers.at(i), 10 + i, i == 0 ? 13 : 3));
            QVERIFY(productionOrder(QStringLiteral("2"), numbers.at(i), 20 + i, 3));
        }
        QVERIFY(productionTemplate(QStringLiteral("1"), 301, 10));
        QVERIFY(productionTemplate(QStringLiteral("2"), 302, 10));
        gs_keytype = QStringLiteral("1");
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\nOutPage=A4\r\n"));
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        QVERIFY(gv_window.as<w_bill_wx_list>() == w);
        // Ticked: 1, 2 and 4; 3 is current only.
        for (const QString& no : {numbers.at(0), numbers.at(1), numbers.at(3)})
            w->dw_bill->setItem(rowOf(w, no), QStringLiteral("checkit"), 1);
        // The current row is deliberately one that is not ticked: once there are ticks, they alone
        // decide what is printed.
        w->dw_bill->setRow(rowOf(w, numbers.at(2)));

        QStringList seen; // what the user met, in order
        QList<int> previewRows;
        // The menu click does not return until the picker and all previews are done. The timer
        // keeps firing inside their event loops and answers whichever window is on top.
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* picker = qobject_cast<w_bill_style*>(top)) {
                // The shop's own templates, its default chosen.
                QStringList offered;
                for (int r = 1; r <= picker->dw_style->rowCount(); ++r)
                    offered << picker->dw_style->getItemString(r, QStringLiteral("iid"));
                seen << QStringLiteral("picker ") + offered.join(u',') + u':'
                        + picker->dw_style->getItemString(picker->dw_style->getRow(), QStringLiteral("iid"));
                picker->cb_ok->triggerClicked();
            } else if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive()) {
                // The number is read from the list's current row, so this also checks that the
                // batch makes each order current while its preview is open.
                const QString no = w->dw_bill->getItemString(w->dw_bill->getRow(), QStringLiteral("billno"));
                seen << no;
                previewRows << p->dw_print->store().rowCount();
                if (no == numbers.at(1))
                    p->ue_exit(); // looked at, not printed
                else
                    p->ue_print();
            }
        });
        driver.start();
        // Created before the click, so that it tells the files of this run from those already in
        // the queue's folder.
        const tarvo::test::PdfQueueWatch watch;
        m_bill_list menu;
        gv_window = w;
        QVERIFY(menu.item(QStringLiteral("m_批量打印")));
        menu.click(QStringLiteral("m_批量打印"));
        // Must stop before the cancel case below, or the timer would confirm that picker as well.
        driver.stop();
        // One picker serves all three orders, offering shop 1's template 301 but not shop 2's 302.
        // Order 3, current but not ticked, does not appear.
        QCOMPARE(seen, (QStringList{"picker 301:301", numbers.at(0), numbers.at(1), numbers.at(3)}));
        // Whole pages of the template's ten lines.
        QCOMPARE(previewRows, (QList<int>{20, 10, 10}));
        // Order 2 was previewed and closed, order 3 was not ticked; both keep a null mark.
        QCOMPARE(rows(db(), "SELECT BillNO, IsPrint FROM t_bill_sc WHERE RegID = '1' ORDER BY BillNO"),
                 QStringLiteral("2026120001|已打印\n2026120002|<null>\n2026120003|<null>\n2026120004|已打印"));
        QCOMPARE(w->dw_bill->getItemString(rowOf(w, numbers.at(0)), QStringLiteral("isprint")), QStringLiteral("已打印"));
        QCOMPARE(w->dw_bill->getItemString(rowOf(w, numbers.at(1)), QStringLiteral("isprint")), QString());
        // The repair orders keep their own marks.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE IsPrint IS NOT NULL"), QStringLiteral("0"));
        for (const QString& no : {numbers.at(0), numbers.at(3)}) {
            const QList<tarvo::test::QueuedPdf> made = watch.newFiles(1, no);
            QVERIFY2(made.size() == 1, qPrintable(no + u' ' + tarvo::test::pdfQueueFolder()));
            QVERIFY(made.first().pages >= 1);
        }
        // Looked for after both printed files have been found, which gives a stray one time to
        // arrive.
        QVERIFY(watch.newFiles(1, numbers.at(1), 3000).isEmpty());
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
        QCOMPARE(shop2(), before);

        // The picker cancelled: nothing previewed or marked.
        clienttest::whenModal([] {
            auto* picker = qobject_cast<w_bill_style*>(QApplication::activeModalWidget());
            QVERIFY(picker);
            picker->cb_cancel->triggerClicked();
        });
        // The event is sent straight to the window this time. The handler above had to be
        // installed first, as the picker blocks.
        rt::triggerEvent(w, QStringLiteral("ue_MPrint"));
        // Still the two marks from the first batch, counted over both shops.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM t_bill_sc WHERE IsPrint = '已打印'"), QStringLiteral("2"));
    }

    // The waybill window gets the chosen orders' waybill keys: none of a
    // repair order, so a new waybill, one key per order.
    void waybill_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("parm");
        QTest::newRow("the current one") << QList<int>{} << "0";
        QTest::newRow("two ticked") << QList<int>{1, 3} << "0,0";
    }
    void waybill()
    {
        QFETCH(QList<int>, ticked);
        QVERIFY(repairOrders(QStringLiteral("1"), {"2026120001", "2026120002", "2026120003"}));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // Row 2 is current in both cases. With nothing ticked it supplies the single key; with
        // rows 1 and 3 ticked it must not add a third.
        w->dw_bill->setRow(2);
        for (int r : ticked)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        rt::triggerEvent(w, QStringLiteral("ue_Exp"));
        // Lets pending events run, so that the waybill window is up before it is searched for.
        QCoreApplication::processEvents();
        // The window is not modal, so it is looked for among the top-level widgets. The validity
        // check passes over windows that the runtime no longer counts as open.
        w_bill_exp* exp = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<w_bill_exp*>(top); e && rt::WindowRef(e).isValid())
                exp = e;
        QVERIFY(exp);
        QTEST(exp->is_parm, "parm");
        QCOMPARE(exp->ii_iid, 0);
        // Closed so that the next data row does not find this window instead of its own.
        rt::close(exp);
    }

    // A confirmed find brings the list to its first page, row 1 current;
    // a cancelled one changes nothing.
    void find()
    {
        QStringList numbers;
        for (int i = 1; i <= 20; ++i)
            numbers << QStringLiteral("202612%1").arg(i, 4, 10, QChar(u'0'));
        QVERIFY(repairOrders(QStringLiteral("1"), numbers));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // Twenty orders need more than one page, and the list opens on page 2. That makes the jump
        // to page 1 visible later.
        QCOMPARE(w->ii_curpage, 2);
        // Row 4 is neither the first row nor the one a find selects, so both a kept and a changed
        // position can be told apart.
        w->dw_bill->setRow(4);
        clienttest::whenModal([] {
            auto* d = qobject_cast<w_bill_find*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cb_cancel->triggerClicked();
        });
        rt::triggerEvent(w, QStringLiteral("ue_Find"));
        QCOMPARE(w->ii_curpage, 2);
        QCOMPARE(w->dw_bill->getRow(), 4);
        clienttest::whenModal([] {
            auto* d = qobject_cast<w_bill_find*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // Confirmed without entering a condition, so all orders still match and the first page
            // begins with the lowest number.
            d->cb_ok->triggerClicked();
        });
        rt::triggerEvent(w, QStringLiteral("ue_Find"));
        QCOMPARE(w->ii_curpage, 1);
        QCOMPARE(w->dw_bill->getRow(), 1);
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("billno")), QStringLiteral("2026120001"));
        // Copy does nothing.
        rt::triggerEvent(w, QStringLiteral("ue_Copy"));
        QCOMPARE(w->ii_curpage, 1);
    }
};

// Supplies main() with the application object that the windows need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRepairProduction)
#include "test_repair_production.moc"
