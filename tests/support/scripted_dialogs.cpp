/*
 * Answers the runtime's dialogs from queues the test fills beforehand and logs what each was
 * asked, so the code under test runs on without a user. Opening and saving share one helper with a
 * queue each, and a job's printer set-up goes through the general one, so both draw on the same
 * answers and the same count.
 */
#include "tests/support/scripted_dialogs.h"

#include <QFileInfo>

namespace tarvo::test {

ScriptedDialogs::ScriptedDialogs() { m_previous = rt::setDialogService(this); }

// Puts back what was installed before, so nested objects have to go in the reverse order of their
// making.
ScriptedDialogs::~ScriptedDialogs() { rt::setDialogService(m_previous); }

void ScriptedDialogs::clear()
{
    m_messages.clear();
    m_openPaths.clear();
    m_savePaths.clear();
    m_fileDialogs.clear();
    m_printerSetupAnswers.clear();
    m_printerSetups = 0;
    m_chosen.reset();
    m_offered.clear();
}

int ScriptedDialogs::messageBox(const rt::MessageBoxRequest& request)
{
    ShownMessage shown;
    shown.title = request.title;
    shown.text = request.text;
    shown.icon = rt::iconName(request.icon);
    shown.buttons = rt::buttonsName(request.buttons);
    shown.answer = m_messages.next();
    m_messages.record(shown);
    return shown.answer;
}

int ScriptedDialogs::file(const char* kind, QStringList& queue, const rt::FileDialogRequest& request, QString& path,
                          QString& fileName)
{
    ShownFileDialog shown;
    shown.kind = QString::fromLatin1(kind);
    shown.title = request.title;
    shown.fileName = request.fileName;
    shown.defaultExtension = request.defaultExtension;
    shown.filter = request.filter;
    shown.folder = request.folder;
    shown.answer = queue.isEmpty() ? QString() : queue.takeFirst();
    m_fileDialogs.append(shown);
    // A cancelled dialog leaves path and fileName as the caller passed them. With "" and
    // "/tmp/a.csv" queued, the first dialog returns 0 and the second returns 1 with fileName
    // "a.csv".
    if (shown.answer.isEmpty())
        return 0;
    path = shown.answer;
    fileName = QFileInfo(shown.answer).fileName();
    return 1;
}

int ScriptedDialogs::fileOpen(const rt::FileDialogRequest& request, QString& path, QString& fileName)
{
    return file("open", m_openPaths, request, path, fileName);
}

int ScriptedDialogs::fileSave(const rt::FileDialogRequest& request, QString& path, QString& fileName)
{
    return file("save", m_savePaths, request, path, fileName);
}

int ScriptedDialogs::printerSetup()
{
    ++m_printerSetups;
    return m_printerSetupAnswers.isEmpty() ? 1 : m_printerSetupAnswers.takeFirst();
}

int ScriptedDialogs::printerSetupFor(rt::PrinterChoice& choice)
{
    // Logged before the answer changes it, so the log shows what the job offered.
    m_offered << choice;
    const int answer = printerSetup();
    if (answer == 1 && m_chosen) {
        choice.printer = m_chosen->printer;
        choice.copies = m_chosen->copies;
    }
    return answer;
}

} // namespace tarvo::test
