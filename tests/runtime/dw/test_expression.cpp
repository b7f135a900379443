/*
 * Puts expression texts through rt::Expression, first compile() and then evaluate(), and compares
 * the printed value or the reported reason with a table. Evaluations run against Rows or a
 * subclass of it, a small fixed context, so each expected value can be worked out by hand from
 * three rows. A text that does not compile gives an empty optional and a message with a position;
 * a compiled one that fails later gives null and a non-empty error, which is what tells a failure
 * from an ordinary null. The last cases go through the resolver for global functions, which is
 * shared state and is therefore reset after use, and through a layout that holds expressions.
 */
#include "runtime/core/clock.h"
#include "runtime/core/functionhook.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"

#include <QHash>
#include <QtTest>

using rt::Expression;
using rt::Value;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal. Trailing zeros
// survive: "12.50" prints as 12.50, and expected sums such as 20.00 depend on that.
Value dec(const char* text) { return Value(*rt::Decimal::parse(QString::fromLatin1(text))); }

// Three bill lines; "c_total" is a computed field over them.
class Rows : public rt::ExpressionContext {
public:
    Rows()
    {
        const QDateTime d1(QDate(2017, 12, 9), QTime(8, 30));
        // The cells follow the order of m_columns. The nulls are deliberate test data: rem is null
        // in row 1 and senddate in row 3. The products billmoney * amount are 25.00, 7.25 and
        // 1.00, together 33.25.
        m_rows = {
            {Value("B001"), dec("12.50"), Value(2), Value(), Value(d1)},
            {Value("B002"), dec("7.25"), Value(1), Value("积分兑换"),
             Value(QDateTime(QDate(2017, 11, 30), QTime(23, 0)))},
            {Value("C003"), dec("0.25"), Value(4), Value("x"), Value()},
        };
        // Replaces the constant 0 the member was declared with; computed() must not run before
        // this.
        m_total = *Expression::compile(QStringLiteral("billmoney * amount"));
    }
    // Columns count from 1. indexOf() gives -1 for an unknown name, so the sum becomes 0, meaning
    // no such column. Only the asked name is lowered, so the entries of m_columns must be lower
    // case themselves.
    int columnNumber(const QString& name) const override { return int(m_columns.indexOf(name.toLower())) + 1; }
    int columnCount() const override { return int(m_columns.size()); }
    int rowCount() const override { return int(m_rows.size()); }
    // Turns the 1-based row and column into list indexes. Nothing is checked here, so callers must
    // stay within 1..rowCount() and 1..columnCount().
    Value item(int row, int column) const override { return m_rows.at(row - 1).at(column - 1); }
    bool hasComputed(const QString& name) const override { return name.compare(u"c_total", Qt::CaseInsensitive) == 0; }
    // The name is ignored because hasComputed() admits a single one. The product is evaluated
    // against this same context for the asked row: row 2 gives 7.25 * 1 = 7.25.
    Value computed(const QString&, int row) const override { return m_total.evaluate(*this, row); }
    // Fixed at 3 whatever row is being evaluated, so getrow() = currentrow() holds for row 3
    // alone.
    int currentRow() const override { return 3; }
    int page() const override { return 2; }
    int pageCount() const override { return 5; }
    // Knows one path and answers "!" to the rest, the same answer a layout gives further down for
    // an object it does not have.
    QString describe(const QString& path) const override
    {
        return path == u"t_1.x" ? QStringLiteral("120") : QStringLiteral("!");
    }

private:
    QStringList m_columns = {QStringLiteral("billno"), QStringLiteral("billmoney"), QStringLiteral("amount"),
                             QStringLiteral("rem"), QStringLiteral("senddate")};
    QList<QList<Value>> m_rows;
    Expression m_total = *Expression::compile(QStringLiteral("0"));
};

// Null gets a marker of its own, so that the expected column can tell it from a text.
QString shown(const Value& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

} // namespace

