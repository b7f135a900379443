// The repair item picker: the items of one dictionary of the shop in one
// scrolling list, answered in list order; and the intake's labels that open
// it.

#include "pos/repair/w_bill_wx_reg.h"
#include "pos/repair/w_bill_wx_select.h"
#include "pos/service/shop_session.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>

using namespace postest;
using pos::w_bill_wx_select;

namespace {

// Ticks the rows whose item is one of names.
void tick(w_bill_wx_select* w, const QStringList& names)
{
    // Compares the whole text, so a name has to be given as the list shows it. That is how the
    // "trimmed" case works: 屏幕碎 is found only if the list dropped the blanks stored around it.
    for (const QString& name : names) {
        bool found = false;
        for (int r = 1; r <= w->dw_list->rowCount(); ++r)
            if (w->dw_list->getItemString(r, QStringLiteral("dictname")) == name) {
                // Sets the check column directly instead of clicking. The search goes on after a
                // hit, so rows with equal names would all be ticked.
                w->dw_list->setItem(r, QStringLiteral("checkit"), 1);
                found = true;
            }
        // A name that is not listed fails the test and leaves this helper only. The calling script
        // goes on, so the dialog is still closed.
        QVERIFY2(found, qPrintable(name));
    }
}

// What one run of the picker left behind. The text and the ticked items come from the message the
// window hands back, listed from the window itself while it was open. Without a PickerResult in
// the message, cancelled stays false and ticked empty.
struct Answer {
    QString text;
    bool cancelled = false;
    QStringList ticked;
    QStringList listed;
};

// Opens the picker on dictName and lets script act as the user. The modal callback has to be
// registered before the open, because openWithParm comes back only when the dialog is closed; the
// answer is read from the message after that.
Answer pick(const QString& dictName, const std::function<void(w_bill_wx_select*)>& script)
{
    Answer a;
    clienttest::whenModal([&] {
        auto* w = clienttest::openWindow<w_bill_wx_select>(QStringLiteral("w_bill_wx_select"));
        QVERIFY(w);
        // Read before the script runs, so that listed shows the list as it opened.
        for (int r = 1; r <= w->dw_list->rowCount(); ++r)
            a.listed << w->dw_list->getItemString(r, QStringLiteral("dictname"));
        script(w);
        // A script that leaves the dialog open would keep openWithParm from returning, so it is
        // closed here. A script that has already closed it must not lead to a second close.
        if (w->isLive())
            rt::close(w);
    });
    rt::openWithParm(QStringLiteral("w_bill_wx_select"), rt::Value(dictName));
    a.text = rt::message().stringParm.toString();
    if (const auto* r = rt::message().object<brix::PickerResult>()) {
        a.ticked = r->ticked;
        a.cancelled = r->cancelled;
    }
    return a;
}

} // namespace

