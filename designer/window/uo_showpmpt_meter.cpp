/*
 * Adds a progress strip to the prompt box and centres the whole in its parent. uf_showpmpt derives
 * bar, label and visibility from the prompt and the percentage, then lays out the text through the
 * base class. The box starts hidden and appears with the first visible state.
 */
#include "designer/window/uo_showpmpt_meter.h"

#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/window.h"

#include <QLabel>
#include <QTimer>

uo_showpmpt_meter::uo_showpmpt_meter(QWidget* parent) : uo_3d_showpmpt(parent, Meter{})
{
    setObjectName(QStringLiteral("uo_process"));
    const rt::ControlRow rows[] = {
        {rt::ctl::Plain, "dw_1", "", 14, 124, designer::MeterStripWidth, 80},
    };
    // dw_1 must be bound first, because the strip's controls are created inside it.
    rt::ControlSet(this, this, rows).bind("dw_1", dw_1);
    using namespace rt::ctl;
    const rt::ControlRow strip[] = {
        {rt::ctl::Plain, "process_t", "", 0, 0, 5, 76},
        {Text, "percent_t", "0%", 649, 4, 87, 56, 0, KeepFont},
    };
    rt::ControlSet(this, dw_1, strip).bind("process_t", process_t).bind("percent_t", percent_t);
    dw_1->setAutoFillBackground(true);
    // A style sheet also applies to child widgets, so the bar and the label each set their own
    // background and border below.
    dw_1->setStyleSheet(QStringLiteral("background: white; border: 1px inset gray;"));
    process_t->setStyleSheet(QStringLiteral("background: rgb(0,0,128); border: 1px outset gray;"));
    percent_t->setStyleSheet(QStringLiteral("background: transparent; border: none; font-weight: bold;"));
    hide();
    // Once the window stands: the middle of it.
    QTimer::singleShot(0, this, [this] { ue_parentmove(); });
}

void uo_showpmpt_meter::ue_parentmove()
{
    // Does nothing unless the box has a parent and stands in an rt::Window. It is not called again
    // here when the parent's size changes.
    auto* w = qobject_cast<rt::Window*>(window());
    if (!w || !parentWidget())
        return;
    const int pw = rt::pixelsToUnits(parentWidget()->width(), rt::Axis::X);
    const int ph = rt::pixelsToUnits(parentWidget()->height(), rt::Axis::Y);
    rt::setGeometryUnits(this, designer::centred(pw, designer::MeterWidth),
                         designer::centred(ph, designer::MeterHeight), designer::MeterWidth, designer::MeterHeight);
}

void uo_showpmpt_meter::uf_showpmpt(const QString& prompt_string, double meter_percent)
{
    m_state = designer::meterState(m_box, prompt_string, meter_percent);
    // The prompt's box and the bar grow with the prompt and the percentage.
    layPrompt(prompt_string);
    if (!m_state.visible) {
        hide();
        return;
    }
    // The bar is kept at least one unit wide, even at zero percent.
    rt::setGeometryUnits(process_t, 0, 0, std::max(1, m_state.barWidth), 76);
    percent_t->setText(m_state.label);
    // Replaces the whole style sheet, so the background, border and weight from the constructor
    // must be repeated along with the colour.
    percent_t->setStyleSheet(
        QStringLiteral("background: transparent; border: none; font-weight: bold; color: %1;")
            .arg(m_state.labelColour ? QStringLiteral("rgb(248,192,157)") : QStringLiteral("black")));
    show();
    raise();
}
