#include "updater/w_upgrade.h"

#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/profile.h"
#include "updater/core/install.h"
#include "updater/core/manifest.h"
#include "updater/core/package_list.h"
#include "updater/core/path_rule.h"
#include "updater/upgrade_app.h"

#include <QApplication>
#include <QProcess>

namespace {

rt::StaticText* text(QWidget* parent, const char* name, const QString& caption, const QColor& fore, const QColor& back)
{
    auto* t = new rt::StaticText(caption, parent);
    t->setObjectName(QLatin1String(name));
    rt::setControlFont(t, QStringLiteral("Tahoma"), -12, 400);
    QPalette p = t->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    t->setPalette(p);
    t->setAutoFillBackground(true);
    return t;
}

} // namespace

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
    const QColor face = c->palette().color(QPalette::Button);
    setBackColor(face);
    const QColor blue(0, 0, 255);

    st_file = text(c, "st_file", QString(), blue, face);
    rt::setGeometryUnits(st_file, 110, 624, 2057, 100);

    hpb_1 = new rt::ProgressBar(c);
    hpb_1->setObjectName(QStringLiteral("hpb_1"));
    hpb_1->setMaxPosition(100);
    hpb_1->setStep(10);
    hpb_1->setPosition(10);
    rt::setGeometryUnits(hpb_1, 114, 416, 2053, 148);

    dw_upgrade = new rt::DataWindow(c);
    dw_upgrade->setObjectName(QStringLiteral("dw_upgrade"));
    dw_upgrade->setDataObject(QStringLiteral("dw_upgrade"));
    rt::setGeometryUnits(dw_upgrade, 1047, 872, 155, 116);
    dw_upgrade->setVisible(false);

    st_msg = text(c, "st_msg", QStringLiteral("系统正在升级，请稍等 ......"), blue, Qt::white);
    rt::setGeometryUnits(st_msg, 357, 100, 1751, 88);

    p_sj = new QLabel(c);
    p_sj->setObjectName(QStringLiteral("p_sj"));
    p_sj->setPixmap(QPixmap(QStringLiteral(":/updater/image/update.png")));
    p_sj->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rt::setGeometryUnits(p_sj, 73, 36, 219, 192);

    st_back = text(c, "st_back", QString(), Qt::white, Qt::white);
    rt::setGeometryUnits(st_back, 5, 4, 2309, 252);

    gb_1 = new rt::GroupBox(QString(), c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setControlFont(gb_1, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(gb_1, 27, 244, 2217, 548);

    // Earlier controls lie above later ones.
    const QList<QWidget*> order{st_file, hpb_1, dw_upgrade, st_msg, p_sj, st_back, gb_1};
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        (*it)->raise();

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
