/*
 * Checks how Qt's keys and modifiers become numeric key codes and flag bits, and how the set of
 * held keys follows key events. The two conversions are plain tables, each row giving an input and
 * the number expected. The held keys are state shared beyond one widget, fed by events once
 * tracking is on, so that test clears them before its first press and again at its end.
 */
#include "runtime/ui/keys.h"

#include <QWidget>
#include <QtTest>

class TestKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        // The table stores ints, and QtTest wants each value to have its column's type, hence the
        // casts of Qt's enums in the rows below.
        const int none = Qt::NoModifier, pad = Qt::KeypadModifier, shift = Qt::ShiftModifier;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << 9;
        // Qt reports Tab with Shift as a key of its own, Key_Backtab; both must give 9.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << 9;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << pad << 13;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << shift << 16;
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << none << 17;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << 27;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << 37;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << 40;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << 46;
        QTest::newRow("0") << int(Qt::Key_0) << none << 48;
        QTest::newRow("9") << int(Qt::Key_9) << none << 57;
        // Qt names the character typed, here "!", while the code is that of the key, 49 as for
        // "1".
        QTest::newRow("Shift+1 is still 1") << int(Qt::Key_Exclam) << shift << 49;
        QTest::newRow("A") << int(Qt::Key_A) << none << 65;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 67;
        QTest::newRow("Z") << int(Qt::Key_Z) << none << 90;
        // Only the modifier tells the two zeros apart: Key_0 gives 48 without it and 96 with it.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << pad << 96;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << pad << 105;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << pad << 107;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << pad << 109;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << 112;
        QTest::newRow("F5") << int(Qt::Key_F5) << none << 116;
        QTest::newRow("F12") << int(Qt::Key_F12) << none << 123;
        QTest::newRow("=") << int(Qt::Key_Equal) << none << 187;
        // The same Key_Plus gives 107 with the keypad modifier and 187 here, the code of the "="
        // key.
        QTest::newRow("+ above =") << int(Qt::Key_Plus) << shift << 187;
        QTest::newRow("-") << int(Qt::Key_Minus) << none << 189;
        QTest::newRow("_") << int(Qt::Key_Underscore) << shift << 189;
        // A key outside the mapping gives 0, so 0 never stands for a key in this table.
        QTest::newRow("no code") << int(Qt::Key_VolumeUp) << none << 0;
    }
    void codes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QCOMPARE(rt::virtualKeyCode(key, Qt::KeyboardModifiers(modifiers)), code);
    }

    void flags_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("flags");
        QTest::newRow("none") << int(Qt::NoModifier) << 0;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 1;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << 2;
        // Shift is 1 and Ctrl is 2, and they combine as bits: 1 + 2 = 3.
        QTest::newRow("both") << int(Qt::ShiftModifier | Qt::ControlModifier) << 3;
        QTest::newRow("alt and keypad do not count") << int(Qt::AltModifier | Qt::KeypadModifier) << 0;
    }
    void flags()
    {
        QFETCH(int, modifiers);
        QFETCH(int, flags);
        QCOMPARE(rt::keyFlags(Qt::KeyboardModifiers(modifiers)), flags);
    }

    // Keys held are those pressed and not yet released, whichever widget
    // had them; a repeated release while held does not count.
    void keysHeld()
    {
        QWidget w;
        // Tracking has to be on before the first press, and clearing gives the checks a known
        // start with nothing held.
        rt::trackKeys();
        rt::releaseAllKeys();
        QTest::keyPress(&w, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(&w, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(rt::keyDown(17));
        QVERIFY(rt::keyDown(65));
        QVERIFY(!rt::keyDown(16));
        // The last argument marks the release as an auto-repeat, which some platforms send while a
        // key stays down. A, code 65, must still count as held afterwards.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QString(), true);
        QCoreApplication::sendEvent(&w, &repeat);
        QVERIFY(rt::keyDown(65));
        QTest::keyPress(&w, Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(rt::keyDown(39));
        QTest::keyRelease(&w, Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(!rt::keyDown(39));
        QTest::keyRelease(&w, Qt::Key_Control, Qt::ControlModifier);
        // Keys are released one by one: letting go of Ctrl leaves A held.
        QVERIFY(!rt::keyDown(17));
        QVERIFY(rt::keyDown(65));
        // A key pressed with Shift held elsewhere: the event's modifiers count.
        QTest::keyPress(&w, Qt::Key_Left, Qt::ShiftModifier);
        // No event for the Shift key itself was sent; 16 is held because the press of Left carried
        // the Shift modifier.
        QVERIFY(rt::keyDown(16));
        QVERIFY(rt::keyDown(37));
        // A was never released, so this shows that clearing drops held keys without a release
        // event.
        rt::releaseAllKeys();
        QVERIFY(!rt::keyDown(16));
        QVERIFY(!rt::keyDown(65));
    }
};

QTEST_MAIN(TestKeys)
#include "test_keys.moc"