class TestRepairSelect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(postest::loadRepairLibraries());
    }
    void init()
    {
        // QtTest calls init and cleanup around every data row, so each case starts on newly stored
        // items and no tick or filter carries over in the data.
        QVERIFY(fx.setUp());
        int n = 0;
        // The counter n serves as both key and code: the seventh item gets IID t7 and Code 0007.
        // Codes therefore rise in the order of the calls, which is the order the lists are
        // expected in.
        auto item = [&](const char* dict, const QString& name, const char* reg = "1") {
            ++n;
            return run(db(),
                       "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES (?, ?, '0101', ?, ?, ?)",
                       {QStringLiteral("t%1").arg(n), QString::fromLatin1(reg), QString::fromUtf8(dict),
                        QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')), name});
        };
        // Four items belong to 故障描述 in shop 1, one of them with blanks around it and one empty.
        // Shop 2 repeats 进水, so a list that ignored the shop would show that name twice.
        QVERIFY(item("故障描述", "不开机") && item("故障描述", " 屏幕碎 ") && item("故障描述", "")
                && item("外观", "划痕") && item("故障描述", "进水") && item("故障描述", "进水", "2"));
        // Twelve numbered names tell code order from text order: sorted as text, 备用12 would come
        // before 备用2.
        for (int i = 1; i <= 12; ++i)
            QVERIFY(item("备用机", QStringLiteral("备用%1").arg(i)));
        // The quote sits in the dictionary's name, so it has to survive whatever lookup the picker
        // builds from that name.
        QVERIFY(item("外'观", "凹陷"));
        // The items are committed before the session opens, so anything the session loads already
        // contains them.
        QCOMPARE(db().commit(), 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    void answers_data()
    {
        QTest::addColumn<QString>("dict");
        QTest::addColumn<QStringList>("ticks"); // in the order ticked
        QTest::addColumn<QString>("how");       // ok, cancel, close
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("two ticked") << "故障描述" << QStringList{"不开机", "进水"} << "ok"
                                    << "不开机 进水" << false;
        // The answer follows the list: 不开机 has code 0001 and 进水 code 0005, whichever was ticked
        // first.
        QTest::newRow("ticked in the other order") << "故障描述" << QStringList{"进水", "不开机"} << "ok"
                                                   << "不开机 进水" << false;
        QTest::newRow("trimmed") << "故障描述" << QStringList{"屏幕碎"} << "ok"
                                 << "屏幕碎" << false;
        // Confirming without a tick gives the same empty text as a cancel. Only the cancelled flag
        // tells the two apart, so a caller that must know has to read it.
        QTest::newRow("nothing ticked") << "故障描述" << QStringList() << "ok"
                                        << "" << false;
        QTest::newRow("cancelled") << "故障描述" << QStringList{"进水"} << "cancel"
                                   << "" << true;
        QTest::newRow("close box") << "故障描述" << QStringList{"进水"} << "close"
                                   << "" << true;
        QTest::newRow("Esc") << "故障描述" << QStringList{"进水"} << "esc"
                             << "" << true;
        QTest::newRow("a long list") << "备用机" << QStringList{"备用12", "备用2"} << "ok"
                                     << "备用2 备用12" << false;
        QTest::newRow("a quote in the name") << "外'观" << QStringList{"凹陷"} << "ok"
                                             << "凹陷" << false;
        // A name without any items still opens the dialog, and OK answers an empty text that does
        // not count as cancelled.
        QTest::newRow("no such dictionary") << "外观说明" << QStringList() << "ok"
                                            << "" << false;
    }
    void answers()
    {
        QFETCH(QString, dict);
        QFETCH(QStringList, ticks);
        QFETCH(QString, how);
        // The ticks are set first in every case, so the cancel, Esc and close rows show that ticks
        // already made are thrown away.
        const Answer a = pick(dict, [&](w_bill_wx_select* w) {
            tick(w, ticks);
            if (how == QLatin1String("ok"))
                w->cb_ok->click();
            else if (how == QLatin1String("cancel"))
                w->cb_cancel->click();
            else if (how == QLatin1String("esc"))
                QTest::keyClick(w->dw_list, Qt::Key_Escape);
            else
                rt::close(w);
        });
        QTEST(a.text, "answer");
        QTEST(a.cancelled, "cancelled");
        // The list in the result must match the text piece by piece. Splitting works because no
        // item ticked here has a blank inside. An empty text is handled apart, since splitting it
        // would give a list of one empty string, not an empty list.
        QCOMPARE(a.ticked, a.text.isEmpty() ? QStringList() : a.text.split(u' '));
    }

    // Only the dictionary's own items of the shop, without empty names; a
    // list longer than the window shows scrolls, every item in it; the
    // dictionary cache is left unfiltered for its next reader.
    void listed()
    {
        const Answer a = pick(QStringLiteral("故障描述"), [](w_bill_wx_select* w) {
            const QString out = tarvo::test::screensFolder();
            QDir().mkpath(out);
            // A row is ticked so that the picture shows the mark. The picture has to be taken
            // before the cancel, while the window still exists.
            w->dw_list->setItem(1, QStringLiteral("checkit"), 1);
            w->grab().save(out + QStringLiteral("/w_bill_wx_select.png"));
            w->cb_cancel->click();
        });
        // Of the five rows stored under this name, the empty one and shop 2's are missing, and 屏幕碎
        // comes without its blanks.
        QCOMPARE(a.listed, (QStringList{"不开机", "屏幕碎", "进水"}));
        QCOMPARE(gds_dict->filteredCount(), 0);
        const Answer spare = pick(QStringLiteral("备用机"), [](w_bill_wx_select* w) { w->cb_cancel->click(); });
        QCOMPARE(spare.listed.size(), 12);
        QCOMPARE(spare.listed.last(), QStringLiteral("备用12"));
    }

    // The intake's labels open the picker on their dictionary and replace
    // their field's text with the answer; a cancel leaves what was typed.
    void intakeLabels()
    {
        // Declared outside the callback, because the window and its fields are gone when the
        // values are compared.
        QString appearance, fault;
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<pos::w_bill_wx_reg>(QStringLiteral("w_bill_wx_reg"));
            QVERIFY(w);
            // Text is put in first, so that an answer added to the old text would show up as a
            // difference from 划痕 alone.
            w->sle_rem6->setText(QStringLiteral("旧的"));
            // The picker opens from inside the intake's own modal run, so its callback has to be
            // set before the label is clicked. onClicked returns once the picker is closed, and
            // the field can be read on the next line.
            clienttest::whenModal([] {
                auto* p = clienttest::openWindow<w_bill_wx_select>(QStringLiteral("w_bill_wx_select"));
                QVERIFY(p);
                tick(p, {QStringLiteral("划痕")});
                p->cb_ok->click();
            });
            w->rem6_t->onClicked();
            appearance = w->sle_rem6->text();
            w->mle_rem3->setText(QStringLiteral("旧的"));
            clienttest::whenModal([] {
                auto* p = clienttest::openWindow<w_bill_wx_select>(QStringLiteral("w_bill_wx_select"));
                QVERIFY(p);
                p->cb_cancel->click();
            });
            w->rem3_t->onClicked();
            fault = w->mle_rem3->text();
            rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_bill_wx_reg"), rt::Value(QString()));
        // Checked after both windows are closed. If a callback stopped early, the texts would
        // still be empty and these comparisons would fail.
        QCOMPARE(appearance, QStringLiteral("划痕"));
        QCOMPARE(fault, QStringLiteral("旧的"));
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairSelect)
#include "test_repair_select.moc"
