#pragma once

// The design surface: the template's design page drawn by the band renderer
// from the document (every band once, with its bar; hidden objects shown),
// the mouse turned into steps of the document, and the record view, a data
// window over the stored layout with the rows of its own query.

#include "designer/model/document.h"
#include "designer/model/interaction.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <memory>

class QStackedLayout;
class uo_showpmpt_meter;
class m_dwdyn_pop;

namespace rt {
class DataWindow;
class Renderer;
} // namespace rt

namespace designer {

class DocumentSource;

// The page itself: a scrolled view of the document.
class DesignPage : public QAbstractScrollArea {
    Q_OBJECT
public:
    DesignPage(Document& document, Interaction& interaction, QWidget* parent);
    ~DesignPage() override;

    // Layout units of the page under a point of the view (scroll added).
    QPoint pagePoint(QPoint viewPixels, bool clampToView) const;
    // The view's pixel point of a page point (for tests that press there).
    QPoint viewPoint(QPoint pageUnits) const;
    // After the document changed: pages and scroll range again.
    void refresh();
    // The page drawn once, as the renderer draws it (benchmarks, shots).
    void paintPage(QPainter& p, const QRect& visibleUnits);
    // Where the paper's printable width ends, in units from the left
    // margin: what reaches past it prints on a further sheet. 0: no paper.
    int pageEdgeUnits() const;

    std::function<void(QPoint page, QPoint global, bool ctrl)> onRightPress;
    // A key pressed on the page: its code and flags; true when it ran a command.
    std::function<bool(int key, int keyflags)> onKey;
    std::function<void(QPoint page)> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pointerFor(QPoint page);
    void changedAfter(int revision);
    int pageWidthUnits() const;
    rt::Renderer& renderer();
    void paintOverlay(QPainter& p);

    Document& m_doc;
    Interaction& m_in;
    std::unique_ptr<DocumentSource> m_source;
    std::unique_ptr<rt::Renderer> m_renderer;
    int m_rendered = -1;
};

} // namespace designer

class uo_report : public QWidget {
    Q_OBJECT
public:
    explicit uo_report(QWidget* parent = nullptr);
    ~uo_report() override;

    designer::Document doc;
    designer::Interaction in{doc};
    long il_design = 1;
    QString is_dwname;
    QPointer<uo_showpmpt_meter> iuo_meter;
    // The names pasted under a taken name get a number from here (1 to 32765).
    std::function<int()> randomSource;

    designer::DesignPage* page() const { return m_page; }
    rt::DataWindow* recordView() const { return dw_view; }

    // The loaded document as the design page (after f_getdataobject).
    void ue_init();
    // Saves the document under is_dwname; shows the outcome.
    // False when nothing was stored, so a caller about to replace the design can stay.
    bool ue_save();
    void ue_cut(const QString& as_action);
    void ue_paste();
    void ue_delete();
    void ue_bringtofront(bool ab_bringtofront);
    void ue_undo();
    void ue_selectall();
    // A key on the page: the one command of the keys held (a move or resize
    // redraws the page); true when a command ran.
    bool ue_dwnkey(int key, int keyflags);
    // A formatting request on the selection, translated per kind, applied
    // at once when ab_modify; never undone.
    void uf_dwsyntax_modify(const QString& as_string, const QString& as_modify, const QString& as_value,
                            bool ab_modify);
    // An alignment word on two or more selected objects.
    void uf_multi_modify(const QString& context);
    // The keys held (rt::keyDown; tests may stand in).
    std::function<bool(int)> keyState;
    // The property window for the object under the press (a bar's name,
    // "rizazarori" over empty space; "" the object last pressed); its
    // change applied as one step. One object at a time.
    void doubleclicked(QPoint page, const QString& object);
    // The pending kind placed at a page point (the next press after a
    // create item): an object, columns, a group level added or deleted.
    void uf_add_obj(QPoint page);

    // The record view: the stored layout with the rows of its query.
    void showRecords(const QString& layoutText);
    int ue_append();
    int ue_deleterow();

    // What the next right press offered (tests).
    const designer::PopupState& lastPopup() const { return m_popup; }
    // The popup of a right press; tests answer it instead of a person.
    std::function<void(m_dwdyn_pop& menu, QPoint global)> popupHandler;

    // The window: its status bar after every press, its marks after a press
    // on an object.
    std::function<void()> onStatus;
    std::function<void()> onObjectPressed;

private:
    void meter(const QString& prompt, double percent);
    void rightPress(QPoint page, QPoint global, bool ctrl);
    void changed();
    // After a move or resize: the page and the status bar again.
    void redrawdots();

    designer::DesignPage* m_page = nullptr;
    rt::DataWindow* dw_view = nullptr;
    QStackedLayout* m_stack = nullptr;
    designer::PopupState m_popup;
};
