// Inputs the fuzz targets (fuzz/) found to crash the layout and expression
// parsers. Each must be refused with a reason or handled; none may bring
// the process down.

#include "runtime/dw/expression.h"
#include "runtime/dw/layout.h"

#include <QFile>
#include <QtTest>

using rt::Expression;
using rt::Value;

namespace {

class OneRow : public rt::ExpressionContext {
public:
    int columnNumber(const QString& name) const override { return name.compare(u"billmoney", Qt::CaseInsensitive) == 0; }
    int columnCount() const override { return 1; }
    int rowCount() const override { return 1; }
    Value item(int, int) const override { return Value(2); }
};

QString repeated(const char* piece, int n)
{
    return QString::fromLatin1(piece).repeated(n);
}

// Deep enough to exhaust an 8 MB stack in a release build when parsing,
// evaluating or destroying recurses once per level.
constexpr int depth = 30000;

} // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deepExpression_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // when it compiles
        QTest::newRow("nested parentheses") << repeated("(", depth) + u'1' + repeated(")", depth) << "1";
        QTest::newRow("run of unary minus") << repeated("-", depth) + u'1' << "1";
        QTest::newRow("run of not") << repeated("not ", depth) + u'1' << "true";
        QTest::newRow("long chain of +") << repeated("billmoney+", depth) + u'1' << QString::number(2 * depth + 1);
        QTest::newRow("nested if") << repeated("if(billmoney,", depth) + u'1' + repeated(",billmoney)", depth) << "1";
    }
    void deepExpression()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QString error;
        const std::optional<Expression> e = Expression::compile(text, &error);
        if (!e) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QString why;
        const Value v = e->evaluate(OneRow(), 1, &why);
        QCOMPARE(why, QString());
        QCOMPARE(v.toString(), value);
    }

    // Moving a date past the calendar's end gives null; the amount is
    // negated for '-' and must not overflow on the way (the smallest int64).
    void temporalOutOfRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("date minus huge negative decimal") << "today() - -99999999999999999999";
        QTest::newRow("datetime minus huge negative decimal") << "datetime(today()) - -99999999999999999999";
        QTest::newRow("datetime minus huge negative real") << "datetime(today()) - -1e300";
    }
    void temporalOutOfRange()
    {
        QFETCH(QString, text);
        QString error;
        const std::optional<Expression> e = Expression::compile(text, &error);
        QVERIFY2(e, qPrintable(error));
        QVERIFY(e->evaluate(OneRow(), 1).isNull());
    }

    // A modify that carries such an expression is checked by compiling it.
    void modifyWithDeepExpression()
    {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/runtime/dw/layouts/bill_list.dwo"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        std::optional<rt::Layout> layout = rt::Layout::parse(QString::fromUtf8(f.readAll()));
        QVERIFY(layout);
        const rt::Layout before = *layout;
        const QString answer = layout->modify(QStringLiteral("create compute(band=summary name=c_deep expression=\"")
                                              + repeated("(", depth) + u'1' + repeated(")", depth)
                                              + QStringLiteral("\" x=1 y=1 height=64 width=300)"));
        if (!answer.isEmpty())
            QVERIFY(*layout == before);
        else
            QVERIFY(layout->object(u"c_deep"));
    }
};

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
