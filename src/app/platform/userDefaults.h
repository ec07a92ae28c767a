#pragma once
// The user defaults: what the settings file stores, over a registration domain of defaults that
// apply while nothing is stored.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class UserDefaults {
public:
    // $XDG_CONFIG_HOME/tunewell/tunewell.conf
    UserDefaults();
    // Any settings file, for tests and tools.
    explicit UserDefaults(const QString& fileName);

    void registerDefaults(const QVariantMap& defaults);
    // The stored value, else the registered one, else an invalid value.
    QVariant valueForKey(const QString& key) const;
    QString stringForKey(const QString& key) const { return valueForKey(key).toString(); }
    bool isStored(const QString& key) const;
    void setInteger(int value, const QString& key);
    void setValue(const QVariant& value, const QString& key);
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
    QVariantMap registered_;
};
