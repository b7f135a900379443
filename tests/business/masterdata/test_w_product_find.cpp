/*
 * Opens the product picker and the category picker modally over a small database and compares what
 * they show and hand back. A test builds its own Installation, loads kData and passes
 * mdtest::runModal a lambda that works the open window. What the lambda reads is kept in locals
 * and compared after the run; the outcome comes from the text runModal returns and from the result
 * object left in rt::message(). Expected strings and row numbers rest on kData, which gives six
 * grid rows for its four products when nothing is filtered.
 */
#include "business/masterdata/w_prodtype_select.h"
#include "business/masterdata/w_product_find.h"
#include "runtime/app/message.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/treeview.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QMap>
#include <QScrollBar>

using clienttest::Installation;

namespace {

// Four products; stock of P1 in two stores (batch B1 in both), of P2 in a
// store whose name starts like another's, P3 without stock and with a
// barcode, P4's only row in 门市部.
const char* kData =
    "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
    "('000101', '0001', '商品类别', '01', '饮料'), ('00010101', '0001', '商品类别', '0101', '水'), "
    "('000102', '0001', '商品类别', '02', '日用');"
    "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Ys, TypeCode, InPrice, Price, Manufacturer, TM) "
    "VALUES (1, 'P1', '矿泉水', 'kqs', '550ML', '白', '0101', 0.8, 2, '甲厂', NULL), "
    "(2, 'P2', '橙汁', 'CZ', '1L', NULL, '01', 3, 5, NULL, NULL), "
    "(3, 'P3', '纸巾', 'zj', '10抽', NULL, '02', 1, 1.5, NULL, '6901234567892'), "
    "(4, 'P4', 'O''Neil 刷', 'os', NULL, NULL, '02', 4, 9, NULL, NULL);"
    "INSERT INTO T_Store (IID, Ck, PID, Ph, InPrice, Price, Amount) VALUES "
    "(1, '总仓', 'P1', 'B1', 0.7, 1.9, 100), (2, '门市部', 'P1', 'B1', 0.75, 2.1, 12), "
    "(3, '门市', 'P2', NULL, 2.9, 4.9, 0), (4, '门市部', 'P2', ' B2 ', 3.1, 5.1, -3), "
    "(5, '门市部', 'P4', '', 4, 9, 1)";

// Flattens the grid into one string so that a single comparison covers rows, order and values. A
// row reads product^batch@amount/price, for example P2^B2@-3/5.1, and rows are parted by blanks.
// An empty grid gives an empty string, which is what the rows without a match expect.
QString lines(rt::DataWindow* dw)
{
    // Rows are numbered from 1, so the loop runs up to and including rowCount().
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "productid") + "^" + dw->getItemString(r, "ph") + "@"
                + dw->getItemDecimal(r, "amount").toShortString() + "/"
                + dw->getItemDecimal(r, "price").toShortString();
    return out.join(' ');
}

} // namespace

