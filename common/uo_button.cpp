#include "common/uo_button.h"

#include "runtime/core/paths.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <cmath>
#include <utility>

namespace {

// The toolbar's bitmaps are files beside the program; where one is missing
// the style's own picture of the same meaning stands in.
QPixmap loadPicture(const QString& file)
{
    if (file.isEmpty())
        return {};
    const QString path = rt::resolvePath(file);
    QPixmap pm;
    if (QFileInfo::exists(path) && pm.load(path))
        return pm;
    const QString base = QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'))).baseName().toLower();
    static const QHash<QString, QStyle::StandardPixmap> stand = {
        {QStringLiteral("vcrfst"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("vcrpri"), QStyle::SP_MediaSeekBackward},
        {QStringLiteral("vcrnxt"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("vcrlst"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("rule"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("pagesetup2"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("print"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("exit"), QStyle::SP_DialogCloseButton},
    };
    const auto it = stand.find(base);
    if (it == stand.end())
        return {};
    return QApplication::style()->standardIcon(*it).pixmap(32, 32);
}

int px(int units, rt::Axis axis) { return rt::unitsToPixels(units, axis); }

} // namespace

uo_button::uo_button(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Reached by Tab, so that the keyboard alone works the toolbar.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    using namespace rt::ctl;
    // Picture and caption take no mouse input: the pointer over them is over
    // the button.
    const rt::ControlRow rows[] = {
        {Picture, "p_1", "", 9, 4, 78, 72, 0, Transparent},
        {Text, "st_1", "", 96, 8, 192, 68, 0, Transparent, 10},
    };
    rt::ControlSet(this, this, rows).bind("p_1", p_1).bind("st_1", st_1);
    resizeSelf(338, 84);
}

void uo_button::setGeometryUnits(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    rt::moveUnits(this, x, y);
    resizeSelf(width, height);
}

void uo_button::resizeSelf(int width, int height)
{
    m_width = width;
    m_height = height;
    rt::setGeometryUnits(this, m_x, m_y, width, height);
}

void uo_button::showPicture(const QString& file)
{
    m_shownPicture = file;
    p_1->setPixmap(loadPicture(file));
    p_1->setScaledContents(true);
}

// Run once the window has set the type, caption and pictures: picture and
// caption move to the type's places and the button takes the type's size.
void uo_button::constructor()
{
    switch (ii_buttontype) {
    case 1:
        showPicture(is_picnormal);
        rt::setGeometryUnits(p_1, 10, 10, 73, 64);
        st_1->setText(is_buttontext);
        rt::setGeometryUnits(st_1, 96, 8, m_width - 96 - 8, 55);
        resizeSelf(m_width, 90);
        rt::moveUnits(st_1, 100, 15);
        break;
    case 2: {
        st_1->setText(is_buttontext);
        const int len = int(is_buttontext.size());
        const int w = len == 4 ? 125 : len == 6 ? 180 : len >= 8 ? 235 : 192;
        resizeSelf(260, 160);
        rt::setGeometryUnits(st_1, int((260 - w) * 0.5 + 10), 80, w, 55);
        st_1->setAlignment(Qt::AlignCenter);
        showPicture(is_picnormal);
        rt::setGeometryUnits(p_1, int((260 - 73) * 0.5), 10, 73, 64);
        break;
    }
    case 3: {
        showPicture(is_picnormal);
        p_1->setScaledContents(false);
        const QSize own = p_1->pixmap().isNull() ? QSize(0, 0) : p_1->pixmap().size();
        const int pw = rt::pixelsToUnits(own.width(), rt::Axis::X);
        const int ph = rt::pixelsToUnits(own.height(), rt::Axis::Y);
        resizeSelf(pw + 30, ph + 30);
        rt::setGeometryUnits(p_1, int((m_width - pw) * 0.5), int((m_height - ph) * 0.5), pw, ph);
        st_1->hide();
        break;
    }
    default: break;
    }
    rt::setBackColorCode(this, ll_toolbarrgb);
    rt::setBackColorCode(st_1, ll_toolbarrgb);
    setAutoFillBackground(true);
}

bool uo_button::outside(int xpos, int ypos) const { return xpos < 0 || ypos < 0 || xpos > m_width || ypos > m_height; }

void uo_button::capture()
{
    // Only the flag: the window system tells the button when the pointer
    // leaves it (leaveEvent), and its own press holds the pointer until the
    // release. A grab for the hover took the presses meant for a window
    // opened over the button.
    ib_mousecaptured = true;
}

void uo_button::releaseCapture()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

int uo_button::of_setbuttoneffects(int ai_buttontype)
{
    switch (ai_buttontype) {
    case 1: showPicture(is_picnormal); break;
    case 2: showPicture(is_picmouseover); break;
    case 3: showPicture(is_picclickdown); break;
    default: return 1;
    }
    m_effect = ai_buttontype;
    update();
    return 1;
}

long uo_button::mousemove(quint32 flags, int xpos, int ypos)
{
    if (!(flags & 1))
        m_pressed = false; // its press ended elsewhere (a dialog it opened took the release)
    if (!ib_mousecaptured) {
        capture();
        if (flags != 1 && !ib_buttonchecked)
            of_setbuttoneffects(2);
    } else if (outside(xpos, ypos)) {
        ib_mousecaptured = false;
        releaseCapture();
        if (!ib_buttonchecked)
            of_setbuttoneffects(1);
    }
    return 1;
}

long uo_button::lbuttondown(quint32, int, int)
{
    if (ib_mousecaptured) {
        ib_mousecaptured = false;
        releaseCapture();
    }
    capture();
    m_pressed = true;
    of_setbuttoneffects(3);
    if (ii_buttonstyle == 1)
        ib_buttonchecked = !ib_buttonchecked;
    if (onLButtonDown) {
        // The owner may open a modal window here, which must get the mouse.
        releaseCapture();
        onLButtonDown();
    }
    return 1;
}

long uo_button::lbuttonup(quint32, int xpos, int ypos)
{
    // A release whose press was made elsewhere (on a window closed by that
    // press, which lay over this button) is no click of this button.
    const bool ownPress = std::exchange(m_pressed, false);
    if (ib_mousecaptured) {
        ib_mousecaptured = false;
        releaseCapture();
    }
    if (outside(xpos, ypos)) {
        ib_mousecaptured = false;
        releaseCapture();
        if (!ib_buttonchecked)
            of_setbuttoneffects(1);
    } else {
        capture();
        of_setbuttoneffects(ib_buttonchecked ? 3 : 2);
    }
    if (!ownPress)
        return 1;
    QMetaObject::invokeMethod(this, &uo_button::clicked, Qt::QueuedConnection);
    if (onLButtonUp) {
        // The owner may open a modal window here (the preview's 打印 its
        // printer dialog), which must get the mouse.
        releaseCapture();
        onLButtonUp();
    }
    return 1;
}

namespace {

quint32 flagsOf(const QMouseEvent* e)
{
    // The key-state flags of the mouse messages: 1 left, 2 right, 4 shift,
    // 8 control, 16 middle.
    quint32 f = 0;
    if (e->buttons() & Qt::LeftButton)
        f |= 1;
    if (e->buttons() & Qt::RightButton)
        f |= 2;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= 4;
    if (e->modifiers() & Qt::ControlModifier)
        f |= 8;
    if (e->buttons() & Qt::MiddleButton)
        f |= 16;
    return f;
}

QPoint unitsOf(const QMouseEvent* e)
{
    const QPointF p = e->position();
    return QPoint(int(std::floor(rt::pixelsToUnitsF(p.x(), rt::Axis::X))),
                  int(std::floor(rt::pixelsToUnitsF(p.y(), rt::Axis::Y))));
}

} // namespace

void uo_button::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint u = unitsOf(e);
    mousemove(flagsOf(e), u.x(), u.y());
}

void uo_button::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint u = unitsOf(e);
    lbuttondown(flagsOf(e), u.x(), u.y());
}

void uo_button::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint u = unitsOf(e);
    lbuttonup(flagsOf(e), u.x(), u.y());
}

void uo_button::leaveEvent(QEvent* e)
{
    // The pointer is gone (or a window came over the button): the leave of
    // the pointer movement, as a move outside the rectangle.
    if (ib_mousecaptured)
        mousemove(0, -1, -1);
    QWidget::leaveEvent(e);
}

void uo_button::activate()
{
    QPointer<uo_button> self(this);
    lbuttondown(1, 1, 1);
    if (self)
        lbuttonup(0, 1, 1);
    if (!self)
        return;
    ib_mousecaptured = false; // no pointer took part
    if (!ib_buttonchecked)
        of_setbuttoneffects(1);
}

void uo_button::keyPressEvent(QKeyEvent* e)
{
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        activate();
        return;
    }
    QWidget::keyPressEvent(e);
}

void uo_button::focusInEvent(QFocusEvent* e)
{
    update();
    QWidget::focusInEvent(e);
}

void uo_button::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void uo_button::paintEvent(QPaintEvent*)
{
    const QRect r(0, 0, px(m_width, rt::Axis::X) - 1, px(m_height, rt::Axis::Y) - 1);
    if (m_effect == 1 && !hasFocus())
        return;
    QPainter p(this);
    if (hasFocus()) {
        // Where Enter acts: a dotted frame inside the edge.
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }
    if (m_effect == 1)
        return;
    const QColor light(Qt::white), dark(128, 128, 128);
    // Raised: light top-left, dark bottom-right; sunken the other way.
    const bool raised = m_effect == 2;
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
