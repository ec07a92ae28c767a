// The window on a real Wayland compositor: sway follows copies made with wl-copy while the window
// has no focus, through the data-control clipboard; weston, which offers no such protocol, gets the
// window's note instead. Run by withWaylandCompositor.sh; tests/app/CMakeLists.txt names the functions
// that run on each compositor.

#include "app/AppController.h"
#include "app/registeredDefaults.h"
#include "appFakes.h"
#include "windowHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

const QString kFollowing = QStringLiteral("Following: clipboard");

// A program's output, once it has finished; the window goes on answering meanwhile, since
// wl-paste may be reading what the window copied.
QString outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 5000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("(%1 failed)").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Moves to an empty workspace, where no window has focus; back with 1.
bool showWorkspace(int number)
{
    return !outputOf(QStringLiteral("swaymsg"), {QStringLiteral("workspace"), QString::number(number)})
                .startsWith(QLatin1Char('('));
}

// wl-copy serving one copy until it is killed or another copy replaces it.
class WlCopy {
public:
    WlCopy(const QString& mimeType, const QByteArray& bytes)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("--type"), mimeType});
        process_.write(bytes);
        process_.closeWriteChannel();
    }
    ~WlCopy()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }
    WlCopy(const WlCopy&) = delete;
    WlCopy& operator=(const WlCopy&) = delete;

private:
    QProcess process_;
};

QString fileUrl(const QString& name) { return QUrl::fromLocalFile(kFixtures + name).toString(QUrl::FullyEncoded); }

}  // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
            qPrintable(QGuiApplication::platformName()));
    }

    void aFileCopiedWhileTheWindowHasNoFocusIsShown_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("copied");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a path as text") << QStringLiteral("text/plain;charset=utf-8")
                                        << (kFixtures + QStringLiteral("moov-first.m4a")).toUtf8()
                                        << QStringLiteral("moov-first.m4a");
        QTest::newRow("a uri list") << QStringLiteral("text/uri-list")
                                    << (fileUrl(QStringLiteral("stereo-16bit.aiff")) + QStringLiteral("\r\n")).toUtf8()
                                    << QStringLiteral("stereo-16bit.aiff");
        QTest::newRow("gnome copied files")
            << QStringLiteral("x-special/gnome-copied-files")
            << (QStringLiteral("copy\n") + fileUrl(QStringLiteral("pcm-16bit-stereo.wav"))).toUtf8()
            << QStringLiteral("pcm-16bit-stereo.wav");
    }

    void aFileCopiedWhileTheWindowHasNoFocusIsShown()
    {
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, copied);
        QFETCH(QString, shown);
        RealApplication app({{settingKeys::syncKind, syncKindCopiedFiles}});
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), kFollowing, 3000);
        // Mapped and focused first, so that leaving its workspace takes the focus away.
        QTRY_VERIFY_WITH_TIMEOUT(app.controller->mainWindow()->isActiveWindow(), 3000);
        QVERIFY(showWorkspace(2));
        QTRY_VERIFY_WITH_TIMEOUT(!app.controller->mainWindow()->isActiveWindow(), 3000);

        const WlCopy copy(mimeType, copied);
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), shown, 5000);
        QVERIFY(!app.controller->mainWindow()->isActiveWindow());
        QVERIFY(showWorkspace(1));
    }

    void whatTheWindowCopiedItselfIsNotFollowed()
    {
        RealApplication app({{settingKeys::syncKind, syncKindCopiedFiles}});
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), kFollowing, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(app.controller->mainWindow()->isActiveWindow(), 3000);
        // A copy needs the serial of an input event, as when the user presses Ctrl+C.
        QCOMPARE(outputOf(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Shift_L")}), QString());
        QTest::qWait(200);
        const QString own = kFixtures + QStringLiteral("moov-first.m4a");
        QApplication::clipboard()->setText(own);
        // The copy reached the compositor: other programs paste it.
        QTRY_COMPARE_WITH_TIMEOUT(outputOf(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}), own, 3000);
        QTest::qWait(3 * AppController::kUpdateIntervalMilliseconds);
        QVERIFY(app.controller->lastPath().isNull());

        // The next copy is another program's, though Qt may learn so after the data-control
        // clipboard does.
        QVERIFY(showWorkspace(2));
        const WlCopy copy(QStringLiteral("text/plain"), (kFixtures + QStringLiteral("stereo-16bit.aiff")).toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 5000);
        QVERIFY(showWorkspace(1));
    }

    // The copy is read off the window's thread, and a newer copy is read without waiting for the
    // copying program that never wrote the older one.
    void aCopyingProgramThatNeverHandsItsCopyOverHoldsNothingUp()
    {
        RealApplication app({{settingKeys::syncKind, syncKindCopiedFiles}});
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), kFollowing, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(app.controller->mainWindow()->isActiveWindow(), 3000);
        QVERIFY(showWorkspace(2));

        QProcess stuck;
        stuck.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stuck.start(QStringLiteral(TUNEWELL_STUCK_COPIER));
        QVERIFY(stuck.waitForReadyRead(5000) && stuck.readLine().startsWith("ready"));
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
        QTest::qWait(1000);
        QVERIFY2(longestGap < 180, qPrintable(QString::number(longestGap)));

        const WlCopy copy(QStringLiteral("text/plain"), (kFixtures + QStringLiteral("stereo-16bit.aiff")).toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(app.shownName(), QStringLiteral("stereo-16bit.aiff"), 1500);
        QVERIFY2(longestGap < 180, qPrintable(QString::number(longestGap)));
        QTRY_VERIFY_WITH_TIMEOUT(stuck.canReadLine(), 3000);
        QCOMPARE(stuck.readLine(), QByteArray("replaced\n"));
        stuck.kill();
        stuck.waitForFinished(3000);
        QVERIFY(showWorkspace(1));
    }

    void withoutDataControlTheStatusLineSaysCopiesNeedFocus()
    {
        RealApplication app({{settingKeys::syncKind, syncKindCopiedFiles}});
        QTRY_COMPARE_WITH_TIMEOUT(app.status(),
            kFollowing + QStringLiteral(" (this desktop shows copied files only while this window has focus)"), 3000);
    }
};

QTEST_MAIN(WaylandTest)
#include "waylandTest.moc"
