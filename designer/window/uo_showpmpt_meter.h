#pragma once

#include "designer/model/meter.h"

#include <QFrame>

class QLabel;

// The designer's progress meter: a prompt over a strip with a bar and its
// percentage; hidden at 0. It centres itself on its window once.
class uo_showpmpt_meter : public QFrame {
    Q_OBJECT
public:
    explicit uo_showpmpt_meter(QWidget* parent = nullptr);

    void uf_showpmpt(const QString& prompt_string, double meter_percent);
    void ue_parentmove();

    const designer::MeterState& state() const { return m_state; }
    QString promptText() const;

private:
    designer::PromptBox m_box;
    designer::MeterState m_state;
    QLabel* mle_pmpt = nullptr;
    QWidget* dw_1 = nullptr;
    QWidget* process_t = nullptr;
    QLabel* percent_t = nullptr;
};
