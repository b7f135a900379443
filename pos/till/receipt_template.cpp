/*
 * Turns a template row into the values the receipt printing reads. fromRow builds a
 * ReceiptTemplate without touching shared state; publish then writes it to the globals and to one
 * kept copy, which kept() returns. Until the first publish the kept copy has iid 0 and names()
 * matches nothing.
 */
#include "pos/till/receipt_template.h"

#include "pos/till/till_grid.h"

#include "client/globals.h"
#include "runtime/core/units.h"
#include "runtime/dw/layout.h"

QString gv_modelname;
QString gv_possize;
qint64 gi_posrow = 0;

namespace pos {

namespace {

// Null, blank or unreadable text counts as 0, so a bad margin becomes no margin, and a bad width
// or height makes pageSizeText return empty text.
double number(const rt::Value& v)
{
    if (v.isNull())
        return 0;
    if (v.isNumber())
        return v.toDecimal().toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

} // namespace

QString ReceiptTemplate::pageSizeText(const rt::Value& width, const rt::Value& height, const rt::Value& top,
                                      const rt::Value& left, const rt::Value& ori, const rt::Value& moveTop,
                                      const rt::Value& moveLeft)
{
    const double w = number(width), h = number(height);
    if (!(w > 0 && h > 0))
        return {};
    auto units = [](const rt::Value& cm, rt::Axis axis) { return QString::number(rt::cmToUnits(number(cm), axis)); };
    // Sizes arrive in centimetres: 5.8 by 20 starts the text with "58*200". Seven parts are always
    // joined, so a blank orientation keeps its place between two stars.
    return QStringList{QString::number(qRound64(w * 10)),
                       QString::number(qRound64(h * 10)),
                       units(top, rt::Axis::Y),
                       units(left, rt::Axis::X),
                       textOf(ori).trimmed(),
                       units(moveTop, rt::Axis::Y),
                       units(moveLeft, rt::Axis::X)}
        .join(u'*');
}

QString ReceiptTemplate::layoutText(const QString& stored)
{
    QString t = stored;
    t.replace(QStringLiteral("''"), QStringLiteral("'"));
    // The objects move on the parsed layout: cutting the text after the tag
    // took whatever attribute stood there. A text that does not parse goes
    // on unchanged, for the print to name it.
    std::optional<rt::Layout> layout = rt::Layout::parse(t);
    // With nothing to move, the text is returned as it stands rather than written anew from the
    // parsed layout.
    if (!layout || layout->moveForeTaggedToForeground() == 0)
        return t;
    return layout->syntax();
}

ReceiptTemplate ReceiptTemplate::fromRow(const Rows& a)
{
    ReceiptTemplate t;
    auto v = [&](const char* c) { return a.first(QString::fromLatin1(c)); };
    t.iid = v("IID").isNull() ? 0 : v("IID").toDecimal().toInt64();
    t.modelName = textOf(v("ReportDw"));
    t.pageSize = pageSizeText(v("BillWidth"), v("BillHeight"), v("BillTop"), v("BillLeft"), v("Ori"), v("MoveTop"),
                              v("MoveLeft"));
    t.rows = qint64(number(v("Row")));
    t.isShowSort = v("IsShowSort").isNull() ? 0 : v("IsShowSort").toLong();
    t.page = TemplateGeometry::normalise(v("BillWidth"), v("BillHeight"), v("BillTop"), v("BillLeft"), v("MoveTop"),
                                         v("MoveLeft"));
    t.syntax = layoutText(textOf(v("DwSyntax")));
    // The flag tells a row without the EditStamp column from one whose stamp is null or 0, since
    // stamp is 0 in each case.
    t.stamped = a.found() && a.rows.column(QStringLiteral("EditStamp")) > 0;
    t.stamp = v("EditStamp").isNull() ? 0 : v("EditStamp").toDecimal().toInt64();
    return t;
}

namespace {
ReceiptTemplate& keptTemplate()
{
    static ReceiptTemplate kept;
    return kept;
}
} // namespace

const ReceiptTemplate& ReceiptTemplate::kept() { return keptTemplate(); }

bool ReceiptTemplate::names(const QString& reportDw) const
{
    return iid > 0 && modelName.trimmed().compare(reportDw.trimmed(), Qt::CaseInsensitive) == 0;
}

void ReceiptTemplate::publish() const
{
    gv_styleid = int(iid);
    gv_modelname = modelName;
    gv_possize = pageSize;
    gi_posrow = rows;
    gv_possyntax = syntax;
    // Globals and kept copy are set together, so both describe the same template.
    keptTemplate() = *this;
}

} // namespace pos
