#include "runtime/platform/printers/cupsprintersystem.h"

#include "runtime/platform/printers/papers.h"

#include <QApplication>
#include <QLibrary>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cstdio>
#include <unistd.h>

namespace rt {

namespace {

// libcups is opened at the first question about a printer, not when the
// program starts: with its own dependencies it is some twenty libraries that
// every start would load and relocate. Without it no printer has settings.
#define TARVO_CUPS_FUNCTIONS(X) \
    X(cupsFreeDests) \
    X(cupsFreeJobs) \
    X(cupsGetDests2) \
    X(cupsGetJobs2) \
    X(cupsGetPPD2) \
    X(cupsLastError) \
    X(cupsSetDests2) \
    X(ippErrorString) \
    X(ppdClose) \
    X(ppdFindOption) \
    X(ppdLocalize) \
    X(ppdOpenFile)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct LibCups {
#define TARVO_CUPS_MEMBER(f) decltype(&::f) f = nullptr;
    TARVO_CUPS_FUNCTIONS(TARVO_CUPS_MEMBER)
#undef TARVO_CUPS_MEMBER
    bool ok = false;
};

const LibCups& cups()
{
    static const LibCups lib = [] {
        LibCups l;
        QLibrary file(QStringLiteral("cups"), 2); // never unloaded
        if (!file.load()) {
            std::fprintf(stderr, "rt: %s\n", qPrintable(file.errorString()));
            return l;
        }
        l.ok = true;
#define TARVO_CUPS_RESOLVE(f)                                                                                       \
    l.f = reinterpret_cast<decltype(&::f)>(file.resolve(#f));                                                         \
    l.ok = l.ok && l.f;
        TARVO_CUPS_FUNCTIONS(TARVO_CUPS_RESOLVE)
#undef TARVO_CUPS_RESOLVE
        return l;
    }();
    return lib;
}
#pragma GCC diagnostic pop

QSize tenths(const QPageSize& ps)
{
    const QSizeF mm = ps.size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() * 10), qRound(mm.height() * 10));
}

bool fits(const QSize& size, const QPageSize& min, const QPageSize& max)
{
    if (max.isValid()) {
        const QSize m = tenths(max);
        if (size.width() > m.width() || size.height() > m.height())
            return false;
    }
    if (min.isValid()) {
        const QSize m = tenths(min);
        if (size.width() < m.width() || size.height() < m.height())
            return false;
    }
    return true;
}

struct InputSlots {
    QList<PrinterBin> bins;
    int defaultCode = 0;
};

// The InputSlot choices of the printer's description. Queues without one
// (raw queues) have no bins to choose.
InputSlots inputSlots(const QString& printer)
{
    InputSlots result;
    if (!cups().ok)
        return result;
    const QByteArray name = printer.toUtf8();
    // The description API is deprecated in favour of IPP attributes, which
    // do not give the driver's own bin names; local queues still have one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const char* path = cups().cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData());
    if (!path)
        return result;
    const QByteArray file(path);
    if (ppd_file_t* ppd = cups().ppdOpenFile(file.constData())) {
        cups().ppdLocalize(ppd); // bin names in the user's language where the description has them
        if (ppd_option_t* option = cups().ppdFindOption(ppd, "InputSlot")) {
            int driverCode = FirstDriverBinCode;
            for (int i = 0; i < option->num_choices; ++i) {
                const ppd_choice_t& c = option->choices[i];
                const QString keyword = QString::fromUtf8(c.choice);
                int code = binCodeForInputSlot(keyword);
                if (code == 0)
                    code = driverCode++;
                const QString text = QString::fromUtf8(c.text).trimmed();
                result.bins.append(PrinterBin{code, text.isEmpty() ? keyword : text});
                if (keyword == QString::fromUtf8(option->defchoice))
                    result.defaultCode = code;
            }
        }
        cups().ppdClose(ppd);
    }
#pragma GCC diagnostic pop
    ::unlink(file.constData());
    return result;
}

int paperSourceCode(QPrinter::PaperSource source)
{
    // QPrinter's sources follow the Windows bins one below their number.
    if (source >= QPrinter::OnlyOne && source <= QPrinter::LargeCapacity)
        return int(source) + 1;
    if (source == QPrinter::Cassette)
        return 14;
    if (source == QPrinter::FormSource)
        return 15;
    return 0;
}

int codeForPageSize(const QPageSize& ps)
{
    if (const int code = paperCodeForPageSize(ps.id()))
        return code;
    const QSize size = tenths(ps);
    for (const PaperForm& f : customPaperForms())
        if (f.size == size)
            return f.code;
    return CustomPaperCode;
}

} // namespace

QList<PrinterInfo> CupsPrinterSystem::printers()
{
    QList<PrinterInfo> list;
    for (const QPrinterInfo& pi : QPrinterInfo::availablePrinters())
        list.append(PrinterInfo{pi.printerName(), pi.location(), pi.makeAndModel(), pi.description()});
    return list;
}

QString CupsPrinterSystem::defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool CupsPrinterSystem::setDefaultPrinter(const QString& name)
{
    if (!printer(name))
        return false;
    // The user's choice goes to the user's own destination file, as lpoptions -d does.
    if (!cups().ok)
        return false;
    const QByteArray wanted = name.toUtf8();
    cups_dest_t* dests = nullptr;
    const int count = cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const bool match = !dests[i].instance && wanted == dests[i].name;
        dests[i].is_default = match ? 1 : 0;
        found = found || match;
    }
    const bool ok = found && cups().cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
    cups().cupsFreeDests(count, dests);
    return ok;
}

