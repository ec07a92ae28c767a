// The window under its inputs' worst days, measured as a person would feel them: how long the
// main thread is held up (the longest gap between the beats of a 10 ms timer) and how the memory
// grows. Run under xvfb-run -a dbus-run-session -- (xclip is used for the clipboard).
// Usage: window_inputs_bench soak [seconds]   a player changing track 20 times a second
//        window_inputs_bench gaps             a title of a million characters, a player that
//                                             never answers, an Open with 10,000 URIs, a shown
//                                             file whose stat takes 3 s, 20,000 player names,
//                                             10 MB of copied text, one copied path of 16 MB

#include "app/AppController.h"
#include "app/appWiring.h"
#include "app/platform/applicationService.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/desktopApps.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "foundation/platformCalls.h"
#include "windowHarness.h"

#include <QApplication>
#include <QClipboard>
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

const QString kFixtures = QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/fixtures/");
constexpr int kProbeMilliseconds = 10;

// The resident set in KiB, from /proc/self/status.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // In a line such as "VmRSS:   51200 kB", mid(6) drops the label, trimmed() the padding, and
    // the part before the next space is the number, 51200. Without such a line the result is -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The longest time between two beats of a 10 ms timer while it runs.
class GapProbe {
public:
    GapProbe()
    {
        timer_.setInterval(kProbeMilliseconds);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            // The first beat has no beat before it and only sets last_. Beats at 10, 20 and 95 ms
            // give a longest gap of 75 ms; a hold-up counts once the beat after it has come. An
            // idle thread still shows about 10 ms, the interval itself.
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        last_ = -1;
        clock_.start();
        timer_.start();
    }
    double longestMilliseconds() const { return static_cast<double>(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

// Waits by running the event loop, so that timers, D-Bus and painting go on meanwhile. A sleep
// would itself hold up the main thread and show as a gap.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QString fixtureUrl(const char* name) { return QUrl::fromLocalFile(kFixtures + QLatin1String(name)).toString(); }

int soak(int seconds)
{
    FakePlayerProcess player(QStringLiteral("TunewellSoak"), {QStringLiteral("--url"), fixtureUrl("moov-first.m4a")});
    if (!player.ready()) {
        std::fputs("window_inputs_bench: the fake player did not start (is there a session bus?)\n", stderr);
        return 1;
    }
    RealApplication window({{settingKeys::syncKind, syncKindPlayerTrack}});
    int shown = 0;
    QObject::connect(window.controller.get(), &AppController::fieldsWritten, [&shown] { ++shown; });
    // Files with covers, so that every change decodes a picture.
    const QString urls[] = {fixtureUrl("apic-jpeg-front-cover.mp3"), fixtureUrl("moov-first-big-cover.m4a")};
    int changes = 0;
    QTimer changer;
    changer.setInterval(50);
    QObject::connect(&changer, &QTimer::timeout, [&] { player.setTrack(urls[changes++ % 2]); });
    changer.start();
    runFor(2000);  // the first covers and fonts are loaded
    const long startKiB = residentKiB();
    GapProbe probe;
    probe.start();
    runFor(seconds * 1000);
    const long endKiB = residentKiB();
    std::printf("soak: %d track changes in %d s, %d files shown; RSS %ld KiB at start, %ld KiB at the end (%+ld KiB);"
                " longest main-thread gap %.1f ms\n",
        changes, seconds, shown, startKiB, endKiB, endKiB - startKiB, probe.longestMilliseconds());
    return endKiB - startKiB <= 5 * 1024 ? 0 : 3;
}

// Puts text on the X clipboard from another process, as a file manager or an editor would.
bool copyWithXclip(QProcess& xclip, const QByteArray& text)
{
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted()) return false;
    // The text is only buffered here and goes out as the caller runs the event loop. Closing the
    // channel lets xclip see the end of its input once all of it is written.
    xclip.write(text);
    xclip.closeWriteChannel();
    return true;
}

// A stat of a file named "slow…" that takes 3 s, as on a FUSE mount or a share on a bad day.
int slowStat(const char* path, struct stat* status)
{
    const char* name = std::strrchr(path, '/');
    if (name && std::strncmp(name + 1, "slow", 4) == 0) std::this_thread::sleep_for(std::chrono::seconds(3));
    return realPlatformCalls().stat(path, status);
}

// An MP3 file whose ID3v2.3 title is the text, as long as the text may be.
void writeLongTitle(const QString& path, const QByteArray& title)
{
    QByteArray frame = QByteArray("TIT2");
    const qsizetype body = title.size() + 1;
    for (int shift : {24, 16, 8, 0}) frame.append(char((body >> shift) & 0xFF));
    frame.append(QByteArray(2, '\0')).append('\3').append(title);
    QByteArray tag("ID3\3\0\0");
    for (int shift : {21, 14, 7, 0}) tag.append(char((frame.size() >> shift) & 0x7F));
    QFile out(path);
    QFile audio(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3"));
    if (out.open(QIODevice::WriteOnly) && audio.open(QIODevice::ReadOnly)) out.write(tag + frame + audio.readAll());
}

int gaps()
{
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("long.mp3"));
        // Words of several scripts, which the text layout shapes one by one.
        writeLongTitle(path, QStringLiteral("Café Noir 東京の夜 Łódź ").repeated(999'000 / 22).toUtf8());
        RealApplication window({{settingKeys::finderSync, QStringLiteral("0")}});
        runFor(300);
        GapProbe probe;
        probe.start();
        window.controller->applicationOpenFile(fromQString(path));
        runFor(3000);
        std::printf(
            "a title of a million characters, 3 s: longest main-thread gap %.1f ms\n", probe.longestMilliseconds());
    }
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("slow.m4a"));
        QFile::copy(kFixtures + QStringLiteral("moov-first.m4a"), path);
        PlatformCalls calls = realPlatformCalls();
        calls.stat = slowStat;
        RealApplication window(
            {{settingKeys::finderSync, QStringLiteral("0")}}, std::make_unique<ThreadedFileWorker>(&calls));
        runFor(300);
        GapProbe probe;
        probe.start();
        window.controller->applicationOpenFile(fromQString(path));
        runFor(8000);
        std::printf("a shown file whose stat takes 3 s, 8 s: longest main-thread gap %.1f ms, shown: %s\n",
            probe.longestMilliseconds(), window.controller->lastPath().isNull() ? "nothing" : "the file");
    }
    {
        FakePlayerProcess many(QStringLiteral("TunewellMany"),
            {QStringLiteral("--url"), fixtureUrl("moov-first.m4a"), QStringLiteral("--names"),
                QStringLiteral("20000")});
        if (!many.ready()) return 1;
        RealApplication window({{settingKeys::syncKind, syncKindPlayerTrack}});
        GapProbe probe;
        probe.start();
        runFor(5000);
        std::printf("one client owning 20,000 player names, 5 s: longest main-thread gap %.1f ms, shown: %s\n",
            probe.longestMilliseconds(), window.controller->lastPath().isNull() ? "nothing" : "its track");
    }
    {
        FakePlayerProcess hanging(QStringLiteral("TunewellHanging"), {QStringLiteral("--hang")});
        if (!hanging.ready()) return 1;
        RealApplication window(
            {{settingKeys::syncKind, syncKindPlayerTrack}, {settingKeys::player, QStringLiteral("TunewellHanging")}});
        runFor(500);
        GapProbe probe;
        probe.start();
        runFor(5000);
        std::printf("following a player that never answers, 5 s: longest main-thread gap %.1f ms\n",
            probe.longestMilliseconds());
    }
    {
        RealApplication window({{settingKeys::finderSync, QStringLiteral("0")}});
        ApplicationService service;
        if (service.registerOn(QDBusConnection::sessionBus()) != ApplicationService::Registration::registered) return 1;
        connectApplicationService(service, *window.controller);
        QStringList uris;
        for (int i = 0; i < 10000; ++i)
            uris.push_back(QStringLiteral("file:///home/me/Music/Album%20%1/Track%20%1.mp3").arg(i));
        uris.front() = fixtureUrl("moov-first.m4a");
        QDBusConnection sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sender"));
        QDBusMessage open = QDBusMessage::createMethodCall(ApplicationService::kBusName,
            ApplicationService::kObjectPath, ApplicationService::kInterface, QStringLiteral("Open"));
        open << uris << QVariantMap();
        runFor(300);
        GapProbe probe;
        probe.start();
        QElapsedTimer answered;
        answered.start();
        const QDBusPendingCall call = sender.asyncCall(open, 10000);
        while (!call.isFinished()) runFor(5);
        const double answerMilliseconds = static_cast<double>(answered.nsecsElapsed()) / 1e6;
        runFor(300);
        std::printf("an Open with 10,000 URIs: answered in %.1f ms, longest main-thread gap %.1f ms, shown: %s\n",
            answerMilliseconds, probe.longestMilliseconds(),
            window.controller->lastPath().isNull() ? "nothing" : "the first file");
        QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
        QDBusConnection::sessionBus().unregisterService(ApplicationService::kBusName);
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::puts("10 MB of copied text: needs an X server (run under xvfb-run)");
        return 0;
    }
    const struct {
        const char* what;
        QByteArray text;
    } copies[] = {
        {"10 MB of copied words", QByteArray("Some words that are no path at all. ").repeated(10 * 1024 * 1024 / 37)},
        {"10 MB of copied paths",
            QByteArray("/home/me/Music/Some Album/Some Track.mp3\n").repeated(10 * 1024 * 1024 / 41)},
        // Past what X11 takes in one request, had it reached the window title.
        {"one copied path of 16 MB", "/" + QByteArray(16 * 1024 * 1024, 'a')},
    };
    for (const auto& copy : copies) {
        RealApplication window({{settingKeys::syncKind, syncKindCopiedFiles}});
        runFor(300);
        GapProbe probe;
        probe.start();
        QElapsedTimer read;
        read.start();
        QProcess xclip;
        if (!copyWithXclip(xclip, copy.text)) return 1;
        runFor(4000);
        std::printf("%s: longest main-thread gap %.1f ms\n", copy.what, probe.longestMilliseconds());
        xclip.kill();
        xclip.waitForFinished(2000);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "gaps";
    // The soak lasts 300 s when no length is given, and at least 1 s when the argument is no
    // number or below 1.
    if (std::strcmp(mode, "soak") == 0) return soak(argc > 2 ? std::max(1, std::atoi(argv[2])) : 300);
    if (std::strcmp(mode, "gaps") == 0) return gaps();
    std::fputs("usage: window_inputs_bench soak [seconds] | gaps\n", stderr);
    return 2;
}
