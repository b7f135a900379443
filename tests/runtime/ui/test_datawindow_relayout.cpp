// The control lays its rows out again when they or its size change, and
// only then: a retrieve places the editor on the new layout, a resize to
// another height moves the footer, a resize to the same size keeps what
// was laid out.

#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "tests/runtime/ui/datawindow_footer_grid.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using rt::DataWindow;

// Both tests read one 300-row table through a single transaction, which initTestCase() connects
// once. Each then builds its own control inside a host widget and compares rectangles the control
// reports, so neither depends on rows or layout left by the other. If the setup fails, Qt Test
// runs neither.
class TestDataWindowRelayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the transaction goes before its database's
    // directory is removed.
    rt::Transaction m_t;

private Q_SLOTS:
    void initTestCase()
    {
        const QString script = m_dir.filePath("t.sql");
        {
            // The inner block closes the file, which flushes the script to disk before
            // createDatabase() is given its path.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The recursion adds i + 1 while i < 300, so 299 yields the last row, C300 with qty
            // 300.
            f.write("CREATE TABLE t (code VARCHAR(10), qty DECIMAL(18,2));\n"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                    " INSERT INTO t SELECT 'C' || i, i FROM n;\n");
        }
        QString error;
        QVERIFY2(rt::createDatabase(m_dir.filePath("t.db"), {script}, &error), qPrintable(error));
        QCOMPARE(m_t.connect(m_dir.filePath("t.db")), 0);
    }

    void retrievePlacesTheEditorOnTheNewRows()
    {
        QWidget host;
        host.resize(400, 300);
        // The host owns the control and deletes it on leaving the test.
        auto* dw = new DataWindow(&host);
        dw->setGeometry(0, 0, 400, 300);
        QCOMPARE(dw->create(QString::fromUtf8(kFooterGrid)), 1);
        dw->setTransObject(m_t);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(dw->retrieve(), 300);
        // Moves off row 1, so that the second retrieve has to bring both the current row and the
        // editor back.
        dw->setRow(3);
        dw->setColumn(QStringLiteral("qty"));
        QCOMPARE(dw->retrieve(), 300);
        QCOMPARE(dw->getRow(), 1);
        QVERIFY(dw->cellEditor());
        QCOMPARE(dw->cellEditor()->geometry(), dw->cellRect(1, QStringLiteral("qty")));
        QCOMPARE(dw->getItemString(300, QStringLiteral("code")), QStringLiteral("C300"));
    }

    void resizeLaysOutOnlyForAnotherSize()
    {
        QWidget host;
        host.resize(400, 400);
        auto* dw = new DataWindow(&host);
        dw->setGeometry(0, 0, 400, 300);
        QCOMPARE(dw->create(QString::fromUtf8(kFooterGrid)), 1);
        dw->setTransObject(m_t);
        QCOMPARE(dw->retrieve(), 300);
        host.show();
        // Qt delivers a resize at once only to a visible widget; a hidden one gets it when shown.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QRect footer = dw->objectRect(QStringLiteral("c_total"), 0);
        // Two empty rectangles would compare equal and let the checks below pass without a footer.
        QVERIFY(!footer.isEmpty());
        QVERIFY(footer.bottom() < dw->viewport()->height() + 1);
        dw->resize(400, 300); // the same size
        QCOMPARE(dw->objectRect(QStringLiteral("c_total"), 0), footer);
        dw->resize(400, 380);
        const QRect lower = dw->objectRect(QStringLiteral("c_total"), 0);
        QCOMPARE(lower.height(), footer.height());
        // The footer keeps to the bottom edge: 380 - 300 moves it down 80 pixels, its height
        // unchanged.
        QCOMPARE(lower.top(), footer.top() + 80);
        dw->resize(400, 300);
        QCOMPARE(dw->objectRect(QStringLiteral("c_total"), 0), footer);
    }
};

QTEST_MAIN(TestDataWindowRelayout)
#include "test_datawindow_relayout.moc"
