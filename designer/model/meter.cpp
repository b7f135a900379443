/*
 * Computes sizes, positions, colours and captions for the prompt box and the two meters, without
 * drawing. A PromptBox from sized feeds placePrompt, which meterState calls in turn;
 * setMeterPosition instead carries its state from call to call in the ThreeDMeter.
 */
#include "designer/model/meter.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

// For 1184 × 188 with 28 kept free, the well is 1152 × 160 and the text 1102 wide, which gives 3
// lines of 40 characters.
PromptBox sized(int width, int height, int stripRoom)
{
    PromptBox b;
    b.wellHeight = height - stripRoom;
    b.wellWidth = width - 32;
    b.textWidth = b.wellWidth - 50;
    b.enableLines = int(std::floor(b.wellHeight / 44.0));
    b.enableChars = int(std::floor(b.textWidth / 27.425));
    return b;
}

} // namespace

PromptBox promptBox(int width, int height) { return sized(width, height, 28); }

PromptBox meterBox(int width, int height) { return sized(width, height, 108); }

int promptLines(const QString& prompt, int enableChars)
{
    // A box too narrow for one character still takes one per line.
    const int chars = std::max(1, enableChars);
    int lines = 0;
    // With 40 characters a line, a segment of 85 takes 3 lines; an empty segment adds none.
    for (const QString& segment : prompt.split(QStringLiteral("\r\n")))
        lines += int((segment.size() + chars - 1) / chars);
    return lines;
}

PromptPlace placePrompt(const PromptBox& box, const QString& prompt)
{
    PromptPlace p;
    if (prompt.isEmpty())
        return p;
    const int lines = std::min(promptLines(prompt, box.enableChars), box.enableLines);
    p.visible = true;
    p.textHeight = lines * 48;
    p.textY = int(box.wellY + (box.wellHeight - p.textHeight) * 0.5);
    return p;
}

MeterState meterState(const PromptBox& box, const QString& prompt, double percent, int stripWidth)
{
    MeterState m;
    m.prompt = placePrompt(box, prompt);
    if (std::round(percent) <= 0)
        return m;
    m.visible = true;
    m.barWidth = int(std::floor(percent / 100.0 * stripWidth));
    m.labelColour = percent >= 46 ? 3248341240LL : 0;
    m.label = QString::number(percent, 'g', 15) + u'%';
    return m;
}

void setMeterPosition(ThreeDMeter& m, double ac_pct_complete, int width)
{
    if (std::floor(ac_pct_complete) == 0) {
        m.invert = false;
        m.textColour = ThreeDMeter::Teal;
        m.backColour = ThreeDMeter::White;
    }
    m.barWidth = int(std::lround(ac_pct_complete / 100.0 * width));
    m.barShown = true;
    m.label = QString::number(std::lround(ac_pct_complete)) + u'%';
    // The swap happens once, since a second one would undo it. At 44 percent of 1486 the bar is
    // 654 wide, reaches the label and widens to 809.
    if (m.invert)
        return;
    if (m.barWidth >= ThreeDMeter::LabelX) {
        m.invert = true;
        std::swap(m.textColour, m.backColour);
        m.barWidth = std::max(m.barWidth, ThreeDMeter::LabelX + ThreeDMeter::LabelWidth);
    }
}

} // namespace designer
