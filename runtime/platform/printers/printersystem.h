#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace rt {

// One installed printer (a print queue).
struct PrinterInfo {
    QString name;
    QString port;    // where it is: the queue's location
    QString driver;  // make and model
    QString comment; // description
    bool operator==(const PrinterInfo&) const = default;
};

// One paper of a printer, numbered as papers.h says.
struct PrinterPaper {
    int code = 0; // Windows paper number; 256 for a size that has none
    QString name; // Windows form name where the code has one
    QSize size;   // width x length, tenths of a millimetre
    bool operator==(const PrinterPaper&) const = default;
};

struct PrinterBin {
    int code = 0; // Windows bin number (papers.h)
    QString name;
    bool operator==(const PrinterBin&) const = default;
};

struct PrinterResolution {
    int x = 0; // dots per inch
    int y = 0;
    bool operator==(const PrinterResolution&) const = default;
};

// A printer's settings in the numbering of the Windows device mode, which is
// what the print code reads and writes.
struct DeviceSettings {
    // Which settings are given (when read) or changed (when merged), as the
    // device mode's field flags: 1 orientation, 2 paper size, 16 scale, ...
    quint32 fields = 0;
    int orientation = 0; // 1 portrait, 2 landscape
    int paperSize = 0;   // paper code
    int paperLength = 0; // tenths of a millimetre
    int paperWidth = 0;
    int scale = 0; // percent
    int copies = 0;
    int defaultSource = 0; // bin code
    int printQuality = 0;  // dots per inch, or -1 draft, -2 low, -3 medium, -4 high
    int color = 0;         // 1 monochrome, 2 colour
    int duplex = 0;        // 1 simplex, 2 long edge, 3 short edge
    int yResolution = 0;
    int collate = 0; // 1 collated
    bool operator==(const DeviceSettings&) const = default;
};

// The printing system of the workstation. Printers are named exactly as
// their queues are; a name that is not installed finds nothing.
class PrinterSystem {
public:
    virtual ~PrinterSystem();

    // The system in use: the real one unless a test installed another.
    static PrinterSystem& instance();
    // Installs a system for the process (nullptr: back to the real one) and
    // returns the one it replaces. The caller keeps ownership.
    static PrinterSystem* setInstance(PrinterSystem* system);

    // Installed printers, local and remote, in the system's order.
    virtual QList<PrinterInfo> printers() = 0;
    // The system's default printer; "" when there is none.
    virtual QString defaultPrinterName() = 0;
    // Makes an installed printer the user's default; false for an unknown name.
    virtual bool setDefaultPrinter(const QString& name) = 0;

    virtual QList<PrinterPaper> papers(const QString& printer) = 0;
    virtual QList<PrinterBin> bins(const QString& printer) = 0;
    virtual QList<PrinterResolution> resolutions(const QString& printer) = 0;
    // The printer's current settings: 1 read, 0 it gave none, -1 no such printer.
    virtual int readSettings(const QString& printer, DeviceSettings& out) = 0;
    // Checks changed settings as a driver does, putting back what the printer
    // cannot do: 1 accepted, 0 or less refused. Nothing is stored.
    virtual int mergeSettings(const QString& printer, DeviceSettings& settings) = 0;
    // Jobs waiting or printing; -1 no such printer.
    virtual int jobCount(const QString& printer) = 0;
    // The printer's properties dialog, owned by the window with that id
    // (0: none); returns when the user closes it. 1 shown, -1 no such
    // printer, 0 when no dialog can be shown here.
    virtual int propertiesDialog(quintptr parentWindow, const QString& printer) = 0;
    // The system's own text for why its last question failed (the scheduler
    // not answering, say); "" when it reported none.
    virtual QString lastError() { return QString(); }

    std::optional<PrinterInfo> printer(const QString& name);

    // The application's current printer: set by name for the rest of the run
    // (an unknown name changes nothing and is not reported); until then the
    // default printer. As text: name, driver and port joined by TABs; "" when
    // there is no printer.
    bool setCurrentPrinter(const QString& name);
    QString currentPrinter();

private:
    QString m_current;
};

} // namespace rt
