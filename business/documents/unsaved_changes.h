#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace rt {
class DataWindow;
class Window;
} // namespace rt

namespace bizcore {

// What the user can change in a document window (the fields under its
// client area and the rows of the grids named) as it was at the last load,
// new document or save. Closing with changes, or replacing what the window
// shows, asks "是否保存？": Yes saves and goes on only when the save took,
// No goes on, Cancel stays.
class UnsavedChanges {
public:
    UnsavedChanges(rt::Window* window, QList<rt::DataWindow*> grids = {});

    // What the window shows now becomes the saved state.
    void mark();
    // Nothing marked yet, or nothing differs (the cell being typed counts).
    bool changed();
    // The window's closequery: 1 keeps it open. save runs the window's save,
    // which may close the window itself.
    int closeQuery(const std::function<void()>& save);
    // Before another document takes the window's place: true to go on. A
    // save that closed the window leaves nothing to go on with.
    bool mayReplace(const std::function<void()>& save);

private:
    enum class Answer { GoOn, Stay, Closed };
    Answer ask(const std::function<void()>& save);
    QString snapshot();

    rt::Window* m_window;
    QList<rt::DataWindow*> m_grids;
    std::optional<QString> m_saved;
};

} // namespace bizcore
