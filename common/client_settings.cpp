/*
 * Reads one setting from the ini file or the registry, choosing the store afresh on each call.
 */
#include "common/client_settings.h"

#include "client/globals.h"
#include "runtime/core/profile.h"
#include "runtime/core/registry.h"

namespace brix {

QString clientSetting(const QString& section, const QString& key, const QString& fileDefault, SettingSource source)
{
    if (source == SettingSource::FileOnly || gs_keytype == QLatin1String("1"))
        return rt::profileString(QStringLiteral("System.ini"), section, key, fileDefault);
    QString value;
    // Section is not used here, so equal keys of different sections share one value.
    if (!rt::Registry::user().getString(gs_key, key, value))
        return QString();
    return value;
}

} // namespace brix
