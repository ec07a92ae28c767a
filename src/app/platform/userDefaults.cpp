#include "app/platform/userDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

UserDefaults::UserDefaults()
    : settings_(std::make_unique<QSettings>(
          QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tunewell"), QStringLiteral("tunewell")))
{
    const QFileInfo file(settings_->fileName());
    const QString oldFile = file.absoluteDir().filePath(file.completeBaseName() + QStringLiteral(".ini"));
    if (QFileInfo::exists(oldFile)) takeOverOldFile(oldFile, *settings_);
}

bool UserDefaults::takeOverOldFile(const QString& oldFileName, QSettings& settings)
{
    const QSettings old(oldFileName, QSettings::IniFormat);
    if (old.status() != QSettings::NoError) return false;
    for (const QString& key : old.allKeys())
        if (!settings.contains(key)) settings.setValue(key, old.value(key));
    settings.sync();
    // Removed only once its values are safely in the new file.
    if (settings.status() != QSettings::NoError) return false;
    return QFile::remove(oldFileName);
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