QList<PrinterPaper> CupsPrinterSystem::papers(const QString& printer)
{
    const QPrinterInfo pi = QPrinterInfo::printerInfo(printer);
    if (pi.isNull())
        return {};
    QList<PrinterPaper> list;
    QStringList names;
    for (const QPageSize& ps : pi.supportedPageSizes()) {
        const int code = paperCodeForPageSize(ps.id());
        PrinterPaper paper;
        paper.code = code ? code : CustomPaperCode;
        paper.name = code ? paperFormByCode(code)->name : ps.name();
        paper.size = tenths(ps);
        if (names.contains(paper.name))
            continue;
        names.append(paper.name);
        list.append(paper);
    }
    // The named forms are offered wherever the printer takes a size of
    // one's own, as the forms of a Windows print server were.
    if (pi.supportsCustomPageSizes()) {
        const QPageSize min = pi.minimumPhysicalPageSize();
        const QPageSize max = pi.maximumPhysicalPageSize();
        for (const PaperForm& f : customPaperForms())
            if (!names.contains(f.name) && fits(f.size, min, max)) {
                names.append(f.name);
                list.append(PrinterPaper{f.code, f.name, f.size});
            }
    }
    return list;
}

QList<PrinterBin> CupsPrinterSystem::bins(const QString& printer)
{
    if (QPrinterInfo::printerInfo(printer).isNull())
        return {};
    return inputSlots(printer).bins;
}

QList<PrinterResolution> CupsPrinterSystem::resolutions(const QString& printer)
{
    const QPrinterInfo pi = QPrinterInfo::printerInfo(printer);
    QList<PrinterResolution> list;
    if (pi.isNull())
        return list;
    for (int dpi : pi.supportedResolutions())
        list.append(PrinterResolution{dpi, dpi});
    return list;
}

