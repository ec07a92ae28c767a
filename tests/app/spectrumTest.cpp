// The window's look at the sound: the spectrum drawn as the analysis goes, the lossless check
// and loudness rows in words, the last files kept, and the picture copied and saved.

#include "analysis/soundAnalysisModule.h"
#include "app/registeredDefaults.h"
#include "app/soundTexts.h"
#include "app/spectrumPane.h"
#include "app/spectrumView.h"
#include "app/spectrumWork.h"
#include "appFakes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImageReader>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include <cmath>

namespace {

// A PCM WAV file of a tone over noise, long enough for the analysis to take a while.
QString writeToneFile(const QTemporaryDir& folder, const QString& name, int seconds, double toneHz)
{
    constexpr int kRate = 44100;
    ByteWriter samples;
    uint32_t noise = 12345;
    for (int frame = 0; frame < seconds * kRate; ++frame) {
        noise = noise * 1664525u + 1013904223u;
        const double value = 0.3 * std::sin(2 * M_PI * toneHz * frame / kRate) + 0.05 * (int32_t(noise) / 2147483648.0);
        const auto sample = int16_t(std::lround(value * 32767));
        samples.le16(uint16_t(sample)).le16(uint16_t(sample));
    }
    const Bytes format = ByteWriter().le16(1).le16(2).le32(kRate).le32(kRate * 4).le16(4).le16(16).get();
    const Bytes body =
        concat({ByteWriter().text("WAVE").get(), riffChunk("fmt ", format), riffChunk("data", samples.get())});
    const QString path = folder.filePath(name);
    writeFile(path, concat({ByteWriter().text("RIFF").le32(uint32_t(body.size())).get(), body}));
    return path;
}

struct PaneUnderTest {
    PaneUnderTest()
    {
        view = new SpectrumView(&window);
        progress = new QProgressBar(&window);
        losslessCheck = new ElidedLabel(&window);
        losslessCaption = new QLabel(QStringLiteral("Lossless check:"), &window);
        loudness = new ElidedLabel(&window);
        loudnessCaption = new QLabel(QStringLiteral("Loudness:"), &window);
        status = new QStatusBar(&window);
        pane = std::make_unique<SpectrumPane>(
            SpectrumControls{view, progress, losslessCheck, losslessCaption, loudness, loudnessCaption, status});
        window.show();
    }
    void show(const QString& path) { pane->showFile(fromQString(path), fileStampOf(fromQString(path))); }

    QWidget window;
    SpectrumView* view;
    QProgressBar* progress;
    ElidedLabel* losslessCheck;
    QLabel* losslessCaption;
    ElidedLabel* loudness;
    QLabel* loudnessCaption;
    QStatusBar* status;
    std::unique_ptr<SpectrumPane> pane;
};

Spectrogram flatSpectrogram(int bins, int columns, float db)
{
    Spectrogram spectrogram;
    spectrogram.sampleRate = 44100;
    spectrogram.bins = bins;
    spectrogram.binHz = 22050.0 / bins;
    spectrogram.columnSeconds = 0.5;
    spectrogram.columns = columns;
    spectrogram.db.assign(size_t(bins) * size_t(columns), db);
    return spectrogram;
}

}  // namespace

