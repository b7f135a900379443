// The console's design of a stored template: loaded as the designer loads
// it, changed by a script of steps, saved or saved as a copy.

#include "designer/model/script.h"
#include "designer/support/template_io.h"

#include <QByteArray>
#include <cstring>

namespace {

void write(const QString& text, char* out, int size)
{
    const QByteArray bytes = text.toUtf8();
    if (size > 0) {
        const int n = std::min<int>(int(bytes.size()), size - 1);
        std::memcpy(out, bytes.constData(), size_t(n));
        out[n] = 0;
    }
}

} // namespace

// mode 0 prints the text a save would store, 1 saves, 2 saves as saveAs.
// Returns 0 on success, 1 otherwise, with the report (or the text) in out.
extern "C" __attribute__((visibility("default"))) int
tarvo_console_design(const char* name, const char* script, int mode, const char* saveAs, char* out, int size)
{
    designer::Document doc;
    const QString templateName = QString::fromUtf8(name);
    const QString rc = f_getdataobject(doc, templateName);
    if (!rc.isEmpty()) {
        write(rc, out, size);
        return 1;
    }
    QString error;
    if (!designer::runScript(doc, QString::fromUtf8(script), &error)) {
        write(error, out, size);
        return 1;
    }
    QString message;
    if (mode == 1) {
        const bool ok = designer::saveTemplate(doc, templateName, &message);
        write(message, out, size);
        return ok ? 0 : 1;
    }
    if (mode == 2) {
        const int r = designer::saveTemplateAs(doc, templateName, QString::fromUtf8(saveAs), &message);
        write(r == 1 ? QStringLiteral("saved as ") + QString::fromUtf8(saveAs) : message, out, size);
        return r == 1 ? 0 : 1;
    }
    write(doc.textToSave(), out, size);
    return 0;
}
