// The window's controller on the offscreen platform: what each field shows for a file, and which
// file the window takes from its sources and requests.

#include "app/appWiring.h"
#include "app/elidedLabel.h"
#include "app/platform/applicationService.h"
#include "app/platform/pathTexts.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "app/windowPlacement.h"
#include "appFakes.h"
#include "display/fileDisplay.h"
#include "foundation/platformCalls.h"
#include "support/byteBuilders.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include <unistd.h>

namespace {

NMBStringRef fixture(const char* name) { return fromQString(kFixtures + QLatin1String(name)); }

const char* const kClearedFields[] = {"durationField", "bitRateField", "titleField", "artistField", "albumField",
    "yearField", "composerField", "encoderField", "genreField", "commentField", "trackField", "channelsField",
    "coverArtDetailsField", "tagField"};

QString fieldText(const AppController& controller, const char* name)
{
    const auto* field = controller.mainWindow()->findChild<ElidedLabel*>(QLatin1String(name));
    if (!field) return QStringLiteral("<no field %1>").arg(QLatin1String(name));
    return field->fullText();
}

template <class Widget> Widget* control(const AppController& controller, const char* name)
{
    auto* widget = controller.mainWindow()->findChild<Widget*>(QLatin1String(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
}

QString lyricsText(const AppController& controller)
{
    return controller.lyricsWindow()->findChild<QPlainTextEdit*>(QStringLiteral("lyricsText"))->toPlainText();
}

bool showsCover(const AppController& controller)
{
    return control<QLabel>(controller, "fileIconField")->property("showsCover").toBool();
}

void expectEmptiedFields(const AppController& controller)
{
    for (const char* name : kClearedFields) QCOMPARE(fieldText(controller, name), QString());
    QCOMPARE(lyricsText(controller), QStringLiteral(" "));
    QVERIFY(!control<QPushButton>(controller, "lyricsButton")->isEnabled());
    QVERIFY(!showsCover(controller));
}

}  // namespace

class FileDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void fixturesShowTheirTags_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("lyrics");
        QTest::addColumn<bool>("twitter");
        QTest::newRow("mp3 with a cover") << "apic-jpeg-front-cover.mp3"
                                          << "10.5 KB"
                                          << "Café Noir"
                                          << "3 of 12"
                                          << "64 x 48, 392 bytes" << false << true;
        QTest::newRow("m4a") << "moov-first.m4a"
                             << "19.6 KB"
                             << "Café Noir"
                             << "3 of 12"
                             << "64 x 48, 392 bytes" << true << true;
        QTest::newRow("wav") << "pcm-16bit-stereo.wav"
                             << "172.3 KB"
                             << ""
                             << ""
                             << "" << false << false;
        QTest::newRow("aiff") << "stereo-16bit.aiff"
                              << "86.2 KB"
                              << ""
                              << ""
                              << "" << false << false;
    }

    void fixturesShowTheirTags()
    {
        QFETCH(QString, file);
        ControllerUnderTest app;
        AppController& controller = *app.controller;
        const NMBStringRef path = fromQString(kFixtures + file);
        controller.updateValuesForNewPath(path);
        QVERIFY(controller.currentItemType() != amdFileTypeNone);

        QCOMPARE(fieldText(controller, "fileNameField"), file);
        QCOMPARE(control<ElidedLabel>(controller, "fileNameField")->toolTipText(), toQString(path));
        QCOMPARE(controller.mainWindow()->windowTitle(), QStringLiteral("Tunewell - ") + file);
        QTEST(fieldText(controller, "fileSizeField"), "size");
        QTEST(fieldText(controller, "titleField"), "title");
        QTEST(fieldText(controller, "trackField"), "track");
        QTEST(fieldText(controller, "coverArtDetailsField"), "cover");
        QFETCH(QString, cover);
        QCOMPARE(showsCover(controller), !cover.isEmpty());
        QTEST(control<QPushButton>(controller, "lyricsButton")->isEnabled(), "lyrics");
        QTEST(control<QPushButton>(controller, "twitterButton")->isEnabled(), "twitter");

        // Every field says what the command line says for the same file.
        audioRecord record;
        const bool read = amdGetAudioMetaDataForFile(path, &record) == 0;
        const FileDisplayTexts texts =
            fileDisplayTexts(path, QFileInfo(toQString(path)).size(), amdAudioFileType(path), read, record);
        const std::pair<const char*, const NMBStringRef*> fields[] = {{"durationField", &texts.duration},
            {"bitRateField", &texts.bitrateEtc}, {"channelsField", &texts.channels}, {"tagField", &texts.tagVersion},
            {"artistField", &texts.artist}, {"albumField", &texts.album}, {"yearField", &texts.year},
            {"composerField", &texts.composer}, {"encoderField", &texts.encoderApp}, {"genreField", &texts.genre},
            {"commentField", &texts.comment}};
        for (const auto& [name, text] : fields) QCOMPARE(fieldText(controller, name), toQString(*text));
        QCOMPARE(lyricsText(controller), toQString(texts.lyricsText));
        amdReleaseAudioMetaData(&record);
    }

