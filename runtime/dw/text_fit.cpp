#include "runtime/dw/text_fit.h"

#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"

#include <QFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace rt {

qreal wrappedTextHeight(const QString& text, const QString& face, qreal points, int weight, qreal widthPx)
{
    if (text.isEmpty() || widthPx <= 0)
        return 0;
    QFont font(face.isEmpty() ? QStringLiteral("宋体") : face);
    font.setPointSizeF(std::max<qreal>(1, points));
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    // The renderer's spacing: lines 1.15 em apart, the first baseline one em
    // down, the ideographs reaching 0.12 em below it.
    const qreal em = font.pointSizeF() * ScreenDpi / 72.0;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int count = 0;
    for (const QString& paragraph : lines.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            ++count;
        }
        layout.endLayout();
    }
    return count == 0 ? 0 : em + 1.15 * em * (count - 1) + 0.12 * em;
}

int fitTextHeight(DataStore& grid, const QString& object)
{
    auto number = [&](const QString& property, bool* ok) { return grid.describe(object + u'.' + property).toDouble(ok); };
    bool okW = false, okH = false, okF = false;
    const qreal width = number(QStringLiteral("Width"), &okW);
    const qreal height = number(QStringLiteral("Height"), &okH);
    const qreal fontHeight = number(QStringLiteral("Font.Height"), &okF);
    if (!okW || !okH || !okF || grid.describe(object + QStringLiteral(".Type")) != u"text")
        return -1;
    bool okWeight = false;
    int weight = grid.describe(object + QStringLiteral(".Font.Weight")).toInt(&okWeight);
    if (!okWeight)
        weight = 400;
    QString text = grid.describe(object + QStringLiteral(".Text"));
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    const qreal needed = wrappedTextHeight(text, grid.describe(object + QStringLiteral(".Font.Face")),
                                           fontPointsFromHeight(int(fontHeight)), weight,
                                           unitsToPixelsF(width, Axis::X));
    const int units = pixelsToUnits(needed, Axis::Y) + 1;
    if (units <= height)
        return 0;
    const int grow = units - int(height);
    grid.modify(object + QStringLiteral(".Height=") + QString::number(units));
    const QString band = grid.describe(object + QStringLiteral(".Band"));
    bool okBand = false;
    const int bandHeight = grid.describe(QStringLiteral("rizazarori.") + band + QStringLiteral(".Height")).toInt(&okBand);
    if (okBand)
        grid.modify(QStringLiteral("rizazarori.") + band + QStringLiteral(".Height=") + QString::number(bandHeight + grow));
    return grow;
}

} // namespace rt
