#include "frame/m_log.h"

#include "runtime/ui/controls.h"

#include <QMainWindow>
#include <QToolBar>

namespace {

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

QList<rt::MenuItem> logItems()
{
    return {toolItem("清除日志", "icons\\candle.gif", "icons\\candle.gif", "ue_Del"),
            toolItem("首条", "vcrfirst!", "", "ue_First"),
            toolItem("上条", "vcrprior!", "", "ue_Prev"),
            toolItem("下条", "vcrnext!", "", "ue_Next"),
            toolItem("末条", "vcrlast!", "", "ue_End"),
            toolItem("打印", "print!", "", "ue_Print"),
            toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")};
}

} // namespace

m_log::m_log() : rt::Menu(logItems())
{
    setClassName(QStringLiteral("m_log"));
}

QStringList m_log::captions()
{
    return {QStringLiteral("清除日志"), QStringLiteral("首条"), QStringLiteral("上条"), QStringLiteral("下条"),
            QStringLiteral("末条"), QStringLiteral("打印"), QStringLiteral("退出")};
}

QStringList m_log::itemNames()
{
    QStringList names;
    for (const QString& c : captions())
        names << QStringLiteral("m_") + c;
    return names;
}

void m_log::attachTo(QMainWindow* window)
{
    attach(window);
    QToolBar* bar = toolbar();
    if (!bar)
        return;
    // Picture and toolbar background 236,243,252; button text in the
    // button-text colour; "宋体" 9 points.
    bar->setFont(rt::runtimeFont(QStringLiteral("宋体"), -9, 400));
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(236, 243, 252));
    p.setColor(QPalette::Button, QColor(236, 243, 252));
    bar->setPalette(p);
}