    void theCoverIsScaledWithItsAspectKept()
    {
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("apic-jpeg-front-cover.mp3"));
        const QPixmap pixmap = control<QLabel>(*app.controller, "fileIconField")->pixmap();
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(200, 150));
    }

    void aFolderShowsItsNameAndNothingElse_data()
    {
        QTest::addColumn<bool>("trailingSlash");
        QTest::newRow("without a slash") << false;
        QTest::newRow("with a trailing slash") << true;
    }

    void aFolderShowsItsNameAndNothingElse()
    {
        QFETCH(bool, trailingSlash);
        QTemporaryDir folder;
        const QString albumPath = folder.filePath(QStringLiteral("Album.mp3"));
        QVERIFY(QDir().mkdir(albumPath));
        ControllerUnderTest app;
        AppController& controller = *app.controller;
        // A file first, so that the folder must clear what it showed.
        controller.updateValuesForNewPath(fixture("moov-first.m4a"));
        const NMBStringRef path = fromQString(albumPath + (trailingSlash ? QStringLiteral("/") : QString()));

        controller.updateValuesForNewPath(path);  // named like an MP3, so the read is tried
        QVERIFY(controller.currentItemType() != amdFileTypeNone);
        QCOMPARE(fieldText(controller, "fileNameField"), QStringLiteral("Album.mp3"));
        QCOMPARE(controller.mainWindow()->windowTitle(), QStringLiteral("Tunewell - Album.mp3"));
        QCOMPARE(fieldText(controller, "fileSizeField"), QStringLiteral("n.a."));
        expectEmptiedFields(controller);
        QCOMPARE(app.icons->lastPath, path);
        QCOMPARE(control<QToolButton>(controller, "renamePopup")->menu()->actions().size(), 0);
    }

    void aFolderWithoutAnAudioNameIsNotAccepted()
    {
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(folder.path() + QStringLiteral("/")));
        QCOMPARE(app.controller->currentItemType(), amdFileTypeNone);
        QCOMPARE(fieldText(*app.controller, "fileNameField"), QFileInfo(folder.path()).fileName());
        QCOMPARE(fieldText(*app.controller, "fileSizeField"), QStringLiteral("n.a."));
        expectEmptiedFields(*app.controller);
    }

    void pathsNamingNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("named like an MP3: the read fails") << "missing.mp3" << true;
        QTest::newRow("of no audio type") << "missing.txt" << false;
        QTest::newRow("text that is no path at all") << "Not a path, just words" << false;
    }

    void pathsNamingNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("apic-jpeg-front-cover.mp3"));
        app.controller->updateValuesForNewPath(fromQString(QStringLiteral("/nonexistent/") + name));
        QCOMPARE(app.controller->currentItemType() != amdFileTypeNone, accepted);
        QCOMPARE(fieldText(*app.controller, "fileNameField"), name);
        QCOMPARE(fieldText(*app.controller, "fileSizeField"), QStringLiteral("n.a."));
        expectEmptiedFields(*app.controller);
        QVERIFY(!control<QPushButton>(*app.controller, "twitterButton")->isEnabled());
    }

    void aSymbolicLinkShowsItsTargetsSize()
    {
        QTemporaryDir folder;
        const QString link = folder.filePath(QStringLiteral("link.m4a"));
        QVERIFY(QFile::link(kFixtures + QStringLiteral("moov-first.m4a"), link));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(link));
        QVERIFY(app.controller->currentItemType() != amdFileTypeNone);
        QCOMPARE(fieldText(*app.controller, "fileNameField"), QStringLiteral("link.m4a"));
        QCOMPARE(fieldText(*app.controller, "fileSizeField"), QStringLiteral("19.6 KB"));
        QCOMPARE(fieldText(*app.controller, "titleField"), QStringLiteral("Café Noir"));
    }

    void aFileWhoseReadFailsShowsItsSizeAndEmptyFields()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("cut.m4a"));
        // An 'ftyp' atom that claims more than the file holds.
        writeFile(path, ByteWriter().be32(4096).text("ftypM4A ").fill(8));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("moov-first.m4a"));
        app.controller->updateValuesForNewPath(fromQString(path));
        QVERIFY(app.controller->currentItemType() != amdFileTypeNone);
        QCOMPARE(fieldText(*app.controller, "fileSizeField"), QStringLiteral("0.0 KB"));
        expectEmptiedFields(*app.controller);
    }

    void pictureBytesThatDoNotDecodeCountAsNoPicture()
    {
        // A PNG whose header names 32 x 32 pixels, but whose image data is junk.
        const Bytes png = ByteWriter()
                              .bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})
                              .be32(13)
                              .text("IHDR")
                              .be32(32)
                              .be32(32)
                              .bytes({8, 3, 0, 0, 0})
                              .be32(0)
                              .be32(160)
                              .text("IDAT")
                              .fill(160, 0x5A)
                              .be32(0);
        const Bytes apic = ByteWriter().u8(0).text("image/png").u8(0).u8(3).u8(0).bytes(png);
        const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Broken Cover")), id3Frame(3, "APIC", apic)});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("broken-cover.mp3"));
        writeFile(path, concat({tag, fixtureBytes("cbr-128k-44100-stereo.mp3")}));

        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        QVERIFY(app.controller->currentItemType() != amdFileTypeNone);
        QCOMPARE(fieldText(*app.controller, "titleField"), QStringLiteral("Broken Cover"));
        QVERIFY(app.controller->currentItem().cover.bytes.has_value());
        QCOMPARE(fieldText(*app.controller, "coverArtDetailsField"), QString());
        QVERIFY(!showsCover(*app.controller));
        QCOMPARE(app.icons->lastPath, fromQString(path));
    }

    void theSamePathIsReadAgainOnlyWhenTheFileChanged()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.m4a"));
        writeFile(path, fixtureBytes("moov-first.m4a"));
        ControllerUnderTest app;
        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        app.controller->updateValuesForNewPath(fromQString(path));
        QVERIFY(app.controller->currentItemType() != amdFileTypeNone);
        app.controller->updateValuesForNewPath(fromQString(path));
        QCOMPARE(written.count(), 1);
        // A tag editor saved it: handed over again, it is read as it is now.
        writeFile(path, fixtureBytes("pcm-16bit-stereo.wav"));
        app.controller->updateValuesForNewPath(fromQString(path));
        QVERIFY(app.controller->currentItemType() != amdFileTypeNone);
        QCOMPARE(written.count(), 2);
        QCOMPARE(fieldText(*app.controller, "titleField"), QString());
        QCOMPARE(fieldText(*app.controller, "fileSizeField"), QStringLiteral("172.3 KB"));
    }

    void theLyricsWindowFollowsEveryFile()
    {
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("moov-first.m4a"));
        QCOMPARE(lyricsText(*app.controller), QStringLiteral("La la la\nCafé noir, sans sucre"));
        QVERIFY(control<QPushButton>(*app.controller, "lyricsButton")->isEnabled());
        app.controller->updateValuesForNewPath(fixture("apic-jpeg-front-cover.mp3"));
        QCOMPARE(lyricsText(*app.controller), QStringLiteral(" "));
        QVERIFY(!control<QPushButton>(*app.controller, "lyricsButton")->isEnabled());
    }

    void theMenusAreBuiltFromTheRecord()
    {
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("moov-first.m4a"));
        QCOMPARE(control<QToolButton>(*app.controller, "renamePopup")->menu()->actions().size(), 4);
        QCOMPARE(control<QToolButton>(*app.controller, "findInNimbaraPopup")->menu()->actions().size(), 6);
        app.controller->updateValuesForNewPath(fixture("pcm-16bit-stereo.wav"));
        QCOMPARE(control<QToolButton>(*app.controller, "renamePopup")->menu()->actions().size(), 0);
        QCOMPARE(control<QToolButton>(*app.controller, "findInNimbaraPopup")->menu()->actions().size(), 0);
    }

    // The type is the one the reader found, as tunewell-info names it: the rename keeps or
    // mends the suffix by the codec, not by the name.
    void anOggFileIsTakenForItsCodec()
    {
        QTemporaryDir folder;
        const QString opus = folder.filePath(QStringLiteral("opus.ogg"));
        const QString vorbis = folder.filePath(QStringLiteral("vorbis.opus"));
        writeFile(opus, fixtureBytes("opus-8000-mono.opus"));
        writeFile(vorbis, fixtureBytes("vorbis-8000-mono.ogg"));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(opus));
        QCOMPARE(app.controller->currentItemType(), amdFileTypeOpus);
        app.controller->updateValuesForNewPath(fromQString(vorbis));
        QCOMPARE(app.controller->currentItemType(), amdFileTypeOggVorbis);
        const QMenu* renames = control<QToolButton>(*app.controller, "renamePopup")->menu();
        QVERIFY(!renames->actions().isEmpty());
        QVERIFY2(renames->actions().first()->text().endsWith(QStringLiteral("Caf\u00E9 Noir.ogg")),
            qPrintable(renames->actions().first()->text()));
    }

    void everyValueFieldHasAnAccessibleName()
    {
        ControllerUnderTest app;
        for (const ElidedLabel* field : app.controller->mainWindow()->findChildren<ElidedLabel*>()) {
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
            QVERIFY2(field->focusPolicy() & Qt::TabFocus, qPrintable(field->objectName()));
        }
        // Every control is named as a person reads it: no mnemonic marks, no markup.
        const std::pair<const char*, const char*> controls[] = {{"syncMenu", "Source to follow"},
            {"renamePopup", "Rename"}, {"findInNimbaraPopup", "Find in Nimbara"}, {"editTagsPopup", "Edit tags"},
            {"lyricsButton", "Lyrics"}, {"twitterButton", "Share"}, {"helpButton", "Help"},
            {"fileIconField", "Cover or file icon"}};
        for (const auto& [name, accessibleName] : controls)
            QCOMPARE(control<QWidget>(*app.controller, name)->accessibleName(), QLatin1String(accessibleName));
    }

    void aLongTitleIsElidedWithTheWholeTextAsTooltip()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("long.mp3"));
        const QString title = QStringLiteral("A title far too long for any window ").repeated(6);
        writeFile(path,
            concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, title.toStdString()))}),
                fixtureBytes("cbr-128k-44100-stereo.mp3")}));
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(path));
        const auto* field = control<ElidedLabel>(*app.controller, "titleField");
        QCOMPARE(field->fullText(), title);
        QVERIFY(field->text().size() < title.size());
        QVERIFY(field->text().contains(QChar(0x2026)));
        QCOMPARE(field->toolTipText(), title);
        QVERIFY(app.controller->mainWindow()->width() < 1000);
    }
};

