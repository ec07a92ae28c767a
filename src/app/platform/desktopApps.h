#pragma once
// What stands in for finding an application by its creator code and opening a document with it:
// XDG desktop entries, launched through GIO with their own field codes, never through a shell.

#include <QByteArray>
#include <QString>

class DesktopApps {
public:
    virtual ~DesktopApps() = default;
    virtual bool isInstalled(const QString& desktopId) const = 0;
    // False when the entry is not installed or the launch fails.
    virtual bool launchWithFile(const QString& desktopId, const QByteArray& pathBytes) = 0;
    // The name of the application that opens links of the scheme; "" when none does.
    virtual QString handlerForScheme(const QString& scheme) const = 0;
};

class GioDesktopApps : public DesktopApps {
public:
    bool isInstalled(const QString& desktopId) const override;
    bool launchWithFile(const QString& desktopId, const QByteArray& pathBytes) override;
    QString handlerForScheme(const QString& scheme) const override;
};
