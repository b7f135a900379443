#pragma once

#include "designer/model/meter.h"

#include <QFrame>

class QLabel;

// A prompt of one or more lines in navy on a sunken white well inside a
// raised panel; the well's text area grows with the lines the prompt needs
// and stands in its middle. An empty prompt hides the box.
class uo_3d_showpmpt : public QFrame {
    Q_OBJECT
public:
    explicit uo_3d_showpmpt(QWidget* parent = nullptr);

    void uf_showpmpt(const QString& pmpt_string);

    // How many lines and characters fit in the well.
    int enable_lines() const { return m_box.enableLines; }
    int enable_chars() const { return m_box.enableChars; }
    const designer::PromptPlace& place() const { return m_place; }
    QString promptText() const;

protected:
    // The meter's panel: a flat silver well over its strip.
    struct Meter {};
    uo_3d_showpmpt(QWidget* parent, Meter);
    // Lays the prompt out in the well; hides only the text for an empty one.
    void layPrompt(const QString& prompt);

    designer::PromptBox m_box;
    designer::PromptPlace m_place;
    QLabel* st_borderin = nullptr;
    QLabel* st_borderout = nullptr;
    QLabel* mle_pmpt = nullptr;
};