class SyncTest : public QObject {
    Q_OBJECT

private slots:
    void startsFollowingTheCopiedFiles()
    {
        ControllerUnderTest app;
        QCOMPARE(app.controller->syncType(), 5);
        QCOMPARE(control<QComboBox>(*app.controller, "syncMenu")->currentIndex(), 0);
        QVERIFY(control<QCheckBox>(*app.controller, "syncCheckbox")->isChecked());
        const auto* timer = app.controller->findChild<QTimer*>(QStringLiteral("tickTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 200);
        QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("Following: clipboard"));
        QVERIFY(app.controller->lastPath().isNull());

        // The menu: copied files, a separator, then the two player kinds, each with its number.
        const auto* menu = control<QComboBox>(*app.controller, "syncMenu");
        QCOMPARE(menu->count(), 4);
        QCOMPARE(menu->itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
        const std::tuple<int, const char*, int> items[] = {
            {0, "Copied files", 5}, {2, "Player: current track", 7}, {3, "Player: selected track", 6}};
        for (const auto& [index, title, kind] : items) {
            QCOMPARE(menu->itemText(index), QLatin1String(title));
            QCOMPARE(menu->itemData(index).toInt(), kind);
        }
        QVERIFY(menu->itemData(3, Qt::ToolTipRole).toString().contains(QLatin1String("do not share their selection")));
    }

    void theStoredKindIsRestored_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("menuIndex");
        QTest::newRow("copied files") << 5 << 5 << 0;
        QTest::newRow("player selection") << 6 << 6 << 3;
        QTest::newRow("current track") << 7 << 7 << 2;
        QTest::newRow("an invalid kind shows as copied files") << 9 << 5 << 0;
    }

    void theStoredKindIsRestored()
    {
        QFETCH(int, stored);
        ControllerUnderTest app({{settingKeys::syncKind, stored}});
        QTEST(app.controller->syncType(), "kind");
        QTEST(control<QComboBox>(*app.controller, "syncMenu")->currentIndex(), "menuIndex");
        QCOMPARE(app.defaults->valueForKey(settingKeys::syncKind).toInt(), stored);
    }

    void theCheckBoxStateIsRestoredAndStored()
    {
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("0")}});
        auto* checkbox = control<QCheckBox>(*app.controller, "syncCheckbox");
        QVERIFY(!checkbox->isChecked());
        QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("Not following"));
        checkbox->click();
        QCOMPARE(app.defaults->stringForKey(settingKeys::finderSync), QStringLiteral("1"));
    }

    void withTheCheckBoxOffTicksChangeNothing()
    {
        ControllerUnderTest app;
        control<QCheckBox>(*app.controller, "syncCheckbox")->setChecked(false);
        app.copiedFiles->copy(PathList{fixture("moov-first.m4a")});
        app.controller->updateSelection();
        QVERIFY(app.controller->lastPath().isNull());
    }

    void onlyExactlyOneItemIsShown()
    {
        ControllerUnderTest app;
        app.copiedFiles->copy(PathList{fixture("moov-first.m4a"), fixture("stereo-16bit.aiff")});
        app.controller->updateSelection();
        QVERIFY(app.controller->lastPath().isNull());
        app.copiedFiles->copy(std::nullopt);
        app.controller->updateSelection();
        QVERIFY(app.controller->lastPath().isNull());
        app.copiedFiles->copy(PathList{fixture("stereo-16bit.aiff")});
        app.controller->updateSelection();
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
    }

    void aTickShowsTheCopiedFileAndNeverRereadsIt()
    {
        ControllerUnderTest app;
        app.copiedFiles->copy(PathList{fixture("moov-first.m4a")});
        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        QVERIFY(written.wait(2000));
        QCOMPARE(fieldText(*app.controller, "fileNameField"), QStringLiteral("moov-first.m4a"));
        // The same answer on later ticks reads nothing.
        QVERIFY(!written.wait(450));
        QCOMPARE(written.count(), 1);
    }

    void copiedFoldersLeaveTheShownFileAndSayWhy_data()
    {
        QTest::addColumn<QStringList>("copied");  // names in a scratch folder; "Album" and "Live" are folders
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QStringList{"Album"} << "Album is a folder: copy one file to show it";
        QTest::newRow("a folder named like a song")
            << QStringList{"Live.mp3"} << "Live.mp3 is a folder: copy one file to show it";
        QTest::newRow("two folders") << QStringList{"Album", "Live.mp3"} << "2 items copied: copy one file to show it";
        QTest::newRow("a folder and a file")
            << QStringList{"Album", "song.m4a"} << "2 items copied: copy one file to show it";
    }

    void copiedFoldersLeaveTheShownFileAndSayWhy()
    {
        QFETCH(QStringList, copied);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("Album")));
        QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("Live.mp3")));
        QVERIFY(QFile::copy(toQString(fixture("moov-first.m4a")), scratch.filePath(QStringLiteral("song.m4a"))));
        ControllerUnderTest app;
        app.copiedFiles->copy(PathList{fixture("stereo-16bit.aiff")});
        app.controller->updateSelection();
        PathList paths;
        for (const QString& name : copied) paths.push_back(fromQString(scratch.filePath(name)));
        app.copiedFiles->copy(paths);
        app.controller->updateSelection();
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
        QCOMPARE(fieldText(*app.controller, "fileNameField"), QStringLiteral("stereo-16bit.aiff"));
        QTEST(control<QLabel>(*app.controller, "statusLine")->text(), "reason");
    }

    void theSyncMenuStoresTheKindAndTicksAtOnce_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        QTest::newRow("current track") << 2 << 7;
        QTest::newRow("player selection") << 3 << 6;
    }

    void theSyncMenuStoresTheKindAndTicksAtOnce()
    {
        QFETCH(int, index);
        ControllerUnderTest app;
        app.player->play(fixture("moov-first.m4a"));
        auto* menu = control<QComboBox>(*app.controller, "syncMenu");
        menu->setCurrentIndex(index);
        emit menu->activated(index);
        QTEST(app.controller->syncType(), "kind");
        QTEST(app.defaults->valueForKey(settingKeys::syncKind).toInt(), "kind");
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
        QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("Following: Fake (player)"));

        // Back to the copied files, which answer at once too.
        app.copiedFiles->copy(PathList{fixture("stereo-16bit.aiff")});
        menu->setCurrentIndex(0);
        emit menu->activated(0);
        QCOMPARE(app.defaults->valueForKey(settingKeys::syncKind).toInt(), 5);
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
    }

    void thePlayerIsNotAskedWhenNoneRuns()
    {
        ControllerUnderTest app({{settingKeys::syncKind, 7}});
        app.player->running = false;
        app.player->play(fixture("moov-first.m4a"));
        app.controller->updateSelection();
        QCOMPARE(app.player->questions, 0);
        QVERIFY(app.controller->lastPath().isNull());
    }

    void aPlayerWithoutAnAnswerChangesNothing()
    {
        ControllerUnderTest app({{settingKeys::syncKind, 7}});
        app.controller->updateValuesForNewPath(fixture("stereo-16bit.aiff"));
        // No answer yet, then a track that is no file, then one without a URL.
        app.controller->updateSelection();
        app.player->play(QStringLiteral("cdda://1"));
        app.controller->updateSelection();
        app.player->play(QString());
        app.controller->updateSelection();
        app.controller->updateSelection();
        QCOMPARE(app.player->questions, 4);
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
    }

    void openRequestsShowTheFile()
    {
        ControllerUnderTest app;
        app.controller->applicationOpenFile(fixture("moov-first.m4a"));
        QVERIFY(app.controller->currentItemType() != amdFileTypeNone);
        QVERIFY(app.controller->mainWindow()->isVisible());
        app.controller->mainWindow()->hide();
        // The file already shown: the window comes back, and the file is not read again.
        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        app.controller->applicationOpenFile(fixture("moov-first.m4a"));
        QVERIFY(app.controller->mainWindow()->isVisible());
        QCOMPARE(written.count(), 0);
    }

    void aBurstOfOpenCallsCostsOneOpen()
    {
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("0")}});
        ApplicationService service;
        connectApplicationService(service, *app.controller);
        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        const int questionsBefore = app.player->questions;
        for (int i = 0; i < 20000; ++i)
            emit service.openRequested({QStringLiteral("file:///home/me/Music/%1.mp3").arg(i)});
        emit service.openRequested({QUrl::fromLocalFile(kFixtures + QStringLiteral("moov-first.m4a")).toString()});
        // Only the last request counts: one read, one look at the sources.
        QTRY_COMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
        QCOMPARE(written.count(), 1);
        QVERIFY2(app.player->questions - questionsBefore <= 1, qPrintable(QString::number(app.player->questions)));
    }

    void textIsTakenAsAPathOrAFileUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");  // "" when refused
        const QString m4a = kFixtures + QStringLiteral("moov-first.m4a");
        QTest::newRow("an absolute path") << m4a << m4a;
        QTest::newRow("a path and a line break") << m4a + QStringLiteral("\n") << m4a;
        QTest::newRow("a file url") << QUrl::fromLocalFile(m4a).toString(QUrl::FullyEncoded) << m4a;
        QTest::newRow("two paths: the first") << m4a + QStringLiteral("\n/elsewhere/b.mp3") << m4a;
        QTest::newRow("a title") << QStringLiteral("Café Noir") << QString();
        QTest::newRow("a relative path") << QStringLiteral("music/a.mp3") << QString();
        QTest::newRow("a web address") << QStringLiteral("https://example.org/a.mp3") << QString();
        QTest::newRow("a path after a blank") << QStringLiteral(" ") + m4a << QString();
    }

    void textIsTakenAsAPathOrAFileUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("stereo-16bit.aiff"));
        app.controller->mainWindow()->hide();
        app.controller->openFileFromText(text);
        QVERIFY(app.controller->mainWindow()->isVisible());
        if (shown.isEmpty()) {
            QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
            QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(),
                QStringLiteral("Not a file: \"%1\"").arg(shortQuote(text)));
        } else {
            QCOMPARE(toQString(app.controller->lastPath()), shown);
            QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("Following: clipboard"));
        }
    }

    void anOpenRequestShowsItsFirstFile_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("shown");  // "" when refused
        const QString m4a = QUrl::fromLocalFile(kFixtures + QStringLiteral("moov-first.m4a")).toString();
        const QString aiff = QUrl::fromLocalFile(kFixtures + QStringLiteral("stereo-16bit.aiff")).toString();
        QTest::newRow("one file") << QStringList{m4a} << "moov-first.m4a";
        QTest::newRow("two files: the first") << QStringList{aiff, m4a} << "stereo-16bit.aiff";
        QTest::newRow("a web address before a file")
            << QStringList{QStringLiteral("https://example.org/a.mp3"), m4a} << "moov-first.m4a";
        QTest::newRow("only a web address") << QStringList{QStringLiteral("https://example.org/a.mp3")} << "";
    }

    void anOpenRequestShowsItsFirstFile()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, shown);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("pcm-16bit-stereo.wav"));
        app.controller->openFileUrls(urls);
        QVERIFY(app.controller->mainWindow()->isVisible());
        if (shown.isEmpty()) {
            QCOMPARE(fieldText(*app.controller, "fileNameField"), QStringLiteral("pcm-16bit-stereo.wav"));
            QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(),
                QStringLiteral("Not a file: \"%1\"").arg(urls.front()));
        } else {
            QCOMPARE(fieldText(*app.controller, "fileNameField"), shown);
        }
    }

    void aPasteboardWithoutTextOnlyBringsTheWindowBack()
    {
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("moov-first.m4a"));
        QMimeData noText;
        noText.setData(QStringLiteral("application/octet-stream"), QByteArray("x"));
        app.controller->mainWindow()->hide();
        app.controller->openFileFromPasteboard(noText);
        QVERIFY(app.controller->mainWindow()->isVisible());
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
    }

    void filesAndTextDroppedOnTheWindowAreShown()
    {
        ControllerUnderTest app;
        QMainWindow* window = app.controller->mainWindow();
        window->show();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(kFixtures + QStringLiteral("stereo-16bit.aiff"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        app.controller->openDroppedData(files);
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));

        QMimeData text;
        text.setText(kFixtures + QStringLiteral("moov-first.m4a"));
        app.controller->openDroppedData(text);
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));

        // A value dragged out of a field is refused, with the reason.
        QMimeData value;
        value.setText(QStringLiteral("Café Noir"));
        app.controller->openDroppedData(value);
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
        QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("Not a file: \"Café Noir\""));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/a.mp3"))});
        app.controller->openDroppedData(web);
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
        QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(),
            QStringLiteral("Not a file: \"https://example.org/a.mp3\""));
    }

    void refusalsAreSaidAlikeFromEveryDoor_data()
    {
        QTest::addColumn<int>("door");  // 0 open-text, 1 Open, 2 a dropped URL, 3 dropped text, 4 the clipboard
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("reason");
        const QString web = QStringLiteral("https://example.org/a.mp3");
        const QString notAFile = QStringLiteral("Not a file: \"https://example.org/a.mp3\"");
        // Past the 16 MB that X11 takes in one request.
        const QString huge = QStringLiteral("file:///") + QString(16 * 1024 * 1024 + 1, QLatin1Char('a'));
        const QString tooLong = QStringLiteral("Refused: a path longer than 4096 bytes, the longest there can be");
        const char* doors[] = {"open-text", "Open", "dropped url", "dropped text", "clipboard"};
        for (int door = 0; door < 5; ++door) {
            QTest::addRow("%s: a web address", doors[door]) << door << web << notAFile;
            QTest::addRow("%s: 16 MB of path", doors[door]) << door << huge << tooLong;
        }
    }

    // The file shown stays, and the status line says why, whichever way the text came in.
    void refusalsAreSaidAlikeFromEveryDoor()
    {
        QFETCH(int, door);
        QFETCH(QString, given);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fixture("stereo-16bit.aiff"));
        QMimeData data;
        switch (door) {
        case 0: app.controller->openFileFromText(given); break;
        case 1: app.controller->openFileUrls({given}); break;
        case 2:
            data.setData(QStringLiteral("text/uri-list"), given.toUtf8() + "\r\n");
            app.controller->openDroppedData(data);
            break;
        case 3:
            data.setText(given);
            app.controller->openDroppedData(data);
            break;
        case 4: {
            QGuiApplication::clipboard()->setText(given);
            ClipboardCopiedFilesSource clipboard(QGuiApplication::clipboard());
            app.copiedFiles->copy(clipboard.copiedPaths(), clipboard.refusal());
            app.controller->updateSelection();
            break;
        }
        }
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
        QCOMPARE(fieldText(*app.controller, "fileNameField"), QStringLiteral("stereo-16bit.aiff"));
        QTEST(control<QLabel>(*app.controller, "statusLine")->text(), "reason");
    }
};

