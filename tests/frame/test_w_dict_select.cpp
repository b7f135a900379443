/*
 * Runs the dictionary picker as a modal window on a test installation and checks its paging, its
 * choices and the result it hands back. A test writes entries with addEntries, registers a
 * callback with whenModal and only then calls openWithParm. The callback works the open picker,
 * and the result is read from rt::message() once that call has returned. pick wraps this sequence
 * for lists of keys: keyOf turns readable tokens into the two numbers ue_key takes, and Seen
 * carries out what a picker that is still open shows.
 */
#include "frame/w_dict_select.h"
#include "runtime/app/message.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using clienttest::Installation;

namespace {

// n entries "E1"…"En" of the dictionary 测试 (type code 0099), plus its
// type row and an entry without a code, which never show.
bool addEntries(Installation& db, int n)
{
    // Both extra rows share type 0099 with the real entries, one with a NULL code and one with an
    // empty code. With n = 0 they are the type's whole content, and the picker must still report 0
    // pages.
    if (!db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                 "('0099', '0099', '测试', NULL, NULL), ('00990000', '0099', '测试', '', '空码')"))
        return false;
    // i = 7 gives code 0007, IID 00990007 and name E7. The fixed width of four digits makes text
    // order equal number order, so a sort by code can't put E10 before E2. A failed insert ends
    // the loop with false and leaves the rows already written.
    for (int i = 1; i <= n; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        if (!db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES (?, '0099', '测试', ?, ?)",
                     {rt::Value("0099" + code), rt::Value(code), rt::Value(QStringLiteral("E%1").arg(i))}))
            return false;
    }
    return true;
}

// A key as the table writes it: "+" "-" (main keyboard), "kp+" "kp-",
// "1"…"0", "kp1"…"kp0", "enter", "S1" (Shift held), "x" (a key of no use).
QPair<int, int> keyOf(const QString& token)
{
    // The exact tokens must be compared before the prefixes further down. "kp+" would otherwise
    // reach the "kp" branch, where toInt() fails with 0 and gives 96, the keypad 0.
    if (token == "+")
        return {187, 0};
    if (token == "S+")
        return {187, 1};
    if (token == "-")
        return {189, 0};
    if (token == "kp+")
        return {107, 0};
    if (token == "kp-")
        return {109, 0};
    if (token == "enter")
        return {13, 0};
    if (token == "x")
        return {65, 0};
    // Keypad digits count up from 96, so "kp3" becomes 99.
    if (token.startsWith("kp"))
        return {96 + token.mid(2).toInt(), 0};
    // The digit keeps its main keyboard code, and only the second number says that Shift is held:
    // "S1" becomes 49 with flag 1.
    if (token.startsWith("S"))
        return {48 + token.mid(1).toInt(), 1};
    // Main keyboard digits count up from 48, so "5" becomes 53. A mistyped token also ends here
    // and counts as the digit 0, because toInt() returns 0 on failure.
    return {48 + token.toInt(), 0};
}

// Filled by pick only while the picker is still live after the last key. If a key closed it, the
// fields keep their initial values.
struct Seen {
    QString label;
    QStringList names;   // of the rows shown
    QStringList numbers; // c_getrow of the rows shown
    bool stillOpen = false;
};

} // namespace

class TestWDictSelect : public QObject {
    Q_OBJECT

