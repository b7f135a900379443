#pragma once

#include <QList>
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

} // namespace tarvo::test
