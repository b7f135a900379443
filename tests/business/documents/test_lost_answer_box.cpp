// What a user sees while a lost commit answer is settled and after: the
// window that made the unit is told to show its notice for as long as the
// settling runs, and the outcome's box stays up until it is read, whatever
// was typed while the settling waited for a server.

#include "business/documents/lost_answer.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/server_pause.h"
#include "runtime/ui/qtdialogs.h"
#include "runtime/ui/serverwait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using bizcore::LostAnswer;
using bizcore::Settling;

namespace {

void idle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TestLostAnswerBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        rt::watchServerWaits();
        gv_lang = QStringLiteral("1");
    }

    // The notice is told on as the settling begins and off once it is
    // settled, however it ends; only the notice made last hears it.
    void noticeWhileSettling_data()
    {
        QTest::addColumn<QString>("stored"); // what each look for the unit found
        QTest::addColumn<int>("answer");
        QTest::newRow("found at once") << "stored" << int(LostAnswer::WasStored);
        QTest::newRow("found once a server answers") << "none none stored" << int(LostAnswer::WasStored);
        QTest::newRow("not there, made now") << "none missing" << int(LostAnswer::StoredNow);
    }
    void noticeWhileSettling()
    {
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QStringList outer, told, asked;
        const bizcore::SettlingNotice before([&](bool on) { outer << (on ? "on" : "off"); });
        LostAnswer got = LostAnswer::None;
        {
            const bizcore::SettlingNotice notice([&](bool on) { told << (on ? "on" : "off"); });
            QStringList looks = stored.split(u' ');
            Settling s;
            s.stored = [&] {
                asked << told.join(u',');
                const QString look = looks.takeFirst();
                return look == u"none"  ? Settling::Found::NoServer
                    : look == u"stored" ? Settling::Found::Stored
                                        : Settling::Found::NotStored;
            };
            s.again = [] { return Settling::Made::Stored; };
            got = bizcore::settle(s);
        }
        QCOMPARE(int(got), answer);
        // On from the first look to the outcome.
        QCOMPARE(told, (QStringList{"on", "off"}));
        for (const QString& at : asked)
            QCOMPARE(at, QStringLiteral("on"));
        QCOMPARE(outer, QStringList());
    }

    // Esc typed while the sale was found out (the cashier saw nothing
    // happen) does not close the outcome's box: it stands until answered.
    void outcomeBoxStandsUntilRead()
    {
        rt::QtDialogService boxes;
        rt::DialogService* previous = rt::setDialogService(&boxes);
        QLineEdit till;
        till.show();
        QVERIFY(QTest::qWaitForWindowActive(&till));
        idle();
        // The checkout's wait for a server, Esc typed into the till meanwhile.
        rt::pauseAsAServerWait(60);
        qt_handleKeyEvent(till.windowHandle(), QEvent::KeyPress, Qt::Key_Escape, {}, QStringLiteral("\x1b"));
        qt_handleKeyEvent(till.windowHandle(), QEvent::KeyRelease, Qt::Key_Escape, {}, QStringLiteral("\x1b"));
        QString standing;
        // Past the time the kept keys are given to the window that opened.
        QTimer::singleShot(1200, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                standing = box->text();
                box->buttons().first()->click();
            }
        });
        QTimer::singleShot(3000, [] {
            if (QWidget* left = QApplication::activeModalWidget())
                left->close();
        });
        QVERIFY(bizcore::tellLostAnswer(bizcore::LostUnit::Sale, LostAnswer::WasStored));
        rt::setDialogService(previous);
        QCOMPARE(standing, bizcore::lostAnswerText(bizcore::LostUnit::Sale, LostAnswer::WasStored));
    }
};

QTEST_MAIN(TestLostAnswerBox)
#include "test_lost_answer_box.moc"
