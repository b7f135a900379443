#pragma once

#include <QString>
#include <cstdint>

namespace rt {

// The per-user registry: an ini file ($TARVO_REGISTRY, else
// $XDG_CONFIG_HOME/tarvo/registry.ini, else ~/.config/tarvo/registry.ini)
// keyed by the full key path ("HKEY_CURRENT_USER\Software\tarvosoft01").
// Keys and value names compare without regard to case; the spelling first
// written stays in the file. Values are texts or 32-bit numbers and are read
// only as the type they were written as. Writing a value creates missing keys;
// every write replaces the file atomically. A corrupt file is set aside
// ("registry.ini.corrupt") and recreated empty.
class Registry {
public:
    static Registry& user();

    // Re-read the file location from the environment (tests point
    // TARVO_REGISTRY at a temporary file, then call this).
    void reload();
    QString filePath() const;

    bool getString(const QString& key, const QString& name, QString& out) const;
    QString getString(const QString& key, const QString& name, const QString& fallback = {}) const;
    bool setString(const QString& key, const QString& name, const QString& value);
    bool getDword(const QString& key, const QString& name, uint32_t& out) const;
    bool setDword(const QString& key, const QString& name, uint32_t value);
    bool keyExists(const QString& key) const;
    bool createKey(const QString& key);
    bool deleteValue(const QString& key, const QString& name);

private:
    Registry();
    struct Data;
    Data* d;
};

} // namespace rt
