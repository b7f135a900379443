/*
 * Runs a progress bar from 1 to 1000, names the built-in version in a message box and puts the bar
 * back to 0. All of this happens in the start button's handler; the other button only closes the
 * window.
 */
#include "frame/w_upload.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/ui/controltable.h"

namespace {
// Compiled in, so the version shown changes only with a new build.
constexpr char kInstalledVersion[] = "6.0";
}

w_upload::w_upload()
{
    setTitle(QStringLiteral("在线升级"));
    setFixedSizeUnits(2619, 732);
    setCentered(true);
    setBackColor(client()->palette().color(QPalette::Button));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 55, 48, 2514, 332},
        {Progress, "hpb_1", "", 101, 136, 2414, 192},
        {Button, "cb_backup", "开始升级", 1591, 468, 457, 128},
        {Button, "cb_restore", "退出", 2080, 468, 457, 128},
    };
    rt::ControlSet(this, client(), controls, {"Arial", 12})
        .bind("gb_1", gb_1)
        .bind("hpb_1", hpb_1)
        .bind("cb_backup", cb_backup)
        .bind("cb_restore", cb_restore);
    hpb_1->setStep(10);
    cb_backup->onClicked = [this] { cb_backup_clicked(); };
    cb_restore->onClicked = [this] { cb_restore_clicked(); };
}

void w_upload::open()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // The captions set in the constructor are the input of f_lang, so they have to be in place by
    // now.
    setTitle(f_lang(title()));
    cb_backup->setText(f_lang(cb_backup->text()));
    cb_restore->setText(f_lang(cb_restore->text()));
}

void w_upload::cb_backup_clicked()
{
    // Set before the loop, so that position 1000 is the full bar. The loop does no other work and
    // does not wait between positions.
    hpb_1->setMaxPosition(1000);
    for (int i = 1; i <= 1000; ++i)
        hpb_1->setPosition(i);
    // The client fetches nothing itself (the upgrade program does), so it
    // cannot know that it is up to date: it tells the installed version.
    rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("当前安装的版本：%1")).arg(QLatin1String(kInstalledVersion)));
    // Lets another click start from an empty bar.
    hpb_1->setPosition(0);
}

void w_upload::cb_restore_clicked() { rt::close(this); }
