// What a screen reader finds over AT-SPI of the rows of rarer fields and of the windows of a
// file's items, read from outside by the same reader as the end-to-end tests use, while the
// window runs in this process.

#include "analysis/soundAnalysisModule.h"
#include "app/registeredDefaults.h"
#include "appFakes.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

namespace {

const QString kApplicationName = QStringLiteral("tunewellRowsUnderTest");
NMBStringRef text(const char* utf8) { return fromQString(QString::fromUtf8(utf8)); }

}  // namespace

class ScreenReaderRowsTest : public QObject {
    Q_OBJECT

private slots:
    void aScreenReaderReadsTheRowsAndTheItemWindows()
    {
        recordExtras extras;
        extras.codec = amdCodecFlac;
        extras.replayGain.trackGainDb = -6.2;
        extras.replayGain.albumGainDb = -7.0;
        extras.rating = 80;
        extras.playCount = 12;
        extras.bpm = 120;
        extras.label = text("Łódź Records");
        extras.isrc = text("GBAYE0000001");
        extras.chapters = {{0, 61000, text("Opening")}, {61000, std::nullopt, text("Café <b>Song</b>")}};
        extras.tags = {{text("TSRC"), text("GBAYE0000001")}};
        extras.syncedLyrics = {{0, text("First line")}, {12340, text("Second line")}};
        ControllerUnderTest app(
            {{settingKeys::showSpectrum, QStringLiteral("1")}}, nullptr, std::make_unique<ExtrasFileWorker>(&extras));
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        // The analysis rows, once the analysis has found what they say.
        auto* lossless = app.controller->mainWindow()->findChild<ElidedLabel*>(QStringLiteral("losslessCheckField"));
        auto* loudness = app.controller->mainWindow()->findChild<ElidedLabel*>(QStringLiteral("loudnessField"));
        if (soundAnalysisBuiltIn()) QTRY_VERIFY_WITH_TIMEOUT(!loudness->fullText().isEmpty(), 10000);

        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/app/readAccessibleTree.py"), kApplicationName,
                QStringLiteral("Chapters"), QStringLiteral("All tags"), QStringLiteral("Lyrics")});
        // The window answers the reader from this event loop: never a blocking wait.
        QTRY_VERIFY_WITH_TIMEOUT(reader.state() == QProcess::NotRunning, 90000);
        QCOMPARE(reader.exitCode(), 0);
        const QStringList read = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QStringList kLines{
            "label\tFLAC\t\tCodec:",
            "label\t−6.2 dB track, −7.0 dB album\t\tReplayGain:",
            "label\t4 of 5\t\tRating:",
            "label\t12\t\tPlay count:",
            "label\t120\t\tBPM:",
            "label\tŁódź Records\t\tLabel:",
            "label\tGBAYE0000001\t\tISRC:",
            "dialog\tChapters\t",
            "table\tChapters\t",
            "table cell\t1:01.000\t",
            "table cell\tCafé <b>Song</b>\t",
            "dialog\tAll Tags\t",
            "text\tFilter\t",
            "table cell\tTSRC\t",
            "table\tSynced lyrics\t",
            "table cell\t0:12.340\t",
            "table cell\tSecond line\t",
        };
        QStringList lines = kLines;
        if (soundAnalysisBuiltIn())
            lines << QStringLiteral("label\t%1\t\tLossless check:").arg(lossless->fullText())
                  << QStringLiteral("label\t%1\t\tLoudness:").arg(loudness->fullText());
        QStringList missing;
        for (const QString& line : lines)
            if (!read.contains(line)) missing << line;
        if (!missing.isEmpty())
            for (const QString& line : read) qInfo("read: %s", qPrintable(line));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    // Before the application: Qt decides at its start whether to speak to the accessibility bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationName);
    ScreenReaderRowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screenReaderRowsTest.moc"
