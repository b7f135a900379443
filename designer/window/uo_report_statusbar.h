#pragma once

#include "designer/model/arrange.h"

#include <QFrame>

class QLabel;

// The designer's status bar: the kind, name, position and size of the
// object pressed last, in six sunken cells and a filler that takes the rest
// of the width.
class uo_report_statusbar : public QFrame {
    Q_OBJECT
public:
    explicit uo_report_statusbar(QWidget* parent = nullptr);

    void uf_clear_statusbar();
    void setTexts(const designer::StatusTexts& texts);
    // The six cells' texts, left to right (tests).
    QStringList texts() const;

    QLabel* st_type = nullptr;
    QLabel* st_name = nullptr;
    QLabel* st_x = nullptr;
    QLabel* st_y = nullptr;
    QLabel* st_width = nullptr;
    QLabel* st_height = nullptr;
    QLabel* st_empty = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
