// A data window whose retrieve waits for the database server while the
// interface services its events: what those events do to the window (a
// reset, a new layout, a repaint) leaves it sound, and its rows are those of
// the window as it stands when the retrieve ends. The waits are the
// server's: the program runs in the second test pass.

#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/support/database.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using rt::DataWindow;

namespace {

const char* kFixture = R"sql(
CREATE TABLE T_Wait (
  IID INTEGER NOT NULL PRIMARY KEY,
  T   VARCHAR(20),
  N   DECIMAL(18,2)
);
)sql";

// Three columns read slowly: the first row comes after 0.6 s.
QString slowGrid()
{
    return QStringLiteral(
        "release 1;\r\nrizazarori(units=0 processing=1 color=16777215)\r\n"
        "header(height=80 color=\"536870912\")\r\ndetail(height=76 color=\"536870912\")\r\n"
        "summary(height=80 color=\"536870912\")\r\nfooter(height=0 color=\"536870912\")\r\n"
        "table(column=(type=long name=iid dbname=\"iid\") column=(type=char(20) name=t dbname=\"t\") "
        "column=(type=decimal(2) name=n dbname=\"n\") "
        "retrieve=\"SELECT w.IID, w.T, w.N FROM T_Wait w, (SELECT pg_sleep(0.6)) s ORDER BY w.IID\")\r\n"
        "column(name=iid band=detail id=1 x=\"9\" y=\"4\" height=\"68\" width=\"200\")\r\n"
        "column(name=t band=detail id=2 x=\"219\" y=\"4\" height=\"68\" width=\"300\")\r\n"
        "column(name=n band=detail id=3 x=\"529\" y=\"4\" height=\"68\" width=\"300\")\r\n"
        "compute(name=s_n band=summary expression=\"sum(n for all)\" x=\"529\" y=\"4\" height=\"68\" "
        "width=\"300\")\r\n");
}

// One text column, read at once.
QString otherGrid()
{
    return QStringLiteral("release 1;\r\nrizazarori(units=0 processing=1 color=16777215)\r\n"
                          "detail(height=76 color=\"536870912\")\r\n"
                          "table(column=(type=char(20) name=t dbname=\"t\") "
                          "retrieve=\"SELECT T FROM T_Wait ORDER BY IID DESC\")\r\n"
                          "column(name=t band=detail id=1 x=\"9\" y=\"4\" height=\"68\" width=\"300\")\r\n");
}

} // namespace

class TestDataWindowWait : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    rt::Transaction m_t;

private Q_SLOTS:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file database has no waits to service events in");
        m_db = m_dir.filePath(QStringLiteral("wait.db"));
        QString error;
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, kFixture, &error), qPrintable(error));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
        QCOMPARE(m_t.executeScript(QStringLiteral("INSERT INTO T_Wait (IID, T, N) SELECT g, 'row ' || g, g "
                                                  "FROM generate_series(1, 500) g")),
                 0);
        QCOMPARE(m_t.commit(), 0);
    }

    void cleanup() { rt::setServerWaitSignal(nullptr); }

    // What runs while the first row is awaited, then a repaint forced; the
    // rows and columns the window has when the retrieve returns.
    void changedDuringTheWait_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("first");
        QTest::newRow("nothing") << "" << 500 << 3 << "row 1";
        QTest::newRow("reset") << "reset" << 0 << 3 << "";
        QTest::newRow("a new layout") << "create" << 0 << 1 << "";
        QTest::newRow("a new layout on the same transaction") << "create trans" << 0 << 1 << "";
        QTest::newRow("a new layout retrieved") << "create trans retrieve" << 500 << 1 << "row 500";
    }
    void changedDuringTheWait()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, first);
        rt::MainWindow window;
        auto* dw = new DataWindow(window.client());
        dw->setGeometry(0, 0, 520, 300);
        window.QWidget::resize(540, 320);
        QCOMPARE(dw->create(slowGrid()), 1);
        dw->setTransObject(m_t);
        window.QWidget::show();
        // Shown with rows before, so that a repaint has rows to draw.
        QCOMPARE(dw->dataStore().retrieveFrom(rt::RowSet{}), 0);
        int fired = 0;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++fired;
            if (change.contains(u"reset"))
                dw->reset();
            if (change.contains(u"create"))
                QCOMPARE(dw->create(otherGrid()), 1);
            if (change.contains(u"trans"))
                dw->setTransObject(m_t);
            if (change.contains(u"retrieve"))
                QCOMPARE(dw->retrieve(), 500);
            dw->repaint();
        });
        // As the interface does past its delay: the events every 50 ms
        // while the answer is awaited.
        rt::setServerWaitSignal([](bool waiting, int waited) {
            if (waiting && waited >= 100)
                QCoreApplication::processEvents();
            return waiting ? 50 : -1;
        });
        timer.start(150);
        const int read = dw->retrieve();
        rt::setServerWaitSignal(nullptr);
        QCOMPARE(fired, 1);
        QCOMPARE(read, rows);
        QCOMPARE(dw->rowCount(), rows);
        QCOMPARE(dw->dataStore().columnCount(), columns);
        if (rows > 0)
            QCOMPARE(dw->dataStore().getItemString(1, columns == 3 ? 2 : 1), first);
        // The window draws and scrolls what it holds; the connection serves
        // the next statement.
        dw->repaint();
        dw->scrollToRow(rows);
        QCoreApplication::processEvents();
        QList<rt::Value> count;
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT count(*) FROM T_Wait"), {}, count), 0);
        QCOMPARE(count.value(0).toLong(), 500);
    }
};

QTEST_MAIN(TestDataWindowWait)
#include "test_datawindow_wait.moc"
