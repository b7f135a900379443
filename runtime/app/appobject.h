#pragma once

#include <QObject>
#include <QString>

namespace rt {

// The base of a program's application object. The session raises, in this
// order: create, open(commandline), then any number of idle events while the
// idle timer is armed, and at a normal end close, then destroy. Ending at
// once (Session::halt) raises neither close nor destroy.
class ApplicationObject : public QObject {
    Q_OBJECT
public:
    explicit ApplicationObject(QObject* parent = nullptr) : QObject(parent) {}

    virtual void create() {}
    // commandline: what the host passes after the program name.
    virtual void open(const QString& commandline) {}
    virtual void idle() {}
    virtual void close() {}
    virtual void destroy() {}
};

} // namespace rt
