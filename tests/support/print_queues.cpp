/*
 * Drives the command-line tools of CUPS and the PDF utilities, and turns what they print or leave
 * in a folder into values a test can compare. Finished files are found by polling: the watch
 * remembers the names already in the queue's folder, then asks pdfinfo about each new one until
 * its pages can be read, so it has to exist before the job is sent. The socket queue instead
 * listens on the loopback, has lpadmin point a queue at that port and collects the bytes itself.
 * Its bytes arrive only while events are processed, which the wait loops see to between their
 * checks.
 */
#include "tests/support/print_queues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace tarvo::test {

namespace {

QString run(const QString& program, const QStringList& args, const QByteArray& input = {}, int* exitCode = nullptr)
{
    QProcess p;
    // With both channels merged, the returned text also holds a tool's complaint; SocketQueue
    // takes its error from there.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    // Gives the program its end of input. Without it pdftotext, told to read "-", would go on
    // waiting for more of the file.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Handling events returns as soon as none are left, so the sleep is what sets the pace of the
// polling loops.
void pump(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(ms);
}

} // namespace

bool havePdfQueue()
{
    return run(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")}).contains(u"PDF");
}

QString pdfQueueFolder()
{
    // Stands when the configuration cannot be read or has no line starting with "Out "; of several
    // such lines the last wins. With a home of /home/a the default becomes /home/a/PDF.
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : conf.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QStringLiteral("Out ")))
                out = line.mid(4).trimmed();
        }
    }
    const passwd* pw = getpwuid(getuid());
    const QString home = pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    return out.replace(QStringLiteral("${HOME}"), home);
}

QueuedPdf pdfInfo(const QString& path)
{
    // Pages stay 0 when pdfinfo finds none to report, which the watch reads as a file not finished
    // yet.
    QueuedPdf q;
    q.path = path;
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    if (pages.hasMatch())
        q.pages = pages.captured(1).toInt();
    // "Page size: 595.28 x 841.89 pts (A4)" gives 595.28 by 841.89, which isPageMm(210, 297)
    // accepts.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (size.hasMatch())
        q.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return q;
}

QString pdfBytesText(const QByteArray& pdf)
{
    // The compatibility form turns a ligature such as "ﬁ" back into "fi", so that a search for
    // plain words finds them.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")}, pdf)
        .normalized(QString::NormalizationForm_KC);
}

PdfQueueWatch::PdfQueueWatch() : m_folder(pdfQueueFolder())
{
    for (const QString& f : QDir(m_folder).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        m_before.insert(f);
}

QList<QueuedPdf> PdfQueueWatch::newFiles(int count, const QString& named, int timeoutMs) const
{
    // A file is whole once pdfinfo reads its pages; the queue writes it in place.
    QList<QueuedPdf> made;
    // The number whole: "KD-1" is not the start of "KD-10".
    const QRegularExpression name(QRegularExpression::escape(named) + QStringLiteral("(?![0-9A-Za-z])"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Begun anew each round, so that a file counted before is not counted twice and the list
        // keeps the order by time.
        made.clear();
        const QDir dir(m_folder);
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed)) {
            // With named empty the pattern is the lookahead alone, which matches somewhere in
            // every name, at the latest at its end; then no file is left out for its name.
            if (m_before.contains(f.fileName()) || f.size() == 0 || !name.match(f.fileName()).hasMatch())
                continue;
            const QueuedPdf q = pdfInfo(f.filePath());
            if (q.pages > 0)
                made << q;
        }
        if (made.size() >= count)
            return made;
        pump(200);
    }
    // Time is up: what the last round found, perhaps fewer than count, so the caller has to check
    // the size.
    return made;
}

QueuedPdf PdfQueueWatch::firstMatching(const std::function<bool(const QueuedPdf&)>& mine, int timeoutMs) const
{
    QSet<QString> seen;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QFileInfo& f : QDir(m_folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed)) {
            if (m_before.contains(f.fileName()) || seen.contains(f.fileName()) || f.size() == 0)
                continue;
            const QueuedPdf q = pdfInfo(f.filePath());
            if (q.pages == 0)
                continue; // still being written
            // Marked only once its pages could be read; a half-written file marked sooner would
            // never be looked at again.
            seen.insert(f.fileName());
            if (mine(q))
                return q;
        }
        pump(200);
    }
    return {};
}

SocketQueue::SocketQueue() : m_server(std::make_unique<QTcpServer>())
{
    // No port is given, so the system picks a free one; listening has to come first because the
    // queue's address below needs that port.
    if (!m_server->listen(QHostAddress::LocalHost)) {
        m_error = m_server->errorString();
        return;
    }
    QObject::connect(m_server.get(), &QTcpServer::newConnection, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            m_open << s;
            // One connection is one job. Both handlers share this buffer, and the one for the
            // disconnect takes the last bytes, files the job and frees it; a connection that sent
            // nothing adds no job.
            auto* bytes = new QByteArray;
            QObject::connect(s, &QTcpSocket::readyRead, [s, bytes] { bytes->append(s->readAll()); });
            QObject::connect(s, &QTcpSocket::disconnected, [this, s, bytes] {
                bytes->append(s->readAll());
                if (!bytes->isEmpty())
                    m_jobs << *bytes;
                delete bytes;
                m_open.removeAll(s);
                s->deleteLater();
            });
        }
    });
    // The process id keeps test programs running at once from taking each other's queue.
    m_name = QStringLiteral("tarvo-test-%1").arg(QCoreApplication::applicationPid());
    int rc = 0;
    const QString said = run(QStringLiteral("lpadmin"),
                             {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
                              QStringLiteral("socket://127.0.0.1:%1").arg(m_server->serverPort()),
                              QStringLiteral("-m"), QStringLiteral("raw")},
                             {}, &rc);
    if (rc != 0) {
        m_error = said.trimmed();
        // An empty name tells the destructor that there is no queue to remove.
        m_name.clear();
        return;
    }
    m_ready = true;
}

SocketQueue::~SocketQueue()
{
    if (!m_name.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
    for (QTcpSocket* s : m_open) {
        // abort() would emit disconnected, whose handler removes the socket from m_open while this
        // loop walks it.
        QObject::disconnect(s, nullptr, nullptr, nullptr);
        s->abort();
    }
    m_server.reset();
}

QList<QByteArray> SocketQueue::waitForJobs(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_jobs.size() < count && !deadline.hasExpired())
        pump(50);
    return m_jobs;
}

} // namespace tarvo::test
