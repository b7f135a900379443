/*
 * Turns a parser's English expectation into the user's interface language by matching it against a
 * table of anchored patterns. The first match supplies a wording, which is translated as a
 * template and then filled with the parts the pattern captured. The line and column sentence is
 * built the same way around that result.
 */
#include "common/syntax_error_text.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/dw/layouttext.h"

#include <QRegularExpression>

namespace brix {

namespace {

// The parsers' expectations: a pattern of the English text and its wording,
// %1, %2 the pattern's parts (themselves words of the layout, as written).
struct Wording {
    // Literal brackets are escaped, since each unescaped pair is a capture and shifts the numbers
    // that the wording refers to.
    const char* pattern;
    // The numbers follow the pattern's captures, not the order in the sentence: "2 arguments of
    // mid()" captures 2 and mid, and gives "mid()的2个参数".
    const char* cn;
};

// Order matters, as the first match wins: the bare quoted pattern would also match "'=' after
// 'broken'", capturing everything between the outer quotes, so the "after" pattern stands before
// it.
const Wording kWordings[] = {
    {"^'(.+)' after '(.+)'$", "“%2”后的“%1”"},
    {"^'(.+)'$", "“%1”"},
    {"^the closing (.) of the text begun here$", "与此处开始的文字相配的结束引号%1"},
    {"^'\\)' closing the list begun here$", "与此处开始的列表相配的“)”"},
    {"^a value$", "一个值"},
    {"^a list item$", "列表项"},
    {"^an attribute name$", "属性名"},
    {"^a statement$", "一条语句"},
    {"^a release number$", "版本号"},
    {"^a layout statement$", "布局语句"},
    {"^at most (\\d+) columns \\(the limit of a layout\\)$", "至多%1列（布局的上限）"},
    {"^at most (\\d+) objects \\(the limit of a layout\\)$", "至多%1个对象（布局的上限）"},
    {"^a group level number$", "分组级别的编号"},
    {"^a group level not defined before$", "前面已定义的分组级别"},
    {"^an object name not used before \\('(.*)'\\)$", "前面未用过的对象名（“%1”）"},
    {"^a property assignment, create or destroy$", "属性赋值、create 或 destroy"},
    {"^an object kind after 'create'$", "“create”后的对象类型"},
    {"^an object name after 'destroy'$", "“destroy”后的对象名"},
    {"^a column name after 'destroy column'$", "“destroy column”后的列名"},
    {"^an operator or the end$", "运算符或表达式的结尾"},
    {"^a group level after FOR GROUP$", "FOR GROUP 后的分组级别"},
    {"^ALL, GROUP or PAGE after FOR$", "FOR 后的 ALL、GROUP 或 PAGE"},
    {"^(THEN|WHEN)$", "“%1”"},
    {"^a column number after '#'$", "“#”后的列号"},
    {"^fewer brackets within each other$", "较少层的括号"},
    {"^a smaller number$", "较小的数"},
    {"^(\\d+) arguments of (.+)\\(\\)$", "%2()的%1个参数"},
    {"^(\\d+) to (\\d+) arguments of (.+)\\(\\)$", "%3()的%1至%2个参数"},
    {"^sum, count, max, min or avg before FOR$", "FOR 前的 sum、count、max、min 或 avg"},
};

// A store's refusal may be worded before the language table is read (a
// tool, a print before the login): then in the table's own words.
QString lang(const QString& cn) { return gv_lang == QLatin1String("1") || gds_lang ? f_lang(cn) : cn; }

} // namespace

QString expectedText(const QString& expected)
{
    for (const Wording& w : kWordings) {
        const QRegularExpression re(QString::fromUtf8(w.pattern));
        const QRegularExpressionMatch m = re.match(expected);
        if (!m.hasMatch())
            continue;
        // Translated while the placeholders are still in it, so the lookup sees a fixed text; a
        // translation lacking a placeholder drops that part.
        QString out = lang(QString::fromUtf8(w.cn));
        // "%%1" with i = 1 becomes the literal "%1"; a pattern without captures skips the loop.
        for (int i = 1; i <= re.captureCount(); ++i)
            out.replace(QStringLiteral("%%1").arg(i), m.captured(i));
        return out;
    }
    return expected;
}

QString syntaxErrorText(const rt::SyntaxError& error, int lineOffset)
{
    // The expectation goes in last because it can quote the layout's own text: a "%1" or "%2" in
    // it is then no longer replaced by a position.
    return lang(QStringLiteral("第%1行第%2列：应为%3"))
        .replace(QStringLiteral("%1"), QString::number(error.line + lineOffset))
        .replace(QStringLiteral("%2"), QString::number(error.column))
        .replace(QStringLiteral("%3"), expectedText(error.expected));
}

} // namespace brix
