/*
 * Reads the properties of the thing pressed into a PropertySetup, and turns what the user changed
 * back into edits of the document. propertySetup picks the mode, form and rows; buildChange
 * compares the edited fields against that setup and collects a PropertyChange; changeCommand
 * writes it as modify text, and applyChange runs it together with the group edits. The same setup
 * must serve all these steps, because changed rows are identified by their index in it. The checks
 * for names, expressions and filters leave the document as it is when they refuse.
 */
#include "designer/model/properties.h"

#include "common/syntax_error_text.h"
#include "designer/model/geometry.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layouttext.h"

namespace designer {

namespace {

const QString Root = QString::fromLatin1(rt::Layout::rootName);

// Besides the empty text, the answers "!" and "?" from describe count as no value.
bool noValue(const QString& v) { return v.isEmpty() || v == u"!" || v == u"?"; }

// One quote off each end, each end on its own.
QString unquoted(QString v)
{
    // Unpaired quotes go too: 'abc becomes abc. Of two quotes in a row at one end, one stays.
    if (v.startsWith(u'\'') || v.startsWith(u'"'))
        v.remove(0, 1);
    if (v.endsWith(u'\'') || v.endsWith(u'"'))
        v.chop(1);
    return v;
}

// The display texts are UTF-8 and the paths plain Latin-1, so propertySetup converts them
// differently. quote is how a new value is written back.
struct RowSpec {
    const char* path;
    const char* display;
    rt::Quote quote = rt::Quote::None;
};

// The order here is the order of PropertySetup::rows, and buildChange finds a changed row by that
// index. An object of a type not named below gets the common rows alone.
QList<RowSpec> rowSpecs(const QString& name, const QString& type)
{
    QList<RowSpec> out;
    out.append(RowSpec{"background.color", "背景色", rt::Quote::Single});
    if (!isSurfaceName(name))
        out.append(RowSpec{"visible", "是否可见"});
    if (type != u"line" && !name.startsWith(QLatin1String("sz__band"), Qt::CaseInsensitive)) {
        out.append(RowSpec{"height", "高度"});
        out.append(RowSpec{"width", "宽度"});
        out.append(RowSpec{"x", "水平坐标"});
        out.append(RowSpec{"y", "垂直坐标"});
    }
    if (type == u"column" || type == u"compute") {
        out.append(RowSpec{"edit.AutoVScroll", "自动垂直折行"});
        out.append(RowSpec{"edit.AutoHScroll", "自动水平折行"});
        out.append(RowSpec{"format", "格式", rt::Quote::Double});
        out.append(RowSpec{"protect", "是否保护"});
    } else if (type == u"line") {
        out.append(RowSpec{"pen.color", "线色彩"});
        out.append(RowSpec{"pen.style", "线格式"});
        out.append(RowSpec{"pen.width", "线宽度"});
        out.append(RowSpec{"x1", "左水平坐标"});
        out.append(RowSpec{"x2", "右水平坐标"});
        out.append(RowSpec{"y1", "左垂直坐标"});
        out.append(RowSpec{"y2", "右垂直坐标"});
    } else if (type == u"rectangle" || type == u"roundrectangle" || type == u"ellipse") {
        out.append(RowSpec{"brush.color", "填充色彩"});
        out.append(RowSpec{"brush.hatch", "填充类型"});
        out.append(RowSpec{"pen.color", "色彩"});
        out.append(RowSpec{"pen.style", "类型"});
        out.append(RowSpec{"pen.width", "宽度"});
    }
    return out;
}

QList<ColumnRow> allColumns(const rt::Layout& l)
{
    QList<ColumnRow> out;
    // Columns are numbered from 1. The last field tells whether the column has an object on the
    // layout.
    for (int i = 1; i <= l.columnCount(); ++i)
        out.append({i, l.columnName(i), l.columnObject(i) != nullptr});
    return out;
}

// The clause target of a path: the object, or for a bar or the layout the
// band's or the layout's colour.
QString clauseOf(const PropertySetup& s, const QString& path, QString value, rt::Quote quote)
{
    // Bars and the layout have just one property that can be written, their colour. Other paths
    // give an empty clause, which adds nothing to the command.
    if (s.mode == PropertyMode::Band || s.mode == PropertyMode::GroupHeader || s.mode == PropertyMode::Layout) {
        if (path.compare(u"background.color", Qt::CaseInsensitive) != 0)
            return QString();
        if (value.trimmed() == QString::number(BandTransparentChoice))
            value = QString::number(TransparentColour);
        const QString head = s.mode == PropertyMode::Layout ? Root + QStringLiteral(".color")
                                                            : QStringLiteral("RizaZarori.%1.color").arg(s.band);
        return head + u'=' + rt::writeLayoutValue(value, quote == rt::Quote::None ? rt::Quote::Single : quote) + u' ';
    }
    // The trailing blank separates this clause from the next, as changeCommand simply joins them.
    return s.target + u'.' + path + u'=' + rt::writeLayoutValue(value, quote) + u' ';
}

} // namespace

// Both directions use this list: propertySetup reads these columns and buildChange writes the
// changed ones in this order. An unknown form has no columns, so nothing is read or written for
// it.
QStringList formColumns(const QString& form)
{
    if (form == u"d_dwdyn_text_1")
        return {QStringLiteral("name"), QStringLiteral("tag"), QStringLiteral("border"), QStringLiteral("alignment"),
                QStringLiteral("text")};
    if (form == u"d_dwdyn_bitmap_1")
        return {QStringLiteral("name"), QStringLiteral("tag"), QStringLiteral("border"), QStringLiteral("invert"),
                QStringLiteral("filename")};
    if (form == u"d_dwdyn_compute_1")
        return {QStringLiteral("name"), QStringLiteral("tag"), QStringLiteral("border"), QStringLiteral("alignment"),
                QStringLiteral("expression")};
    if (form == u"d_dwdyn_line_1")
        return {QStringLiteral("name"), QStringLiteral("tag"), QStringLiteral("pen_style"),
                QStringLiteral("pen_width")};
    if (form == u"d_color")
        return {QStringLiteral("background_color")};
    return {};
}

// The marker decides the quoting in buildChange: "<X>" means double quotes, "<>" single quotes and
// an empty marker none. The bitmap form is settled before the general rule for tag, so its tag
// carries no marker.
QString formMarker(const QString& form, const QString& column)
{
    if (column == u"expression")
        return QStringLiteral("<X>");
    if (form == u"d_dwdyn_bitmap_1")
        return column == u"invert" || column == u"filename" ? QStringLiteral("<>") : QString();
    if (column == u"tag" || (form == u"d_dwdyn_text_1" && column == u"text"))
        return QStringLiteral("<>");
    return QString();
}

// Form columns cannot hold a period, so pen_style stands for pen.style and background_color for
// background.color. Each underscore is replaced, so a path that contains one could not be
// expressed this way.
QString columnPath(const QString& column) { return QString(column).replace(u'_', u'.'); }

PropertySetup propertySetup(const Document& d, const QString& mouse)
{
    const rt::Layout& l = d.layout();
    PropertySetup s;
    // A bar or object pressed with the right button may carry a mark before its name; the rest
    // works with the bare name.
    s.target = mouse.startsWith(ButtonMark) ? mouse.mid(ButtonMark.size()) : mouse;
    const QString& t = s.target;
    // The chooser needs nothing but the column list, so it leaves before the rest is worked out.
    if (t == ChooserName) {
        s.mode = PropertyMode::Chooser;
        s.pages = {QStringLiteral("tabpage_4")};
        s.groupPageCaption = QStringLiteral("选择创建数据列");
        s.columns = allColumns(l);
        return s;
    }
    const bool bar = t.startsWith(QLatin1String("sz__band"), Qt::CaseInsensitive);
    // A bar whose name contains "header_" belongs to a group; other bars are plain bands.
    if (bar && t.contains(QLatin1String("header_"), Qt::CaseInsensitive))
        s.mode = PropertyMode::GroupHeader;
    else if (bar)
        s.mode = PropertyMode::Band;
    else if (t.compare(Root, Qt::CaseInsensitive) == 0)
        s.mode = PropertyMode::Layout;
    // For a name that is no object of the layout the type stays empty, which leads to the text
    // form further down.
    if (const rt::LayoutObject* o = l.object(t))
        s.type = o->kind;
    switch (s.mode) {
    case PropertyMode::GroupHeader: s.pages = {"tabpage_1", "tabpage_4", "tabpage_5", "tabpage_6"}; break;
    case PropertyMode::Layout: s.pages = {"tabpage_1"}; break;
    default: s.pages = {"tabpage_1", "tabpage_6"}; break;
    }
    if (bar || s.mode == PropertyMode::Layout) {
        s.form = QStringLiteral("d_color");
        QString colour;
        if (bar) {
            for (const BandRecord& b : d.bands())
                if (b.bname.compare(t, Qt::CaseInsensitive) == 0) {
                    s.band = b.bband;
                    // The level is kept for group headers alone. Elsewhere it is 0, which makes
                    // applyChange leave the groups untouched.
                    s.groupLevel = b.bband.startsWith(QLatin1String("header.")) ? b.level : 0;
                    colour = b.bcolor;
                }
            if (s.band.isEmpty()) // a bar the layout does not have
                s.mode = PropertyMode::Band;
        } else {
            colour = l.describe(Root + QStringLiteral(".color"));
        }
        // The form's field is filled only when there is a colour, whereas a bar gets its row below
        // even with an empty one.
        if (!noValue(colour))
            s.basic.insert(QStringLiteral("background_color"), colour);
        if (bar)
            s.rows.append({QStringLiteral("background.color"), QStringLiteral("背景色"), colour, rt::Quote::Single});
        if (s.mode == PropertyMode::GroupHeader) {
            s.columns = allColumns(l);
            if (const rt::LayoutGroup* g = l.group(s.groupLevel)) {
                for (const QString& c : g->by)
                    s.by.append({l.columnNumber(c), c, true});
                // The text "city A, name D" gives two keys, city with true and name with false. In
                // this list the third field means ascending, not presence on the layout, and
                // buildChange reads it the same way. A key without a direction counts as not
                // ascending.
                for (const QString& key : g->attrs.value(u"sort").split(u',', Qt::SkipEmptyParts)) {
                    const QStringList words = key.split(u' ', Qt::SkipEmptyParts);
                    for (int i = 0; i < words.size(); i += 2)
                        s.sort.append({l.columnNumber(words[i]), words[i],
                                       words.value(i + 1).compare(u"A", Qt::CaseInsensitive) == 0});
                }
            }
        }
        return s;
    }
    if (s.type == u"bitmap")
        s.form = QStringLiteral("d_dwdyn_bitmap_1");
    else if (s.type == u"compute")
        s.form = QStringLiteral("d_dwdyn_compute_1");
    else if (s.type == u"rectangle" || s.type == u"roundrectangle" || s.type == u"ellipse" || s.type == u"line")
        s.form = QStringLiteral("d_dwdyn_line_1");
    else
        s.form = QStringLiteral("d_dwdyn_text_1");
    s.alignmentProtected = s.type == u"groupbox";
    s.textHidden = s.type == u"column";
    const QStringList attributes = l.describe(t + QStringLiteral(".attributes")).split(u'\t', Qt::SkipEmptyParts);
    for (const QString& c : formColumns(s.form)) {
        const QString path = columnPath(c);
        // Only attributes the object lists for itself are asked for, so a form column that does
        // not apply stays out of basic.
        if (!attributes.contains(path, Qt::CaseInsensitive))
            continue;
        const QString v = l.describe(t + u'.' + path);
        // Unlike noValue, this keeps an empty text: the field is then present but blank, which
        // differs from a field without a value.
        if (v != u"?" && v != u"!")
            s.basic.insert(c, v);
    }
    // A row is added even when it has no value, so that the rows keep the order of rowSpecs and
    // their indices stay valid.
    for (const RowSpec& r : rowSpecs(t, s.type)) {
        PropertyRow row{QString::fromLatin1(r.path), QString::fromUtf8(r.display), QString(), r.quote};
        const QString v = l.describe(t + u'.' + row.path);
        if (!noValue(v))
            row.value = unquoted(v);
        s.rows.append(row);
    }
    return s;
}

QString checkObjectName(const Document& working, const QString& current, const QString& name)
{
    // These characters have a meaning in a modify command, where a period parts object from
    // attribute and a blank ends a clause, and a new name is written there without quotes. The
    // test comes first, so it also applies to the unchanged name.
    for (const QChar c : name)
        if (c == u' ' || c == u',' || c == u'\'' || c == u'.')
            return NameCharsText;
    // The object's own name would otherwise be found below and reported as repeated. A different
    // case of the same name passes as well.
    if (name.compare(current, Qt::CaseInsensitive) == 0)
        return QString();
    // Columns count as taken names even when they have no object on the layout.
    if (working.layout().object(name) || working.layout().columnNumber(name) != 0)
        return NameRepeatedText;
    return QString();
}

PropertyChange buildChange(const PropertySetup& s, const QMap<QString, QString>& changedColumns,
                           const QMap<int, QString>& changedRows, const std::optional<QList<ColumnRow>>& by,
                           const std::optional<QList<ColumnRow>>& sort)
{
    PropertyChange c;
    for (const QString& col : formColumns(s.form)) {
        if (!changedColumns.contains(col))
            continue;
        const QString marker = formMarker(s.form, col);
        if (marker.contains(u"<N>"))
            continue;
        const QString value = changedColumns.value(col);
        // A name is kept apart from the assignments, because it changes how the object is
        // addressed. An empty name, or one that differs from the old one in case alone, is no
        // rename.
        if (col == u"name") {
            if (!value.isEmpty() && value.compare(s.target, Qt::CaseInsensitive) != 0)
                c.rename = value;
            continue;
        }
        const rt::Quote quote =
            marker == u"<X>" ? rt::Quote::Double : (marker.contains(u"<>") ? rt::Quote::Single : rt::Quote::None);
        c.assignments.append({columnPath(col), value, quote});
    }
    for (auto it = changedRows.begin(); it != changedRows.end(); ++it) {
        // An emptied row is left out, so clearing it does not clear the property. Indices outside
        // the setup's rows are ignored.
        if (it.key() < 0 || it.key() >= s.rows.size() || it.value().isEmpty())
            continue;
        const PropertyRow& row = s.rows[it.key()];
        // The visibility of an object travels separately, and changeCommand writes it in double
        // quotes instead of with the row's own quoting.
        if (row.path == u"visible" && s.mode == PropertyMode::Object)
            c.visible = it.value();
        else
            c.assignments.append({row.path, it.value(), row.quote});
    }
    if (s.mode == PropertyMode::GroupHeader) {
        // No list means that the user left the grouping alone; an empty list is still a change and
        // is passed on.
        if (by) {
            QStringList names;
            for (const ColumnRow& r : *by)
                names << r.name;
            c.by = names;
        }
        if (sort) {
            QStringList keys;
            // The reverse of the reading in propertySetup: true becomes A and false D, as in "city
            // A, name D".
            for (const ColumnRow& r : *sort)
                keys << r.name + (r.onLayout ? QStringLiteral(" A") : QStringLiteral(" D"));
            c.sort = keys.join(QStringLiteral(", "));
        }
    }
    return c;
}

QString changeCommand(const PropertySetup& s, const PropertyChange& c)
{
    QString out;
    for (const PropertyChange::Assignment& a : c.assignments)
        out += clauseOf(s, a.path, a.value, a.quote);
    if (c.visible && s.mode == PropertyMode::Object)
        out += clauseOf(s, QStringLiteral("visible"), *c.visible, rt::Quote::Double);
    // The rename stands last because the clauses before it address the object by its old name.
    if (!c.rename.isEmpty() && s.mode == PropertyMode::Object)
        out += s.target + QStringLiteral(".name=") + rt::writeLayoutValue(c.rename, rt::Quote::None) + u' ';
    return out;
}

QString rowClause(const PropertySetup& s, const QString& path, const QString& value, rt::Quote quote)
{
    return clauseOf(s, path, value, quote);
}

QString checkExpression(const Document& working, const QString& target, const QString& path, const QString& expression)
{
    // The trial runs on a copy, so the working document keeps its value whether or not the
    // expression is accepted. The result is modify's message, empty on success.
    rt::Layout copy = working.layout();
    return copy.modify(target + u'.' + path + u'=' + rt::writeLayoutValue(expression, rt::Quote::Double));
}

QString badExpressionText(const QString& expression, const QString& refusal)
{
    rt::SyntaxError where;
    // Compiling again serves to locate the error. If the expression compiles by itself, the
    // refusal had another cause and stands without a position.
    if (!rt::Expression::compile(expression, nullptr, &where))
        return refusal + brix::syntaxErrorText(where);
    return refusal;
}

QString layoutFilter(const Document& d)
{
    const QString f = d.layout().table().value(u"filter");
    // A "?" stands for no filter and is shown as an empty text.
    return f == u"?" ? QString() : f;
}

bool setLayoutFilter(Document& d, const QString& filter)
{
    // The engine's own check: the expression compiles and names columns of
    // the layout.
    rt::DataStore probe;
    // The filter is tried on a separate data store first, so a refused one returns before the
    // document is edited.
    if (probe.create(d.layout()) != 1 || probe.setFilter(filter) != 1)
        return false;
    const QString command = QStringLiteral("rizazarori.table.filter=") + rt::writeLayoutValue(filter, rt::Quote::Double);
    return d.applyEdit([&](rt::Layout& l) { return l.modify(command); }, titles::Default, command);
}

bool applyChange(Document& d, const PropertySetup& s, const PropertyChange& c)
{
    // Nothing changed counts as success, and no step is made.
    if (c.isEmpty())
        return true;
    const QString command = changeCommand(s, c);
    const bool group = s.mode == PropertyMode::GroupHeader && s.groupLevel > 0;
    // The command, the grouping and the sorting run inside one edit under one title. The first
    // message that is not empty is returned at once, and the parts after it are not tried.
    const bool ok = d.applyEdit(
        [&](rt::Layout& l) -> QString {
            if (const QString e = l.modify(command); !e.isEmpty())
                return e;
            if (group && c.by)
                if (const QString e = l.setGroupBy(s.groupLevel, *c.by); !e.isEmpty())
                    return e;
            if (group && c.sort)
                if (const QString e = l.setGroupSort(s.groupLevel, *c.sort); !e.isEmpty())
                    return e;
            return QString();
        },
        titles::Default, command);
    // The condition matches the one under which changeCommand writes the rename, and the document
    // follows the new name only after the edit has succeeded.
    if (ok && !c.rename.isEmpty() && s.mode == PropertyMode::Object)
        d.followRename(s.target, c.rename);
    return ok;
}

const QList<FunctionRow>& expressionFunctions()
{
    // Built at the first call and kept, so the reference returned stays valid. The second text of
    // a pair is what caretAfterInsert later looks through: "#x" marks a place to be filled in, and
    // empty brackets a place to type.
    static const QList<FunctionRow> rows = [] {
        const char* table[][2] = {
            {"绝对值()", "ABS(x)"},
            {"ASCII码()", "ASC(x)"},
            {"字符()", "CHAR(x)"},
            {"余弦()", "COS(x)"},
            {"计数()", "COUNT(#x)"},
            {"当前行()", "CURRENTROW()"},
            {"转换成日期()", "DATE()"},
            {"转换成日期时间()", "DATETIME()"},
            {"月的第几天()", "DAY()"},
            {"e^()", "EXP()"},
            {"字符串填充()", "FILL()"},
            {"行号()", "GETROW()"},
            {"如果()", "IF()"},
            {"转换成整数()", "INTEGER()"},
            {"左边截取()", "LEFT()"},
            {"删左边空格()", "LEFTTRIM()"},
            {"长度()", "LEN()"},
            {"自然对数()", "LOG()"},
            {"10为底的对数()", "LOGTEN()"},
            {"转换成长整数()", "LONG()"},
            {"小写形式()", "LOWER()"},
            {"最大值()", "MAX()"},
            {"最小值()", "MIN()"},
            {"月()", "MONTH()"},
            {"系统时间()", "NOW()"},
            {"第几页()", "PAGE()"},
            {"总页数()", "PAGECOUNT()"},
            {"右边截取()", "RIGHT()"},
            {"删右边空格()", "RIGHTTRIM()"},
            {"取小数位()", "ROUND()"},
            {"正弦()", "SIN()"},
            {"空格数()", "SPACE()"},
            {"平方根()", "SQRT()"},
            {"转换成字符串()", "STRING()"},
            {"求和()", "SUM()"},
            {"正切()", "TAN()"},
            {"系统日期()", "TODAY()"},
            {"删两边空格()", "TRIM()"},
            {"大写形式()", "UPPER()"},
            {"年()", "YEAR()"},
            {"大小写转换()", "f_sys_chineseamount()"},
        };
        QList<FunctionRow> out;
        for (const auto& r : table)
            out.append({QString::fromUtf8(r[0]), QString::fromLatin1(r[1])});
        return out;
    }();
    return rows;
}

// whole is the text after the insertion and p the place where inserted begins; the result is a
// start and a selection length. Inserting COUNT(#x) at 2 in "1+" selects "#x" with {8, 2}. ABS(x)
// at 0 gives {4, 1}, selecting the x, and NOW() gives {4, 0}, a bare caret between the brackets.
std::pair<int, int> caretAfterInsert(const QString& whole, int p, const QString& inserted)
{
    const int end = p + int(inserted.size());
    const int k = int(whole.indexOf(QStringLiteral("#x"), p));
    // The searches run on into the text behind the insertion, so a match counts only when it lies
    // before end.
    if (k >= 0 && k < end)
        return {k, 2};
    const int a = int(whole.indexOf(u'(', p));
    const int b = int(whole.indexOf(u')', p));
    if (a >= 0 && b >= 0 && a < end && b < end)
        return {a + 1, b - a - 1};
    // Without a mark or brackets, as with a column name, the caret goes behind the inserted text.
    return {end, 0};
}

} // namespace designer
