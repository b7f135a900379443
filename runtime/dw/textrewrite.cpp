/*
 * Moves objects to the foreground band by plain search and replace on the layout's text, without
 * parsing it; text without a match comes back unchanged.
 */
#include "runtime/dw/textrewrite.h"

namespace rt {

QString moveForeTaggedToForeground(const QString& syntax)
{
    static const QString mark = QStringLiteral("tag=\"fore\"");
    QString text = syntax;
    // Each pass cuts one mark and inserts none, so the loop ends.
    for (qsizetype p = text.indexOf(mark); p >= 0; p = text.indexOf(mark)) {
        QString right = text.mid(p + mark.size() + 5);
        const qsizetype blank = right.indexOf(u' ');
        if (blank >= 0)
            right.remove(0, blank + 1);
        text = text.left(p) + QStringLiteral(" band=foreground ") + right;
    }
    return text;
}

QString moveHeaderObjectToForeground(const QString& syntax, const QString& name)
{
    const QString from = name + QStringLiteral(" visible=\"1\" band=header");
    const qsizetype p = syntax.indexOf(from);
    if (p < 0)
        return syntax;
    QString text = syntax;
    text.replace(p, from.size(), name + QStringLiteral(" visible=\"1\" band=foreground "));
    return text;
}

} // namespace rt