    // Opens the picker with parm, presses the keys, notes what shows, closes
    // it by its close box when it is still open; the text result.
    QString pick(const QString& parm, const QStringList& keys, Seen* seen = nullptr)
    {
        // The callback must be registered before the picker opens, because openWithParm returns
        // only when the picker has closed. Capturing by reference works since the callback runs
        // during that call, while pick's locals still exist.
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_dict_select>("w_dict_select");
            if (!w)
                return;
            for (const QString& k : keys) {
                // A key that chooses a row closes the picker, so any tokens left in the list are
                // dropped.
                if (!w->isLive())
                    break;
                const auto [key, flags] = keyOf(k);
                w->dw_select->triggerEvent("ue_key", {rt::Value(key), rt::Value(flags)});
            }
            if (seen && w->isLive()) {
                seen->stillOpen = true;
                seen->label = w->st_curpage->text();
                // describe() can give the expression in quotes. They are removed so that
                // evaluate() gets a bare expression to compute for each row.
                const QString number = w->dw_select->describe("c_getrow.expression").remove('"');
                // DataWindow rows count from 1 up to and including rowCount().
                for (int r = 1; r <= w->dw_select->rowCount(); ++r) {
                    seen->names << w->dw_select->getItemString(r, "name");
                    seen->numbers << w->dw_select->dataStore().evaluate(number, r);
                }
            }
            // A picker that is still open has to be closed here, or openWithParm would not return.
            // This is the cancelled case, with an empty text result.
            if (w->isLive())
                rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_dict_select"), rt::Value(parm));
        return rt::message().stringParm.toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    // Qt Test calls this after each data row as well, so no row starts with the session of the row
    // before.
    void cleanup() { clienttest::resetSession(nullptr); }

    // A page holds ten entries, and digit d picks row d of the page shown, with 0 for row 10. On
    // page p that is entry (p - 1) * 10 + d: "kp+ kp3" goes to page 2 and picks 10 + 3 = E13. A
    // row expects either a result or a label with names, since a choice closes the picker.
    void keys_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("label"); // when the picker stays open
        QTest::addColumn<QString>("shown"); // first and last name shown, "" for none
        // Without entries the label still says page 1, though the page count is 0.
        QTest::newRow("0: opened") << 0 << ""
                                   << ""
                                   << "第 1 页，共 0 页"
                                   << "";
        QTest::newRow("0: every key does nothing") << 0 << "+ - kp+ kp- 1 0 kp1 enter"
                                                   << ""
                                                   << "第 1 页，共 0 页"
                                                   << "";
        QTest::newRow("1: waits for a choice") << 1 << ""
                                               << ""
                                               << "第 1 页，共 1 页"
                                               << "E1-E1";
        QTest::newRow("1: digit 1") << 1 << "1"
                                    << "E1"
                                    << ""
                                    << "";
        // The page has one row, so 2 and 0 (row 10) both point past it and the picker stays open.
        QTest::newRow("1: digit 2 is past the page") << 1 << "2 0"
                                                     << ""
                                                     << "第 1 页，共 1 页"
                                                     << "E1-E1";
        QTest::newRow("1: Enter on the current row") << 1 << "enter"
                                                     << "E1"
                                                     << ""
                                                     << "";
        QTest::newRow("10: one page, + does nothing") << 10 << "+ kp+"
                                                      << ""
                                                      << "第 1 页，共 1 页"
                                                      << "E1-E10";
        QTest::newRow("10: 0 is the tenth") << 10 << "0"
                                            << "E10"
                                            << ""
                                            << "";
        QTest::newRow("10: keypad 0 is the tenth") << 10 << "kp0"
                                                   << "E10"
                                                   << ""
                                                   << "";
        QTest::newRow("11: page 2 holds one") << 11 << "+"
                                              << ""
                                              << "第 2 页，共 2 页"
                                              << "E11-E11";
        QTest::newRow("11: 1 on page 2") << 11 << "+ 1"
                                         << "E11"
                                         << ""
                                         << "";
        QTest::newRow("11: 2 and 0 on page 2") << 11 << "+ 2 0"
                                               << ""
                                               << "第 2 页，共 2 页"
                                               << "E11-E11";
        QTest::newRow("11: back to page 1") << 11 << "+ -"
                                            << ""
                                            << "第 1 页，共 2 页"
                                            << "E1-E10";
        QTest::newRow("25: last page") << 25 << "+ +"
                                       << ""
                                       << "第 3 页，共 3 页"
                                       << "E21-E25";
        // The first two keys reach page 3, and the other two must neither go beyond it nor wrap
        // round to page 1.
        QTest::newRow("25: + stops at the end") << 25 << "+ + + kp+"
                                                << ""
                                                << "第 3 页，共 3 页"
                                                << "E21-E25";
        QTest::newRow("25: - stops at the start") << 25 << "- kp-"
                                                  << ""
                                                  << "第 1 页，共 3 页"
                                                  << "E1-E10";
        QTest::newRow("25: there and back") << 25 << "+ + - -"
                                            << ""
                                            << "第 1 页，共 3 页"
                                            << "E1-E10";
        QTest::newRow("25: keypad paging and digit") << 25 << "kp+ kp3"
                                                     << "E13"
                                                     << ""
                                                     << "";
        QTest::newRow("25: 5 on the last page") << 25 << "+ + 5"
                                                << "E25"
                                                << ""
                                                << "";
        // Page 3 holds E21 to E25, so row 6 would be entry 26, which doesn't exist.
        QTest::newRow("25: 6 on the last page") << 25 << "+ + 6"
                                                << ""
                                                << "第 3 页，共 3 页"
                                                << "E21-E25";
        QTest::newRow("25: Shift changes nothing") << 25 << "S+ S1"
                                                   << "E11"
                                                   << ""
                                                   << "";
        QTest::newRow("25: another key") << 25 << "x"
                                         << ""
                                         << "第 1 页，共 3 页"
                                         << "E1-E10";
        // Turning the page makes its first row current, so Enter picks E11 and not E1.
        QTest::newRow("25: Enter on page 2") << 25 << "+ enter"
                                             << "E11"
                                             << ""
                                             << "";
    }

