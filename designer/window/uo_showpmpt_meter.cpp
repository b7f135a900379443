#include "designer/window/uo_showpmpt_meter.h"

#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/window.h"

#include <QLabel>
#include <QTimer>

uo_showpmpt_meter::uo_showpmpt_meter(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("uo_process"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    m_box = designer::meterBox(designer::MeterWidth, designer::MeterHeight);
    rt::resizeUnits(this, designer::MeterWidth, designer::MeterHeight);
    using namespace rt::ctl;
    // The prompt is placed as it grows, by uf_showpmpt; the style sheets give
    // the texts their fonts.
    const rt::ControlRow rows[] = {
        {Text, "mle_pmpt", "", 0, 0, 0, 0, 0, WordWrap | KeepFont},
        {rt::ctl::Plain, "dw_1", "", 14, 124, designer::MeterStripWidth, 80},
    };
    rt::ControlSet(this, this, rows).bind("mle_pmpt", mle_pmpt).bind("dw_1", dw_1);
    const rt::ControlRow strip[] = {
        {rt::ctl::Plain, "process_t", "", 0, 0, 5, 76},
        {Text, "percent_t", "0%", 649, 4, 87, 56, 0, KeepFont},
    };
    rt::ControlSet(this, dw_1, strip).bind("process_t", process_t).bind("percent_t", percent_t);
    mle_pmpt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mle_pmpt->setStyleSheet(QStringLiteral("color: rgb(0,0,128); font-family: '宋体'; font-size: 9pt;"));
    dw_1->setAutoFillBackground(true);
    dw_1->setStyleSheet(QStringLiteral("background: white; border: 1px inset gray;"));
    process_t->setStyleSheet(QStringLiteral("background: rgb(0,0,128); border: 1px outset gray;"));
    percent_t->setStyleSheet(QStringLiteral("background: transparent; border: none; font-weight: bold;"));
    hide();
    // Once the window stands: the middle of it.
    QTimer::singleShot(0, this, [this] { ue_parentmove(); });
}

QString uo_showpmpt_meter::promptText() const { return mle_pmpt->text(); }

void uo_showpmpt_meter::ue_parentmove()
{
    auto* w = qobject_cast<rt::Window*>(window());
    if (!w || !parentWidget())
        return;
    const int pw = rt::pixelsToUnits(parentWidget()->width(), rt::Axis::X);
    const int ph = rt::pixelsToUnits(parentWidget()->height(), rt::Axis::Y);
    // Centred again whenever its parent moves or resizes.
    rt::setGeometryUnits(this, designer::centred(pw, designer::MeterWidth),
                         designer::centred(ph, designer::MeterHeight), designer::MeterWidth, designer::MeterHeight);
}

void uo_showpmpt_meter::uf_showpmpt(const QString& prompt_string, double meter_percent)
{
    m_state = designer::meterState(m_box, prompt_string, meter_percent);
    mle_pmpt->setText(prompt_string);
    // The prompt's box and the bar grow with the prompt and the percentage.
    rt::setGeometryUnits(mle_pmpt, 41, m_state.prompt.textY, m_box.textWidth, m_state.prompt.textHeight);
    if (!m_state.visible) {
        hide();
        return;
    }
    rt::setGeometryUnits(process_t, 0, 0, std::max(1, m_state.barWidth), 76);
    percent_t->setText(m_state.label);
    percent_t->setStyleSheet(
        QStringLiteral("background: transparent; border: none; font-weight: bold; color: %1;")
            .arg(m_state.labelColour ? QStringLiteral("rgb(248,192,157)") : QStringLiteral("black")));
    show();
    raise();
}
