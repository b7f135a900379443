#pragma once

// Shared by the template tests: a program folder with a fresh database,
// scripted message boxes, the client libraries and bizcore loaded as the
// host loads them, and readers that give rows as "a|b|c" texts.

#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace tmpltest {

inline bool loadLibraries()
{
    static const bool loaded = [] {
        for (const char* name : {"delivo", "frame", "brix_public", "bizcore"}) {
            const rt::LibraryLoad load =
                rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin"));
            if (!load.loaded || !load.hasEntryPoint) {
                qWarning("%s: %s", name, qPrintable(load.error));
                return false;
            }
        }
        return true;
    }();
    return loaded;
}

inline QString cell(const rt::Value& v)
{
    if (v.isNull())
        return QStringLiteral("~");
    if (v.isNumber())
        return v.toDecimal().toShortString();
    return v.toString();
}

inline QStringList rows(const QString& sql, const QList<rt::Value>& params = {})
{
    rt::RowSet rs;
    if (rt::sqlca().select(sql, params, rs) != 0)
        return {QStringLiteral("error: ") + rt::sqlca().sqlErrText()};
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= rs.columnCount(); ++c)
            line << cell(rs.value(r, c));
        out << line.join(u'|');
    }
    return out;
}

inline QString value(const QString& sql, const QList<rt::Value>& params = {})
{
    const QStringList r = rows(sql, params);
    return r.isEmpty() ? QString() : r.first();
}

// Statements separated by ";", committed.
inline bool run(const QString& script)
{
    if (script.isEmpty())
        return true;
    if (rt::sqlca().executeScript(script) != 0) {
        qWarning().noquote() << "fixture:" << rt::sqlca().sqlErrText();
        rt::sqlca().rollback();
        return false;
    }
    return rt::sqlca().commit() == 0;
}

// A trigger failing the updates of table (where condition holds) with
// message (tarvo::test::refuseChanges), committed; allowChanges drops it.
inline bool refuseChanges(const QString& table, const QString& condition = QString(),
                          const QString& message = QStringLiteral("busy"))
{
    QString when = QStringLiteral("BEFORE UPDATE ON ") + table;
    if (!condition.isEmpty())
        when += QStringLiteral(" WHEN ") + condition;
    if (!tarvo::test::refuseChanges(rt::sqlca(), QStringLiteral("t_no"), when, message)) {
        qWarning().noquote() << "fixture:" << rt::sqlca().sqlErrText();
        rt::sqlca().rollback();
        return false;
    }
    return rt::sqlca().commit() == 0;
}

inline bool allowChanges(const QString& table)
{
    return run(tarvo::test::onServer() ? QStringLiteral("DROP TRIGGER t_no ON ") + table
                                       : QStringLiteral("DROP TRIGGER t_no"));
}

// Per test: a program folder, a database of schema and seed, scripted boxes.
struct Fixture {
    bool setUp()
    {
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_msgtitle = QStringLiteral("送货单管理系统");
        gs_username = QStringLiteral("测试员");
        gv_lang = QStringLiteral("1");
        gv_systype = QStringLiteral("1");
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(10, 30, 0)));
        return tarvo::test::freshDatabase(folder->filePath(QStringLiteral("Database/Database.mdb")));
    }
    void tearDown()
    {
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gv_window.clear();
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        dialogs.reset();
        folder.reset();
        rt::setFixedClock(QDateTime());
    }
    QStringList shown() const { return dialogs->messages().texts(); }
    // Copies a shipped file of program/ into the program folder.
    bool ship(const QString& relative) const
    {
        QFile f(tarvo::test::sourcePath(QStringLiteral("program/") + relative));
        return f.open(QIODevice::ReadOnly) && folder->writeFile(relative, f.readAll());
    }

    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

// Runs fn as soon as the event loop turns: inside the modal loop of the
// dialog the code under test is about to open.
inline void whenModal(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }

} // namespace tmpltest
