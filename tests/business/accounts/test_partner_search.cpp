/*
 * Checks partner lookup by typed text: which rows match, when the user is asked to choose, and
 * what the boxes hold afterwards. The table-driven tests insert rows, load them into a list, set
 * the typed text and answer through the choose callback, so that no picker opens; the last test
 * leaves the callback unset and closes the real picker. A list knows only the rows present when it
 * was retrieved, so the inserts come first, except for one customer in editorForm that tests this
 * gap. Placeholder texts set beforehand show whether a search wrote to a box.
 */
#include "business/accounts/partner_search.h"
#include "business/masterdata/w_cust_select.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/accounts/accounts_fixture.h"

using bizcore::PartnerSearch;

namespace {

// The text 1001 meets two of these rows, as the code of 张三商店 and at the start of the name 1001号店,
// which gives the tests their ambiguous search. DFH is the one entry with its initials in
// capitals. The doubled quote in O''Brien is SQL's way to write a single one.
const char* kCustomers = "INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES "
                         "(2, '1001', '张三商店', 'zsss'), (3, '2001', '1001号店', 'hd'), (4, 'C7', 'O''Brien', 'ob'), "
                         "(5, 'C8', '50%折扣', 'zk'), (6, 'X1', '万家福', 'wjf'), "
                         "(7, 'X2', '东方红', 'DFH')";

// The constructor fills the list, so the customers must be in the database before a Box is made.
// host comes first because members are destroyed in reverse order: the list and the edits detach
// from their parent before it goes. Declared last, host would try to delete children that are not
// on the heap.
struct Box {
    QWidget host;
    rt::DataWindow list{&host};
    rt::SingleLineEdit edit{&host}, code{&host};
    Box()
    {
        list.setDataObject(QStringLiteral("dw_cust"));
        list.setTransObject(rt::sqlca());
        list.retrieve();
        // Stands for an earlier result. A search that takes nothing must leave it, so "old" in the
        // expected columns means that the code box was not written.
        code.setText(QStringLiteral("old"));
    }
};

} // namespace

