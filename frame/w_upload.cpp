#include "frame/w_upload.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"

namespace {
constexpr char kInstalledVersion[] = "6.0";
}

w_upload::w_upload()
{
    setTitle(QStringLiteral("在线升级"));
    setFixedSizeUnits(2619, 732);
    setCentered(true);
    QWidget* c = client();
    setBackColor(c->palette().color(QPalette::Button));

    gb_1 = new rt::GroupBox(QString(), c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setControlFont(gb_1, QStringLiteral("Arial"), -12, 400);
    rt::setGeometryUnits(gb_1, 55, 48, 2514, 332);

    hpb_1 = new rt::ProgressBar(c);
    hpb_1->setObjectName(QStringLiteral("hpb_1"));
    hpb_1->setMaxPosition(100);
    hpb_1->setStep(10);
    hpb_1->setPosition(0);
    rt::setGeometryUnits(hpb_1, 101, 136, 2414, 192);

    cb_backup = new rt::CommandButton(QStringLiteral("开始升级"), c);
    cb_backup->setObjectName(QStringLiteral("cb_backup"));
    rt::setControlFont(cb_backup, QStringLiteral("Arial"), -12, 400);
    rt::setGeometryUnits(cb_backup, 1591, 468, 457, 128);
    cb_backup->onClicked = [this] { cb_backup_clicked(); };

    cb_restore = new rt::CommandButton(QStringLiteral("退出"), c);
    cb_restore->setObjectName(QStringLiteral("cb_restore"));
    rt::setControlFont(cb_restore, QStringLiteral("Arial"), -12, 400);
    rt::setGeometryUnits(cb_restore, 2080, 468, 457, 128);
    cb_restore->onClicked = [this] { cb_restore_clicked(); };
}

void w_upload::open()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setTitle(f_lang(title()));
    cb_backup->setText(f_lang(cb_backup->text()));
    cb_restore->setText(f_lang(cb_restore->text()));
}

void w_upload::cb_backup_clicked()
{
    hpb_1->setMaxPosition(1000);
    for (int i = 1; i <= 1000; ++i)
        hpb_1->setPosition(i);
    // The client fetches nothing itself (the upgrade program does), so it
    // cannot know that it is up to date: it tells the installed version.
    rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("当前安装的版本：%1")).arg(QLatin1String(kInstalledVersion)));
    hpb_1->setPosition(0);
}

void w_upload::cb_restore_clicked() { rt::close(this); }
