#include "frame/w_help.h"

#include <QDir>

w_help::w_help()
{
    setTitle(QStringLiteral("使用说明"));
    setFixedSizeUnits(3822, 1980);
    setCentered(true);
    QWidget* c = client();
    setBackColor(c->palette().color(QPalette::Button));

    ole_web = new rt::WebBrowser(c);
    ole_web->setObjectName(QStringLiteral("ole_web"));
    rt::setGeometryUnits(ole_web, 32, 24, 3744, 1852);

    // Over the middle of the browser, in front of it.
    st_1 = new rt::StaticText(QStringLiteral("正在载入在线帮助页面......"), c);
    st_1->setObjectName(QStringLiteral("st_1"));
    rt::setControlFont(st_1, QStringLiteral("宋体"), -10, 400);
    rt::setTextColorCode(st_1, 16711680); // blue
    rt::setBackColorCode(st_1, 16777215); // white
    rt::setGeometryUnits(st_1, 1573, 812, 800, 84);
    st_1->raise();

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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    ole_web->navigate(helpAddress());
}

void w_help::ole_web_downloadbegin() { st_1->setVisible(true); }

void w_help::ole_web_downloadcomplete() { st_1->setVisible(false); }