    void keys()
    {
        QFETCH(int, entries);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addEntries(db, entries));
        Seen seen;
        // Skipping empty parts matters for the rows without keys: a plain split would give one
        // empty token, which keyOf reads as the digit 0.
        QCOMPARE(pick("测试", keys.split(' ', Qt::SkipEmptyParts), &seen), result);
        // Besides the text, the closed picker leaves a PickerResult in the message object. It must
        // be there after a cancel too, with cancelled set.
        const brix::PickerResult* r = rt::message().object<brix::PickerResult>();
        QVERIFY(r);
        QCOMPARE(r->value, result);
        QCOMPARE(r->cancelled, result.isEmpty());
        QCOMPARE(seen.stillOpen, result.isEmpty());
        if (!result.isEmpty()) {
            // The code is rebuilt from the name: E13 gives 13 and then 0013, the form addEntries
            // wrote.
            QCOMPARE(r->field("code").toString(),
                     QStringLiteral("%1").arg(result.mid(1).toInt(), 4, 10, QLatin1Char('0')));
            return;
        }
        QCOMPARE(seen.label, label);
        QCOMPARE(seen.names.isEmpty() ? QString() : seen.names.first() + "-" + seen.names.last(), shown);
        // The row numbers start again at 1 on each page, so page 3 of 25 entries shows 1 to 5 and
        // not 21 to 25.
        for (int i = 0; i < seen.numbers.size(); ++i)
            QCOMPARE(seen.numbers.at(i), QString::number(i + 1));
    }

    void typeCodeOrNameFindTheSameEntries()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addEntries(db, 3));
        QString title;
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_dict_select>("w_dict_select");
            // The title is copied while the picker is open. It is the parameter as passed in, here
            // the type code and not the type's name.
            title = w->title();
            w->dw_select->triggerEvent("ue_key", {rt::Value(51), rt::Value(0)});
        });
        rt::openWithParm(QStringLiteral("w_dict_select"), rt::Value("0099"));
        QCOMPARE(title, QStringLiteral("0099"));
        QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("E3"));
        QCOMPARE(pick("测试", {"3"}), QStringLiteral("E3"));
        // A type that matches no entries gives no row for digit 1, so pick closes the picker
        // itself and the result is empty.
        QCOMPARE(pick("nothing", {"1"}), QString());
    }

    void doubleClickChoosesTheRowUnderThePointer()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addEntries(db, 12));
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_dict_select>("w_dict_select");
            // The heading chooses nothing.
            w->dw_select->triggerEvent("doubleclicked", {0, 0, 0, ""});
            QVERIFY(w->isLive());
            w->dw_select->triggerEvent("ue_key", {rt::Value(187), rt::Value(0)});
            // The third argument is the row, where 0 was the heading. After the page turn, row 2
            // of page 2 is entry 10 + 2 = E12.
            w->dw_select->triggerEvent("doubleclicked", {0, 0, 2, "name"});
        });
        rt::openWithParm(QStringLiteral("w_dict_select"), rt::Value("测试"));
        QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("E12"));
    }

    void realKeysReachTheKeyEvent()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addEntries(db, 25));
        QString label;
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_dict_select>("w_dict_select");
            // The key clicks go through Qt's event handling, unlike the direct triggerEvent calls
            // elsewhere, so the translation into key codes is tested too. Equal is the plus key
            // without Shift. Two pluses lead to page 3, the minus back to page 2, and keypad 4
            // picks 10 + 4 = E14.
            QTest::keyClick(w->dw_select, Qt::Key_Equal);
            QTest::keyClick(w->dw_select, Qt::Key_Plus, Qt::KeypadModifier);
            label = w->st_curpage->text();
            QTest::keyClick(w->dw_select, Qt::Key_Minus);
            QTest::keyClick(w->dw_select, Qt::Key_4, Qt::KeypadModifier);
        });
        rt::openWithParm(QStringLiteral("w_dict_select"), rt::Value("测试"));
        QCOMPARE(label, QStringLiteral("第 3 页，共 3 页"));
        QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("E14"));
    }
};

// The test runs under rt::Application, which must exist before the test object and its windows.
// qExec returns the number of failed tests, so the exit code is 0 only when none failed.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWDictSelect test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_dict_select.moc"
