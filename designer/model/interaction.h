#pragma once

// The mouse on the design page: a press selects, adds or takes out an
// object, grabs a bar or a line, starts a drag of the selection or anchors a
// rubber band; moves draw the outline, marker or bar; the release applies
// the drag as one step of the document. Points are in layout units of the
// page (scroll offsets added).

#include "designer/model/document.h"
#include "designer/model/geometry.h"

#include <QHash>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

namespace designer {

class Interaction {
public:
    explicit Interaction(Document& document) : m_doc(document) {}

    // A point over the view as the page sees it: x or y of 0 or less counts
    // as 2, then the scroll offsets are added.
    static QPoint toPage(QPoint view, QPoint scroll, bool clampToView);

    // 1 design view, 0 record view: the mouse then does nothing.
    bool design = true;
    // The kind the next press places ("" none) and who places it.
    QString pendingAdd;
    std::function<void(QPoint)> placeObject;
    // The window's status bar, and its menu marks after a press on an object.
    std::function<void()> onStatus;
    std::function<void()> onObjectPressed;

    void press(QPoint p, bool ctrl);
    void move(QPoint p);
    void release(QPoint p, bool ctrl);
    // A right press selects what it hits (never starting a drag); what the
    // popup menu offers then.
    PopupState rightPress(QPoint p, bool ctrl);
    // A drag in progress ends as a release at that point would end it.
    void focusLost(QPoint p);

    // The object last pressed: a name, "" (added with Ctrl), "rizazarori"
    // (empty space), a bar's name while it is dragged, "rbutton_" + a bar's
    // name after a right press or a finished bar drag.
    const QString& pressed() const { return m_pressed; }
    // What was just added takes the place of the object pressed: a new
    // object's name, or "" for several columns.
    void setPressed(const QString& name) { m_pressed = name; }
    QPoint popupPoint() const { return m_popPoint; }
    const QString& popupObject() const { return m_popObject; }

    // What the page draws over the layout.
    std::optional<QRect> selectionFrame() const;
    std::optional<QLine> lineMarker() const;
    int draggedBar() const { return m_bar; }
    int draggedBarTop() const { return m_barTop; }
    bool dragging() const { return m_group || m_bar >= 0 || m_lineDrag || m_anchor || !m_resize.isEmpty(); }

    // Objects a shrunk band no longer shows, by name: the band that hides
    // them. They keep their place and visibility in the layout.
    const QHash<QString, QString>& hiddenInView() const { return m_hidden; }
    void clearHidden() { m_hidden.clear(); }
    // Ends whatever drag was going on without applying it.
    void reset();

private:
    QString hit(QPoint p, int* bar) const;
    void status() const
    {
        if (onStatus)
            onStatus();
    }
    void barReleased();

    Document& m_doc;
    QString m_pressed;
    QPoint m_popPoint{-1, -1};
    QString m_popObject;
    // rubber band
    std::optional<QPoint> m_anchor;
    std::optional<QPoint> m_anchorEnd;
    // drag of the selection
    bool m_group = false;
    bool m_outline = false;
    QRect m_box;
    QPoint m_begin;
    QPoint m_now;
    // line
    bool m_lineDrag = false;
    QPoint m_mid;
    std::optional<QLine> m_marker;
    // resizing an object by one of its handles
    QString m_resize;
    int m_corner = 0;
    QRect resizedBox() const;
    // bar
    int m_bar = -1;
    int m_barTop = 0;
    QHash<QString, QString> m_hidden;
};

} // namespace designer
