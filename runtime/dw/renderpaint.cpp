// Drawing of the object kinds onto a painter, in device pixels.
#include "runtime/core/barcodehook.h"
#include "runtime/core/colour.h"
#include "runtime/core/format.h"
#include "runtime/core/paths.h"
#include "runtime/core/units.h"
#include "runtime/dw/renderprivate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

namespace {
// The symbology number of Code 128 in layouts and label windows.
constexpr int CodeSymbology128 = 8;
} // namespace

namespace {

// System colours on paper: the light scheme the layouts were drawn for,
// whatever the desktop's theme (dark window text on a dark theme would be
// white text on white paper).
const QPalette& paperPalette()
{
    static const QPalette palette = [] {
        QPalette p;
        const QColor face(240, 240, 240);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
            p.setColor(role, face);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            p.setColor(role, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Midlight, QColor(227, 227, 227));
        p.setColor(QPalette::Mid, QColor(160, 160, 160));
        p.setColor(QPalette::Dark, QColor(171, 171, 171));
        p.setColor(QPalette::Shadow, QColor(105, 105, 105));
        p.setColor(QPalette::Highlight, QColor(0, 120, 215));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(QPalette::Link, QColor(0, 102, 204));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(109, 109, 109));
        return p;
    }();
    return palette;
}

Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// brush.hatch: 0 horizontal, 1 backward diagonal, 2 vertical, 3 cross,
// 4 forward diagonal, 5 diagonal cross, 6 solid, 7 transparent.
Qt::BrushStyle brushStyle(int hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::BDiagPattern;
    case 2: return Qt::VerPattern;
    case 3: return Qt::CrossPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::DiagCrossPattern;
    case 7: return Qt::NoBrush;
    default: return Qt::SolidPattern;
    }
}

// A computed picture: the expression is bitmap(…).
bool isBitmapExpression(const QString& expression)
{
    const QString t = expression.trimmed();
    if (!t.startsWith(u"bitmap", Qt::CaseInsensitive))
        return false;
    return QStringView(t).mid(6).trimmed().startsWith(u'(');
}

void drawFrame(QPainter& p, const QRectF& r, const QColor& topLeft, const QColor& bottomRight, qreal w)
{
    p.fillRect(QRectF(r.left(), r.top(), r.width(), w), topLeft);
    p.fillRect(QRectF(r.left(), r.top(), w, r.height()), topLeft);
    p.fillRect(QRectF(r.left(), r.bottom() - w, r.width(), w), bottomRight);
    p.fillRect(QRectF(r.right() - w, r.top(), w, r.height()), bottomRight);
}

// border: 0 none, 1 shadow box, 2 box, 3 resize frame, 4 underline,
// 5 3D lowered, 6 3D raised. Drawn on the object's edge, px = one screen pixel.
void drawBorder(QPainter& p, const QRectF& r, int border, qreal px)
{
    if (border <= 0 || r.isEmpty())
        return;
    const QColor black(0, 0, 0), dark(128, 128, 128), light(255, 255, 255), face(212, 208, 200);
    switch (border) {
    case 1: // a box with a shadow below and to the right
        drawFrame(p, r, black, black, px);
        p.fillRect(QRectF(r.left() + 2 * px, r.bottom(), r.width(), 2 * px), dark);
        p.fillRect(QRectF(r.right(), r.top() + 2 * px, 2 * px, r.height()), dark);
        break;
    case 2: drawFrame(p, r, black, black, px); break;
    case 3:
        drawFrame(p, r.adjusted(-2 * px, -2 * px, 2 * px, 2 * px), face, dark, 2 * px);
        drawFrame(p, r, black, black, px);
        break;
    case 4: p.fillRect(QRectF(r.left(), r.bottom() - px, r.width(), px), black); break;
    case 5:
        drawFrame(p, r, dark, light, px);
        drawFrame(p, r.adjusted(px, px, -px, -px), black, face, px);
        break;
    case 6:
        drawFrame(p, r, light, dark, px);
        drawFrame(p, r.adjusted(px, px, -px, -px), face, black, px);
        break;
    default: break;
    }
}

// Screen pixels of a border's frame beside the box's text.
int textInset(int border)
{
    switch (border) {
    case 1:
    case 2:
    case 3: return 1;
    case 5:
    case 6: return 2;
    default: return 0;
    }
}

