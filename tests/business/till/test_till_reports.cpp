/*
 * Opens three till report windows, for member top-ups, single payments and takings by day and
 * cashier, over a few hand-written rows, and compares what filters, totals and exported sheets
 * give. The clock stands on 14 March 2026 and the working month is March, so an untouched period
 * runs from 1 March 00:00:00 to 14 March 23:59:59; the rows sit on both edges of it. A test
 * creates its own Till, runs its script, and then works the window inside the callback of
 * runModal, while the window is open. Exported sheets are kept outside the callback and compared
 * after the window has closed.
 */
#include "business/till/w_pos_hycz_list.h"
#include "business/till/w_pos_paylist.h"
#include "business/till/w_pos_rpt.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/till/tilldlg_fixture.h"
#include "tests/support/exported_rows.h"

#include <QTemporaryDir>

namespace {

// Row 1 lies on the first instant of the period, row 2 on its last second, row 3 one second after
// it, and row 6 has no date: 3 and 6 must stay out. Card 312 contains 12 without starting with it,
// which tells a prefix from a match anywhere. Row 7 has neither card nor recorder, so it appears
// only while both filters are empty.
const char* kTopUps =
    "INSERT INTO T_Recharge (IID, NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, RcdName, Rem) VALUES "
    "(1, '2026-03-01 00:00:00', '12', '甲', 0, 10, 0, 10, '收银甲', ''), "
    "(2, '2026-03-14 23:59:59', '123', '乙', 5, 10, 1, 16, '收银乙', ''), "
    "(3, '2026-03-15 00:00:00', '1299', '丙', 0, 10, 0, 10, '收银甲', ''), "
    "(4, '2026-03-05 12:00:00', '1299', '丙', 10, 20, 0, 30, '收银甲', ''), "
    "(5, '2026-03-06 12:00:00', '312', '丁', 0, 10, 0, 10, '收银甲', ''), "
    "(6, NULL, '12', '甲', 0, 10, 0, 10, '收银甲', ''), "
    "(7, '2026-03-07 12:00:00', NULL, '戊', 0, 10, 0, 10, NULL, '')";

// Payments of two cashiers; row 6 a credit sale; row 7 a receipt without
// a split; row 8 a day after the period.
const char* kPayments =
    "INSERT INTO T_User (IID, LoginID, UserName, sortid) VALUES ('1', 'u1', '收银甲', 1), ('2', 'u2', '收银甲乙', 2);"
    "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, 'S1', '营业A'), (2, 'S2', '营业AB');"
    "INSERT INTO T_BillOutPay (IID, BillNO, NDate, BillDate, RcdMan, SalesmanName, CustID, CustName, Xj, Zl, Yhk, Hyk, "
    "Yhq, Wxzf, Zfbzf, Qtzffs, Qtzfje) VALUES "
    "(1, 'XS1', '2026-03-01 00:00:00', '2026-03-01 00:00:00', '收银甲', '营业A', '0', '散客', 10, 0, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL), "
    "(2, 'XS2', '2026-03-01 18:30:00', '2026-03-01 18:30:00', '收银甲', '营业AB', 'M1', '张三', 5, 0, 2, 3, 0, 1, 1, "
    "'', 0), "
    "(3, 'XS3', '2026-03-01 09:00:00', '2026-03-01 09:00:00', '收银甲乙', '营业A', 'M12', '李四', 7, 0, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL), "
    "(4, 'XS4', '2026-03-14 23:59:59', '2026-03-14 23:59:59', '收银甲', '营业A', 'M1', '张三', -4, 0, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL), "
    "(6, 'XS6', '2026-03-02 10:00:00', '2026-03-02 10:00:00', '收银甲', '营业A', 'M1', '张三', 0, 0, NULL, NULL, "
    "NULL, NULL, NULL, '欠款', 50), "
    "(7, 'SK7', '2026-03-03 10:00:00', '2026-03-03 10:00:00', '收银甲', NULL, 'C1', '客户', NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL), "
    "(8, 'XS8', '2026-03-15 00:00:00', '2026-03-15 00:00:00', '收银甲', '营业A', 'M1', '张三', 99, 0, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, Price, Amount, BillMoney, Rem) VALUES "
    "(1, 'XS2', 'P1', '苹果', 0, 1, 0, '赠品'), (2, 'XS2', 'P2', '梨', -2.5, 1, -2.5, '')";

// Rows count from 1. The order is the window's own, so a comparison checks the sorting as well as
// the selection; a null cell comes out as an empty entry, as the top-up without a card does.
QStringList column(rt::DataWindow* dw, const QString& name)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, name);
    return out;
}