// Which file wins when a person opens one while a source keeps naming another.
class FollowingTest : public QObject {
    Q_OBJECT

    enum class Route { openFile, openDialog, openUrls, text, droppedUrl, droppedPath };

    static void open(AppController& controller, Route route, const QString& path)
    {
        QMimeData dropped;
        switch (route) {
        case Route::openFile: controller.applicationOpenFile(fromQString(path)); break;
        case Route::openDialog: {
            controller.chooseFileToOpen();
            auto* dialog = controller.mainWindow()->findChild<QFileDialog*>(QStringLiteral("openDialog"));
            QVERIFY(dialog);
            emit dialog->fileSelected(path);
            dialog->close();
            break;
        }
        case Route::openUrls: controller.openFileUrls({QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}); break;
        case Route::text: controller.openFileFromText(path); break;
        case Route::droppedUrl:
            dropped.setUrls({QUrl::fromLocalFile(path)});
            controller.openDroppedData(dropped);
            break;
        case Route::droppedPath:
            dropped.setText(path);
            controller.openDroppedData(dropped);
            break;
        }
    }

    static void ticks(AppController& controller, int count = 3)
    {
        for (int tick = 0; tick < count; ++tick) controller.updateSelection();
    }

private slots:
    void whatYouOpenStays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Route>("route");
        const std::pair<const char*, Route> routes[] = {{"opened", Route::openFile}, {"File > Open", Route::openDialog},
            {"Open over D-Bus", Route::openUrls}, {"--text", Route::text}, {"a dropped file", Route::droppedUrl},
            {"a dropped path", Route::droppedPath}};
        for (const auto& [name, route] : routes) {
            QTest::addRow("%s, following the clipboard", name) << 5 << route;
            QTest::addRow("%s, following the player", name) << 7 << route;
        }
    }

    void whatYouOpenStays()
    {
        QFETCH(int, kind);
        QFETCH(Route, route);
        ControllerUnderTest app({{settingKeys::syncKind, kind}});
        const auto sourceNames = [&](const char* name) {
            if (kind == 5)
                app.copiedFiles->copy(PathList{fixture(name)});
            else
                app.player->play(fixture(name));
        };
        sourceNames("moov-first.m4a");
        ticks(*app.controller);
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));

        open(*app.controller, route, kFixtures + QStringLiteral("stereo-16bit.aiff"));
        ticks(*app.controller);
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));

        // A new copy or a new track is shown at once, even of the file shown before.
        sourceNames("moov-first.m4a");
        app.controller->updateSelection();
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
    }

    void aFileGivenAtStartStaysWhileThePlayerAnswersItsFirstTime()
    {
        ControllerUnderTest app({{settingKeys::syncKind, 7}});
        app.player->isSettled = false;
        app.controller->applicationOpenFile(fixture("stereo-16bit.aiff"));
        app.player->play(fixture("moov-first.m4a"));
        ticks(*app.controller);
        app.player->isSettled = true;
        ticks(*app.controller);
        QCOMPARE(app.controller->lastPath(), fixture("stereo-16bit.aiff"));
        app.player->play(fixture("pcm-16bit-stereo.wav"));
        app.controller->updateSelection();
        QCOMPARE(app.controller->lastPath(), fixture("pcm-16bit-stereo.wav"));
    }

    void choosingTheSourceOrSwitchingFollowingOnShowsItsFile()
    {
        ControllerUnderTest app;
        app.player->play(fixture("moov-first.m4a"));
        app.copiedFiles->copy(PathList{fixture("pcm-16bit-stereo.wav")});
        app.controller->applicationOpenFile(fixture("stereo-16bit.aiff"));
        app.controller->followPlayerTrack();
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));

        app.controller->followCopiedFiles();
        QCOMPARE(app.controller->lastPath(), fixture("pcm-16bit-stereo.wav"));

        auto* checkbox = control<QCheckBox>(*app.controller, "syncCheckbox");
        checkbox->click();
        app.controller->applicationOpenFile(fixture("stereo-16bit.aiff"));
        checkbox->click();
        QCOMPARE(app.controller->lastPath(), fixture("pcm-16bit-stereo.wav"));
    }

    void aPlayerKeepingOneTrackIdStillChangesTrack()
    {
        ControllerUnderTest app({{settingKeys::syncKind, 7}});
        const char* const files[] = {"moov-first.m4a", "stereo-16bit.aiff", "moov-first.m4a"};
        for (const char* file : files) {
            QVariantMap metadata{{QStringLiteral("mpris:trackid"), QStringLiteral("/org/example/track/0")},
                {QStringLiteral("xesam:url"), QUrl::fromLocalFile(kFixtures + QLatin1String(file)).toString()}};
            app.player->answered = true;
            app.player->track = playerTrackOfMetadata(metadata);
            app.controller->updateSelection();
            QCOMPARE(app.controller->lastPath(), fixture(file));
        }
    }
};

