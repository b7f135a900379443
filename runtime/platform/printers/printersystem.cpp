/*
 * Holds the process-wide choice of printing system and the printer lookups that implementations
 * share. The lookups go through the virtual printers and defaultPrinterName, so they work alike on
 * the real system and on an installed one.
 */
#include "runtime/platform/printers/printersystem.h"

#include "runtime/platform/printers/cupsprintersystem.h"

#include <memory>

namespace rt {

namespace {
PrinterSystem* installed = nullptr;
}

PrinterSystem::~PrinterSystem()
{
    // A system destroyed while installed must not leave instance with a dangling pointer.
    if (installed == this)
        installed = nullptr;
}

PrinterSystem& PrinterSystem::instance()
{
    if (installed)
        return *installed;
    // Constructed only when first needed, not while another system is installed.
    static CupsPrinterSystem real;
    return real;
}

PrinterSystem* PrinterSystem::setInstance(PrinterSystem* system)
{
    PrinterSystem* previous = installed;
    installed = system;
    return previous;
}

std::optional<PrinterInfo> PrinterSystem::printer(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (const PrinterInfo& p : printers())
        if (p.name == name)
            return p;
    return std::nullopt;
}

bool PrinterSystem::setCurrentPrinter(const QString& name)
{
    if (!printer(name))
        return false;
    m_current = name;
    return true;
}

QString PrinterSystem::currentPrinter()
{
    // A current printer that was removed since falls back to the default.
    std::optional<PrinterInfo> p = printer(m_current);
    // An empty m_current also lands here, since printer finds nothing for it.
    if (!p)
        p = printer(defaultPrinterName());
    if (!p)
        return QString();
    return p->name + QLatin1Char('\t') + p->driver + QLatin1Char('\t') + p->port;
}

} // namespace rt
