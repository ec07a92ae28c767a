#pragma once
// The real window with its real sources, and a fake media player in a process of its own: what
// the end-to-end tests and the window's benchmarks drive. Needs a session bus (and for the
// clipboard a display).

#include "app/AppController.h"
#include "app/elidedLabel.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/desktopApps.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/platform/userDefaults.h"
#include "app/registeredDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// Settings stored before a controller starts, as a person's earlier choices.
inline void storeSettings(const QString& settingsFile, const QVariantMap& stored)
{
    UserDefaults seed(settingsFile);
    for (auto entry = stored.constBegin(); entry != stored.constEnd(); ++entry)
        seed.setValue(entry.value(), entry.key());
    seed.sync();
}

// tests/app/fakeMprisPlayer.py on the session bus, gone with the object.
class FakePlayerProcess {
public:
    FakePlayerProcess(const QString& name, const QStringList& options) : name_(name)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/app/fakeMprisPlayer.py"), name} + options);
        ready_ = process_.waitForReadyRead(10000) && process_.readLine().startsWith("ready");
    }
    ~FakePlayerProcess()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }
    FakePlayerProcess(const FakePlayerProcess&) = delete;
    FakePlayerProcess& operator=(const FakePlayerProcess&) = delete;

    bool ready() const { return ready_; }
    void setTrack(const QString& url) const { tell(QStringLiteral("SetTrack"), url); }
    void setStatus(const QString& status) const { tell(QStringLiteral("SetStatus"), status); }
    // Moves the play position there and says so with Seeked.
    void jumpTo(qint64 positionMs) const { tell(QStringLiteral("JumpTo"), positionMs); }

private:
    void tell(const QString& method, const QVariant& argument) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(MprisPlayerSource::kBusNamePrefix + name_,
            QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.tunewell.TestPlayer"), method);
        call << argument;
        QDBusConnection::sessionBus().asyncCall(call);
    }

    QString name_;
    QProcess process_;
    bool ready_ = false;
};

// The window as main.cpp builds it, with its settings in a folder of its own.
struct RealApplication {
    explicit RealApplication(const QVariantMap& stored, std::unique_ptr<FileWorker> files = nullptr)
    {
        const QString settingsFile = settingsFolder.filePath(QStringLiteral("tunewell.conf"));
        storeSettings(settingsFile, stored);
        AppPlatform platform;
        platform.defaults = std::make_unique<UserDefaults>(settingsFile);
        UserDefaults* defaults = platform.defaults.get();
        platform.copiedFiles = std::make_unique<ClipboardCopiedFilesSource>(QApplication::clipboard());
        platform.player = std::make_unique<MprisPlayerSource>(
            QDBusConnection::sessionBus(), [defaults] { return defaults->stringForKey(settingKeys::player); });
        platform.icons = std::make_unique<ThemeFileIcons>();
        platform.desktopApps = std::make_unique<GioDesktopApps>();
        platform.files = std::move(files);
        controller = std::make_unique<AppController>(std::move(platform));
        controller->showMainWindow();
    }

    QString shownName() const
    {
        return controller->mainWindow()->findChild<ElidedLabel*>(QStringLiteral("fileNameField"))->fullText();
    }
    QString status() const
    {
        return controller->mainWindow()->findChild<QLabel*>(QStringLiteral("statusLine"))->text();
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<AppController> controller;
};
