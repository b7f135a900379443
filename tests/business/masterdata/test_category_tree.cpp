/*
 * Checks how CategoryTree turns coded dictionary rows into tree items, product filters and new
 * codes. Each test makes a fresh Installation, stores its categories and only then makes a Tree,
 * because the constructor of Tree already calls build(). The helpers turn items into short texts,
 * so that a whole level is compared at once. Where a test adds or deletes a category later, it
 * changes T_Sys_Dict first and then tells the tree through added() or removed().
 */
#include "business/masterdata/category_tree.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/application.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/treeview.h"
#include "tests/business/masterdata/masterdata_fixture.h"

using bizcore::CategoryTree;
using clienttest::Installation;

namespace {

// The IID is "0001" followed by the code, so "0101" is stored as 00010101 with the name 类0101; a
// code given twice would repeat its IID. The first insert that fails ends the loop, and the rows
// before it are not taken back here.
bool addCategories(Installation& db, const QStringList& codes)
{
    for (const QString& c : codes)
        if (!db.exec(
                "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES (?, '0001', '商品类别', ?, ?)",
                {rt::Value("0001" + c), rt::Value(c), rt::Value("类" + c)}))
            return false;
    return true;
}

// The children of an item as "code:picture" texts ("+" for an expander).
QStringList childrenOf(rt::TreeView& tv, long parent)
{
    QStringList out;
    // Walks the first child and then its next siblings; a handle of 0 or less ends the walk, so an
    // item without children gives an empty list.
    for (long h = tv.findItem(rt::TreeNavigation::ChildTreeItem, parent); h > 0;
         h = tv.findItem(rt::TreeNavigation::NextTreeItem, h)) {
        rt::TreeViewItem item;
        tv.getItem(h, item);
        out << item.data.toString() + ":" + QString::number(item.pictureIndex) + (item.children ? "+" : "");
    }
    return out;
}

// Looks at direct children and never descends, so a deeper code is reached one level at a time.
// The result is 0 when no child has the code; callers that go on with the handle rely on the code
// being there.
long childOf(rt::TreeView& tv, long parent, const QString& code)
{
    for (long h = tv.findItem(rt::TreeNavigation::ChildTreeItem, parent); h > 0;
         h = tv.findItem(rt::TreeNavigation::NextTreeItem, h)) {
        rt::TreeViewItem item;
        tv.getItem(h, item);
        if (item.data.toString() == code)
            return h;
    }
    return 0;
}

// A tree over two lists, as the windows hold it.
struct Tree {
    Tree()
    {
        // Both lists get their data object before build() runs.
        type.setDataObject("bizcore::dw_dict");
        type2.setDataObject("bizcore::dw_dict");
        tree = std::make_unique<CategoryTree>(tv, type, type2);
        tree->build();
    }
    // The view and both lists are declared before tree, which is constructed from them; members
    // are destroyed in reverse order, so tree goes first and they outlive it.
    rt::TreeView tv;
    rt::DataStore type, type2;
    std::unique_ptr<CategoryTree> tree;
};

} // namespace

class TestCategoryTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this slot first and runs no other test when it fails.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }

    void levels_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expand"); // codes expanded in turn
        QTest::addColumn<QString>("under");  // the item whose children are compared
        QTest::addColumn<QStringList>("shown");
        // A code grows by two digits a level: 01, 0101, 010101, 01010101. In the expected texts a
        // parent has picture 1 and an expander, a leaf has picture 3 and none.
        const QStringList four{"01", "0101", "010101", "01010101", "02"};
        QTest::newRow("level 1") << four << ""
                                 << "" << QStringList{"01:1+", "02:3"};
        QTest::newRow("level 2") << four << "01"
                                 << "01" << QStringList{"0101:1+"};
        QTest::newRow("level 3") << four << "01 0101"
                                 << "0101" << QStringList{"010101:1+"};
        QTest::newRow("level 4 is a leaf") << four << "01 0101 010101"
                                           << "010101" << QStringList{"01010101:3"};
        // "1", "012" and "03x" have an odd length, "0301" has no parent 03, and the ten digits of
        // "0101010101" go below the fourth level. That long code starts with 0101, yet 0101 stays
        // a leaf.
        QTest::newRow("odd, long and orphan codes never show")
            << QStringList{"01", "1", "012", "0101", "0301", "0101010101", "03x"} << "01"
            << "01" << QStringList{"0101:3"};
        QTest::newRow("no category: the top item only") << QStringList{} << ""
                                                        << "" << QStringList{};
    }
    void levels()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, expand);
        QFETCH(QString, under);
        QFETCH(QStringList, shown);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCategories(db, codes));
        Tree t;
        rt::TreeViewItem top;
        QCOMPARE(t.tv.getItem(t.tree->root(), top), 1);
        QCOMPARE(top.label, QString());
        // The top item has an expander exactly when there is a category to show below it.
        QCOMPARE(top.children, !codes.isEmpty());
        QCOMPARE(t.tv.findItem(rt::TreeNavigation::CurrentTreeItem, 0), t.tree->root());
        long h = t.tree->root();
        // Goes down one level at a time: for "01 0101" h moves from the top item to 01 and then to
        // 0101. An empty text leaves h on the top item.
        for (const QString& c : expand.split(' ', Qt::SkipEmptyParts)) {
            h = childOf(t.tv, h, c);
            QVERIFY(h > 0);
            t.tv.expandItem(h);
        }
        QCOMPARE(childrenOf(t.tv, h), shown);
        // The label comes from the row's name, not its code. The top item has no label and is
        // passed over.
        QVERIFY(under.isEmpty() || t.tv.label(h) == "类" + under);
    }

    void blanksAroundCodesAndNames()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(
            db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                    "('000101', '0001', '商品类别', '01', '  饮料 '), ('000102x', '0001', '商品类别', '02 ', '日用')"));
        Tree t;
        // The label is trimmed; a code with a blank counts the blank in its
        // length, so "02 " is no level-1 code.
        QCOMPARE(childrenOf(t.tv, t.tree->root()), QStringList({"01:3"}));
        QCOMPARE(t.tv.label(childOf(t.tv, t.tree->root(), "01")), QStringLiteral("饮料"));
    }

    // Expanding must fill an item once: a second fill would show 0101 and 0102 twice. The top item
    // is tried as well, since build() has already filled its level.
    void expandingTwiceAddsNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCategories(db, {"01", "0101", "0102", "02"}));
        Tree t;
        const long h = childOf(t.tv, t.tree->root(), "01");
        t.tv.expandItem(h);
        t.tv.collapseItem(h);
        t.tv.expandItem(h);
        QCOMPARE(childrenOf(t.tv, h), QStringList({"0101:3", "0102:3"}));
        t.tv.collapseItem(t.tree->root());
        t.tv.expandItem(t.tree->root());
        QCOMPARE(childrenOf(t.tv, t.tree->root()), QStringList({"01:1+", "02:3"}));
    }

    void clickFiltersTheGrid()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCategories(db, {"01", "0101", "02"}));
        // A has the clicked code itself, B and C have codes below it. C's 010101 is no stored
        // category but still counts by its first two digits. D and G belong to 02, E and F have no
        // category, and H's "1" must not pass for 01.
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Product (IID, ProductID, TypeCode) VALUES "
                            "(1, 'A', '01'), (2, 'B', '0101'), (3, 'C', '010101'), (4, 'D', '02'), (5, 'E', ''), "
                            "(6, 'F', NULL), (7, 'G', '0201'), (8, 'H', '1')"));
        Tree t;
        rt::DataWindow grid;
        grid.setDataObject("dw_product_find");
        grid.setTransObject(rt::sqlca());
        grid.retrieve();
        auto shown = [&] {
            QStringList ids;
            for (int r = 1; r <= grid.rowCount(); ++r)
                ids << grid.getItemString(r, "productid");
            return ids.join(',');
        };
        const long h01 = childOf(t.tv, t.tree->root(), "01");
        // The second half compares as many leading characters as the clicked code has, here 2, and
        // so takes in the levels below.
        QCOMPARE(t.tree->filterOf(h01), QStringLiteral("(TypeCode = '01') OR (Left(TypeCode,2) = '01')"));
        t.tree->clicked(h01, grid);
        QCOMPARE(shown(), QStringLiteral("A,B,C"));
        // Filtering also makes the first remaining row the current one and selects it alone.
        QCOMPARE(grid.getRow(), 1);
        QVERIFY(grid.isSelected(1) && !grid.isSelected(2));
        t.tree->clicked(0, grid); // empty space: unchanged
        QCOMPARE(shown(), QStringLiteral("A,B,C"));
        // The top item lifts the filter altogether, so that E and F, with an empty and a NULL
        // category, come back too.
        t.tree->clicked(t.tree->root(), grid);
        QCOMPARE(shown(), QStringLiteral("A,B,C,D,E,F,G,H"));
        t.tv.expandItem(h01);
        // The parent's own product A is left out: 01 is neither 0101 nor a longer code that starts
        // with it.
        t.tree->clicked(childOf(t.tv, h01, "0101"), grid);
        QCOMPARE(shown(), QStringLiteral("B,C"));
    }

    void nextCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("next");
        QTest::newRow("first level 1") << QStringList{} << ""
                                       << "01";
        QTest::newRow("first child") << QStringList{"01"} << "01"
                                     << "0101";
        // The highest child number counts: after 05 comes 06, although 03 and 04 are free.
        QTest::newRow("gaps are not reused") << QStringList{"01", "0101", "0102", "0105"} << "01"
                                             << "0106";
        // At the top level 01 is the maximum: 0109 and 0110 are children of it, and 0A is no
        // number. The next code is therefore 02.
        QTest::newRow("numeric maximum, not the last row") << QStringList{"01", "0109", "0110", "0A"} << ""
                                                           << "02";
        QTest::newRow("ten after nine") << QStringList{"01", "0109"} << "01"
                                        << "0110";
        // Two digits end at 99, so there is no further child code and the result is empty.
        QTest::newRow("99 is the last") << QStringList{"01", "0199"} << "01"
                                        << "";
        QTest::newRow("level 4 takes none") << QStringList{"01010101"} << "01010101"
                                            << "";
    }
    // The parent is given by its code and is not expanded first, so the maximum has to include
    // children the view has not been asked to show.
    void nextCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, parent);
        QFETCH(QString, next);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCategories(db, codes));
        Tree t;
        QCOMPARE(t.tree->nextChildCode(parent), next);
    }

    void addBeforeAndAfterExpansion()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCategories(db, {"01", "0101", "02"}));
        Tree t;
        const long h01 = childOf(t.tv, t.tree->root(), "01");
        // Not expanded yet: the new category shows once, beside the old one.
        QVERIFY(addCategories(db, {"0102"}));
        // The new row is already stored when added() is called on the unexpanded item. Filling the
        // children from the rows and appending the new one as well would show 0102 twice.
        QVERIFY(t.tree->added(h01, "0102", "类0102") > 0);
        QCOMPARE(childrenOf(t.tv, h01), QStringList({"0101:3", "0102:3"}));
        // Expanding after added() must not fill the item again.
        t.tv.collapseItem(h01);
        t.tv.expandItem(h01);
        QCOMPARE(childrenOf(t.tv, h01), QStringList({"0101:3", "0102:3"}));
        // Expanded: appended.
        QVERIFY(addCategories(db, {"0103"}));
        QVERIFY(t.tree->added(h01, "0103", "类0103") > 0);
        QCOMPARE(childrenOf(t.tv, h01), QStringList({"0101:3", "0102:3", "0103:3"}));
        // A leaf becomes a parent.
        const long h02 = childOf(t.tv, t.tree->root(), "02");
        QVERIFY(addCategories(db, {"0201"}));
        QVERIFY(t.tree->added(h02, "0201", "类0201") > 0);
        QCOMPARE(childrenOf(t.tv, t.tree->root()), QStringList({"01:1+", "02:1+"}));
        QCOMPARE(childrenOf(t.tv, h02), QStringList({"0201:3"}));
        // Under the top item.
        QVERIFY(addCategories(db, {"03"}));
        QVERIFY(t.tree->added(t.tree->root(), "03", "类03") > 0);
        QCOMPARE(childrenOf(t.tv, t.tree->root()), QStringList({"01:1+", "02:1+", "03:3"}));
        // The category just added counts at once: 03 is now the highest, so 04 follows.
        QCOMPARE(t.tree->nextChildCode(""), QStringLiteral("04"));
    }

    void renameAndRemove()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addCategories(db, {"01", "0101", "02"}));
        Tree t;
        const long h01 = childOf(t.tv, t.tree->root(), "01");
        t.tv.expandItem(h01);
        const long h0101 = childOf(t.tv, h01, "0101");
        t.tree->renamed(h0101, "饮料");
        QCOMPARE(t.tv.label(h0101), QStringLiteral("饮料"));
        // Child 0 of the top item is 01; renaming a category below it must not collapse it.
        QVERIFY(t.tv.topLevelItem(0)->child(0)->isExpanded());
        QVERIFY(db.exec("DELETE FROM T_Sys_Dict WHERE Code = '0101'"));
        t.tree->removed(h0101);
        QCOMPARE(childrenOf(t.tv, h01), QStringList{});
        // With its only child gone 01 is a leaf again, picture 3 and no expander.
        QCOMPARE(childrenOf(t.tv, t.tree->root()), QStringList({"01:3", "02:3"}));
        // Three categories less the removed one: the list behind the tree must drop the row too.
        QCOMPARE(t.type2.rowCount(), 2);
    }
};

// The application object is made before the test and outlives it, since the widgets made in the
// slots need one.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestCategoryTree test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_category_tree.moc"
