/*
 * Names the servers of the current connection's pair and shows them in a strip that
 * makeServerNotice creates hidden and placeServerNotice fills and raises. The window passed in is
 * the strip's parent and deletes it.
 */
#include "pos/till/server_notice.h"

#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QLabel>
#include <QRect>

namespace pos {

QStringList pairServers()
{
    rt::DataSource s;
    if (!rt::resolveDataSource(rt::sqlca().dbParm(), &s, nullptr) || !s.server || !s.host.contains(u','))
        return {};
    const QStringList hosts = s.host.split(u','), ports = s.port.split(u',');
    QStringList out;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        // One port serves all hosts; otherwise ports pair with hosts by position, and a blank or
        // absent one becomes 5432. Hosts "a,b" with ports "5433," give a:5433 and b:5432.
        const QString port = ports.size() == 1 ? ports.first() : ports.value(i);
        const QString node =
            hosts.at(i).trimmed() + u':' + (port.trimmed().isEmpty() ? QStringLiteral("5432") : port.trimmed());
        if (!out.contains(node))
            out << node;
    }
    return out;
}

QString reconnectingText()
{
    return QStringLiteral("正在重新连接数据库服务器 %1…").arg(pairServers().join(QStringLiteral("、")));
}

QLabel* makeServerNotice(QWidget* window)
{
    auto* notice = new QLabel(window);
    notice->setAlignment(Qt::AlignCenter);
    notice->setAutoFillBackground(true);
    notice->setStyleSheet(QStringLiteral("background: #fff3c4; color: #7a4b00; padding: 6px;"));
    notice->hide();
    return notice;
}

void placeServerNotice(QLabel* notice, const QString& text, const QRect& at)
{
    // The text goes in first, because the height comes from the size hint.
    notice->setText(text);
    notice->setGeometry(at.left(), at.top(), at.width(), notice->sizeHint().height());
    notice->show();
    notice->raise();
}

} // namespace pos
