/*
 * Draws the layout being designed and turns mouse, keys and menus into changes of the document.
 * The page converts pixels to layout units, passes presses and drags to the shared interaction
 * object, and repaints or rebuilds its renderer depending on whether the document's revision
 * moved. The control around it owns the document and the interaction, wires their callbacks, opens
 * the dialogs and switches between the design page and a view of records. Most editing commands do
 * nothing outside design mode, and a change that bypasses the page's event handlers has to end in
 * a refresh.
 */
#include "designer/surface/uo_report.h"

#include "business/templates/expression_check.h"
#include "designer/model/add_object.h"
#include "designer/model/arrange.h"
#include "designer/model/geometry.h"
#include "designer/model/properties.h"
#include "designer/support/template_io.h"
#include "designer/window/m_dwdyn_pop.h"
#include "designer/window/uo_showpmpt_meter.h"
#include "designer/window/w_del_group.h"
#include "designer/window/w_dwdyn_properties.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/colour.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/renderer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/keys.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStackedLayout>

namespace designer {

namespace {

// 32 units across are 7 pixels, 4 down one pixel (96 dpi, no zoom).
constexpr qreal SX = 7.0 / 32.0;
constexpr qreal SY = 0.25;

// A box of 320 by 80 units becomes 70 by 20 pixels.
QRectF toPixels(const QRectF& u) { return QRectF(u.x() * SX, u.y() * SY, u.width() * SX, u.height() * SY); }

} // namespace

// The document as the renderer's source: its layout without rows.
class DocumentSource : public rt::RenderSource {
public:
    explicit DocumentSource(const Document& d) : m_d(d) {}
    const rt::Layout& layout() const override { return m_d.layout(); }
    // With no rows the renderer has only the layout itself to draw, and item() has no data to
    // give.
    int rowCount() const override { return 0; }
    rt::Value item(int, int) const override { return {}; }

private:
    // A reference, not a copy: the source sees each edit at once, and the document must outlive
    // it.
    const Document& m_d;
};

DesignPage::DesignPage(Document& document, Interaction& interaction, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(document), m_in(interaction),
      m_source(std::make_unique<DocumentSource>(document))
{
    setObjectName(QStringLiteral("uo_1_page"));
    // Tracking delivers moves without a pressed button, which the pointer shape over a band bar
    // depends on.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A bar that is always there keeps the viewport's width from changing as the layout grows
    // longer; the page width is computed from that width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

DesignPage::~DesignPage() = default;

int DesignPage::pageEdgeUnits() const
{
    // 0 stands for "no edge": the overlay then draws no edge line, and the page width rests on the
    // objects and the viewport.
    const qreal printable = rt::printGeometry(m_doc.layout()).printable().width();
    return printable > 0 ? int(std::lround(printable)) : 0;
}

int DesignPage::pageWidthUnits() const
{
    int right = pageEdgeUnits();
    for (const rt::LayoutObject& o : m_doc.layout().objects()) {
        const DesignShape s = designShape(m_doc.bands(), o);
        right = std::max(right, s.box.right());
    }
    const int view = int(viewport()->width() / SX);
    // Leaves 400 units free to the right of the furthest object or page edge, and fills at least
    // the viewport. With 700 pixels (3200 units), a right end of 2500 gives 3200 and one of 3000
    // gives 3400.
    return std::max(right + 400, view);
}

rt::Renderer& DesignPage::renderer()
{
    // The renderer is kept until the document's revision changes. The hidden objects and the
    // viewport's width also go into it but do not move the revision, so code that changes them has
    // to reset m_renderer itself.
    if (!m_renderer || m_rendered != m_doc.revision()) {
        rt::RenderOptions o;
        o.screen = true;
        o.definition = true;
        o.definitionGap = BarHeight;
        const QHash<QString, QString> hidden = m_in.hiddenInView();
        // The set is captured by value, so a kept renderer goes on hiding what was hidden when it
        // was built. Names are looked up in lower case, so the keys must be lower case too.
        if (!hidden.isEmpty())
            o.leaveOut = [hidden](const rt::LayoutObject& obj) { return hidden.contains(obj.name().toLower()); };
        m_renderer = std::make_unique<rt::Renderer>(*m_source, o);
        rt::PageGeometry g;
        g.width = pageWidthUnits();
        m_renderer->setGeometry(g);
        m_rendered = m_doc.revision();
    }
    return *m_renderer;
}

void DesignPage::refresh()
{
    // Dropped without asking for the revision, so that a new viewport width or hidden set is taken
    // in as well.
    m_renderer.reset();
    const rt::Renderer& r = renderer();
    const QSizeF size = r.pageSizePixels(96, 96);
    // The bars count pixels at 96 dpi, the scale SX and SY stand for. A page 1000 pixels wide in a
    // viewport of 700 scrolls from 0 to 300.
    horizontalScrollBar()->setRange(0, std::max(0, int(size.width()) - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, int(size.height()) + 40 - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

QPoint DesignPage::pagePoint(QPoint view, bool clampToView) const
{
    // The scroll position is in pixels and is converted to units separately from the point: a bar
    // at 35 pixels is 160 units, a pointer at 70 pixels is 320.
    const QPoint scroll(int(horizontalScrollBar()->value() / SX), int(verticalScrollBar()->value() / SY));
    const QPoint units(int(view.x() / SX), int(view.y() / SY));
    return Interaction::toPage(units, scroll, clampToView);
}

QPoint DesignPage::viewPoint(QPoint page) const
{
    // The way back from pagePoint: a page position of 320 units is 70 pixels, and with the bar at
    // 35 it appears at 35.
    return QPoint(int(std::round(page.x() * SX)) - horizontalScrollBar()->value(),
                  int(std::round(page.y() * SY)) - verticalScrollBar()->value());
}

void DesignPage::paintPage(QPainter& p, const QRect& visibleUnits)
{
    // The overlay comes second, so that bars, handles and markers lie on top of the rendered
    // objects.
    renderer().renderRange(p, 0, visibleUnits);
    paintOverlay(p);
}

void DesignPage::paintOverlay(QPainter& p)
{
    const QPalette pal = palette();
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPointSize(9);
    p.setFont(barFont);
    const qreal width = std::max<qreal>(pageWidthUnits(), BarWidth) * SX;
    for (int i = 0; i < m_doc.bands().size(); ++i) {
        const BandRecord& b = m_doc.bands()[i];
        // While a bar is dragged it is drawn where the interaction has it; the other bars stand
        // where their band records say.
        const int top = m_in.draggedBar() == i ? m_in.draggedBarTop() : b.bbpos;
        qint64 code = b.bcolor.toLongLong();
        // A transparent band has no colour of its own to fill with, so its bar takes the ordinary
        // bar colour.
        if (code == TransparentColour)
            code = BarFaceColour;
        const QRectF r(0, top * SY, width, BarHeight * SY);
        p.fillRect(r, rt::colorFromCode(code, pal));
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.setPen(Qt::black);
        p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, b.bcname);
    }
    // The page's edge, so that what runs past it shows before it prints.
    if (const int edge = pageEdgeUnits(); edge > 0) {
        const qreal bottom =
            m_doc.bands().isEmpty() ? viewport()->height() : (m_doc.bands().last().bbpos + BarHeight) * SY;
        p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
        p.drawLine(QPointF(edge * SX, 0), QPointF(edge * SX, bottom));
    }
    // Handles of the selection.
    for (const QString& n : m_doc.selection()) {
        const rt::LayoutObject* o = m_doc.layout().object(n);
        // A selected name need not have an object in the layout; such a name gets no handles.
        if (!o)
            continue;
        for (const QPoint& h : handlePoints(designShape(m_doc.bands(), *o)))
            p.fillRect(toPixels(QRectF(h, QSizeF(HandleWidth, HandleHeight))), Qt::black);
    }
    // Five units of height are 1.25 pixels; the maximum keeps the line at one pixel or more if the
    // scale is made smaller.
    const QPen grey(QColor(128, 128, 128), std::max<qreal>(1, 5 * SY));
    if (const std::optional<QRect> f = m_in.selectionFrame()) {
        p.setPen(grey);
        p.setBrush(Qt::NoBrush);
        p.drawRect(toPixels(QRectF(*f)));
    }
    if (const std::optional<QLine> l = m_in.lineMarker()) {
        p.setPen(grey);
        p.drawLine(QPointF(l->x1() * SX, l->y1() * SY), QPointF(l->x2() * SX, l->y2() * SY));
    }
}

void DesignPage::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    // From here on the painter works in page pixels, so neither the renderer nor the overlay may
    // subtract the scroll position again.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QPoint origin = pagePoint(QPoint(0, 0), false);
    // The extra unit makes up for the fraction cut off by int(), which would otherwise leave a
    // strip unpainted at the right or bottom.
    const QRect visible(origin, QSize(int(viewport()->width() / SX) + 1, int(viewport()->height() / SY) + 1));
    paintPage(p, visible);
}

void DesignPage::changedAfter(int revision)
{
    // A new revision may have changed the page's size, so the renderer and scroll ranges are
    // redone. Otherwise a repaint is enough, for instance after a change of selection.
    if (m_doc.revision() != revision)
        refresh();
    else
        viewport()->update();
}

void DesignPage::mousePressEvent(QMouseEvent* e)
{
    // Read before the press is handled, since handling it may edit the document; changedAfter
    // compares against this value.
    const int rev = m_doc.revision();
    const QPoint pt = pagePoint(e->position().toPoint(), false);
    if (e->button() == Qt::LeftButton)
        m_in.press(pt, e->modifiers() & Qt::ControlModifier);
    else if (e->button() == Qt::RightButton && onRightPress)
        onRightPress(pt, e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
    changedAfter(rev);
}

void DesignPage::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = pagePoint(e->position().toPoint(), true);
    m_in.move(p);
    // Moves also arrive with no button down, and those need no repaint, just the pointer shape.
    if (m_in.dragging())
        viewport()->update();
    pointerFor(p);
}

// A band bar is pulled up and down, a line carried to its place: the
// pointer says so over the bar and while the line is carried.
void DesignPage::pointerFor(QPoint p)
{
    const bool overBar = m_in.draggedBar() >= 0 || (m_in.design && designer::barAt(m_doc.bands(), p) >= 0);
    // A carried line goes before a bar, so the cross stays while the line passes over one.
    const std::optional<Qt::CursorShape> shape = m_in.lineMarker() ? std::optional(Qt::CrossCursor)
        : overBar                                                  ? std::optional(Qt::SizeVerCursor)
                                                                   : std::nullopt;
    // The cursor is set only when it differs, and unset only when one was set, so steady movement
    // does not keep changing it.
    if (shape && viewport()->cursor().shape() != *shape)
        viewport()->setCursor(*shape);
    else if (!shape && viewport()->testAttribute(Qt::WA_SetCursor))
        viewport()->unsetCursor();
}

void DesignPage::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int rev = m_doc.revision();
    // Has to be read before release(), which ends the drag and with it the dragged bar.
    const bool bar = m_in.draggedBar() >= 0;
    const QPoint p = pagePoint(e->position().toPoint(), true);
    m_in.release(p, e->modifiers() & Qt::ControlModifier);
    if (bar)
        m_renderer.reset(); // what the view hides may have changed
    pointerFor(p);
    changedAfter(rev);
}

void DesignPage::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends this event in place of the second press, so m_in.press() does not run again and
    // what the first press left still stands.
    if (e->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(pagePoint(e->position().toPoint(), false));
}

void DesignPage::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    // A drag cannot go on without the focus, because its release may never arrive here. It is
    // ended now, with the view's top left corner as the point.
    if (!m_in.dragging())
        return;
    const int rev = m_doc.revision();
    const QPoint p = pagePoint(QPoint(0, 0), true);
    m_in.focusLost(p);
    pointerFor(p);
    // Reset as after a bar drag, because the hidden objects can change without a new revision.
    m_renderer.reset();
    changedAfter(rev);
}

void DesignPage::keyPressEvent(QKeyEvent* e)
{
    // A key that the handler takes stops here; the others go on to the scroll area, which has its
    // own use for keys such as the arrows.
    if (onKey && onKey(rt::virtualKeyCode(e), rt::keyFlags(e->modifiers()))) {
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void DesignPage::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The page width follows the viewport, so the renderer is rebuilt although the revision is
    // unchanged.
    refresh();
}

} // namespace designer

uo_report::uo_report(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uo_1"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The page receives references to doc and in, so the page, the dialogs and the commands below
    // work on one document and one interaction state.
    m_page = new designer::DesignPage(doc, in, this);
    dw_view = new rt::DataWindow(this);
    dw_view->setObjectName(QStringLiteral("uo_1_records"));
    m_stack->addWidget(m_page);
    m_stack->addWidget(dw_view);
    // The upper bound is exclusive: the numbers run from 1 to 32765. As a replaceable function it
    // lets a caller supply a fixed sequence.
    randomSource = [] { return int(QRandomGenerator::global()->bounded(1, 32766)); };
    doc.setRefusalHandler(
        [](const QString& title, const QString& text) { rt::messageBox(title, text, rt::Icon::Information); });
    // Expressions of a template may call only the functions that compute.
    doc.setExpressionChecker([](const QString& e) {
        // An empty string means that the expression is accepted. Refused functions are reported
        // first, and compile() gets to see only expressions free of them.
        const QStringList refused = bizcore::refusedFunctions(e);
        if (!refused.isEmpty())
            return QStringLiteral("function not allowed: %1").arg(refused.join(QStringLiteral(", ")));
        QString why;
        rt::Expression::compile(e, &why);
        return why;
    });
    in.placeObject = [this](QPoint p) { uf_add_obj(p); };
    // Wrapped in a lambda, so that onStatus is looked up when the event happens and can be set or
    // replaced after construction.
    in.onStatus = [this] {
        if (onStatus)
            onStatus();
    };
    in.onObjectPressed = [this] {
        if (onObjectPressed)
            onObjectPressed();
    };
    m_page->onRightPress = [this](QPoint p, QPoint global, bool ctrl) { rightPress(p, global, ctrl); };
    rt::trackKeys();
    keyState = [](int code) { return rt::keyDown(code); };
    m_page->onKey = [this](int key, int flags) { return ue_dwnkey(key, flags); };
    // The target is what the presses left, not what lies under the pointer:
    // an object added with Ctrl leaves none, so no dialog opens for it.
    m_page->onDoubleClick = [this](QPoint p) {
        if (!in.pressed().isEmpty())
            doubleclicked(p, in.pressed());
    };
}

uo_report::~uo_report() = default;

void uo_report::meter(const QString& prompt, double percent)
{
    if (iuo_meter)
        iuo_meter->uf_showpmpt(prompt, percent);
}

void uo_report::changed() { m_page->refresh(); }

void uo_report::ue_init()
{
    // il_design guards the commands of this control and in.design the mouse handling; they have to
    // change together, as they do in showRecords.
    il_design = 1;
    in.design = true;
    in.reset();
    // Cleared before changed() below, because the renderer built there takes over the set of
    // hidden objects.
    in.clearHidden();
    meter(QStringLiteral("正在进行初始化...."), 10);
    const QList<rt::LayoutObject>& objects = doc.layout().objects();
    const qsizetype n = objects.size();
    // The loop only reports progress: with four objects the meter shows 30, 50, 70 and 90. Without
    // objects it does not run, so there is no division by zero.
    for (qsizetype i = 0; i < n; ++i)
        meter(QStringLiteral("正在进行初始化,处理对象") + objects[i].name() + QStringLiteral("...."),
              10 + int(80.0 * double(i + 1) / double(n)));
    meter(QStringLiteral("正在进行预处理..."), 90);
    meter(QStringLiteral("正在进行生成带区信息..."), 95);
    m_stack->setCurrentWidget(m_page);
    changed();
    meter(QStringLiteral("初始化结束"), 0);
}

bool uo_report::ue_save()
{
    if (il_design == 0)
        return false;
    meter(QStringLiteral("正在准备保存..."), 10);
    const QList<rt::LayoutObject>& objects = doc.layout().objects();
    const qsizetype n = objects.size();
    for (qsizetype i = 0; i < n; ++i)
        meter(QStringLiteral("正在保存对象") + objects[i].name() + QStringLiteral("..."),
              10 + 70.0 * double(i + 1) / double(n));
    meter(QStringLiteral("正在保存定义的分组内容..."), 85);
    meter(QStringLiteral("正在创建保存用语法..."), 90);
    meter(QStringLiteral("正在准备保存结果..."), 93);
    meter(QStringLiteral("正在保存到数据库..."), 97);
    QString message;
    // The write itself is this one call; the steps before it move the meter, from 10 to 80 over
    // the objects and then to 97.
    const bool ok = designer::saveTemplate(doc, is_dwname, &message);
    meter(ok ? QStringLiteral("保存成功.") : QStringLiteral("保存失败."), 0);
    rt::messageBox(QStringLiteral("系统提示"), message, ok ? rt::Icon::Information : rt::Icon::Exclamation);
    // Pending mouse state is dropped after a failed save too, while the document then stays
    // modified and can be saved again.
    in.reset();
    return ok;
}

void uo_report::ue_cut(const QString& as_action)
{
    if (il_design == 0)
        return;
    // Any action other than "cut", in either letter case, copies.
    if (as_action.toUpper() == u"CUT")
        doc.cut();
    else
        doc.copy();
    changed();
}

void uo_report::ue_paste()
{
    if (il_design == 0)
        return;
    doc.paste(randomSource);
    changed();
}

void uo_report::ue_delete()
{
    if (il_design == 0)
        return;
    doc.deleteSelection();
    changed();
}

void uo_report::ue_bringtofront(bool ab_bringtofront)
{
    if (il_design == 0)
        return;
    doc.bringToFront(ab_bringtofront);
    changed();
}

void uo_report::ue_undo()
{
    if (il_design == 0)
        return;
    doc.undo();
    changed();
}

void uo_report::ue_selectall()
{
    if (il_design == 0)
        return;
    doc.selectAll();
    changed();
}

void uo_report::redrawdots()
{
    // Used after moves, resizes and alignment, where both the handles and the position shown in
    // the status are out of date.
    changed();
    if (onStatus)
        onStatus();
}

bool uo_report::ue_dwnkey(int key, int)
{
    using designer::KeyCommand;
    if (il_design == 0)
        return false;
    const KeyCommand c = designer::keyCommand(key, keyState);
    auto post = [this](std::function<void()> f) {
        // Queued, so that the command runs after the key event has returned. With this control as
        // the context object, Qt drops the call if the control is destroyed first.
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    switch (c) {
    case KeyCommand::None: return false;
    case KeyCommand::Cut: post([this] { ue_cut(QStringLiteral("cut")); }); return true;
    case KeyCommand::Copy: post([this] { ue_cut(QStringLiteral("copy")); }); return true;
    case KeyCommand::Paste: post([this] { ue_paste(); }); return true;
    case KeyCommand::Delete: post([this] { ue_delete(); }); return true;
    case KeyCommand::SelectAll: ue_selectall(); return true;
    case KeyCommand::Undo: ue_undo(); return true;
    case KeyCommand::RowRight:
    case KeyCommand::RowLeft:
    case KeyCommand::ColumnUp:
    case KeyCommand::ColumnDown:
        // Only the selection changes here, so a repaint is enough. The key counts as handled even
        // when no selection results, which keeps it from scrolling the page.
        if (const std::optional<QStringList> names =
                designer::rowColumnSelection(doc.layout(), doc.bands(), doc.selection(), c)) {
            doc.setSelection(*names);
            m_page->viewport()->update();
        }
        return true;
    default: break;
    }
    static const QString title = QStringLiteral("移动失败");
    // Commands that are no move give no value here and fall through to the resize test below.
    if (const std::optional<designer::KeyStep> m = designer::moveStep(c)) {
        const std::optional<QString> command =
            designer::keyMoveCommand(doc.layout(), doc.bands(), doc.selection(), m->dx, m->dy);
        // A move out of range is dropped whole, without a word.
        if (command && doc.apply(designer::Step::modify(*command), title))
            redrawdots();
        return true;
    }
    if (const std::optional<designer::KeyStep> r = designer::resizeStep(c)) {
        if (doc.apply(designer::Step::modify(designer::resizeCommand(doc.layout(), doc.selection(), r->dx, r->dy)),
                      title))
            redrawdots();
        return true;
    }
    return false;
}

void uo_report::uf_dwsyntax_modify(const QString& as_string, const QString& as_modify, const QString& as_value,
                                   bool ab_modify)
{
    if (il_design == 0)
        return;
    // as_string comes before the commands built for the selected objects, so that both are applied
    // as a single step.
    const QString command = as_string + designer::formatCommand(doc.layout(), doc.selection(), as_modify, as_value);
    if (!ab_modify)
        return;
    if (doc.apply(designer::Step::modify(command), QStringLiteral("修改属性")))
        changed();
}

void uo_report::uf_multi_modify(const QString& context)
{
    // Alignment needs another object to align with, so a selection of one or none is left alone.
    if (il_design == 0 || doc.selection().size() <= 1)
        return;
    doc.apply(designer::Step::modify(designer::alignCommand(doc.layout(), doc.bands(), doc.selection(), context)),
              QStringLiteral("多对齐方式"));
    redrawdots();
}

namespace {

// The property window over a working copy; its answer.
PropertyOutcome askProperties(designer::Document* opener, const designer::Document& working, const QString& mouse,
                              std::function<void()> applied, QWidget* over)
{
    auto request = std::make_shared<PropertyRequest>();
    request->opener = opener;
    request->working = working;
    request->is_mouse = mouse;
    request->applied = std::move(applied);
    rt::openWithObject(QStringLiteral("w_dwdyn_properties"), request, qobject_cast<rt::Window*>(over->window()));
    // The answer is read directly after the window returns and handed back by value, so the caller
    // holds no pointer into the shared message. Without an answer of this type it gets a default
    // outcome.
    if (const PropertyOutcome* o = rt::message().object<PropertyOutcome>())
        return *o;
    return PropertyOutcome{};
}

} // namespace

void uo_report::doubleclicked(QPoint, const QString& object)
{
    if (il_design == 0)
        return;
    // A caller that names no object means the one last pressed. With several objects selected no
    // window opens, since its answer is for one target.
    const QString target = object.isEmpty() ? in.pressed() : object;
    if (target.isEmpty() || doc.selection().size() > 1)
        return;
    const PropertyOutcome o = askProperties(
        &doc, doc, target, [this] { changed(); }, this);
    // The window may call changed() while it is open; the setup and change it finally returns are
    // applied here, unless it was cancelled.
    if (!o.cancelled)
        designer::applyChange(doc, o.setup, o.change);
    changed();
    if (onStatus)
        onStatus();
}

void uo_report::uf_add_obj(QPoint page)
{
    const QString kind = in.pendingAdd;
    // Taken out before any dialog opens, so one choice of a kind places one object and a cancelled
    // dialog does not leave it pending for the next click.
    in.pendingAdd.clear();
    if (kind == u"column" || kind == u"groupband") {
        const PropertyOutcome o = askProperties(nullptr, doc, designer::ChooserName, {}, this);
        if (!o.cancelled && kind == u"column") {
            QList<designer::Document::ColumnChoice> chosen;
            for (const designer::ColumnRow& c : o.columns)
                chosen.append({c.name, c.id});
            const QStringList added = doc.addColumns(chosen, page, randomSource);
            // A single new column becomes the pressed object, so a double click opens it. With
            // several, the pressed name is cleared, as none of them is the clear target.
            if (!added.isEmpty())
                in.setPressed(added.size() == 1 ? added.first() : QString());
        } else if (!o.cancelled && !o.columns.isEmpty()) {
            QStringList by;
            for (const designer::ColumnRow& c : o.columns)
                by << c.name;
            doc.addGroup(by);
        }
    } else if (kind == u"deletegroupband") {
        designer::Document* d = &doc;
        rt::openWithObject(QStringLiteral("w_del_group"), d, qobject_cast<rt::Window*>(window()));
        const DelGroupOutcome* o = rt::message().object<DelGroupOutcome>();
        if (o && !o->cancelled && o->level > 0)
            doc.removeGroup(o->level);
    } else if (kind == u"compute" || kind == u"bitmap") {
        // Shown to the window on a copy; made only when OK gives it its
        // expression or file, in one step with what else was set.
        const QString name = designer::freeName(doc.layout(), kind, randomSource);
        // Turns the page position into a band and a height within that band, which is what the
        // create statement needs.
        const designer::BandPlace place = designer::placeAt(doc.bands(), page.y());
        const QString statement = designer::createStatement(kind, name, page.x(), place.y, place.band);
        // A full copy of the document: the object is created there for the window to show, and
        // nothing reaches doc if the window is cancelled. Its refusal handler is emptied so that a
        // failed trial shows no message.
        designer::Document working = doc;
        working.setRefusalHandler({});
        if (working.apply(designer::Step::modify(statement))) {
            working.select(name);
            const PropertyOutcome o = askProperties(nullptr, working, name, {}, this);
            const QString key = kind == u"compute" ? QStringLiteral("expression") : QStringLiteral("filename");
            bool given = false;
            // OK alone is not enough: the object is made only if its expression or file name was
            // assigned and is not empty.
            for (const designer::PropertyChange::Assignment& a : o.change.assignments)
                given = given || (a.path == key && !a.value.isEmpty());
            // The window may also have renamed the object. The create statement still uses the
            // first name, so addCompleted gets both, and the pressed object is the one under the
            // final name.
            const QString finalName = o.change.rename.isEmpty() ? name : o.change.rename;
            if (!o.cancelled && given
                && doc.addCompleted(statement, designer::changeCommand(o.setup, o.change), name, finalName,
                                    designer::undoLabel(kind)))
                in.setPressed(finalName);
        }
    } else if (const QString name = doc.addObject(kind, page, randomSource); !name.isEmpty()) {
        // An empty name from addObject means that nothing was added, and the pressed object then
        // stays as it was.
        in.setPressed(name);
    }
    changed();
}

void uo_report::showRecords(const QString& layoutText)
{
    il_design = 0;
    in.design = false;
    in.reset();
    // The order matters: the layout has to exist before the connection is attached, and its
    // argument list is read before the rows are retrieved.
    dw_view->create(layoutText);
    dw_view->setTransObject(rt::sqlca());
    // The query's arguments stay null; the rows are never stored.
    QList<rt::Value> args;
    // One null is passed for each declared argument, so a query with two arguments gets two nulls.
    if (const rt::Layout* l = dw_view->dataStore().layout())
        for (qsizetype i = 0; i < l->arguments().size(); ++i)
            args.append(rt::Value());
    dw_view->retrieve(args);
    m_stack->setCurrentWidget(dw_view);
}

int uo_report::ue_append()
{
    const int row = dw_view->insertRow(0);
    if (row > 0)
        dw_view->scrollToRow(row);
    return row;
}

int uo_report::ue_deleterow()
{
    const int row = dw_view->getRow();
    // Rows count from 1, so anything lower means that there is no current row to delete.
    if (row < 1)
        return 0;
    return dw_view->deleteRow(row);
}

void uo_report::rightPress(QPoint page, QPoint global, bool ctrl)
{
    // Ctrl adds an object to the selection or takes it out, as on the left.
    m_popup = in.rightPress(page, ctrl);
    // Requested before the menu opens, so the selection made by the press can show while the menu
    // is up.
    m_page->viewport()->update();
    if (il_design == 0)
        return;
    m_dwdyn_pop menu;
    menu.setParent(window());
    menu.apply(m_popup);
    // The menu is a local object and ends with this function, so a handler must be done with it
    // when it returns.
    if (popupHandler)
        popupHandler(menu, global);
    else
        menu.popup(this, global);
    // The menu's commands may have changed the document, so the page is rebuilt once the menu is
    // closed.
    changed();
}
