#pragma once

// Shared by the stock tests: a fresh database per test, scripted message
// boxes, and readers that print rows as "a|b|c" texts for comparison.

#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <QtTest>
#include <memory>
#include <optional>

namespace stocktest {

// Registers bizcore's functions and layouts, as the host does.
inline bool loadBizcore()
{
    static const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("bizcore"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    if (!load.loaded || !load.hasEntryPoint)
        qWarning().noquote() << "bizcore:" << load.error;
    return load.loaded && load.hasEntryPoint;
}

// "" for null; numbers in their shortest exact form.
inline QString cell(const rt::Value& v)
{
    if (v.isNull())
        return QStringLiteral("~");
    if (v.isNumber())
        return v.toDecimal().toShortString();
    return v.toString();
}

inline QStringList rows(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params = {})
{
    rt::RowSet rs;
    if (t.select(sql, params, rs) != 0)
        return {QStringLiteral("error: ") + t.sqlErrText()};
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= rs.columnCount(); ++c)
            line << cell(rs.value(r, c));
        out << line.join(u'|');
    }
    return out;
}

inline QStringList rows(const QString& sql, const QList<rt::Value>& params = {})
{
    return rows(rt::sqlca(), sql, params);
}

// Statements separated by ";", committed.
inline bool run(const QString& script)
{
    if (script.isEmpty())
        return true;
    if (rt::sqlca().executeScript(script) != 0) {
        qWarning().noquote() << "fixture:" << rt::sqlca().sqlErrText();
        return false;
    }
    return rt::sqlca().commit() == 0;
}

// Per test: a program folder, a database of schema and seed, scripted boxes.
class Fixture {
public:
    bool setUp(bool demo = false)
    {
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_msgtitle = QStringLiteral("送货单管理系统");
        return tarvo::test::freshDatabase(dbPath(), demo);
    }
    void tearDown()
    {
        rt::sqlca().disconnect();
        dialogs.reset();
        folder.reset();
    }
    QString dbPath() const { return folder->filePath(QStringLiteral("Database/Database.mdb")); }

    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

} // namespace stocktest
