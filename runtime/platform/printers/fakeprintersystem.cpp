/*
 * Answers printer questions from a list of printers held in memory. Each question about one
 * printer looks it up with find and gives the configured value, or an empty list, false or -1 for
 * an unknown name. Requests for settings, merging, the dialog and the default are also logged in
 * calls.
 */
#include "runtime/platform/printers/fakeprintersystem.h"

namespace rt {

FakePrinterSystem::Printer& FakePrinterSystem::addPrinter(const PrinterInfo& info)
{
    // Replacing overwrites the element in place: references to it stay valid, but its papers,
    // results and job count start again from the defaults.
    if (Printer* p = find(info.name)) {
        *p = Printer{};
        p->info = info;
        return *p;
    }
    m_printers.push_back(Printer{});
    m_printers.back().info = info;
    return m_printers.back();
}

FakePrinterSystem::Printer* FakePrinterSystem::find(const QString& name)
{
    for (Printer& p : m_printers)
        if (p.info.name == name)
            return &p;
    return nullptr;
}

void FakePrinterSystem::removePrinter(const QString& name)
{
    // Pointers and references to the printer end here; the default name is left as it is.
    m_printers.remove_if([&](const Printer& p) { return p.info.name == name; });
}

QList<PrinterInfo> FakePrinterSystem::printers()
{
    QList<PrinterInfo> list;
    for (const Printer& p : m_printers)
        list.append(p.info);
    return list;
}

QString FakePrinterSystem::defaultPrinterName() { return m_default; }

bool FakePrinterSystem::setDefaultPrinter(const QString& name)
{
    // Logged before the lookup, so refused names appear in calls too.
    calls.append(QStringLiteral("setdefault:") + name);
    if (!find(name))
        return false;
    m_default = name;
    return true;
}

QList<PrinterPaper> FakePrinterSystem::papers(const QString& printer)
{
    const Printer* p = find(printer);
    return p ? p->papers : QList<PrinterPaper>();
}

QList<PrinterBin> FakePrinterSystem::bins(const QString& printer)
{
    const Printer* p = find(printer);
    return p ? p->bins : QList<PrinterBin>();
}

QList<PrinterResolution> FakePrinterSystem::resolutions(const QString& printer)
{
    const Printer* p = find(printer);
    return p ? p->resolutions : QList<PrinterResolution>();
}

int FakePrinterSystem::readSettings(const QString& printer, DeviceSettings& out)
{
    calls.append(QStringLiteral("settings:") + printer);
    const Printer* p = find(printer);
    if (!p)
        return -1;
    // With a result of 0 or less the caller's out keeps its old contents.
    if (p->readResult > 0)
        out = p->settings;
    return p->readResult;
}

int FakePrinterSystem::mergeSettings(const QString& printer, DeviceSettings& settings)
{
    calls.append(QStringLiteral("merge:") + printer);
    // Kept even for an unknown printer; the caller's settings are not altered.
    lastMerged = settings;
    const Printer* p = find(printer);
    return p ? p->mergeResult : -1;
}

int FakePrinterSystem::jobCount(const QString& printer)
{
    const Printer* p = find(printer);
    return p ? p->jobs : -1;
}

int FakePrinterSystem::propertiesDialog(quintptr parentWindow, const QString& printer)
{
    const Printer* p = find(printer);
    if (!p)
        return -1;
    // Logged only once the printer is found, unlike the other requests.
    calls.append(QStringLiteral("dialog:%1:%2").arg(parentWindow).arg(printer));
    return p->dialogResult;
}

} // namespace rt
