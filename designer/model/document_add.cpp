// Adding objects, columns and group levels to the document.

#include "designer/model/add_object.h"
#include "designer/model/document.h"

namespace designer {

void Document::setExpressionChecker(rt::Layout::ExpressionChecker c)
{
    m_checker = std::move(c);
    m_layout.setExpressionChecker(m_checker);
}

QString Document::addObject(const QString& kind, QPoint point, const std::function<int()>& random)
{
    if (!isPlainKind(kind))
        return QString();
    QString column;
    if (kind == u"avg" || kind == u"sum" || kind == u"count") {
        // The total's column comes from the current selection, so this has to happen before
        // select(name) replaces it.
        column = totalsColumn(m_layout, m_selection);
        if (column.isEmpty())
            return QString();
    }
    const QString name = freeName(m_layout, nameWord(kind), random);
    const BandPlace place = placeAt(m_bands, point.y());
    const QString statement = createStatement(kind, name, point.x(), place.y, place.band, column);
    // The object is known to the undo record by name alone, which is why followRename must be told
    // of a later rename.
    if (!applyUndoable(Step::modify(statement), NewObjectTitle + name, undoLabel(kind) + name,
                       Step::modify(QStringLiteral("destroy ") + name)))
        return QString();
    select(name);
    return name;
}

QStringList Document::addColumns(const QList<ColumnChoice>& columns, QPoint point, const std::function<int()>& random)
{
    const BandPlace place = placeAt(m_bands, point.y());
    QString command;
    QStringList names;
    int x = point.x();
    for (const ColumnChoice& c : columns) {
        // The names chosen so far are passed along, since the layout does not hold these columns
        // until the command below runs.
        const QString name = freeColumnName(m_layout, c.name, random, names);
        // Advanced before use: from a point at x 100 the columns stand at 400, 700 and so on.
        x += 300;
        command += columnStatement(c.id, name, x, place.y, place.band);
        names << name;
    }
    // An empty choice clears the selection, whereas a refused command below leaves it alone.
    if (names.isEmpty()) {
        clearSelection();
        return names;
    }
    if (!apply(Step::modify(command), NewObjectTitle))
        return QStringList();
    for (const QString& n : names)
        pushUndo(ColumnLabel + n, Step::modify(QStringLiteral("destroy ") + n));
    setSelection(names);
    return names;
}

bool Document::addCompleted(const QString& statement, const QString& change, const QString& name,
                            const QString& finalName, const QString& label)
{
    // Both parts form one command, so a refused change leaves no half-made object. The refusal
    // title bears the first name; undo and selection need finalName, the name the object has once
    // the change has run.
    if (!applyUndoable(Step::modify(statement + u' ' + change), NewObjectTitle + name, label + finalName,
                       Step::modify(QStringLiteral("destroy ") + finalName)))
        return false;
    select(finalName);
    return true;
}

bool Document::applyEdit(const std::function<QString(rt::Layout&)>& edit, const QString& title, const QString& command)
{
    // The edit works on a copy, so one that fails halfway is dropped with the copy and m_layout
    // stays as it was.
    rt::Layout work = m_layout;
    const QString why = edit(work);
    if (!why.isEmpty()) {
        refuse(title, command, why);
        return false;
    }
    m_layout = std::move(work);
    changed();
    return true;
}

// Touches only the selection and the record, not the layout. Reinsert entries keep the object as
// it was saved.
void Document::followRename(const QString& from, const QString& to)
{
    for (QString& n : m_selection)
        if (n.compare(from, Qt::CaseInsensitive) == 0)
            n = to;
    const QString destroy = QStringLiteral("destroy ") + from;
    for (UndoEntry& e : m_undo) {
        // The whole command is compared, so renaming t_1 does not affect "destroy t_10".
        if (e.inverse.kind == Step::Kind::Modify && e.inverse.command.compare(destroy, Qt::CaseInsensitive) == 0) {
            e.inverse.command = QStringLiteral("destroy ") + to;
            // This test minds case, unlike the one above: a label ending in another spelling keeps
            // its old text while its command is still updated.
            if (e.action.endsWith(from))
                e.action = e.action.left(e.action.size() - from.size()) + to;
        } else if (e.inverse.kind == Step::Kind::Position && e.inverse.object.compare(from, Qt::CaseInsensitive) == 0) {
            e.inverse.object = to;
        }
    }
}

int Document::addGroup(const QStringList& by)
{
    rt::Layout work = m_layout;
    QString why;
    // Level 0 means refused, with the reason in why; the changed copy is then discarded.
    const int level = work.addGroup(by, &why);
    if (level == 0) {
        refuse(titles::Default, QString(), why);
        return 0;
    }
    m_layout = std::move(work);
    changed();
    return level;
}

bool Document::removeGroup(int level)
{
    rt::Layout work = m_layout;
    const QString why = work.removeGroup(level);
    if (!why.isEmpty()) {
        refuse(titles::Default, QString(), why);
        return false;
    }
    // The objects that went with the level leave the selection.
    m_layout = std::move(work);
    // Runs after the new layout is in place, because the lookup must miss the removed objects.
    // Going backwards keeps the remaining indexes valid after removeAt.
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i)
        if (!m_layout.object(m_selection[i]))
            m_selection.removeAt(i);
    changed();
    return true;
}

} // namespace designer
