/*
 * Types keys into masked edits in a shown, active window and checks the text, the beeps, the value
 * read back and the modified event. Each _data slot holds the rows for the slot it is named after.
 * Form puts a second edit beside the masked one, because the picture, the selection and the
 * clamping depend on focus: a test moves focus between the two before it checks them.
 */
#include "runtime/core/decimal.h"
#include "runtime/ui/application.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/window.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

namespace {

rt::Decimal dec(const char* text) { return *rt::Decimal::parse(QString::fromLatin1(text)); }

// Both edits are children of the window's client area and go with it, so Form needs no destructor.
struct Form {
    rt::MainWindow window;
    rt::MaskedEdit* em_value;
    rt::SingleLineEdit* sle_other;
    bool active = false;
    explicit Form(const QString& mask, bool negative = false)
    {
        em_value = new rt::MaskedEdit(mask, window.client());
        em_value->setObjectName("em_value");
        em_value->setAllowNegative(negative);
        em_value->setGeometry(10, 10, 200, 24);
        sle_other = new rt::SingleLineEdit(window.client());
        sle_other->setGeometry(10, 40, 200, 24);
        window.QWidget::resize(300, 100);
        window.show();
        window.activateWindow();
        // Focus events reach the edits only in an active window. A QVERIFY here would leave just
        // the constructor and let the test run on, so the answer is kept for the test to check.
        active = QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class TestMaskedEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the user can type under the masks the windows use. A key the
    // mask refuses leaves the text as it was and beeps, in the masked edit
    // and in a plain edit given the mask's validator (a card number's box).
    void typing_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left"); // the text once the focus has gone
        // One beep for each refused key: ### keeps 1, 2 and 3 of 12345 and beeps at 4 and again at
        // 5.
        QTest::addColumn<int>("beeps");
        QTest::newRow("### cuts at three digits") << "###" << false << "12345"
                                                  << "123"
                                                  << "123" << 2;
        QTest::newRow("letters never go in") << "#######0" << false << "12a3b"
                                             << "123"
                                             << "123" << 2;
        QTest::newRow("###.# one decimal") << "###.#" << false << "12.34"
                                           << "12.3"
                                           << "12.3" << 1;
        QTest::newRow("##.00###### eight decimals") << "##.00######" << false << "1.123456789"
                                                    << "1.12345678"
                                                    << "1.12345678" << 1;
        QTest::newRow("0.00 two decimals") << "0.00" << false << "3.14159"
                                           << "3.14"
                                           << "3.14" << 3;
        QTest::newRow("no minus without negatives") << "########0.00" << false << "-5.25"
                                                    << "5.25"
                                                    << "5.25" << 1;
        QTest::newRow("leading minus where allowed") << "########0.00" << true << "-5.25"
                                                     << "-5.25"
                                                     << "-5.25" << 0;
        // A refused key doesn't stop the typing: 5 stays, the minus beeps, 2 follows. The two 0
        // places after the point fill in on leaving, so 52 becomes 52.00.
        QTest::newRow("minus only in front") << "########0.00" << true << "5-2"
                                             << "52"
                                             << "52.00" << 1;
        QTest::newRow("grouped picture on leaving") << "###,###,##0.00" << false << "1234.5"
                                                    << "1234.5"
                                                    << "1,234.50" << 0;
        // 12345678901234567890 is above the signed 64-bit maximum and has more digits than a
        // double keeps exactly, so the text survives leaving only if it passes through neither.
        // The last 4 of the 24 keys are refused.
        QTest::newRow("twenty digits") << "####################" << false << "123456789012345678901234"
                                       << "12345678901234567890"
                                       << "12345678901234567890" << 4;
        // Eight keys give ten characters: the edit adds both dashes without a beep. The next row
        // types the dashes as well and must not get them doubled.
        QTest::newRow("date separators put in") << "yyyy-mm-dd" << false << "20240115"
                                                << "2024-01-15"
                                                << "2024-01-15" << 0;
        QTest::newRow("date separators typed") << "yyyy-mm-dd" << false << "2024-01-15"
                                               << "2024-01-15"
                                               << "2024-01-15" << 0;
        // 1 can still begin a month and is taken; 3 would make 13 and is refused. The unfinished
        // 2024-1 stays in the box when focus leaves.
        QTest::newRow("month 13 refused") << "yyyy-mm-dd" << false << "2024-13"
                                          << "2024-1"
                                          << "2024-1" << 1;
        QTest::newRow("a day past the date") << "yyyy-mm-dd" << false << "2024-01-155"
                                             << "2024-01-15"
                                             << "2024-01-15" << 1;
    }
    void typing()
    {
        QFETCH(QString, mask);
        QFETCH(bool, negative);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(int, beeps);
        Form f(mask, negative);
        QVERIFY(f.active);
        f.em_value->setFocus();
        // The count runs on from row to row, so only the difference belongs to this one.
        int before = rt::beepCount();
        QTest::keyClicks(f.em_value, keys);
        QCOMPARE(f.em_value->text(), typed);
        QCOMPARE(rt::beepCount() - before, beeps);
        f.sle_other->setFocus();
        QCOMPARE(f.em_value->text(), left);

        // Second pass, with the mask as a validator on the plain edit, which has focus from the
        // step above. A line edit doesn't own its validator, so the edit is made its parent.
        f.sle_other->setValidator(new rt::MaskValidator(rt::EditMask(mask, negative), f.sle_other));
        f.sle_other->clear();
        before = rt::beepCount();
        QTest::keyClicks(f.sle_other, keys);
        QCOMPARE(f.sle_other->text(), typed);
        QCOMPARE(rt::beepCount() - before, beeps);
    }