// Why the window shows nothing, and that the status line tells screen readers so.
class StatusLineTest : public QObject {
    Q_OBJECT

    enum class Setup {
        missingFile,
        textFile,
        damagedFile,
        unreadableFile,
        folder,
        stream,
        stopped,
        silent,
        twoCopied,
        noFile
    };

    static QString statusText(const AppController& controller)
    {
        return control<QLabel>(controller, "statusLine")->text();
    }

private slots:
    void everyBlankHasAReason_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a path that names nothing") << Setup::missingFile << "No such file: missing.mp3";
        QTest::newRow("a type Tunewell does not read")
            << Setup::textFile << "Tunewell does not read this type of file: notes.txt";
        QTest::newRow("a file that cannot be read")
            << Setup::damagedFile << "Cannot read cut.m4a: its data is damaged or not of the type its name says";
        QTest::newRow("a file without read permission")
            << Setup::unreadableFile << "Cannot read locked.mp3: Permission denied";
        QTest::newRow("a folder") << Setup::folder << "Album.mp3 is not a file";
        QTest::newRow("a player playing a stream") << Setup::stream << "Fake plays a stream, not a file";
        QTest::newRow("a stopped player") << Setup::stopped << "Fake is stopped";
        QTest::newRow("a player naming no file") << Setup::noFile << "Fake names no file for its track";
        QTest::newRow("a player that does not answer") << Setup::silent << "Fake does not answer";
        QTest::newRow("two copied files") << Setup::twoCopied << "2 items copied: copy one file to show it";
    }

    void everyBlankHasAReason()
    {
        QFETCH(Setup, setup);
        QTemporaryDir folder;
        const bool player =
            setup == Setup::stream || setup == Setup::stopped || setup == Setup::noFile || setup == Setup::silent;
        ControllerUnderTest app({{settingKeys::syncKind, player ? 7 : 5}});
        AppController& controller = *app.controller;
        const QString following =
            player ? QStringLiteral("Following: Fake (player)") : QStringLiteral("Following: clipboard");
        if (!player) controller.updateSelection();
        const auto openNamed = [&](const char* name, const Bytes& bytes) {
            const QString path = folder.filePath(QLatin1String(name));
            writeFile(path, bytes);
            controller.applicationOpenFile(fromQString(path));
            return path;
        };
        switch (setup) {
        case Setup::missingFile: controller.applicationOpenFile(fromQString(folder.filePath("missing.mp3"))); break;
        case Setup::textFile: openNamed("notes.txt", ByteWriter().text("words")); break;
        case Setup::damagedFile: openNamed("cut.m4a", ByteWriter().be32(4096).text("ftypM4A ").fill(8)); break;
        case Setup::unreadableFile: {
            if (geteuid() == 0) QSKIP("root reads every file");
            const QString path = folder.filePath(QStringLiteral("locked.mp3"));
            writeFile(path, fixtureBytes("cbr-128k-44100-stereo.mp3"));
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            controller.applicationOpenFile(fromQString(path));
            break;
        }
        case Setup::folder:
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Album.mp3")));
            controller.applicationOpenFile(fromQString(folder.filePath(QStringLiteral("Album.mp3"))));
            break;
        case Setup::stream: app.player->play(QStringLiteral("https://radio.example.org/live.mp3")); break;
        case Setup::stopped:
            app.player->play(fixture("moov-first.m4a"));
            controller.updateSelection();
            QCOMPARE(statusText(controller), following);
            app.player->stopped = true;
            break;
        case Setup::noFile: app.player->play(QString()); break;
        case Setup::silent: app.player->silent = true; break;
        case Setup::twoCopied:
            app.copiedFiles->copy(PathList{fixture("moov-first.m4a"), fixture("stereo-16bit.aiff")});
            break;
        }
        controller.updateSelection();
        QTEST(statusText(controller), "reason");

        // The next file shown brings the following state back.
        if (player)
            app.player->play(fixture("stereo-16bit.aiff"));
        else
            app.copiedFiles->copy(PathList{fixture("stereo-16bit.aiff")});
        controller.updateSelection();
        QCOMPARE(controller.lastPath(), fixture("stereo-16bit.aiff"));
        QCOMPARE(statusText(controller), following);
    }

    // A player's reason lasts only as long as the player says it.
    void aPlayersReasonGoesWithThePlayer_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("stopped, then quit") << Setup::stopped << "Fake is stopped";
        QTest::newRow("a stream, then quit") << Setup::stream << "Fake plays a stream, not a file";
        QTest::newRow("silent, then quit") << Setup::silent << "Fake does not answer";
    }

    void aPlayersReasonGoesWithThePlayer()
    {
        QFETCH(Setup, setup);
        ControllerUnderTest app({{settingKeys::syncKind, syncKindPlayerTrack}});
        AppController& controller = *app.controller;
        app.player->play(fixture("moov-first.m4a"));
        controller.updateSelection();
        if (setup == Setup::stopped) app.player->stopped = true;
        if (setup == Setup::stream) app.player->play(QStringLiteral("https://radio.example.org/live.mp3"));
        if (setup == Setup::silent) {
            app.player->answered = false;
            app.player->silent = true;
        }
        controller.updateSelection();
        QTEST(statusText(controller), "reason");
        app.player->running = false;
        controller.updateSelection();
        QCOMPARE(statusText(controller), QStringLiteral("No player found"));
        // What was shown stays.
        QCOMPARE(controller.lastPath(), fixture("moov-first.m4a"));
    }

    void theStatusLineIsReadAloud()
    {
        ControllerUnderTest app;
        auto* statusLine = control<QLabel>(*app.controller, "statusLine");
        app.controller->mainWindow()->show();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(statusLine);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Following: clipboard"));
        app.controller->applicationOpenFile(fromQString(QStringLiteral("/nonexistent/missing.mp3")));
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("No such file: missing.mp3"));
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Status"));
    }
};

