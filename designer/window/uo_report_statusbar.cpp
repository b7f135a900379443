/*
 * Shows the type, name, position and size of an object in a row of sunken cells. The constructor
 * only creates the cells; resizeEvent gives them their places, so their geometry follows each
 * change of the bar's size. setTexts fills the cells, or clears them when given empty texts.
 */
#include "designer/window/uo_report_statusbar.h"

#include "runtime/core/colour.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"

#include <QLabel>

uo_report_statusbar::uo_report_statusbar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("uo_statusbar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, rt::colorFromCode(rt::ColorCode::ButtonFace));
    setPalette(pal);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    auto cell = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setFont(font);
        // Disabled cells take no input but would normally draw their text greyed, so the disabled
        // text colour is set to the ordinary one below.
        l->setEnabled(false);
        l->setFocusPolicy(Qt::NoFocus);
        QPalette lp = l->palette();
        lp.setColor(QPalette::Disabled, QPalette::WindowText, rt::colorFromCode(rt::ColorCode::WindowText));
        l->setPalette(lp);
        return l;
    };
    st_type = cell("st_type");
    st_name = cell("st_name");
    st_x = cell("st_x");
    st_y = cell("st_y");
    st_width = cell("st_width");
    st_height = cell("st_height");
    st_empty = cell("st_empty");
}

void uo_report_statusbar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The cell height is the bar's height less 6 units, kept between 1 and 68: a bar of 60 gives
    // 54, one of 80 gives 68.
    const int h = std::max(1, std::min(68, rt::pixelsToUnits(height(), rt::Axis::Y) - 6));
    int x = 0;
    // The cells follow the bar's height, the last one its width.
    for (const auto& [cell, width] :
         {std::pair{st_type, 485}, {st_name, 690}, {st_x, 334}, {st_y, 334}, {st_width, 334}, {st_height, 334}}) {
        rt::setGeometryUnits(cell, x, 4, width, h);
        x += width;
    }
    // The fixed cells end at 2511, so a bar 3000 units wide leaves 489 for the filler. In a
    // narrower bar max() keeps the width from going negative.
    rt::setGeometryUnits(st_empty, x, 4, std::max(0, rt::pixelsToUnits(width(), rt::Axis::X) - x), h);
}

void uo_report_statusbar::uf_clear_statusbar()
{
    // The filler is left out, as setTexts never writes to it.
    for (QLabel* l : {st_type, st_name, st_x, st_y, st_width, st_height})
        l->clear();
}

void uo_report_statusbar::setTexts(const designer::StatusTexts& t)
{
    if (t.isEmpty()) {
        uf_clear_statusbar();
        return;
    }
    st_type->setText(t.type);
    st_name->setText(t.name);
    st_x->setText(t.x);
    st_y->setText(t.y);
    st_width->setText(t.width);
    st_height->setText(t.height);
}

QStringList uo_report_statusbar::texts() const
{
    // This order is the same as the cells' order on screen.
    return {st_type->text(), st_name->text(), st_x->text(), st_y->text(), st_width->text(), st_height->text()};
}
