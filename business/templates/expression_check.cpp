/*
 * Scans an expression's text once, without parsing it, and collects the names that stand before an
 * opening bracket and that neither the list of language words nor the built-in table knows. Quoted
 * text is skipped whole, so a word with a bracket inside a literal is not taken for a call.
 */
#include "business/templates/expression_check.h"

#include "runtime/core/builtins.h"

namespace bizcore {

namespace {

// Expects the name in lower case already, as the list compares exactly.
bool allowed(const QString& lower)
{
    static const QStringList language = {
        QStringLiteral("if"), QStringLiteral("case"), QStringLiteral("sum"), QStringLiteral("count"),
        QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("avg"), QStringLiteral("getrow"),
        QStringLiteral("currentrow"), QStringLiteral("page"), QStringLiteral("pagecount"), QStringLiteral("rgb"),
        // global functions that compute a text and touch nothing
        QStringLiteral("f_chnmoney"), QStringLiteral("f_bigdate"), QStringLiteral("f_lang"),
        QStringLiteral("f_sys_chineseamount")};
    return language.contains(lower) || rt::findBuiltin(lower) != nullptr;
}

bool nameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace

QStringList refusedFunctions(const QString& e)
{
    QStringList refused;
    const qsizetype n = e.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = e.at(i);
        if (c == u'\'' || c == u'"') {
            // a text literal, with ~ escapes
            for (++i; i < n && e.at(i) != c; ++i)
                if (e.at(i) == u'~')
                    ++i;
            // Steps over the closing quote; a literal left open runs to the end of the text and
            // ends the scan.
            ++i;
            continue;
        }
        if (!nameChar(c) || c.isDigit()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && nameChar(e.at(i)))
            ++i;
        // Blanks may part name and bracket. Only j moves past them, so the arguments are scanned
        // next, nested calls included.
        qsizetype j = i;
        while (j < n && e.at(j).isSpace())
            ++j;
        if (j < n && e.at(j) == u'(') {
            const QString name = e.mid(start, i - start).toLower();
            if (!allowed(name) && !refused.contains(name))
                refused << name;
        }
    }
    return refused;
}

} // namespace bizcore
