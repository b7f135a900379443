/*
 * Runs the delivery-note list inside the real main window against a demo database that is built
 * anew for each test. Both tests open the list through the desk's click event, then hold its rows
 * against a direct count on the tables. One saves a picture of the window; the other exports to a
 * workbook, converts that to CSV and searches the text. Session, year and month are globals, so
 * init sets them before a window opens and cleanup resets the session.
 */
#include "business/delivery/w_bill_list.h"

#include "common/dwtoexcel.h"
#include "runtime/app/classregistry.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/frame/test_w_frame_support.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// The list as a person reaches it: from the desk of the main window on the
// demo firm, and its export read back by a spreadsheet program.
class TestWBillListDesk : public QObject {
    Q_OBJECT
    std::unique_ptr<clienttest::Installation> db;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

    w_bill_list* openFromDesk()
    {
        w_frame* frame = frametest::openFrame();
        if (!frame)
            return nullptr;
        // The entry is found by its tag, not its position, and its name goes along as the fourth
        // click argument: a match at n = 7 sends {0, 0, 0, "p_7"}. With no match nothing is
        // clicked, and the search below normally ends in null.
        for (int n = 1; n <= 20; ++n) {
            const QString p = QStringLiteral("p_%1").arg(n);
            if (frametest::dwText(frame->dw_desk, p, "tag") == QLatin1String("w_bill_list")) {
                frame->dw_desk->triggerEvent("clicked", {0, 0, 0, p});
                break;
            }
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<w_bill_list*>(top); w && rt::WindowRef(w).isValid())
                return w;
        return nullptr;
    }

    // The demo's notes of January 2026, as the tables hold them.
    static int januaryNotes()
    {
        QList<rt::Value> row;
        rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE NYear = 2026 AND NMonth = 1"), {},
                               row);
        // No row gives -1, which no row count equals, so a failed read cannot pass as an empty
        // month.
        return row.isEmpty() ? -1 : int(row.first().toLong());
    }

private slots:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        clienttest::resetSession(nullptr);
        db = std::make_unique<clienttest::Installation>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        QVERIFY(db->ok);
        QVERIFY(tarvo::test::freshDatabase(db->folder.filePath("Database/Database.mdb"), true));
        frametest::loggedIn(QStringLiteral("admin"), QStringLiteral("admin"));
        // The demo firm's busiest month.
        gv_year = 2026;
        gv_month = 1;
    }
    void cleanup()
    {
        // The database file lies in the folder db holds, so db goes last, after the session and
        // the dialogs.
        clienttest::resetSession(nullptr);
        dialogs.reset();
        db.reset();
    }

    void opensFromTheDeskOnTheDemoMonth()
    {
        w_bill_list* w = openFromDesk();
        QVERIFY(w);
        QVERIFY(w->rb_month->isChecked());
        QCOMPARE(w->dw_bill->rowCount(), januaryNotes());
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            QCOMPARE(w->dw_bill->getItem(r, "nmonth").toLong(), 1);
        // Menu and toolbar are checked only where the menu class is registered.
        if (rt::ClassRegistry::global().findClass(QStringLiteral("m_bill_list"))) {
            QVERIFY(w->menu);
            const QToolBar* bar = w->findChild<QToolBar*>();
            QVERIFY(bar && bar->isVisible());
        }
        w->resize(0, 0, 0);
        w->dw_bill->setRow(2);
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        QVERIFY(w->grab().save(tarvo::test::screenPath("w_bill_list.png")));
    }

    void exportReadBackBySpreadsheet()
    {
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty())
            QSKIP("no spreadsheet program (gnumeric's ssconvert) on this machine");
        w_bill_list* w = openFromDesk();
        QVERIFY(w);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("送货单.xlsx"));
        // The answer must be queued before ue_Export, which asks for the file name while it runs.
        dialogs->answerFileSave(xlsx);
        setExcelOpener([](const QString&) { return true; });
        const int current = w->dw_bill->getRow();
        w->triggerEvent("ue_Export");
        setExcelOpener({});
        // Exporting must leave the user's current row and the list's rows as they were.
        QCOMPARE(w->dw_bill->getRow(), current);
        QCOMPARE(w->dw_bill->rowCount(), januaryNotes());
        const QString csv = dir.filePath(QStringLiteral("list.csv"));
        QProcess p;
        p.start(ssconvert, {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), xlsx, csv});
        // The exit code is read only once the converter has ended, within 60 seconds.
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(QStringLiteral("送货单")));
        QVERIFY(text.contains(QStringLiteral("客户名称")));
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            QVERIFY(text.contains(w->dw_bill->getItemString(r, "showno")));
    }
};

QTEST_MAIN(TestWBillListDesk)
#include "test_w_bill_list_desk.moc"
