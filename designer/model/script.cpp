#include "designer/model/script.h"

namespace designer {

bool runScript(Document& d, const QString& script, QString* error)
{
    QString refused;
    const Document::Refusal keep = d.refusalHandler();
    d.setRefusalHandler(
        [&refused](const QString& title, const QString& text) { refused = title + QStringLiteral(": ") + text; });
    int counter = 0;
    const QStringList lines = script.split(u'\n');
    bool ok = true;
    for (int n = 0; n < lines.size() && ok; ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        refused.clear();
        const qsizetype blank = line.indexOf(u' ');
        const QString word = (blank < 0 ? line : line.left(blank)).toLower();
        const QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);
        QString why;
        if (word == u"select" || word == u"add") {
            if (word == u"select")
                d.clearSelection();
            for (const QString& a : args) {
                if (!d.layout().object(a))
                    why = QStringLiteral("no object '%1'").arg(a);
                d.addToSelection(a);
            }
        } else if (word == u"selectall") {
            d.selectAll();
        } else if (word == u"move" && args.size() == 2) {
            bool okx = false, oky = false;
            const int dx = args[0].toInt(&okx), dy = args[1].toInt(&oky);
            if (!okx || !oky)
                why = QStringLiteral("move needs two whole numbers");
            else
                d.move(d.selection(), dx, dy, titles::GroupMove);
        } else if (word == u"cut") {
            d.cut();
        } else if (word == u"copy") {
            d.copy();
        } else if (word == u"paste") {
            d.paste([&counter] { return ++counter; });
        } else if (word == u"delete") {
            d.deleteSelection();
        } else if (word == u"undo") {
            if (!d.undo())
                why = QStringLiteral("nothing to undo");
        } else if (word == u"front" || word == u"back") {
            d.bringToFront(word == u"front");
        } else if (word == u"band" && args.size() == 2) {
            bool okh = false;
            const int h = args[1].toInt(&okh);
            if (!okh || h < 0 || bandIndex(d.bands(), args[0]) < 0)
                why = QStringLiteral("band needs a band of the layout and a height");
            else
                d.setBandHeight(args[0], h);
        } else if (word == u"modify" && !rest.isEmpty()) {
            d.apply(Step::modify(rest));
        } else {
            why = QStringLiteral("unknown step '%1'").arg(line);
        }
        if (why.isEmpty())
            why = refused;
        if (!why.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            ok = false;
        }
    }
    d.setRefusalHandler(keep);
    return ok;
}

} // namespace designer
