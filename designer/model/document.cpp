/*
 * Carries out changes to the layout and keeps the state that depends on it in step: band records,
 * revision, modified flag, selection and undo record. A step goes through apply, where the layout
 * accepts or refuses it; success ends in changed(), refusal in the handler. Cut, paste and delete
 * build modify commands and record inverse steps, which undo sends through apply again without
 * recording a redo. Saving works on a copy of the layout and compares it with the one last loaded
 * or saved.
 */
#include "designer/model/document.h"

#include "designer/model/geometry.h"
#include "designer/model/text_functions.h"
#include "runtime/dw/pagination.h"

#include <QRegularExpression>

namespace designer {

Step Step::modify(const QString& command)
{
    Step s;
    s.kind = Kind::Modify;
    s.command = command;
    return s;
}

Step Step::position(const QString& object, const QString& band, bool toFront)
{
    Step s;
    s.kind = Kind::Position;
    s.object = object;
    s.band = band;
    s.toFront = toFront;
    return s;
}

Step Step::reinsert(const rt::LayoutObject& object, int index)
{
    Step s;
    s.kind = Kind::Reinsert;
    s.saved = object;
    s.object = object.name();
    s.index = index;
    return s;
}

QString statementName(const QString& statement)
{
    // The name runs from after the first "name=" to the next space, closing bracket or the end:
    // "create text(name=t_1 x=5)" gives "t_1".
    const qsizetype p = statement.indexOf(QStringLiteral("name="));
    if (p < 0)
        return QString();
    qsizetype e = p + 5;
    while (e < statement.size() && statement[e] != u' ' && statement[e] != u')')
        ++e;
    return statement.mid(p + 5, e - p - 5);
}

bool Document::load(const QString& text, QString* error)
{
    rt::SyntaxError e;
    // Parsed into a local first, so that a text that fails leaves the present layout, selection
    // and flags as they were.
    std::optional<rt::Layout> l = rt::Layout::parse(text, &e);
    if (!l) {
        if (error)
            *error = e.message();
        return false;
    }
    m_layout = *l;
    // The assignment above replaced the whole layout, so the kept checker has to be given to the
    // new one.
    m_layout.setExpressionChecker(m_checker);
    m_loaded = *l;
    m_loadedText = text;
    m_loadedOk = true;
    m_modified = false;
    m_selection.clear();
    m_bands = bandList(m_layout);
    // Counted here and not through changed(), which would mark a freshly loaded layout as
    // modified.
    ++m_revision;
    return true;
}

// Must run after m_layout has its new content, since the band records are computed from it;
// placeAt and move would otherwise work with old positions.
void Document::changed()
{
    m_modified = true;
    ++m_revision;
    m_bands = bandList(m_layout);
}

void Document::refuse(const QString& title, const QString& command, const QString& error)
{
    if (!m_refusal)
        return;
    const QString text = f_get_err(command, error);
    m_refusal(title.isEmpty() ? titles::Default : title, text.isEmpty() ? error : text);
}

bool Document::apply(const Step& step, const QString& title)
{
    switch (step.kind) {
    case Step::Kind::Modify: {
        // A blank command succeeds without touching the revision or the modified flag.
        if (step.command.trimmed().isEmpty())
            return true;
        const QString err = m_layout.modify(step.command);
        if (!err.isEmpty()) {
            refuse(title, step.command, err);
            return false;
        }
        break;
    }
    case Step::Kind::Position:
        if (m_layout.setPosition(step.object, step.band, step.toFront) != 1) {
            refuse(title, QString(), QStringLiteral("no object '%1' in band '%2'").arg(step.object, step.band));
            return false;
        }
        break;
    case Step::Kind::Reinsert: {
        const QString err = m_layout.reinsert(step.saved, step.index);
        if (!err.isEmpty()) {
            refuse(title, QString(), err);
            return false;
        }
        break;
    }
    }
    changed();
    return true;
}

bool Document::applyUndoable(const Step& step, const QString& title, const QString& action, const Step& inverse)
{
    // The inverse is built by the caller before this call, because a destroyed object can no
    // longer be read from the layout afterwards.
    if (!apply(step, title))
        return false;
    pushUndo(action, inverse);
    return true;
}

void Document::setSelection(const QStringList& names)
{
    m_selection.clear();
    for (const QString& n : names)
        addToSelection(n);
}

void Document::select(const QString& name)
{
    m_selection.clear();
    addToSelection(name);
}

void Document::addToSelection(const QString& name)
{
    // Surfaces, names already selected and names the layout does not hold are passed over. The
    // name is stored in the layout's own spelling, whatever case the caller used.
    if (name.isEmpty() || isSurfaceName(name) || isSelected(name) || !m_layout.object(name))
        return;
    m_selection.append(m_layout.object(name)->name());
}

void Document::removeFromSelection(const QString& name)
{
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i)
        if (m_selection[i].compare(name, Qt::CaseInsensitive) == 0)
            m_selection.removeAt(i);
}