int CupsPrinterSystem::readSettings(const QString& printer, DeviceSettings& out)
{
    const QPrinterInfo pi = QPrinterInfo::printerInfo(printer);
    if (pi.isNull())
        return -1;
    QPrinter device(pi, QPrinter::HighResolution);
    if (!device.isValid())
        return 0;
    const QPageLayout layout = device.pageLayout();
    const QPageSize ps = layout.pageSize();
    DeviceSettings s;
    // orientation, paper size, length and width, scale, copies, default
    // source, print quality, colour, duplex, y resolution, collate
    s.fields = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
    s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    s.paperSize = codeForPageSize(ps);
    const QSize size = tenths(ps);
    s.paperWidth = size.width();
    s.paperLength = size.height();
    s.scale = 100;
    s.copies = device.copyCount();
    const InputSlots inputs = inputSlots(printer);
    s.defaultSource = inputs.defaultCode ? inputs.defaultCode : paperSourceCode(device.paperSource());
    s.printQuality = device.resolution();
    s.yResolution = device.resolution();
    s.color = device.colorMode() == QPrinter::Color ? 2 : 1;
    switch (device.duplex()) {
    case QPrinter::DuplexNone: s.duplex = 1; break;
    case QPrinter::DuplexShortSide: s.duplex = 3; break;
    default: s.duplex = 2; break;
    }
    s.collate = device.collateCopies() ? 1 : 0;
    out = s;
    return 1;
}

int CupsPrinterSystem::mergeSettings(const QString& printer, DeviceSettings& settings)
{
    DeviceSettings defaults;
    const int read = readSettings(printer, defaults);
    if (read <= 0)
        return read;
    // What the printer cannot do goes back to its own setting, as drivers did.
    bool paperKnown = false;
    for (const PrinterPaper& p : papers(printer))
        if (p.code == settings.paperSize && p.code != CustomPaperCode) {
            paperKnown = true;
            settings.paperWidth = p.size.width();
            settings.paperLength = p.size.height();
            break;
        }
    if (!paperKnown) {
        settings.paperSize = defaults.paperSize;
        settings.paperWidth = defaults.paperWidth;
        settings.paperLength = defaults.paperLength;
    }
    if (settings.orientation != 1 && settings.orientation != 2)
        settings.orientation = defaults.orientation;
    if (settings.printQuality > 0) {
        bool known = false;
        for (const PrinterResolution& r : resolutions(printer))
            known = known || r.x == settings.printQuality;
        if (!known)
            settings.printQuality = defaults.printQuality;
    } else if (settings.printQuality == 0 || settings.printQuality < -4) {
        settings.printQuality = defaults.printQuality;
    }
    if (settings.scale <= 0)
        settings.scale = defaults.scale;
    const QList<PrinterBin> bins = inputSlots(printer).bins;
    bool binKnown = false;
    for (const PrinterBin& b : bins)
        binKnown = binKnown || b.code == settings.defaultSource;
    if (!binKnown)
        settings.defaultSource = defaults.defaultSource;
    return 1;
}

int CupsPrinterSystem::jobCount(const QString& printer)
{
    if (!this->printer(printer))
        return -1;
    if (!cups().ok)
        return 0;
    cups_job_t* jobs = nullptr;
    const int count = cups().cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (count > 0)
        cups().cupsFreeJobs(count, jobs);
    return qMax(count, 0);
}

int CupsPrinterSystem::propertiesDialog(quintptr parentWindow, const QString& printer)
{
    const QPrinterInfo pi = QPrinterInfo::printerInfo(printer);
    if (pi.isNull())
        return -1;
    // Without a widget application there is no dialog to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    // The choices made there belong to this dialog only: the print paths
    // keep paper and orientation in their own job, not in the printer.
    QPrinter device(pi);
    QWidget* parent = parentWindow ? QWidget::find(WId(parentWindow)) : nullptr;
    QPageSetupDialog dialog(&device, parent);
    dialog.exec();
    return 1;
}

QString CupsPrinterSystem::lastError()
{
    // The status's name alone: the message libcups keeps with it may be
    // freed by the thread's next question.
    if (!cups().ok)
        return QString();
    const ipp_status_t status = cups().cupsLastError();
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return QString();
    return QString::fromUtf8(cups().ippErrorString(status));
}

} // namespace rt
