// The order list as a person reaches it: from the desk of the main window on
// the demo firm; its picker, query and the copy picker as they show; its
// export read back by a spreadsheet program.

#include "business/delivery/w_bill_copy.h"
#include "business/delivery/w_bill_dd_select.h"
#include "business/delivery/w_bill_find.h"
#include "business/orders/w_bill_dd_list.h"

#include "common/dwtoexcel.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/frame/test_w_frame_support.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs act on the next modal window and returns at once, so it must be called before the call that
// opens the window and blocks. It polls every 20 ms and gives up after modalWaitTicks tries; act
// is then never run, which is why the callers set a flag in it and check the flag afterwards.
void onNextModal(std::function<void(rt::Window*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Shared, because the counter has to outlive this function and be kept by the callback.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
            // Deleted later and not on the spot, as this code runs inside the timer's own signal.
            timer->deleteLater();
            act(w);
        } else if (++*tries > tarvo::test::modalWaitTicks) {
            timer->deleteLater();
        }
    });
    timer->start();
}

// Draws the widget into a picture and writes it under the given name as PNG; false means that the
// file could not be written.
bool saveScreen(QWidget* w, const char* name)
{
    return w->grab().save(tarvo::test::screenPath(QStringLiteral("%1.png").arg(QLatin1String(name))));
}

} // namespace

// Works on a new demo installation for each test. The list is reached by a click on the main
// window's desk, while the pickers are opened directly and handled by onNextModal(), since they
// block their caller.
class TestOrderListDesk : public QObject {
    Q_OBJECT
    std::unique_ptr<clienttest::Installation> db;
    // Answers the message and file dialogs that would otherwise wait for a person.
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

    // Gives null if the main window does not open or no list window results, so callers check the
    // pointer first.
    w_bill_dd_list* openFromDesk()
    {
        w_frame* frame = frametest::openFrame();
        if (!frame)
            return nullptr;
        // Searches the pictures p_1 to p_20 for the one whose tag names the window, so its place
        // on the desk does not matter.
        for (int n = 1; n <= 20; ++n) {
            const QString p = QStringLiteral("p_%1").arg(n);
            if (frametest::dwText(frame->dw_desk, p, "tag") == QLatin1String("w_bill_dd_list")) {
                // The name of the clicked picture goes along as the last argument.
                frame->dw_desk->triggerEvent("clicked", {0, 0, 0, p});
                break;
            }
        }
        // The click hands back no window, so it is looked up among the top-level ones, passing
        // over any that is no longer valid.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<w_bill_dd_list*>(top); w && rt::WindowRef(w).isValid())
                return w;
        return nullptr;
    }
    static QStringList column(const char* sql)
    {
        return stocktest::rows(QString::fromUtf8(sql));
    }

private slots:
    // The libraries are loaded once for the whole run; if the first fails, the second is not
    // tried.
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        clienttest::resetSession(nullptr);
        db = std::make_unique<clienttest::Installation>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        QVERIFY(db->ok);
        QVERIFY(tarvo::test::freshDatabase(db->folder.filePath("Database/Database.mdb"), true));
        frametest::loggedIn(QStringLiteral("admin"), QStringLiteral("admin"));
        // The demo firm's orders are of March 2026.
        gv_year = 2026;
        gv_month = 3;
    }
    void cleanup()
    {
        // The session is reset while its database still exists; the installation goes last.
        clienttest::resetSession(nullptr);
        dialogs.reset();
        db.reset();
    }

    void opensFromTheDeskOnTheDemoMonth()
    {
        w_bill_dd_list* w = openFromDesk();
        QVERIFY(w);
        QVERIFY(w->rb_month->isChecked());
        QStringList shown;
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            shown << w->dw_bill->getItemString(r, "billno");
        // Both sides are sorted by number, so the list's own display order plays no part.
        shown.sort();
        // The expected numbers come from the demo data itself by the list's rule: working month,
        // and no delivery status.
        QCOMPARE(shown, column("SELECT BillNO FROM T_Bill_Dd WHERE NYear = 2026 AND NMonth = 3 "
                               "AND BillStatus IS NULL ORDER BY BillNO"));
        // Two empty lists would also compare equal, so at least one order is required.
        QVERIFY(!shown.isEmpty());
        w->resize(0, 0, 0);
        w->dw_bill->setRow(2);
        QApplication::processEvents();
        QVERIFY(saveScreen(w, "w_bill_dd_list"));

        // The query dialog as the list opens it; its end date is today, so the
        // clock is fixed to keep the screen the same from day to day.
        rt::FixedClock clock(QDateTime(QDate(2026, 12, 19), QTime(9, 0)));
        bool seen = false;
        // Set up before ue_find(), which returns only once the dialog is closed.
        onNextModal([&seen](rt::Window* d) {
            seen = qobject_cast<w_bill_find*>(d) != nullptr;
            QApplication::processEvents();
            saveScreen(d, "w_bill_find_tj");
            static_cast<w_bill_find*>(d)->cb_cancel->triggerClicked();
        });
        w->ue_find();
        QVERIFY(seen);
    }

    void pickerAndCopyPickerAsShown()
    {
        bool seen = false;
        onNextModal([&seen](rt::Window* w) {
            auto* d = qobject_cast<w_bill_dd_select*>(w);
            // True only for the right window with rows in it; an empty picker would make a
            // worthless picture.
            seen = d && d->dw_bill->rowCount() > 0;
            if (d)
                d->dw_bill->setItem(1, "checkit", rt::Value(qint64(1)));
            // Lets the window paint, with the tick just set, before it is grabbed.
            QApplication::processEvents();
            saveScreen(w, "w_bill_dd_select");
            rt::close(w);
        });
        rt::open(QStringLiteral("w_bill_dd_select"));
        QVERIFY(seen);

        // Cleared again, or the first picker's success would pass for the second.
        seen = false;
        onNextModal([&seen](rt::Window* w) {
            auto* d = qobject_cast<w_bill_copy*>(w);
            seen = d && d->dw_bill->rowCount() > 0;
            QApplication::processEvents();
            saveScreen(w, "w_bill_copy");
            rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_bill_copy"), rt::Value(QString()));
        QVERIFY(seen);
    }

    void exportReadBackBySpreadsheet()
    {
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty())
            QSKIP("no spreadsheet program (gnumeric's ssconvert) on this machine");
        w_bill_dd_list* w = openFromDesk();
        QVERIFY(w);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("订单.xlsx"));
        // The path is queued before the export asks for it.
        dialogs->answerFileSave(xlsx);
        // Stands in for opening the finished file and reports success, so no program is started.
        // It is global, hence the reset after the export.
        setExcelOpener([](const QString&) { return true; });
        w->triggerEvent("ue_Export");
        setExcelOpener({});
        const QString csv = dir.filePath(QStringLiteral("list.csv"));
        QProcess p;
        p.start(ssconvert, {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), xlsx, csv});
        // The exit code means something only once the process has ended, so the wait comes first.
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("订单")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("客户名称")));
        // Without rows the loop below would check nothing.
        QVERIFY(w->dw_bill->rowCount() > 0);
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r) {
            // Each listed order must be found in the text by number and customer, wherever it
            // stands.
            QVERIFY(text.contains(w->dw_bill->getItemString(r, "showno")));
            QVERIFY(text.contains(w->dw_bill->getItemString(r, "custname")));
        }
    }
};

QTEST_MAIN(TestOrderListDesk)
#include "test_w_bill_dd_list_desk.moc"