// Table-driven tests: a slot ending in _data supplies the rows for the slot of the same name, and
// init and cleanup run around each data row as well as around each plain slot.
class TestWProductFind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here keeps Qt Test from running the test functions at all, so none of them has to
    // check the libraries again.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Sets the user anew before each run, so the clerk that priceNeedsTheRight leaves behind does
    // not reach a later test. The price column is visible for admin.
    void init() { gs_userid = "admin"; }
    void cleanup() { clienttest::resetSession(nullptr); }

    void parameters_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("lines");
        // The grid order seen here is what the row numbers in choosing_data count on: 1 and 2 are
        // P1, 3 and 4 are P2, 5 is P3, 6 is P4. P3 has no stock, so it shows amount 0 and the
        // product's own price 1.5. P2's second batch is stored with blanks around it and is
        // expected without them.
        QTest::newRow("empty: every product, stock of every store")
            << ""
            << "P1^B1@100/1.9 P1^B1@12/2.1 P2^@0/4.9 P2^B2@-3/5.1 P3^@0/1.5 P4^@1/9";
        QTest::newRow("a comma alone is the same")
            << ","
            << "P1^B1@100/1.9 P1^B1@12/2.1 P2^@0/4.9 P2^B2@-3/5.1 P3^@0/1.5 P4^@1/9";
        // 门市 must not take in 门市部. P1 and P4 have no stock in 门市 yet stay listed, with amount 0
        // and the product prices 2 and 9 in place of a stock price. P2 does have a row there, with
        // amount 0 and the stock price 4.9.
        QTest::newRow("a store is compared whole") << "门市,"
                                                   << "P1^@0/2 P2^@0/4.9 P3^@0/1.5 P4^@0/9";
        QTest::newRow("the other store") << "门市部,"
                                         << "P1^B1@12/2.1 P2^B2@-3/5.1 P3^@0/1.5 P4^@1/9";
        // Without a comma the whole parameter is search text, so both stock rows of P1 appear,
        // whatever their store.
        QTest::newRow("no comma: search text, every store") << "P1"
                                                            << "P1^B1@100/1.9 P1^B1@12/2.1";
        // P1's Spell is stored as kqs and is found by KQS; the next row does the reverse, with
        // 550ml against the stored 550ML.
        QTest::newRow("pinyin in capitals") << "KQS"
                                            << "P1^B1@100/1.9 P1^B1@12/2.1";
        QTest::newRow("dimensions in small letters") << "总仓,550ml"
                                                        << "P1^B1@100/1.9";
        QTest::newRow("name anywhere") << ",汁"
                                       << "P2^@0/4.9 P2^B2@-3/5.1";
        // The split is at the first comma, which leaves "P1,x" as the search, and no product
        // matches that. Splitting at both commas would have shown P1^B1@100/1.9.
        QTest::newRow("second comma belongs to the search") << "总仓,P1,x"
                                                            << "";
        QTest::newRow("a quote is text") << "O'Neil"
                                         << "P4^@1/9";
        QTest::newRow("a barcode's beginning") << "690123"
                                               << "P3^@0/1.5";
        // These digits do occur inside P3's barcode 6901234567892, but a barcode has to match from
        // its start, unlike a name, where 汁 finds 橙汁.
        QTest::newRow("a barcode's middle is no match") << "234567"
                                                        << "";
        QTest::newRow("no match") << "无"
                                  << "";
    }
    void parameters()
    {
        QFETCH(QString, parm);
        QFETCH(QString, lines);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        QString seen;
        // No row count or row number is -1, so a lambda that never ran cannot pass the comparison
        // with 0 or 1.
        int current = -1;
        mdtest::runModal<w_product_find>("w_product_find", rt::Value(parm), [&](w_product_find* w) {
            // The leading :: is needed because the fetched variable named lines hides the
            // function.
            seen = ::lines(w->dw_product);
            current = w->dw_product->getRow();
        });
        QCOMPARE(seen, lines);
        // With rows in the grid the picker opens on the first one; with none the current row is 0.
        QCOMPARE(current, lines.isEmpty() ? 0 : 1);
        // The lambda chose nothing, so the run has to end as a cancel: empty text and a result
        // object that says so.
        QCOMPARE(rt::message().stringParm.toString(), QString());
        QVERIFY(rt::message().object<ProductPickResult>()->cancelled);
    }

    // A product with stock in two stores is two rows: each shows its store
    // under 仓库, as the grid draws them; a product without stock none.
    void rowsShowTheirStore()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        QStringList shown;
        QString heading;
        mdtest::runModal<w_product_find>("w_product_find", rt::Value(QString()), [&](w_product_find* w) {
            // Draws the grid's data through the renderer, so the check covers the text as
            // displayed and not just the stored column.
            const rt::DataStore& ds = w->dw_product->dataStore();
            rt::DataStoreRenderSource source(ds);
            rt::RenderOptions options;
            options.screen = true;
            rt::Renderer renderer(source, options);
            // Keyed by row number, so values() comes out in grid order whatever order the pages
            // and objects are visited in. A row without stock still gets an entry, such as "P3:".
            QMap<int, QString> byRow;
            for (int page = 0; page < renderer.pageCount(); ++page)
                for (const rt::PlacedObject& po : renderer.pageObjects(page)) {
                    if (po.object->name() == u"ck" && po.band == u"detail")
                        byRow[po.row] = w->dw_product->getItemString(po.row, "productid") + u':'
                            + renderer.objectText(po);
                    if (po.object->name() == u"ck_t")
                        heading = renderer.objectText(po);
                }
            shown = byRow.values();
        });
        QCOMPARE(heading, QStringLiteral("仓库"));
        QCOMPARE(shown, (QStringList{"P1:总仓", "P1:门市部", "P2:门市", "P2:门市部", "P3:", "P4:门市部"}));
    }

    // The store stands beside the code, in view as the picker opens: the
    // two rows of a product stocked in two stores tell apart without
    // scrolling.
    void storeBesideTheCode()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        QRect code, store, name;
        QSize view;
        int scrolled = -1;
        mdtest::runModal<w_product_find>("w_product_find", rt::Value(QString()), [&](w_product_find* w) {
            // The window has to be shown and its events handled before cell rectangles and the
            // viewport size are read, as the layout is settled by then.
            w->show();
            QApplication::processEvents();
            rt::DataWindow* dw = w->dw_product;
            code = dw->cellRect(1, "productid");
            store = dw->cellRect(1, "ck");
            name = dw->cellRect(1, "productname");
            view = dw->viewport()->size();
            scrolled = dw->horizontalScrollBar()->value();
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty())
                w->grab().save(out + QStringLiteral("/w_product_find.png"));
        });
        QCOMPARE(scrolled, 0);
        // Checked before the positions: an empty QRect at the origin has left() 0 and right() -1,
        // so it could satisfy the ordering below without any cell being there.
        QVERIFY(!code.isEmpty() && !store.isEmpty());
        // QRect::right() is left + width - 1, so a column that starts directly after the code
        // passes: a code cell at 0 with width 60 has right() 59, and the store starts at 60.
        QVERIFY(store.left() >= code.right() && store.left() < name.left());
        QVERIFY(QRect(QPoint(0, 0), view).contains(store));
    }

    // An action is a blank-separated script that choosing() plays. The result lists the picks as
    // product^batch, joined by commas; stores lists their stores in the same order, with an empty
    // place for a product without stock.
    void choosing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("stores");
        QTest::newRow("Enter: the current row") << "enter"
                                                << "P1^B1"
                                                << "总仓";
        QTest::newRow("double click: the row under the pointer") << "dbl 4"
                                                                 << "P2^B2"
                                                                 << "门市部";
        QTest::newRow("double click on the heading") << "dbl 0"
                                                     << ""
                                                     << "";
        QTest::newRow("button, nothing ticked: the current row") << "row 5 ok"
                                                                 << "P3^"
                                                                 << "";
        QTest::newRow("button: ticked rows in grid order") << "tick 5 tick 2 ok"
                                                           << "P1^B1,P3^"
                                                           << "门市部,";
        QTest::newRow("Enter ignores ticks") << "tick 5 row 2 enter"
                                             << "P1^B1"
                                             << "门市部";
        // Rows 1 and 5 are ticked before sorting by amount. P3 with 0 then stands ahead of P1 with
        // 100, so the picks follow the new order and the ticks move with their rows.
        QTest::newRow("sorted by a heading first") << "tick 1 tick 5 sort amount_t ok"
                                                   << "P3^,P1^B1"
                                                   << ",总仓";
        QTest::newRow("tick all, then the category hides some") << "all click 02 ok"
                                                                << "P3^,P4^"
                                                                << ",门市部";
        // P1 has the type code 0101 and comes back under category 01, so choosing a category takes
        // in the ones below it.
        QTest::newRow("hidden ticks return with their category") << "tick 1 click 02 click 01 ok"
                                                                 << "P1^B1"
                                                                 << "总仓";
        QTest::newRow("find moves to the first match") << "find CZ enter"
                                                       << "P2^"
                                                       << "门市";
        QTest::newRow("close box after ticking") << "tick 1"
                                                 << ""
                                                 << "";
    }
    void choosing()
    {
        QFETCH(QString, action);
        QFETCH(QString, result);
        QFETCH(QString, stores);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        const QString text = mdtest::runModal<w_product_find>("w_product_find", rt::Value(""), [&](w_product_find* w) {
            const QStringList t = action.split(' ');
            // A choice closes the picker, so the loop stops once the window is no longer live.
            // Steps that take an argument advance i themselves.
            for (int i = 0; i < t.size() && w->isLive(); ++i) {
                const QString& a = t.at(i);
                if (a == "enter")
                    w->dw_product->triggerEvent("ue_keyenter");
                else if (a == "dbl")
                    w->dw_product->triggerEvent("doubleclicked", {0, 0, t.at(++i).toInt(), ""});
                else if (a == "row")
                    w->dw_product->setRow(t.at(++i).toInt());
                else if (a == "tick")
                    w->dw_product->setItem(t.at(++i).toInt(), "checkit", 1);
                else if (a == "ok")
                    w->cb_1->triggerClicked();
                else if (a == "sort")
                    w->dw_product->triggerEvent("clicked", {0, 0, 0, t.at(++i)});
                else if (a == "all") {
                    w->cbx_all->setChecked(true);
                    // The box is checked first because the handler is called directly and should
                    // find the new state.
                    w->cbx_all_clicked();
                } else if (a == "click") {
                    const QString code = t.at(++i);
                    // Looks for the category by its stored code, since tree handles are not known
                    // to the script. Handles 1 to 50 are tried, and getItem returns 1 for one that
                    // exists.
                    for (long h = 1; h <= 50; ++h) {
                        rt::TreeViewItem item;
                        if (w->tv_1->getItem(h, item) == 1 && item.data.toString() == code) {
                            w->tv_1->onClicked(h);
                            break;
                        }
                    }
                } else if (a == "find") {
                    w->sle_find->setText(t.at(++i));
                    w->sle_find->onKey(13, 0);
                }
            }
        });
        QCOMPARE(text, result);
        const ProductPickResult* r = rt::message().object<ProductPickResult>();
        QVERIFY(r);
        QCOMPARE(r->cancelled, result.isEmpty());
        QStringList ck;
        for (const ProductPick& p : r->picks)
            ck << p.ck;
        // One pick without a store and no picks at all both join to an empty string; the text and
        // the cancelled flag checked above tell these two apart.
        QCOMPARE(ck.join(','), stores);
    }

    void priceNeedsTheRight()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        for (const char* user : {"admin", "clerk"}) {
            gs_userid = QString::fromLatin1(user);
            QString visible;
            // The picker is opened again for each user, after gs_userid has changed, so that the
            // right is judged for that user.
            mdtest::runModal<w_product_find>("w_product_find", rt::Value(""), [&](w_product_find* w) {
                visible = w->dw_product->describe("price.visible");
            });
            QCOMPARE(visible.remove('"'), QString(gs_userid == "admin" ? "1" : "0"));
        }
    }

    void currentRowShowsNameAndDimensions()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        mdtest::runModal<w_product_find>("w_product_find", rt::Value("P2"), [&](w_product_find* w) {
            // A failing QCOMPARE returns from the lambda alone; the failure is still recorded for
            // the test.
            QCOMPARE(w->st_name->text(), QStringLiteral("橙汁"));
            QCOMPARE(w->st_gg->text(), QStringLiteral("1L"));
            w->show();
            QCoreApplication::processEvents();
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty())
                w->grab().save(out + "/w_product_find.png");
        });
    }

    void categoryPicker_data()
    {
        QTest::addColumn<QString>("choose"); // a code, "top", "none" or "close"
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("messages");
        QTest::newRow("a first-level category") << "01"
                                                << "01,饮料" << false << 0;
        QTest::newRow("a second-level category") << "0101"
                                                 << "0101,水" << false << 0;
        QTest::newRow("the top item clears") << "top"
                                             << "" << false << 0;
        QTest::newRow("closed without OK is a cancel") << "close"
                                                       << "" << true << 0;
    }
    void categoryPicker()
    {
        QFETCH(QString, choose);
        QFETCH(QString, result);
        QFETCH(bool, cancelled);
        QFETCH(int, messages);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kData));
        tarvo::test::ScriptedDialogs dialogs;
        const QString text =
            mdtest::runModal<w_prodtype_select>("w_prodtype_select", rt::Value(), [&](w_prodtype_select* w) {
                if (choose == "close")
                    return;
                long target = w->tree->root();
                if (choose != "top") {
                    // The walk relies on 饮料 being the first item below the root and 水 the first
                    // below 饮料. A choice other than "close", "top" or "01" ends on 水, so a row for
                    // another category needs a walk of its own.
                    const long h01 = w->tv_1->findItem(rt::TreeNavigation::ChildTreeItem, target);
                    w->tv_1->expandItem(h01);
                    target = choose == "01" ? h01 : w->tv_1->findItem(rt::TreeNavigation::ChildTreeItem, h01);
                }
                w->tv_1->selectItem(target);
                w->cb_ok->triggerClicked();
            });
        QCOMPARE(text, result);
        // Clearing through the top item and closing the picker both return an empty text; the flag
        // alone separates them.
        QCOMPARE(rt::message().object<brix::PickerResult>()->cancelled, cancelled);
        QCOMPARE(dialogs.messages().shown().size(), messages);
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before any window is created. qExec returns the number
    // of failed tests, so the exit code is 0 when all pass.
    rt::Application app(argc, argv);
    TestWProductFind test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_product_find.moc"
