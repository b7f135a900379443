/*
 * Checks two functions that spell an amount in Chinese capital money words: f_chnmoney, which
 * follows the global gv_lang, and f_bignum, which ignores it. One table of amounts and words
 * serves both functions. A separate conversion, stepwiseWords, is the reference for a sweep over
 * many amounts of one yuan or more. gv_lang is shared state that some tests change, so it is set
 * again before each test.
 */
#include "common/money_words.h"

#include "client/globals.h"
#include "runtime/core/format.h"

#include <QtTest>

using rt::Decimal;
using rt::Value;

namespace {

// The text must be one that Decimal::parse accepts, since the result is dereferenced at once. Text
// keeps amounts such as 1.005 exact, which a double cannot.
Value amount(const char* text) { return Value(*Decimal::parse(QString::fromLatin1(text))); }

// The step-by-step conversion that earlier installations printed with,
// defined up to 999999999.99; for amounts of one yuan or more the words must
// not have changed.
QString stepwiseWords(const Decimal& m)
{
    const QString M = QStringLiteral("万");
    // Indexed by the character's position from the right, starting at 1: fen, jiao, the decimal
    // point (empty), then 元 at 4 and 亿 at 12.
    const QString place[13] = {{}, "分", "角", {}, "元", "拾", "佰", "仟", M, "拾" + M, "佰" + M, "仟" + M, "亿"};
    const QString digit[10] = {{}, "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    // The mask writes two decimals even for whole amounts, so the point is the third character
    // from the right and positions match the place table.
    const QString t = rt::format(Value(m), QStringLiteral("############0.00"));
    // True for a units digit of zero at any size, so for 10.50 as well as for 0.50.
    const bool zeroUnits = t.contains(QLatin1String("0."));
    QString r;
    for (int n = 1; n <= t.size(); ++n) {
        const QChar c = t[t.size() - n];
        if (c == u'.' || c == u'-')
            continue;
        // A zero in the units place still has to leave its 元; other zeros become 零 and are thinned
        // out below.
        if (c == u'0')
            r.prepend(n == 4 ? QStringLiteral("元") : QStringLiteral("零"));
        else
            r.prepend(digit[c.unicode() - u'0'] + place[n]);
    }
    // Each pass drops one doubled 零 and one surplus 万. For 120000 the digits give 壹拾万贰万 and so on;
    // removing the first 万 leaves 壹拾贰万.
    for (int i = 1; i <= r.size(); ++i) {
        if (const auto p = r.indexOf(QStringLiteral("零零")); p >= 0)
            r.remove(p, 1);
        if (r.indexOf(M) != r.lastIndexOf(M))
            r.remove(r.indexOf(M), 1);
    }
    if (const auto p = r.indexOf(QStringLiteral("零零")); p >= 0)
        r.remove(p, 1);
    // A 零 right before 元 is not read: 壹拾万零元 becomes 壹拾万元.
    if (const auto p = r.indexOf(QStringLiteral("零元")); p >= 0)
        r.remove(p, 1);
    if (r.endsWith(u'零'))
        r.chop(1);
    // Puts 零 between 元 and the jiao when the units digit is zero. For 10.50, r is 壹拾元伍角 and p is
    // 5, so 壹拾元, 零 and the last two characters give 壹拾元零伍角; with fen, four characters are kept.
    if (zeroUnits && r.contains(u'角')) {
        const auto p = r.indexOf(u'角') + 1;
        r = r.left(p - 2) + u'零' + r.right(r.endsWith(u'分') ? 4 : 2);
    }
    if (r.endsWith(u'元') || r.endsWith(u'角'))
        r += u'整';
    if (m.sign() < 0)
        r.prepend(u'负');
    return r;
}

} // namespace

class TestMoneyWords : public QObject {
    Q_OBJECT

private slots:
    void init() { gv_lang = QStringLiteral("1"); }

