/*
 * Turns each script line into calls on a Document, so that a run goes through the same selection,
 * move, placing and property operations as other callers of the model. runScript takes the lines
 * in order, splits off the command word and picks a branch by that word and often by the number of
 * arguments; runKey handles the key presses. A branch reports trouble in one of two ways: it sets
 * its own reason, or the document calls the refusal handler installed for the run. Both meet at
 * the end of the loop body, where the first non-empty reason stops the run. Steps applied before
 * the failing line stay applied.
 */
#include "designer/model/script.h"

#include "designer/model/add_object.h"
#include "designer/model/arrange.h"
#include "designer/model/properties.h"

#include <QHash>
#include <QSet>

namespace designer {

namespace {

// A key on the page: "Right", "Shift+Left", "Ctrl+Shift+Down", the
// modifiers held with it. What it does to the layout or the selection.
QString runKey(Document& d, const QString& combo)
{
    static const QHash<QString, int> codes{
        {QStringLiteral("shift"), keys::Shift}, {QStringLiteral("ctrl"), keys::Ctrl},
        {QStringLiteral("left"), keys::Left},   {QStringLiteral("up"), keys::Up},
        {QStringLiteral("right"), keys::Right}, {QStringLiteral("down"), keys::Down}};
    QSet<int> held;
    // The last part named becomes the pressed key, while every part goes into the held set.
    // "Ctrl+Shift+Down" gives key Down with Ctrl, Shift and Down held, so the arrow has to be
    // written last.
    int key = 0;
    for (const QString& part : combo.toLower().split(u'+')) {
        if (!codes.contains(part))
            return QStringLiteral("key needs arrows with Shift or Ctrl, not '%1'").arg(combo);
        key = codes.value(part);
        held.insert(key);
    }
    const KeyCommand c = keyCommand(key, [&held](int code) { return held.contains(code); });
    // The command is tried as a move, then a resize, then a row or column selection, and the first
    // match wins. A combination that matches none changes nothing and still returns the empty
    // string, which counts as success.
    if (const std::optional<KeyStep> m = moveStep(c)) {
        const std::optional<QString> command = keyMoveCommand(d.layout(), d.bands(), d.selection(), m->dx, m->dy);
        // No command means the move is not possible, so it is reported here and nothing is
        // applied.
        if (!command)
            return QStringLiteral("the move leaves the page");
        d.apply(Step::modify(*command), QStringLiteral("移动失败"));
    } else if (const std::optional<KeyStep> r = resizeStep(c)) {
        d.apply(Step::modify(resizeCommand(d.layout(), d.selection(), r->dx, r->dy)), QStringLiteral("移动失败"));
    } else if (const std::optional<QStringList> s = rowColumnSelection(d.layout(), d.bands(), d.selection(), c)) {
        d.setSelection(*s);
    }
    return QString();
}

} // namespace

bool runScript(Document& d, const QString& script, QString* error)
{
    QString refused;
    const Document::Refusal keep = d.refusalHandler();
    // The handler writes into the local string above by reference, which turns a refusal into text
    // the loop can test. It must not outlive this function.
    d.setRefusalHandler(
        [&refused](const QString& title, const QString& text) { refused = title + QStringLiteral(": ") + text; });
    // One counter serves paste, place and columns for the whole run, so the numbers go on from
    // line to line and the same script on the same document asks for the same numbers.
    int counter = 0;
    const QStringList lines = script.split(u'\n');
    bool ok = true;
    // The loop ends through ok and not through a return, so that the handler is put back below on
    // failure too.
    for (int n = 0; n < lines.size() && ok; ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        refused.clear();
        const qsizetype blank = line.indexOf(u' ');
        // Only the command word is lowered; names and values in the rest keep their case.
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
            // The argument count is part of the branch condition, so "move 5" falls through to the
            // unknown step at the end.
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
            // A height of 0 is accepted, a negative one is not.
            if (!okh || h < 0 || bandIndex(d.bands(), args[0]) < 0)
                why = QStringLiteral("band needs a band of the layout and a height");
            else
                d.setBandHeight(args[0], h);
        } else if (word == u"format" && args.size() >= 2) {
            // A formatting request as the menu sends it; the value is the rest ('Code 128').
            const QString value = rest.mid(rest.indexOf(u' ') + 1).trimmed();
            d.apply(Step::modify(formatCommand(d.layout(), d.selection(), args[0], value)), QStringLiteral("修改属性"));
        } else if (word == u"align" && args.size() == 1) {
            d.apply(Step::modify(alignCommand(d.layout(), d.bands(), d.selection(), args[0])),
                    QStringLiteral("多对齐方式"));
        } else if (word == u"key" && args.size() == 1) {
            why = runKey(d, args[0]);
        } else if (word == u"modify" && !rest.isEmpty()) {
            d.apply(Step::modify(rest));
        } else if ((word == u"place" || word == u"columns") && args.size() >= 4) {
            // place KIND BAND X Y …, columns BAND X Y NAME…
            const int k = word == u"place" ? 1 : 0;
            // k is the index of the band. "place text detail 10 20" has it at 1 and the numbers at
            // 2 and 3; "columns detail 10 20 id" has it at 0 and the numbers at 1 and 2.
            bool okx = false, oky = false;
            const int x = args[k + 1].toInt(&okx), y = args[k + 2].toInt(&oky);
            const int b = bandIndex(d.bands(), args[k]);
            if (!okx || !oky || b < 0) {
                why = QStringLiteral("%1 needs a band of the layout and two whole numbers").arg(word);
            } else {
                // The script's Y counts from the top of the band, the document wants a page
                // position: Y 20 in a band whose top is 200 becomes 220.
                const QPoint at(x, d.bands()[b].top + y);
                auto random = [&counter] { return ++counter; };
                if (word == u"columns") {
                    QList<Document::ColumnChoice> chosen;
                    for (const QString& c : args.mid(3)) {
                        if (d.layout().columnNumber(c) == 0)
                            why = QStringLiteral("no column '%1'").arg(c);
                        // The name is read back by number, so the choice carries the layout's own
                        // name for the column.
                        chosen.append({d.layout().columnName(d.layout().columnNumber(c)), d.layout().columnNumber(c)});
                    }
                    // One unknown column stops the whole row from being added. refused is tested
                    // after the call, so the document's own reason wins over the general one.
                    if (why.isEmpty() && d.addColumns(chosen, at - QPoint(300, 0), random).isEmpty()
                        && refused.isEmpty())
                        why = QStringLiteral("no column made");
                } else if (args[0] == u"compute" || args[0] == u"bitmap") {
                    // Fields 0 to 3 are kind, band, X and Y; the rest stays whole with its blanks,
                    // so "compute detail 10 20 price * qty" gives "price * qty".
                    const QString value = rest.section(u' ', 4).trimmed();
                    const QString name = freeName(d.layout(), args[0], random);
                    const BandPlace p = placeAt(d.bands(), at.y());
                    const QString path =
                        args[0] == u"compute" ? QStringLiteral("expression") : QStringLiteral("filename");
                    if (value.isEmpty())
                        why = QStringLiteral("%1 needs its %2").arg(args[0], path);
                    else
                        d.addCompleted(createStatement(args[0], name, at.x(), p.y, p.band),
                                       name + u'.' + path + u'=' + rt::writeLayoutValue(value, rt::Quote::Double), name,
                                       name, undoLabel(args[0]));
                } else if (!isPlainKind(args[0])) {
                    why = QStringLiteral("unknown kind '%1'").arg(args[0]);
                } else if (const QString name = d.addObject(args[0], at, random); name.isEmpty()) {
                    // An empty name means nothing was placed. The name from this condition stays
                    // in scope for the next branch, which sets the text on the new object.
                    if (refused.isEmpty())
                        why = QStringLiteral("nothing placed (a total needs one numeric column selected)");
                } else if (const QString words = rest.section(u' ', 4).trimmed(); !words.isEmpty()) {
                    // A text, a button or a group box shows the words given.
                    if (d.layout().describe(name + QStringLiteral(".text")) == u"!")
                        why = QStringLiteral("a %1 takes no text").arg(args[0]);
                    else
                        d.apply(Step::modify(name + QStringLiteral(".text=")
                                             + rt::writeLayoutValue(words, rt::Quote::Double)),
                                QStringLiteral("修改属性"));
                }
            }
        } else if (word == u"group" && args.size() >= 2 && args[0] == u"add") {
            d.addGroup(args.mid(1));
        } else if (word == u"group" && args.size() == 2 && args[0] == u"delete") {
            d.removeGroup(args[1].toInt());
        } else if (word == u"property" && args.size() >= 3) {
            const PropertySetup setup = propertySetup(d, args[0]);
            const QString path = args[1];
            const QString value = rest.section(u' ', 2).trimmed();
            QMap<QString, QString> columns;
            QMap<int, QString> rows;
            std::optional<QList<ColumnRow>> by, sort;
            // A form column is looked for first, then the group lists, then the grid rows, so a
            // path that is both a column and a row is set as a column.
            if (formColumns(setup.form).contains(path)) {
                columns.insert(path, value);
            } else if (path == u"by" || path == u"sort") {
                // Each word is NAME or NAME:ORDER. "price:D" gives false in the last field,
                // descending; "price" and "price:A" give true.
                QList<ColumnRow> list;
                for (const QString& w : value.split(u' ', Qt::SkipEmptyParts))
                    list.append({d.layout().columnNumber(w.section(u':', 0, 0)), w.section(u':', 0, 0),
                                 w.section(u':', 1) != u"D"});
                (path == u"by" ? by : sort) = list;
            } else {
                // Rows are matched by path without regard to case, and the key stored is the row's
                // index, which is what buildChange takes.
                for (int i = 0; i < setup.rows.size(); ++i)
                    if (setup.rows[i].path.compare(path, Qt::CaseInsensitive) == 0)
                        rows.insert(i, value);
                if (rows.isEmpty())
                    why = QStringLiteral("no property '%1' of %2").arg(path, args[0]);
            }
            // The result is not read here; a refusal counts through the handler's text.
            if (why.isEmpty())
                applyChange(d, setup, buildChange(setup, columns, rows, by, sort));
        } else {
            why = QStringLiteral("unknown step '%1'").arg(line);
        }
        // A reason found by the branch itself goes before the document's.
        if (why.isEmpty())
            why = refused;
        if (!why.isEmpty()) {
            // error may be null. Blank and comment lines count in the number, so it matches the
            // script as written.
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            ok = false;
        }
    }
    d.setRefusalHandler(keep);
    return ok;
}

} // namespace designer