void Document::selectAll()
{
    m_selection.clear();
    for (const rt::LayoutObject& o : m_layout.objects())
        addToSelection(o.name());
}

bool Document::clipboardHasEntry() const
{
    for (const QString& e : m_clipboard)
        if (!e.isEmpty())
            return true;
    return false;
}

void Document::copy()
{
    // Copying with nothing selected therefore empties the clipboard.
    m_clipboard.clear();
    for (const QString& n : m_selection)
        if (const rt::LayoutObject* o = m_layout.object(n))
            m_clipboard.append(QStringLiteral("create ") + rt::objectStatement(*o));
}

void Document::cut()
{
    copy();
    // One step per object, each taken back by its own undo entry.
    const QStringList names = m_selection;
    for (const QString& n : names) {
        // Looked up afresh for each object, since the removals before it shift the positions. An
        // object whose removal is refused stays selected, and the loop goes on with the next.
        const int index = m_layout.objectPosition(n);
        if (index < 0)
            continue;
        const rt::LayoutObject saved = m_layout.objects().at(index);
        if (applyUndoable(Step::modify(QStringLiteral("destroy ") + saved.name()), titles::Cut,
                          actions::Cut + saved.name(), Step::reinsert(saved, index)))
            removeFromSelection(n);
    }
}

void Document::paste(const std::function<int()>& random)
{
    if (!clipboardHasEntry())
        return;
    QString command;
    QStringList names;
    // Taken by reference, so a new name is written back into the clipboard entry: t_1 may become
    // t_1_57, and the next paste then starts from t_1_57.
    for (QString& entry : m_clipboard) {
        if (entry.isEmpty())
            continue;
        const QString stored = statementName(entry);
        QString name = stored;
        // A column object may bear its own table column's name.
        static const QRegularExpression idPattern(QStringLiteral("\\bid=\"?(\\d+)"));
        // Without an id, or for another kind of object, this is 0, and then a name that matches
        // any table column counts as taken.
        const int id =
            entry.startsWith(QLatin1String("create column(")) ? idPattern.match(entry).captured(1).toInt() : 0;
        // The names list catches clashes within this paste, because the layout does not hold those
        // objects yet.
        auto taken = [&](const QString& n) {
            const int col = m_layout.columnNumber(n);
            return m_layout.object(n) != nullptr || (col != 0 && col != id) || names.contains(n, Qt::CaseInsensitive);
        };
        if (taken(name)) {
            // Suffixes pile up until the name is free, as in t_1_57_812.
            do
                name += u'_' + QString::number(random());
            while (taken(name));
            const qsizetype p = entry.indexOf(QStringLiteral("name="));
            entry = entry.left(p + 5) + name + entry.mid(p + 5 + stored.size());
        }
        names.append(name);
        command += entry + u' ';
    }
    // One command creates all the objects together, but the undo entries below are separate, so
    // each undo removes one object, the last pasted first.
    if (!apply(Step::modify(command), titles::Paste))
        return;
    for (const QString& n : names)
        pushUndo(actions::Paste + n, Step::modify(QStringLiteral("destroy ") + n));
    setSelection(names);
}