// QtTest calls a test once for each row of its _data function and runs cleanup() after every row.
// Fixture and widgets are locals of the tests, so they are built anew for each row.
class TestPartnerSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this check fails, QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup() { clienttest::resetSession(nullptr); }

    // typed text × what the user chooses among several
    void search_data()
    {
        // box, code and filterCode are the name box, the code box and chosenCode() after the
        // search. The last two differ when nothing is taken: the code box keeps "old" while
        // chosenCode() is empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen"); // "-": the choice must not be asked
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("filterCode");

        QTest::newRow("one by name, blanks trimmed") << " 万家 "
                                                     << "-"
                                                     << "万家福"
                                                     << "X1"
                                                     << "X1";
        QTest::newRow("one by pinyin") << "wj"
                                       << "-"
                                       << "万家福"
                                       << "X1"
                                       << "X1";
        // fh lies inside DFH, not at its start, so initials match anywhere in the text as well as
        // in either case.
        QTest::newRow("pinyin stored in capitals, typed small") << "fh"
                                                                << "-"
                                                                << "东方红"
                                                                << "X2"
                                                                << "X2";
        QTest::newRow("pinyin typed in capitals") << "WJ"
                                                  << "-"
                                                  << "万家福"
                                                  << "X1"
                                                  << "X1";
        // Only C7 has a 7 in its code, and not at the front. If codes matched anywhere, C7 would
        // be taken here.
        QTest::newRow("a code begins with the text, not contains it") << "7"
                                                                      << "-"
                                                                      << "7"
                                                                      << "old"
                                                                      << "";
        QTest::newRow("none") << "无此客户"
                              << "-"
                              << "无此客户"
                              << "old"
                              << "";
        // The quote has to reach the filter as data; put in as it stands, it would end the quoted
        // literal after the O.
        QTest::newRow("a quote is a character") << "O'B"
                                                << "-"
                                                << "O'Brien"
                                                << "C7"
                                                << "C7";
        // Read as part of the condition, this text could match every row and bring up the choice.
        // As plain text it matches none, and the box keeps it.
        QTest::newRow("quotes match nothing else") << "' OR '1'='1"
                                                   << "-"
                                                   << "' OR '1'='1"
                                                   << "old"
                                                   << "";
        // The typed % keeps its LIKE meaning of any run of characters. Only one name contains 50,
        // so there is nothing to choose.
        QTest::newRow("% is a wildcard") << "50%"
                                         << "-"
                                         << "50%折扣"
                                         << "C8"
                                         << "C8";
        // The answer 2001 is a code, and the box then gets that customer's name in place of the
        // typed text.
        QTest::newRow("several, one chosen") << "1001"
                                             << "2001"
                                             << "1001号店"
                                             << "2001"
                                             << "2001";
        // An empty answer means that the user cancelled: the question was asked, but both boxes
        // stay and search() reports false.
        QTest::newRow("several, none chosen") << "1001"
                                              << ""
                                              << "1001"
                                              << "old"
                                              << "";
        // C999 is in no loaded row, so there is no name to show for it and the answer counts as no
        // choice at all.
        QTest::newRow("several, a code not loaded") << "1001"
                                                    << "C999"
                                                    << "1001"
                                                    << "old"
                                                    << "";
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        QFETCH(QString, code);
        QFETCH(QString, filterCode);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        Box b;
        b.edit.setText(typed);
        PartnerSearch s(PartnerSearch::customers(), b.list, b.edit, &b.code);
        QStringList asked;
        // Each call is recorded, which lets the test check how often the question came as well as
        // the text it carried.
        s.choose = [&](const QString& text) {
            asked << text;
            return chosen;
        };
        // The expected result is derived from the code column: search() must be true exactly when
        // a partner was taken, and no customer has the code "old".
        QCOMPARE(s.search(), code != QLatin1String("old"));
        // The question must come once and with the blanks trimmed; a row marked "-" expects an
        // empty list.
        QCOMPARE(asked, chosen == QLatin1String("-") ? QStringList() : QStringList{typed.trimmed()});
        QCOMPARE(b.edit.text(), box);
        QCOMPARE(b.code.text(), code);
        QCOMPARE(s.chosenCode(), filterCode);
    }

    // An imported supplier's pinyin initials, stored in capitals, are found
    // by small letters (the balance and statement reports' supplier box).
    void supplierPinyinIgnoresCase()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db,
                            "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES "
                            "(1, 'G1', '华东食品', 'HDSP'), (2, 'G2', '南方果业', 'nfgy')"));
        Box b;
        // The Box came up with customers, so the list is switched to suppliers and loaded again,
        // after the insert above.
        b.list.setDataObject(QStringLiteral("dw_supp"));
        b.list.setTransObject(rt::sqlca());
        b.list.retrieve();
        b.edit.setText(QStringLiteral("hdsp"));
        PartnerSearch s(PartnerSearch::suppliers(), b.list, b.edit, &b.code);
        // Only G1 matches hdsp. Should a second supplier match, this empty answer would make the
        // search fail instead of opening a picker.
        s.choose = [](const QString&) { return QString(); };
        QVERIFY(s.search());
        QCOMPARE(b.edit.text(), QStringLiteral("华东食品"));
        QCOMPARE(b.code.text(), QStringLiteral("G1"));
    }

    // The editors' form: the code typed into the code box, the name into a
    // second box, which takes the focus whatever was found.
    void editorForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen"); // "-": the choice must not be asked
        // The two boxes after the search: code is the one typed into, name the second one, which
        // starts as 旧名.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("pinyin in capitals") << "WJ"
                                            << "-"
                                            << "X1"
                                            << "万家福";
        QTest::newRow("none: both as they were") << "无此"
                                                 << "-"
                                                 << "无此"
                                                 << "旧名";
        QTest::newRow("several, cancelled") << "1001"
                                            << ""
                                            << "1001"
                                            << "旧名";
        QTest::newRow("several, one chosen") << "1001"
                                             << "2001"
                                             << "2001"
                                             << "1001号店";
        // N9 is missing from the loaded list, so its name has to come from T_Customer, the table
        // handed to setNameBox().
        QTest::newRow("chosen, recorded since the list was loaded") << "1001"
                                                                    << "N9"
                                                                    << "N9"
                                                                    << "新客户";
        // C999 is in neither the list nor the table, so the choice is dropped and the typed 1001
        // stays, where N9 would have replaced it.
        QTest::newRow("chosen, recorded nowhere") << "1001"
                                                  << "C999"
                                                  << "1001"
                                                  << "旧名";
    }
    void editorForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, code);
        QFETCH(QString, name);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        Box b;
        // Must come after the Box. Inserted earlier, N9 would be loaded with the list and its case
        // would no longer test the lookup in the table.
        QVERIFY(mdtest::run(fx.db, "INSERT INTO T_Customer (IID, CustID, CustName) VALUES (9, 'N9', '新客户')"));
        // A widget can hold the keyboard focus only in a shown window, and the last check of this
        // test depends on it.
        b.host.show();
        b.code.setText(typed);
        b.edit.setText(QStringLiteral("旧名"));
        PartnerSearch::Kind kind = PartnerSearch::customers();
        // The two edits swap roles here: the user types into code, which also receives the code
        // found, so no separate code box is passed.
        PartnerSearch s(kind, b.list, b.code);
        s.setNameBox(&b.edit, QStringLiteral("T_Customer"));
        s.choose = [&](const QString&) { return chosen; };
        QCOMPARE(s.search(), name != QStringLiteral("旧名"));
        QCOMPARE(b.code.text(), code);
        QCOMPARE(b.edit.text(), name);
        // hasFocus() is true only in the active window. Where the window system does not activate
        // host, the focus cannot be judged and the check passes.
        QVERIFY(b.edit.hasFocus() || !b.host.isActiveWindow());
    }

    // The product kind: code, name, pinyin and size (规格); none found
    // empties both boxes without a word.
    void productKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // the picker's rows; "-": not asked
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("code");
        QTest::newRow("by size") << "550"
                                          << "-"
                                          << "矿泉水"
                                          << "P1";
        // P1 begins both P1 and P10, so the search is ambiguous even though one code equals the
        // text exactly. The test cuts the answer at the first ^, so P10^B1,P1^ gives P10.
        QTest::newRow("several, one picked") << "P1"
                                             << "P10^B1,P1^"
                                             << "纯净水"
                                             << "P10";
        // Cancelling differs from finding nothing: emptyOnNoMatch is set for this row too, yet
        // both boxes keep their texts.
        QTest::newRow("several, cancelled: as typed") << "P1"
                                                      << ""
                                                      << "P1"
                                                      << "old";
        QTest::newRow("none: both emptied") << "无此商品"
                                            << "-"
                                            << ""
                                            << "";
    }
    void productKind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, box);
        QFETCH(QString, code);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db,
                            "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG) VALUES "
                            "(1, 'P1', '矿泉水', 'kqs', '550ml'), (2, 'P10', '纯净水', 'cjs', '4.5L')"));
        QWidget host;
        rt::DataWindow list(&host);
        list.setDataObject(QStringLiteral("dw_product_find"));
        list.setTransObject(rt::sqlca());
        list.retrieve();
        rt::SingleLineEdit edit(&host), codeBox(&host);
        codeBox.setText(QStringLiteral("old"));
        edit.setText(typed);
        PartnerSearch::Kind kind = PartnerSearch::products();
        // With this flag a search without a match takes the code box from "old" to empty; the
        // customer tests leave it unset and see both boxes kept.
        kind.emptyOnNoMatch = true;
        PartnerSearch s(kind, list, edit, &codeBox);
        bool asked = false;
        s.choose = [&](const QString&) {
            asked = true;
            return picked.section(u'^', 0, 0);
        };
        s.search();
        QCOMPARE(asked, picked != QLatin1String("-"));
        QCOMPARE(edit.text(), box);
        QCOMPARE(codeBox.text(), code);
    }

    // Text typed over a taken partner is a name filter again.
    void typingOverTheTakenPartner()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        Box b;
        PartnerSearch s(PartnerSearch::customers(), b.list, b.edit, &b.code);
        b.edit.setText(QStringLiteral("万家"));
        QVERIFY(s.search());
        QCOMPARE(s.chosenCode(), QStringLiteral("X1"));
        // The search had put 万家福 into the box. Replacing that text drops the taken partner at
        // once, without another search.
        b.edit.setText(QStringLiteral("万"));
        QCOMPARE(s.chosenCode(), QString());
        QCOMPARE(s.text(), QStringLiteral("万"));
    }

    // The real picker opens with the text; closed without a choice it takes nothing.
    void pickerClosedTakesNothing()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kCustomers));
        Box b;
        b.edit.setText(QStringLiteral("1001"));
        PartnerSearch s(PartnerSearch::customers(), b.list, b.edit, &b.code);
        bool opened = false;
        // Has to be arranged before search(), which does not return while the modal picker is
        // open.
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_cust_select>("w_cust_select");
            opened = w != nullptr;
            // The qualified call runs Qt's own close(), whatever the window's classes declare
            // under that name.
            if (w)
                w->QWidget::close();
        });
        QVERIFY(!s.search());
        // Without this check the test would also pass if search() returned false and no picker had
        // opened.
        QVERIFY(opened);
        QCOMPARE(b.code.text(), QStringLiteral("old"));
        QCOMPARE(b.edit.text(), QStringLiteral("1001"));
    }
};

QTEST_MAIN(TestPartnerSearch)
#include "test_partner_search.moc"
