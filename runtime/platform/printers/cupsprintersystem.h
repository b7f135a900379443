#pragma once

#include "runtime/platform/printers/printersystem.h"

namespace rt {

// The printing system of this machine: Qt's printer information over CUPS,
// and libcups itself for what Qt does not tell (paper bins, the job queue,
// the user's default printer).
class CupsPrinterSystem : public PrinterSystem {
public:
    QList<PrinterInfo> printers() override;
    QString defaultPrinterName() override;
    bool setDefaultPrinter(const QString& name) override;
    QList<PrinterPaper> papers(const QString& printer) override;
    QList<PrinterBin> bins(const QString& printer) override;
    QList<PrinterResolution> resolutions(const QString& printer) override;
    int readSettings(const QString& printer, DeviceSettings& out) override;
    int mergeSettings(const QString& printer, DeviceSettings& settings) override;
    int jobCount(const QString& printer) override;
    int propertiesDialog(quintptr parentWindow, const QString& printer) override;
    QString lastError() override;
};

} // namespace rt