// An entry of a name list by its whole text ("" is the first, for all).
void choose(rt::DropDownListBox* l, const QString& entry)
{
    // Whole texts are compared because one name begins another: 收银甲 and 收银甲乙. A text not in the
    // list selects nothing and leaves the former choice standing.
    for (int i = 1; i <= l->totalItems(); ++i)
        if (l->text(i) == entry)
            l->selectItem(i);
}

// The leading empty entry that stands for all is part of the result, so expected lists start with
// "".
QStringList listItems(rt::DropDownListBox* l)
{
    QStringList out;
    for (int i = 1; i <= l->totalItems(); ++i)
        out << l->text(i);
    return out;
}

// Exports through the save dialog into dir; the workbook's first rows.
QStringList exported(tilldlgtest::Till& till, const QString& path, const std::function<void()>& click)
{
    return tarvo::test::exportedRows(*till.dialogs, path, click);
}

} // namespace

// The clock is set once for the class, the working month before each test, because one test moves
// it to February and the next must find March again.
class TestTillReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        // An hour in the middle of the day shows that a period ends at the day's last second and
        // not at the current time.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(15, 0)));
    }
    void init()
    {
        gv_year = 2026;
        gv_month = 3;
    }
    void cleanup() { clienttest::resetSession(nullptr); }

    // A working month of February under a clock in March tells the two sources apart: the start
    // comes from the working month (1 February), the end from the clock's day (14 March,
    // 23:59:59).
    void pickersStartAtTheWorkingMonth()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        gv_year = 2026;
        gv_month = 2;
        // The pickers belong to the common base, so one callback typed to TillReport checks the
        // three windows by name.
        for (const char* name : {"w_pos_hycz_list", "w_pos_paylist", "w_pos_rpt"}) {
            mdtest::runModal<bizcore::TillReport>(name, rt::Value(), [&](bizcore::TillReport* w) {
                QCOMPARE(w->periodStart(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
                QCOMPARE(w->periodEnd(), QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
                QCOMPARE(w->dw_main->rowCount(), 0);
            });
        }
    }

    void topUpFilters_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("recorder");
        QTest::addColumn<QStringList>("cards");
        // Five of seven rows in date order: 1 March, then the 5th, 6th and 7th (the one without a
        // card), and last the 14th at 23:59:59.
        QTest::newRow("all of the period") << ""
                                           << "" << QStringList{"12", "1299", "312", "", "123"};
        // The blanks around the number are dropped before it is used as a prefix; 312 stays out.
        QTest::newRow("card prefix") << " 12 "
                                     << "" << QStringList{"12", "1299", "123"};
        // A typed % still works as a wildcard: 1%9 finds 1299, but neither 12 nor 123.
        QTest::newRow("typed wildcard") << "1%9"
                                        << "" << QStringList{"1299"};
        QTest::newRow("recorder prefix") << ""
                                         << "收银乙" << QStringList{"123"};
        // The quote must reach the query as a plain character: no card starts with 1', so the list
        // is empty.
        QTest::newRow("a quote is text") << "1'"
                                         << "" << QStringList{};
    }
    void topUpFilters()
    {
        QFETCH(QString, card);
        QFETCH(QString, recorder);
        QFETCH(QStringList, cards);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kTopUps));
        mdtest::runModal<w_pos_hycz_list>("w_pos_hycz_list", rt::Value(), [&](w_pos_hycz_list* w) {
            w->sle_kh->setText(card);
            w->sle_jbr->setText(recorder);
            w->pb_refresh->triggerClicked();
            QCOMPARE(column(w->dw_main, "custid"), cards);
        });
        // An empty list could also come from a query that failed, so the test asks as well that no
        // message was shown.
        QCOMPARE(till.shown(), QStringList());
    }

    void topUpExport()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kTopUps));
        QTemporaryDir dir;
        QStringList sheet;
        mdtest::runModal<w_pos_hycz_list>("w_pos_hycz_list", rt::Value(), [&](w_pos_hycz_list* w) {
            w->sle_kh->setText("123");
            // Card prefix 123 leaves a single row, that of 14 March, which the export must still
            // hold after the end picker moves.
            w->triggerEvent("ue_Refresh");
            // The pickers changed since: the titles say so, the rows do not.
            w->dp_end->setValue(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
            sheet = exported(till, dir.filePath("hycz.xlsx"), [w] { w->cb_export->triggerClicked(); });
        });
        QCOMPARE(sheet.value(0), QStringLiteral("会员充值记录"));
        // The end was set to 31 March at 00:00 and is printed as the end of that day. The cashier
        // in the title does not come from the exported row, whose recorder is 收银乙.
        QCOMPARE(sheet.value(1), QStringLiteral("时间：2026-03-01 - 2026-03-31 23:59:59 收银员：收银甲"));
        QCOMPARE(sheet.value(2),
                 QStringLiteral("|日期|会员卡号|会员姓名|充值前余额|充值金额|赠送金额|充值后余额|经办人|备注"));
        // The row is searched for the text from the card number on, so the cells before it, the
        // date among them, are not compared.
        QVERIFY2(sheet.value(3).contains("|123|乙|5|10|1|16|收银乙"), qPrintable(sheet.value(3)));
    }

    void paymentsList_data()
    {
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QString>("salesman");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("bills");
        // Ordered by time, not by key: XS3 at 09:00 comes before XS2 at 18:30. XS8, at midnight of
        // 15 March, is outside the period.
        QTest::newRow("all") << ""
                             << ""
                             << "" << QStringList{"XS1", "XS3", "XS2", "XS6", "SK7", "XS4"};
        // XS3 belongs to 收银甲乙 and must not come along with 收银甲.
        QTest::newRow("one cashier, not a longer name") << "收银甲"
                                                        << ""
                                                        << "" << QStringList{"XS1", "XS2", "XS6", "SK7", "XS4"};
        QTest::newRow("one salesman exactly") << ""
                                              << "营业AB"
                                              << "" << QStringList{"XS2"};
        // Unlike the names, the card is a prefix: M1 finds M12 (XS3) too.
        QTest::newRow("card prefix") << ""
                                     << ""
                                     << "M1" << QStringList{"XS3", "XS2", "XS6", "XS4"};
    }
    void paymentsList()
    {
        QFETCH(QString, cashier);
        QFETCH(QString, salesman);
        QFETCH(QString, card);
        QFETCH(QStringList, bills);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kPayments));
        // Both names are set before the window opens, since its detail headings are checked first
        // thing: the size column carries the name given here, while the ph column stays hidden
        // although it has one.
        gv_phname = QStringLiteral("批号");
        gv_sizename = QStringLiteral("尺寸");
        mdtest::runModal<w_pos_paylist>("w_pos_paylist", rt::Value(), [&](w_pos_paylist* w) {
            // The lists hold the empty entry, admin, and then the names from the script.
            QCOMPARE(listItems(w->ddlb_ywy), (QStringList{"", "admin", "收银甲", "收银甲乙"}));
            QCOMPARE(listItems(w->ddlb_xsy), (QStringList{"", "admin", "营业A", "营业AB"}));
            QCOMPARE(w->dw_det->describe("size_t.text"), QStringLiteral("尺寸"));
            QCOMPARE(w->dw_det->describe("ph.visible"), QStringLiteral("0"));
            choose(w->ddlb_ywy, cashier);
            choose(w->ddlb_xsy, salesman);
            w->sle_hykh->setText(card);
            w->st_refresh->onClicked();
            QCOMPARE(column(w->dw_main, "billno"), bills);
            // The totals and clicks below count on the six unfiltered bills, so the filtered cases
            // skip them.
            if (cashier.isEmpty() && card.isEmpty() && salesman.isEmpty()) {
                QCOMPARE(w->dw_main->describe("evaluate('c_custid', 1)"), QString()); // walk-in "0"
                QCOMPARE(w->dw_main->describe("evaluate('s_billdate', 1)"), QStringLiteral("6"));
                // 10 + 5 + 7 - 4 + 0 = 18; the null cash of SK7 adds nothing.
                QCOMPARE(w->dw_main->describe("evaluate('s_xj', 1)"), QStringLiteral("18.00"));
                // A heading sorts; a row shows its lines, formatted.
                w->dw_main_clicked(0, "billno_t");
                QCOMPARE(column(w->dw_main, "billno").first(), QStringLiteral("SK7"));
                // The row is looked up after the heading click, because sorting has moved the
                // bills.
                const int row = w->dw_main->find("billno = 'XS2'", 1, w->dw_main->rowCount());
                w->dw_main_clicked(row, "billno");
                QCOMPARE(column(w->dw_det, "productid"), (QStringList{"P1", "P2"}));
                // The third section of the format is a blank, so the gift's price of 0 shows as
                // nothing and -2.50 keeps its sign.
                QCOMPARE(w->dw_det->describe("price.format"), QStringLiteral("########0.00;-########0.00; "));
                w->show();
                QCoreApplication::processEvents();
                // With TARVO_SCREENS set to a folder, the window is also saved there as a picture.
                const QString out = qEnvironmentVariable("TARVO_SCREENS");
                if (!out.isEmpty())
                    w->grab().save(out + "/w_pos_paylist.png");
            }
        });
    }

    void takings_data()
    {
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QStringList>("lines"); // date|cashier|cash|card|member|coupon|wechat|alipay|other|credit|total
        // One line for each day and cashier. On 1 March 收银甲 took 10 + 5 = 15 in cash, and 15 + 2 +
        // 3 + 0 + 1 + 1 = 22. The credit of 50 has its own column and is not in the total, so 2
        // March totals 0; the receipt without a split still gives a line of zeros.
        QTest::newRow("all") << ""
                             << QStringList{
                                    "2026-03-01|收银甲|15|2|3|0|1|1|0|0|22", "2026-03-01|收银甲乙|7|0|0|0|0|0|0|0|7",
                                    "2026-03-02|收银甲|0|0|0|0|0|0|0|50|0", "2026-03-03|收银甲|0|0|0|0|0|0|0|0|0",
                                    "2026-03-14|收银甲|-4|0|0|0|0|0|0|0|-4"};
        QTest::newRow("one cashier exactly") << "收银甲乙" << QStringList{"2026-03-01|收银甲乙|7|0|0|0|0|0|0|0|7"};
    }
    void takings()
    {
        QFETCH(QString, cashier);
        QFETCH(QStringList, lines);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kPayments));
        mdtest::runModal<w_pos_rpt>("w_pos_rpt", rt::Value(), [&](w_pos_rpt* w) {
            choose(w->ddlb_ywy, cashier);
            w->st_refresh->onClicked();
            QStringList got;
            for (int r = 1; r <= w->dw_main->rowCount(); ++r) {
                QStringList cells{w->dw_main->getItemDate(r, "ndate").toString("yyyy-MM-dd"),
                                  w->dw_main->getItemString(r, "rcdman")};
                for (const char* c : {"xj", "yhk", "hyk", "yhq", "wxzf", "zfbzf", "qtzfje", "qkje"})
                    cells << w->dw_main->getItemDecimal(r, c).toShortString();
                // The total is a computed column, so it is evaluated row by row as text and turned
                // back into a number, which makes "22.00" compare as 22.
                cells << rt::Value(w->dw_main->describe(QStringLiteral("evaluate('hj', %1)").arg(r)))
                             .toDecimal()
                             .toShortString();
                got << cells.join(u'|');
            }
            QCOMPARE(got, lines);
            if (cashier.isEmpty()) {
                // 22 + 7 + 0 + 0 - 4 = 25, again without the credit of 50.
                QCOMPARE(w->dw_main->describe("evaluate('s_hj', 1)"), QStringLiteral("25.00"));
                QCOMPARE(w->dw_main->describe("evaluate('s_qkje', 1)"), QStringLiteral("50.00"));
                // A zero shows blank, a negative with its sign.
                QCOMPARE(w->dw_main->describe("hj.format"), QStringLiteral("########0.00;-########0.00; "));
            }
        });
    }

    void takingsExport()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(kPayments));
        QTemporaryDir dir;
        QStringList sheet;
        mdtest::runModal<w_pos_rpt>("w_pos_rpt", rt::Value(), [&](w_pos_rpt* w) {
            w->triggerEvent("ue_refresh");
            sheet = exported(till, dir.filePath("rpt.xlsx"), [w] { w->st_export->onClicked(); });
        });
        QCOMPARE(sheet.value(0), QStringLiteral("营业报表"));
        // The second row is empty here, where the top-up sheet prints period and cashier.
        QCOMPARE(sheet.value(1), QString());
        QCOMPARE(sheet.value(2), QStringLiteral("日期|收银员|现金|刷卡|会员卡|优惠券|微信|支付宝|其他支付|欠款|合计"));
        QVERIFY2(sheet.value(3).startsWith("2026-03-01|收银甲|15|2|3|0|1|1|0|0|22"), qPrintable(sheet.value(3)));
    }
};

QTEST_MAIN(TestTillReports)
#include "test_till_reports.moc"
