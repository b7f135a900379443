#pragma once

#include "runtime/app/dialogs.h"

#include <QFont>
#include <QString>
#include <functional>

namespace rt {

// The dialog service on Qt's message box and file dialogs. The printer
// set-up dialog is a hook that the print plumbing fills.
class QtDialogService : public DialogService {
public:
    int messageBox(const MessageBoxRequest& request) override;
    int fileOpen(const FileDialogRequest& request, QString& path, QString& fileName) override;
    int fileSave(const FileDialogRequest& request, QString& path, QString& fileName) override;
    // The system's printer dialog over the installed printers (printer,
    // paper, copies). The plain form sets up the application's current
    // printer; the job's form writes the choice into the job's settings.
    // Without any printer there is no dialog (-1).
    int printerSetup() override;
    int printerSetupFor(PrinterChoice& choice) override;

    // Stands in for the dialog (tests): its answer is the dialog's; unset,
    // the real dialog shows.
    static void setPrinterSetupHandler(std::function<int()> handler);
};

// A message box's window: a title and a close box, no minimise or maximise.
Qt::WindowFlags messageBoxFlags();
// The width below which a box would cut its title.
int messageBoxMinimumWidth(const QString& title, const QFont& font);

// Qt's name-filter list for the runtime's filter text.
QString qtFileFilter(const QString& runtimeFilter);
// The button a message box answers when it is closed without choosing one
// (close box, Esc): the cancel-like last button of a set that has one, else
// 0 (the box cannot be closed that way).
int escapeButton(Buttons buttons);

} // namespace rt
