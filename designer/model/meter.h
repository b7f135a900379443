#pragma once

// The progress prompt box and meter of the designer, as numbers: how many
// lines and characters fit, where the prompt stands, what the strip shows.

#include <QString>

namespace designer {

struct PromptBox {
    int wellX = 14, wellY = 12, wellWidth = 0, wellHeight = 0;
    int textWidth = 0;
    int enableLines = 0;
    int enableChars = 0;
};
// The prompt box (1184 × 188) and the meter (1381 × 236, strip below) as
// their constructors size them.
PromptBox promptBox(int width, int height);
PromptBox meterBox(int width, int height);
constexpr int PromptBoxWidth = 1184, PromptBoxHeight = 188;
constexpr int MeterWidth = 1381, MeterHeight = 236;
constexpr int MeterStripWidth = 1335;

// Lines a prompt needs: segments cut at CR LF, each ceil(length / chars).
int promptLines(const QString& prompt, int enableChars);

struct PromptPlace {
    bool visible = false;
    int textY = 0;
    int textHeight = 0;
};
PromptPlace placePrompt(const PromptBox& box, const QString& prompt);

struct MeterState {
    bool visible = false;
    PromptPlace prompt;
    int barWidth = 0;
    qint64 labelColour = 0;
    QString label;
};
// The meter after uf_showpmpt(prompt, percent): hidden at a percentage that
// rounds to 0 or less; the bar and label otherwise.
MeterState meterState(const PromptBox& box, const QString& prompt, double percent, int stripWidth = MeterStripWidth);

// The stand-alone meter (1486 × 104): a teal bar under a label "n%" at
// 654 (155 wide). When the bar first reaches the label the label's colours
// swap (white on teal) and the bar widens to cover it; they swap back only
// with a percentage from 0 up to below 1.
struct ThreeDMeter {
    static constexpr int Width = 1486, Height = 104, LabelX = 654, LabelWidth = 155;
    static constexpr qint64 Teal = 8421376, White = 16777215;
    bool invert = false;
    bool barShown = false;
    int barWidth = 32;
    QString label = QStringLiteral("0%");
    qint64 textColour = Teal, backColour = White;
};
// uf_set_position of the meter; the bar's width is the nearest whole number.
void setMeterPosition(ThreeDMeter& m, double ac_pct_complete, int width = ThreeDMeter::Width);

// Where the meter centres itself on its window.
inline int centred(int outer, int own) { return int((outer - own) * 0.5); }

} // namespace designer
