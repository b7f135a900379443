#include "runtime/ui/application.h"
#include "runtime/ui/qtdialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next message box that comes up: clicks the button with the
// given caption, or presses a key on the box.
void answerNextBox(const QString& caption, int key = 0)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        if (key) {
            QTest::keyClick(box, Qt::Key(key));
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) {
                b->click();
                return;
            }
        box->done(0);
    });
    timer->start();
}

} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonNumbers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(rt::Buttons::Ok) << 1 << "确定" << 0 << 1;
        QTest::newRow("Yes-No: No") << int(rt::Buttons::YesNo) << 1 << "否(&N)" << 0 << 2;
        QTest::newRow("Yes-No: Enter takes the default No")
            << int(rt::Buttons::YesNo) << 2 << "" << int(Qt::Key_Return) << 2;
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
        r.buttons = rt::Buttons(buttons);
        r.defaultButton = defaultButton;
        answerNextBox(click, key);
        QCOMPARE(service.messageBox(r), answer);
    }

    void qtFilters_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("qt");
        QTest::newRow("shown patterns kept") << "Excel 文件 (*.xls),*.xls,"
                                             << "Excel 文件 (*.xls)";
        QTest::newRow("two patterns") << "EXCEL (*.XLS;*.XLSX),*.XLS;*.XLSX"
                                      << "EXCEL (*.XLS *.XLSX)";
        QTest::newRow("description without patterns") << "数据窗口,*.dwo,文本文件,*.txt,"
                                                      << "数据窗口 (*.dwo);;文本文件 (*.txt)";
        QTest::newRow("description showing other patterns") << "Pictures (*.bmp),*.bmp;*.jpg"
                                                            << "Pictures (*.bmp) (*.bmp *.jpg)";
    }
    void qtFilters()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, qt);
        QCOMPARE(rt::qtFileFilter(runtime), qt);
    }

    void printerSetupIsAHook()
    {
        rt::QtDialogService service;
        QCOMPARE(service.printerSetup(), -1); // no dialog: not a Cancel
        int calls = 0;
        rt::QtDialogService::setPrinterSetupHandler([&] { return ++calls; });
        QCOMPARE(service.printerSetup(), 1);
        rt::QtDialogService::setPrinterSetupHandler({});
        QCOMPARE(calls, 1);
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestQtDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_qtdialogs.moc"
