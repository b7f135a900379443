#pragma once

#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace tarvo::test {

// The text of a PDF as `pdftotext -layout` lays it out, in compatibility
// form: text extraction gives some glyphs as their radical forms (⾦ for 金).
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The words of one page of a PDF (from 1) with their left and right edges
// in points, as `pdftotext -bbox` boxes them.
struct PdfWordBox {
    QString text;
    double xMin = 0, xMax = 0;
};

inline QList<PdfWordBox> pdfWordBoxes(const QString& pdf, int page = 1)
{
    QProcess p;
    const QString n = QString::number(page);
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWordBox> out;
    for (const QRegularExpressionMatch& m : word.globalMatch(html))
        out.append({m.captured(3).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(),
                    m.captured(2).toDouble()});
    return out;
}

// The horizontal rules drawn across a page of a PDF (from 1): the runs of
// pixel rows, rendered at 72 dpi, that are dark along more than a third of
// the page's width. A ruled table's lines, filler lines among them.
inline int pdfRuleCount(const QString& pdf, int page = 1)
{
    QTemporaryDir dir;
    const QString n = QString::number(page);
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                         QStringLiteral("-singlefile"), pdf, stem});
    p.waitForFinished(60000);
    const QImage image(stem + QStringLiteral(".png"));
    if (image.isNull())
        return -1;
    int rules = 0;
    bool inRule = false;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++dark;
        const bool rule = dark * 3 > image.width();
        if (rule && !inRule)
            ++rules;
        inRule = rule;
    }
    return rules;
}

} // namespace tarvo::test
