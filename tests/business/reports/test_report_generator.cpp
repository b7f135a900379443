// The sales report layouts are written by a generator: run again, it writes
// each of them byte for byte as the tree holds it, so that regenerating
// loses no change made to a layout.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestReportGenerator : public QObject {
    Q_OBJECT

private slots:
    void writesTheLayoutsOfTheTree()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 runs the generator");
        const QDir source(QStringLiteral(TARVO_SOURCE_DIR "/business/reports"));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess gen;
        gen.start(python, {source.filePath(QStringLiteral("gen/make_report_layouts.py")), out.path()});
        QVERIFY(gen.waitForFinished(60000));
        QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0, gen.readAllStandardError());
        const QStringList written = QDir(out.path()).entryList({QStringLiteral("*.dwo")}, QDir::Files, QDir::Name);
        QVERIFY(written.size() >= 20);
        for (const QString& name : written) {
            QFile mine(out.filePath(name));
            QFile tree(source.filePath(QStringLiteral("layouts/") + name));
            QVERIFY(mine.open(QIODevice::ReadOnly));
            QVERIFY2(tree.open(QIODevice::ReadOnly), qPrintable(name + QStringLiteral(" is not in the tree")));
            const QList<QByteArray> a = mine.readAll().split('\n'), b = tree.readAll().split('\n');
            for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
                QVERIFY2(a.value(i) == b.value(i),
                         qPrintable(QStringLiteral("%1, line %2:\n  generated: %3\n  tree:      %4")
                                        .arg(name)
                                        .arg(i + 1)
                                        .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)))));
        }
        // The shipping list's amount to collect is a number as it stands.
        QFile fhqd(out.filePath(QStringLiteral("dw_rpt_fhqd.dwo")));
        QVERIFY(fhqd.open(QIODevice::ReadOnly));
        const QByteArray text = fhqd.readAll();
        const qsizetype at = text.indexOf("column(name=qkmoney ");
        QVERIFY(at >= 0);
        QVERIFY(text.mid(at, text.indexOf('\n', at) - at).contains("format=\"[general]\""));
    }
};

QTEST_APPLESS_MAIN(TestReportGenerator)
#include "test_report_generator.moc"
