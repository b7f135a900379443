#include "updater/w_upgrade.h"

#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/profile.h"
#include "runtime/ui/controltable.h"
#include "updater/core/install.h"
#include "updater/core/manifest.h"
#include "updater/core/package_list.h"
#include "updater/core/path_rule.h"
#include "updater/upgrade_app.h"

#include <QApplication>
#include <QProcess>

const rt::EventTable<w_upgrade>& w_upgrade::userEvents()
{
    static const rt::EventTable<w_upgrade> table{{"ue_upgrade", &w_upgrade::ue_upgrade}};
    return table;
}

w_upgrade::w_upgrade(const QByteArray& publicKey) : m_key(publicKey.isEmpty() ? upd::publisherKey() : publicKey)
{
    upd::registerLayouts();
    setTitle(QStringLiteral("系统升级"));
    setFixedSizeUnits(2304, 1100);
    setCentered(true);
    QWidget* c = client();
    setBackColor(c->palette().color(QPalette::Button));
    constexpr qint64 kBlue = 255 * 65536, kWhite = 16777215, kFace = 67108864;
    using namespace rt::ctl;
    // Earlier controls of the design lie above later ones: the rows list
    // them from the lowest up.
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 27, 244, 2217, 548, 0, 0, 12, "Tahoma"},
        {Text, "st_back", "", 5, 4, 2309, 252, 0, 0, 12, "Tahoma", 400, kWhite, kWhite},
        {Text, "p_sj", "", 73, 36, 219, 192, 0, KeepFont},
        {Text, "st_msg", "系统正在升级，请稍等 ......", 357, 100, 1751, 88, 0, 0, 12, "Tahoma", 400, kBlue, kWhite},
        {Grid, "dw_upgrade", "dw_upgrade", 1047, 872, 155, 116, 0, Hidden},
        {Progress, "hpb_1", "", 114, 416, 2053, 148},
        {Text, "st_file", "", 110, 624, 2057, 100, 0, 0, 12, "Tahoma", 400, kBlue, kFace},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_back", st_back)
        .bind("p_sj", p_sj)
        .bind("st_msg", st_msg)
        .bind("dw_upgrade", dw_upgrade)
        .bind("hpb_1", hpb_1)
        .bind("st_file", st_file);
    p_sj->setPixmap(QPixmap(QStringLiteral(":/updater/image/update.png")));
    p_sj->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hpb_1->setMaxPosition(100);
    hpb_1->setStep(10);
    hpb_1->setPosition(10);

    endProgram = [] { rt::halt(); };
    startProgram = [](const QString& program, const QString& folder) {
        return QProcess::startDetached(program, {}, folder);
    };
}

void w_upgrade::open()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(QApplication::windowIcon());
    postEvent(QStringLiteral("ue_upgrade"));
}

void w_upgrade::ue_upgrade()
{
    upd::InstallView view;
    view.setFileText = [this](const QString& t) {
        st_file->setText(t);
        st_file->repaint();
    };
    view.setProgress = [this](int maximum, int position) {
        hpb_1->setMaxPosition(maximum);
        hpb_1->setPosition(position);
        hpb_1->repaint();
    };
    view.message = [](const QString& title, const QString& t) { rt::messageBox(title, t, rt::Icon::Exclamation); };
    view.start = startProgram;
    upd::PackageInstall install(gv_path, m_key, dw_upgrade->dataStore(), view);
    const QString ini = upd::entryPath(gv_path, QStringLiteral("System.ini"));
    install.setClientNames(
        upd::parseClientNames(rt::profileString(ini, QStringLiteral("Upgrade"), QStringLiteral("ClientNames"), {})));
    install.run();
    if (endProgram)
        endProgram();
}
