/*
 * Edits a layout's groups: adding and removing levels, and changing a group's key columns or sort.
 * Bands are tied to their group by number alone, through names such as "header.2", so removing a
 * level also renames the bands of deeper objects. Arguments are checked before the layout changes,
 * and m_modified is set once a change has gone through. addGroup returns the new level, or 0 on
 * failure; the other edits return a message that is empty on success.
 */
#include "runtime/dw/layout.h"

#include <algorithm>

namespace rt {

namespace {

// The level of a group band name ("header.2" → 2); 0 for other bands.
int bandLevel(const QString& band, QString* head)
{
    // *head is written only when the whole name parses, and in lower case, so "Header.3" is
    // renumbered to "header.2".
    const qsizetype dot = band.indexOf(u'.');
    if (dot <= 0)
        return 0;
    const QString h = band.left(dot).toLower();
    if (h != u"header" && h != u"trailer")
        return 0;
    bool ok = false;
    const int level = band.mid(dot + 1).toInt(&ok);
    if (!ok)
        return 0;
    *head = h;
    return level;
}

} // namespace

int Layout::addGroup(const QStringList& by, QString* error)
{
    QString why;
    if (by.isEmpty())
        why = QStringLiteral("a group needs at least one column");
    // The first bad column gives the message; later ones are no longer looked up.
    for (const QString& c : by)
        if (why.isEmpty() && columnNumber(c) == 0)
            why = QStringLiteral("no column '%1'").arg(c);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    // Levels count from 1, which leaves 0 free as the failure result. With levels 1 and 2 present
    // the new group gets 3.
    int level = 0;
    for (const LayoutGroup& g : m_groups)
        level = std::max(level, g.level);
    LayoutGroup g;
    g.level = level + 1;
    for (const QString& c : by)
        g.by.append(columnName(columnNumber(c)));
    g.attrs.set(QStringLiteral("header.height"), QStringLiteral("0"));
    g.attrs.set(QStringLiteral("trailer.height"), QStringLiteral("0"));
    g.attrs.set(QStringLiteral("header.color"), QStringLiteral("536870912"));
    g.attrs.set(QStringLiteral("trailer.color"), QStringLiteral("536870912"));
    m_groups.append(g);
    m_modified = true;
    return g.level;
}

QString Layout::removeGroup(int level)
{
    if (!group(level))
        return QStringLiteral("no group level %1").arg(level);
    // Backwards, because removeAt shifts the later entries down. Removing level 2 deletes the
    // objects in header.2 and moves those in trailer.3 to trailer.2.
    for (qsizetype i = m_objects.size() - 1; i >= 0; --i) {
        QString head;
        const int l = bandLevel(m_objects[i].band(), &head);
        if (l == level)
            m_objects.removeAt(i);
        else if (l > level)
            m_objects[i].attrs.set(QStringLiteral("band"), QStringLiteral("%1.%2").arg(head).arg(l - 1));
    }
    for (qsizetype i = m_groups.size() - 1; i >= 0; --i) {
        if (m_groups[i].level == level)
            m_groups.removeAt(i);
        else if (m_groups[i].level > level)
            --m_groups[i].level;
    }
    m_modified = true;
    return QString();
}

QString Layout::setGroupBy(int level, const QStringList& by)
{
    auto it =
        std::find_if(m_groups.begin(), m_groups.end(), [level](const LayoutGroup& g) { return g.level == level; });
    if (it == m_groups.end())
        return QStringLiteral("no group level %1").arg(level);
    if (by.isEmpty())
        return QStringLiteral("a group needs at least one column");
    // Collected apart from the group, so an unknown column halfway through leaves the old key
    // columns in place.
    QStringList names;
    for (const QString& c : by) {
        if (columnNumber(c) == 0)
            return QStringLiteral("no column '%1'").arg(c);
        names.append(columnName(columnNumber(c)));
    }
    it->by = names;
    m_modified = true;
    return QString();
}

QString Layout::setGroupSort(int level, const QString& sort)
{
    auto it =
        std::find_if(m_groups.begin(), m_groups.end(), [level](const LayoutGroup& g) { return g.level == level; });
    if (it == m_groups.end())
        return QStringLiteral("no group level %1").arg(level);
    // Keys "name A" or "name D", separated by commas (a trailing one too) or
    // blanks; written "a A, b D".
    QStringList words;
    for (const QString& part : sort.split(u',', Qt::SkipEmptyParts))
        words.append(part.split(u' ', Qt::SkipEmptyParts));
    QStringList keys;
    // Words go in pairs of name and order; an odd count leaves the last order empty, which fails
    // the A or D test below.
    for (int i = 0; i < words.size(); i += 2) {
        const QString order = i + 1 < words.size() ? words[i + 1].toUpper() : QString();
        if (columnNumber(words[i]) == 0)
            return QStringLiteral("no column '%1'").arg(words[i]);
        if (order != u"A" && order != u"D")
            return QStringLiteral("a sort key needs A or D after '%1'").arg(words[i]);
        keys.append(columnName(columnNumber(words[i])) + u' ' + order);
    }
    if (keys.isEmpty())
        it->attrs.remove(u"sort");
    else
        it->attrs.set(QStringLiteral("sort"), keys.join(QStringLiteral(", ")), Quote::Double);
    m_modified = true;
    return QString();
}

} // namespace rt
