/*
 * Table-driven tests of EditMask, from how a mask string is classified to which typed texts it
 * takes and how it shows a value. A slot ending in _data fills the rows, and QtTest then runs the
 * slot of the same base name once per row, fetching the columns by name, so names and types must
 * agree in both. Each row builds its own mask, so nothing carries over between rows. The verdict
 * on a text has three values, where Intermediate means that more typing could still complete it
 * and Invalid that nothing typed after it could. The last pair of slots joins both directions by
 * feeding displayed text back into the check.
 */
#include "runtime/core/decimal.h"
#include "runtime/core/editmask.h"
#include "runtime/core/value.h"

#include <QtTest>

using rt::EditMask;
using State = rt::EditMask::State;

// Test columns travel through Qt's meta-type system, which these declarations serve. They have to
// stand outside any namespace and name the types in full.
Q_DECLARE_METATYPE(rt::EditMask::State)
Q_DECLARE_METATYPE(rt::EditMask::Kind)

class TestEditMask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The digit counts leave out commas, so "###,###,###.00" has 9 and 2. After the point both '0'
    // and '#' count, so "##.00######" has 2 + 6 = 8 decimals. Masks that are not numbers report 0
    // for both.
    void kinds_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<EditMask::Kind>("kind");
        QTest::addColumn<int>("integerDigits");
        QTest::addColumn<int>("decimals");
        QTest::newRow("###") << "###" << EditMask::Kind::Number << 3 << 0;
        QTest::newRow("###.#") << "###.#" << EditMask::Kind::Number << 3 << 1;
        QTest::newRow("##.00######") << "##.00######" << EditMask::Kind::Number << 2 << 8;
        QTest::newRow("###,###,###.00") << "###,###,###.00" << EditMask::Kind::Number << 9 << 2;
        QTest::newRow("####################") << "####################" << EditMask::Kind::Number << 20 << 0;
        QTest::newRow("yyyy-mm-dd") << "yyyy-mm-dd" << EditMask::Kind::DateTime << 0 << 0;
        QTest::newRow("text") << "!!!!" << EditMask::Kind::Text << 0 << 0;
        // A mask without any character counts as a text mask, not as a number mask with zero
        // digits.
        QTest::newRow("empty") << "" << EditMask::Kind::Text << 0 << 0;
    }
    void kinds()
    {
        QFETCH(QString, mask);
        QFETCH(EditMask::Kind, kind);
        QFETCH(int, integerDigits);
        QFETCH(int, decimals);
        const EditMask m(mask);
        QCOMPARE(m.kind(), kind);
        QCOMPARE(m.integerDigits(), integerDigits);
        QCOMPARE(m.decimals(), decimals);
    }

    // Digits are limited on each side of the point separately: "###.#" takes "123.4", but neither
    // "1234" nor "123.45", although the latter two would fit if only the total were counted in
    // part.
    void check_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("negatives");
        QTest::addColumn<QString>("text");
        QTest::addColumn<State>("expected");
        // QtTest takes the streamed values by position and checks their types, so the order here
        // must follow the addColumn calls above.
        auto row = [](const char* name, const char* mask, bool neg, const char* text, State s) {
            QTest::newRow(name) << QString::fromUtf8(mask) << neg << QString::fromUtf8(text) << s;
        };
        const State A = State::Acceptable, I = State::Intermediate, X = State::Invalid;
        // An empty text is already complete, unlike a lone "-" or "." further down, which still
        // waits for a digit.
        row("### empty is null", "###", false, "", A);
        row("### three digits", "###", false, "123", A);
        // Digits are counted as typed and not by numeric value, so "007" uses up all three places.
        row("### leading zeros count", "###", false, "007", A);
        row("### four digits", "###", false, "1234", X);
        row("### letter", "###", false, "12a", X);
        row("### no point", "###", false, "1.5", X);
        // Blanks around the number take up no digit places.
        row("### blanks around", "###", false, " 12 ", A);
        row("### minus refused", "###", false, "-1", X);
        row("### minus allowed", "###", true, "-1", A);
        row("### minus alone", "###", true, "-", I);
        row("### minus not inside", "###", true, "1-2", X);
        row("##### five", "#####", false, "12345", A);
        row("##### six", "#####", false, "123456", X);
        row("###.# full", "###.#", false, "123.4", A);
        row("###.# two decimals", "###.#", false, "123.45", X);
        row("###.# four digits", "###.#", false, "1234", X);
        // One digit on either side is enough, so "12." is finished while "." alone is not.
        row("###.# trailing point", "###.#", false, "12.", A);
        row("###.# point alone", "###.#", false, ".", I);
        row("###.# two points", "###.#", false, "1.2.3", X);
        row("##.00###### eight decimals", "##.00######", false, "12.12345678", A);
        row("##.00###### nine decimals", "##.00######", false, "12.123456789", X);
        row("##.00###### three digits", "##.00######", false, "123", X);
        row("#######0 eight", "#######0", false, "12345678", A);
        row("#######0 nine", "#######0", false, "123456789", X);
        row("######## eight", "########", false, "99999999", A);
        row("########0.00", "########0.00", false, "123456789.12", A);
        row("########0.00 three decimals", "########0.00", false, "1.234", X);
        // This text is larger than a signed 64-bit integer can hold, so the check must not depend
        // on converting it to one.
        row("twenty digits", "####################", false, "12345678901234567890", A);
        row("twenty-one digits", "####################", false, "123456789012345678901", X);
        // Commas may be typed or left out and use no digit place: "123,456,789.00" and "123456789"
        // both fill the nine places. A comma must follow a digit and be followed by one, which
        // makes "1," unfinished and ",1" or "1,,2" hopeless.
        row("grouped typed", "###,###,###.00", false, "123,456,789.00", A);
        row("grouped plain", "###,###,###.00", false, "123456789", A);
        row("grouped comma last", "###,###,###.00", false, "1,", I);
        row("grouped comma first", "###,###,###.00", false, ",1", X);
        row("grouped two commas", "###,###,###.00", false, "1,,2", X);
        row("grouped ten digits", "###,###,###.00", false, "1234567890", X);
        row("grouped comma in decimals", "###,###,###.00", false, "1.2,3", X);
        row("###,###,##0.00", "###,###,##0.00", false, "1,234.5", A);
        row("###,###.00 seven digits", "###,###.00", false, "1234567", X);
        row("###,###.000000 six decimals", "###,###.000000", false, "1.123456", A);
        row("###,###.000000 seven decimals", "###,###.000000", false, "1.1234567", X);
        row("######.00", "######.00", false, "123456.78", A);
        // A comma is only taken where the mask itself has one.
        row("######.00 no grouping", "######.00", false, "1,234", X);
        row("0.00 rate", "0.00", false, "0.85", A);
        row("0.00 two digits", "0.00", false, "12.5", X);
        row("#0.00 two digits", "#0.00", false, "12.5", A);
        // The negatives column is false here, so the permission comes from the mask's second
        // section alone.
        row("negative section allows minus", "###;-###", false, "-12", A);

        row("date empty", "yyyy-mm-dd", false, "", A);
        row("date year", "yyyy-mm-dd", false, "2017", I);
        row("date year dash", "yyyy-mm-dd", false, "2017-", I);
        // A first digit 1 can still become 10, 11 or 12. No month starts with 2, so "2017-2" is
        // refused at that digit already.
        row("date month digit", "yyyy-mm-dd", false, "2017-1", I);
        row("date complete", "yyyy-mm-dd", false, "2017-12-09", A);
        // Each part is judged as soon as it is full, without waiting for the rest of the date.
        row("date month 13", "yyyy-mm-dd", false, "2017-13", X);
        row("date month 2x", "yyyy-mm-dd", false, "2017-2", X);
        row("date month 00", "yyyy-mm-dd", false, "2017-00", X);
        // The day is checked against the real length of the month in that year, so 29 February
        // passes for 2016 and fails for 2017.
        row("date 30 February", "yyyy-mm-dd", false, "2017-02-30", X);
        row("date leap day", "yyyy-mm-dd", false, "2016-02-29", A);
        row("date no leap day", "yyyy-mm-dd", false, "2017-02-29", X);
        row("date day 32", "yyyy-mm-dd", false, "2017-12-32", X);
        row("date day 4x", "yyyy-mm-dd", false, "2017-12-4", X);
        // A leading 3 can become 30 or 31 in December, while a leading 4 fits no day at all.
        row("date day 3x", "yyyy-mm-dd", false, "2017-12-3", I);
        row("date other separator", "yyyy-mm-dd", false, "2017/12/09", X);
        row("date too long", "yyyy-mm-dd", false, "2017-12-091", X);
        row("date letter", "yyyy-mm-dd", false, "20a7", X);
        // Year 0000 is refused only once complete, because "000" may still become 0001.
        row("date year zero", "yyyy-mm-dd", false, "0000", X);
        row("date year pending", "yyyy-mm-dd", false, "000", I);
        row("time complete", "hh:mm:ss", false, "23:59:59", A);
        row("time hour 24", "hh:mm:ss", false, "24", X);
        row("time minute 60", "hh:mm:ss", false, "12:60", X);
        row("time minute digit", "hh:mm:ss", false, "12:5", I);
        row("text mask takes anything", "!!!!", false, "abc-1", A);
    }
    // The isAcceptable shortcut must agree with check in each row, and so answers false for an
    // Intermediate text too.
    void check()
    {
        QFETCH(QString, mask);
        QFETCH(bool, negatives);
        QFETCH(QString, text);
        QFETCH(State, expected);
        const EditMask m(mask, negatives);
        QCOMPARE(m.check(text), expected);
        QCOMPARE(m.isAcceptable(text), expected == State::Acceptable);
    }

    void negativeOption()
    {
        // Without the second argument a mask refuses the minus until it is switched on, and the
        // switch affects the next check of the same object.
        EditMask m("########");
        QVERIFY(!m.allowsNegative());
        QCOMPARE(m.check("-5"), State::Invalid);
        m.setAllowNegative(true);
        QCOMPARE(m.check("-5"), State::Acceptable);
        // A mask's own negative section cannot be switched off.
        EditMask signedMask("###;-###");
        signedMask.setAllowNegative(false);
        QVERIFY(signedMask.allowsNegative());
    }

    void display_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<rt::Value>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped money") << "###,###,##0.00" << rt::Value(*rt::Decimal::parse(u"1234.5")) << "1,234.50";
        QTest::newRow("rate rounds") << "0.00" << rt::Value(*rt::Decimal::parse(u"0.855")) << "0.86";
        // No '0' in the mask forces a digit, so zero leaves nothing to show.
        QTest::newRow("whole zero shows empty") << "###" << rt::Value(0) << "";
        // The width limits typing only: display writes all five digits, although check would
        // refuse "12345" for this mask.
        QTest::newRow("integer part never cut") << "###" << rt::Value(12345) << "12345";
        QTest::newRow("null") << "###,###.00" << rt::Value() << "";
        // The two '0' places are filled and the six '#' places stay away when unused, giving
        // "1.50".
        QTest::newRow("decimals") << "##.00######" << rt::Value(*rt::Decimal::parse(u"1.5")) << "1.50";
        // The mask is built without permission for negatives, yet display keeps the minus of the
        // value.
        QTest::newRow("negative") << "#####0.00" << rt::Value(-3) << "-3.00";
        QTest::newRow("date") << "yyyy-mm-dd" << rt::Value(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)))
                              << "2017-12-09";
        QTest::newRow("date text") << "yyyy-mm-dd" << rt::Value("2017-12-09 08:05:31") << "2017-12-09";
        // Month and day are padded to two digits even for single letters, whereas rt::format
        // writes "1" and "9" for such a picture.
        QTest::newRow("single letters at typed width") << "yyyy-m-d" << rt::Value(QDate(2017, 1, 9)) << "2017-01-09";
        // Parts that the mask leaves out are cut, not rounded, so 31 seconds do not turn 08:05
        // into 08:06.
        QTest::newRow("time") << "hh:mm" << rt::Value(QTime(8, 5, 31)) << "08:05";
        QTest::newRow("text mask") << "!!!!" << rt::Value("abc") << "abc";
    }
    void display()
    {
        QFETCH(QString, mask);
        QFETCH(rt::Value, value);
        QFETCH(QString, expected);
        QCOMPARE(EditMask(mask).display(value), expected);
    }

    // What the mask shows, typed back, passes the mask.
    void displayPassesCheck_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<rt::Value>("value");
        // Display inserts the commas and decimals, and check must take "123,456,789.00" back.
        QTest::newRow("grouped") << "###,###,###.00" << rt::Value(123456789);
        QTest::newRow("rate") << "#0.00" << rt::Value(*rt::Decimal::parse(u"9.5"));
        // The padded text "2017-01-09" has to be accepted by the very mask with single letters
        // that produced it.
        QTest::newRow("date") << "yyyy-m-d" << rt::Value(QDate(2017, 1, 9));
        QTest::newRow("time") << "hh:mm:ss" << rt::Value(QTime(23, 59, 59));
    }
    void displayPassesCheck()
    {
        QFETCH(QString, mask);
        QFETCH(rt::Value, value);
        const EditMask m(mask);
        QCOMPARE(m.check(m.display(value)), State::Acceptable);
    }
};

// The generated main creates no application object, so the code under test must work without one.
// The moc include has to follow because the Q_OBJECT class lives in a source file.
QTEST_APPLESS_MAIN(TestEditMask)
#include "test_editmask.moc"
