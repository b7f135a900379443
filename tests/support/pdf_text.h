#pragma once

#include <QProcess>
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

} // namespace tarvo::test
