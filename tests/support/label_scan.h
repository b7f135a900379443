#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvo::test {

// What the scanner reads on each of the 36 labels of an A4 label page
// (margins 3.5 mm at the sides, 6.4 mm above),
// label by label (the scanner reports equal symbols of one picture once).
inline QStringList scanLabelSheet(const QImage& page, const QTemporaryDir& dir)
{
    const qreal px = page.width() / 210.0;
    const qreal left[] = {1.6, 53.4, 104.5, 155.2};
    const qreal top[] = {1.6, 31.2, 61.4, 91.3, 121.7, 152.2, 182.4, 212.5, 242.2};
    QStringList files;
    for (qreal y : top)
        for (qreal x : left) {
            const QString f = dir.filePath(QStringLiteral("cell%1.png").arg(files.size()));
            page.copy(QRectF((3.5 + x - 1) * px, (6.4 + y - 1) * px, 49.5 * px, 18 * px).toRect()).save(f);
            files << f;
        }
    QProcess p;
    p.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q")} + files);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every code the scanner reads on the pages of a PDF (pdftoppm at 300 dpi),
// page by page, one entry per code.
inline QStringList scanPdfPages(const QString& pdf)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
             dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(120000);
    QStringList out;
    for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QProcess z;
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(f)});
        z.waitForFinished(60000);
        out << QString::fromUtf8(z.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    return out;
}

} // namespace tarvo::test
