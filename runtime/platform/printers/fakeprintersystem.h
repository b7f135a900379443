#pragma once

#include "runtime/platform/printers/printersystem.h"

#include <QStringList>
#include <list>

namespace rt {

// A printing system of configured printers, for tests. Install it with
// PrinterSystem::setInstance (FakePrinterSystem::Scope does and undoes it).
class FakePrinterSystem : public PrinterSystem {
public:
    struct Printer {
        PrinterInfo info;
        QList<PrinterPaper> papers;
        QList<PrinterBin> bins;
        QList<PrinterResolution> resolutions;
        DeviceSettings settings;
        int readResult = 1;  // what readSettings answers (0: the printer gives no settings)
        int mergeResult = 1; // what mergeSettings answers
        int jobs = 0;
        int dialogResult = 1; // what propertiesDialog answers
    };

    // Installs the fake for its lifetime.
    class Scope {
    public:
        explicit Scope(FakePrinterSystem& fake) : m_previous(PrinterSystem::setInstance(&fake)) {}
        ~Scope() { PrinterSystem::setInstance(m_previous); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PrinterSystem* m_previous;
    };

    // Adds a printer (replacing one of the same name) and returns it for
    // further configuration.
    Printer& addPrinter(const PrinterInfo& info);
    Printer* find(const QString& name);
    void removePrinter(const QString& name);
    void setDefault(const QString& name) { m_default = name; }

    // What was asked of the fake: "settings:<printer>", "merge:<printer>",
    // "dialog:<parent>:<printer>", "setdefault:<printer>".
    QStringList calls;
    // The settings handed to the last mergeSettings.
    DeviceSettings lastMerged;
    // What lastError answers.
    QString error;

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
    QString lastError() override { return error; }

private:
    std::list<Printer> m_printers; // references stay valid while printers come and go
    QString m_default;
};

} // namespace rt