    void valueReadsUnderTheMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<rt::Value>("value");
        QTest::newRow("grouped decimal") << "###,###,##0.00"
                                         << "1,234.50" << rt::Value(dec("1234.50"));
        // Nothing in this test calls setAllowNegative, so the minus has to be accepted on the
        // strength of the mask alone, with its second section after the semicolon.
        QTest::newRow("negative") << "########0.00;-########0.00"
                                  << "-5.25" << rt::Value(dec("-5.25"));
        QTest::newRow("empty is null") << "###.#"
                                       << "" << rt::Value();
        QTest::newRow("lone minus is null") << "########0.00;-########0.00"
                                            << "-" << rt::Value();
        QTest::newRow("date") << "yyyy-mm-dd"
                              << "2024-02-29" << rt::Value(QDate(2024, 2, 29));
        // Year and month alone make no date: the value is null, not the first of the month.
        QTest::newRow("unfinished date is null") << "yyyy-mm-dd"
                                                 << "2024-02" << rt::Value();
    }
    void valueReadsUnderTheMask()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(rt::Value, value);
        rt::MaskedEdit em(mask);
        em.setText(text);
        // Nullness is compared first, and equal is asked only when a value is expected.
        QCOMPARE(em.value().isNull(), value.isNull());
        if (!value.isNull())
            QVERIFY2(rt::Value::equal(em.value(), value).toBool(), qPrintable(em.value().toString()));
    }

    void setValueShowsThePictureAndSelectsOnFocus()
    {
        Form f("###,###,##0.00");
        QVERIFY(f.active);
        int modified = 0;
        f.em_value->onModified = [&] { ++modified; };
        f.em_value->setValue(rt::Value(dec("1234567.5")));
        QCOMPARE(f.em_value->text(), QString("1,234,567.50"));
        QCOMPARE(f.em_value->decimal(), dec("1234567.5"));
        // Focus goes away and comes back so that em_value surely gets a focus-in, which is what
        // selects the whole text.
        f.sle_other->setFocus();
        f.em_value->setFocus();
        QCOMPARE(f.em_value->selectedText(), QString("1,234,567.50"));
        f.sle_other->setFocus();
        QCOMPARE(modified, 0); // set from code: no modified
        f.em_value->setFocus();
        QTest::keyClicks(f.em_value, "88"); // replaces the selection
        // Enter reports the change at once, without waiting for focus to leave.
        QTest::keyClick(f.em_value, Qt::Key_Return);
        QCOMPARE(modified, 1);
        f.sle_other->setFocus(); // already reported at Enter
        QCOMPARE(modified, 1);
        QCOMPARE(f.em_value->text(), QString("88.00"));
    }

    void spin_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("start");
        // The sign picks the key, Up above zero and Down below; the size is the number of presses.
        QTest::addColumn<int>("ups");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10~500 by 10") << "###0"
                                      << "10~500"
                                      << "10"
                                      << "10" << 3 << "40";
        // The first press goes from 490 to 500 and the other four change nothing; the value
        // doesn't wrap round to 10.
        QTest::newRow("stops at the top") << "###0"
                                          << "10~500"
                                          << "10"
                                          << "490" << 5 << "500";
        QTest::newRow("stops at the bottom") << "###0"
                                             << "10~500"
                                             << "10"
                                             << "20" << -5 << "10";
        QTest::newRow("0.1~100 by 0.1") << "##0.0"
                                        << "0.1~100"
                                        << "0.1"
                                        << "0.1" << 2 << "0.3";
        // An empty edit counts as 10 before the press, so one step up shows 20, not 10.
        QTest::newRow("empty starts at the minimum") << "###0"
                                                     << "10~500"
                                                     << "10"
                                                     << "" << 1 << "20";
    }
    void spin()
    {
        QFETCH(QString, mask);
        QFETCH(QString, range);
        QFETCH(QString, step);
        QFETCH(QString, start);
        QFETCH(int, ups);
        QFETCH(QString, shown);
        rt::MainWindow w;
        auto* em = new rt::MaskedSpinEdit(mask, w.client());
        em->setGeometry(10, 10, 120, 24);
        QVERIFY(em->setSpinRange(range));
        em->setIncrement(*rt::Decimal::parse(step));
        em->setValue(start.isEmpty() ? rt::Value() : rt::Value(*rt::Decimal::parse(start)));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        em->setFocus();
        for (int i = 0; i < std::abs(ups); ++i)
            QTest::keyClick(em, ups > 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(em->text(), shown);
    }

    // Keys are held to the mask alone: 900 fits ###0 and is accepted, replacing the selected 100.
    // The limit of 500 is applied only when focus goes to the other edit.
    void spinTypedOutOfRangeIsClampedOnLeaving()
    {
        rt::MainWindow w;
        auto* em = new rt::MaskedSpinEdit("###0", w.client());
        auto* other = new rt::SingleLineEdit(w.client());
        other->move(0, 40);
        em->setSpinRange("10~500");
        em->setValue(rt::Value(100));
        int modified = 0;
        em->onModified = [&] { ++modified; };
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        em->setFocus();
        QTest::keyClicks(em, "900");
        other->setFocus();
        QCOMPARE(em->text(), QString("500"));
        QCOMPARE(em->decimal(), rt::Decimal(500));
        // The typing and the clamp from 900 to 500 are reported together, as one change.
        QCOMPARE(modified, 1);
        QVERIFY(!em->setSpinRange("500~10"));
        QVERIFY(!em->setSpinRange("abc"));
    }

    void failingModifiedIsCaughtAtTheBoundary()
    {
        // Made before Form, so it is in place when the message comes and outlives the window.
        tarvo::test::ScriptedDialogs dialogs;
        Form f("###");
        QVERIFY(f.active);
        // This runs inside Qt's delivery of the focus event, which an exception must not cross.
        // The runtime has to catch it, show one message naming the control and its event, and let
        // the focus move finish.
        f.em_value->onModified = [] { throw rt::RuntimeError("对象为空", rt::RuntimeError::NullObject); };
        f.em_value->setFocus();
        QTest::keyClicks(f.em_value, "12");
        f.sle_other->setFocus();
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QVERIFY(dialogs.messages().shown().first().text.contains("em_value.modified"));
        QVERIFY(f.sle_other->hasFocus());
    }
};

// QTEST_MAIN would make a plain QApplication; these widgets run under rt::Application, which must
// exist before the first of them.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestMaskedEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_maskededit.moc"
