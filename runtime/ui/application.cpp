/*
 * Puts one exception boundary around the events Qt delivers and connects the runtime's services to
 * the application object. An event goes through Application::notify, which turns an exception from
 * a handler into a report with the window's class and the event's name, so that the event loop
 * goes on. On the way an application-wide filter tells the Session about user input. The
 * constructor installs the dialog service and the filter; the destructor deletes the windows left
 * over before it withdraws the service. The translator and the interface locale are static state
 * that translateQtTexts changes together.
 */
#include "runtime/ui/application.h"

#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/session.h"
#include "runtime/ui/qtdialogs.h"
#include "runtime/ui/window.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QMetaEnum>
#include <QPointer>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace rt {

namespace {

class InputWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress: Session::instance().inputHappened(); break;
        default: break;
        }
        // The base returns false, so the filter only watches: the event still reaches its
        // receiver.
        return QObject::eventFilter(watched, event);
    }
};

QString windowClassOf(QObject* receiver)
{
    for (QObject* o = receiver; o; o = o->parent())
        if (auto* w = qobject_cast<Window*>(o))
            return w->className();
    return receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
}

QString eventName(const QEvent* event)
{
    const QMetaEnum e = QMetaEnum::fromType<QEvent::Type>();
    // A type without a name in the enum, such as one a program registers, has no key: type 1001
    // gives "1001".
    const char* key = e.valueToKey(event->type());
    return key ? QString::fromLatin1(key) : QString::number(int(event->type()));
}

} // namespace

namespace {
QLocale& interfaceLocaleRef()
{
    static QLocale locale;
    return locale;
}
} // namespace

QLocale interfaceLocale() { return interfaceLocaleRef(); }

bool translateQtTexts(const QString& locale)
{
    interfaceLocaleRef() = locale.isEmpty() ? QLocale() : QLocale(locale);
    static QPointer<QTranslator> loaded;
    // The translator is a child of the application object and may have gone with it; the QPointer
    // is null then and nothing is deleted twice.
    if (loaded) {
        QCoreApplication::removeTranslator(loaded);
        delete loaded;
    }
    if (locale.isEmpty() || locale.startsWith(u"en"))
        return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    // qt_<locale> names the catalogues of Qt's modules (qtbase, …).
    if (!t->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // By now the former translation is gone and the locale is set, so a failed load leaves
        // Qt's texts in English while interfaceLocale() already gives the new locale.
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    loaded = t;
    return true;
}

QObject* installInputWatch(QCoreApplication* app)
{
    auto* watch = new InputWatch(app);
    app->installEventFilter(watch);
    return watch;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The session ends the program when the last window of the runtime has
    // closed, after the application's close event; Qt must not end it first.
    setQuitOnLastWindowClosed(false);
    m_dialogs = new QtDialogService;
    DialogService* previous = setDialogService(m_dialogs);
    if (previous)
        setDialogService(previous); // a service installed before (tests) stays
    m_inputWatch = installInputWatch(this);
}

Application::~Application()
{
    // Windows still open (ended at once) go without their events.
    for (QObject* w : Session::instance().openWindows())
        if (!w->parent())
            delete w;
    // Only the service made here is withdrawn; one that somebody else installed stays.
    if (&dialogs() == m_dialogs)
        setDialogService(nullptr);
    delete m_dialogs;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    BoundaryScope boundary;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleEventException(std::current_exception(), windowClassOf(receiver), eventName(event));
        return true;
    }
}

} // namespace rt
