#include "runtime/ui/qtdialogs.h"

#include "runtime/platform/printers/papers.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace rt {

namespace {

std::function<int()>& printerSetupHandler()
{
    static std::function<int()> h;
    return h;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::StopSign: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString withExtension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

QString startPath(const FileDialogRequest& r)
{
    const QString folder = r.folder.isEmpty() ? QDir::currentPath() : r.folder;
    return r.fileName.isEmpty() ? folder : QDir(folder).filePath(r.fileName);
}

} // namespace

Qt::WindowFlags messageBoxFlags()
{
    // The hints are the box's own: no minimise or maximise function. (Some
    // window managers, openbox among them, still draw an iconify button.)
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

int messageBoxMinimumWidth(const QString& title, const QFont& font)
{
    // The title bar's font is the window manager's; a bold one a tenth wider
    // than the box's, plus its close button and margins.
    QFont bold(font);
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) * 11 / 10 + 90;
}

int escapeButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return 1;
    case Buttons::OkCancel:
    case Buttons::RetryCancel: return 2;
    case Buttons::YesNoCancel: return 3;
    case Buttons::YesNo:
    case Buttons::AbortRetryIgnore: return 0;
    }
    return 0;
}

QString qtFileFilter(const QString& runtimeFilter)
{
    QStringList filters;
    for (const auto& [description, patterns] : parseFileFilter(runtimeFilter)) {
        const QString joined = patterns.join(QLatin1Char(' '));
        // "Excel 文件 (*.xls)" already shows its patterns; Qt reads the last
        // parenthesis as the pattern list, so it must hold the real ones.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('('))) {
            const QString shown = description.mid(description.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
            if (shown.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts)
                    .join(QLatin1Char(' '))
                    .compare(joined, Qt::CaseInsensitive)
                == 0) {
                filters << description.left(description.lastIndexOf(QLatin1Char('('))) + QLatin1Char('(') + joined
                        + QLatin1Char(')');
                continue;
            }
        }
        filters << (description.isEmpty() ? joined : description) + QStringLiteral(" (") + joined + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

int QtDialogService::messageBox(const MessageBoxRequest& r)
{
    QMessageBox box(dialogParent());
    // A box is answered, not minimised or maximised: title and close only.
    box.setWindowFlags(messageBoxFlags());
    box.setWindowTitle(r.title);
    box.setText(r.text);
    box.setIcon(qtIcon(r.icon));
    const QStringList texts = buttonTexts(r.buttons);
    QList<QPushButton*> buttons;
    for (const QString& t : texts)
        buttons << box.addButton(t, QMessageBox::ActionRole);
    const int def = std::clamp(r.defaultButton, 1, int(buttons.size()));
    box.setDefaultButton(buttons.at(def - 1));
    const int esc = escapeButton(r.buttons);
    if (esc > 0)
        box.setEscapeButton(buttons.at(esc - 1));
    // Wide enough for the whole title: the window manager cuts a title that
    // does not fit the frame.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(messageBoxMinimumWidth(r.title, box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()))) + 1;
    if (chosen > 0)
        return chosen;
    return esc > 0 ? esc : def;
}

int QtDialogService::fileOpen(const FileDialogRequest& r, QString& path, QString& fileName)
{
    const QString chosen = QFileDialog::getOpenFileName(dialogParent(), r.title, startPath(r), qtFileFilter(r.filter));
    if (chosen.isEmpty())
        return 0;
    path = QDir::toNativeSeparators(chosen);
    fileName = QFileInfo(chosen).fileName();
    return 1;
}

int QtDialogService::fileSave(const FileDialogRequest& r, QString& path, QString& fileName)
{
    const QString chosen = QFileDialog::getSaveFileName(dialogParent(), r.title, startPath(r), qtFileFilter(r.filter));
    if (chosen.isEmpty())
        return 0;
    const QString full = withExtension(chosen, r.defaultExtension);
    path = QDir::toNativeSeparators(full);
    fileName = QFileInfo(full).fileName();
    return 1;
}

int QtDialogService::printerSetup()
{
    PrinterChoice choice;
    const int r = printerSetupFor(choice);
    if (r == 1 && !choice.printer.isEmpty())
        PrinterSystem::instance().setCurrentPrinter(choice.printer);
    return r;
}

int QtDialogService::printerSetupFor(PrinterChoice& choice)
{
    if (const auto& h = printerSetupHandler())
        return h();
    PrinterSystem& system = PrinterSystem::instance();
    QString name = choice.printer.trimmed();
    if (name.isEmpty() || !system.printer(name))
        name = system.currentPrinter().section(u'\t', 0, 0);
    // Queues without a default (a printing system started while the program
    // ran, its queue added before its default): the dialog opens on the
    // first, the user chooses; else the job had no dialog and no printer.
    if (name.isEmpty())
        if (const QList<PrinterInfo> installed = system.printers(); !installed.isEmpty())
            name = installed.first().name;
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        return -1;
    QPrinter printer;
    printer.setPrinterName(name);
    printer.setCopyCount(std::max(1, choice.copies));
    if (const QPageSize size = pageSizeForCode(choice.paperCode); size.isValid())
        printer.setPageSize(size);
    const QPageSize::PageSizeId before = printer.pageLayout().pageSize().id();
    QPrintDialog dialog(&printer, dialogParent());
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    // The job prints through its printer queue; files come from the export.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    choice.printer = printer.printerName();
    choice.copies = std::max(1, printer.copyCount());
    // A paper only when the user changed it: else the layout keeps its own.
    const QPageSize::PageSizeId after = printer.pageLayout().pageSize().id();
    if (after != before)
        if (const int code = paperCodeForPageSize(after); code > 0)
            choice.paperCode = code;
    return 1;
}

void QtDialogService::setPrinterSetupHandler(std::function<int()> handler)
{
    printerSetupHandler() = std::move(handler);
}

} // namespace rt
