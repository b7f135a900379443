#pragma once

#include "designer/window/uo_3d_showpmpt.h"

class QLabel;

// The designer's progress meter: the prompt box, flat and silver, over a
// strip with a bar and its percentage; hidden at 0. It centres itself on
// its window once.
class uo_showpmpt_meter : public uo_3d_showpmpt {
    Q_OBJECT
public:
    explicit uo_showpmpt_meter(QWidget* parent = nullptr);

    using uo_3d_showpmpt::uf_showpmpt;
    void uf_showpmpt(const QString& prompt_string, double meter_percent);
    void ue_parentmove();

    const designer::MeterState& state() const { return m_state; }

private:
    designer::MeterState m_state;
    QWidget* dw_1 = nullptr;
    QWidget* process_t = nullptr;
    QLabel* percent_t = nullptr;
};
