// Tables of cases for the editor's rules: the money block, prices, scanned
// codes, and the shared pure helpers of the document-editor base.

#include "business/delivery/w_bill_edit.h"

#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QtTest>

using bizcore::DocumentEditor;
using deliverytest::rows;
using deliverytest::run;
using rt::Decimal;
using rt::Value;

namespace {
// The result of parse() is used without a check, so the text must be a valid number; the callers
// pass constants from this file. Parsing text also keeps the values exact, with no rounding
// through floating point.
Decimal d(const QString& t) { return *Decimal::parse(t); }
} // namespace

// The table tests put the inputs in the first columns and the expected results in the last. Each
// row runs with a newly set up fixture and an editor of its own, so nothing typed or stored for
// one case reaches another.
class TestWBillEditRules : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;

    void openEditor()
    {
        // The message object is shared by the whole program, so it is cleared to keep a parameter
        // from an earlier opening away from the editor.
        rt::message().clear();
        w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        QVERIFY(w);
    }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        gv_year = 2017;
        gv_month = 12;
    }
    void cleanup()
    {
        if (w) {
            // Only a window that is still live can be told to forget its changes; a test may have
            // left it closed already.
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    void moneyBlock_data()
    {
        QTest::addColumn<QString>("lines"); // total of the lines
        QTest::addColumn<QString>("zk");
        QTest::addColumn<QString>("yhje");
        QTest::addColumn<QString>("yf");
        QTest::addColumn<QString>("ssje");
        QTest::addColumn<QString>("qqhk");
        QTest::addColumn<QString>("expYhje");
        QTest::addColumn<QString>("expQkje");
        QTest::addColumn<QString>("expLqhk");
        QTest::newRow("all zero") << "0"
                                  << "0"
                                  << "0"
                                  << "0"
                                  << "0"
                                  << "0"
                                  << "0.00"
                                  << "0.00"
                                  << "0.00";
        // A rate of 9 means paying nine tenths: 100 becomes 90.00, and the reduction is the
        // remaining 10.00.
        QTest::newRow("discount 9") << "100"
                                    << "9"
                                    << "0"
                                    << "0"
                                    << "0"
                                    << "0"
                                    << "10.00"
                                    << "90.00"
                                    << "90.00";
        // 99.99 × 0.85 is 84.9915, rounded to 84.99. The reduction is what is left, 99.99 − 84.99
        // = 15.00, so the two always add up to the total.
        QTest::newRow("discount 8.5 rounds the price") << "99.99"
                                                       << "8.5"
                                                       << "0"
                                                       << "0"
                                                       << "0"
                                                       << "0"
                                                       << "15.00"
                                                       << "84.99"
                                                       << "84.99";
        // 250 − 10 − 50 − 100 leaves 90.00 owed, and the earlier debt of 30 brings the last figure
        // to 120.00. The reduction was typed as 10 and keeps that form.
        QTest::newRow("full block") << "250"
                                    << "0"
                                    << "10"
                                    << "50"
                                    << "100"
                                    << "30"
                                    << "10"
                                    << "90.00"
                                    << "120.00";
        // Ten tenths is the full price, so the reduction is 0.00.
        QTest::newRow("discount 10") << "100"
                                     << "10"
                                     << "0"
                                     << "0"
                                     << "0"
                                     << "0"
                                     << "0.00"
                                     << "100.00"
                                     << "100.00";
        // The rate alone would give a reduction of 10, but a reduction already entered is kept
        // when the block is computed: 100 − 5 = 95.00. Pressing Enter in the rate field behaves
        // differently, see discountFieldBounded().
        QTest::newRow("typed reduction stays") << "100"
                                               << "9"
                                               << "5"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "5"
                                               << "95.00"
                                               << "95.00";
        // The amount owed is not held at zero: 100 − 120 gives −20.00, which is carried into the
        // last figure as well.
        QTest::newRow("paid more than owed") << "100"
                                             << "0"
                                             << "0"
                                             << "0"
                                             << "120"
                                             << "0"
                                             << "0.00"
                                             << "-20.00"
                                             << "-20.00";
    }
    void moneyBlock()
    {
        QFETCH(QString, lines);
        openEditor();
        // Removes the lines the editor opened with, so the total comes from the single line added
        // here.
        w->dw_det->reset();
        // Inserting at 0 appends the row and returns its number.
        const int r = w->dw_det->insertRow(0);
        w->dw_det->setItem(r, "productname", QStringLiteral("一"));
        w->dw_det->setItem(r, "billmoney", d(lines));
        QFETCH(QString, zk);
        QFETCH(QString, yhje);
        QFETCH(QString, yf);
        QFETCH(QString, ssje);
        QFETCH(QString, qqhk);
        w->em_zk->setText(zk);
        w->em_yhje->setText(yhje);
        w->em_yf->setText(yf);
        w->em_ssje->setText(ssje);
        w->em_qqhk->setText(qqhk);
        w->em_lqhk->setText(QStringLiteral("999.00")); // always overwritten
        // The fields are filled directly, so the block is computed by this call, which answers 1
        // on success.
        QCOMPARE(w->fu_js(), 1);
        // QTEST compares with the named column of the current data row.
        QTEST(w->em_yhje->text(), "expYhje");
        QTEST(w->em_qkje->text(), "expQkje");
        QTEST(w->em_lqhk->text(), "expLqhk");
    }

    void discountFieldBounded_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("yhje");
        // 1000 at 9.5 tenths is 950, which leaves a reduction of 50.00.
        QTest::newRow("9.5") << "9.5"
                             << "50.00";
        // The rate is limited to 10, the full price, so the reduction is 0.00 and not negative.
        QTest::newRow("above 10 is 10") << "12"
                                        << "0.00";
        // A rate of 0 stands for no discount, not for a price of nothing, so the reduction is 0.00
        // and not 1000.00.
        QTest::newRow("negative is 0") << "-3"
                                       << "0.00";
        QTest::newRow("empty is 0") << ""
                                    << "0.00";
    }
    void discountFieldBounded()
    {
        QFETCH(QString, rate);
        openEditor();
        w->dw_det->reset();
        const int r = w->dw_det->insertRow(0);
        w->dw_det->setItem(r, "billmoney", d("1000"));
        // Brings the total of 1000 into the block before the rate is changed.
        w->fu_js();
        w->em_yhje->setText(QStringLiteral("77.00")); // replaced by Enter in the rate
        w->em_zk->setText(rate);
        w->em_zk->setFocus();
        // Return in the rate field recomputes the reduction from the rate and overwrites the
        // 77.00. Plain fu_js() would have kept it.
        QTest::keyClick(w->em_zk, Qt::Key_Return);
        QTEST(w->em_yhje->text(), "yhje");
    }

    void prices_data()
    {
        QTest::addColumn<QString>("opt41");
        QTest::addColumn<QString>("opt46");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("history");    // q = quoted 8.5; s = sold 9 in batch B1; o = sold 7 in batch B2
        QTest::addColumn<QString>("batchPrice"); // "" none
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::newRow("retail") << "否"
                                << ""
                                << ""
                                << ""
                                << ""
                                << "10"
                                << "0";
        // The price handed in by the caller counts before the product's own 10.
        QTest::newRow("batch over retail") << "否"
                                           << ""
                                           << ""
                                           << ""
                                           << "11"
                                           << "11"
                                           << "0";
        // A quote and sales exist for this customer, but with option 41 off they are not used.
        QTest::newRow("41 off ignores history") << "否"
                                                << ""
                                                << ""
                                                << "qs"
                                                << ""
                                                << "10"
                                                << "0";
        // Both a quote of 8.5 and a sale at 9 are stored, and the quote is taken first.
        QTest::newRow("quote wins") << "是"
                                    << ""
                                    << ""
                                    << "qs"
                                    << ""
                                    << "8.5"
                                    << "0";
        // Two sales of batch B1 are stored, 10 in November and 9 in December; the later one gives
        // the price.
        QTest::newRow("same batch sale") << "是"
                                         << ""
                                         << ""
                                         << "s"
                                         << ""
                                         << "9"
                                         << "0";
        // The sale at 7 was for batch B2 while the price is asked for B1, so it is passed over and
        // the batch price 11 stands.
        QTest::newRow("other batch sale only") << "是"
                                               << ""
                                               << ""
                                               << "o"
                                               << "11"
                                               << "11"
                                               << "0";
        // The level's price 12 replaces the usual one and goes before the customer's last sale at
        // 9, although option 41 is on.
        QTest::newRow("level, 46 is 2") << "是"
                                        << "2"
                                        << "中级会员"
                                        << "s"
                                        << ""
                                        << "12"
                                        << "0";
        // With option 46 at 1 the line keeps its normal price of 10, and the level's 12 is
        // returned as the discount.
        QTest::newRow("level, 46 other") << "否"
                                         << "1"
                                         << "中级会员"
                                         << ""
                                         << ""
                                         << "10"
                                         << "12";
        // A level price of 0 is taken as a real price and does not fall back to the batch price 11
        // or the retail price 10.
        QTest::newRow("zero level price sells at 0") << "否"
                                                     << "2"
                                                     << "高级会员"
                                                     << ""
                                                     << "11"
                                                     << "0"
                                                     << "0";
        // The product row is stored with no price for this level, and the missing value also
        // counts as 0.
        QTest::newRow("empty level price sells at 0") << "否"
                                                      << "2"
                                                      << "特级会员"
                                                      << ""
                                                      << ""
                                                      << "0"
                                                      << "0";
        // A level name that matches none of the known ones gives 0 as well, not the retail price.
        QTest::newRow("unknown level") << "否"
                                       << "2"
                                       << "金牌"
                                       << ""
                                       << ""
                                       << "0"
                                       << "0";
    }
    void prices()
    {
        QFETCH(QString, opt41);
        QFETCH(QString, opt46);
        QFETCH(QString, level);
        QFETCH(QString, history);
        QFETCH(QString, batchPrice);
        // The options, the product and the history are all stored before the editor opens, so it
        // cannot work with older values.
        QVERIFY(deliverytest::setOption("41", opt41));
        QVERIFY(deliverytest::setOption("46", opt46));
        QVERIFY(run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, Price, InPrice, Price3, Price4) VALUES (1, 'P1', '一', 10, 5, 12, 0);"
            "INSERT INTO T_Customer (IID, CustID, CustName, CustLevel) VALUES (1, '1001', '甲', '"
            + level + "')"));
        if (history.contains('q'))
            QVERIFY(run(
                "INSERT INTO T_BillBjDetail (IID, BillNO, NDate, CustID, ProductID, Price) VALUES (1, 'Q1', '2017-12-01 00:00:00', '1001', 'P1', 8.5)"));
        if (history.contains('s'))
            QVERIFY(run(
                "INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, Ph, Price) VALUES "
                "(1, 'X1', '2017-11-01 00:00:00', '1001', 'P1', 'B1', 10), (2, 'X2', '2017-12-01 00:00:00', '1001', 'P1', 'B1', 9)"));
        if (history.contains('o'))
            QVERIFY(run(
                "INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, Ph, Price) VALUES (3, 'X3', '2017-12-02 00:00:00', '1001', 'P1', 'B2', 7)"));
        openEditor();
        // Leaves only P1 in the list, so that row 1, read below, is this product.
        w->dw_product->setFilter("ProductID = 'P1'");
        w->dw_product->filter();
        const Value base = batchPrice.isEmpty() ? w->dw_product->getItem(1, "price") : Value(d(batchPrice));
        // Asks for customer 1001, product P1 and batch B1. These must match the history rows
        // above, of which only the one with B2 is meant to differ.
        const auto p = w->linePrice("1001", "P1", "B1", base, 1, true);
        QTEST(p.price.toDecimal().toShortString(), "price");
        QTEST(p.discount.toDecimal().toShortString(), "discount");
    }

    void scan_data()
    {
        QTest::addColumn<QString>(
            "script"); // codes typed into the last line; "-" makes line 1's quantity negative first
        QTest::addColumn<QStringList>("lines");
        // After a recognised code an empty line is added for the next scan, which is why each list
        // of successful scans ends with a bare bar.
        QTest::newRow("first scan") << "P1" << QStringList{"P1|1", "|"};
        QTest::newRow("second scan raises line 1") << "P1 P1" << QStringList{"P1|2", "|"};
        // The code remains in its line without a quantity, and no new line is added.
        QTest::newRow("unknown code stays") << "ZZ" << QStringList{"ZZ|"};
        // The first scan gives P1 with 1, the dash turns it into −1, and the next P1 starts a line
        // of its own instead of bringing the return back to 0.
        QTest::newRow("return line is not merged") << "P1 - P1" << QStringList{"P1|-1", "P1|1", "|"};
        QTest::newRow("two products") << "P1 P2 P1" << QStringList{"P1|2", "P2|1", "|"};
        // P2 is stored with a colour and P1 without one; a colour must not keep two scans from
        // being merged.
        QTest::newRow("second scan of a coloured product") << "P2 P2" << QStringList{"P2|2", "|"};
    }
    void scan()
    {
        QFETCH(QString, script);
        QVERIFY(deliverytest::setOption("29", "是"));
        QVERIFY(run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, Price, Zl, Ys) VALUES (1, 'P1', '一', 10, 2, NULL), "
            "(2, 'P2', '二', 3, 1, '红')"));
        openEditor();
        // The editor takes option 29 over into this field when it opens, so the option has to be
        // set before that.
        QCOMPARE(w->is_isscan, QStringLiteral("是"));
        // Starts from exactly one empty line, as the expected lists assume.
        w->dw_det->reset();
        w->dw_det->insertRow(0);
        for (const QString& code : script.split(u' ')) {
            if (code == "-") {
                w->dw_det->setItem(1, "amount", d("-1"));
                continue;
            }
            // The number of lines changes from scan to scan, so the last line is looked up anew
            // each time.
            const int last = w->dw_det->rowCount();
            // Row and column are chosen first because setText() writes into the current cell;
            // acceptText() then commits the text and sets off the handling of the code.
            w->dw_det->setRow(last);
            w->dw_det->setColumn("productid");
            w->dw_det->setText(code);
            QCOMPARE(w->dw_det->acceptText(), 1);
            QApplication::processEvents(); // the queued writes
        }
        QStringList got;
        for (int r = 1; r <= w->dw_det->rowCount(); ++r) {
            // A missing quantity is written as nothing and not as 0, so the two can be told apart
            // in the expected lists.
            const Value a = w->dw_det->getItem(r, "amount");
            got << w->dw_det->getItemString(r, "productid") + u'|'
                    + (a.isNull() ? QString() : a.toDecimal().toShortString());
        }
        QFETCH(QStringList, lines);
        QCOMPARE(got, lines);
    }

    // A scan fills the line's amount with 0 before it is computed: without
    // an expression of its own the line keeps 0, not what it held.
    void scanStartsTheAmountAtZero()
    {
        QVERIFY(deliverytest::setOption("29", "是"));
        // Takes away the expression that would compute BillMoney, so whatever the column holds
        // afterwards was put there by the scan itself.
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Price) VALUES (1, 'P1', '一', 10);"
                    "UPDATE T_Bill_Col SET Exp = NULL WHERE TableFlag = '2' AND ColName = 'BillMoney'"));
        openEditor();
        w->dw_det->reset();
        w->dw_det->insertRow(0);
        // A leftover value that the scan has to replace; without it, the 0 at the end would prove
        // little.
        w->dw_det->setItem(1, "billmoney", d("99"));
        w->dw_det->setRow(1);
        w->dw_det->setColumn("productid");
        w->dw_det->setText("P1");
        QCOMPARE(w->dw_det->acceptText(), 1);
        QApplication::processEvents();
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P1"));
        QCOMPARE(w->dw_det->getItem(1, "billmoney").toDecimal().toShortString(), QStringLiteral("0"));
    }

    void calcRefusesOutsideFunctions()
    {
        // The doubled quotes are SQL escapes, so the stored expression is a call of f_store with
        // three quoted arguments.
        QVERIFY(run(
            "UPDATE T_Bill_Col SET Exp = 'f_store(''a'', ''b'', '''')' WHERE TableFlag = '2' AND ColName = 'Rem1'"));
        openEditor();
        w->dw_det->setRow(1);
        w->dw_det->setItem(1, "amount", d("2"));
        w->dw_det->setItem(1, "price", d("3"));
        // The refused expression does not stop the calculation: BillMoney is still worked out as 2
        // × 3 = 6, Rem1 stays empty and the result is 1.
        QCOMPARE(w->fu_calc(), 1);
        QCOMPARE(w->dw_det->getItemDecimal(1, "billmoney").toShortString(), QStringLiteral("6"));
        QCOMPARE(w->dw_det->getItemString(1, "rem1"), QString());
        // Calculated a second time only to show that the refusal is not reported again.
        QCOMPARE(w->fu_calc(), 1);
        // Named once, not at every line.
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY(fx.dialogs->messages().texts().first().contains("Rem1"));
    }

    void cancelledPickerChangesNothing()
    {
        // Both names contain the text typed below, so it does not settle on one product and the
        // picker has to ask.
        QVERIFY(
            run("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (1, 'P1', '角钢'), (2, 'P2', '角钢二')"));
        openEditor();
        w->dw_det->setRow(1);
        w->dw_det->setColumn("productid");
        w->dw_det->setText(QStringLiteral("角钢"));
        QStringList opened;
        // Set before the event, because the picker holds up triggerEvent() until it is closed.
        tarvo::test::closeNextModal(&opened);
        w->dw_det->triggerEvent("ue_keyenter");
        QCOMPARE(opened, QStringList{"w_product_find"});
        // The typed text stays in the cell after the cancel, and no product data is filled in.
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("角钢"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QString());
    }

    void removeLine()
    {
        openEditor();
        w->dw_det->reset();
        for (const char* m : {"10", "20"}) {
            const int r = w->dw_det->insertRow(0);
            w->dw_det->setItem(r, "billmoney", d(m));
        }
        w->dw_det->setItem(2, "iid", 7);
        w->fu_js();
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("30.00"));
        // A line never stored refreshes the block as a stored one does.
        w->dw_det->setRow(1);
        // The line with 10 goes and 20.00 remains. The stored line moves up to row 1, which is why
        // row 1 is chosen again for the second deletion. The two spellings of the event show that
        // case does not matter in its name.
        w->triggerEvent("ue_DelRow");
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("20.00"));
        w->dw_det->setRow(1);
        w->triggerEvent("ue_delrow");
        QCOMPARE(w->dw_det->rowCount(), 0);
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("0.00")); // money, never a bare "0"
        QCOMPARE(w->em_lqhk->text(), QStringLiteral("0.00"));
        w->triggerEvent("ue_delrow"); // no current line: nothing
    }

    void helpers()
    {
        // An entry holds both name and code in one text; taking it apart must return exactly what
        // went in. These helpers are static and need no open editor.
        QCOMPARE(DocumentEditor::payTypeCode(DocumentEditor::payTypeEntry("现金", "00020001")),
                 QStringLiteral("00020001"));
        QCOMPARE(DocumentEditor::payTypeName(DocumentEditor::payTypeEntry("现金", "00020001")), QStringLiteral("现金"));
        // A discount stored as a factor is brought to tenths, 0.9 to 9, while 9.5 is already in
        // tenths and stays. Anything above 10 is cut to 10.
        QCOMPARE(DocumentEditor::zkAsTenths(Value(d("0.9"))).toShortString(), QStringLiteral("9"));
        QCOMPARE(DocumentEditor::zkAsTenths(Value(d("9.5"))).toShortString(), QStringLiteral("9.5"));
        QCOMPARE(DocumentEditor::zkAsTenths(Value(d("12"))).toShortString(), QStringLiteral("10"));
        // The opposite direction divides by ten, 9 to 0.9. A null discount gives the factor 1,
        // which leaves a price unchanged.
        QCOMPARE(DocumentEditor::zkAsFactor(Value(d("9"))).toShortString(), QStringLiteral("0.9"));
        QCOMPARE(DocumentEditor::zkAsFactor(Value()).toShortString(), QStringLiteral("1"));
        // Commas separate the products, and the first caret in each part separates the product
        // from its batch. Later carets belong to the batch, so P2^B^1 is product P2 with batch
        // B^1.
        const auto picked = DocumentEditor::parsePicked("P1^,P2^B^1");
        // Checked before the list is indexed below.
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked[1].productId, QStringLiteral("P2"));
        QCOMPARE(picked[1].batch, QStringLiteral("B^1"));
        QVERIFY(DocumentEditor::parsePicked("").isEmpty());
    }

    void searchesKeepQuotesLiteral()
    {
        // The doubled quote in the SQL stores the name with a single one, O'Brien.
        QVERIFY(run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, Spell) VALUES (1, 'P1', 'O''Brien', 'OB'), (2, 'P2', '50%', 'X')"));
        openEditor();
        // The second text would match every product if its quotes took effect in the filter; read
        // literally it matches none. The third finds the product through its Spell OB, so case is
        // ignored.
        for (const auto& [text, n] : QList<std::pair<QString, int>>{{"O'Brien", 1}, {"' OR '1'='1", 0}, {"ob", 1}}) {
            // The result 1 means the expression was accepted, so a quote in the text must not
            // break it. Each filter replaces the one before and is applied by filter().
            QCOMPARE(w->dw_product->setFilter(DocumentEditor::productSearchFilter(text)), 1);
            w->dw_product->filter();
            QCOMPARE(w->dw_product->rowCount(), n);
        }
    }
};

int main(int argc, char** argv)
{
    // Widgets need the application object, so it is created before the test object and, as locals
    // are destroyed in reverse order, outlives it.
    QApplication app(argc, argv);
    TestWBillEditRules t;
    // qExec() returns 0 when all tests pass, so its result serves as the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_edit_rules.moc"
