#pragma once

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

} // namespace tarvo::test
