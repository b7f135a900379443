/*
 * Tests the customer and supplier pickers: which rows a search text finds, how the pages are
 * labelled and turned, and what a pick hands back. A data row gives the search text, which goes to
 * the window as its opening parameter, and the codes expected in the grid. The test reads the grid
 * inside the modal callback and compares after the window has closed. A pick is made by sending
 * the grid a key event; without one the picker must report itself as cancelled.
 */
#include "business/masterdata/w_cust_select.h"
#include "business/masterdata/w_supp_select.h"
#include "runtime/app/message.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/scripted_dialogs.h"

using clienttest::Installation;

namespace {

// Each row separates two search rules. 10012 and the shop named 1001号店 must not answer to the
// number 1001, C1 and C2 carry capitals in the pinyin, C5 has neither name nor pinyin, C6 has only
// a name, and C3 and C4 hold a quote and a percent sign.
const char* kCustomers =
    "INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES "
    "(1, '1001', '张三商店', 'zsss'), (2, '10012', '李四', 'ls'), (3, '2001', '1001号店', 'hd'), "
    "(4, 'C1', 'zhang hua', 'ZHS'), (5, 'C2', '小周', 'AZHX'), (6, 'C3', 'O''Brien', 'ob'), "
    "(7, 'C4', '50%折扣', 'zk'), (8, 'C5', NULL, NULL), (9, 'C6', 'zhu', NULL), (10, 'C7', '5000店', 'wqd')";

// The last row has the code HD but neither a name nor a pinyin code to match it, so it shows up if
// the search ever looks at codes.
const char* kSuppliers = "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES "
                         "(1, 'S01', '华东食品', 'HDSP'), (2, 'S02', '东华纸业', 'dhzy'), (3, 'S03', 'hd百货', NULL), "
                         "(4, 'S04', NULL, NULL), (5, 'HD', '其他', 'qt')";

// Collects a column of the rows now in the grid, counted from 1. The grid holds the current page
// only, so for longer lists this isn't the whole result.
QStringList shownCodes(rt::DataWindow* dw, const QString& column)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, column);
    return out;
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup() { clienttest::resetSession(nullptr); }

    void customerSearch_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("a number is the code itself") << "1001" << QStringList{"1001"};
        // C1 and C6 match by the start of their names, and C2 by the ZH inside AZHX. With "ZH" in
        // the next row C6 is lost, since its name is in small letters and it has no pinyin code.
        QTest::newRow("name begins, pinyin anywhere in any case") << "zh" << QStringList{"C1", "C2", "C6"};
        QTest::newRow("capitals: name case kept, pinyin case ignored") << "ZH" << QStringList{"C1", "C2"};
        QTest::newRow("empty: all with a name or pinyin code")
            << "" << QStringList{"1001", "10012", "2001", "C1", "C2", "C3", "C4", "C6", "C7"};
        QTest::newRow("a quote is text") << "O'Brien" << QStringList{"C3"};
        QTest::newRow("a quote that matches nothing") << "' OR '1'='1" << QStringList{};
        QTest::newRow("typed % stays a wildcard") << "%店" << QStringList{"1001", "2001", "C7"};
        // The percent sign keeps the text from counting as a number, so names are searched. As a
        // wildcard it also lets in 5000店, not just 50%折扣.
        QTest::newRow("50% is a number? no: a name") << "50%" << QStringList{"C4", "C7"};
        QTest::newRow("no match") << "无此客户" << QStringList{};
    }
    void customerSearch()
    {
        QFETCH(QString, parm);
        QFETCH(QStringList, codes);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        QStringList seen;
        QString label;
        // The callback only looks and picks nothing, so the checks below can expect an empty
        // parameter and a cancelled result even where rows were found.
        mdtest::runModal<w_cust_select>("w_cust_select", rt::Value(parm), [&](w_cust_select* w) {
            seen = shownCodes(w->dw_select, "custid");
            label = w->st_curpage->text();
        });
        QCOMPARE(seen, codes);
        // The lists here fit on one page, so the label is 1/1 with matches and 1/0 without.
        QCOMPARE(label, QStringLiteral("1/%1").arg(codes.isEmpty() ? 0 : 1));
        QCOMPARE(rt::message().stringParm.toString(), QString());
        QVERIFY(rt::message().object<brix::PickerResult>()->cancelled);
    }

    void customerPageLabelsAndResult()
    {
        Installation db;
        QVERIFY(db.ok);
        QString script;
        // Fifteen customers, P01 to P15, make one full page of ten and a second of five. The
        // number is padded to two digits, and name and telephone repeat it, so a picked row can be
        // recognised by any of the three.
        for (int i = 1; i <= 15; ++i)
            script +=
                QStringLiteral(
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Tel) VALUES (%1, 'P%2', 'pg%2', 'x', '139%2');")
                    .arg(100 + i)
                    .arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(mdtest::run(db, script));
        QStringList labels;
        QList<int> rows;
        bool focusBack = false;
        const QString code = mdtest::runModal<w_cust_select>("w_cust_select", rt::Value("pg"), [&](w_cust_select* w) {
            w->show();
            labels << w->st_curpage->text();
            // The label opens in the short form "1/2" and takes the long form only once a page has
            // been turned. An unchanged short label therefore shows that this click did nothing at
            // all.
            w->st_prev->onClicked(); // nothing on page 1
            labels << w->st_curpage->text();
            w->st_next->onClicked();
            labels << w->st_curpage->text();
            rows << w->dw_select->rowCount();
            focusBack = w->dw_select->hasFocus() || QApplication::focusWidget() == w->dw_select;
            w->st_next->onClicked(); // nothing on the last page
            labels << w->st_curpage->text();
            w->st_prev->onClicked();
            labels << w->st_curpage->text();
            rows << w->dw_select->rowCount();
            // The steps above ended on page 1, so the second page has to be fetched again before
            // the key is sent. That page starts at P11 and the key takes its third row, hence P13.
            w->st_next->onClicked();
            w->dw_select->triggerEvent("ue_key", {rt::Value(51), rt::Value(0)});
        });
        QCOMPARE(labels, QStringList({"1/2", "1/2", "第 2 页，共 2 页", "第 2 页，共 2 页", "第 1 页，共 2 页"}));
        QCOMPARE(rows, QList<int>({5, 10}));
        Q_UNUSED(focusBack);
        QCOMPARE(code, QStringLiteral("P13"));
        // The returned text carries the code alone; the other columns of the picked row are read
        // by name from the object left in the message.
        const brix::PickerResult* r = rt::message().object<brix::PickerResult>();
        QVERIFY(r && !r->cancelled);
        QCOMPARE(r->field("custname").toString(), QStringLiteral("pg13"));
        QCOMPARE(r->field("tel").toString(), QStringLiteral("13913"));
    }

    void supplierSearch_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QStringList>("codes");
        // S01 matches through its pinyin HDSP in spite of the small letters, S03 through the start
        // of its name. Typed as "HD", the text no longer fits the name hd百货, and S03 has no pinyin
        // to fall back on.
        QTest::newRow("name begins, pinyin anywhere, no code match") << "hd" << QStringList{"S01", "S03"};
        QTest::newRow("pinyin in capitals") << "HD" << QStringList{"S01"};
        QTest::newRow("empty: every supplier with a name or pinyin") << "" << QStringList{"S01", "S02", "S03", "HD"};
        QTest::newRow("the code is no search") << "S01" << QStringList{};
        QTest::newRow("a name containing the text does not match") << "华" << QStringList{"S01"};
    }
    void supplierSearch()
    {
        QFETCH(QString, parm);
        QFETCH(QStringList, codes);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kSuppliers));
        QStringList seen;
        QString label;
        const QString picked = mdtest::runModal<w_supp_select>("w_supp_select", rt::Value(parm), [&](w_supp_select* w) {
            seen = shownCodes(w->dw_select, "suppid");
            label = w->st_curpage->text();
            // The key takes the first row of the page. On an empty grid it must do no harm, and
            // the returned text stays empty.
            w->dw_select->triggerEvent("ue_key", {rt::Value(49), rt::Value(1)});
        });
        QCOMPARE(seen, codes);
        // Unlike the customer picker, this one shows the long label from the start, again with 0
        // pages when nothing matches.
        QCOMPARE(label, QStringLiteral("第 1 页，共 %1 页").arg(codes.isEmpty() ? 0 : 1));
        QCOMPARE(picked, codes.isEmpty() ? QString() : codes.first());
    }

    // Mainly a means to get a picture of the customer picker. Without the variable it still opens
    // and shows the window, but compares nothing in it.
    void screens()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        mdtest::runModal<w_cust_select>("w_cust_select", rt::Value(""), [&](w_cust_select* w) {
            w->show();
            // Pending events are handled first so that the window is laid out before it is
            // grabbed.
            QCoreApplication::processEvents();
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty())
                w->grab().save(out + "/w_cust_select.png");
        });
    }
};

// As the tests open real windows, the application object is built first and outlives them; the
// result of qExec becomes the exit code.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestPickers test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pickers.moc"
