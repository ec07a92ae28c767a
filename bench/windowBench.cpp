// How soon the window shows a new track after the media player changed it, how long the window
// takes from start to its first paint, and the longest the main thread is held while the spectrum
// of a long file is computed and drawn. Needs a session bus: run it under
// dbus-run-session, with QT_QPA_PLATFORM=offscreen where there is no display.
// Usage: window_bench [changes]

#include "app/AppController.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/desktopApps.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/registeredDefaults.h"
#include "app/spectrumPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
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

// A PCM WAV file of noise and a sweeping tone, seconds long, 44.1 kHz stereo.
bool writeLongFile(const QString& path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    constexpr uint32_t kRate = 44100;
    const auto frames = uint32_t(seconds) * kRate;
    const auto le = [&file](uint32_t value, int bytes) {
        for (int byte = 0; byte < bytes; ++byte) file.putChar(char((value >> (8 * byte)) & 0xFF));
    };
    file.write("RIFF");
    le(36 + frames * 4, 4);
    file.write("WAVEfmt ");
    le(16, 4), le(1, 2), le(2, 2), le(kRate, 4), le(kRate * 4, 4), le(4, 2), le(16, 2);
    file.write("data");
    le(frames * 4, 4);
    QByteArray block;
    uint32_t noise = 1;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        noise = noise * 1664525u + 1013904223u;
        const double t = double(frame) / kRate;
        const double value = 0.2 * std::sin(2 * M_PI * (200 + 40 * t) * t) + 0.05 * (int32_t(noise) / 2147483648.0);
        const auto sample = uint16_t(int16_t(std::lround(value * 32767)));
        for (int channel = 0; channel < 2; ++channel) block.append(char(sample & 0xFF)).append(char(sample >> 8));
        if (block.size() >= 1 << 16) file.write(block), block.clear();
    }
    file.write(block);
    return file.error() == QFile::NoError;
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

    if (controller.spectrum()) {
        // The spectrum of a 10-minute file: a probe every 5 ms sees how long the main thread is held.
        const QString longFile = settings.filePath(QStringLiteral("long.wav"));
        if (!writeLongFile(longFile, 600)) {
            std::fputs("window_bench: cannot write the long file\n", stderr);
            return 1;
        }
        controller.mainWindow()->findChild<QCheckBox*>(QStringLiteral("spectrumToggle"))->setChecked(true);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        probe.start();
        controller.applicationOpenFile(NMBStringFromFileSystemPath(QFile::encodeName(longFile).toStdString()));
        if (!waitFor(shown, 5000)) {
            std::fputs("window_bench: the long file was not shown\n", stderr);
            return 1;
        }
        QEventLoop running;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!controller.spectrum()->isRunning()) running.quit();
        });
        poll.start();
        waitFor(running, 120000);
        std::printf(
            "the spectrum of a 10-minute file: drawn in %.2f s, longest main-thread gap %lld ms (probe every 5 ms)\n",
            double(clock.elapsed()) / 1000.0, longest);
    }
    player.kill();
    player.waitForFinished(2000);
    return 0;
}
