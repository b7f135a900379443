/*
 * Checks the functions that put stored document data back into controls, move through grid rows,
 * split a find text and word the customer line. A table-driven test has a _data method that
 * declares columns and adds rows; QtTest then runs the method of the same name for each row, which
 * fetches the columns by name, so names and types must agree on both sides. Tests build their own
 * controls and share nothing but the blanks used to compose list entries. The QApplication is
 * created before the tests run because they construct widgets.
 */
#include "business/documents/document_loader.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <QApplication>
#include <QtTest>

using bizcore::load::KeyRule;
using rt::Value;

namespace {

// A list entry hides its code behind this run of blanks: the text comes first, then 100 blanks,
// then the code at the very end, as in the ways list below.
const QString kBlanks(100, u' ');

} // namespace

class TestDocumentLoader : public QObject {
    Q_OBJECT
private slots:
    void chooseItem_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("rule"); // 0 whole text, 1 code
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // The count tells a hit from a miss: it stays at the number of items when an entry
        // matched, and is one higher when the stored value had to be added, as 2 stores become 3
        // for 旧仓库.
        QTest::addColumn<int>("count"); // entries afterwards
        const QStringList ways{"现金" + kBlanks + "00020001", "支票" + kBlanks + "00020002"};
        QTest::newRow("code of the second way") << ways << 1 << QVariant("00020002") << ways.at(1) << 2;
        const QStringList twins{"现金" + kBlanks + "01", "转账" + kBlanks + "01"};
        QTest::newRow("same code twice: the later") << twins << 1 << QVariant("01") << twins.at(1) << 2;
        const QStringList longCode{"汇款" + kBlanks + "ABCDEFGHIJKL"};
        QTest::newRow("long code by its last ten") << longCode << 1 << QVariant("CDEFGHIJKL") << longCode.at(0) << 1;
        // The comparison takes the last ten characters of an entry, CDEFGHIJKL here, so the full
        // twelve match nothing: the bare code is added as a second entry and shown.
        QTest::newRow("long code not by itself")
            << longCode << 1 << QVariant("ABCDEFGHIJKL") << QStringLiteral("ABCDEFGHIJKL") << 2;
        const QStringList salesmen{"", "张三", " 张三"};
        QTest::newRow("empty name: the empty entry") << salesmen << 0 << QVariant("") << QString() << 3;
        QTest::newRow("whole text, not trimmed") << salesmen << 0 << QVariant(" 张三") << QStringLiteral(" 张三") << 3;
        QTest::newRow("missing: nothing shown") << salesmen << 0 << QVariant() << QString() << 3;
        const QStringList stores{"产品库", "门市库"};
        QTest::newRow("removed store is shown, not the previous")
            << stores << 0 << QVariant("旧仓库") << QStringLiteral("旧仓库") << 3;
    }
    void chooseItem()
    {
        QFETCH(QStringList, items);
        QFETCH(int, rule);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(int, count);
        rt::DropDownListBox list;
        for (const QString& i : items)
            list.addItem(i);
        list.selectItem(1); // what the previous document showed
        // An invalid variant has to become an empty Value by itself: toString would turn it into
        // the same empty text as the "empty name" row, and the missing case would no longer be
        // tested.
        const Value v = stored.isValid() ? Value(stored.toString()) : Value();
        bizcore::load::chooseItem(&list, v, rule == 1 ? KeyRule::Code : KeyRule::WholeText);
        QCOMPARE(list.text(), shown);
        QCOMPARE(list.totalItems(), count);
    }

    void pairedFieldTakesTheVisibleControl()
    {
        QWidget parent;
        rt::SingleLineEdit edit(&parent);
        rt::DropDownListBox list(&parent);
        list.addItem(QStringLiteral("甲"));
        list.addItem(QStringLiteral("乙"));
        // A child widget is visible only while its parent is shown, so without this both controls
        // would count as hidden and the first half would test nothing.
        parent.show();
        edit.setText(QStringLiteral("旧"));
        bizcore::load::setPaired(&edit, &list, Value(QStringLiteral("乙")));
        QCOMPARE(edit.text(), QStringLiteral("乙"));
        QCOMPARE(list.text(), QString());
        edit.hide();
        edit.setText(QStringLiteral("旧"));
        // With the edit hidden the value goes to the list, and the edit must still hold the 旧
        // written just before.
        bizcore::load::setPaired(&edit, &list, Value(QStringLiteral("乙")));
        QCOMPARE(edit.text(), QStringLiteral("旧"));
        QCOMPARE(list.text(), QStringLiteral("乙"));
    }

    // flag, rows, current row -> row reached (0: nothing moves)
    void seekTarget_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("target");
        for (int flag = 1; flag <= 4; ++flag)
            QTest::addRow("empty, flag %d", flag) << flag << 0 << 0 << 0;
        // Indexed by flag - 1: flag 1 goes to the first row, 2 to the previous, 3 to the next, 4
        // to the last. At the ends 2 and 3 stay where they are. With no current row, 2 reaches row
        // 3 and 3 gives 0.
        const int first[] = {1, 1, 2, 3}, middle[] = {1, 1, 3, 3}, last[] = {1, 2, 3, 3}, none[] = {1, 3, 0, 3};
        for (int flag = 1; flag <= 4; ++flag) {
            QTest::addRow("first, flag %d", flag) << flag << 3 << 1 << first[flag - 1];
            QTest::addRow("middle, flag %d", flag) << flag << 3 << 2 << middle[flag - 1];
            QTest::addRow("last, flag %d", flag) << flag << 3 << 3 << last[flag - 1];
            QTest::addRow("no current, flag %d", flag) << flag << 3 << 0 << none[flag - 1];
            QTest::addRow("one row, flag %d", flag) << flag << 1 << 1 << 1;
        }
    }
    void seekTarget()
    {
        QFETCH(int, flag);
        QFETCH(int, rows);
        QFETCH(int, current);
        QFETCH(int, target);
        QCOMPARE(bizcore::load::seekTarget(rows, current, flag), target);
    }

    void seekRowMovesAndSelectsOnly()
    {
        rt::DataWindow grid;
        QVERIFY(grid.create(QStringLiteral("release 1;\ndatawindow(units=0 processing=1)\ndetail(height=72)\n"
                                           "table(column=(type=long name=iid dbname=\"iid\"))\n"))
                == 1);
        for (int i = 1; i <= 3; ++i)
            grid.setItem(grid.insertRow(0), QStringLiteral("iid"), Value(qint64(i * 10)));
        grid.setRow(2);
        // Row 1 is selected while row 2 is current, so the check on row 1 after the move proves
        // that the old selection is cleared, not just that row 3 is added to it.
        grid.selectRow(1, true);
        QCOMPARE(bizcore::load::seekRow(&grid, 3, true), 3);
        QCOMPARE(grid.getRow(), 3);
        QVERIFY(grid.isSelected(3));
        QVERIFY(!grid.isSelected(1));
        QCOMPARE(bizcore::load::seekRow(&grid, 3, true), 3); // no wrap-around
        QCOMPARE(bizcore::load::seekRow(&grid, 1, false), 1);
        QCOMPARE(grid.rowCount(), 3);
    }

    void splitFindResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("filter");
        // The leading blank belongs to the filter and must survive the split.
        const QString f = QStringLiteral(" SendDate >= 2017-12-01 00:00:00 AND SendDate <= 2017-12-31 23:59:59");
        QTest::newRow("plain") << "(0=0)|" + f << "(0=0)" << f;
        QTest::newRow("doubled quote") << "(0=0) AND CustName LIKE '%O''Brien%'|" + f
                                       << "(0=0) AND CustName LIKE '%O''Brien%'" << f;
        // Two bars in one text: the split has to fall at the one before the filter, not at the
        // first, or the condition would end at '%A.
        QTest::newRow("bar in a value") << "(0=0) AND Rem LIKE '%A|B%'|" + f << "(0=0) AND Rem LIKE '%A|B%'" << f;
        QTest::newRow("percent") << "(0=0) AND Rem LIKE '%50%%'|" + f << "(0=0) AND Rem LIKE '%50%%'" << f;
        QTest::newRow("no filter") << "(0=0)"
                                   << "(0=0)" << QString();
    }
    void splitFindResult()
    {
        QFETCH(QString, text);
        QFETCH(QString, condition);
        QFETCH(QString, filter);
        const auto r = bizcore::load::splitFindResult(text);
        QCOMPARE(r.condition, condition);
        QCOMPARE(r.filter, filter);
    }

    void customerLine()
    {
        // Amounts are shown with two decimals, padded or rounded: 12345.6 gives 12345.60 and
        // -3.456 gives -3.46.
        QCOMPARE(
            bizcore::load::customerLine(QStringLiteral("示例五金店"), *rt::Decimal::parse(u"12345.6"), rt::Decimal(0),
                                        *rt::Decimal::parse(u"-3.456")),
            QStringLiteral("客户信息：示例五金店 累计应收金额：12345.60  累计实收金额：0.00  累计欠款金额：-3.46"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestDocumentLoader t;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&t, argc, argv);
}

#include "test_document_loader.moc"
