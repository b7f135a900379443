#pragma once

#include "runtime/app/dialogs.h"

#include <functional>

namespace rt {

// The dialog service on Qt's message box and file dialogs. The printer
// set-up dialog is a hook that the print plumbing fills.
class QtDialogService : public DialogService {
public:
    int messageBox(const MessageBoxRequest& request) override;
    int fileOpen(const FileDialogRequest& request, QString& path, QString& fileName) override;
    int fileSave(const FileDialogRequest& request, QString& path, QString& fileName) override;
    int printerSetup() override;

    // Without a handler the set-up dialog answers 0 (nothing shown).
    static void setPrinterSetupHandler(std::function<int()> handler);
};

// Qt's name-filter list for the runtime's filter text.
QString qtFileFilter(const QString& runtimeFilter);
// The button a message box answers when it is closed without choosing one
// (close box, Esc): the cancel-like last button of a set that has one, else
// 0 (the box cannot be closed that way).
int escapeButton(Buttons buttons);

} // namespace rt
