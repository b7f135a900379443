#pragma once

// The printing system as tests see it. The machine's CUPS-PDF queue "PDF"
// (scripts/start-printing) shows what its files can show: that a job came,
// its pages and their size; its Ghostscript turns the text into pictures.
// The text of a job is read from a queue of the test's own, whose device is
// a socket to a listener of the test: the job arrives as the program sent it.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tarvo::test {

// The queue "PDF" is there.
bool havePdfQueue();

// The folder CUPS-PDF writes this user's jobs to: the "Out" of its
// configuration, ${HOME} the user's home by the password database (where
// the queue writes, whatever HOME says here).
QString pdfQueueFolder();

// A file the queue made: its path, page count and first page's size in
// points.
struct QueuedPdf {
    QString path;
    int pages = 0;
    QSizeF pageSize;
    // The page is width × height millimetres, as laid out (to a point).
    bool isPageMm(qreal width, qreal height) const
    {
        return qAbs(pageSize.width() - width / 25.4 * 72) < 3 && qAbs(pageSize.height() - height / 25.4 * 72) < 3;
    }
    QString pageText() const { return QStringLiteral("%1 x %2 pt").arg(pageSize.width()).arg(pageSize.height()); }
};

// Pages and size of a PDF file by pdfinfo.
QueuedPdf pdfInfo(const QString& path);

// The text of a PDF held in memory (pdftotext -layout), in compatibility form.
QString pdfBytesText(const QByteArray& pdf);

// Notes the queue folder's files when made; newFiles waits until count new
// files are complete there (or the time is up) and gives them oldest first.
// The queue names a file after its job's title: named picks the files whose
// name holds that text (a document's number), so that the jobs of other
// tests printing at once are not taken for the test's own.
class PdfQueueWatch {
public:
    PdfQueueWatch();
    QList<QueuedPdf> newFiles(int count, const QString& named = {}, int timeoutMs = 90000) const;
    // The first new complete file that is the test's own by mine (its pages,
    // size or scanned codes), looking at each file once; other tests' jobs
    // landing first are passed over. Empty path when none came in time.
    QueuedPdf firstMatching(const std::function<bool(const QueuedPdf&)>& mine, int timeoutMs = 90000) const;

private:
    QString m_folder;
    QSet<QString> m_before;
};

// A raw queue made for one test (lpadmin, so as root), its device a socket
// to a listener on the loopback; removed when it goes.
class SocketQueue {
public:
    SocketQueue();
    ~SocketQueue();
    SocketQueue(const SocketQueue&) = delete;
    SocketQueue& operator=(const SocketQueue&) = delete;

    bool isReady() const { return m_ready; }
    QString name() const { return m_name; }
    QString error() const { return m_error; }
    // Waits until count jobs have arrived whole (or the time is up); all
    // jobs so far, in the order they came.
    QList<QByteArray> waitForJobs(int count, int timeoutMs = 90000);

private:
    std::unique_ptr<QTcpServer> m_server;
    QList<QTcpSocket*> m_open;
    QList<QByteArray> m_jobs;
    QString m_name;
    QString m_error;
    bool m_ready = false;
};

} // namespace tarvo::test
