#pragma once

#include <QString>

// The one reader of the client's own settings: "System.ini" in the program
// folder, or the client's registry key gs_key, as gs_keytype says. Every
// print path asks here for its printer, paper and template keys, so that
// the place a value is read from is decided once.
namespace brix {

enum class SettingSource {
    ByKeyType, // "System.ini" when gs_keytype is "1", else the registry key gs_key
    FileOnly,  // "System.ini" whatever gs_keytype says
};

// The value of key in section of "System.ini" (fileDefault when the file,
// the section or the key is missing), or the text value key under gs_key
// ("" when missing: the registry has no defaults).
QString clientSetting(const QString& section, const QString& key, const QString& fileDefault,
                      SettingSource source = SettingSource::ByKeyType);

// The [Print] keys of document printing.
inline QString printSetting(const QString& key, const QString& fileDefault,
                            SettingSource source = SettingSource::ByKeyType)
{
    return clientSetting(QStringLiteral("Print"), key, fileDefault, source);
}

} // namespace brix
