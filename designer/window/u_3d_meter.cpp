/*
 * Draws a percentage as a bar with a label over it. uf_set_position hands the percentage and the
 * current width to setMeterPosition, which updates m_state; show() then copies that state to the
 * bar and the label. The constructor ends with the same call, so the widget matches the initial
 * state from the start.
 */
#include "designer/window/u_3d_meter.h"

#include "runtime/core/colour.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"

#include <QLabel>

u_3d_meter::u_3d_meter(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    rt::resizeUnits(this, designer::ThreeDMeter::Width, designer::ThreeDMeter::Height);
    rc_2 = new QFrame(this);
    rc_2->setObjectName(QStringLiteral("rc_2"));
    rc_2->hide();
    st_1 = new QLabel(QStringLiteral("0%"), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setAlignment(Qt::AlignCenter);
    rt::setGeometryUnits(st_1, designer::ThreeDMeter::LabelX, 12, designer::ThreeDMeter::LabelWidth, 64);
    show(m_state);
}

void u_3d_meter::uf_set_position(double ac_pct_complete)
{
    // Of the object's width as it stands (its class width unless resized).
    designer::setMeterPosition(m_state, ac_pct_complete, rt::pixelsToUnits(width(), rt::Axis::X));
    show(m_state);
}

// Has the name of QWidget::show() and hides it within this class; it paints the given state and
// leaves the meter's own visibility alone.
void u_3d_meter::show(const designer::ThreeDMeter& m)
{
    const QColor teal = rt::colorFromCode(designer::ThreeDMeter::Teal);
    rc_2->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %1;").arg(teal.name()));
    rt::setGeometryUnits(rc_2, 0, 0, m.barWidth, 144);
    rc_2->setVisible(m.barShown);
    st_1->setText(m.label);
    st_1->setStyleSheet(QStringLiteral("color: %1; background: %2; font-family: Arial; font-size: 10pt; font-weight: bold;")
                            .arg(rt::colorFromCode(m.textColour).name(), rt::colorFromCode(m.backColour).name()));
    // Keeps the label above the bar, which covers the same area as it grows.
    st_1->raise();
}
