/*
 * Answers questions about attribute names from fixed tables: whether an object kind, a band, the
 * table or the layout itself knows a name, what default it has and what sort of value it takes.
 * Nothing here looks at a layout, so the answers depend on the arguments alone. Attribute names
 * match without regard to case. Object checks go through inList and hasPrefix, while layout-level
 * ones look up a row of kRoot by way of rootProperty. A name new to a kind has to be added to
 * isKnownAttribute, and to attributeNames if it should be listed.
 */
#include "runtime/dw/layoutschema.h"

#include <QHash>

namespace rt::schema {

namespace {

bool inList(QStringView s, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* e : list) {
        if (s.compare(QStringView(e), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Something must follow the prefix: "font.face" matches "font." but "font." alone does not. What
// follows is not checked, so "font.xyz" counts as known too. The dot in the list entries keeps
// "edit." from matching "editmask.mask".
bool hasPrefix(QStringView s, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* e : list) {
        if (s.startsWith(QStringView(e), Qt::CaseInsensitive) && s.size() > QStringView(e).size())
            return true;
    }
    return false;
}

// Shared by every object kind.
constexpr std::initializer_list<const char16_t*> kBase = {
    u"name",     u"type",       u"band",      u"visible", u"tag",          u"pointer",
    u"moveable", u"resizeable", u"slideleft", u"slideup", u"transparency", u"attributes",
};
constexpr std::initializer_list<const char16_t*> kBox = {
    u"x", u"y", u"width", u"height", u"color", u"border", u"height.autosize", u"width.autosize",
};
constexpr std::initializer_list<const char16_t*> kTextual = {u"text", u"alignment"};
constexpr std::initializer_list<const char16_t*> kColumn = {
    u"id",     u"format",  u"tabsequence", u"protect",       u"values", u"coltype",           u"limit",  u"bitmapname",
    u"dbname", u"initial", u"validation",  u"validationmsg", u"key",    u"updatewhereclause", u"update", u"identity",
};
constexpr std::initializer_list<const char16_t*> kColumnPrefixes = {
    u"edit.", u"ddlb.", u"dddw.", u"editmask.", u"checkbox.", u"radiobuttons.", u"criteria.",
};

} // namespace

// Ignores case, unlike the kind comparisons in isKnownAttribute and attributeNames, which expect
// the kind in lower case.
bool isCarriedKind(QStringView kind) { return inList(kind, {u"graph", u"ole", u"tableblob", u"barcode"}); }

// Goes from the general to the particular, and the order matters: each kind's test is reached only
// after the shared names have failed to match. A kind that no branch names still knows the shared
// and box attributes.
bool isKnownAttribute(QStringView kind, QStringView a)
{
    if (isCarriedKind(kind))
        return !a.isEmpty();
    if (inList(a, kBase) || hasPrefix(a, {u"background.", u"tooltip.", u"html."}))
        return true;
    // Has to come before the kBox test: a line is placed by its two end points, so "x", "width" or
    // a plain "color" is unknown for it, and its colour is "pen.color".
    if (kind == u"line")
        return inList(a, {u"x1", u"y1", u"x2", u"y2"}) || hasPrefix(a, {u"pen."});
    if (inList(a, kBox))
        return true;
    if (kind == u"rectangle" || kind == u"ellipse" || kind == u"roundrectangle") {
        return hasPrefix(a, {u"pen.", u"brush."})
            || (kind == u"roundrectangle" && inList(a, {u"ellipseheight", u"ellipsewidth"}));
    }
    if (kind == u"bitmap")
        return inList(a, {u"filename", u"invert"});
    if (kind == u"report")
        return inList(a, {u"dataobject", u"nest_arguments", u"trail_footer", u"newpage", u"criteria"});
    // Worked out once for the kinds below that show text; rectangles, bitmaps and reports have
    // returned by now, so "font.face" is unknown for them.
    const bool textual = inList(a, kTextual) || hasPrefix(a, {u"font."});
    if (kind == u"text" || kind == u"groupbox")
        return textual;
    if (kind == u"compute")
        return textual || inList(a, {u"expression", u"format"});
    if (kind == u"button") {
        return textual
            || inList(a,
                      {u"action", u"htextalign", u"vtextalign", u"filename", u"disabledname", u"defaultpicture",
                       u"suppresseventprocessing"});
    }
    if (kind == u"column")
        return textual || inList(a, kColumn) || hasPrefix(a, kColumnPrefixes);
    return false;
}

// Gives a selection, not all that isKnownAttribute accepts: "slideup" or "tooltip.tip" is known
// but not listed. Names listed here must be known there as well, or a caller walking the list
// would be told that one of them does not exist. Carried kinds such as "graph" get just the shared
// and box names.
QStringList attributeNames(QStringView kind)
{
    QStringList names;
    auto add = [&](std::initializer_list<const char16_t*> l) {
        for (const char16_t* e : l)
            names.append(QString::fromUtf16(e));
    };
    add({u"name", u"type", u"band", u"visible", u"tag", u"pointer", u"moveable", u"resizeable", u"background.mode",
         u"background.color"});
    const std::initializer_list<const char16_t*> font = {
        u"font.face",          u"font.height",  u"font.weight", u"font.italic", u"font.underline",
        u"font.strikethrough", u"font.charset", u"font.family", u"font.pitch",  u"font.width"};
    // Returns early for the same reason as in isKnownAttribute: the box names added next do not
    // apply to a line.
    if (kind == u"line") {
        add({u"x1", u"y1", u"x2", u"y2", u"pen.style", u"pen.width", u"pen.color"});
        return names;
    }
    add({u"x", u"y", u"width", u"height", u"color", u"border"});
    if (kind == u"rectangle" || kind == u"ellipse" || kind == u"roundrectangle") {
        add({u"pen.style", u"pen.width", u"pen.color", u"brush.hatch", u"brush.color"});
        if (kind == u"roundrectangle")
            add({u"ellipseheight", u"ellipsewidth"});
    } else if (kind == u"bitmap") {
        add({u"filename", u"invert"});
    } else if (kind == u"report") {
        add({u"dataobject", u"nest_arguments", u"trail_footer", u"newpage"});
    } else if (kind == u"text" || kind == u"groupbox" || kind == u"compute" || kind == u"button" || kind == u"column") {
        add({u"text", u"alignment"});
        add(font);
        if (kind == u"compute")
            add({u"expression", u"format"});
        else if (kind == u"button")
            add({u"action", u"htextalign", u"vtextalign", u"filename"});
        else if (kind == u"column")
            add({u"id", u"format", u"tabsequence", u"protect", u"values", u"coltype", u"dbname", u"initial",
                 u"validation", u"key", u"updatewhereclause", u"edit.limit", u"edit.case", u"edit.autoselect",
                 u"edit.autohscroll", u"edit.autovscroll", u"ddlb.case", u"ddlb.allowedit", u"editmask.mask"});
    }
    return names;
}

// "coltype" and "id" are absent, so they count as attributes of the object itself, although a
// column knows them.
bool isTableColumnAttribute(QStringView a)
{
    return inList(a,
                  {u"dbname", u"initial", u"validation", u"validationmsg", u"key", u"updatewhereclause", u"update",
                   u"values", u"identity"})
        || hasPrefix(a, {u"criteria."});
}

// Judges by name alone, without asking whether the kind knows the attribute: "font.height" is not
// in the list and so is not numeric here.
bool isNumericAttribute(QStringView a)
{
    return isGeometryAttribute(a)
        || inList(a,
                  {u"id", u"tabsequence", u"ellipseheight", u"ellipsewidth", u"color", u"background.color",
                   u"pen.color", u"brush.color"});
}

bool isGeometryAttribute(QStringView a)
{
    return inList(a, {u"x", u"y", u"width", u"height", u"x1", u"y1", u"x2", u"y2"});
}

// "values" is ruled out through isTableColumnAttribute, since its TAB parts display from data
// value. A name that is not listed gives true, even an unknown one, so isKnownAttribute has to be
// asked separately.
bool canHoldExpression(QStringView a)
{
    return !isTableColumnAttribute(a)
        && !inList(a, {u"name", u"band", u"id", u"type", u"tag", u"expression", u"coltype"});
}

QString objectDefault(QStringView a)
{
    if (a.compare(u"visible", Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (a.compare(u"band", Qt::CaseInsensitive) == 0)
        return QStringLiteral("detail");
    // The writer leaves an empty tag out, so a missing tag is the empty one.
    if (a.compare(u"tag", Qt::CaseInsensitive) == 0)
        return QString();
    return QStringLiteral("?");
}

namespace {

// One row of the layout-level table. A null fallback and an empty one differ: "grid.lines" answers
// "?", "print.printername" answers an empty string.
struct RootProperty {
    const char16_t* name;
    const char16_t* fallback; // nullptr: "?"
    enum Kind { Text, Number, YesNo } kind;
};

// Names are whole dotted paths and must match completely, so "print.preview" and
// "print.preview.zoom" are separate rows. The margins are Number rows without a fallback: their
// default answer is "?", which does not parse as a number.
constexpr RootProperty kRoot[] = {
    {u"units", u"0", RootProperty::Number},
    {u"processing", u"0", RootProperty::Number},
    {u"zoom", u"100", RootProperty::Number},
    {u"color", u"1073741824", RootProperty::Number},
    {u"pointer", nullptr, RootProperty::Text},
    {u"timer_interval", u"0", RootProperty::Number},
    {u"readonly", u"no", RootProperty::YesNo},
    {u"showdefinition", u"no", RootProperty::YesNo},
    {u"selected.mouse", u"yes", RootProperty::YesNo},
    {u"grid.columnmove", u"yes", RootProperty::YesNo},
    {u"grid.lines", nullptr, RootProperty::Text},
    {u"firstrowonpage", u"0", RootProperty::Number},
    {u"lastrowonpage", u"0", RootProperty::Number},
    {u"verticalscrollposition", u"0", RootProperty::Number},
    {u"horizontalscrollposition", u"0", RootProperty::Number},
    {u"print.printername", u"", RootProperty::Text},
    {u"print.documentname", u"", RootProperty::Text},
    {u"print.orientation", u"0", RootProperty::Number},
    {u"print.margin.top", nullptr, RootProperty::Number},
    {u"print.margin.bottom", nullptr, RootProperty::Number},
    {u"print.margin.left", nullptr, RootProperty::Number},
    {u"print.margin.right", nullptr, RootProperty::Number},
    {u"print.paper.size", u"0", RootProperty::Number},
    {u"print.paper.source", u"0", RootProperty::Number},
    {u"print.quality", u"0", RootProperty::Number},
    {u"print.custompage.width", nullptr, RootProperty::Number},
    {u"print.custompage.length", nullptr, RootProperty::Number},
    {u"print.copies", u"1", RootProperty::Number},
    {u"print.collate", u"yes", RootProperty::YesNo},
    {u"print.prompt", u"no", RootProperty::YesNo},
    {u"print.buttons", u"no", RootProperty::YesNo},
    {u"print.canusedefaultprinter", u"yes", RootProperty::YesNo},
    {u"print.preview", u"no", RootProperty::YesNo},
    {u"print.preview.rulers", u"no", RootProperty::YesNo},
    {u"print.preview.zoom", u"100", RootProperty::Number},
    {u"print.columns", u"1", RootProperty::Number},
    {u"print.columns.width", u"0", RootProperty::Number},
    {u"print.scale", u"0", RootProperty::Number},
};

// The result points into the constant table, so it stays valid and nobody has to free it; null
// means the path is unknown.
const RootProperty* rootProperty(QStringView path)
{
    for (const RootProperty& p : kRoot) {
        if (path.compare(QStringView(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

bool isRootProperty(QStringView path) { return rootProperty(path) != nullptr; }

// An unknown path gives "?" just like a known one without a default; isRootProperty tells the two
// apart.
QString rootDefault(QStringView path)
{
    const RootProperty* p = rootProperty(path);
    return p && p->fallback ? QString::fromUtf16(p->fallback) : QStringLiteral("?");
}

// False for unknown paths as well as for text and yes/no ones, so false here does not imply that
// isRootYesNo is true.
bool isRootNumeric(QStringView path)
{
    const RootProperty* p = rootProperty(path);
    return p && p->kind == RootProperty::Number;
}

bool isRootYesNo(QStringView path)
{
    const RootProperty* p = rootProperty(path);
    return p && p->kind == RootProperty::YesNo;
}

bool isBandAttribute(QStringView a)
{
    return inList(a, {u"height", u"color", u"pointer", u"height.autosize", u"suppress"});
}

// "update" is also a column attribute with its own meaning in isTableColumnAttribute; the caller
// chooses the function by where the name stands.
bool isTableProperty(QStringView a)
{
    return inList(a,
                  {u"retrieve", u"select", u"update", u"updatewhere", u"updatekeyinplace", u"arguments", u"filter",
                   u"sort", u"procedure"});
}

// Checks the form, not the size: " +12 " passes, "1.5", "-" and "" do not, and a run of digits too
// long for an int still passes. A caller that converts the text needs its own range check.
bool isWholeNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i) {
        if (!t[i].isDigit())
            return false;
    }
    return true;
}

} // namespace rt::schema
