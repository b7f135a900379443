#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace rt {

enum class Icon { None, Information, Question, Exclamation, StopSign };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct MessageBoxRequest {
    QString title;
    QString text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 1; // 1-based, clamped to the buttons there are
};

struct FileDialogRequest {
    QString title;
    QString fileName;         // proposed name (save) or start name (open)
    QString defaultExtension; // without the dot: "xls"
    // The runtime's filter list: "description,pattern,description,pattern,"
    // ("Excel 文件 (*.xls),*.xls,"; patterns joined by ';').
    QString filter;
    QString folder; // start folder; empty = the current folder
};

// What the printer set-up dialog starts from and hands back for one job.
struct PrinterChoice {
    QString printer; // queue name; empty: the current printer
    int copies = 1;
    int paperCode = 0; // the paper's form number; 0: the layout's own
};

// The standard dialogs. Everything the runtime shows through them goes
// through the one installed service, so that tests can answer and log them.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns the number of the chosen button, counting from 1 in the order
    // of the button set (Yes-No: 1 Yes, 2 No); closing the box with its close
    // box or Esc chooses the last button of a set with a cancel button, else 1.
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // 1 when the user chose a file: path receives the full path, fileName
    // the name alone; 0 when cancelled (path and fileName unchanged).
    virtual int fileOpen(const FileDialogRequest& request, QString& path, QString& fileName) = 0;
    virtual int fileSave(const FileDialogRequest& request, QString& path, QString& fileName) = 0;
    // The printer set-up dialog for the current printer: 1 OK, 0 cancelled, -1 no dialog to show
    // (the set-up stands, so a caller that stops on Cancel goes on). Printing plumbing provides it.
    virtual int printerSetup() = 0;
    // The same dialog for one job: starts from choice and, on OK, writes the
    // printer, copies and paper chosen into it. A service without a dialog
    // of its own answers as printerSetup does and leaves choice as it was.
    virtual int printerSetupFor(PrinterChoice& choice)
    {
        (void)choice;
        return printerSetup();
    }
};

// The installed service. Without one (programs without widgets), a service
// that logs every box on stderr and answers its default button, and cancels
// file dialogs.
DialogService& dialogs();
// Installs a service (not owned); nullptr goes back to the fallback. Returns
// the previous one.
DialogService* setDialogService(DialogService* service);

int buttonCount(Buttons buttons);
// Names as tests spell them: "information", "question", "exclamation",
// "stopsign", "none"; "ok", "okcancel", "yesno", "yesnocancel",
// "retrycancel", "abortretryignore".
QString iconName(Icon icon);
QString buttonsName(Buttons buttons);
// Button captions of a set, in order.
QStringList buttonTexts(Buttons buttons);

// Splits the runtime's filter list into (description, patterns) pairs;
// a trailing description without pattern is dropped.
QList<QPair<QString, QStringList>> parseFileFilter(const QString& filter);

// The program's title, for the boxes the runtime says in the program's own
// words (a name typed into a list that holds none such): the program gives
// it, read at each box, since its options may change it; "" without one.
void setMessageTitle(std::function<QString()> title);
QString messageTitle();

// The runtime's built-ins over the service. A message box that was open
// while the application ended at once throws Halted on return, like a modal
// window.
int messageBox(const QString& title, const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
               int defaultButton = 1);
int getFileOpenName(const QString& title, QString& path, QString& fileName, const QString& extension = {},
                    const QString& filter = {}, const QString& folder = {});
int getFileSaveName(const QString& title, QString& path, QString& fileName, const QString& extension = {},
                    const QString& filter = {}, const QString& folder = {});
int printSetup();
// The set-up of one job (1 OK, 0 Cancel, -1 no dialog); see printerSetupFor.
int printSetup(PrinterChoice& choice);

} // namespace rt
