/*
 * Builds the text of the create statements with which the designer adds objects to a layout, along
 * with the names, undo labels and totals columns they need. These functions only read the layout
 * and return strings; carrying out a statement is up to the caller. A new object takes its name
 * stem from nameWord(), a free name from freeName() or freeColumnName(), and its statement from
 * createStatement() or, for a table column, columnStatement(). The name goes into the statement
 * unchecked, so it has to be found free first.
 */
#include "designer/model/add_object.h"

#include <QHash>

namespace designer {

namespace {

// Each of these kinds has a branch in createStatement() and an entry in undoLabel(). A kind added
// only here would get an empty statement and an empty label.
const QStringList kPlain = {QStringLiteral("text"),    QStringLiteral("button"),    QStringLiteral("groupbox"),
                            QStringLiteral("lineh"),   QStringLiteral("linev"),     QStringLiteral("linex"),
                            QStringLiteral("ellipse"), QStringLiteral("rectangle"), QStringLiteral("roundrectangle"),
                            QStringLiteral("page"),    QStringLiteral("date"),      QStringLiteral("avg"),
                            QStringLiteral("sum"),     QStringLiteral("count")};

// A name is in use when an object bears it, when a column of the layout is called so even if no
// object shows it, or when it is in the caller's own list, compared without regard to case.
bool taken(const rt::Layout& l, const QString& name, const QStringList& others)
{
    return l.object(name) || l.columnNumber(name) != 0 || others.contains(name, Qt::CaseInsensitive);
}

QString n(int v) { return QString::number(v); }

// The tail the computed fields share after their size.
const QString kComputeTail = QStringLiteral(
    "' format='[general]' font.face='宋体' font.height='-9' font.weight='400'  font.family='0' font.pitch='2' "
    "font.charset='134' background.mode='1' background.color='553648127' moveable=1 resizeable=1 )");

} // namespace

bool isPlainKind(const QString& kind) { return kPlain.contains(kind); }

bool isPlacedKind(const QString& kind)
{
    // Not all of these give a statement: a column needs columnStatement(), and for the two group
    // band kinds both createStatement() and undoLabel() return an empty string.
    return isPlainKind(kind) || kind == u"compute" || kind == u"bitmap" || kind == u"column" || kind == u"groupband"
        || kind == u"deletegroupband";
}

// The three line kinds differ only in direction and share one stem, so a "linev" becomes "line_12"
// rather than "linev_12".
QString nameWord(const QString& kind) { return kind.startsWith(QLatin1String("line")) ? QStringLiteral("line") : kind; }

// Draws numbers until the name is free: "text" with 17 gives "text_17". There is no limit on the
// tries, so random must be able to yield a number that is not taken.
QString freeName(const rt::Layout& layout, const QString& word, const std::function<int()>& random,
                 const QStringList& others)
{
    QString name;
    do
        name = word + u'_' + QString::number(random());
    while (taken(layout, name, others));
    return name;
}

QString freeColumnName(const rt::Layout& layout, const QString& column, const std::function<int()>& random,
                       const QStringList& others)
{
    // The column's own name serves while no object bears it.
    if (!layout.object(column) && !others.contains(column, Qt::CaseInsensitive))
        return column;
    // From here on taken() applies. It could not judge the bare name above, because a column's own
    // name is always among the layout's columns and would be refused every time.
    QString name;
    do
        name = column + u'_' + QString::number(random());
    while (taken(layout, name, others));
    return name;
}

QString createStatement(const QString& kind, const QString& name, int x, int y, const QString& band,
                        const QString& column)
{
    // Has a space at both ends, so the next attribute can follow directly. The line and ellipse
    // branches cut off the last one because they add their own.
    const QString b = QStringLiteral(" band=") + band + u' ';
    int width = 300, height = 80;
    if (kind == u"button")
        height = 100;
    else if (kind == u"ellipse")
        height = 250;
    // Ends inside the width value, without its closing quote. Whatever follows box must therefore
    // begin with a quote, as kComputeTail and the tails below do; otherwise the statement is
    // broken.
    const QString box = QStringLiteral("x='") + n(x) + QStringLiteral("' y='") + n(y) + QStringLiteral("' height='")
        + n(height) + QStringLiteral("' width='") + n(width);
    // A line is given by its two end points instead of a box, so the default width and height play
    // no part.
    auto line = [&](int x2, int y2) {
        return QStringLiteral("create line(name=") + name + b.left(b.size() - 1) + QStringLiteral(" x1='") + n(x)
            + QStringLiteral("' y1='") + n(y) + QStringLiteral("' x2='") + n(x2) + QStringLiteral("' y2='") + n(y2)
            + QStringLiteral(
                   "' pen.style='0' pen.width='5' pen.color='0' background.mode='2' background.color='12632256' )");
    };
    // The expression must arrive with its own quotes, since none are added here.
    auto compute = [&](const QString& expression) {
        return QStringLiteral("create compute(name=") + name + b + QStringLiteral("alignment='0' expression=")
            + expression + QStringLiteral(" border='0' color='0' ") + box + kComputeTail;
    };
    if (kind == u"text")
        return QStringLiteral("create text(name=") + name + QStringLiteral(" visible='1'") + b
            + QStringLiteral("font.charset='134' font.face='宋体' font.family='0' font.height='-9' font.pitch='2' "
                             "font.weight='400' background.mode='2' background.color='16777215' color='0' "
                             "alignment='0' border='0' ")
            + box + QStringLiteral("' text='文本' moveable=1 resizeable=1 ) ");
    if (kind == u"button")
        return QStringLiteral("create button(name=") + name + b
            + QStringLiteral("text='按钮' filename='' action='0' border='1' color='0' ") + box
            + QStringLiteral("' vtextalign='0' htextalign='0'  font.face='宋体' font.height='-9' font.weight='400' "
                             "font.family='0' font.pitch='2' font.charset='134' background.mode='2' "
                             "background.color='12632256' moveable=1 resizeable=1 )");
    if (kind == u"compute")
        return compute(QStringLiteral("''"));
    if (kind == u"bitmap")
        return QStringLiteral("create bitmap(name=") + name + b + QStringLiteral("filename='' ") + box
            + QStringLiteral("' border='0' moveable=1 resizeable=1 )");
    if (kind == u"groupbox")
        return QStringLiteral("create groupbox(name=") + name + b + QStringLiteral("text='none' border='2' color='0' ")
            + box
            + QStringLiteral("' font.face='宋体' font.height='-9' font.weight='400'  font.family='0' font.pitch='2' "
                             "font.charset='134' background.mode='2' background.color='126322561' moveable=1 "
                             "resizeable=1 )");
    // The end points are absolute. From x 100, y 40 a horizontal line runs to 600, 40, a vertical
    // one to 100, 340 and a slanted one to 400, 290.
    if (kind == u"lineh")
        return line(x + 500, y);
    if (kind == u"linev")
        return line(x, y + 300);
    if (kind == u"linex")
        return line(x + 300, y + 250);
    if (kind == u"ellipse" || kind == u"rectangle")
        return QStringLiteral("create ") + kind + QStringLiteral("(name=") + name + b.left(b.size() - 1) + u' ' + box
            + QStringLiteral("' brush.hatch='6' brush.color='16777215' pen.style='0' pen.width='5' pen.color='0' "
                             "background.mode='2' background.color='")
            + (kind == u"ellipse" ? QStringLiteral("0") : QStringLiteral("16777215"))
            + QStringLiteral("' moveable=1 resizeable=1 )");
    if (kind == u"roundrectangle")
        return QStringLiteral("create roundrectangle(name=") + name + b
            + QStringLiteral("ellipseheight='36' ellipsewidth='41' ") + box
            + QStringLiteral("' brush.hatch='6' brush.color='16777215' pen.style='0' pen.width='5' pen.color='0'  "
                             "background.mode='2' background.color='16777215' moveable=1 resizeable=1 )");
    if (kind == u"page")
        return compute(u'"' + PageExpression + u'"');
    // Written out instead of going through compute(), whose shared tail fixes the format to
    // [general]; a date needs DateFormat.
    if (kind == u"date")
        return QStringLiteral("create compute(name=") + name + b + QStringLiteral("alignment='0' expression='")
            + DateExpression + QStringLiteral("' border='0' color='0' ") + box + QStringLiteral("' format='")
            + DateFormat
            + QStringLiteral("'  font.face='宋体' font.height='-9' font.weight='400' font.family='0' font.pitch='2' "
                             "font.charset='134' background.mode='1' background.color='553648127' moveable=1 "
                             "resizeable=1 )");
    // The kind is also the name of the function: "sum" on column qty gives 'sum(qty for all)'.
    // This is the only branch that uses the column argument, which must not be empty here.
    if (kind == u"avg" || kind == u"sum" || kind == u"count")
        return compute(u'\'' + kind + u'(' + column + QStringLiteral(" for all)'"));
    // A kind without a branch gives an empty string, which callers must not take for a statement.
    return QString();
}

// The id ties the object to its table column, not the name: an object called qty_12 still shows
// column qty. So a column can be placed more than once under different names.
QString columnStatement(int id, const QString& name, int x, int y, const QString& band)
{
    return QStringLiteral("create column(band=") + band + QStringLiteral(" id=") + n(id)
        + QStringLiteral(" alignment='1' tabsequence=0 border='5' color='0' x='") + n(x) + QStringLiteral("' y='")
        + n(y) + QStringLiteral("' height='80' width='300' format='[general]'  name=") + name
        + QStringLiteral(" edit.limit=0 edit.case=any edit.autoselect=yes edit.autohscroll=yes  font.face='Arial' "
                         "font.height='-9' font.weight='400'  font.family='2' font.pitch='2' font.charset='0' "
                         "background.mode='1' background.color='536870912' moveable=1 resizeable=1 ) ");
}

QString undoLabel(const QString& kind)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("text"), QStringLiteral("创建文本对象")},
        {QStringLiteral("button"), QStringLiteral("创建按钮对象")},
        {QStringLiteral("compute"), QStringLiteral("创建计算列对象")},
        {QStringLiteral("bitmap"), QStringLiteral("创建图片对象")},
        {QStringLiteral("groupbox"), QStringLiteral("创建成组框对象")},
        {QStringLiteral("lineh"), QStringLiteral("创建线对象")},
        {QStringLiteral("linev"), QStringLiteral("创建线对象")},
        {QStringLiteral("linex"), QStringLiteral("创建线对象")},
        {QStringLiteral("ellipse"), QStringLiteral("创建圆形对象")},
        {QStringLiteral("rectangle"), QStringLiteral("创建方形对象")},
        {QStringLiteral("roundrectangle"), QStringLiteral("创建矩形圆对象")},
        {QStringLiteral("page"), QStringLiteral("创建页码对象")},
        {QStringLiteral("date"), QStringLiteral("创建日期对象")},
        {QStringLiteral("avg"), QStringLiteral("创建累计值对象")},
        {QStringLiteral("sum"), QStringLiteral("创建累计值对象")},
        {QStringLiteral("count"), QStringLiteral("创建累计值对象")},
        {QStringLiteral("column"), ColumnLabel},
    };
    // A kind not in the table gives an empty label.
    return labels.value(kind);
}

// Returns the column that a new total should add up, or an empty string unless exactly one numeric
// column object is selected. With only the object qty_12 selected the answer is "qty", the name
// createStatement() needs in its expression.
QString totalsColumn(const rt::Layout& layout, const QStringList& selection)
{
    // Empty entries do not count, so a selection of "" and "qty_12" is still a single object.
    QStringList chosen;
    for (const QString& s : selection)
        if (!s.isEmpty())
            chosen << s;
    if (chosen.size() != 1)
        return QString();
    const rt::LayoutObject* o = layout.object(chosen.first());
    if (!o || o->kind != u"column")
        return QString();
    // Three letters are enough to tell the types apart and drop any size: "decimal(2)" becomes DEC
    // and passes, "char(20)" becomes CHA and is refused.
    const QString type = layout.columnType(o->columnId()).left(3).toUpper();
    if (type != u"INT" && type != u"DEC" && type != u"LON" && type != u"REA")
        return QString();
    // The total adds up the table column the object shows.
    return layout.columnName(o->columnId());
}

} // namespace designer
