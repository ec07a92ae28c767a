// How soon the window shows a new track after the media player changed it, and how long the
// window takes from start to its first paint. Needs a session bus: run it under
// dbus-run-session, with QT_QPA_PLATFORM=offscreen where there is no display.
// Usage: window_bench [changes]

#include "app/AppController.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/desktopApps.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/registeredDefaults.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kFixtures = QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/fixtures/");

class NoCopiedFiles : public CopiedFilesSource {
public:
    std::optional<PathList> copiedPaths() const override { return std::nullopt; }
    uint64_t copies() const override { return 0; }
};

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }
    bool painted = false;
    QEventLoop loop;
};

bool waitFor(QEventLoop& loop, int milliseconds)
{
    QTimer timeout;
    bool timedOut = false;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timeout.start(milliseconds);
    loop.exec();
    return !timedOut;
}

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    const qint64 applicationReady = sinceStart.nsecsElapsed();
    const int changes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;

    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString firstUrl = QUrl::fromLocalFile(kFixtures + QStringLiteral("moov-first.m4a")).toString();
    player.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/app/fakeMprisPlayer.py"), QStringLiteral("TunewellBench"),
            QStringLiteral("--url"), firstUrl});
    if (!player.waitForReadyRead(10000)) {
        std::fputs("window_bench: the fake player did not start (is there a session bus?)\n", stderr);
        return 1;
    }

    QTemporaryDir settings;
    const QString settingsFile = settings.filePath(QStringLiteral("tunewell.conf"));
    {
        UserDefaults seed(settingsFile);
        seed.setInteger(syncKindPlayerTrack, settingKeys::syncKind);
        seed.sync();
    }
    QElapsedTimer startUp;
    startUp.start();
    AppPlatform platform;
    platform.defaults = std::make_unique<UserDefaults>(settingsFile);
    platform.copiedFiles = std::make_unique<NoCopiedFiles>();
    platform.player = std::make_unique<MprisPlayerSource>(QDBusConnection::sessionBus(), [] { return QString(); });
    platform.icons = std::make_unique<ThemeFileIcons>();
    platform.desktopApps = std::make_unique<GioDesktopApps>();
    AppController controller(std::move(platform));
    FirstPaint firstPaint;
    controller.mainWindow()->installEventFilter(&firstPaint);
    controller.showMainWindow();
    if (!firstPaint.painted) waitFor(firstPaint.loop, 5000);
    std::printf("start-up to the first paint: %.1f ms (QApplication: %.1f ms before that)\n",
        static_cast<double>(startUp.nsecsElapsed()) / 1e6, static_cast<double>(applicationReady) / 1e6);

    QEventLoop shown;
    QObject::connect(&controller, &AppController::fieldsWritten, &shown, &QEventLoop::quit);
    waitFor(shown, 3000);

    const QString urls[] = {QUrl::fromLocalFile(kFixtures + QStringLiteral("stereo-16bit.aiff")).toString(), firstUrl};
    std::vector<double> latencies;
    for (int change = 0; change < changes; ++change) {
        QDBusMessage setTrack = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.TunewellBench"),
            QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.tunewell.TestPlayer"),
            QStringLiteral("SetTrack"));
        setTrack << urls[change % 2];
        QElapsedTimer sinceChange;
        sinceChange.start();
        QDBusConnection::sessionBus().asyncCall(setTrack);
        if (!waitFor(shown, 2000)) {
            std::fputs("window_bench: a track change was not shown within 2 s\n", stderr);
            return 1;
        }
        latencies.push_back(static_cast<double>(sinceChange.nsecsElapsed()) / 1e6);
        // Let a tick or two pass, as a person changing tracks would.
        QEventLoop pause;
        waitFor(pause, 250);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("a new track shown after the player changed it (%d changes): min %.1f ms, median %.1f ms, max %.1f ms"
                " (one tick: %d ms)\n",
        changes, latencies.front(), latencies[latencies.size() / 2], latencies.back(),
        AppController::kUpdateIntervalMilliseconds);
    player.kill();
    player.waitForFinished(2000);
    return 0;
}
