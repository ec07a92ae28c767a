// The window against the real thing: a session bus with a media player of our own, an X server
// with a clipboard, and requests from gdbus and from a second tunewell.

#include "app/AppController.h"
#include "app/appWiring.h"
#include "app/elidedLabel.h"
#include "app/platform/applicationService.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mprisPlayerSource.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "app/spectrumPane.h"
#include "app/spectrumView.h"
#include "app/syncedLyricsView.h"
#include "appFakes.h"
#include "windowHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString kAccessibleTreeReader = QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/app/readAccessibleTree.py");

QString fileUrl(const QString& name) { return QUrl::fromLocalFile(kFixtures + name).toString(QUrl::FullyEncoded); }

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "no X server");
    }

    void theWindowFollowsThePlayersTrack()
    {
        FakePlayerProcess player(
            QStringLiteral("TunewellFake"), {QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a"))});
        QVERIFY(player.ready());
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("Following: Fake Player (player)"), 2000);

        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        QElapsedTimer sinceChange;
        sinceChange.start();
        player.setTrack(fileUrl(QStringLiteral("stereo-16bit.aiff")));
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 2000);
        qInfo("the new track was shown %lld ms after the player changed it", sinceChange.elapsed());
        // Within one tick of the change.
        QVERIFY2(sinceChange.elapsed() <= AppController::kUpdateIntervalMilliseconds + 100,
            qPrintable(QString::number(sinceChange.elapsed())));
    }

    // The formats that Linux players hold most after MP3, as the player hands them over.
    void thePlayersLosslessAndOggTracksShowEveryField()
    {
        struct Shown {
            const char* file;
            const char* field;
            const char* text;
        };
        const Shown rows[] = {
            {"flac-8000-mono-tagged.flac", "bitRateField", "43 kbps  8.0 kHz, 16-bit"},
            {"flac-8000-mono-tagged.flac", "albumArtistField", "Various"},
            {"flac-8000-mono-tagged.flac", "discField", "1 of 2"},
            {"flac-8000-mono-tagged.flac", "coverArtDetailsField", "32 x 32, 240 bytes"},
            {"opus-8000-mono.opus", "bitRateField", "19 kbps  48.0 kHz"},
            {"opus-8000-mono.opus", "coverArtDetailsField", "32 x 32, 240 bytes"},
            {"vorbis-8000-mono.ogg", "trackField", "3 of 12"},
            {"vorbis-8000-mono.ogg", "tagField", "Vorbis comment"},
        };
        FakePlayerProcess player(
            QStringLiteral("TunewellFake"), {QStringLiteral("--url"), fileUrl(QLatin1String(rows[0].file))});
        QVERIFY(player.ready());
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
        const auto field = [&](const char* name) {
            return app.controller->mainWindow()->findChild<ElidedLabel*>(QLatin1String(name))->fullText();
        };
        for (const Shown& row : rows) {
            const QString name = QLatin1String(row.file);
            if (app.shownName() != name) player.setTrack(fileUrl(name));
            QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), name, 3000);
            QCOMPARE(field("durationField"), QStringLiteral("0:01"));
            QCOMPARE(field(row.field), QString::fromUtf8(row.text));
        }
    }

    // The position as a player tells it over the bus: read while it plays, and jumps at once.
    void theSyncedLineFollowsThePlayersPosition()
    {
        FakePlayerProcess player(QStringLiteral("TunewellLyrics"),
            {QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a")), QStringLiteral("--position-ms"),
                QStringLiteral("9500")});
        QVERIFY(player.ready());
        recordExtras extras;
        for (const auto& [ms, line] : {std::pair{0, "one"}, {10000, "two"}, {60000, "three"}})
            extras.syncedLyrics.push_back({uint64_t(ms), fromQString(QString::fromLatin1(line))});
        RealApplication app(
            {{settingKeys::syncKind, syncKindPlayerTrack}, {settingKeys::showSpectrum, QStringLiteral("1")}},
            std::make_unique<ExtrasFileWorker>(&extras));
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 3000);
        app.controller->showLyrics();
        auto* table = app.controller->lyricsWindow()->findChild<QTableWidget*>(QStringLiteral("syncedLyricsTable"));
        // Playing from 9.5 s: the second line comes by itself.
        QTRY_COMPARE_WITH_TIMEOUT(markedSyncedLine(table), 1, 3000);
        // The spectrum's playhead is where the player is.
        if (app.controller->spectrum()) {
            const std::optional<int64_t> playhead =
                app.controller->mainWindow()->findChild<SpectrumView*>(QStringLiteral("spectrumView"))->playheadMs();
            QVERIFY(playhead);
            QVERIFY2(*playhead >= 10000 && *playhead < 20000, qPrintable(QString::number(*playhead)));
        }
        QElapsedTimer sinceJump;
        sinceJump.start();
        player.jumpTo(61000);
        QTRY_COMPARE_WITH_TIMEOUT(markedSyncedLine(table), 2, 2000);
        qInfo("the jump was marked %lld ms after the player made it", sinceJump.elapsed());
        player.setStatus(QStringLiteral("Paused"));
        player.jumpTo(200);
        QTRY_COMPARE_WITH_TIMEOUT(markedSyncedLine(table), 0, 2000);
    }

    void thePlayingPlayerIsFollowedUnlessTheSettingNamesOne()
    {
        FakePlayerProcess paused(QStringLiteral("TunewellA"),
            {QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a")), QStringLiteral("--status"),
                QStringLiteral("Paused")});
        FakePlayerProcess playing(
            QStringLiteral("TunewellB"), {QStringLiteral("--url"), fileUrl(QStringLiteral("stereo-16bit.aiff"))});
        QVERIFY(paused.ready() && playing.ready());
        {
            RealApplication app({{settingKeys::syncKind, syncKindPlayerSelection}});
            QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 3000);
        }
        RealApplication app(
            {{settingKeys::syncKind, syncKindPlayerSelection}, {settingKeys::player, QStringLiteral("TunewellA")}});
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 3000);
    }

    void aPlayerThatNeverAnswersDoesNotHoldUpTheWindow()
    {
        FakePlayerProcess player(QStringLiteral("TunewellHanging"), {QStringLiteral("--hang")});
        QVERIFY(player.ready());
        RealApplication app(
            {{settingKeys::syncKind, syncKindPlayerTrack}, {settingKeys::player, QStringLiteral("TunewellHanging")}});
        QTRY_VERIFY_WITH_TIMEOUT(app.status().contains(QLatin1String("TunewellHanging")), 3000);

        // A timer every 10 ms must keep firing while the ticks ask the player; a call that waited
        // for the player, even only for its 200 ms timeout, would leave a longer gap.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longestGap = 0;
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        probe.start();
        QTest::qWait(1500);
        QVERIFY2(longestGap < 180, qPrintable(QString::number(longestGap)));
        QVERIFY(app.controller->lastPath().isNull());
        QCOMPARE(app.status(), QStringLiteral("TunewellHanging does not answer"));
    }

    void playersAreFollowedAsTheyReallySpeak_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("one track id for every track")
            << QStringList{QStringLiteral("--trackid"), QStringLiteral("constant")};
        QTest::newRow("no track id") << QStringList{QStringLiteral("--trackid"), QStringLiteral("none")};
        QTest::newRow("no PropertiesChanged, one track id")
            << QStringList{QStringLiteral("--no-signals"), QStringLiteral("--trackid"), QStringLiteral("constant")};
    }

    void playersAreFollowedAsTheyReallySpeak()
    {
        QFETCH(QStringList, options);
        FakePlayerProcess player(QStringLiteral("TunewellHabits"),
            QStringList{QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a"))} + options);
        QVERIFY(player.ready());
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 3000);
        // An unescaped URL, as some players send it, then back to the first file.
        player.setTrack(QStringLiteral("file://") + kFixtures + QStringLiteral("stereo-16bit.aiff"));
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 2000);
        player.setTrack(kFixtures + QStringLiteral("moov-first.m4a"));
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 2000);
        player.setTrack(QStringLiteral("https://radio.example.org/live"));
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("Fake Player plays a stream, not a file"), 2000);
        QCOMPARE(app.shownName(), QStringLiteral("moov-first.m4a"));
        player.setTrack(fileUrl(QStringLiteral("stereo-16bit.aiff")));
        player.setStatus(QStringLiteral("Stopped"));
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("Fake Player is stopped"), 2000);
        player.setStatus(QStringLiteral("Playing"));
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("Following: Fake Player (player)"), 2000);
    }

    void theForwarderGivesWayToThePlayerItForwards()
    {
        FakePlayerProcess forwarder(QStringLiteral("playerctld"),
            {QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a")), QStringLiteral("--identity"),
                QStringLiteral("playerctld")});
        FakePlayerProcess real(QStringLiteral("TunewellReal.instance4242"),
            {QStringLiteral("--url"), fileUrl(QStringLiteral("stereo-16bit.aiff")), QStringLiteral("--status"),
                QStringLiteral("Paused"), QStringLiteral("--identity"), QStringLiteral("Real Player")});
        QVERIFY(forwarder.ready() && real.ready());
        {
            RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
            QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 3000);
            QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("Following: Real Player (player)"), 2000);
        }
        // The setting names a player without its instance suffix; the preferences offer it so.
        RealApplication app(
            {{settingKeys::syncKind, syncKindPlayerTrack}, {settingKeys::player, QStringLiteral("TunewellReal")}});
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 3000);
        MprisPlayerSource source(QDBusConnection::sessionBus(), [] { return QString(); });
        QTRY_COMPARE_WITH_TIMEOUT(source.playerChoices().size(), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(source.playerChoices().front().identity, QStringLiteral("Real Player"), 3000);
        QCOMPARE(source.playerChoices().front().setting, QStringLiteral("TunewellReal"));
    }

    // The status line says what the bus says now, also once the player has gone.
    void theStatusLineFollowsThePlayerAsItQuits_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("reason");
        QTest::newRow("stopped") << QStringList{QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a")),
                                        QStringLiteral("--status"), QStringLiteral("Stopped")}
                                 << "Fake Player is stopped";
        QTest::newRow("a stream") << QStringList{QStringLiteral("--url"),
                                         QStringLiteral("https://radio.example.org/live")}
                                  << "Fake Player plays a stream, not a file";
    }

    void theStatusLineFollowsThePlayerAsItQuits()
    {
        QFETCH(QStringList, options);
        auto player = std::make_unique<FakePlayerProcess>(QStringLiteral("TunewellQuits"), options);
        // The forwarder stays when the player quits, and then controls no player.
        FakePlayerProcess forwarder(QStringLiteral("playerctld"), {QStringLiteral("--no-active-player")});
        QVERIFY(player->ready() && forwarder.ready());
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
        QFETCH(QString, reason);
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), reason, 3000);
        player.reset();
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("No player found"), 3000);
    }

    void aSlowPlayerIsFollowedOnceItAnswers()
    {
        FakePlayerProcess player(QStringLiteral("TunewellSlow"),
            {QStringLiteral("--url"), fileUrl(QStringLiteral("stereo-16bit.aiff")), QStringLiteral("--delay"),
                QStringLiteral("1")});
        QVERIFY(player.ready());
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("TunewellSlow does not answer"), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("Following: Fake Player (player)"), 3000);
    }

    void manyPlayerNamesAreCappedButTheOneNamedIsFollowed()
    {
        FakePlayerProcess many(QStringLiteral("TunewellMany"),
            {QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a")), QStringLiteral("--names"),
                QStringLiteral("300")});
        QVERIFY(many.ready());
        // The last of the names, far beyond the cap in name order.
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack},
            {settingKeys::player, QStringLiteral("TunewellMany.n00299")}});
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 5000);
        MprisPlayerSource source(QDBusConnection::sessionBus(), [] { return QString(); });
        QTRY_VERIFY_WITH_TIMEOUT(!source.playerChoices().isEmpty(), 3000);
        QTest::qWait(500);
        // Not every one of the 301 names is asked about.
        const qsizetype considered = source.playerChoices().size();
        QVERIFY2(considered <= qsizetype(MprisPlayerSource::kMaxPlayers) && considered < 301,
            qPrintable(QString::number(considered)));
    }

    void whatTheWindowCopiedItselfIsNotFollowed()
    {
        RealApplication app({{settingKeys::syncKind, syncKindCopiedFiles}});
        QApplication::clipboard()->setText(kFixtures + QStringLiteral("moov-first.m4a"));
        QTest::qWait(3 * AppController::kUpdateIntervalMilliseconds);
        QVERIFY(app.controller->lastPath().isNull());
    }

    void aFileGivenAtStartStaysWhileThePlayerPlaysAnother()
    {
        FakePlayerProcess player(
            QStringLiteral("TunewellStart"), {QStringLiteral("--url"), fileUrl(QStringLiteral("moov-first.m4a"))});
        QVERIFY(player.ready());
        RealApplication app({{settingKeys::syncKind, syncKindPlayerTrack}});
        app.controller->applicationOpenFile(fromQString(kFixtures + QStringLiteral("stereo-16bit.aiff")));
        QTest::qWait(5 * AppController::kUpdateIntervalMilliseconds);
        QCOMPARE(app.shownName(), QStringLiteral("stereo-16bit.aiff"));
        player.setTrack(fileUrl(QStringLiteral("pcm-16bit-stereo.wav")));
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("pcm-16bit-stereo.wav"), 2000);
    }

    void aFileCopiedInTheFileManagerIsShown()
    {
        RealApplication app({{settingKeys::syncKind, syncKindCopiedFiles}});
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                QStringLiteral("text/uri-list")});
        QVERIFY(xclip.waitForStarted());
        xclip.write((fileUrl(QStringLiteral("moov-first.m4a")) + QStringLiteral("\r\n")).toUtf8());
        xclip.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("moov-first.m4a"), 5000);
        xclip.kill();
        xclip.waitForFinished(3000);
    }

    void requestsReachTheRunningInstance()
    {
        RealApplication app({{settingKeys::finderSync, QStringLiteral("0")}});
        ApplicationService service;
        QCOMPARE(service.registerOn(QDBusConnection::sessionBus()), ApplicationService::Registration::registered);
        connectApplicationService(service, *app.controller);

        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"),
            {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                ApplicationService::kBusName, QStringLiteral("--object-path"), ApplicationService::kObjectPath,
                QStringLiteral("--method"), QStringLiteral("org.freedesktop.Application.Open"),
                QStringLiteral("['%1']").arg(fileUrl(QStringLiteral("stereo-16bit.aiff"))), QStringLiteral("{}")});
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(gdbus.state() == QProcess::NotRunning, 5000);
        QCOMPARE(gdbus.exitCode(), 0);

        const struct {
            QStringList arguments;
            QString shown;
            QString status = {};
        } secondInstances[] = {
            {{kFixtures + QStringLiteral("moov-first.m4a")}, QStringLiteral("moov-first.m4a")},
            {{QStringLiteral("--text"), kFixtures + QStringLiteral("pcm-16bit-stereo.wav")},
                QStringLiteral("pcm-16bit-stereo.wav")},
            // Relative to the second instance's folder, which the first one does not share.
            {{QStringLiteral("--text"), QStringLiteral("stereo-16bit.aiff")}, QStringLiteral("stereo-16bit.aiff")},
            // A web address is refused as from any other door, never taken as a name in that folder.
            {{QStringLiteral("--text"), QStringLiteral("https://example.org/a.mp3")},
                QStringLiteral("stereo-16bit.aiff"), QStringLiteral("Not a file: \"https://example.org/a.mp3\"")},
            {{QStringLiteral("-reverse"), QStringLiteral("moov-first.m4a")}, QStringLiteral("moov-first.m4a")},
        };
        for (const auto& second : secondInstances) {
            QProcess tunewell;
            tunewell.setWorkingDirectory(kFixtures);
            tunewell.setProcessChannelMode(QProcess::ForwardedChannels);
            tunewell.start(QStringLiteral(TUNEWELL_BINARY), second.arguments);
            QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), second.shown, 5000);
            // The event loop must run while the second instance waits for its answer.
            QTRY_VERIFY_WITH_TIMEOUT(tunewell.state() == QProcess::NotRunning, 5000);
            QCOMPARE(tunewell.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tunewell.exitCode(), 0);
            if (!second.status.isEmpty())
                QTRY_COMPARE_WITH_TIMEOUT(
                    app.controller->mainWindow()->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
                    second.status, 5000);
        }
        // Started again without a file, tunewell brings the closed window back.
        app.controller->mainWindow()->close();
        QVERIFY(!app.controller->mainWindow()->isVisible());
        QProcess again;
        again.start(QStringLiteral(TUNEWELL_BINARY), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(app.controller->mainWindow()->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(again.state() == QProcess::NotRunning, 5000);
        QCOMPARE(again.exitCode(), 0);
        QDBusConnection::sessionBus().unregisterService(ApplicationService::kBusName);
    }

    void aScreenReaderReadsEveryValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("lines");  // role, name, text and labels, as the reader prints them
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("English") << "C.UTF-8"
                                 << QStringList{"frame\tTunewell - moov-first.m4a\t",
                                        "label\tCafé Noir\t\tTitle:", "label\tZoë Müller\t\tArtist:",
                                        "label\tŁódź Nights\t\tAlbum:", "label\tnone\t\tAlbum artist:",
                                        "label\t3 of 12\t\tTrack:", "label\t64 kbps  44.1 kHz\t\tBit rate:",
                                        "label\tAAC LC\t\tCodec:", "dialog\tLyrics — Café Noir\t",
                                        "dialog\tTunewell Help\t"}
                                 << QStringList{"Lyrics", "Help"};
        QTest::newRow("German") << "de_DE.UTF-8"
                                << QStringList{"frame\tTunewell - moov-first.m4a\t", "label\tCafé Noir\t\tTitel:",
                                       "label\tZoë Müller\t\tInterpret:", "label\tkeine Angabe\t\tAlbuminterpret:",
                                       "label\t3 von 12\t\tTitelnummer:", "label\t64 kbps  44,1 kHz\t\tBitrate:",
                                       "label\tAAC LC\t\tCodec:", "dialog\tLiedtext — Café Noir\t",
                                       "dialog\tTunewell-Hilfe\t"}
                                << QStringList{"Liedtext", "Hilfe"};
    }

    // The real window, read from outside through the accessibility bus, as Orca reads it.
    void aScreenReaderReadsEveryValue()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, buttons);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        environment.insert(QStringLiteral("LC_ALL"), locale);
        environment.insert(QStringLiteral("LANG"), locale);
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QProcess tunewell;
        tunewell.setProcessEnvironment(environment);
        tunewell.setProcessChannelMode(QProcess::ForwardedChannels);
        tunewell.start(QStringLiteral(TUNEWELL_BINARY), {kFixtures + QStringLiteral("moov-first.m4a")});
        QVERIFY(tunewell.waitForStarted());

        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
            QStringList{kAccessibleTreeReader, QStringLiteral("tunewell")} + buttons);
        QVERIFY(reader.waitForFinished(60000));
        const QStringList read = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));

        // The desktop shows the title once: no " — Tunewell" after it.
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
            {QStringLiteral("-name"), QStringLiteral("Tunewell - moov-first.m4a"), QStringLiteral("_NET_WM_NAME")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString title = QString::fromUtf8(xprop.readAllStandardOutput());

        tunewell.terminate();
        QVERIFY(tunewell.waitForFinished(10000) || (tunewell.kill(), tunewell.waitForFinished(5000)));
        QCOMPARE(reader.exitCode(), 0);
        for (const QString& line : lines) QVERIFY2(read.contains(line), qPrintable(line + QStringLiteral(" not read")));
        QCOMPARE(title.trimmed(), QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Tunewell - moov-first.m4a\""));
    }
};

QTEST_MAIN(EndToEndTest)
#include "endToEndTest.moc"
