#pragma once

#include <QLocale>

#include <QApplication>

namespace rt {

class QtDialogService;

// The program's application: Qt's, with the runtime's event boundary
// around every event delivery (a runtime error that reaches it is shown and
// the event loop goes on), the Qt dialog service installed unless one is,
// and the input watch that feeds the idle timer. The application object's
// life cycle is rt::Session's.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QtDialogService* m_dialogs = nullptr;
    QObject* m_inputWatch = nullptr;
};

// Qt's own texts (stock dialogs, the printer and page dialogs, context
// menus of edits) in the language of locale ("zh_CN", "zh_TW"), from the
// translations Qt ships; "" or "en" leaves Qt's English. The translation
// loaded before goes. False when locale has no installed translation.
bool translateQtTexts(const QString& locale);
// The locale of the interface's language as translateQtTexts last set it
// (calendars take their month and day names from it).
QLocale interfaceLocale();

// Installs the application-wide filter that tells the session about
// keyboard and mouse input (the Application does it itself).
QObject* installInputWatch(QCoreApplication* app);

} // namespace rt
