// The progress dialog: what it presets from an order's progress text and
// what it answers.

#include "pos/repair/w_bill_wx_status.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>

using pos::RepairProgress;
using pos::w_bill_wx_status;

// Drives the dialog through run, which returns the answer and, when asked, what was shown before
// the script touched anything. The clock is fixed for the whole class, so a progress text without
// a usable date has a known preset day. progressTexts leaves the dialog out and checks the parsing
// of RepairProgress directly.
class TestRepairStatus : public QObject {
    Q_OBJECT

    // Opens the dialog on progress (null: no text), runs script, and answers
    // what the dialog shows first and what it handed back.
    static QString run(const rt::Value& progress, const std::function<void(w_bill_wx_status*)>& script,
                       QString* shown = nullptr)
    {
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_bill_wx_status>(QStringLiteral("w_bill_wx_status"));
            QVERIFY(w);
            // Taken before the script, so it holds the preset. It is put together in the form of
            // the answer, ISO date, blank, state, which lets presetAndAnswer compare both with one
            // expected text.
            if (shown)
                *shown = w->dp_date->value().toDate().toString(Qt::ISODate) + u' ' + w->ddplb_status->text();
            script(w);
            if (w->isLive())
                rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_status"), progress);
        return rt::message().stringParm.toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(postest::loadRepairLibraries());
        // Gives texts without a date the preset 2026-12-03. The time of day is deliberately not
        // midnight, so that it would show if it slipped into an answer.
        rt::setFixedClock(QDateTime(QDate(2026, 12, 3), QTime(16, 12, 39)));
    }
    void cleanupTestCase() { rt::setFixedClock(QDateTime()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    void presetAndAnswer_data()
    {
        QTest::addColumn<rt::Value>("progress");
        QTest::addColumn<QString>("shown");
        // A null Value, a separate input from the empty string in the row above it; both must lead
        // to the same preset.
        const rt::Value none;
        QTest::newRow("dated state") << rt::Value(QStringLiteral("2017-06-01 送厂维修")) << "2017-06-01 送厂维修";
        // Date and state are judged apart: the date of the text is kept, while a word the dialog
        // does not offer becomes 等待维修.
        QTest::newRow("dated unknown word") << rt::Value(QStringLiteral("2017-06-01 未领机")) << "2017-06-01 等待维修";
        // A known word without a date keeps its state and takes the day of the fixed clock.
        QTest::newRow("bare word") << rt::Value(QStringLiteral("已领机")) << "2026-12-03 已领机";
        QTest::newRow("bare unknown word") << rt::Value(QStringLiteral("未领机")) << "2026-12-03 等待维修";
        QTest::newRow("empty") << rt::Value(QString()) << "2026-12-03 等待维修";
        QTest::newRow("no value") << none << "2026-12-03 等待维修";
        // The state still matches with the blank behind it, and the answer comes back without that
        // blank.
        QTest::newRow("dated, a trailing blank") << rt::Value(QStringLiteral("2017-06-01 通知领机 ")) << "2017-06-01 通知领机";
        // Month 13 makes no date, so the text is not split at all. Its state is lost too: 正在维修
        // does not show, and both parts take their defaults.
        QTest::newRow("no date") << rt::Value(QStringLiteral("2017-13-01 正在维修")) << "2026-12-03 等待维修";
    }
    void presetAndAnswer()
    {
        QFETCH(rt::Value, progress);
        QFETCH(QString, shown);
        QString seen;
        const QString answer = run(progress, [](w_bill_wx_status* w) { w->cb_ok->click(); }, &seen);
        QCOMPARE(seen, shown);
        // Confirmed unchanged: what was preset, the time of day left out.
        QCOMPARE(answer, shown);
    }

    void chosenAndCancelled()
    {
        const QString chosen = run(rt::Value(QStringLiteral("2017-06-01 等待维修")), [](w_bill_wx_status* w) {
            // 23:59 must leave no trace: the answer holds the day only.
            w->dp_date->setValue(QDateTime(QDate(2017, 6, 14), QTime(23, 59)));
            w->ddplb_status->setText(QStringLiteral("已领机"));
            const QString out = tarvo::test::screensFolder();
            QDir().mkpath(out);
            w->grab().save(out + QStringLiteral("/w_bill_wx_status.png"));
            w->cb_ok->click();
        });
        QCOMPARE(chosen, QStringLiteral("2017-06-14 已领机"));
        // A cancel answers an empty text, neither the changed state nor the one it was opened
        // with, so a caller can tell it from a confirmed answer.
        QCOMPARE(run(rt::Value(QStringLiteral("2017-06-01 等待维修")),
                     [](w_bill_wx_status* w) {
                         w->ddplb_status->setText(QStringLiteral("已领机"));
                         w->cb_cancel->click();
                     }),
                 QString());
        QCOMPARE(run(rt::Value(QStringLiteral("2017-06-01 等待维修")), [](w_bill_wx_status* w) { rt::close(w); }),
                 QString());
    }

    void progressTexts_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("date");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("bare") << "未领机" << "未领机" << "";
        QTest::newRow("dated") << "2026-12-03 已领机" << "已领机" << "2026-12-03";
        // Surplus blanks between date and state and behind the state are dropped.
        QTest::newRow("dated, blanks") << "2026-12-03  维修完成 " << "维修完成" << "2026-12-03";
        // Without a blank behind the date there is nothing to cut off, so state gives back the
        // whole text while date still reads it as a day.
        QTest::newRow("date only") << "2026-12-03" << "2026-12-03" << "2026-12-03";
    }
    void progressTexts()
    {
        QFETCH(QString, progress);
        QTEST(RepairProgress::state(progress), "state");
        QTEST(RepairProgress::date(progress).toString(Qt::ISODate), "date");
    }

private:
    postest::Fixture fx;
};

QTEST_MAIN(TestRepairStatus)
#include "test_repair_status.moc"
