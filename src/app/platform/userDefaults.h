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
    // $XDG_CONFIG_HOME/tunewell/tunewell.conf, with the values of an earlier tunewell.ini beside
    // it moved over.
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

    // Copies every value of the old file that the settings lack, then removes the old file.
    // False when the old file stays (it could not be written over or removed).
    static bool takeOverOldFile(const QString& oldFileName, QSettings& settings);

private:
    std::unique_ptr<QSettings> settings_;
    QVariantMap registered_;
};
