#pragma once

#include "runtime/app/dialogs.h"
#include "tests/support/message_script.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::test {

// What a file dialog was asked, for assertions.
struct ShownFileDialog {
    QString kind; // "open" or "save"
    QString title;
    QString fileName;
    QString defaultExtension;
    QString filter;
    QString folder;
    QString answer; // the path returned; empty when cancelled
};

// Installs itself as the runtime's dialog service while it lives (and puts
// back the previous one): message boxes take the answers queued in
// messages() and are logged with title and text; file dialogs take the
// queued paths (an empty queue, or an empty path, cancels); the printer
// set-up dialog is counted and takes the queued answers (1 OK, 0 Cancel),
// 1 once the queue is empty.
class ScriptedDialogs : public rt::DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    MessageScript& messages() { return m_messages; }
    const MessageScript& messages() const { return m_messages; }

    void answerFileOpen(const QString& path) { m_openPaths.append(path); }
    void answerFileSave(const QString& path) { m_savePaths.append(path); }
    const QList<ShownFileDialog>& fileDialogs() const { return m_fileDialogs; }
    void answerPrinterSetup(int answer) { m_printerSetupAnswers.append(answer); }
    int printerSetups() const { return m_printerSetups; }
    // What a job's set-up answers on OK (the printer and copies a user picks);
    // unset, the job's choice stays as offered.
    void choosePrinter(const QString& printer, int copies = 1) { m_chosen = rt::PrinterChoice{printer, copies, 0}; }
    // The choices the jobs' set-ups started from.
    const QList<rt::PrinterChoice>& printerChoicesOffered() const { return m_offered; }
    void clear();

    int messageBox(const rt::MessageBoxRequest& request) override;
    int fileOpen(const rt::FileDialogRequest& request, QString& path, QString& fileName) override;
    int fileSave(const rt::FileDialogRequest& request, QString& path, QString& fileName) override;
    int printerSetup() override;
    int printerSetupFor(rt::PrinterChoice& choice) override;

private:
    int file(const char* kind, QStringList& queue, const rt::FileDialogRequest& request, QString& path,
             QString& fileName);

    rt::DialogService* m_previous = nullptr;
    MessageScript m_messages;
    QStringList m_openPaths;
    QStringList m_savePaths;
    QList<ShownFileDialog> m_fileDialogs;
    QList<int> m_printerSetupAnswers;
    int m_printerSetups = 0;
    std::optional<rt::PrinterChoice> m_chosen;
    QList<rt::PrinterChoice> m_offered;
};

} // namespace tarvo::test
