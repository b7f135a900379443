#pragma once

// The desk as the document benches run it: headless, bizcore loaded as the
// client loads it, the bench's user in the working month.

#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/libraries.h"
#include "runtime/core/clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>

namespace benchdb {

// Answers every question yes and every file dialog with a cancel.
class YesDialogs : public rt::DialogService {
public:
    int messageBox(const rt::MessageBoxRequest&) override { return 1; }
    int fileOpen(const rt::FileDialogRequest&, QString&, QString&) override { return 0; }
    int fileSave(const rt::FileDialogRequest&, QString&, QString&) override { return 0; }
    int printerSetup() override { return 0; }
};

struct ShopDesk {
    int year = 2017;
    int month = 12;
    // The runtime's clock fixed there, when valid: the saved document is one of
    // today, not one dated years before the kept balances of every month since.
    QDateTime day = {};
    bool answersYes = false; // questions answered by YesDialogs
    bool loadsPos = false;   // the chain's library too (its windows and layouts)
};

// Runs the benchmarks of the command line on that desk.
inline int runShopBenches(int argc, char** argv, const ShopDesk& desk)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rt::loadLibrary(QStringLiteral("bizcore"), QCoreApplication::applicationDirPath());
    if (desk.loadsPos)
        rt::loadLibrary(QStringLiteral("pos"), QCoreApplication::applicationDirPath());
    static YesDialogs dialogs;
    if (desk.answersYes)
        rt::setDialogService(&dialogs);
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("bench");
    gv_lang = QStringLiteral("1");
    gv_year = desk.year;
    gv_month = desk.month;
    if (desk.day.isValid())
        rt::setFixedClock(desk.day);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdb
