#pragma once

// The client started as the window walk starts it: every client library
// loaded, a program folder with the demo database, the admin logged in.

#include "client/walkplan.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/windowwalk.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace shelltest {

struct DemoWalk {
    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<QObject> application;
    rt::WalkPlan plan;

    // beforeLogin runs once the database is made (a fixed clock, say).
    // A failure is the calling test's (QTest::currentTestFailed()).
    void start(const std::function<void()>& beforeLogin = {})
    {
        const QStringList failed = walkplan::loadLibraries(QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join('\n')));
        folder = std::make_unique<tarvo::test::ProgramFolder>(
            QStringLiteral("[Server]\r\nServer=localhost\r\nDbVer=0\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\n"));
        QVERIFY(tarvo::test::freshDatabase(folder->filePath("Database/Database.mdb"), true));
        rt::sqlca().disconnect();
        // Boxes of the start are answered with their default button.
        rt::setDialogService(nullptr);
        if (beforeLogin)
            beforeLogin();
        QString why;
        QVERIFY2(walkplan::startAsAdmin(application, &why), qPrintable(why));
        plan = walkplan::plan();
    }
    void stop()
    {
        rt::Session::instance().quit();
        rt::Session::instance().reset();
        rt::sqlca().disconnect();
    }
};

} // namespace shelltest