// Qt Test runs a slot ending in _data first to fill the table, then the slot of the same name once
// per table row; QFETCH reads the cells by column name, so names and types must agree between the
// two.
class TestExpression : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void evaluates_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integers") << "1 + 2 * 3" << 1 << "7";
        QTest::newRow("parentheses") << "(1 + 2) * 3" << 1 << "9";
        QTest::newRow("division is exact") << "7 / 2" << 1 << "3.5";
        QTest::newRow("power") << "2 ^ 3" << 1 << "8";
        // Power binds tighter than the sign: -(2 ^ 2) is -4, where (-2) ^ 2 would be 4.
        QTest::newRow("minus before power") << "-2 ^ 2" << 1 << "-4";
        // The exponent may carry its own sign, but the sign does not reach past it: (2 ^ -1) * 4 =
        // 0.5 * 4 = 2.0, with the one decimal place of 0.5 kept.
        QTest::newRow("negative exponent") << "2 ^ -1 * 4" << 1 << "2.0";
        // Grouped from the right, 2 ^ 9 = 512; from the left it would be 8 ^ 2 = 64.
        QTest::newRow("power is right-associative") << "2 ^ 3 ^ 2" << 1 << "512";
        // Subtraction groups from the left: 7 - 2 = 5, not 10 - 1 = 9.
        QTest::newRow("subtraction chain") << "10 - 3 - 2" << 1 << "5";
        // Decimal arithmetic gives exactly 0.3, without the rounding tail of binary floating
        // point.
        QTest::newRow("decimal literal") << "0.1 + 0.2" << 1 << "0.3";
        QTest::newRow("text and number") << "'第' + page() + ' 页'" << 1 << "第2 页";
        QTest::newRow("column times column") << "billmoney * amount" << 1 << "25.00";
        QTest::newRow("names without regard to case") << "BillMoney + AMOUNT" << 2 << "8.25";
        QTest::newRow("#n") << "#2" << 1 << "12.50";
        // rem is null in row 1, and null in an operand makes the sum null without raising an
        // error.
        QTest::newRow("null propagates") << "billmoney + rem" << 1 << "<null>";
        QTest::newRow("unary minus of null") << "-rem" << 1 << "<null>";
        QTest::newRow("text equal") << "billno = 'B001'" << 1 << "true";
        QTest::newRow("text case-sensitive") << "billno = 'b001'" << 1 << "false";
        QTest::newRow("not equal") << "billno <> 'B001'" << 1 << "false";
        QTest::newRow("less or equal") << "amount <= 2" << 1 << "true";
        QTest::newRow("like prefix") << "billno LIKE 'B%'" << 1 << "true";
        QTest::newRow("like is case-sensitive") << "billno like 'b%'" << 1 << "false";
        QTest::newRow("like one character") << "billno LIKE 'B0_1'" << 1 << "true";
        QTest::newRow("like takes regex characters plainly") << "'a.c' LIKE 'a.c'" << 1 << "true";
        QTest::newRow("like dot is no wildcard") << "'abc' LIKE 'a.c'" << 1 << "false";
        QTest::newRow("like percent in the middle") << "'2017-12-09' LIKE '2017%09'" << 1 << "true";
        QTest::newRow("like needs the whole text") << "'abcx' LIKE '%c'" << 1 << "false";
        // Stopping at the first X leaves "bXc", too long for the single "_". The match succeeds
        // only if "%" is then stretched to the second X, which leaves "c".
        QTest::newRow("like backtracks") << "'aXbXc' LIKE '%X_'" << 1 << "true";
        QTest::newRow("like empty pattern") << "'' LIKE '%'" << 1 << "true";
        QTest::newRow("not like") << "billno NOT LIKE '%2'" << 1 << "true";
        // Even a pattern that accepts every text gives null for a null operand, not true.
        QTest::newRow("like of null") << "rem LIKE '%'" << 1 << "<null>";
        QTest::newRow("in") << "amount IN (1, 2, 3)" << 1 << "true";
        QTest::newRow("not in") << "amount NOT IN (1, 3)" << 1 << "true";
        QTest::newRow("not in, member") << "amount NOT IN (2, 3)" << 1 << "false";
        QTest::newRow("in of null") << "rem IN ('a', 'b')" << 1 << "<null>";
        QTest::newRow("and") << "amount > 1 AND billmoney < 20" << 1 << "true";
        QTest::newRow("not") << "NOT (amount > 1)" << 1 << "false";
        // Logic has three values: rem = 'x' is null here, but a true side decides OR by itself,
        // just as a false side decides AND in the next row.
        QTest::newRow("null or true") << "rem = 'x' OR amount = 2" << 1 << "true";
        QTest::newRow("null and false") << "rem = 'x' AND amount = 9" << 1 << "false";
        QTest::newRow("not null") << "NOT rem = 'x'" << 1 << "<null>";
        QTest::newRow("if") << "if(amount > 1, 'many', 'one')" << 1 << "many";
        // A null condition counts as not true, so the third argument is taken.
        QTest::newRow("if with null condition") << "if(rem = 'x', 1, 2)" << 1 << "2";
        // The body requires an empty error, so evaluating the untaken 1 / 0 would fail this row
        // even though the value is right.
        QTest::newRow("if only evaluates its branch") << "if(amount > 0, 1, 1 / 0)" << 1 << "1";
        // One WHEN may list several values; amount is 2 and matches the first of "2, 3".
        QTest::newRow("case") << "case(amount when 1 then 'a' when 2, 3 then 'b' else 'c')" << 1 << "b";
        QTest::newRow("case else") << "CASE(amount WHEN 9 THEN 'a' ELSE 'z')" << 1 << "z";
        QTest::newRow("case without match") << "case(amount when 9 then 'a')" << 1 << "<null>";
        QTest::newRow("isnull") << "isnull(rem)" << 1 << "true";
        // The unquoted date is one literal. Read as subtraction it would be 2017 - 12 - 1 = 2004.
        QTest::newRow("date literal") << "senddate >= 2017-12-01" << 1 << "true";
        QTest::newRow("date literal, earlier row") << "senddate >= 2017-12-01" << 2 << "false";
        QTest::newRow("datetime as text") << "senddate >= '2017-12-01 00:00:00'" << 1 << "true";
        QTest::newRow("datetime literal") << "senddate = 2017-12-09 08:30:00" << 1 << "true";
        // There is no month 13, so the text falls back to arithmetic: 2017 - 13 - 1 = 2003.
        QTest::newRow("not a date is subtraction") << "2017-13-01" << 1 << "2003";
        // After "*" the digits are plain numbers although 2000-10-05 is a valid date: 1 * 2000 -
        // 10 - 5 = 1985.
        QTest::newRow("arithmetic after an operator") << "1 * 2000-10-05" << 1 << "1985";
        // A number added to a date counts days: December 30 plus 3 is January 2, which is later
        // than January 1.
        QTest::newRow("date plus days") << "2017-12-30 + 3 > 2018-01-01" << 1 << "true";
        QTest::newRow("sum for all") << "sum(billmoney for all)" << 1 << "20.00";
        // The difference is taken row by row and then summed: 20.00 - 7 = 13.00.
        QTest::newRow("sum of a difference") << "sum(billmoney - amount for all)" << 1 << "13.00";
        QTest::newRow("sum without for") << "Sum(billmoney * amount)" << 1 << "33.25";
        // Only row 2 carries this text, so its amount 1 is the sum. The null rem of row 1 makes
        // the condition null, which selects the 0.
        QTest::newRow("conditional sum") << "Sum(IF(Rem='积分兑换',amount,0) for all)" << 1 << "1";
        QTest::newRow("count leaves nulls out") << "count(rem for all)" << 1 << "2";
        QTest::newRow("max") << "max(amount for all)" << 1 << "4";
        QTest::newRow("min of one argument") << "min(billmoney)" << 1 << "0.25";
        // 7 over 3 rows never ends, so the expected text spells out every digit the division
        // keeps; a change of precision shows up here.
        QTest::newRow("avg") << "avg(amount for all)" << 1 << "2.333333333333333333333333333";
        // The number of arguments decides: one makes max an aggregate over rows, two make it the
        // larger of the two.
        QTest::newRow("max of two is the built-in") << "max(1, 5)" << 1 << "5";
        QTest::newRow("computed field") << "c_total * 2" << 2 << "14.50";
        QTest::newRow("computed over computed") << "sum(c_total for all)" << 1 << "33.25";
        QTest::newRow("getrow") << "getrow()" << 2 << "2";
        // Evaluated at row 3, where getrow() equals the fixed currentrow(). The first colour is
        // 255 + 126 * 256 + 0 * 65536 = 32511, red being the lowest byte.
        QTest::newRow("currentrow") << "if (getrow()=currentrow(),rgb(255,126,0),rgb(255,255,255))" << 3 << "32511";
        QTest::newRow("page count") << "'共 ' + pageCount() + ' 页 第 ' + page() + ' 页'" << 1 << "共 5 页 第 2 页";
        // C++ reduces the doubled backslash to one, and the expression keeps that one as it is,
        // since its own escape sign is "~".
        QTest::newRow("bitmap") << "bitmap ('Image\\find.jpg')" << 1 << "Image\\find.jpg";
        QTest::newRow("describe") << "describe('t_1.x')" << 1 << "120";
        QTest::newRow("built-in text functions") << "upper(left(billno, 1)) + string(len(trim(' ab ')))" << 1 << "B2";
        QTest::newRow("built-in mod") << "mod(7, 3)" << 1 << "1";
        QTest::newRow("escaped quote") << "'it~'s'" << 1 << "it's";
        QTest::newRow("double-quoted text") << "\"a\" + 'b'" << 1 << "ab";
        QTest::newRow("true") << "TRUE and not false" << 1 << "true";
        // Each billno has four characters, so the largest length is 4; the blanks around the call
        // and before the last parenthesis must not matter.
        QTest::newRow("leading blank") << " max(Len(trim(string(#1))) )" << 1 << "4";
        QTest::newRow("today") << "today()" << 1 << "2017-12-09";
    }
    void evaluates()
    {
        QFETCH(QString, expr);
        QFETCH(int, row);
        QFETCH(QString, expected);
        // Never passed on: constructing it puts it in force, and it has to stay alive during
        // evaluate() so that today() gives 2017-12-09 instead of the machine's date.
        rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(10, 0)));
        QString compileError;
        const std::optional<Expression> e = Expression::compile(expr, &compileError);
        QVERIFY2(e, qPrintable(compileError));
        QString error;
        const Value v = e->evaluate(Rows(), row, &error);
        // Checked before the value, because a failure also gives null and would otherwise pass for
        // an expected "<null>".
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shown(v), expected);
    }

    // Each reason is only the beginning of the message. Positions count characters from 1, and an
    // unexpected end is reported one past the last character: "1 +" has three, so position 4.
    void refusesWhatDoesNotParse_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << ""
                               << "position 1: expected a value";
        QTest::newRow("dangling operator") << "1 +"
                                           << "position 4: expected a value";
        QTest::newRow("unclosed parenthesis") << "(1"
                                              << "position 3: expected ')'";
        // Points at the opening quote rather than at the end of the text, where the missing quote
        // was noticed.
        QTest::newRow("unclosed text") << "'abc"
                                       << "position 1: the text begun here has no closing '";
        QTest::newRow("two values") << "1 2"
                                    << "position 3: expected an operator or the end";
        // A wrong number of arguments is reported at the function's name, not at the closing
        // parenthesis.
        QTest::newRow("if needs three") << "if(1, 2)"
                                        << "position 1: if() takes 3 arguments, not 2";
        QTest::newRow("built-in arity") << "len()"
                                        << "position 1: len() takes 1 arguments, not 0";
        QTest::newRow("for what") << "sum(x for some)"
                                  << "position 11: expected ALL, GROUP or PAGE after FOR";
        QTest::newRow("for group without level") << "sum(x for group)"
                                                 << "position 16: expected a group level";
        QTest::newRow("for all outside aggregate") << "len(x for all)"
                                                   << "position 1: FOR belongs";
        QTest::newRow("column number missing") << "# + 1"
                                               << "position 1: expected a column number";
        QTest::newRow("keyword as value") << "and"
                                          << "position 1: expected a value";
        QTest::newRow("case without when") << "case(1 else 2)"
                                           << "position 8: expected WHEN";
        QTest::newRow("unknown character") << "1 @ 2"
                                           << "position 3: unexpected '@'";
    }
    void refusesWhatDoesNotParse()
    {
        QFETCH(QString, expr);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!Expression::compile(expr, &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }

    // Where a text does not parse, for the user's words: line and column
    // in the text (lines counted by LF), and what was expected there.
    void whereItDoesNotParse_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unclosed parenthesis") << "(1" << 1 << 3 << "')'";
        QTest::newRow("on the second line") << "amount *\n  (price +" << 2 << 11 << "a value";
        QTest::newRow("unclosed text") << "1 +\n 'abc" << 2 << 2 << "the closing ' of the text begun here";
        // The message for this text names the unexpected "@"; the expected field says instead what
        // could have stood there.
        QTest::newRow("unknown character") << "1 @ 2" << 1 << 3 << "an operator or the end";
        QTest::newRow("arity") << "x + if(1, 2)" << 1 << 5 << "3 arguments of if()";
        QTest::newRow("column number") << "# + 1" << 1 << 1 << "a column number after '#'";
    }
    void whereItDoesNotParse()
    {
        QFETCH(QString, expr);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, expected);
        QString error;
        rt::SyntaxError where;
        QVERIFY(!Expression::compile(expr, &error, &where));
        QCOMPARE(where.line, line);
        QCOMPARE(where.column, column);
        QCOMPARE(where.expected, expected);
        // The engine's own text is as before.
        QString alone;
        Expression::compile(expr, &alone);
        QCOMPARE(error, alone);
    }

    // The rows bracket the limit without fixing it: a chain of 900 must compile and one of 5000
    // must not, so the bound may move between them.
    void nestingIsBounded_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("compiles");
        QTest::addColumn<QString>("value");
        // Pieces must be Latin-1, also when one result is fed back in as a piece. That happens in
        // the last row: each group is 100 * 2 + 1 = 201, and 20 groups plus 1 give 4021.
        auto times = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
        QTest::newRow("parentheses in bounds") << times("(", 150) + "1" + times(")", 150) << true << "1";
        QTest::newRow("chain in bounds") << times("amount+", 900) + "1" << true << "1801";
        // An even number of signs cancels out, leaving 1.
        QTest::newRow("signs in bounds") << times("-", 150) + "1" << true << "1";
        QTest::newRow("parentheses beyond") << times("(", 5000) + "1" + times(")", 5000) << false << "";
        QTest::newRow("chain beyond") << times("amount+", 5000) + "1" << false << "";
        QTest::newRow("signs beyond") << times("-", 5000) + "1" << false << "";
        // A plus sign changes no value but still counts towards the depth.
        QTest::newRow("plus signs beyond") << times("+", 5000) + "1" << false << "";
        QTest::newRow("not beyond") << times("not ", 5000) + "true" << false << "";
        QTest::newRow("powers beyond") << times("1^", 5000) + "1" << false << "";
        QTest::newRow("nested if beyond") << times("if(amount,", 5000) + "1" + times(",amount)", 5000) << false << "";
        // Each operand shallow, but a chain of them inside a chain.
        QTest::newRow("chains of chains")
            << times("(" + times("amount+", 100).toLatin1() + "1)+", 20) + "1" << true << "4021";
    }
    void nestingIsBounded()
    {
        QFETCH(QString, expr);
        QFETCH(bool, compiles);
        QFETCH(QString, value);
        QString error;
        const std::optional<Expression> e = Expression::compile(expr, &error);
        QCOMPARE(bool(e), compiles);
        if (!e) {
            // The refusal must come from the depth limit; any other message would mean the long
            // text was rejected for a different reason.
            QVERIFY2(error.contains(QStringLiteral("nested too deeply")), qPrintable(error));
            return;
        }
        QString why;
        QCOMPARE(e->evaluate(Rows(), 1, &why).toString(), value);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Cuts one long, valid text at every length. Either outcome is accepted for a cut, but a
    // refusal has to name a position. A cut can compile: "i" is simply a name, and names are not
    // looked up until evaluation.
    void everyTruncationCompilesOrFails()
    {
        const QString text = QStringLiteral(
            "if(not (billno like 'B%') and amount in (1, 2), case(amount when 1 then 'a~'' else \"b\") + string(#2), "
            "sum(billmoney * amount for all) - max(amount for group 1) ^ -2 >= 2017-12-01 08:30:00)");
        QVERIFY(Expression::compile(text));
        for (qsizetype n = 0; n < text.size(); ++n) {
            QString error;
            if (!Expression::compile(text.left(n), &error))
                QVERIFY(error.startsWith(QStringLiteral("position ")));
        }
    }

    // These texts all compile. Names, column numbers, functions and scopes are resolved only when
    // evaluated, so that is where the failure appears.
    void failuresGiveNullAndReason_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown name") << "nosuch + 1"
                                      << "unknown name 'nosuch'";
        QTest::newRow("column beyond") << "#9"
                                       << "no column #9";
        QTest::newRow("unknown function") << "f_nosuch(1)"
                                          << "unknown function 'f_nosuch'";
        QTest::newRow("division by zero") << "amount / 0"
                                          << "";
        // Rows does not override aggregateRows(), so the base class answers, and a scope it cannot
        // supply is an error instead of a sum over all rows.
        QTest::newRow("group aggregate without groups") << "sum(amount for group 1)"
                                                        << "FOR GROUP 1 needs";
        QTest::newRow("page aggregate without pages") << "count(amount for page)"
                                                      << "FOR PAGE needs";
    }
    void failuresGiveNullAndReason()
    {
        QFETCH(QString, expr);
        QFETCH(QString, reason);
        const std::optional<Expression> e = Expression::compile(expr);
        QVERIFY(e);
        QString error;
        QVERIFY(e->evaluate(Rows(), 1, &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }

    void scopedAggregatesCoverTheRowsTheContextGives_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        // The context: rows 2 and 3 form the group of row 3; the page shows rows 1 and 2.
        QTest::newRow("group with all") << "sum(amount for group 1) * 10 + sum(amount for all)" << 3 << "57";
        // Row 1 is a group of its own: 2 * 10 + 7 = 27. Row 3 shares its group with row 2: 5 * 10
        // + 7 = 57. The factor keeps the two sums apart in the result, so mixing up the scopes
        // would show.
        QTest::newRow("group of row 1") << "sum(amount for group 1) * 10 + sum(amount for all)" << 1 << "27";
        // Row 3 is not on the page, yet the count is still taken over the page's two rows.
        QTest::newRow("count page") << "count(billno for page)" << 3 << "2";
        QTest::newRow("sum page") << "sum(billmoney * amount for page)" << 1 << "32.25";
        QTest::newRow("max page") << "max(billno for page)" << 1 << "B002";
        QTest::newRow("avg group") << "avg(amount for group 1)" << 2 << "2.5";
        QTest::newRow("min group") << "min(billmoney for group 1)" << 2 << "0.25";
    }
    void scopedAggregatesCoverTheRowsTheContextGives()
    {
        class Scoped : public Rows {
            // Returning true means that first and last hold a range, counted from 1 and including
            // both ends: 2 and 3 for the group of row 3.
            bool aggregateRows(rt::AggregateScope scope, int level, int row, int* first, int* last) const override
            {
                if (scope == rt::AggregateScope::Page) {
                    *first = 1;
                    *last = 2;
                    return true;
                }
                // Other scopes and deeper group levels are left to the base class, so this context
                // vouches only for what it knows.
                if (scope != rt::AggregateScope::Group || level != 1)
                    return Rows::aggregateRows(scope, level, row, first, last);
                *first = row == 1 ? 1 : 2;
                *last = row == 1 ? 1 : 3;
                return true;
            }
        };
        QFETCH(QString, expr);
        QFETCH(int, row);
        QFETCH(QString, expected);
        const std::optional<Expression> e = Expression::compile(expr);
        QVERIFY(e);
        QString error;
        QCOMPARE(e->evaluate(Scoped(), row, &error).toString(), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void groupLevelWithoutContextSupportFails()
    {
        // Level 2 is not answered by the context: a failure, not a sum over all rows.
        const std::optional<Expression> e = Expression::compile(QStringLiteral("sum(amount for group 2)"));
        QVERIFY(e);
        QString error;
        QVERIFY(e->evaluate(Rows(), 1, &error).isNull());
        QVERIFY2(error.startsWith(QStringLiteral("FOR GROUP 2 needs")), qPrintable(error));
    }

    void globalFunctionsThroughTheHook()
    {
        // Static because the resolver hands out its address, and because a lambda without captures
        // can still refer to it. value(0) gives a default Value when there are no arguments, where
        // an index would be out of range.
        static const rt::GlobalFunction chnmoney = [](const QList<Value>& a) {
            return Value(QStringLiteral("CN:") + a.value(0).toString());
        };
        // The resolver is given the name in lower case, so F_ChnMoney in the text is found as
        // f_chnmoney.
        rt::setGlobalFunctionResolver([](const QString& lower) -> const rt::GlobalFunction* {
            return lower == u"f_chnmoney" ? &chnmoney : nullptr;
        });
        // Compiled before anything answers to the name: found when evaluated.
        const std::optional<Expression> e = Expression::compile(QStringLiteral("F_ChnMoney(sum(billmoney for all))"));
        QVERIFY(e);
        QString error;
        QCOMPARE(e->evaluate(Rows(), 1, &error).toString(), QStringLiteral("CN:20.00"));
        QVERIFY(error.isEmpty());
        // The same compiled expression must now fail, which shows that the function is looked up
        // at each evaluation and not remembered. It also leaves no resolver behind for later
        // tests.
        rt::setGlobalFunctionResolver(nullptr);
        QVERIFY(e->evaluate(Rows(), 1, &error).isNull());
        QCOMPARE(error, QStringLiteral("unknown function 'f_chnmoney'"));
    }

    void layoutRefusesExpressionsThatDoNotCompile()
    {
        std::optional<rt::Layout> l = rt::Layout::parse(
            QStringLiteral("release 1;\nrizazarori(processing=0)\ntable(column=(type=decimal(2) name=billmoney))\n"
                           "compute(name=c_1 band=summary expression=\"sum(billmoney for all)\")\n"));
        QVERIFY(l);
        QVERIFY(
            l->modify(QStringLiteral("c_1.expression=\"sum(billmoney for\"")).startsWith(QStringLiteral("Column 1: ")));
        // A refused change must leave the earlier expression in place.
        QCOMPARE(l->describe(QStringLiteral("c_1.expression")), QStringLiteral("sum(billmoney for all)"));
        // What follows "~t" in a property value is an expression as well; this one lacks its
        // closing parenthesis, so modify() must return a message.
        QVERIFY(!l->modify(QStringLiteral("c_1.color='0~tif(billmoney > 0, 255'")).isEmpty());
        // Two assignments in one call, both valid; an empty result means success.
        QCOMPARE(l->modify(QStringLiteral(
                     "c_1.expression=\"max(billmoney for all) * 2\" c_1.color='0~tif(billmoney > 0, 255, 0)'")),
                 QString());
        QVERIFY(!l->modify(QStringLiteral("create compute(name=c_2 expression='1 +')")).isEmpty());
        // The refused create must not leave a half-made object behind, so describe() answers "!".
        QCOMPARE(l->describe(QStringLiteral("c_2.type")), QStringLiteral("!"));
    }
};

// Runs the tests without creating an application object. The .moc include below is needed because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_APPLESS_MAIN(TestExpression)
#include "test_expression.moc"
