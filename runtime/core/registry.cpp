#include "runtime/core/registry.h"

// Placeholder: values live in memory until the file-backed registry lands.
#include <QHash>

namespace rt {

struct Registry::Data {
    QHash<QString, QString> values;
};

Registry::Registry() : d(new Data) {}

Registry& Registry::user()
{
    static Registry r;
    return r;
}

void Registry::reload() { d->values.clear(); }
QString Registry::filePath() const { return {}; }

static QString k(const QString& key, const QString& name) { return key.toLower() + "\n" + name.toLower(); }

bool Registry::getString(const QString& key, const QString& name, QString& out) const
{
    auto it = d->values.find(k(key, name));
    if (it == d->values.end())
        return false;
    out = *it;
    return true;
}

QString Registry::getString(const QString& key, const QString& name, const QString& fallback) const
{
    QString out;
    return getString(key, name, out) ? out : fallback;
}

bool Registry::setString(const QString& key, const QString& name, const QString& value)
{
    d->values.insert(k(key, name), value);
    return true;
}

bool Registry::getDword(const QString& key, const QString& name, uint32_t& out) const
{
    QString s;
    if (!getString(key, name, s))
        return false;
    out = s.toUInt();
    return true;
}

bool Registry::setDword(const QString& key, const QString& name, uint32_t value)
{
    return setString(key, name, QString::number(value));
}

bool Registry::keyExists(const QString&) const { return false; }
bool Registry::createKey(const QString&) { return true; }
bool Registry::deleteValue(const QString& key, const QString& name) { return d->values.remove(k(key, name)) > 0; }

} // namespace rt
