#pragma once

// The one notice of a wait for the chain's server: a strip over a window's
// grid or fields, naming each server of the pair once, while the window
// waits for one to take the session or finds out what a lost commit answer
// stored. The till shows it over its lines, the payment window over its
// own fields (the till lies under it then).

#include <QString>
#include <QStringList>

class QLabel;
class QRect;
class QWidget;

namespace pos {

// The servers of sqlca's pair, "host:port" each once; none for one server.
QStringList pairServers();

// "正在重新连接数据库服务器 a:5432、b:5432…", each server once.
QString reconnectingText();

// The notice's strip, made once for a window (hidden until placed).
QLabel* makeServerNotice(QWidget* window);
// Shows text in it across the top of at, raised over the window's own.
void placeServerNotice(QLabel* notice, const QString& text, const QRect& at);

} // namespace pos
