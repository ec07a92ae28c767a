#include "app/platform/userDefaults.h"

UserDefaults::UserDefaults()
    : settings_(std::make_unique<QSettings>(
          QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tunewell"), QStringLiteral("tunewell")))
{
}

UserDefaults::UserDefaults(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) { registered_.insert(defaults); }

QVariant UserDefaults::valueForKey(const QString& key) const
{
    if (settings_->contains(key)) return settings_->value(key);
    return registered_.value(key);
}

bool UserDefaults::isStored(const QString& key) const { return settings_->contains(key); }

void UserDefaults::setInteger(int value, const QString& key) { settings_->setValue(key, value); }

void UserDefaults::setValue(const QVariant& value, const QString& key) { settings_->setValue(key, value); }

void UserDefaults::sync() { settings_->sync(); }

QString UserDefaults::fileName() const { return settings_->fileName(); }
