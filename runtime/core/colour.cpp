#include "runtime/core/colour.h"

#include <QGuiApplication>

namespace rt {

namespace {

// What a system colour looks like when no GUI application gives a palette
// (headless rendering): the light grey scheme the layouts were drawn for.
// A default QPalette there would be black on black.
const QPalette& classicPalette()
{
    static const QPalette p = [] {
        QPalette q;
        const QColor face(240, 240, 240);
        q.setColor(QPalette::Window, face);
        q.setColor(QPalette::Button, face);
        q.setColor(QPalette::Base, Qt::white);
        q.setColor(QPalette::AlternateBase, face);
        q.setColor(QPalette::WindowText, Qt::black);
        q.setColor(QPalette::Text, Qt::black);
        q.setColor(QPalette::ButtonText, Qt::black);
        q.setColor(QPalette::Highlight, QColor(0, 120, 215));
        q.setColor(QPalette::HighlightedText, Qt::white);
        q.setColor(QPalette::Light, Qt::white);
        q.setColor(QPalette::Midlight, QColor(227, 227, 227));
        q.setColor(QPalette::Mid, QColor(160, 160, 160));
        q.setColor(QPalette::Dark, QColor(171, 171, 171));
        q.setColor(QPalette::Shadow, QColor(105, 105, 105));
        q.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
        q.setColor(QPalette::ToolTipText, Qt::black);
        q.setColor(QPalette::Link, QColor(0, 102, 204));
        q.setColor(QPalette::Disabled, QPalette::WindowText, QColor(109, 109, 109));
        q.setColor(QPalette::Disabled, QPalette::Text, QColor(109, 109, 109));
        return q;
    }();
    return p;
}

QColor rgb(quint32 low24) { return QColor(int(low24 & 0xFF), int((low24 >> 8) & 0xFF), int((low24 >> 16) & 0xFF)); }

// System colour n (the index a Windows layout stores after 0x08000000).
QColor systemColor(quint32 n, const QPalette& p)
{
    switch (n) {
    case 1:  // desktop
    case 12: // application workspace
    case 16: // button shadow
        return p.color(QPalette::Dark);
    case 2:  // active caption
    case 13: // highlight
    case 27: // active caption gradient
    case 29: // menu highlight
        return p.color(QPalette::Highlight);
    case 3:   // inactive caption
    case 28:  // inactive caption gradient
    case 128: // separator lines
        return p.color(QPalette::Mid);
    case 4:  // menu
    case 30: // menu bar
        return p.color(QPalette::Window);
    case 5: // window
        return p.color(QPalette::Base);
    case 6:  // window frame
    case 21: // 3-D dark shadow
        return p.color(QPalette::Shadow);
    case 7:  // menu text
    case 19: // inactive caption text
        return p.color(QPalette::WindowText);
    case 8: // window text
        return p.color(QPalette::Text);
    case 9:  // caption text
    case 14: // highlighted text
        return p.color(QPalette::HighlightedText);
    case 17: // grey text
        return p.color(QPalette::Disabled, QPalette::WindowText);
    case 18: // button text
        return p.color(QPalette::ButtonText);
    case 20: // button highlight
        return p.color(QPalette::Light);
    case 22: // 3-D light
        return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 26: // hot-tracked item
        return p.color(QPalette::Link);
    default: // 0 scroll bar, 10 and 11 borders, 15 button face, unknown
        return p.color(QPalette::Button);
    }
}

} // namespace

QColor colorFromCode(qint64 code)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return colorFromCode(code, QGuiApplication::palette());
    return colorFromCode(code, classicPalette());
}

QColor colorFromCode(qint64 code, const QPalette& palette)
{
    const quint32 c = quint32(code);
    const quint32 high = c >> 24;
    const quint32 low = c & 0xFFFFFF;
    // Odd high bytes (1 most often) are RGB values with flag bits the
    // renderer does not use.
    if (high == 0 || (high & 1))
        return rgb(low);
    switch (high) {
    case 0x02: return palette.color(QPalette::WindowText);
    case 0x04: return palette.color(QPalette::Button);
    case 0x08: return systemColor(low, palette);
    case 0x10: return palette.color(QPalette::Dark);
    case 0x20: return QColor(Qt::transparent);
    case 0x40: return palette.color(QPalette::Base);
    default: return rgb(low);
    }
}

bool isTransparentCode(qint64 code) { return (quint32(code) >> 24) == 0x20; }

qint64 codeFromColor(const QColor& color)
{
    if (!color.isValid() || color.alpha() == 0)
        return ColorCode::Transparent;
    return qint64(color.red()) + 256 * qint64(color.green()) + 65536 * qint64(color.blue());
}

qint64 bandColorFromBarColor(qint64 barCode)
{
    return barCode == ColorCode::TransparentBandBar ? ColorCode::Transparent : barCode;
}

} // namespace rt
