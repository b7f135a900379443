// The line remark dialog answers the edited text on 确定 and a cancel on
// any other way out, quotes and line breaks as typed.

#include "business/till/dialog_parts.h"
#include "pos/checkout/w_pos_rem.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/support/modal_closer.h"

using namespace postest;
using tarvo::test::inModal;

// Opens the remark dialog once per data row, lets a callback act as the user inside the modal
// window, and then checks what the dialog left behind. The callback notes the text first shown,
// replaces it if the row says so, and leaves by one of three ways. The answer is read from two
// places that must agree, the last dialog result and the message's string parameter.
class TestCheckoutRemark : public QObject {
    Q_OBJECT

private slots:
    // If this fails, Qt Test skips the rows, so no dialog is opened without its library.
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }

    void answers_data()
    {
        QTest::addColumn<QString>("given");
        // An empty string cannot mean "keep", since emptying the box is a case of its own.
        QTest::addColumn<QString>("typed"); // replaces the box's text; "=" keeps it
        QTest::addColumn<QString>("leave"); // "ok", "close" or "box"
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("text");
        QTest::newRow("confirmed unchanged") << "少糖" << "=" << "ok" << false << "少糖";
        QTest::newRow("confirmed edited, quotes kept") << "少糖" << "it's \"hot\"\n二行" << "ok" << false
                                                       << "it's \"hot\"\n二行";
        // An emptied remark and a cancel both answer an empty text; only the cancelled flag tells
        // a caller to clear the remark or to keep it.
        QTest::newRow("confirmed empty") << "少糖" << "" << "ok" << false << "";
        QTest::newRow("closed") << "少糖" << "改了" << "close" << true << "";
        QTest::newRow("close box") << "少糖" << "改了" << "box" << true << "";
    }
    void answers()
    {
        QFETCH(QString, given);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(bool, cancelled);
        QFETCH(QString, text);
        QString shown;
        // Registered before the dialog opens, because openWithParm returns only once the modal
        // window has closed.
        inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_rem*>(m);
            QVERIFY(w);
            shown = w->mle_rem->text();
            if (typed != QLatin1String("="))
                w->mle_rem->setText(typed);
            // The last branch calls QWidget's own close by its qualified name, standing for the
            // window's close box rather than the 关闭 button.
            if (leave == QLatin1String("ok"))
                w->cb_ok->triggerClicked();
            else if (leave == QLatin1String("close"))
                w->cb_close->triggerClicked();
            else
                w->QWidget::close();
        });
        rt::openWithParm(QStringLiteral("pos::w_pos_rem"), rt::Value(given));
        QCOMPARE(shown, given);
        const bizcore::DialogResult* r = bizcore::lastDialogResult();
        QVERIFY(r);
        QCOMPARE(r->cancelled, cancelled);
        QCOMPARE(r->text, text);
        // After a cancel this is empty too, so text typed before closing, 改了 in the rows above,
        // must not leak out.
        QCOMPARE(rt::message().stringParm.toString(), text);
    }
};

QTEST_MAIN(TestCheckoutRemark)
#include "test_checkout_remark.moc"
