#pragma once

#include <QList>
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
// One value of a key for Registry::setValues: a text, or a 32-bit number.
struct RegistryValue {
    QString name;
    QString text;
    uint32_t number = 0;
    bool isDword = false;

    static RegistryValue string(const QString& name, const QString& text) { return {name, text, 0, false}; }
    static RegistryValue dword(const QString& name, uint32_t number) { return {name, QString(), number, true}; }
};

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
    // Several values of one key written at once: one lock and at most one
    // file write. A write that changes nothing leaves the file untouched.
    bool setValues(const QString& key, const QList<RegistryValue>& values);
    bool keyExists(const QString& key) const;
    bool createKey(const QString& key);
    bool deleteValue(const QString& key, const QString& name);

private:
    Registry();
    struct Data;
    Data* d;
};

} // namespace rt
