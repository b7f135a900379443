// Every figure a user sees or prints is whole: each figure column and
// computed field of every layout of both editions (the built-in layouts,
// the seeded templates of the first edition as stored and the chain's
// seeds) holds the figure of its kind, in the format it is shown with at run
// time, in its own face, size and weight, with a space to the object beside
// it on the side its text grows to. A column too narrow shows "###"; one
// that just fits runs into its neighbour ("1100.00" for 1 × 100.00).
//
// The figures: a unit price 99,999.99; a quantity 99,999.99 (99,999 in a
// whole format); a line's amount 9,999,999.99; a document's total
// 99,999,999.99; a list's, statement's or report's total
// 9,999,999,999.99; a row number 99,999,999.
//
// And every total shows the figures of the lines it sums (grouped alike,
// with their decimals), and a figure is typed in the figures it is shown
// in, over the same layouts with the formats their windows and prints set.
#include "business/templates/column_settings.h"
#include "business/templates/template_store.h"
#include "runtime/core/decimal.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/text_fit.h"
#include "tests/business/templates/templates_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using rt::Value;

namespace {

enum class Kind { Price, Quantity, Line, Document, Total, RowNumber };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Price: return "price";
    case Kind::Quantity: return "quantity";
    case Kind::Line: return "line amount";
    case Kind::Document: return "document total";
    case Kind::Total: return "total";
    case Kind::RowNumber: return "row number";
    }
    return "";
}

QString figureOf(Kind k)
{
    switch (k) {
    case Kind::Price:
    case Kind::Quantity: return QStringLiteral("99999.99");
    case Kind::Line: return QStringLiteral("9999999.99");
    case Kind::Document: return QStringLiteral("99999999.99");
    case Kind::Total: return QStringLiteral("9999999999.99");
    case Kind::RowNumber: return QStringLiteral("99999999");
    }
    return {};
}

// What kind of layout shows a figure: a report's rows are sums over a
// period; a list's rows are whole documents; a document's and a
// statement's rows are lines (a statement lists the notes' lines), their
// totals a document's and a statement's.
enum class Shows { Document, Statement, List, Report };

Shows showsOf(const QString& layout)
{
    const QString n = layout.toLower();
    // 串号追踪 lists the lines a serial number moved on, not sums.
    if (n == u"dw_chzz")
        return Shows::Document;
    if (n.contains(u"dzd"))
        return Shows::Statement;
    if (n.startsWith(u"dw_rpt") || n.contains(u"_sum") || n.contains(u"hz") || n.contains(u"kc")
        || n.contains(u"store"))
        return Shows::Report;
    if (n.contains(u"list") || n.contains(u"brow") || n.contains(u"select") || n.contains(u"_pick")
        || n.contains(u"query") || n.contains(u"fkjl"))
        return Shows::List;
    return Shows::Document;
}

