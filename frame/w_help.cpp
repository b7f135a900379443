/*
 * Shows a local manual page in an embedded browser inside a fixed-size modal window, with a notice
 * over it while a download runs. The download events are connected in the constructor, before
 * open() starts the navigation that raises them.
 */
#include "frame/w_help.h"

#include "runtime/ui/controltable.h"

#include <QDir>

w_help::w_help()
{
    setTitle(QStringLiteral("使用说明"));
    setFixedSizeUnits(3822, 1980);
    setCentered(true);
    setBackColor(client()->palette().color(QPalette::Button));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Browser, "ole_web", "", 32, 24, 3744, 1852},
        // Over the middle of the browser, in front of it: blue on white.
        {Text, "st_1", "正在载入在线帮助页面......", 1573, 812, 800, 84, 0, 0, 10, nullptr, 400, 16711680, 16777215},
    };
    // Both pointers are null until bound here; the connections below and the handlers rely on
    // them.
    rt::ControlSet(this, client(), controls).bind("ole_web", ole_web).bind("st_1", st_1);
    rt::connectEvent(ole_web, &rt::WebBrowser::downloadBegin, this, QStringLiteral("downloadbegin"),
                     [this] { ole_web_downloadbegin(); });
    rt::connectEvent(ole_web, &rt::WebBrowser::downloadComplete, this, QStringLiteral("downloadcomplete"),
                     [this] { ole_web_downloadcomplete(); });
}

QString w_help::helpAddress()
{
    // Exactly as the system reports the folder: nothing is escaped.
    return QStringLiteral("file://") + QDir::currentPath() + QStringLiteral("/help.mht");
}

void w_help::open()
{
    // CustomizeWindowHint drops the default title-bar hints, so the title, system menu and close
    // button must be listed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    ole_web->navigate(helpAddress());
}

void w_help::ole_web_downloadbegin() { st_1->setVisible(true); }

void w_help::ole_web_downloadcomplete() { st_1->setVisible(false); }
