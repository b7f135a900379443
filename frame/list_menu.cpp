#include "frame/list_menu.h"

#include "frame/menu_look.h"
#include "runtime/core/units.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QToolBar>
#include <algorithm>

namespace frame {

namespace {

// Between the toolbar and the topmost control, in layout units.
constexpr int kStripGap = 16;

// Holds the client, its top strip above its own top edge.
class StripHolder : public QWidget {
public:
    StripHolder(QWidget* client, int strip) : m_client(client), m_strip(strip)
    {
        setObjectName(QStringLiteral("clientHolder"));
        setPalette(client->palette());
        setAutoFillBackground(true);
        client->setParent(this);
        client->show();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        m_client->setGeometry(0, -m_strip, width(), height() + m_strip);
    }

private:
    QWidget* m_client;
    int m_strip;
};

// Hides the strip when its window first shows, its controls all made and
// shown or hidden by its open event.
class StripOnShow : public QObject {
public:
    explicit StripOnShow(rt::Window& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show) {
            m_window.removeEventFilter(this);
            hide();
            deleteLater();
        }
        return false;
    }

private:
    void hide()
    {
        QWidget* client = m_window.client();
        if (m_window.centralWidget() != client)
            return;
        const auto bars = m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
        if (std::none_of(bars.begin(), bars.end(), [this](QToolBar* t) {
                return !t->isHidden() && m_window.toolBarArea(t) == Qt::TopToolBarArea;
            }))
            return;
        // Backgrounds (the passive panel at the corner) take no mouse input.
        int top = -1;
        for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && !w->testAttribute(Qt::WA_TransparentForMouseEvents))
                top = top < 0 ? w->y() : std::min(top, w->y());
        const int strip = top - rt::unitsToPixels(kStripGap, rt::Axis::Y);
        if (strip <= 0)
            return;
        m_window.setProperty("rt_hiddenStrip", strip);
        m_window.takeCentralWidget();
        auto* holder = new StripHolder(client, strip);
        m_window.setCentralWidget(holder);
        holder->show(); // now: the window is showing already
        if (m_window.isMaximized() || m_window.isFullScreen()) {
            // Its size stays: its resize event places again for the heights
            // that now count the strip.
            QResizeEvent again(m_window.size(), m_window.size());
            QCoreApplication::sendEvent(&m_window, &again);
        } else if (m_window.minimumHeight() == m_window.maximumHeight()) {
            m_window.setFixedHeight(m_window.height() - strip);
        } else {
            m_window.QMainWindow::resize(m_window.width(), m_window.height() - strip);
        }
    }

    rt::Window& m_window;
};

} // namespace

void hideToolbarStrip(rt::Window& window)
{
    auto* once = new StripOnShow(window);
    window.installEventFilter(once);
}

rt::MenuItem toolItem(const char* caption, const char* picture, const char* menuPicture, const char* event)
{
    rt::MenuItem i;
    i.name = QStringLiteral("m_") + QString::fromUtf8(caption);
    i.text = QString::fromUtf8(caption);
    i.toolbarText = i.text;
    i.toolbarPicture = QString::fromUtf8(picture);
    i.menuPicture = QString::fromUtf8(menuPicture);
    i.event = QString::fromUtf8(event);
    i.visible = false;
    return i;
}

QStringList itemNamesOf(const QStringList& captions)
{
    QStringList names;
    for (const QString& c : captions)
        names << QStringLiteral("m_") + c;
    return names;
}

void styleListToolbar(rt::Menu& menu, QMainWindow* window)
{
    menu.attach(window);
    applyMenuLook(menu, window, toolMenuLook());
}

} // namespace frame
