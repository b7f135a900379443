#include "client/application.h"

#include "runtime/app/classregistry.h"
#include "runtime/ui/window.h"

void delivo::open(const QString& commandline)
{
    auto* w = new rt::MainWindow;
    w->setTitle(QStringLiteral("Kelmora送货单管理系统"));
    w->resizeUnits(4110, 2400);
    w->setCentered(true);
    rt::open(w);
}

TARVO_REGISTER(r)
{
    r.application<delivo>(QStringLiteral("delivo"));
}
