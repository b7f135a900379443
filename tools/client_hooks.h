#pragma once

// What the console reaches in the client libraries beside it: their plain C
// entry points (setting a client global, proposing a document number) and
// the printing of a value that a library function returned.

#include "tools/command.h"

#include "runtime/core/libraryfile.h"
#include "runtime/core/value.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLibrary>

namespace tarvo::dw {

// The entry point sym of the first client library beside the console that
// has it; nullptr when none does.
inline QFunctionPointer clientEntry(const char* sym)
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const char* lib : {"bizcore", "frame", "brix_public", "delivo", "pos", "repdesign"}) {
        QLibrary l(dir + u'/' + rt::libraryFile(QString::fromLatin1(lib)));
        if (QFunctionPointer f = l.resolve(sym))
            return f;
    }
    return nullptr;
}

// Sets a global variable of the client libraries (gv_lang, gs_userid, …).
inline bool setClientGlobal(const QString& name, const QString& value)
{
    using Fn = int (*)(const char*, const char*);
    auto fn = reinterpret_cast<Fn>(clientEntry("tarvo_console_set_global"));
    if (!fn) {
        err(QStringLiteral("the client libraries are not beside the console"));
        return false;
    }
    if (!fn(name.toUtf8().constData(), value.toUtf8().constData())) {
        err(QStringLiteral("unknown global or value: %1=%2").arg(name, value));
        return false;
    }
    return true;
}

// A value as the console prints it: an array (a JSON array in a blob, how
// library functions hand arrays over) as that JSON, anything else as text.
inline QString valueText(const rt::Value& v)
{
    if (v.isNull())
        return {};
    if (v.type() == rt::Type::Blob) {
        const QJsonDocument doc = QJsonDocument::fromJson(v.asBlob());
        if (doc.isArray())
            return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    return v.toString();
}

} // namespace tarvo::dw
