#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvo::test {

// What a message box showed, for assertions.
struct ShownMessage {
    QString title;
    QString text;
    QString icon;    // "information", "question", "exclamation", "stopsign", ...
    QString buttons; // "ok", "yesno", "okcancel", "yesnocancel", ...
    int answer = 1;  // the button number returned, 1-based as the runtime's
};

// Scripted answers for message boxes: each box takes the next queued answer
// (1 = first button), or 1 when the queue is empty, and is logged. The
// application shell installs it as the dialog service for tests.
class MessageScript {
public:
    void answer(int button) { m_answers.append(button); }
    int next() { return m_answers.isEmpty() ? 1 : m_answers.takeFirst(); }
    void record(const ShownMessage& m)
    {
        m_shown.append(m);
        if (onShown)
            onShown(m);
    }
    // Run as each box shows: what stands behind it then.
    std::function<void(const ShownMessage&)> onShown;
    const QList<ShownMessage>& shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : m_shown)
            out << m.text;
        return out;
    }
    void clear()
    {
        m_answers.clear();
        m_shown.clear();
    }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

private:
    QList<int> m_answers;
    QList<ShownMessage> m_shown;
};

} // namespace tarvo::test
