// Syntax errors in the user's words: every expectation the layout parser,
// the modify reader and the expression compiler give has a wording, and
// the text names the line and the column.
#include "common/syntax_error_text.h"

#include "client/globals.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"

#include <QRegularExpression>
#include <QtTest>

// Feeds broken texts to the layout parser and the expression compiler, takes the SyntaxError each
// fills in, and checks the sentence syntaxErrorText makes of it. One test pins the exact wording
// and position, the other runs a table of refusals through looser checks.
class TestSyntaxErrorText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { gv_lang = QStringLiteral("1"); }

    void layoutText()
    {
        rt::SyntaxError where;
        // In the second line “broken” takes columns 20 to 25, so the missing “=” is noticed at the
        // closing bracket, column 26.
        QVERIFY(!rt::Layout::parse(QStringLiteral("release 1;\nrizazarori(units=0 broken)"), &where));
        QCOMPARE(brix::syntaxErrorText(where), QStringLiteral("第2行第26列：应为“broken”后的“=”"));
        QCOMPARE(brix::syntaxErrorText(where, 1), QStringLiteral("第3行第26列：应为“broken”后的“=”"));
    }

    // Each refusal's expectation is worded: none is left in English.
    void everyExpectationWorded_data()
    {
        // True sends the text to the expression compiler, false to the layout parser.
        QTest::addColumn<bool>("expression");
        QTest::addColumn<QString>("text");
        auto layout = [](const char* tag, const QByteArray& text) { QTest::newRow(tag) << false << QString::fromUtf8(text); };
        auto expr = [](const char* tag, const QByteArray& text) { QTest::newRow(tag) << true << QString::fromUtf8(text); };
        layout("no statement", "release 1; 7");
        layout("release number", "release ;");
        layout("semicolon", "release 1 table()");
        layout("bracket after word", "release 1; table");
        layout("attribute name", "release 1; table(=1)");
        layout("equals", "release 1; table(qq)");
        layout("closing bracket", "release 1; table(qq=1");
        layout("a value", "release 1; table(qq=)");
        layout("closing quote", "release 1; table(qq=\"x)");
        layout("list closed", "release 1; table(qq=(1 2");
        layout("group level", "release 1; group(level=x)");
        layout("name used before",
               "release 1; text(name=qq band=detail x=\"0\") text(name=qq band=detail x=\"0\")");
        expr("value", "1 +");
        expr("operator", "1 2");
        expr("unknown character", "1 @ 2");
        expr("closing bracket", "(1");
        expr("closing quote", "'abc");
        expr("FOR what", "sum(x for some)");
        expr("FOR GROUP level", "sum(x for group)");
        expr("FOR outside", "len(x for all)");
        expr("arity", "if(1, 2)");
        expr("arity range", "mid()");
        expr("column number", "# + 1");
        expr("WHEN", "case(1 else 2)");
        // A 1 and forty nines make a number of 41 digits.
        expr("too large", "1" + QByteArray(40, '9'));
        expr("nested", QByteArray(400, '(') + "1");
    }
    void everyExpectationWorded()
    {
        QFETCH(bool, expression);
        QFETCH(QString, text);
        rt::SyntaxError where;
        const bool parsed = expression ? rt::Expression::compile(text, nullptr, &where).has_value()
                                       : rt::Layout::parse(text, &where).has_value();
        QVERIFY(!parsed);
        QVERIFY(where.line >= 1 && where.column >= 1);
        // An empty expectation has to be caught here, since the search for English words below
        // would find nothing in it and pass.
        QVERIFY(!where.expected.isEmpty());
        const QString shown = brix::syntaxErrorText(where);
        // Without the Unicode option \b counts only ASCII letters, digits and the underscore as
        // word characters, so an English word set directly between Chinese ones is still found.
        // Matching is by case and whole word, which lets quoted names such as qq or WHEN through.
        static const QRegularExpression english(QStringLiteral("\\b(expected|after|a|an|the|of|or|at|most|before)\\b"));
        QVERIFY2(!shown.contains(english), qPrintable(where.expected + QStringLiteral(" → ") + shown));
        QVERIFY2(shown.startsWith(QStringLiteral("第%1行第%2列：应为").arg(where.line).arg(where.column)),
                 qPrintable(shown));
    }
};

QTEST_MAIN(TestSyntaxErrorText)
#include "test_syntax_error_text.moc"
