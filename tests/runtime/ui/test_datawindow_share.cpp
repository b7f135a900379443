#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "tests/runtime/ui/datawindow_footer_grid.h"

#include <QImage>
#include <QtTest>

using rt::DataWindow;
using rt::Value;

namespace {

const char* const kGrid = kFooterGrid;

const char* kRows = "C3\t5\nA1\t3\nB2\t8\n";

// What a control shows now, painted from what it keeps between paints.
QImage shown(DataWindow& dw)
{
    QWidget* vp = dw.viewport();
    QImage image(vp->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    vp->render(&image);
    return image;
}

// Two controls over one set of rows: `a` owns them, `b` shows them.
struct Pair {
    QWidget host;
    DataWindow* a = nullptr;
    DataWindow* b = nullptr;

    Pair()
    {
        host.resize(820, 260);
        a = new DataWindow(&host);
        b = new DataWindow(&host);
        a->setGeometry(0, 0, 400, 240);
        b->setGeometry(410, 0, 400, 240);
        const QString layout = QString::fromUtf8(kGrid);
        if (a->create(layout) != 1 || b->create(layout) != 1)
            qWarning("layout does not parse");
        a->importString(QString::fromUtf8(kRows));
        if (a->shareData(*b) != 1)
            qWarning("shareData refused");
        host.show();
    }
};

} // namespace

class TestDataWindowShare : public QObject {
    Q_OBJECT

private slots:
    // Whatever one view does to the shared rows, the other shows at once,
    // footer total included, exactly as it would drawn from scratch.
    void otherViewShowsTheChange_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("setItem") << "setItem";
        QTest::newRow("typed and accepted") << "typed";
        QTest::newRow("setItem through dataStore()") << "store setItem";
        QTest::newRow("own dataStore() of the other view") << "own store setItem";
        QTest::newRow("insertRow and setItem") << "insert";
        QTest::newRow("deleteRow") << "delete";
        QTest::newRow("filter") << "filter";
        QTest::newRow("sort") << "sort";
        QTest::newRow("reset") << "reset";
        QTest::newRow("rowsDiscard through dataStore()") << "discard";
        QTest::newRow("importString") << "import";
    }

    void otherViewShowsTheChange()
    {
        QFETCH(QString, op);
        Pair p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.host));
        DataWindow& a = *p.a;
        DataWindow& b = *p.b;
        QCOMPARE(b.rowCount(), 3);
        const QImage before = shown(b); // b now keeps its placed rows and total
        const QString qty = QStringLiteral("qty");
        if (op == u"setItem") {
            QCOMPARE(a.setItem(1, qty, Value(50)), 1);
        } else if (op == u"typed") {
            QCOMPARE(a.setRow(1), 1);
            QCOMPARE(a.setColumn(qty), 1);
            QCOMPARE(a.setText(QStringLiteral("50")), 1);
            QCOMPARE(a.acceptText(), 1);
        } else if (op == u"store setItem") {
            QCOMPARE(a.dataStore().setItem(2, qty, Value(70)), 1);
        } else if (op == u"own store setItem") {
            QCOMPARE(b.dataStore().setItem(3, qty, Value(90)), 1);
        } else if (op == u"insert") {
            QCOMPARE(a.insertRow(0), 4);
            QCOMPARE(a.setItem(4, qty, Value(20)), 1);
        } else if (op == u"delete") {
            QCOMPARE(a.deleteRow(2), 1);
        } else if (op == u"filter") {
            QCOMPARE(a.setFilter(QStringLiteral("qty < 6")), 1);
            QCOMPARE(a.filter(), 1);
        } else if (op == u"sort") {
            QCOMPARE(a.setSort(QStringLiteral("code A")), 1);
            QCOMPARE(a.sort(), 1);
        } else if (op == u"reset") {
            QCOMPARE(a.reset(), 1);
        } else if (op == u"import") {
            QCOMPARE(a.dataStore().importString(QStringLiteral("D4\t40\n")), 1);
        } else if (op == u"discard") {
            QCOMPARE(a.dataStore().rowsDiscard(1, 1, rt::Buffer::Primary), 1);
        }
        QVERIFY(b.getRow() >= 0 && b.getRow() <= b.rowCount());
        const QImage after = shown(b);
        QVERIFY2(after != before, "the other view still shows the old rows");
        b.refresh();
        QVERIFY2(shown(b) == after, "the other view differs from one drawn from scratch");
    }

    // The editor of the other view shows the new value of its cell, and a
    // value being typed there is not overwritten by a change elsewhere.
    void otherViewsEditorFollowsItsCell()
    {
        Pair p;
        DataWindow& a = *p.a;
        DataWindow& b = *p.b;
        QCOMPARE(b.setRow(2), 1);
        QCOMPARE(b.setColumn(QStringLiteral("qty")), 1);
        const QString old = b.getText();
        QCOMPARE(a.setItem(2, QStringLiteral("qty"), Value(42)), 1);
        QVERIFY(b.getText() != old);
        QVERIFY(b.getText().startsWith(QStringLiteral("42")));

        QCOMPARE(b.setText(QStringLiteral("7")), 1);
        QVERIFY(b.hasPendingEdit());
        QCOMPARE(a.setItem(1, QStringLiteral("qty"), Value(1)), 1);
        QVERIFY(b.hasPendingEdit());
        QCOMPARE(b.getText(), QStringLiteral("7"));
        QCOMPARE(b.acceptText(), 1);
        QCOMPARE(a.getItemNumber(2, QStringLiteral("qty")), 7.0);
    }

    // Rows taken away by one view leave the other's current row on a row
    // that exists, and its row focus event follows.
    void otherViewsCurrentRowStaysOnARow()
    {
        Pair p;
        DataWindow& a = *p.a;
        DataWindow& b = *p.b;
        QList<int> focused;
        b.on(QStringLiteral("rowfocuschanged"), [&](int row) { focused.append(row); });
        QCOMPARE(b.setRow(3), 1);
        focused.clear();
        QCOMPARE(a.deleteRow(3), 1);
        QCOMPARE(b.getRow(), 2);
        QCOMPARE(focused, QList<int>{2});
        QCOMPARE(b.getItemString(b.getRow(), QStringLiteral("code")), QStringLiteral("A1"));
        QCOMPARE(a.reset(), 1);
        QCOMPARE(b.getRow(), 0);
    }

    // Either view may go first; the one left goes on with the rows.
    void viewOutlivesTheOther_data()
    {
        QTest::addColumn<bool>("dropOwner");
        QTest::newRow("owner goes") << true;
        QTest::newRow("sharer goes") << false;
    }

    void viewOutlivesTheOther()
    {
        QFETCH(bool, dropOwner);
        Pair p;
        DataWindow* left = dropOwner ? p.b : p.a;
        delete (dropOwner ? p.a : p.b);
        const QImage before = shown(*left);
        QCOMPARE(left->setItem(1, QStringLiteral("qty"), Value(60)), 1);
        QCOMPARE(left->insertRow(0), 4);
        QCOMPARE(left->rowCount(), 4);
        QVERIFY(shown(*left) != before);
    }
};

QTEST_MAIN(TestDataWindowShare)
#include "test_datawindow_share.moc"