// A file changed by a tag editor is shown as it is now.
class ShownFileTest : public QObject {
    Q_OBJECT

private slots:
    void aChangedFileIsReadAgain_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced by a renamed copy, as editors save") << true;
    }

    void aChangedFileIsReadAgain()
    {
        QFETCH(bool, replaced);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.mp3"));
        const Bytes audio = fixtureBytes("cbr-128k-44100-stereo.mp3");
        writeFile(path, concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Before"))}), audio}));
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("0")}});
        app.controller->applicationOpenFile(fromQString(path));
        QCOMPARE(fieldText(*app.controller, "titleField"), QStringLiteral("Before"));

        const Bytes saved = concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "After!"))}), audio});
        if (replaced) {
            writeFile(path + QStringLiteral(".new"), saved);
            QVERIFY(std::rename(qPrintable(path + QStringLiteral(".new")), qPrintable(path)) == 0);
        } else {
            writeFile(path, saved);
        }
        app.controller->updateSelection();
        QCOMPARE(fieldText(*app.controller, "titleField"), QStringLiteral("After!"));
    }

    void aFileMovedAwayIsSaidToBeGone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.m4a"));
        writeFile(path, fixtureBytes("moov-first.m4a"));
        ControllerUnderTest app;
        app.controller->applicationOpenFile(fromQString(path));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        app.controller->updateSelection();
        QCOMPARE(
            control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("song.m4a was moved or deleted"));
        QCOMPARE(fieldText(*app.controller, "titleField"), QStringLiteral("Café Noir"));
        // Back where it was, it is shown again.
        QVERIFY(QFile::rename(path + QStringLiteral(".moved"), path));
        app.controller->updateSelection();
        QCOMPARE(control<QLabel>(*app.controller, "statusLine")->text(), QStringLiteral("Following: clipboard"));
    }

    // What is shown may not be the whole file: the status line says so.
    void aFileStillBeingWrittenIsSaidToBe()
    {
        QTemporaryDir folder;
        ControllerUnderTest app({{settingKeys::finderSync, QStringLiteral("0")}});
        auto* status = control<QLabel>(*app.controller, "statusLine");
        // A recording whose "data" chunk promises more than is there yet.
        const QString cut = folder.filePath(QStringLiteral("take.wav"));
        Bytes wave = fixtureBytes("pcm-16bit-stereo.wav");
        wave.resize(wave.size() / 2);
        writeFile(cut, wave);
        app.controller->applicationOpenFile(fromQString(cut));
        QCOMPARE(status->text(), QStringLiteral("take.wav is incomplete or still being written"));

        // A file that keeps growing between ticks.
        const QString growing = folder.filePath(QStringLiteral("live.mp3"));
        Bytes audio = fixtureBytes("cbr-128k-44100-stereo.mp3");
        writeFile(growing, audio);
        app.controller->applicationOpenFile(fromQString(growing));
        QCOMPARE(status->text(), QStringLiteral("Not following"));
        for (int tick = 0; tick < 2; ++tick) {
            audio.insert(audio.end(), audio.begin(), audio.begin() + 4096);
            writeFile(growing, audio);
            app.controller->updateSelection();
        }
        QCOMPARE(status->text(), QStringLiteral("live.mp3 is incomplete or still being written"));
    }

    void reloadReadsTheFileAgain()
    {
        ControllerUnderTest app;
        auto* reload = app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("reloadAction"));
        QVERIFY(reload);
        QCOMPARE(reload->shortcut(), QKeySequence(Qt::Key_F5));
        auto* viewMenu = app.controller->mainWindow()->findChild<QMenu*>(QStringLiteral("viewMenu"));
        QVERIFY(viewMenu && viewMenu->actions().contains(reload));
        QCOMPARE(viewMenu->title(), QStringLiteral("&View"));

        app.controller->applicationOpenFile(fixture("moov-first.m4a"));
        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        reload->trigger();
        QCOMPARE(written.count(), 1);
        QCOMPARE(app.controller->lastPath(), fixture("moov-first.m4a"));
    }
};