    void simplified_data();
    void simplified();
    void bignumIgnoresLanguage_data() { simplified_data(); }
    void bignumIgnoresLanguage();
    void traditional_data();
    void traditional();
    void languageReadOnEveryCall();
    void otherValueKinds();
    void sameAsStepwiseForWholeYuan();
};

void TestMoneyWords::simplified_data()
{
    QTest::addColumn<Value>("money");
    QTest::addColumn<QString>("words");
    auto row = [](const char* text, const char* words) {
        QTest::newRow(text) << amount(text) << QString::fromUtf8(words);
    };
    // A true zero gives empty text, unlike 0.001 further down, which gives 零元整.
    row("0", "");
    row("0.00", "");
    row("1", "壹元整");
    row("2.50", "贰元伍角整");
    row("3.02", "叁元零贰分");
    row("3.20", "叁元贰角整");
    row("10", "壹拾元整");
    row("10.05", "壹拾元零伍分");
    // The zero in the units place is read before the jiao; 2.50 above has none and goes without 零.
    row("10.50", "壹拾元零伍角整");
    row("10.55", "壹拾元零伍角伍分");
    row("100.50", "壹佰元零伍角整");
    row("101", "壹佰零壹元整");
    row("1000.01", "壹仟元零壹分");
    row("1005", "壹仟零伍元整");
    row("1010", "壹仟零壹拾元整");
    row("10000", "壹万元整");
    row("10010", "壹万零壹拾元整");
    row("100000", "壹拾万元整");
    row("101000", "壹拾万零壹仟元整");
    row("120000", "壹拾贰万元整");
    row("1000500", "壹佰万零伍佰元整");
    row("1050000", "壹佰零伍万元整");
    row("10010000", "壹仟零壹万元整");
    row("12345678.90", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角整");
    row("20000000.50", "贰仟万元零伍角整");
    row("100000000", "壹亿元整");
    row("100000000.05", "壹亿元零伍分");
    row("100010000", "壹亿零壹万元整");
    row("123456789", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元整");
    row("999999999.99", "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
    row("-5", "负伍元整");
    row("-1234.56", "负壹仟贰佰叁拾肆元伍角陆分");
    row("-99999999.99", "负玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
    // Below one yuan: the standard forms, without a leading 元.
    row("0.05", "伍分");
    row("0.50", "伍角整");
    row("0.55", "伍角伍分");
    row("-0.50", "负伍角整");
    // Not zero, but nothing left at fen.
    row("0.001", "零元整");
    // The sign is lost with the rounding: no 负 stands before a zero.
    row("-0.004", "零元整");
    // Rounded to fen half away from zero.
    row("1.005", "壹元零壹分");
    row("-1.005", "负壹元零壹分");
    // Rounding carries into the yuan, so 9.995 is spelled as 10.00.
    row("9.995", "壹拾元整");
    row("2.994", "贰元玖角玖分");
    // Beyond nine digits of yuan the words go on instead of vanishing.
    row("1000000000", "壹拾亿元整");
    row("-100000000", "负壹亿元整");
    row("100000001", "壹亿零壹元整");
    row("101000000000", "壹仟零壹拾亿元整");
    // The count of 亿 is spelled like a number of its own: 10^12 is 10000 times 亿, so 壹万亿.
    row("1000000000000", "壹万亿元整");
    row("100000000000.01", "壹仟亿元零壹分");
    // Splits into 123456 亿, 7890 万 and 1234.5; the zero that ends 7890 is read as 零 before 壹仟.
    row("12345678901234.5", "壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万零壹仟贰佰叁拾肆元伍角整");
    row("10000000000000000", "壹亿亿元整");
}

void TestMoneyWords::simplified()
{
    QFETCH(Value, money);
    QFETCH(QString, words);
    QCOMPARE(f_chnmoney(money), words);
}

void TestMoneyWords::bignumIgnoresLanguage()
{
    QFETCH(Value, money);
    QFETCH(QString, words);
    // Neither the value that switches f_chnmoney to 萬 nor an empty one may change the words from
    // the simplified table.
    gv_lang = QStringLiteral("2");
    QCOMPARE(f_bignum(money), words);
    gv_lang = QString();
    QCOMPARE(f_bignum(money), words);
}

void TestMoneyWords::traditional_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<Value>("money");
    QTest::addColumn<QString>("words");
    // Only 万 changes, to 萬; 亿, 负 and the digits stay as in the simplified rows. The values 3 and
    // empty give 萬 too.
    QTest::newRow("2, 100000") << "2" << amount("100000") << QStringLiteral("壹拾萬元整");
    QTest::newRow("2, 12345678.90") << "2" << amount("12345678.90")
                                    << QStringLiteral("壹仟贰佰叁拾肆萬伍仟陆佰柒拾捌元玖角整");
    QTest::newRow("2, 100010000") << "2" << amount("100010000") << QStringLiteral("壹亿零壹萬元整");
    QTest::newRow("2, 1000000000000") << "2" << amount("1000000000000") << QStringLiteral("壹萬亿元整");
    QTest::newRow("2, -0.50") << "2" << amount("-0.50") << QStringLiteral("负伍角整");
    QTest::newRow("English, 10010") << "3" << amount("10010") << QStringLiteral("壹萬零壹拾元整");
    QTest::newRow("unset, 120000") << "" << amount("120000") << QStringLiteral("壹拾贰萬元整");
}

void TestMoneyWords::traditional()
{
    QFETCH(QString, lang);
    QFETCH(Value, money);
    QFETCH(QString, words);
    gv_lang = lang;
    QCOMPARE(f_chnmoney(money), words);
}

void TestMoneyWords::languageReadOnEveryCall()
{
    // The same amount is asked for three times with the language switched in between, so a word
    // table kept from the first call would show.
    QCOMPARE(f_chnmoney(Value(10000)), QStringLiteral("壹万元整"));
    gv_lang = QStringLiteral("2");
    QCOMPARE(f_chnmoney(Value(10000)), QStringLiteral("壹萬元整"));
    gv_lang = QStringLiteral("1");
    QCOMPARE(f_chnmoney(Value(10000)), QStringLiteral("壹万元整"));
}

void TestMoneyWords::otherValueKinds()
{
    // Null and text that is no number give empty words; integers, doubles and numeric text are
    // converted.
    QCOMPARE(f_chnmoney(Value()), QString());
    QCOMPARE(f_bignum(Value()), QString());
    QCOMPARE(f_chnmoney(Value(101)), QStringLiteral("壹佰零壹元整"));
    QCOMPARE(f_chnmoney(Value(2.5)), QStringLiteral("贰元伍角整"));
    QCOMPARE(f_chnmoney(Value("1234.56")), QStringLiteral("壹仟贰佰叁拾肆元伍角陆分"));
    QCOMPARE(f_chnmoney(Value("no amount")), QString());
}

void TestMoneyWords::sameAsStepwiseForWholeYuan()
{
    // Every integer of nine places built from the digits 0, 1 and 5, with
    // each kind of jiao and fen, both signs where the old range allowed.
    const int cents[] = {0, 1, 5, 10, 50, 55};
    int compared = 0;
    // 19683 is 3 to the power of 9, one mask for each choice of nine digits.
    for (int mask = 0; mask < 19683; ++mask) {
        qint64 yuan = 0;
        // Reads mask in base 3, lowest digit first, into the highest place of yuan: mask 5 gives
        // the digits 5, 1 and seven zeros, so 510000000.
        for (int i = 0, m = mask; i < 9; ++i, m /= 3)
            yuan = yuan * 10 + (m % 3 == 0 ? 0 : (m % 3 == 1 ? 1 : 5));
        // Below one yuan the two conversions differ by design: stepwiseWords turns 0.50 into
        // 元零伍角整, the current words are 伍角整.
        if (yuan == 0)
            continue;
        for (int c : cents) {
            for (int sign : {1, -1}) {
                if (sign < 0 && yuan >= 100000000)
                    continue;
                // Built from whole cents at scale 2, so no rounding enters: 105 yuan and 5 cents
                // are 10505, or 105.05.
                const Decimal m = Decimal::fromParts(__int128(sign) * (yuan * 100 + c), 2);
                const QString expected = stepwiseWords(m);
                if (f_bignum(Value(m)) != expected)
                    QFAIL(qPrintable(m.toString() + ": " + f_bignum(Value(m)) + " instead of " + expected));
                ++compared;
            }
        }
    }
    // Guards against a loop that skips its work. The full sweep makes 19682 * 6 positive and 6560
    // * 6 negative comparisons, 157452 together.
    QVERIFY(compared > 100000);
}

QTEST_GUILESS_MAIN(TestMoneyWords)
#include "test_money_words.moc"