void Document::deleteSelection()
{
    QString command;
    QList<UndoEntry> entries;
    // This copy only serves to find the positions. With A at 2 and B at 3, A is saved with 2 and,
    // once A is gone, B also with 2; undo puts B back at 2, then A at 2, which moves B to 3.
    rt::Layout after = m_layout;
    QStringList names;
    for (const QString& n : m_selection) {
        const int index = after.objectPosition(n);
        if (index < 0)
            continue;
        const rt::LayoutObject saved = after.objects().at(index);
        command += QStringLiteral("destroy ") + saved.name() + u' ';
        // Entries as if removed one after the other, so that taking them
        // back newest first puts each where it stood.
        after.modify(QStringLiteral("destroy ") + saved.name());
        entries.append({actions::Delete + saved.name(), Step::reinsert(saved, index)});
        names.append(n);
    }
    if (command.isEmpty() || !apply(Step::modify(command), titles::Delete))
        return;
    m_undo.append(entries);
    for (const QString& n : names)
        removeFromSelection(n);
}

void Document::pushUndo(const QString& action, const Step& inverse) { m_undo.append({action, inverse}); }

bool Document::undo()
{
    if (m_undo.isEmpty())
        return false;
    const UndoEntry e = m_undo.takeLast();
    // The name follows the 8 characters of "destroy ". It leaves the selection first, so that the
    // selection does not name an object that is gone.
    if (e.inverse.kind == Step::Kind::Modify && e.inverse.command.startsWith(QLatin1String("destroy ")))
        removeFromSelection(e.inverse.command.mid(8).trimmed());
    apply(e.inverse, titles::Undo);
    // True means that an entry was taken, even if its inverse was refused.
    return true;
}

void Document::trimUndo()
{
    // 41 entries become 21. pushUndo does not trim, so the record can grow past the limit until
    // this is called.
    if (m_undo.size() > MaxUndo)
        m_undo.remove(0, MaxUndo / 2);
}

void Document::bringToFront(bool front)
{
    // Each object is a step of its own, not recorded for undo; a refusal does not stop the rest.
    for (const QString& n : m_selection)
        if (const rt::LayoutObject* o = m_layout.object(n))
            apply(Step::position(o->name(), o->band(), front));
}

bool Document::move(const QStringList& names, int dx, int dy, const QString& title)
{
    if (dx == 0 && dy == 0)
        return true;
    return apply(Step::modify(moveCommand(m_layout, m_bands, names, dx, dy)), title);
}

bool Document::setBandHeight(const QString& band, int height)
{
    // An unchanged height returns early, so that it does not mark the document as modified.
    if (int(rt::layoutBandHeight(m_layout, band)) == height)
        return true;
    return apply(Step::modify(bandHeightCommand(band, height)), titles::BandMove);
}

QString Document::textToSave() const
{
    // The objects are moved in a copy, so the layout being designed keeps them in the header.
    rt::Layout out = m_layout;
    for (const char* name : {"t_right", "l_left", "l_right"}) {
        const rt::LayoutObject* o = out.object(QString::fromLatin1(name));
        if (o && o->name() == QLatin1String(name) && o->attrs.value(u"visible") == u"1" && o->band() == u"header")
            out.setPosition(o->name(), QStringLiteral("foreground"), true);
    }
    // Returning the text as loaded keeps its exact wording, which syntax() would write anew.
    if (out == m_loaded)
        return m_loadedText;
    return out.syntax();
}

void Document::markSaved(const QString& storedText)
{
    // A text that does not parse leaves the old basis of comparison, yet the modified flag is
    // cleared either way. The layout being designed is not replaced.
    if (std::optional<rt::Layout> l = rt::Layout::parse(storedText)) {
        m_loaded = *l;
        m_loadedText = storedText;
    }
    m_modified = false;
}

} // namespace designer