namespace {

// A stat of a file named "slow…", or a rename, that waits until the test lets it go, as a FUSE mount or an NFS
// server that has gone away do; after 10 s it goes on by itself, so that a window that waited for
// it fails the test instead of hanging it.
struct HeldStat {
    static inline std::mutex mutex;
    static inline std::condition_variable released;
    static inline bool holding = false;

    static int stat(const char* path, struct stat* status)
    {
        const char* name = std::strrchr(path, '/');
        if (name && std::strncmp(name + 1, "slow", 4) == 0) {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [] { return !holding; });
        }
        return realPlatformCalls().stat(path, status);
    }
    static int renameat2(int oldDirectory, const char* oldName, int newDirectory, const char* newName, unsigned flags)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [] { return !holding; });
        }
        return realPlatformCalls().renameat2(oldDirectory, oldName, newDirectory, newName, flags);
    }
    static void hold(bool on)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            holding = on;
        }
        released.notify_all();
    }
};

}  // namespace

// A slow disk holds up a worker, never the window.
class SlowDiskTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowAnswersWhileAStatWaits()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("slow song.m4a"));
        writeFile(path, fixtureBytes("moov-first.m4a"));
        PlatformCalls calls = realPlatformCalls();
        calls.stat = HeldStat::stat;
        ControllerUnderTest app({}, nullptr, std::make_unique<ThreadedFileWorker>(&calls));
        AppController& controller = *app.controller;
        auto* statusLine = control<QLabel>(controller, "statusLine");
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(statusLine);
        QVERIFY(status);

        HeldStat::hold(true);
        controller.applicationOpenFile(fromQString(path));
        // Ticks go on while the read waits, and a screen reader hears why nothing comes.
        QTRY_COMPARE_WITH_TIMEOUT(
            status->text(QAccessible::Name), QStringLiteral("Waiting for slow song.m4a's disk…"), 3000);
        QCOMPARE(fieldText(controller, "fileNameField"), QString());
        HeldStat::hold(false);
        QTRY_COMPARE_WITH_TIMEOUT(fieldText(controller, "titleField"), QStringLiteral("Café Noir"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(QAccessible::Name), QStringLiteral("Following: clipboard"), 3000);

        // The stamp check of the file shown waits the same way, and the file stays in view.
        HeldStat::hold(true);
        QTRY_COMPARE_WITH_TIMEOUT(
            status->text(QAccessible::Name), QStringLiteral("Waiting for slow song.m4a's disk…"), 3000);
        QCOMPARE(fieldText(controller, "titleField"), QStringLiteral("Café Noir"));
        HeldStat::hold(false);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(QAccessible::Name), QStringLiteral("Following: clipboard"), 3000);
    }

    void aRenameWaitsOnTheWorker()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("song.m4a"));
        writeFile(path, fixtureBytes("moov-first.m4a"));
        PlatformCalls calls = realPlatformCalls();
        calls.renameat2 = HeldStat::renameat2;
        ControllerUnderTest app({}, nullptr, std::make_unique<ThreadedFileWorker>(&calls));
        app.controller->applicationOpenFile(fromQString(path));
        QTRY_COMPARE_WITH_TIMEOUT(fieldText(*app.controller, "titleField"), QStringLiteral("Café Noir"), 3000);
        QMenu* renames = control<QToolButton>(*app.controller, "renamePopup")->menu();
        QVERIFY(!renames->actions().isEmpty());

        HeldStat::hold(true);
        renames->actions().front()->trigger();
        // Still under its old name: the rename waits on the worker, not in the window.
        QVERIFY(QFile::exists(path));
        QCOMPARE(app.controller->lastPath(), fromQString(path));
        HeldStat::hold(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            app.controller->lastPath(), fromQString(folder.filePath(QStringLiteral("Café Noir.m4a"))), 3000);
        QVERIFY(!QFile::exists(path));
    }

    void anotherFileIsShownWhileTheSlowOneWaits()
    {
        QTemporaryDir folder;
        const QString slow = folder.filePath(QStringLiteral("slow.m4a"));
        writeFile(slow, fixtureBytes("moov-first.m4a"));
        PlatformCalls calls = realPlatformCalls();
        calls.stat = HeldStat::stat;
        ControllerUnderTest app({}, nullptr, std::make_unique<ThreadedFileWorker>(&calls));
        HeldStat::hold(true);
        app.controller->applicationOpenFile(fromQString(slow));
        app.controller->applicationOpenFile(fixture("stereo-16bit.aiff"));
        QTRY_COMPARE_WITH_TIMEOUT(
            fieldText(*app.controller, "fileNameField"), QStringLiteral("stereo-16bit.aiff"), 3000);
        // The slow answer comes after the file it was about stopped mattering: it is dropped.
        QSignalSpy written(app.controller.get(), &AppController::fieldsWritten);
        HeldStat::hold(false);
        QTest::qWait(500);
        QCOMPARE(written.count(), 0);
        QCOMPARE(fieldText(*app.controller, "fileNameField"), QStringLiteral("stereo-16bit.aiff"));
    }
};

