/*
 * Drives the Qt dialog service through real modal dialogs and checks what it answers, and checks
 * file filters and the language of Qt's own dialogs. A modal call blocks its caller, so a test
 * starts a 10 ms polling timer first and then makes the call; the dialog's event loop fires the
 * timer, which finds the active modal widget, reads or operates it and so lets the call return.
 * Printer tests swap in a fake printer system for the length of a scope. The language and the
 * printer setup handler outlive a single test, so the tests that set them also take them away.
 */
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/ui/application.h"
#include "runtime/ui/qtdialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next message box that comes up: clicks the button with the
// given caption, or presses a key on the box.
void answerNextBox(const QString& caption, int key = 0)
{
    // Call this before the blocking messageBox(). The timer has no parent and frees itself in the
    // tick that finds a box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Captured by value: this function has returned long before the first tick comes.
    QObject::connect(timer, &QTimer::timeout, [timer, caption, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal widget yet, or one that is not a message box: the timer keeps running and looks
        // again 10 ms later.
        if (!box)
            return;
        // Stopped before the box is answered, so that a further tick cannot answer a second one.
        // deleteLater, because the timer is still emitting its own signal here.
        timer->stop();
        timer->deleteLater();
        // A key wins over the caption; rows that give a key leave the caption empty.
        if (key) {
            QTest::keyClick(box, Qt::Key(key));
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) {
                // Ends the modal call, so the loop over the box's buttons stops here as well.
                b->click();
                return;
            }
        // No button has the caption: the box is closed with 0, so the blocked call comes back
        // instead of hanging the run.
        box->done(0);
    });
    timer->start();
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the one
// it is named after. The Q_OBJECT class lives in a source file, which is why the moc output is
// included at the bottom.
class TestQtDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonNumbers_data()
    {
        // The answer is the button's place in its set, counted from 1, and defaultButton counts
        // the same way. In a row either click or key is filled, the other being "" or 0.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(rt::Buttons::Ok) << 1 << "确定" << 0 << 1;
        // The default is 1 (Yes), yet clicking No gives 2: the button pressed decides, not the
        // default.
        QTest::newRow("Yes-No: No") << int(rt::Buttons::YesNo) << 1 << "否(&N)" << 0 << 2;
        QTest::newRow("Yes-No: Enter takes the default No")
            << int(rt::Buttons::YesNo) << 2 << "" << int(Qt::Key_Return) << 2;
        // Esc answers with Cancel's own place, so its number depends on the set: 3 of three here,
        // 2 of two for OK-Cancel.
        QTest::newRow("Yes-No-Cancel: Esc is Cancel")
            << int(rt::Buttons::YesNoCancel) << 1 << "" << int(Qt::Key_Escape) << 3;
        QTest::newRow("OK-Cancel: Esc is Cancel") << int(rt::Buttons::OkCancel) << 1 << "" << int(Qt::Key_Escape) << 2;
        QTest::newRow("Retry-Cancel: Retry") << int(rt::Buttons::RetryCancel) << 2 << "重试(&R)" << 0 << 1;
        QTest::newRow("Abort-Retry-Ignore: Ignore") << int(rt::Buttons::AbortRetryIgnore) << 1 << "忽略(&I)" << 0 << 3;
    }
    void buttonNumbers()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QString, click);
        QFETCH(int, key);
        QFETCH(int, answer);
        rt::QtDialogService service;
        rt::MessageBoxRequest r;
        r.title = "提示";
        r.text = "是否删除？";
        r.icon = rt::Icon::Question;
        // The enum travels through the table as an int and is cast back here.
        r.buttons = rt::Buttons(buttons);
        r.defaultButton = defaultButton;
        answerNextBox(click, key);
        QCOMPARE(service.messageBox(r), answer);
    }

    // The runtime's filter is a comma-separated run of description and patterns in turn, the
    // patterns parted by semicolons. Qt wants "description (patterns)" with spaces between
    // patterns and ";;" between entries.
    void qtFilters_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("qt");
        // The trailing comma adds no empty entry, and a description that already shows its
        // patterns does not get them twice.
        QTest::newRow("shown patterns kept") << "Excel 文件 (*.xls),*.xls,"
                                             << "Excel 文件 (*.xls)";
        QTest::newRow("two patterns") << "EXCEL (*.XLS;*.XLSX),*.XLS;*.XLSX"
                                      << "EXCEL (*.XLS *.XLSX)";
        QTest::newRow("description without patterns") << "数据窗口,*.dwo,文本文件,*.txt,"
                                                      << "数据窗口 (*.dwo);;文本文件 (*.txt)";
        // The description shows *.bmp but the patterns are *.bmp;*.jpg, so the whole list is added
        // behind it; otherwise *.jpg would be lost.
        QTest::newRow("description showing other patterns") << "Pictures (*.bmp),*.bmp;*.jpg"
                                                            << "Pictures (*.bmp) (*.bmp *.jpg)";
    }
    void qtFilters()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, qt);
        QCOMPARE(rt::qtFileFilter(runtime), qt);
    }

    // The box a user meets: its whole title, a close box and no minimise
    // or maximise; the buttons still answer as before.
    void boxShowsItsTitleWithoutMinimiseOrMaximise_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("short") << "提示";
        QTest::newRow("the system's name") << "Kelm商贸企业进销存管理系统";
        QTest::newRow("a long one") << "杭州禾丰商贸有限公司送货单管理系统（网络版）";
    }
    void boxShowsItsTitleWithoutMinimiseOrMaximise()
    {
        QFETCH(QString, title);
        rt::QtDialogService service;
        rt::MessageBoxRequest r;
        r.title = title;
        r.text = "是";
        // Filled in by the timer while the box is up. Capturing them by reference works because
        // messageBox() holds this function until the box is answered.
        Qt::WindowFlags flags;
        int width = 0, needed = 0;
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            flags = box->windowFlags();
            width = box->width();
            // Measured with the box's own font, before the click below ends the box.
            needed = rt::messageBoxMinimumWidth(title, box->font());
            box->buttons().first()->click();
        });
        timer->start();
        // The request leaves its buttons at their default; the first of them answers 1.
        QCOMPARE(service.messageBox(r), 1);
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // the hints are ours, not the window manager's defaults
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
        // The minimum has to leave room beyond the bare text of the title, or the title would be
        // cut short.
        QVERIFY(needed > QFontMetrics(QApplication::font()).horizontalAdvance(title));
    }

    // Without any printer there is no dialog to show (-1, not Cancel); with
    // the PDF queue of the test server the system's dialog shows, OK hands
    // its printer and copies to the job, Cancel cancels.
    void printerSetupShowsTheSystemsDialog()
    {
        {
            // The fake has no queues. The scope ends with this block, so the dialog part below
            // runs without it.
            rt::FakePrinterSystem none;
            rt::FakePrinterSystem::Scope scope(none);
            rt::QtDialogService service;
            rt::PrinterChoice c;
            QCOMPARE(service.printerSetupFor(c), -1);
            QCOMPARE(service.printerSetup(), -1);
        }
        if (QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull())
            QSKIP("no PDF queue here (scripts/test starts one when run as root)");
        rt::QtDialogService service;
        // One round accepts and one rejects, each with its own timer and a fresh choice.
        for (const bool ok : {true, false}) {
            int copiesShown = 0;
            QString printerShown;
            auto* timer = new QTimer;
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, [&, timer] {
                auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                timer->stop();
                timer->deleteLater();
                // Read before the copies field is touched, so these are the values the dialog
                // opened with: 2 copies, not the 3 entered next.
                printerShown = d->printer()->printerName();
                copiesShown = d->printer()->copyCount();
                // The user's copies, in the dialog's own field.
                if (auto* copies = d->findChild<QSpinBox*>(QStringLiteral("copies")))
                    copies->setValue(3);
                ok ? d->accept() : d->reject();
            });
            timer->start();
            rt::PrinterChoice c{QStringLiteral("PDF"), 2, 0};
            // OK gives 1 and Cancel 0, which keeps both apart from the -1 for no dialog at all.
            QCOMPARE(service.printerSetupFor(c), ok ? 1 : 0);
            QCOMPARE(printerShown, QStringLiteral("PDF"));
            QCOMPARE(copiesShown, 2);
            QCOMPARE(c.printer, QStringLiteral("PDF"));
            // The field was set to 3 in both rounds; that the choice still says 2 after Cancel
            // shows a rejected dialog writes nothing back.
            QCOMPARE(c.copies, ok ? 3 : 2);
            QCOMPARE(c.paperCode, 0); // the paper was not changed
        }
    }

    // Queues installed but none the default (the printing system started
    // while the program ran): the dialog opens on the first queue and OK
    // hands it to the job, where there was no dialog and no printer.
    void printerSetupWithoutADefault()
    {
        if (QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull())
            QSKIP("no PDF queue here (scripts/test starts one when run as root)");
        rt::FakePrinterSystem noDefault;
        // The queue is listed by name but not made current, which the check on currentPrinter()
        // confirms. The fake is declared before its scope and therefore outlives it.
        noDefault.addPrinter(rt::PrinterInfo{QStringLiteral("PDF"), {}, {}, {}});
        rt::FakePrinterSystem::Scope scope(noDefault);
        QCOMPARE(noDefault.currentPrinter(), QString());
        rt::QtDialogService service;
        QString printerShown;
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer->stop();
            timer->deleteLater();
            printerShown = d->printer()->printerName();
            d->accept();
        });
        timer->start();
        // An empty choice names no queue, so the dialog has to find one itself.
        rt::PrinterChoice c;
        const int answer = service.printerSetupFor(c);
        if (timer->isActive()) {
            // Reached when the call returned without a dialog. The timer would go on polling with
            // references to this function's locals, so it goes before the QCOMPARE, which leaves
            // the function on a mismatch.
            timer->stop();
            delete timer;
        }
        QCOMPARE(answer, 1);
        QCOMPARE(printerShown, QStringLiteral("PDF"));
        QCOMPARE(c.printer, QStringLiteral("PDF"));
    }

    // Qt's own dialogs speak the interface's language, and English again
    // when it is taken away.
    void stockDialogsSpeakChinese()
    {
        // Collects the captions of buttons, labels and group boxes at any depth. The & marking an
        // access letter is removed, so "&Open" compares as "Open".
        auto texts = [](QWidget& dialog) {
            QStringList out;
            for (auto* b : dialog.findChildren<QAbstractButton*>())
                out << b->text().remove(u'&');
            for (auto* l : dialog.findChildren<QLabel*>())
                out << l->text().remove(u'&');
            for (auto* g : dialog.findChildren<QGroupBox*>())
                out << g->title().remove(u'&');
            return out;
        };
        const QStringList english{"Printer", "Name:", "Print", "Cancel", "Open", "File name:"};
        // Matches whole captions, not parts of them; what it returns goes into the failure
        // message.
        auto englishIn = [&](const QStringList& shown) {
            QStringList found;
            for (const QString& t : shown)
                if (english.contains(t))
                    found << t;
            return found;
        };
        // Done before the dialogs are built, so that they take their texts in Chinese from the
        // start.
        QVERIFY2(rt::translateQtTexts(QStringLiteral("zh_CN")), "qt6-translations-l10n is not installed");
        {
            QFileDialog files;
            // A native dialog would have no Qt widgets for texts() to search.
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.setAcceptMode(QFileDialog::AcceptOpen);
            const QStringList shown = texts(files);
            // Both checks are needed: a dialog yielding no texts at all would pass the first one.
            QVERIFY2(englishIn(shown).isEmpty(), qPrintable(englishIn(shown).join(u'|')));
            QVERIFY2(shown.contains(QStringLiteral("取消")), qPrintable(shown.join(u'|')));
        }
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
            QPrinter printer;
            QPrintDialog print(&printer);
            const QStringList shown = texts(print);
            QVERIFY2(englishIn(shown).isEmpty(), qPrintable(englishIn(shown).join(u'|')));
            // Searched in the joined text, so a caption that holds the word among other characters
            // counts too.
            QVERIFY2(shown.join(u'|').contains(QStringLiteral("打印机")), qPrintable(shown.join(u'|')));
            const QString shots = qEnvironmentVariable("TARVO_SCREENS_DIR");
            // With the variable set, a picture of the dialog is saved; the events are processed
            // first so that it is laid out and painted before the grab.
            if (!shots.isEmpty()) {
                print.show();
                QCoreApplication::processEvents();
                print.grab().save(shots + QStringLiteral("/qt_print_dialog_zh.png"));
            }
        }
        // An empty language takes the translation away, also for the tests that follow. The dialog
        // below is a new one, built in English.
        QVERIFY(rt::translateQtTexts(QString()));
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        QVERIFY(texts(files).contains(QStringLiteral("Cancel")));
        // A language without translations is reported as false.
        QVERIFY(!rt::translateQtTexts(QStringLiteral("xx_YY")));
    }

    void printerSetupIsAHook()
    {
        // With a handler set, printerSetup() returns what the handler returns: the first call
        // raises calls to 1 and answers 1.
        rt::QtDialogService service;
        int calls = 0;
        rt::QtDialogService::setPrinterSetupHandler([&] { return ++calls; });
        QCOMPARE(service.printerSetup(), 1);
        // The handler is static and holds a reference to calls, so it has to be cleared before
        // this function ends.
        rt::QtDialogService::setPrinterSetupHandler({});
        QCOMPARE(calls, 1);
    }
};

int main(int argc, char** argv)
{
    // Widgets need the application object, so it is made before the tests run.
    rt::Application app(argc, argv);
    TestQtDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_qtdialogs.moc"
