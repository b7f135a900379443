// Entry points of the developer console (tarvo-dw), which links only the
// runtime and loads the client libraries. They are plain C symbols, not
// global functions by name, so that no layout expression can reach them.

#include "business/documents/number_service.h"
#include "client/globals.h"
#include "common/text_utils.h"
#include "runtime/app/classregistry.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstring>

namespace {

// The client's text and number globals a check from the shell may set.
bool setGlobal(const QString& name, const QString& value)
{
    static const QHash<QString, QString*> texts{{QStringLiteral("gv_lang"), &gv_lang},
                                                {QStringLiteral("gs_userid"), &gs_userid},
                                                {QStringLiteral("gs_username"), &gs_username},
                                                {QStringLiteral("gs_ywy"), &gs_ywy},
                                                {QStringLiteral("gs_msgtitle"), &gs_msgtitle},
                                                {QStringLiteral("gv_systype"), &gv_systype},
                                                {QStringLiteral("gv_reguser"), &gv_reguser},
                                                {QStringLiteral("gs_paper"), &gs_paper},
                                                {QStringLiteral("gv_ckname"), &gv_ckname},
                                                {QStringLiteral("gv_phname"), &gv_phname},
                                                {QStringLiteral("gs_priceformat"), &gs_priceformat},
                                                {QStringLiteral("gs_amountformat"), &gs_amountformat}};
    static const QHash<QString, qint16*> shorts{{QStringLiteral("gv_year"), &gv_year},
                                                {QStringLiteral("gv_month"), &gv_month},
                                                {QStringLiteral("gi_isprintbig"), &gi_isprintbig}};
    const QString key = name.toLower();
    if (QString* t = texts.value(key)) {
        *t = value;
        return true;
    }
    if (qint16* s = shorts.value(key)) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (ok)
            *s = qint16(v);
        return ok;
    }
    return false;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int tarvo_console_set_global(const char* name, const char* value)
{
    return setGlobal(QString::fromUtf8(name), QString::fromUtf8(value)) ? 1 : 0;
}

// The proposed number of a document kind for a date, as the editor asks for
// it: "BillNO TAB ShowNO" written into out (UTF-8, cut to size) and 1. A kind
// whose numbers are typed: 2 and out empty. An unknown kind: -1 and out the
// kinds there are, blank-separated. 0 for a wrong date or a number that could
// not be read.
extern "C" __attribute__((visibility("default"))) int tarvo_console_number(const char* kind, const char* date,
                                                                           char* out, int size)
{
    if (size <= 0)
        return 0;
    auto write = [&](const QString& s) {
        const QByteArray text = s.toUtf8();
        const int n = std::min<int>(int(text.size()), size - 1);
        std::memcpy(out, text.constData(), size_t(n));
        out[n] = 0;
    };
    const bizcore::NumberRule* rule = bizcore::NumberRule::byKind(QString::fromUtf8(kind));
    if (!rule) {
        QStringList kinds;
        for (const bizcore::NumberRule& r : bizcore::NumberRule::all())
            kinds << r.kind;
        write(kinds.join(u' '));
        return -1;
    }
    const QDate d = QDate::fromString(QString::fromUtf8(date), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return 0;
    if (rule->typed) {
        write(QString());
        return 2;
    }
    const bizcore::ProposedNumber p = bizcore::NumberService::propose(*rule, d);
    if (!p.ok)
        return 0;
    write(p.billNo + u'\t' + p.showNo);
    return 1;
}

namespace bizcore {

// f_split by name: its pieces travel as a JSON array in a blob, the one form
// of structured data a value has, so that [] and [""] stay apart.
void registerDocuments(rt::Registrar& r)
{
    r.function(QStringLiteral("f_split"), [](const QList<rt::Value>& a) {
        QJsonArray pieces;
        for (const QString& p : f_split(a.value(0), a.value(1)))
            pieces.append(p);
        return rt::Value::blob(QJsonDocument(pieces).toJson(QJsonDocument::Compact));
    });
}

} // namespace bizcore