// A window saved on a screen that is gone, or partly off the screens there are, opens where it
// can be reached.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void framesStayOnTheScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");
        const QRect left(0, 0, 1600, 900);
        QTest::newRow("on the screen") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        QTest::newRow("filling it") << left << left;
        QTest::newRow("across both screens") << QRect(1400, 100, 400, 300) << QRect(1400, 100, 400, 300);
        QTest::newRow("on the second screen") << QRect(1700, 100, 400, 300) << QRect(1700, 100, 400, 300);
        QTest::newRow("on a screen unplugged") << QRect(3300, 100, 400, 300) << QRect(600, 300, 400, 300);
        QTest::newRow("mostly off the right edge") << QRect(3135, 100, 400, 300) << QRect(600, 300, 400, 300);
        QTest::newRow("below the shorter screen") << QRect(1700, 700, 400, 300) << QRect(600, 300, 400, 300);
        QTest::newRow("above every screen") << QRect(100, -50, 400, 300) << QRect(600, 300, 400, 300);
        QTest::newRow("larger than the primary screen") << QRect(-100, -100, 2000, 1200) << QRect(0, 0, 1600, 900);
    }

    // A primary screen of 1600x900 and a second, shorter one to its right.
    void framesStayOnTheScreens()
    {
        QFETCH(QRect, saved);
        const QList<QRect> screens{QRect(0, 0, 1600, 900), QRect(1600, 0, 1600, 800)};
        QTEST(::placedOnScreens(saved, screens, screens.front()), "placed");
    }

    void aWindowSavedOffTheScreenOpensCentred()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget saved;
        saved.setGeometry(screen.right() - 65, screen.top() + 50, 300, 200);
        QWidget restored;
        restoreWindowGeometry(&restored, saved.saveGeometry());
        QVERIFY(screen.contains(restored.frameGeometry()));
        QCOMPARE(restored.frameGeometry().center(), screen.center());
        QCOMPARE(restored.size(), QSize(300, 200));

        saved.setGeometry(screen.left() + 20, screen.top() + 30, 300, 200);
        restoreWindowGeometry(&restored, saved.saveGeometry());
        QCOMPARE(restored.geometry(), saved.geometry());
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    int failures = 0;
    {
        FileDisplayTest display;
        failures += QTest::qExec(&display, argc, argv);
    }
    {
        SyncTest sync;
        failures += QTest::qExec(&sync, argc, argv);
    }
    {
        FollowingTest following;
        failures += QTest::qExec(&following, argc, argv);
    }
    {
        StatusLineTest status;
        failures += QTest::qExec(&status, argc, argv);
    }
    {
        ShownFileTest shown;
        failures += QTest::qExec(&shown, argc, argv);
    }
    {
        SlowDiskTest slowDisk;
        failures += QTest::qExec(&slowDisk, argc, argv);
    }
    {
        WindowPlacementTest placement;
        failures += QTest::qExec(&placement, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "appControllerTest.moc"
