/*
 * Pins the Chinese capital figures that f_bigdate and f_chnmoney2 write for date parts and for
 * amounts of money. Each _data method fills a table of arguments and expected text, and QtTest
 * runs the method of the same name once per row. The rows share no state, so a new case is one
 * more row.
 */
#include "common/capital_figures.h"

#include <QtTest>

using rt::Decimal;
using rt::Value;

class TestCapitalFigures : public QObject {
    Q_OBJECT

private slots:
    void datePart_data();
    void datePart();
    void spacedMoney_data();
    void spacedMoney();
};

// Type "y" pads to four figures and writes them bare. The other types here pad to two and put 拾
// between figures, except after a padded leading zero: 12 gives 壹拾贰, 1 gives 零壹.
void TestCapitalFigures::datePart_data()
{
    QTest::addColumn<Value>("type");
    QTest::addColumn<Value>("num");
    QTest::addColumn<QString>("result");
    QTest::newRow("y 2015") << Value("y") << Value(2015) << "贰零壹伍";
    QTest::newRow("y 5") << Value("y") << Value(5) << "零零零伍";
    QTest::newRow("y 12345") << Value("y") << Value(12345) << "壹贰叁肆伍";
    QTest::newRow("m 1") << Value("m") << Value(1) << "零壹";
    QTest::newRow("m 10") << Value("m") << Value(10) << "壹拾零";
    QTest::newRow("m 12") << Value("m") << Value(12) << "壹拾贰";
    QTest::newRow("d 0") << Value("d") << Value(0) << "零零";
    QTest::newRow("d 15") << Value("d") << Value(15) << "壹拾伍";
    QTest::newRow("d 20") << Value("d") << Value(20) << "贰拾零";
    QTest::newRow("d 30") << Value("d") << Value(30) << "叁拾零";
    QTest::newRow("d 31") << Value("d") << Value(31) << "叁拾壹";
    // 拾 goes by position and not by value, so three figures get it twice.
    QTest::newRow("d 100") << Value("d") << Value(100) << "壹拾零拾零";
    QTest::newRow("d -5") << Value("d") << Value(-5) << "-零伍";
    QTest::newRow("y -5") << Value("y") << Value(-5) << "-零零零伍";
    QTest::newRow("other type") << Value("x") << Value(9) << "零玖";
    QTest::newRow("upper-case Y is no year") << Value("Y") << Value(2015) << "贰拾零拾壹拾伍";
    QTest::newRow("null type") << Value() << Value(15) << "壹拾伍";
    QTest::newRow("null number") << Value("y") << Value() << "";
}

void TestCapitalFigures::datePart()
{
    QFETCH(Value, type);
    QFETCH(Value, num);
    QFETCH(QString, result);
    QCOMPARE(f_bigdate(type, num), result);
}

void TestCapitalFigures::spacedMoney_data()
{
    QTest::addColumn<Value>("money");
    QTest::addColumn<Value>("space");
    QTest::addColumn<QString>("result");
    // Parsing from text keeps 2.345 an exact half, which a double would not. The result is
    // dereferenced at once, so each text must be a valid number.
    auto d = [](const char* text) { return Value(*Decimal::parse(QString::fromLatin1(text))); };
    QTest::newRow("1234.56, 0") << d("1234.56") << Value(0) << "壹贰叁肆伍陆";
    QTest::newRow("1234.56, 2") << d("1234.56") << Value(2) << "  壹  贰  叁  肆  伍  陆";
    QTest::newRow("0.50: no integer figure") << d("0.50") << Value(0) << "伍零";
    QTest::newRow("0") << d("0") << Value(0) << "零零";
    // One blank stands for the sign and one before each of the figures 5, 0 and 0.
    QTest::newRow("-5, 1: the sign has blanks only") << d("-5") << Value(1) << "  伍 零 零";
    QTest::newRow("100") << d("100") << Value(0) << "壹零零零零";
    // 2.345 becomes 2.35; rounding half to even would give 2.34.
    QTest::newRow("rounded half away from zero") << d("2.345") << Value(0) << "贰叁伍";
    QTest::newRow("no length limit") << d("12345678901234.5") << Value(0) << "壹贰叁肆伍陆柒捌玖零壹贰叁肆伍零";
    QTest::newRow("whole number value") << Value(7) << Value(0) << "柒零零";
    QTest::newRow("negative space") << d("1.23") << Value(-3) << "壹贰叁";
    QTest::newRow("null space") << d("1.23") << Value() << "壹贰叁";
    QTest::newRow("null amount") << Value() << Value(1) << "";
}

void TestCapitalFigures::spacedMoney()
{
    QFETCH(Value, money);
    QFETCH(Value, space);
    QFETCH(QString, result);
    QCOMPARE(f_chnmoney2(money, space), result);
}

QTEST_GUILESS_MAIN(TestCapitalFigures)
#include "test_capital_figures.moc"
