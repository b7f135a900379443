#pragma once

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

// Installs the application-wide filter that tells the session about
// keyboard and mouse input (the Application does it itself).
QObject* installInputWatch(QCoreApplication* app);

} // namespace rt