class SpectrumTest : public QObject {
    Q_OBJECT

private slots:
    // A build without the analysis offers nothing of it.
    void withoutTheAnalysisNothingOfItIsOffered()
    {
        if (soundAnalysisBuiltIn()) QSKIP("built with the analysis");
        ControllerUnderTest app({{settingKeys::showSpectrum, QStringLiteral("1")}});
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("flac-8000-mono-tagged.flac")));
        QVERIFY(!app.controller->spectrum());
        for (const char* name : {"spectrumToggle", "spectrumView", "spectrumProgress", "losslessCheckField",
                 "losslessCheckLabel", "loudnessField", "loudnessLabel"})
            QVERIFY2(!app.controller->mainWindow()->findChild<QWidget*>(QLatin1String(name))->isVisible(), name);
        QVERIFY(!app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("spectrumAction"))->isVisible());
    }

    void levelsSpanMinus120To0Decibels_data()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("level");
        QTest::newRow("full scale") << 0.0f << 255;
        QTest::newRow("louder than full scale") << 6.0f << 255;
        QTest::newRow("half way") << -60.0f << 128;
        QTest::newRow("the floor") << -120.0f << 0;
        QTest::newRow("below the floor") << -200.0f << 0;
        QTest::newRow("silence") << -std::numeric_limits<float>::infinity() << 0;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
    }

    void levelsSpanMinus120To0Decibels()
    {
        QFETCH(float, db);
        const SpectrumChunk chunk = spectrumChunkOf(flatSpectrogram(4, 1, db), 0);
        QCOMPARE(chunk.rows, 4);
        QCOMPARE(chunk.levels.size(), size_t(4));
        QTEST(int(chunk.levels[0]), "level");
    }

    // Bins beyond the rows a picture keeps are merged by their loudest: a lone loud bin at the
    // top stays at the top, and the columns already sent are not sent again.
    void binsAreMergedByTheirLoudestFromTheTopDown()
    {
        Spectrogram spectrogram = flatSpectrogram(2048, 3, -120);
        spectrogram.db[size_t(2) * 2048 + 2047] = 0;  // the third column's highest bin
        spectrogram.db[size_t(2) * 2048 + 0] = -60;   // and its lowest
        const SpectrumChunk chunk = spectrumChunkOf(spectrogram, 2);
        QCOMPARE(chunk.rows, kSpectrumRows);
        QCOMPARE(chunk.columns, 1);
        QCOMPARE(chunk.topHz, 22050.0);
        QCOMPARE(int(chunk.levels[0]), 255);
        QCOMPARE(int(chunk.levels[size_t(kSpectrumRows) - 1]), 128);
        QCOMPARE(int(chunk.levels[1]), 0);
        QCOMPARE(spectrumChunkOf(spectrogram, 3).columns, 0);
    }

    void theVerdictInWords_data()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("words");
        QTest::newRow("genuine") << int(SoundVerdict::lossless) << "Looks genuine";
        QTest::newRow("from a lossy file")
            << int(SoundVerdict::lossySource) << "Probably made from a lossy file: nothing above 16.0 kHz";
        QTest::newRow("upsampled") << int(SoundVerdict::upsampled) << "Upsampled from 44.1 kHz";
        QTest::newRow("padded") << int(SoundVerdict::padded) << "16-bit audio in a 24-bit file";
        QTest::newRow("lossy itself") << int(SoundVerdict::lossy) << "Lossy file: nothing above 16.0 kHz";
    }

    void theVerdictInWords()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QFETCH(int, verdict);
        SoundAnalysis analysis;
        analysis.verdict = SoundVerdict(verdict);
        analysis.cutoffHz = 16020;
        analysis.upsampledFromHz = 44100;
        analysis.effectiveBits = 16;
        analysis.storedBits = 24;
        QTEST(SoundTexts::losslessCheck(analysis), "words");
    }

    void theLoudnessInWords()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        SoundAnalysis analysis;
        QCOMPARE(SoundTexts::loudness(analysis), QStringLiteral("Silence"));
        analysis.loudnessLufs = -9.84;
        analysis.truePeakDbtp = -0.06;
        analysis.dr = 7;
        QCOMPARE(SoundTexts::loudness(analysis), QStringLiteral("−9.8 LUFS, peak −0.1 dBTP, DR 7"));
        analysis.dr.reset();
        analysis.truePeakDbtp = 0.4;
        QCOMPARE(SoundTexts::loudness(analysis), QStringLiteral("−9.8 LUFS, peak 0.4 dBTP"));
    }

    void theSpectrumFillsInAndTheRowsSayWhatItFound()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTemporaryDir folder;
        PaneUnderTest pane;
        pane.pane->setOn(true);
        pane.show(writeToneFile(folder, QStringLiteral("tone.wav"), 20, 1000));
        QVERIFY(pane.pane->isRunning());
        QVERIFY(pane.progress->isVisible());
        QVERIFY(!pane.losslessCheck->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!pane.pane->isRunning(), 20000);
        QVERIFY(!pane.progress->isVisible());
        const SpectrumPicture& picture = pane.view->picture();
        QVERIFY(picture.complete);
        QVERIFY(picture.columns > 100);
        QCOMPARE(picture.image.width(), picture.columns);
        QCOMPARE(picture.topHz, 22050.0);
        // Twenty seconds across.
        QVERIFY2(
            std::abs(picture.columns * picture.columnSeconds - 20) < 0.5, qPrintable(QString::number(picture.columns)));
        QVERIFY(pane.losslessCheck->isVisible());
        QVERIFY(pane.losslessCaption->isVisible());
        QVERIFY(!pane.losslessCheck->fullText().isEmpty());
        QVERIFY2(pane.loudness->fullText().contains(QLatin1String("LUFS")), qPrintable(pane.loudness->fullText()));
        // The screen reader hears the words, after the caption.
        QCOMPARE(pane.loudness->accessibleName(), pane.loudness->fullText());
    }

    // Only the last file counts: one shown before it is done is given up, and its columns never
    // reach the picture of the next.
    void anotherFileCancelsTheOneBeforeAndGoingBackIsInstant()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTemporaryDir folder;
        const QString longFile = writeToneFile(folder, QStringLiteral("long.wav"), 60, 500);
        const QString shortFile = writeToneFile(folder, QStringLiteral("short.wav"), 8, 3000);
        PaneUnderTest pane;
        pane.pane->setOn(true);
        pane.show(longFile);
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->picture().columns > 0, 20000);
        pane.show(shortFile);
        QCOMPARE(pane.view->picture().columns, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.pane->isRunning(), 20000);
        const SpectrumPicture shortPicture = pane.view->picture();
        QVERIFY(std::abs(shortPicture.columns * shortPicture.columnSeconds - 8) < 0.5);
        const QString shortWords = pane.losslessCheck->fullText();

        pane.show(longFile);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.pane->isRunning(), 30000);
        QVERIFY(std::abs(pane.view->picture().columns * pane.view->picture().columnSeconds - 60) < 1);
        // Kept: shown again at once, nothing decoded.
        pane.show(shortFile);
        QVERIFY(!pane.pane->isRunning());
        QCOMPARE(pane.view->picture().columns, shortPicture.columns);
        QCOMPARE(pane.losslessCheck->fullText(), shortWords);
        // The same name with other contents is another file.
        writeToneFile(folder, QStringLiteral("short.wav"), 3, 3000);
        pane.show(shortFile);
        QVERIFY(pane.pane->isRunning());
    }

    void aFileThatDoesNotDecodeSaysWhy()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("noise.flac"));
        writeFile(path, ByteWriter().text("fLaC not really").get());
        PaneUnderTest pane;
        pane.pane->setOn(true);
        pane.show(path);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.pane->isRunning(), 10000);
        QVERIFY2(pane.losslessCheck->fullText().startsWith(QLatin1String("Cannot decode")),
            qPrintable(pane.losslessCheck->fullText()));
        QVERIFY(!pane.loudness->isVisible());
    }

    void offHidesAndStopsEverything()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTemporaryDir folder;
        PaneUnderTest pane;
        pane.pane->setOn(true);
        pane.show(writeToneFile(folder, QStringLiteral("tone.wav"), 30, 1000));
        QVERIFY(pane.pane->isRunning());
        pane.pane->setOn(false);
        QVERIFY(!pane.pane->isRunning());
        QVERIFY(!pane.view->isVisible());
        QVERIFY(!pane.progress->isVisible());
        QVERIFY(!pane.losslessCheck->isVisible());
        QTest::qWait(300);
        QCOMPARE(pane.view->picture().columns, 0);
    }

    void thePictureIsCopiedAndSavedWithItsAxes()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTemporaryDir folder;
        PaneUnderTest pane;
        pane.pane->setOn(true);
        pane.show(writeToneFile(folder, QStringLiteral("tone.wav"), 5, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(!pane.pane->isRunning(), 10000);
        pane.pane->copyImage();
        const QImage copied = QApplication::clipboard()->image();
        QVERIFY(copied.width() >= 1200 && copied.height() >= 600);

        const QString saved = folder.filePath(QStringLiteral("tone.png"));
        pane.pane->saveImageTo(saved);
        QTRY_COMPARE_WITH_TIMEOUT(pane.status->currentMessage(), QStringLiteral("Saved tone.png"), 5000);
        QImageReader reader(saved);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), copied.size());

        pane.pane->saveImageTo(folder.filePath(QStringLiteral("no such folder/tone.png")));
        QTRY_VERIFY_WITH_TIMEOUT(
            pane.status->currentMessage().startsWith(QLatin1String("Cannot save tone.png: ")), 5000);
    }

    // In the window: the toggle, remembered, and the rows of the file shown.
    void theWindowShowsTheSpectrumOfTheFileShownWhileTheToggleIsOn()
    {
        if (!soundAnalysisBuiltIn()) QSKIP("built without the analysis");
        QTemporaryDir folder;
        const QString path = writeToneFile(folder, QStringLiteral("tone.wav"), 4, 1000);
        QVariantMap stored;
        {
            ControllerUnderTest app;
            app.controller->mainWindow()->show();
            auto* toggle = app.controller->mainWindow()->findChild<QCheckBox*>(QStringLiteral("spectrumToggle"));
            auto* view = app.controller->mainWindow()->findChild<SpectrumView*>(QStringLiteral("spectrumView"));
            auto* row = app.controller->mainWindow()->findChild<ElidedLabel*>(QStringLiteral("losslessCheckField"));
            QVERIFY(toggle && view && row);
            QVERIFY(!toggle->isChecked());
            app.controller->updateValuesForNewPath(fromQString(path));
            QVERIFY(!view->isVisible());
            QVERIFY(!app.controller->spectrum()->isRunning());
            toggle->setChecked(true);
            QVERIFY(view->isVisible());
            QVERIFY(app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("spectrumAction"))->isChecked());
            QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 10000);
            QVERIFY(view->picture().complete);
            // Copy All gives them too.
            app.controller->copyAllFields();
            const QString copied = QApplication::clipboard()->text();
            QVERIFY2(copied.contains(QStringLiteral("Lossless check: ") + row->fullText() + QLatin1Char('\n')),
                qPrintable(copied));
            QVERIFY(copied.contains(QLatin1String("\nLoudness: ")));
            stored.insert(settingKeys::showSpectrum, app.defaults->valueForKey(settingKeys::showSpectrum));
        }
        QCOMPARE(stored.value(settingKeys::showSpectrum).toString(), QStringLiteral("1"));
        ControllerUnderTest again(stored);
        again.controller->mainWindow()->show();
        again.controller->updateValuesForNewPath(fromQString(path));
        QVERIFY(again.controller->spectrum()->isRunning());
        // Off from the View menu.
        again.controller->mainWindow()->findChild<QAction*>(QStringLiteral("spectrumAction"))->trigger();
        QVERIFY(!again.controller->mainWindow()->findChild<QCheckBox*>(QStringLiteral("spectrumToggle"))->isChecked());
        QVERIFY(!again.controller->spectrum()->isRunning());
        QCOMPARE(again.defaults->valueForKey(settingKeys::showSpectrum).toString(), QStringLiteral("0"));
    }

    void thePlayheadIsDrawnWhereThePlayerIs()
    {
        SpectrumView view;
        view.resize(400, 150);
        view.start(8, 22050, 1.0, 100);
        std::vector<uint8_t> dark(100 * 8, 0);
        view.addColumns(dark.data(), 100, 8);
        view.finish();
        const QImage before = view.grab().toImage();
        view.setPlayheadMs(50000);
        QCOMPARE(view.playheadMs(), std::optional<int64_t>(50000));
        const QImage after = view.grab().toImage();
        // Half way across the plot (46 pixels of scale at the left, 6 at the right), a line
        // where there was none.
        QList<int> changed;
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, 60) != before.pixel(x, 60)) changed << x;
        QVERIFY2(!changed.isEmpty() && changed.size() <= 3, qPrintable(QString::number(changed.size())));
        QVERIFY2(std::abs(changed.front() - (46 + (400 - 52) / 2)) <= 2, qPrintable(QString::number(changed.front())));
        view.setPlayheadMs(std::nullopt);
        QCOMPARE(view.grab().toImage(), before);
    }
};

QTEST_MAIN(SpectrumTest)
#include "spectrumTest.moc"
