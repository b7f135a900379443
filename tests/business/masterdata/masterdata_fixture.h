#pragma once

// Shared by the master-data tests: every client library registered as the
// host registers them, a fresh installation per test, and writers of rows.

#include "runtime/app/libraries.h"
#include "runtime/sql/transaction.h"
#include "tests/client/client_fixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace mdtest {

inline bool loadLibraries()
{
    static bool loaded = [] {
        if (!clienttest::loadClientLibraries())
            return false;
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("bizcore"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        if (!load.loaded || !load.hasEntryPoint)
            qWarning("bizcore: %s", qPrintable(load.error));
        return load.loaded && load.hasEntryPoint;
    }();
    return loaded;
}

// Statements separated by ";", committed.
inline bool run(clienttest::Installation& db, const QString& script)
{
    if (rt::sqlca().executeScript(script) != 0) {
        qWarning().noquote() << "fixture:" << rt::sqlca().sqlErrText();
        rt::sqlca().rollback();
        return false;
    }
    return rt::sqlca().commit() == 0;
}

// Opens a modal window by name with parm; script runs inside it (it may
// close the window); a window still open afterwards is closed by its close
// box. The text result.
template <class W>
QString runModal(const QString& className, const rt::Value& parm, const std::function<void(W*)>& script)
{
    clienttest::whenModal([className, script] {
        W* w = clienttest::openWindow<W>(className);
        if (!w)
            return;
        script(w);
        if (w->isLive())
            rt::close(w);
    });
    rt::openWithParm(className, parm);
    return rt::message().stringParm.toString();
}

// The rows of a query, "|" between values and " " between rows; "~" for no
// value, numbers without trailing zeros.
inline QString rows(const QString& sql)
{
    rt::RowSet rs;
    if (rt::sqlca().select(sql, {}, rs) != 0)
        return QStringLiteral("error: ") + rt::sqlca().sqlErrText();
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= rs.columnCount(); ++c) {
            const rt::Value v = rs.value(r, c);
            line << (v.isNull()         ? QStringLiteral("~")
                         : v.isNumber() ? v.toDecimal().normalized().toShortString()
                                        : v.toString());
        }
        out << line.join(u'|');
    }
    return out.join(u' ');
}

// A workbook (name: .xls or .xlsx) of CSV text in dir, written by gnumeric's
// ssconvert; "" when it is not installed.
inline QString sheet(const QTemporaryDir& dir, const QByteArray& csv, const QString& name)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        return {};
    QFile f(dir.filePath(QStringLiteral("in.csv")));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(csv);
    f.close();
    QProcess p;
    p.start(ssconvert, {dir.filePath(QStringLiteral("in.csv")), dir.filePath(name)});
    p.waitForFinished(120000);
    return QFile::exists(dir.filePath(name)) ? dir.filePath(name) : QString();
}

} // namespace mdtest
