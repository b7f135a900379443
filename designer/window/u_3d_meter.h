#pragma once

#include "designer/model/meter.h"

#include <QFrame>

class QLabel;

// The stand-alone percentage meter: a teal bar and its label, whose colours
// swap once the bar reaches it. No window of the designer places one.
class u_3d_meter : public QFrame {
    Q_OBJECT
public:
    explicit u_3d_meter(QWidget* parent = nullptr);

    void uf_set_position(double ac_pct_complete);

    const designer::ThreeDMeter& state() const { return m_state; }
    QLabel* st_1 = nullptr;
    QFrame* rc_2 = nullptr;

private:
    void show(const designer::ThreeDMeter& m);
    designer::ThreeDMeter m_state;
};