QString unquoted(QString s)
{
    s = s.trimmed();
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

QString expressionOf(rt::DataStore& ds, const QString& object)
{
    return unquoted(ds.describe(object + QStringLiteral(".expression"))).trimmed().toLower();
}

bool numericType(const QString& coltype)
{
    const QString t = coltype.toLower();
    return t.startsWith(u"decimal") || t.startsWith(u"number") || t == u"long" || t == u"ulong" || t == u"real"
        || t == u"int" || t == u"double";
}

// The format a figure is shown with: a format chosen by an expression gives
// its default part; [general] and none show the number as it is.
QString displayFormat(rt::DataStore& ds, const QString& object)
{
    QString f = unquoted(ds.describe(object + QStringLiteral(".format")));
    if (f == u"?" || f == u"!")
        f.clear();
    return f.section(QStringLiteral("~t"), 0, 0).section(u'\t', 0, 0);
}

bool isDateFormat(const QString& f)
{
    static const QRegularExpression date(QStringLiteral("(yy|mm|dd|hh|nn|ss)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return date.match(f).hasMatch();
}

// Names that hold codes, keys, years, months, days, counts of a kind other
// than money or goods: no figure of the kinds above.
bool isCodeName(const QString& name)
{
    static const QRegularExpression code(QStringLiteral(
        R"(^(.*_)?(iid|id|regid|billtype|nyear|nmonth|nday|jd|year|month|day|flag|type|state|status|isprint|iscancel|isdefault|ischeck|sign|sex|level|page|tel|phone|mobile|fax|zip|code|ncount|days|week|row|col|bt|sort|orderid|lang|ver|version|color|x|y|width|height|len|collen|size)$)"));
    return code.match(name).hasMatch() || name.endsWith(u"id") || name.startsWith(u"is");
}

struct Figure {
    Kind kind;
    QString text; // the figure as shown
};

class Classifier {
public:
    Classifier(rt::DataStore& ds, const QString& layout, const QMap<QString, QString>& formats)
        : m_ds(ds), m_shows(showsOf(layout)), m_formats(formats)
    {
    }

    std::optional<Figure> figure(const QString& object)
    {
        if (m_ds.describe(object + QStringLiteral(".visible")) == QLatin1String("0"))
            return std::nullopt;
        const QString type = m_ds.describe(object + QStringLiteral(".type"));
        if (type != u"column" && type != u"compute")
            return std::nullopt;
        QString format = m_formats.value(object.toLower(), displayFormat(m_ds, object));
        if (isDateFormat(format))
            return std::nullopt;
        const std::optional<Kind> k = kindOf(object, type);
        if (!k)
            return std::nullopt;
        rt::Decimal v = *rt::Decimal::parse(figureOf(*k));
        const bool general = format.isEmpty() || format.compare(u"[general]", Qt::CaseInsensitive) == 0;
        // A whole format shows the whole part: 99,999 pieces, not 100,000.
        if (!general && !format.section(u';', 0, 0).contains(u'.'))
            v = *rt::Decimal::parse(figureOf(*k).section(u'.', 0, 0));
        return Figure{*k, general ? v.toShortString() : rt::format(Value(v), format)};
    }

private:
    QString band(const QString& object) { return m_ds.describe(object + QStringLiteral(".band")).toLower(); }
    QString heading(const QString& object)
    {
        const QString h = m_ds.describe(object + QStringLiteral("_t.text"));
        return h == u"!" || h == u"?" ? QString() : unquoted(h);
    }

    std::optional<Kind> columnKind(const QString& name, const QString& object, int depth = 0)
    {
        const QString n = name.toLower();
        const QString coltype = m_ds.describe(n + QStringLiteral(".coltype"));
        if (!numericType(coltype))
            return std::nullopt;
        const QString h = heading(object);
        if (n == u"sortid" || n.endsWith(u"_sortid") || n == u"xh" || n == u"rowno" || h == u"序" || h == u"序号"
            || h == u"行号")
            return Kind::RowNumber;
        if (isCodeName(n))
            return std::nullopt;
        // A rate (a discount, a commission's or points' share) is no sum.
        if (n == u"zk" || n == u"tcbl" || h.contains(u"比例") || h.endsWith(u"率"))
            return std::nullopt;
        const bool header = band(object) != u"detail";
        if (n.contains(u"price") || n.endsWith(u"dj") || n.endsWith(u"jj") || n.endsWith(u"sj") || h.contains(u"价"))
            return Kind::Price;
        // Weights and sizes are measured as goods are counted (a till's zl
        // is the change given).
        static const QRegularExpression measure(QStringLiteral(R"(^(zzl|goods(length|width|heigth|area)|js|bzs)$)"));
        if (measure.match(n).hasMatch() || (n == u"zl" && h.contains(u"重量")))
            return Kind::Quantity;
        if (n.contains(u"amount") || n == u"sl" || n.endsWith(u"_sl") || n.contains(u"qty") || n.contains(u"num")
            || h.contains(u"数量") || h.contains(u"库存") || n.startsWith(u"kc"))
            return m_shows == Shows::Report ? Kind::Total : Kind::Quantity;
        if (coltype.compare(u"long", Qt::CaseInsensitive) == 0)
            return std::nullopt; // a whole number that is no money: a count, a code
        // Money.
        switch (m_shows) {
        case Shows::Report: return Kind::Total;
        case Shows::List: return Kind::Document;
        case Shows::Statement:
        case Shows::Document: return header ? Kind::Document : Kind::Line;
        }
        Q_UNUSED(depth)
        return std::nullopt;
    }

    std::optional<Kind> kindOf(const QString& object, const QString& type, int depth = 0)
    {
        if (type == u"column")
            return columnKind(object, object);
        static const QRegularExpression agg(QStringLiteral(R"(^(sum|cumulativesum|avg|max|min)\s*\(\s*(\w+))"));
        static const QRegularExpression count(QStringLiteral(R"(^(count)\s*\()"));
        static const QRegularExpression rowNo(QStringLiteral(R"(^getrow\s*\(\s*\)$)"));
        static const QRegularExpression name(QStringLiteral(R"(^\w+$)"));
        const QString e = expressionOf(m_ds, object);
        const QString b = band(object);
        if (rowNo.match(e).hasMatch() || count.match(e).hasMatch())
            return Kind::RowNumber;
        if (const QRegularExpressionMatch m = agg.match(e); m.hasMatch()) {
            const QString of = m.captured(2);
            std::optional<Kind> k;
            if (m_ds.describe(of + QStringLiteral(".type")) == u"compute" && depth < 4)
                k = kindOf(of, QStringLiteral("compute"), depth + 1);
            else
                k = columnKind(of, of);
            if (!k || *k == Kind::RowNumber)
                return k;
            if (m.captured(1) == u"max" || m.captured(1) == u"min" || m.captured(1) == u"avg") {
                // One row's value: a document's head read on its lines.
                return k;
            }
            // A sum of a price times a quantity is money (库存查询's 合计).
            if (*k == Kind::Price && !e.contains(u'*'))
                return Kind::Price;
            if (*k == Kind::Price)
                k = m_shows == Shows::Document ? Kind::Line : Kind::Total;
            if (b == u"detail")
                return k; // a running figure of the rows
            if (m_shows == Shows::Document)
                return *k == Kind::Quantity ? Kind::Quantity : Kind::Document;
            return Kind::Total; // a list's, statement's or report's
        }
        if (name.match(e).hasMatch()) {
            if (m_ds.describe(e + QStringLiteral(".type")) == u"compute" && depth < 4)
                return kindOf(e, QStringLiteral("compute"), depth + 1);
            if (numericType(m_ds.describe(e + QStringLiteral(".coltype"))))
                return columnKind(e, object);
            return std::nullopt;
        }
        // An expression of figures: a number shown when its format says so.
        const QString f = displayFormat(m_ds, object);
        if (!f.contains(u'#') && !f.contains(u'0'))
            return std::nullopt;
        // A price times a quantity is money (库存金额: inprice * amount).
        if (e.contains(u"price") && !e.contains(u'*'))
            return Kind::Price;
        if (b == u"detail")
            return m_shows == Shows::Report ? Kind::Total : (m_shows == Shows::List ? Kind::Document : Kind::Line);
        return m_shows == Shows::Document ? Kind::Document : Kind::Total;
    }

    rt::DataStore& m_ds;
    Shows m_shows;
    QMap<QString, QString> m_formats;
};

struct Box {
    QString name, band;
    int x = 0, y = 0, w = 0, h = 0;
};

int number(rt::DataStore& ds, const QString& path) { return unquoted(ds.describe(path)).toInt(); }

QList<Box> boxes(rt::DataStore& ds, const QStringList& objects)
{
    QList<Box> out;
    for (const QString& o : objects) {
        const QString type = ds.describe(o + QStringLiteral(".type"));
        if (type != u"column" && type != u"compute" && type != u"text")
            continue;
        if (ds.describe(o + QStringLiteral(".visible")) == QLatin1String("0"))
            continue;
        out.append({o, ds.describe(o + QStringLiteral(".band")).toLower(), number(ds, o + QStringLiteral(".x")),
                    number(ds, o + QStringLiteral(".y")), number(ds, o + QStringLiteral(".width")),
                    number(ds, o + QStringLiteral(".height"))});
    }
    return out;
}

// "layout object (kind "text"): needs N, has W" for each figure too narrow;
// *measured counts the figures measured.
QStringList tooNarrow(rt::DataStore& ds, const QString& layout, const QMap<QString, QString>& formats, int* measured)
{
    QStringList out;
    const QStringList objects = ds.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts);
    const QList<Box> all = boxes(ds, objects);
    Classifier c(ds, layout, formats);
    for (const Box& b : all) {
        const std::optional<Figure> f = c.figure(b.name);
        if (!f)
            continue;
        ++*measured;
        int needs = rt::figureTextUnits(ds, b.name, {f->text});
        const int space = rt::figureTextUnits(ds, b.name, {QStringLiteral("9 9")})
            - rt::figureTextUnits(ds, b.name, {QStringLiteral("99")});
        const int align = number(ds, b.name + QStringLiteral(".alignment"));
        // The side its text grows to: a right-aligned figure's left, a
        // left-aligned one's right, a centred one's both.
        const bool left = align != 0, right = align != 1;
        bool neighbour = false;
        for (const Box& o : all) {
            if (o.name == b.name || o.band != b.band || o.y >= b.y + b.h || b.y >= o.y + o.h)
                continue;
            if (left && o.x < b.x && o.x + o.w > b.x - space)
                neighbour = true;
            if (right && o.x + o.w > b.x + b.w && o.x < b.x + b.w + space)
                neighbour = true;
        }
        if (neighbour)
            needs += align == 2 ? 2 * space : space;
        if (needs > b.w) {
            out << QStringLiteral("%1 %2 (%3 \"%4\"): needs %5, has %6")
                       .arg(layout, b.name, QLatin1String(kindName(f->kind)), f->text)
                       .arg(needs)
                       .arg(b.w);
            qWarning().noquote() << out.last(); // the whole list: a failure's message is cut
        }
    }
    return out;
}

// A figure as a format shows it: a positive and a negative one with cents
// and thousands, so that grouping, decimals and sign all show.
QString shownAs(const QString& format)
{
    QStringList out;
    for (const char* v : {"1234567.5", "-1234567.5"})
        out << rt::format(Value(*rt::Decimal::parse(QString::fromLatin1(v))), format);
    return out.join(QStringLiteral(" / "));
}

bool numberFormat(const QString& f)
{
    return f.isEmpty() || f.compare(u"[general]", Qt::CaseInsensitive) == 0
        || (!isDateFormat(f) && (f.contains(u'#') || f.contains(u'0')));
}

QString squeezed(QString e) { return e.remove(QRegularExpression(QStringLiteral("\\s+"))).toLower(); }

// "layout total (sum of column): shows A, its column B" for each total
// shown otherwise than its lines, and "layout column: typed as A, shown as
// B" for each figure whose editing mask shows it otherwise than its cell.
QStringList formatsApart(rt::DataStore& ds, const QString& layout, const QMap<QString, QString>& formats)
{
    QStringList out;
    const QStringList objects = ds.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts);
    auto shown = [&](const QString& o) { return formats.value(o.toLower(), displayFormat(ds, o)); };
    auto band = [&](const QString& o) { return ds.describe(o + QStringLiteral(".band")).toLower(); };
    auto type = [&](const QString& o) { return ds.describe(o + QStringLiteral(".type")); };
    auto visible = [&](const QString& o) { return ds.describe(o + QStringLiteral(".visible")) != QLatin1String("0"); };
    // A sum alone (库存查询's of a price times a quantity), not a sum in a
    // larger expression.
    static const QRegularExpression sum(QStringLiteral(R"(^sum\s*\(([^()]*?)(\sfor\s[^()]*)?\)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& o : objects) {
        if (type(o) == u"column" && visible(o)) {
            const QString mask = unquoted(ds.describe(o + QStringLiteral(".editmask.mask")));
            const QString f = shown(o);
            if (mask != u"?" && mask != u"!" && !mask.isEmpty() && numberFormat(mask) && numberFormat(f)
                && numericType(ds.describe(o + QStringLiteral(".coltype"))) && shownAs(mask) != shownAs(f))
                out << QStringLiteral("%1 %2: typed as \"%3\", shown as \"%4\"")
                           .arg(layout, o, shownAs(mask), shownAs(f));
        }
        if (type(o) != u"compute" || band(o) == u"detail" || !visible(o))
            continue;
        const QRegularExpressionMatch m = sum.match(expressionOf(ds, o));
        if (!m.hasMatch())
            continue;
        const QString of = squeezed(m.captured(1));
        // The column summed, or the rows' compute of the same expression.
        QString column;
        for (const QString& c : objects)
            if (band(c) == u"detail"
                && (c.toLower() == of || (type(c) == u"compute" && squeezed(expressionOf(ds, c)) == of))
                && (type(c) == u"column" || type(c) == u"compute")) {
                column = c;
                break;
            }
        if (column.isEmpty() || !numberFormat(shown(column)) || !numberFormat(shown(o)))
            continue;
        if (type(column) == u"column" && !numericType(ds.describe(column + QStringLiteral(".coltype"))))
            continue;
        if (shownAs(shown(o)) != shownAs(shown(column)))
            out << QStringLiteral("%1 %2 (sum of %3): shows \"%4\", its column \"%5\"")
                       .arg(layout, o, column, shownAs(shown(o)), shownAs(shown(column)));
    }
    for (const QString& line : std::as_const(out))
        qWarning().noquote() << line;
    return out;
}

// The formats a window or the print sets, set as they set them: a
// column's, its totals' with it (bizcore::showFigureFormat), then a total
// named itself.
rt::DataStore& shownWith(rt::DataStore& ds, const QMap<QString, QString>& formats)
{
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        if (ds.columnNumber(it.key()) > 0)
            bizcore::showFigureFormat(ds, it.key(), it.value());
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        if (ds.columnNumber(it.key()) <= 0 && ds.describe(it.key() + QStringLiteral(".type")) == u"compute")
            ds.modify(it.key() + QStringLiteral(".Format=") + rt::quoteLiteral(it.value()));
    return ds;
}

// Every layout file the programs carry, by its name: a name two programs
// carry, each its own copy (the office's and the till's), twice.
QMultiMap<QString, QString> layoutFiles()
{
    QMultiMap<QString, QString> out;
    for (const char* root : {"business", "pos", "frame", "client", "designer", "updater"}) {
        QDirIterator it(tarvo::test::sourcePath(QString::fromLatin1(root)), {QStringLiteral("*.dwo")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(u"/layouts/"))
                out.insert(QFileInfo(path).completeBaseName(), path);
        }
    }
    return out;
}

// The layout texts the seed files of a folder store (T_Bill_Style's
// DwSyntax), each named by its file and the template's name.
QList<std::pair<QString, QString>> seededLayouts(const QString& folder)
{
    QList<std::pair<QString, QString>> out;
    static const QRegularExpression literal(QStringLiteral(
        R"(\(\s*(\d+)\s*,\s*'([^']*)'\s*,\s*'([^']*)'\s*,\s*'([^']*)'\s*,\s*'(release 1;(?:[^']|'')*)')"));
    for (const QString& f : QDir(tarvo::test::sourcePath(folder)).entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        QFile file(tarvo::test::sourcePath(folder + u'/' + f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString sql = QString::fromUtf8(file.readAll());
        for (auto it = literal.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({QStringLiteral("%1/%2 %3").arg(folder, f, m.captured(3)),
                        m.captured(5).replace(QStringLiteral("''"), QStringLiteral("'"))});
        }
    }
    return out;
}

// A layout whose price and quantity are shown in the column settings'
// formats: the print templates and receipts (the print applies the
// delivery kind's), and the document editors' grids.
bool takesSettingsFormats(const QString& layout)
{
    const QString n = layout.toLower();
    return n.contains(u"print") || n.contains(u"receipt") || n.contains(u"pos_bill") || n.contains(u"bill_style")
        || n.contains(u"dw_bill") || n.contains(u"template") || n.contains(u"小票") || n.startsWith(u"t_bill_style")
        || n.startsWith(u"db/");
}

// Layouts not widened yet, each still too narrow for a figure of its kind:
// the test lists their figures as warnings and fails once one of them
// holds its figures (then it comes off the list) or another falls short.
const QStringList kStillNarrow{};

// The failures of layouts on kStillNarrow moved to *tolerated; a listed
// layout measured and found wide enough is named in the result.
QStringList untolerated(const QStringList& narrow, const QStringList& measuredLayouts)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& line : narrow) {
        bool listed = false;
        for (const QString& l : kStillNarrow)
            if (line.startsWith(l + u' ')) {
                seen.insert(l);
                listed = true;
            }
        if (!listed)
            out << line;
    }
    for (const QString& l : measuredLayouts)
        if (kStillNarrow.contains(l) && !seen.contains(l))
            out << l + QStringLiteral(": holds its figures now, take it off kStillNarrow");
    return out;
}

} // namespace

class TestFigureWidths : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;
    QMap<QString, QString> settingsFormats;

    QMap<QString, QString> formatsFor(const QString& layout) const
    {
        QMap<QString, QString> out = takesSettingsFormats(layout) ? settingsFormats : QMap<QString, QString>();
        // The lists whose windows set their columns' formats from the column
        // settings as they open.
        struct Set {
            const char* layout;
            const char* flag;
            const char* setting;
            QStringList columns;
        };
        static const QList<Set> sets{
            {"dw_product_brow", "2", "Price", {"inprice", "price", "price2", "price3", "price4", "price5"}},
            {"dw_store_query", "2", "Amount", {"amount"}},
            {"dw_store_query", "2", "Price", {"price", "inprice"}},
            {"dw_store_acc", "2", "Amount", {"amount", "s_amount"}},
            {"dw_bill_dd_brow", "6", "Amount", {"billnum", "s_billnum"}},
            {"dw_rpt_dzd", "2", "Price", {"price"}},
            {"dw_rpt_dzd", "2", "Amount", {"amount"}},
            {"dw_rpt_in_dzd", "4", "Price", {"price"}},
            {"dw_rpt_in_dzd", "4", "Amount", {"amount"}},
        };
        for (const Set& set : sets)
            if (layout == QLatin1String(set.layout))
                for (const QString& c : set.columns)
                    out.insert(c, bizcore::colFormat(QString::fromLatin1(set.flag), QString::fromLatin1(set.setting)));
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // As the print and the till take them (takeReceiptFormats).
        settingsFormats = {
            {QStringLiteral("price"), bizcore::colFormat(QStringLiteral("2"), QStringLiteral("Price"))},
            {QStringLiteral("amount"), bizcore::colFormat(QStringLiteral("2"), QStringLiteral("Amount"))},
            {QStringLiteral("s_amount"), bizcore::colFormat(QStringLiteral("2"), QStringLiteral("Amount"))}};
        QVERIFY(!settingsFormats.value(QStringLiteral("price")).isEmpty());
    }
    void cleanup() { fx.tearDown(); }

    // The classifier against the figures the case names.
    void figures()
    {
        rt::DataStore ds;
        QVERIFY(ds.setDataObject(QStringLiteral("dw_pos_receipt")) == 1);
        Classifier c(ds, QStringLiteral("dw_pos_receipt"), settingsFormats);
        QCOMPARE(c.figure(QStringLiteral("price"))->text, QStringLiteral("99,999.99"));
        QCOMPARE(int(c.figure(QStringLiteral("billmoney"))->kind), int(Kind::Line));
        QCOMPARE(int(c.figure(QStringLiteral("c_hj"))->kind), int(Kind::Document));
        QCOMPARE(int(c.figure(QStringLiteral("sortid"))->kind), int(Kind::RowNumber));
        QVERIFY(!c.figure(QStringLiteral("billdate")));
    }

    void builtInLayouts()
    {
        const QMultiMap<QString, QString> files = layoutFiles();
        QVERIFY(files.size() > 200);
        QStringList narrow, names;
        int measured = 0;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(it.value());
            QVERIFY(f.open(QIODevice::ReadOnly));
            rt::DataStore ds;
            if (ds.create(QString::fromUtf8(f.readAll())) != 1)
                continue; // a fragment (a base of no layout of its own)
            narrow << tooNarrow(shownWith(ds, formatsFor(it.key())), it.key(), {}, &measured);
            names << it.key();
        }
        QVERIFY2(measured > 800, qPrintable(QString::number(measured)));
        narrow = untolerated(narrow, names);
        QVERIFY2(narrow.isEmpty(),
                 qPrintable(QStringLiteral("%1 too narrow:\n").arg(narrow.size()) + narrow.join(u'\n')));
    }

    // Each total shows as the lines it sums (grouped, with their decimals),
    // and a figure is typed as it is shown; the document editors' grids
    // with the column settings they apply as they open.
    void totalsAsTheirLines()
    {
        const QMap<QString, QString> editors{{QStringLiteral("dw_bill_det"), QStringLiteral("2")},
                                             {QStringLiteral("dw_bill_in_det"), QStringLiteral("4")},
                                             {QStringLiteral("dw_bill_dd_det"), QStringLiteral("6")},
                                             {QStringLiteral("dw_bill_wx_det"), QStringLiteral("14")}};
        QStringList apart;
        int layouts = 0;
        const QMultiMap<QString, QString> files = layoutFiles();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(it.value());
            QVERIFY(f.open(QIODevice::ReadOnly));
            rt::DataStore ds;
            if (ds.create(QString::fromUtf8(f.readAll())) != 1)
                continue;
            QMap<QString, QString> formats = formatsFor(it.key());
            if (editors.contains(it.key())) {
                bizcore::ColumnSettings settings(editors.value(it.key()), it.key() == u"dw_bill_dd_det" ? 10 : 1);
                QVERIFY(settings.load() > 0);
                settings.apply(ds);
                formats.clear();
            }
            apart << formatsApart(shownWith(ds, formats), it.key(), {});
            ++layouts;
        }
        QVERIFY(layouts > 200);
        const QStringList seeded =
            tmpltest::rows(QStringLiteral("SELECT IID, ReportDw FROM T_Bill_Style ORDER BY IID"));
        bizcore::TemplateStore store;
        for (const QString& row : seeded) {
            const QStringList f = row.split(u'|');
            const bizcore::StoredLayout stored = store.layoutById(f.at(0).toInt());
            if (!stored.ok())
                continue;
            rt::DataStore ds;
            QVERIFY2(bizcore::TemplateStore::createView(ds, stored) == 1, qPrintable(row));
            apart << formatsApart(shownWith(ds, settingsFormats),
                                  QStringLiteral("T_Bill_Style %1 %2").arg(f.at(0), f.at(1)), {});
        }
        for (const auto& [name, text] : seededLayouts(QStringLiteral("db/chain"))) {
            rt::DataStore ds;
            QVERIFY2(ds.create(text) == 1, qPrintable(name));
            apart << formatsApart(shownWith(ds, settingsFormats), name, {});
        }
        QVERIFY2(apart.isEmpty(), qPrintable(QStringLiteral("%1 apart:\n").arg(apart.size()) + apart.join(u'\n')));
    }

    // The office's reports by shop name a chain's shops whole in their 门店
    // column.
    void shopColumns()
    {
        QStringList layouts;
        for (const QString& f : QDir(tarvo::test::sourcePath(QStringLiteral("business/reports/layouts")))
                                    .entryList({QStringLiteral("*_shops.dwo")}, QDir::Files, QDir::Name))
            layouts << QFileInfo(f).completeBaseName();
        QVERIFY(layouts.contains(QStringLiteral("dw_rpt_khnb_shops"))
                && layouts.contains(QStringLiteral("dw_rpt_ywy_shops")));
        QStringList narrow;
        for (const QString& name : layouts) {
            rt::DataStore ds;
            QVERIFY2(ds.setDataObject(name) == 1, qPrintable(name));
            const int needs = rt::figureTextUnits(ds, QStringLiteral("shop"), {QStringLiteral("40 分店40号")});
            const int has = ds.describe(QStringLiteral("shop.width")).toInt();
            QVERIFY2(needs > 0, qPrintable(name));
            if (needs > has)
                narrow << QStringLiteral("%1: needs %2, has %3").arg(name).arg(needs).arg(has);
        }
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u'\n')));
    }

    // The seeded templates as a first edition's database stores them (the
    // print builds them as the store gives them), and the chain's seeds.
    void seededTemplates()
    {
        const QStringList seeded =
            tmpltest::rows(QStringLiteral("SELECT IID, ReportDw FROM T_Bill_Style ORDER BY IID"));
        QVERIFY(seeded.size() > 10);
        QStringList narrow, names;
        bizcore::TemplateStore store;
        int measured = 0;
        for (const QString& row : seeded) {
            const QStringList f = row.split(u'|');
            const bizcore::StoredLayout stored = store.layoutById(f.at(0).toInt());
            if (!stored.ok())
                continue;
            rt::DataStore ds;
            QVERIFY2(bizcore::TemplateStore::createView(ds, stored) == 1, qPrintable(row));
            const QString name = QStringLiteral("T_Bill_Style %1 %2").arg(f.at(0), f.at(1));
            narrow << tooNarrow(shownWith(ds, settingsFormats), name, {}, &measured);
            names << name;
        }
        int chain = 0;
        for (const auto& [name, text] : seededLayouts(QStringLiteral("db/chain"))) {
            rt::DataStore ds;
            QVERIFY2(ds.create(text) == 1, qPrintable(name));
            narrow << tooNarrow(shownWith(ds, settingsFormats), name, {}, &measured);
            names << name;
            ++chain;
        }
        QVERIFY(chain >= 1);
        QVERIFY2(measured > 60, qPrintable(QString::number(measured)));
        narrow = untolerated(narrow, names);
        QVERIFY2(narrow.isEmpty(),
                 qPrintable(QStringLiteral("%1 too narrow:\n").arg(narrow.size()) + narrow.join(u'\n')));
    }
};

QTEST_MAIN(TestFigureWidths)
#include "test_figure_widths.moc"
