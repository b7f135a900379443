// The window walk on a demo folder: logs in as admin, opens and closes every
// registered window each way it offers, tells what it found and writes a
// picture of each window.

#include "tools/command.h"
#include "tools/installed_files.h"

#include "client/walkplan.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/windowwalk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

int cmdWindows(const QStringList& args)
{
    QString demo, shots;
    QDateTime clock;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--demo") && i + 1 < args.size())
            demo = args.at(++i);
        else if (args.at(i) == QLatin1String("--shots") && i + 1 < args.size())
            shots = args.at(++i);
        else if (args.at(i) == QLatin1String("--clock") && i + 1 < args.size()) {
            clock = QDateTime::fromString(args.at(++i), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!clock.isValid()) {
                err(QStringLiteral("--clock wants yyyy-mm-dd hh:mm:ss, not %1").arg(args.at(i)));
                return 2;
            }
        } else {
            err(QStringLiteral("unexpected argument: %1").arg(args.at(i)));
            return 2;
        }
    }
    if (demo.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw windows --demo FOLDER [--shots DIR] [--clock \"yyyy-mm-dd hh:mm:ss\"]"));
        return 2;
    }
    if (!QFileInfo(demo + QStringLiteral("/Database/Database.mdb")).isFile()) {
        err(QStringLiteral("%1 holds no Database/Database.mdb").arg(demo));
        return 1;
    }
    if (!shots.isEmpty() && !QDir().mkpath(shots)) {
        err(QStringLiteral("cannot make %1").arg(shots));
        return 1;
    }
    shots = shots.isEmpty() ? QString() : QDir(shots).absolutePath();
    QTemporaryDir work;
    // The walk writes (log lines, settings): it runs on a copy, so the folder
    // looked at stays as it was.
    if (!work.isValid() || !tarvo::dw::copyFolder(demo, work.path())) {
        err(QStringLiteral("cannot copy %1").arg(demo));
        return 1;
    }
    // The start writes its data-source keys: into a registry of the copy.
    qputenv("TARVO_REGISTRY", QFile::encodeName(work.filePath(QStringLiteral("registry.ini"))));
    QDir::setCurrent(work.path());
    rt::setDialogService(nullptr);
    // Shots of two runs compare pixel by pixel only when dates and times shown agree.
    if (clock.isValid())
        rt::setFixedClock(clock);

    std::unique_ptr<QObject> application;
    QString why;
    if (!walkplan::startAsAdmin(application, &why)) {
        err(why);
        return 1;
    }
    const rt::WalkPlan plan = walkplan::plan();
    auto save = [&shots](const QString& name, const QImage& image) {
        if (!shots.isEmpty() && !image.isNull())
            image.save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    if (auto* frame = qobject_cast<QWidget*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_frame"))))
        save(QStringLiteral("w_frame"), frame->grab().toImage());

    int faults = 0;
    for (const QString& cls : rt::registeredWindows()) {
        const QString notWalked = plan.entries.value(cls.toLower()).notWalked;
        if (!notWalked.isEmpty()) {
            out(QStringLiteral("%1\tnot walked: %2").arg(cls, notWalked));
            continue;
        }
        bool saved = false;
        for (rt::CloseWay way : {rt::CloseWay::CloseBox, rt::CloseWay::Close, rt::CloseWay::Escape}) {
            const rt::WalkStep step = rt::walkWindow(cls, way, plan);
            QString what = !step.offered ? QStringLiteral("not offered")
                : step.closed            ? QStringLiteral("closed")
                                         : QStringLiteral("not bound");
            // Esc must close a dialog and a window with a 取消 or 关闭 button.
            if (step.offered && !step.closed && (way != rt::CloseWay::Escape || step.escapeBound)) {
                ++faults;
                what += QStringLiteral(", FAULT: it stayed open");
            }
            if (!step.painted && step.shown)
                what += QStringLiteral(", nothing painted");
            if (!step.faults.isEmpty()) {
                ++faults;
                what += QStringLiteral(", FAULT: ") + step.faults.join(QStringLiteral("; "));
            }
            if (!step.boxes.isEmpty())
                what += QStringLiteral(" (boxes: %1)").arg(step.boxes.join(QStringLiteral("; ")));
            out(QStringLiteral("%1\t%2\t%3").arg(cls, rt::closeWayName(way), what));
            if (!saved && step.shown) {
                save(cls, step.shot);
                saved = true;
            }
        }
    }
    rt::Session::instance().quit();
    rt::sqlca().disconnect();
    return faults == 0 ? 0 : 1;
}

} // namespace

TARVO_DW_COMMAND("windows", "windows --demo FOLDER [--shots DIR] [--clock \"yyyy-mm-dd hh:mm:ss\"]", cmdWindows);