Qt::Alignment horizontal(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// Text in a box, clipped to it. Several lines (line breaks, or a text too
// wide for a box tall enough for two lines) wrap at words from the top;
// one line is centred vertically. Lines are 1.15 em apart, as in the faces
// the layouts were drawn for: the CJK faces here have a taller line box, and
// boxes sized for those faces would cut off every later line. A text wider
// than its box for which isFigure holds is a figure and shows as "###": cut
// at its edge it would read as another number.
void drawText(QPainter& p, const QRectF& r, QString text, int alignment, const QFont& font, const QColor& c,
              const std::function<bool()>& isFigure = {})
{
    if (text.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    p.setFont(font);
    p.setPen(c);
    const QFontMetricsF fm(font, p.device());
    const qreal dpiY = p.device() ? p.device()->logicalDpiY() : 96;
    const qreal em = font.pointSizeF() * dpiY / 72.0;
    const qreal advance = 1.15 * em;
    qreal width = fm.horizontalAdvance(text);
    if (isFigure && width > r.width() && isFigure()) {
        text = QStringLiteral("###");
        width = fm.horizontalAdvance(text);
    }
    const bool wraps = text.contains(u'\n') || (width > r.width() && r.height() >= 1.8 * advance);
    if (!wraps) {
        // Centred on the ideographs' em box (0.88 em above the baseline to
        // 0.12 below), not on the taller line box, so that a box one em high
        // holds the glyphs and their underline.
        qreal x = r.left();
        if (alignment == 1)
            x = r.right() - width;
        else if (alignment == 2)
            x = r.left() + (r.width() - width) / 2;
        const qreal baseline = r.center().y() + 0.38 * em;
        // Text that stays inside its box needs no clip (clips are what makes
        // a page of text slow on PDF).
        const bool inside =
            width <= r.width() && baseline - 0.88 * em >= r.top() - 0.5 && baseline + 0.12 * em <= r.bottom() + 0.5;
        if (!inside) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
        }
        p.drawText(QPointF(x, baseline), text);
        if (!inside)
            p.restore();
        return;
    }
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    QTextOption option(horizontal(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Every line first, then those whose characters fit whole in the box:
    // a line cut by the box's bottom showed the tops of its characters
    // under the last whole one. A text with more lines than the box holds
    // ends its last line in "…", so that the cut shows.
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    struct Line {
        QTextLayout* layout;
        int index;
        QString rest; // the paragraphs' text from this line on
    };
    std::vector<Line> lines;
    const QStringList texts = text.split(u'\n');
    qreal baseline = em; // from the box's top
    for (qsizetype k = 0; k < texts.size(); ++k) {
        auto& layout = paragraphs.emplace_back(std::make_unique<QTextLayout>(texts.at(k), font, p.device()));
        layout->setTextOption(option);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(r.width());
            line.setPosition(QPointF(0, baseline - line.ascent()));
            baseline += advance;
            QStringList rest{texts.at(k).mid(line.textStart())};
            rest += texts.mid(k + 1);
            lines.push_back({layout.get(), line.lineNumber(), rest.join(u' ')});
        }
        layout->endLayout();
        if (baseline - em > r.height())
            break;
    }
    std::size_t fit = 0;
    while (fit < lines.size() && em + qreal(fit) * advance + 0.12 * em <= r.height() + 0.5)
        ++fit;
    fit = std::max<std::size_t>(fit, 1); // a box lower than a line shows what it can of the first
    for (std::size_t i = 0; i < std::min(fit, lines.size()); ++i) {
        const QTextLine line = lines[i].layout->lineAt(lines[i].index);
        if (i + 1 < fit || fit >= lines.size()) {
            line.draw(&p, r.topLeft());
            continue;
        }
        const QString cut = fm.elidedText(lines[i].rest, Qt::ElideRight, r.width());
        const qreal w = fm.horizontalAdvance(cut);
        qreal x = r.left();
        if (alignment == 1)
            x = r.right() - w;
        else if (alignment == 2)
            x = r.left() + (r.width() - w) / 2;
        p.drawText(QPointF(x, r.top() + line.y() + line.ascent()), cut);
    }
    p.restore();
}

void drawPicture(QPainter& p, const QRectF& r, const QImage& image, bool invert)
{
    if (image.isNull() || r.isEmpty())
        return;
    if (!invert) {
        p.drawImage(r, image);
        return;
    }
    QImage inverted = image.convertToFormat(QImage::Format_ARGB32);
    inverted.invertPixels();
    p.drawImage(r, inverted);
}

} // namespace

QColor Renderer::colour(qint64 code) const
{
    return m_options.screen ? colorFromCode(code) : colorFromCode(code, paperPalette());
}

void Renderer::paintObject(QPainter& p, const UnitMapper& m, const PlacedObject& po) const
{
    const LayoutObject& o = *po.object;
    const int row = po.row;
    const RenderScope& sc = po.scope;
    const bool hasRow = row >= 1 && row <= m_source.rowCount();
    auto num = [&](QStringView a, qreal fallback) { return propNumber(o, a, row, sc, fallback); };
    auto code = [&](QStringView a, qint64 fallback) { return qint64(num(a, qreal(fallback))); };
    const qreal px = std::max<qreal>(1, std::round(m.dpiY / 96.0 * m.zoom)); // one screen pixel

    auto pen = [&]() -> QPen {
        const int style = int(num(u"pen.style", 0));
        if (style == 5)
            return QPen(Qt::NoPen);
        const QColor c = colour(code(u"pen.color", ColorCode::Black));
        if (c.alpha() == 0)
            return QPen(Qt::NoPen);
        const qreal w = std::max(px, std::round(m.x(num(u"pen.width", 5))));
        QPen pn(c, w, penStyle(style), Qt::FlatCap, Qt::MiterJoin);
        return pn;
    };

    if (o.kind == u"line") {
        const QPen pn = pen();
        if (pn.style() == Qt::NoPen)
            return;
        p.setPen(pn);
        QPointF a = m.point(po.line.p1()), b = m.point(po.line.p2());
        // Whole pixels, so that a one-pixel line covers one row of pixels.
        a = QPointF(std::round(a.x()), std::round(a.y()));
        b = QPointF(std::round(b.x()), std::round(b.y()));
        if (pn.widthF() <= px * 1.5) {
            const QPointF half(0.5, 0.5);
            a += half;
            b += half;
        }
        p.drawLine(a, b);
        return;
    }

    const QRectF r = m.rect(po.rect);
    if (o.kind == u"rectangle" || o.kind == u"roundrectangle" || o.kind == u"ellipse") {
        const QPen pn = pen();
        const int hatch = int(num(u"brush.hatch", 6));
        QBrush brush(Qt::NoBrush);
        const QColor bc = colour(code(u"brush.color", ColorCode::White));
        if (hatch != 7 && bc.alpha() > 0)
            brush = QBrush(bc, brushStyle(hatch));
        const qreal w = pn.style() == Qt::NoPen ? 0 : pn.widthF();
        const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(pn);
        p.setBrush(brush);
        if (o.kind == u"ellipse") {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawEllipse(inner);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (o.kind == u"roundrectangle") {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawRoundedRect(inner, m.x(num(u"ellipsewidth", 0)), m.y(num(u"ellipseheight", 0)));
            p.setRenderHint(QPainter::Antialiasing, false);
        } else {
            p.drawRect(inner);
        }
        p.setBrush(Qt::NoBrush);
        return;
    }

    if (o.kind == u"barcode") {
        // Bars of the object's colour on its ground (black on white unless set).
        const QColor bars = colour(code(u"color", ColorCode::Black));
        const QColor ground = int(num(u"background.mode", 0)) == 1
            ? QColor(Qt::transparent)
            : colour(code(u"background.color", ColorCode::White));
        paintBarcode(p, r, propText(o, u"value", row, sc), int(num(u"barcodetype", 8)), bars, ground);
        drawBorder(p, r, int(num(u"border", 0)), px);
        return;
    }

    // Background of the textual kinds and pictures: mode 0 paints it.
    const int border = int(num(u"border", 0));
    if (o.kind != u"button" && int(num(u"background.mode", 0)) == 0 && o.attrs.contains(u"background.color")) {
        const QColor bg = colour(code(u"background.color", ColorCode::Transparent));
        if (bg.alpha() > 0)
            p.fillRect(r, bg);
    }

    if (o.kind == u"bitmap") {
        drawPicture(p, r, picture(propText(o, u"filename", row, sc)), num(u"invert", 0) != 0);
        drawBorder(p, r, border, px);
        return;
    }
    if (o.kind == u"report") {
        paintNested(p, m, po);
        drawBorder(p, r, border, px);
        return;
    }

    QString face = propText(o, u"font.face", row, sc).trimmed();
    if (face.isEmpty())
        face = QStringLiteral("宋体");
    const qreal points = std::max<qreal>(1, fontPointsFromHeight(int(num(u"font.height", -9)))) * m.zoom;
    const int weight = std::clamp(int(num(u"font.weight", 400)), 100, 900);
    const bool italic = num(u"font.italic", 0) != 0;
    const bool underline = num(u"font.underline", 0) != 0;
    const bool strikeOut = num(u"font.strikethrough", 0) != 0;
    const QString fontKey = face + u'\x1f' + QString::number(points, 'g', 17) + u'\x1f' + QString::number(weight)
        + u'\x1f' + QChar(u'0' + italic) + QChar(u'0' + underline) + QChar(u'0' + strikeOut);
    auto kept = m_cache->fonts.constFind(fontKey);
    if (kept == m_cache->fonts.constEnd()) {
        QFont made(face);
        made.setPointSizeF(points);
        made.setWeight(QFont::Weight(weight));
        made.setItalic(italic);
        made.setUnderline(underline);
        made.setStrikeOut(strikeOut);
        // Unshaped glyphs come straight from the character map, so that the
        // text of a PDF reads back as it was printed.
        made.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
        kept = m_cache->fonts.insert(fontKey, made);
    }
    const QFont& font = *kept;
    const QColor fg = [&] {
        const QColor c = colour(code(u"color", ColorCode::WindowText));
        return c.alpha() > 0 ? c : QColor(Qt::black);
    }();
    const int alignment = int(num(u"alignment", 0));

    if (o.kind == u"button") {
        QColor face = colour(ColorCode::ButtonFace);
        if (int(num(u"background.mode", 2)) == 0) {
            const QColor bg = colour(code(u"background.color", ColorCode::ButtonFace));
            if (bg.alpha() > 0)
                face = bg;
        }
        p.fillRect(r, face);
        drawFrame(p, r, QColor(128, 128, 128), QColor(128, 128, 128), px);
        drawText(p, r, propText(o, u"text", row, sc), 2, font, fg);
        return;
    }
    if (o.kind == u"groupbox") {
        const QFontMetricsF fm(font, p.device());
        const QString title = propText(o, u"text", row, sc);
        const qreal mid = r.top() + fm.height() / 2;
        const QRectF frame(QPointF(r.left(), std::round(mid)), r.bottomRight());
        const qreal gapLeft = r.left() + 8 * px;
        const qreal gapRight = title.isEmpty() ? gapLeft : gapLeft + fm.horizontalAdvance(title) + 4 * px;
        const QColor line = colour(ColorCode::Black);
        p.fillRect(QRectF(frame.left(), frame.top(), gapLeft - frame.left(), px), line);
        p.fillRect(QRectF(gapRight, frame.top(), frame.right() - gapRight, px), line);
        p.fillRect(QRectF(frame.left(), frame.top(), px, frame.height()), line);
        p.fillRect(QRectF(frame.right() - px, frame.top(), px, frame.height()), line);
        p.fillRect(QRectF(frame.left(), frame.bottom() - px, frame.width(), px), line);
        if (!title.isEmpty())
            drawText(p, QRectF(gapLeft + 2 * px, r.top(), gapRight - gapLeft, fm.height()), title, 0, font, fg);
        return;
    }

    if (o.kind == u"column" && o.attrs.contains(u"checkbox.on")) {
        const int id = o.columnId();
        if (!hasRow || id < 1 || id > m_source.layout().columnCount())
            return;
        // A check box: a square ticked when the item is the "on" value.
        const QString on = propText(o, u"checkbox.on", row, sc, QStringLiteral("1"));
        const Value v = m_source.item(row, id);
        const bool checked =
            !v.isNull() && (v.toString() == on || (v.isNumber() && Value::order(v, Value(on).toDecimal()) == 0));
        const qreal side = std::min(r.height(), std::round(13 * px));
        const QString label = propText(o, u"checkbox.text", row, sc);
        // The box and its label go together: centred or put right as one.
        const qreal whole =
            side + (label.isEmpty() ? 0 : 3 * px + QFontMetricsF(font, p.device()).horizontalAdvance(label));
        qreal left = r.left();
        if (alignment == 2)
            left = std::max(r.left(), r.center().x() - whole / 2);
        else if (alignment == 1)
            left = std::max(r.left(), r.right() - whole);
        const QRectF box(std::round(left), std::round(r.center().y() - side / 2), side, side);
        p.fillRect(box, Qt::white);
        drawFrame(p, box, fg, fg, px);
        if (checked) {
            p.setPen(QPen(fg, 1.5 * px));
            p.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath path;
            path.moveTo(box.left() + side * 0.2, box.top() + side * 0.5);
            path.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
            path.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
            p.drawPath(path);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        if (!label.isEmpty())
            drawText(p, QRectF(box.right() + 3 * px, r.top(), r.right() - box.right() - 3 * px, r.height()), label, 0,
                     font, fg);
        drawBorder(p, r, border, px);
        return;
    }
    if (o.kind == u"compute" && isBitmapExpression(o.attrs.value(u"expression"))) {
        const Value v = m_source.evaluate(o.attrs.value(u"expression"), row, sc);
        if (!v.isNull())
            drawPicture(p, r, picture(v.toString()), false);
        drawBorder(p, r, border, px);
        return;
    }
    const QString text = objectText(po);
    if (face.compare(u"Code 128", Qt::CaseInsensitive) == 0) {
        // No such font here: the text is drawn as the Code 128 symbol the
        // face would have shown, in the text's colour.
        // Text the symbol cannot carry shows as text.
        if (text.isEmpty() || paintBarcode(p, r, text, CodeSymbology128, fg, QColor(Qt::transparent))) {
            drawBorder(p, r, border, px);
            return;
        }
    }
    if (o.kind == u"text") {
        drawText(p, r, text, alignment, font, fg);
        drawBorder(p, r, border, px);
        return;
    }
    // A field's text stands inside its frame, drawn after it: no letter
    // (the first one, an underscore below the line) lies under the frame.
    const qreal inset = textInset(border) * px;
    const QRectF inside = r.adjusted(inset, 0, -inset, 0);
    // The design view shows an expression wider than its box from its start.
    int align = alignment;
    if (m_options.definition && o.kind == u"compute"
        && QFontMetricsF(font, p.device()).horizontalAdvance(text) > inside.width())
        align = 0;
    drawBorder(p, r, border, px);
    if (m_options.definition)
        drawText(p, inside, text, align, font, fg);
    else
        drawText(p, inside, text, align, font, fg, [&] { return isFigure(po, text); });
}

bool Renderer::isFigure(const PlacedObject& po, const QString& text) const
{
    const LayoutObject& o = *po.object;
    if (o.kind == u"column") {
        const int id = o.columnId();
        if (po.row < 1 || po.row > m_source.rowCount() || id < 1 || id > m_source.layout().columnCount())
            return false;
        const QString type = m_source.layout().columnType(id).trimmed().toLower();
        if (!type.startsWith(u"decimal") && type != u"long" && type != u"number" && type != u"ulong" && type != u"real"
            && type != u"int")
            return false;
        // A code table's display text is no figure.
        const Value v = m_source.item(po.row, id);
        const QString fmt = propText(o, u"format", po.row, po.scope);
        return v.isNumber() && text == rt::format(v, fmt.isEmpty() ? QStringLiteral("[general]") : fmt);
    }
    if (o.kind == u"compute")
        return m_source.evaluate(o.attrs.value(u"expression"), po.row, po.scope).isNumber();
    return false;
}

QString Renderer::objectText(const PlacedObject& po) const
{
    if (!po.object)
        return QString();
    const LayoutObject& o = *po.object;
    const int row = po.row;
    if (o.kind == u"text" || o.kind == u"button" || o.kind == u"groupbox")
        return propText(o, u"text", row, po.scope);
    if (m_options.definition && o.kind == u"column")
        return o.name();
    if (m_options.definition && o.kind == u"compute")
        return isBitmapExpression(o.attrs.value(u"expression")) ? QString() : o.attrs.value(u"expression");
    if (o.kind == u"column") {
        const int id = o.columnId();
        if (row < 1 || row > m_source.rowCount() || id < 1 || id > m_source.layout().columnCount())
            return QString();
        return m_source.itemText(row, id, propText(o, u"format", row, po.scope));
    }
    if (o.kind == u"compute") {
        const QString expression = o.attrs.value(u"expression");
        if (isBitmapExpression(expression))
            return QString();
        const Value v = m_source.evaluate(expression, row, po.scope);
        const QString fmt = propText(o, u"format", row, po.scope);
        return rt::format(v, fmt.isEmpty() ? QStringLiteral("[general]") : fmt);
    }
    return QString();
}

QImage Renderer::picture(const QString& fileName) const
{
    if (fileName.trimmed().isEmpty())
        return QImage();
    const QString path = resolvePath(fileName.trimmed());
    auto it = m_cache->pictures.find(path);
    if (it == m_cache->pictures.end())
        it = m_cache->pictures.insert(path, QImage(path));
    return it.value();
}

void Renderer::paintNested(QPainter& p, const UnitMapper& m, const PlacedObject& po) const
{
    const std::shared_ptr<RenderSource> s = nested(*po.object, po.row);
    if (!s)
        return;
    const QRectF r = m.rect(po.rect);
    PageGeometry g;
    g.width = po.rect.width();
    g.height = po.rect.height();
    Renderer inner(*s, m_options);
    inner.setGeometry(g);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.translate(r.topLeft());
    inner.renderPage(p, 0, m.zoom * 100);
    p.restore();
}

// Grid style: lines between the cells of the header, detail and summary
// rows, from the detail columns' places.
void Renderer::paintGridLines(QPainter& p, const UnitMapper& m, const PageBand& band) const
{
    const Layout& l = m_source.layout();
    const AttributeList& root = l.root();
    if (root.number(u"processing") != 1)
        return;
    if (band.kind != PageBand::Header && band.kind != PageBand::Detail && band.kind != PageBand::Summary)
        return;
    if (band.rect.height() <= 0)
        return;
    const int lines = root.integer(u"grid.lines");
    if (lines == 1 || (lines == 2 && !m_options.screen) || (lines == 3 && m_options.screen))
        return;
    struct Cell {
        qreal x, right;
    };
    QList<Cell> cells;
    for (const LayoutObject& o : l.objects()) {
        if (o.band().compare(u"detail", Qt::CaseInsensitive) != 0 || o.kind == u"line")
            continue;
        if (o.attrs.number(u"visible", 1) == 0)
            continue;
        const std::optional<qreal> x = parseNumber(o.attrs.value(u"x"));
        const qreal w = o.attrs.number(u"width");
        if (x && w > 0)
            cells.append({*x, *x + w});
    }
    if (cells.isEmpty())
        return;
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
    QList<qreal> edges;
    edges.append(std::max<qreal>(0, cells.first().x - 4));
    for (int i = 0; i < cells.size(); ++i) {
        const qreal right = cells[i].right;
        if (i + 1 < cells.size() && cells[i + 1].x >= right && cells[i + 1].x - right < 64)
            edges.append((right + cells[i + 1].x) / 2);
        else
            edges.append(right + 4);
    }
    const qreal px = std::max<qreal>(1, std::round(m.dpiY / 96.0 * m.zoom));
    const QColor c(128, 128, 128);
    const qreal top = std::round(m.y(band.rect.top()));
    const qreal bottom = std::round(m.y(band.rect.bottom()));
    const qreal left = std::round(m.x(band.rect.left() + edges.first()));
    const qreal right = std::round(m.x(band.rect.left() + edges.last()));
    for (qreal e : edges) {
        const qreal x = std::round(m.x(band.rect.left() + e));
        p.fillRect(QRectF(x, top, px, bottom - top), c);
    }
    p.fillRect(QRectF(left, bottom - px, right - left + px, px), c);
    if (band.kind == PageBand::Header)
        p.fillRect(QRectF(left, top, right - left + px, px), c);
}

} // namespace rt
