// The actions on the file shown: what each opens, renames or launches, on the offscreen platform.

#include "app/elidedLabel.h"
#include "app/preferencesDialog.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "appFakes.h"
#include "metadata/formatTable.h"
#include "support/byteBuilders.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <fstream>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An MP3 file with the tags given as ID3v2.3 text frames.
Bytes taggedMp3(std::initializer_list<std::pair<const char*, const char*>> frames)
{
    ByteWriter tagFrames;
    for (const auto& [id, text] : frames) tagFrames.bytes(id3Frame(3, id, id3Text(3, text)));
    ByteWriter tag;
    tag.text("ID3").u8(3).u8(0).u8(0).synchsafe32(static_cast<uint32_t>(tagFrames.size())).bytes(tagFrames);
    return concat({tag, fixtureBytes("cbr-128k-44100-stereo.mp3")});
}

// Separators are left out, or written as "-".
QStringList menuTitles(const AppController& controller, const char* popup, bool separators = false)
{
    QStringList titles;
    for (const QAction* action :
        controller.mainWindow()->findChild<QToolButton*>(QLatin1String(popup))->menu()->actions()) {
        if (!action->isSeparator())
            titles.push_back(action->text());
        else if (separators)
            titles.push_back(QStringLiteral("-"));
    }
    return titles;
}

QAction* menuItem(const AppController& controller, const char* popup, int index)
{
    return controller.mainWindow()->findChild<QToolButton*>(QLatin1String(popup))->menu()->actions().at(index);
}

// Catches what the actions hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char* scheme : {"nimbara", "https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"nimbara", "https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url.toString(QUrl::FullyEncoded)); }
};

// The applications that take links of the schemes given; none for any other.
class LinkHandlers : public GioDesktopApps {
public:
    explicit LinkHandlers(QStringList schemes) : schemes_(std::move(schemes)) { }
    QString handlerForScheme(const QString& scheme) const override
    {
        return schemes_.contains(scheme) ? QStringLiteral("Fake Browser") : QString();
    }

private:
    QStringList schemes_;
};

// Every entry is found, but its program is gone.
class FailingLaunches : public GioDesktopApps {
public:
    bool launchWithFile(const QString&, const QByteArray&, QString* why) override
    {
        if (why) *why = QStringLiteral("Failed to execute child process “kid3” (No such file or directory)");
        return false;
    }
};

std::unique_ptr<DesktopApps> allLinkHandlers()
{
    return std::make_unique<LinkHandlers>(QStringList{"nimbara", "https", "http"});
}

}  // namespace

class AppActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // GIO reads XDG_DATA_HOME once, so the folder for a fake editor is set before any lookup.
        QVERIFY(dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        QVERIFY(QDir(dataHome.path()).mkpath(QStringLiteral("applications")));
        // Entries are written before GIO first scans for them: it sees later ones only once its
        // file monitor has spoken.
        const QString received = dataHome.filePath(QStringLiteral("received"));
        writeEntry(QStringLiteral("org.tunewell.FakeEditor.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Fake Editor\n"
                           "MimeType=audio/mpeg;\nCategories=Utility;\n"
                           "Exec=sh -c 'printf %s \"$1\" > %1' fake-editor %f\n")
                .arg(received));
        writeEntry(QStringLiteral("org.kde.kid3.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Kid3\nExec=true %f\n"));
        writeEntry(QStringLiteral("org.example.Player.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Example Player\nExec=true %f\n"
                           "MimeType=audio/mpeg;\nCategories=AudioVideo;Audio;Player;\n"));
        writeEntry(QStringLiteral("org.example.TextEditor.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Some Text Editor\nExec=true %f\n"
                           "MimeType=audio/mpeg;\nCategories=Utility;TextEditor;\n"));
        // GIO finds applications for a type through the cache that update-desktop-database writes.
        writeEntry(QStringLiteral("mimeinfo.cache"),
            QStringLiteral("[MIME Cache]\naudio/mpeg=org.tunewell.FakeEditor.desktop;org.example.Player.desktop;"
                           "org.example.TextEditor.desktop;\n"));
    }

    void renameItemsFollowTheTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("no title") << "a.mp3" << QStringList{"TPE1", "Artist", "TALB", "Album", "TRCK", "3"}
                                  << QStringList{};
        QTest::newRow("title only") << "a.mp3" << QStringList{"TIT2", "Song"} << QStringList{"Rename to:   Song.mp3"};
        QTest::newRow("all four, track 7")
            << "a.mp3" << QStringList{"TIT2", "Song", "TPE1", "Artist", "TALB", "Album", "TRCK", "7"}
            << QStringList{"Rename to:   Song.mp3", "Rename to:   07 - Song.mp3", "Rename to:   Artist - Song.mp3",
                   "Rename to:   Artist - Album - Song.mp3"};
        QTest::newRow("track 10") << "a.mp3" << QStringList{"TIT2", "Song", "TRCK", "10"}
                                  << QStringList{"Rename to:   Song.mp3", "Rename to:   10 - Song.mp3"};
    }

    void renameItemsFollowTheTags()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, frames);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        ByteWriter tagFrames;
        for (int i = 0; i + 1 < frames.size(); i += 2)
            tagFrames.bytes(id3Frame(3, frames[i].toStdString(), id3Text(3, frames[i + 1].toStdString())));
        ByteWriter tag;
        tag.text("ID3").u8(3).u8(0).u8(0).synchsafe32(static_cast<uint32_t>(tagFrames.size())).bytes(tagFrames);
        writeFile(path, concat({tag, fixtureBytes("cbr-128k-44100-stereo.mp3")}));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        QTEST(menuTitles(*app.controller, "renamePopup"), "items");
    }

    void suffixesComeFromTheFileType_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("item");
        QTest::newRow("an audiobook keeps m4b") << "audiobook.m4b"
                                                << "m4b";
        QTest::newRow("an m4a") << "moov-first.m4a"
                                << "m4a";
    }

    void suffixesComeFromTheFileType()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, item);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(kFixtures + fixture));
        const QStringList items = menuTitles(*app.controller, "renamePopup");
        QVERIFY(!items.isEmpty());
        QVERIFY2(items.front().endsWith(QLatin1Char('.') + item), qPrintable(items.front()));
    }

    void anAiffNamedAifIsRenamedAiff()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("take.aif"));
        // FORM with COMM and an ID3 chunk that gives a title.
        const Bytes id3 = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Song"))});
        const Bytes comm = ByteWriter().be16(1).be32(0).be16(16).bytes({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
        const Bytes body = concat({ByteWriter().text("AIFF"), iffChunk("COMM", comm), iffChunk("ID3 ", id3)});
        writeFile(path, concat({ByteWriter().text("FORM").be32(static_cast<uint32_t>(body.size())), body}));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        QCOMPARE(menuTitles(*app.controller, "renamePopup"), QStringList{"Rename to:   Song.aiff"});
        menuItem(*app.controller, "renamePopup", 0)->trigger();
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Song.aiff"))));
        QCOMPARE(toQString(app.controller->lastPath()), folder.filePath(QStringLiteral("Song.aiff")));
    }

    void aRenamedFileIsShownUnderItsNewName()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("track.mp3"));
        writeFile(path, taggedMp3({{"TIT2", "Song"}, {"TPE1", "Artist"}}));
        const QByteArray before = fileBytes(path);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        menuItem(*app.controller, "renamePopup", 1)->trigger();  // artist and title
        const QString renamed = folder.filePath(QStringLiteral("Artist - Song.mp3"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(fileBytes(renamed), before);
        QCOMPARE(app.controller->mainWindow()->findChild<ElidedLabel*>(QStringLiteral("fileNameField"))->fullText(),
            QStringLiteral("Artist - Song.mp3"));
        QCOMPARE(app.controller->mainWindow()->windowTitle(), QStringLiteral("Tunewell - Artist - Song.mp3"));
    }

    void aTakenNameLeavesBothFilesAndSaysSo()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("track.mp3"));
        const QString taken = folder.filePath(QStringLiteral("Song.mp3"));
        writeFile(path, taggedMp3({{"TIT2", "Song"}}));
        writeFile(taken, fixtureBytes("cbr-128k-44100-stereo.mp3"));
        const QByteArray pathBytes = fileBytes(path);
        const QByteArray takenBytes = fileBytes(taken);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        menuItem(*app.controller, "renamePopup", 0)->trigger();
        QCOMPARE(fileBytes(path), pathBytes);
        QCOMPARE(fileBytes(taken), takenBytes);
        QCOMPARE(app.controller->mainWindow()->statusBar()->currentMessage(),
            QStringLiteral("A file named “Song.mp3” already exists"));
        QCOMPARE(toQString(app.controller->lastPath()), path);
    }

    void anAmpersandOfATagIsNoMnemonic_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("item");
        QTest::newRow("rename") << "renamePopup"
                                << "Rename to:   Rock && Roll &&&& More.mp3";
        QTest::newRow("find") << "findInNimbaraPopup"
                              << "Find all songs \"Rock && Roll &&&& More\" in Nimbara";
    }

    // The menu shows "&&" as "&": the item reads as the tag does, with no letter underlined.
    void anAmpersandOfATagIsNoMnemonic()
    {
        QFETCH(QString, popup);
        QFETCH(QString, item);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("track.mp3"));
        writeFile(path, taggedMp3({{"TIT2", "Rock & Roll && More"}}));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        QCOMPARE(menuTitles(*app.controller, qPrintable(popup)).value(0), item);
    }

    void renamingToItsOwnNameSaysNothingNeedsRenaming()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Song.mp3"));
        writeFile(path, taggedMp3({{"TIT2", "Song"}}));
        const QByteArray before = fileBytes(path);
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        menuItem(*app.controller, "renamePopup", 0)->trigger();
        QCOMPARE(app.controller->mainWindow()->statusBar()->currentMessage(),
            QStringLiteral("The file is already named “Song.mp3”: nothing needs renaming"));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(toQString(app.controller->lastPath()), path);
    }

    void aTitleWithASlashIsRenamedWithADivisionSlashInItsFolder()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("AC")));
        const QString path = folder.filePath(QStringLiteral("track.mp3"));
        writeFile(path, taggedMp3({{"TIT2", "AC/DC"}}));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        const QString name = QStringLiteral("AC\u2215DC.mp3");
        QCOMPARE(menuTitles(*app.controller, "renamePopup").value(0), QStringLiteral("Rename to:   ") + name);
        menuItem(*app.controller, "renamePopup", 0)->trigger();
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(folder.filePath(name)));
        QVERIFY(QDir(folder.filePath(QStringLiteral("AC"))).isEmpty());
    }

    void aFileMovedAwayIsNotRenamed()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("track.mp3"));
        writeFile(path, taggedMp3({{"TIT2", "Song"}}));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        QVERIFY(QFile::remove(path));
        menuItem(*app.controller, "renamePopup", 0)->trigger();
        QCOMPARE(app.controller->mainWindow()->statusBar()->currentMessage(),
            QStringLiteral("The file was moved or deleted"));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Song.mp3"))));
    }

    void findItemsOpenTheirSearches()
    {
        UrlCatcher catcher;
        ControllerUnderTest app({}, allLinkHandlers());
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        QCOMPARE(menuTitles(*app.controller, "findInNimbaraPopup"),
            (QStringList{"Find all songs \"Café Noir\" in Nimbara",
                "Find all songs of album \"Łódź Nights\" in Nimbara",
                "Find all songs of artist \"Zoë Müller\" in Nimbara", "Find all songs of 2021 in Nimbara",
                "Find all songs of genre \"Rock\" in Nimbara",
                "Find all songs of composer \"Jürgen Åberg\" in Nimbara"}));
        menuItem(*app.controller, "findInNimbaraPopup", 0)->trigger();
        menuItem(*app.controller, "findInNimbaraPopup", 3)->trigger();
        QCOMPARE(catcher.urls,
            (QStringList{"nimbara://find/audio/&song=Caf%C3%A9%20Noir", "nimbara://find/audio/&year=2021"}));
    }

    void aYearOnlyRecordOffersTheYear()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("year.mp3"));
        writeFile(path, taggedMp3({{"TYER", "1999"}}));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        QCOMPARE(menuTitles(*app.controller, "findInNimbaraPopup"), QStringList{"Find all songs of 1999 in Nimbara"});
    }

    void webPagesOpenTheirAddresses()
    {
        UrlCatcher catcher;
        ControllerUnderTest app({{settingKeys::makerHost, QStringLiteral("www.example.org")},
                                    {settingKeys::donationButtonId, QStringLiteral("B123")}},
            allLinkHandlers());
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        auto* share = app.controller->mainWindow()->findChild<QPushButton*>(QStringLiteral("twitterButton"));
        QVERIFY(share->isEnabled());
        share->click();
        app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("homePageAction"))->trigger();
        app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("donateAction"))->trigger();
        QCOMPARE(catcher.urls,
            (QStringList{"https://twitter.com/home/?status=Listening+to:+Zo%C3%AB%20M%C3%BCller+-+Caf%C3%A9%20Noir",
                "https://www.example.org/",
                "https://www.paypal.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=B123"}));
    }

    void withoutABrowserEveryWebPageSaysWhy_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("said");
        QTest::newRow("share") << "twitterButton"
                               << "No web browser is set up to open twitter.com";
        QTest::newRow("home page") << "homePageAction"
                                   << "No web browser is set up to open www.example.org";
        QTest::newRow("donation") << "donateAction"
                                  << "No web browser is set up to open www.paypal.com";
    }

    void withoutABrowserEveryWebPageSaysWhy()
    {
        QFETCH(QString, control);
        UrlCatcher catcher;
        ControllerUnderTest app({{settingKeys::makerHost, QStringLiteral("www.example.org")},
                                    {settingKeys::donationButtonId, QStringLiteral("B123")}},
            std::make_unique<LinkHandlers>(QStringList{"nimbara"}));
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        QMainWindow* window = app.controller->mainWindow();
        if (auto* button = window->findChild<QPushButton*>(control))
            button->click();
        else
            window->findChild<QAction*>(control)->trigger();
        QTEST(window->statusBar()->currentMessage(), "said");
        QCOMPARE(catcher.urls, QStringList());
    }

    void aLinkOfTheHelpWithoutABrowserSaysWhy()
    {
        UrlCatcher catcher;
        ControllerUnderTest app({}, std::make_unique<LinkHandlers>(QStringList()));
        app.controller->showHelp();
        auto* help = app.controller->helpWindow()->findChild<QTextBrowser*>(QStringLiteral("helpWebView"));
        QVERIFY(help);
        emit help->anchorClicked(QUrl(QStringLiteral("https://www.example.org/help")));
        QCOMPARE(app.controller->mainWindow()->statusBar()->currentMessage(),
            QStringLiteral("No web browser is set up to open www.example.org"));
        QCOMPARE(catcher.urls, QStringList());
    }

    // GIO finds the entry, but its program is gone: the reason GIO gives is said.
    void aFailedLaunchOfAnEditorSaysWhy()
    {
        ControllerUnderTest app({}, std::make_unique<FailingLaunches>());
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3")));
        QAction* kid3 = nullptr;
        for (QAction* action :
            app.controller->mainWindow()->findChild<QToolButton*>(QStringLiteral("editTagsPopup"))->menu()->actions())
            if (action->data().toString() == QLatin1String("org.kde.kid3.desktop")) kid3 = action;
        QVERIFY(kid3);
        kid3->trigger();
        QCOMPARE(app.controller->mainWindow()->statusBar()->currentMessage(),
            QStringLiteral(
                "Kid3 could not be started: Failed to execute child process “kid3” (No such file or directory)"));
    }

    void anEmptySettingDisablesItsAction()
    {
        ControllerUnderTest app({{settingKeys::twitterHost, QString()}});
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        auto* share = app.controller->mainWindow()->findChild<QPushButton*>(QStringLiteral("twitterButton"));
        QVERIFY(!share->isEnabled());
        QVERIFY(share->toolTip().contains(settingKeys::twitterHost));
        auto* home = app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("homePageAction"));
        QVERIFY(!home->isEnabled());
        QVERIFY(home->toolTip().contains(settingKeys::makerHost));
        auto* donate = app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("donateAction"));
        QVERIFY(!donate->isEnabled());
        QVERIFY(donate->toolTip().contains(settingKeys::donationButtonId));
    }

    void helpIsLoadedOnceWhileVisible()
    {
        ControllerUnderTest app({{settingKeys::makerHost, QStringLiteral("www.example.org")}});
        app.controller->showHelp();
        QVERIFY(app.controller->helpWindow()->isVisible());
        auto* view = app.controller->helpWindow()->findChild<QTextBrowser*>(QStringLiteral("helpWebView"));
        QVERIFY(view->toPlainText().contains(QStringLiteral("Tunewell")));
        QVERIFY(view->toHtml().contains(QStringLiteral("https://www.example.org/en/en/en/tunewell.html")));
        view->setPlainText(QStringLiteral("scrolled and read"));
        app.controller->showHelp();
        QCOMPARE(view->toPlainText(), QStringLiteral("scrolled and read"));
        app.controller->helpWindow()->hide();
        app.controller->showHelp();
        QVERIFY(view->toPlainText() != QStringLiteral("scrolled and read"));
    }

    void theLyricsWindowShowsTheLyrics()
    {
        ControllerUnderTest app;
        app.controller->showLyrics();
        QVERIFY(app.controller->lyricsWindow()->isVisible());
        QCOMPARE(
            app.controller->lyricsWindow()->findChild<QPlainTextEdit*>(QStringLiteral("lyricsText"))->toPlainText(),
            QStringLiteral(" "));
    }

    void editorsThatFailToStartShowTheirAlert_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("alert");
        QTest::newRow("Media Rage") << 0 << "The application Media Rage could not be found and launched.";
        QTest::newRow("The Tagger") << 1 << "The application The Tagger could not be found and launched.";
        QTest::newRow("ID3X") << 2 << "The application ID3X could not be found and launched.";
    }

    // Mapped to an installed entry whose program does not start.
    void editorsThatFailToStartShowTheirAlert()
    {
        QFETCH(int, item);
        QFETCH(QString, alert);
        const QString kid3 = QStringLiteral("org.kde.kid3.desktop");
        ControllerUnderTest app(
            {{settingKeys::editorForCreator(0x4D6564A8), kid3}, {settingKeys::editorForCreator(0x54616772), kid3},
                {settingKeys::editorForCreator(0x69643378), kid3}},
            std::make_unique<FailingLaunches>());
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        QString said;
        QTimer::singleShot(50, [&said] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            said = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') +
                QString::number(box->buttons().size()) + QLatin1Char('|') + box->buttons().front()->text();
            box->accept();
        });
        QVERIFY(menuItem(*app.controller, "editTagsPopup", item)->isEnabled());
        menuItem(*app.controller, "editTagsPopup", item)->trigger();
        // The body repeats the title, which window managers cut.
        QCOMPARE(said, alert + QLatin1Char('|') + alert + QStringLiteral("|1|OK"));
    }

    void mappedEditorsShowOnlyOnceSetAndSayWhenNotInstalled_data()
    {
        QTest::addColumn<QString>("mapping");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // A tooltip left empty is the action's text.
        const QString notInstalled = QStringLiteral("The Tagger (not installed: org.example.NoSuchTagger.desktop)");
        QTest::newRow("by default") << "" << false << false << "The Tagger"
                                    << "The Tagger";
        QTest::newRow("not installed") << "org.example.NoSuchTagger.desktop" << true << false << notInstalled
                                       << notInstalled;
        QTest::newRow("installed") << "org.tunewell.FakeEditor.desktop" << true << true << "The Tagger"
                                   << "Opens the file in Fake Editor";
    }

    void mappedEditorsShowOnlyOnceSetAndSayWhenNotInstalled()
    {
        QFETCH(QString, mapping);
        ControllerUnderTest app({{settingKeys::editorForCreator(0x54616772), mapping}});
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3")));
        const QAction* tagger = menuItem(*app.controller, "editTagsPopup", 1);
        QTEST(tagger->isVisible(), "visible");
        QTEST(tagger->isEnabled(), "enabled");
        QTEST(tagger->text(), "text");
        QTEST(tagger->toolTip(), "toolTip");
        // Unset, the other two never show; an editor mapped is not listed a second time.
        QVERIFY(!menuItem(*app.controller, "editTagsPopup", 0)->isVisible());
        QVERIFY(!menuItem(*app.controller, "editTagsPopup", 2)->isVisible());
        QVERIFY(!menuTitles(*app.controller, "editTagsPopup").mid(3).contains(QStringLiteral("Fake Editor")));
    }

    void aMappedEditorReceivesTheFile()
    {
        const QString received = dataHome.filePath(QStringLiteral("received"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("it's a \"song\" $(x).m4a"));
        QVERIFY(QFile::copy(kFixtures + QStringLiteral("moov-first.m4a"), path));
        ControllerUnderTest app(
            {{settingKeys::editorForCreator(0x69643378), QStringLiteral("org.tunewell.FakeEditor.desktop")}});
        app.controller->updateValuesForNewPath(fromQString(path));
        // Should the launch fail, its alert must not hold the test up.
        QTimer::singleShot(2000, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        });
        menuItem(*app.controller, "editTagsPopup", 2)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(fileBytes(received)), path, 5000);
    }

    void installedEditorsAreListedAfterTheThree()
    {
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3")));
        const QStringList titles = menuTitles(*app.controller, "editTagsPopup", true);
        QCOMPARE(titles.mid(0, 4), (QStringList{"Media Rage", "The Tagger", "ID3X", "-"}));
        // Audio applications for the type and the editors we know; other applications only
        // through the chooser.
        QVERIFY2(titles.contains(QStringLiteral("Example Player")), qPrintable(titles.join(QLatin1Char(','))));
        QVERIFY(titles.contains(QStringLiteral("Kid3")));
        QVERIFY(!titles.contains(QStringLiteral("Some Text Editor")));
        QVERIFY(!titles.contains(QStringLiteral("Fake Editor")));
        QCOMPARE(titles.count(QStringLiteral("Kid3")), 1);
        QCOMPARE(titles.back(), QStringLiteral("Other Application…"));
    }

    void withNoFileShownThereIsNothingToOpenWith()
    {
        ControllerUnderTest app;
        const QStringList titles = menuTitles(*app.controller, "editTagsPopup", true);
        QVERIFY(!titles.contains(QStringLiteral("Example Player")));
        // The editors we know are there, but have no file to open.
        for (int i = 3; i < titles.size(); ++i)
            QVERIFY2(!menuItem(*app.controller, "editTagsPopup", i)->isEnabled() ||
                    menuItem(*app.controller, "editTagsPopup", i)->isSeparator(),
                qPrintable(titles[i]));
    }

    void otherApplicationHandsTheFileToTheChosenOne()
    {
        const QString received = dataHome.filePath(QStringLiteral("received"));
        QFile::remove(received);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("other $(x).mp3"));
        QVERIFY(QFile::copy(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3"), path));
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(path));
        app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("otherApplicationAction"))->trigger();
        auto* dialog = app.controller->mainWindow()->findChild<QDialog*>(QStringLiteral("otherApplicationDialog"));
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("applicationList"));
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Fake Editor"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QVERIFY(list->findItems(QStringLiteral("Some Text Editor"), Qt::MatchExactly).size() == 1);
        list->setCurrentItem(found.front());
        dialog->accept();
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(fileBytes(received)), path, 5000);
    }

    void tagEditorsAndAudioToolsAreOffered_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<bool>("offered");
        QTest::newRow("Debian's Kid3, no categories") << "org.kde.kid3-qt.desktop" << QStringList{} << true;
        QTest::newRow("Debian's EasyTAG") << "easytag.desktop" << QStringList{} << true;
        QTest::newRow("an audio player") << "org.example.P.desktop" << QStringList{"AudioVideo", "Audio", "Player"}
                                         << true;
        QTest::newRow("an audio editor") << "org.example.E.desktop" << QStringList{"AudioVideoEditing"} << true;
        QTest::newRow("a video player") << "org.example.V.desktop" << QStringList{"AudioVideo", "Video"} << false;
        QTest::newRow("a text editor") << "org.example.T.desktop" << QStringList{"Utility", "TextEditor"} << false;
    }

    void tagEditorsAndAudioToolsAreOffered()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, categories);
        QTEST(isTagEditorOrAudioTool(DesktopApp{id, QStringLiteral("any"), categories}), "offered");
    }

    void theOpenDialogOffersEveryTypeOfTheFormatTable()
    {
        ControllerUnderTest app;
        app.controller->chooseFileToOpen();
        auto* dialog = app.controller->mainWindow()->findChild<QFileDialog*>(QStringLiteral("openDialog"));
        QVERIFY(dialog != nullptr);
        const QStringList filters = dialog->nameFilters();
        QVERIFY(!filters.isEmpty());
        QStringList missing;
        for (const amdFormat& format : amdFormats())
            for (std::string_view suffix : format.suffixes) {
                const QString pattern =
                    QStringLiteral("*.") + QString::fromLatin1(suffix.data(), qsizetype(suffix.size()));
                if (!filters.front().split(QRegularExpression(QStringLiteral("[ ()]"))).contains(pattern))
                    missing.append(pattern);
            }
        QVERIFY2(missing.isEmpty(), qPrintable(filters.front() + QStringLiteral(" lacks ") + missing.join(u' ')));
        dialog->reject();
    }

    void noFileShownLaunchesNothing()
    {
        const QString received = dataHome.filePath(QStringLiteral("received"));
        QFile::remove(received);
        ControllerUnderTest app(
            {{settingKeys::editorForCreator(0x69643378), QStringLiteral("org.tunewell.FakeEditor.desktop")}});
        QAction* id3x = menuItem(*app.controller, "editTagsPopup", 2);
        QVERIFY(id3x->isVisible());
        QVERIFY(!id3x->isEnabled());
        id3x->trigger();
        QTest::qWait(200);
        QVERIFY(!QFile::exists(received));
    }

    void withoutAHandlerTheFindPopupSaysSo()
    {
        ControllerUnderTest app;
        const auto* find = app.controller->mainWindow()->findChild<QToolButton*>(QStringLiteral("findInNimbaraPopup"));
        QCOMPARE(find->toolTip(),
            QStringLiteral("No application on this system opens nimbara: links, so these searches go nowhere"));
    }

    void preferencesStoreWhatTheyShow()
    {
        ControllerUnderTest app({{settingKeys::makerHost, QStringLiteral("old.example.org")}});
        PreferencesDialog dialog(*app.defaults,
            {{QStringLiteral("vlc"), QStringLiteral("VLC media player")},
                {QStringLiteral("mpv"), QStringLiteral("mpv")}});
        auto* player = dialog.findChild<QComboBox*>(QStringLiteral("playerSetting"));
        QCOMPARE(player->count(), 3);
        QCOMPARE(player->currentIndex(), 0);  // any player
        QCOMPARE(player->itemText(1), QStringLiteral("VLC media player"));
        player->setCurrentIndex(player->findText(QStringLiteral("mpv")));
        auto* maker = dialog.findChild<QLineEdit*>(QStringLiteral("makerHostSetting"));
        QCOMPARE(maker->text(), QStringLiteral("old.example.org"));
        maker->setText(QStringLiteral(" www.example.org "));
        dialog.findChild<QLineEdit*>(QStringLiteral("editors_54616772Setting"))
            ->setText(QStringLiteral("org.kde.kid3.desktop"));
        dialog.accept();
        QCOMPARE(app.defaults->stringForKey(settingKeys::player), QStringLiteral("mpv"));
        QCOMPARE(app.defaults->stringForKey(settingKeys::makerHost), QStringLiteral("www.example.org"));
        QCOMPARE(app.defaults->stringForKey(settingKeys::editorForCreator(0x54616772)),
            QStringLiteral("org.kde.kid3.desktop"));
        QCOMPARE(app.defaults->stringForKey(settingKeys::twitterHost), QStringLiteral("twitter.com"));
        QVERIFY(!app.defaults->isStored(settingKeys::twitterHost));
    }

    void aPlayerNameTypedWithReturnIsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a player not running now") << "audacious"
                                                  << "audacious";
        QTest::newRow("a running player by its own name") << "VLC media player"
                                                          << "vlc";
    }

    void aPlayerNameTypedWithReturnIsStored()
    {
        QFETCH(QString, typed);
        ControllerUnderTest app;
        PreferencesDialog dialog(*app.defaults, {{QStringLiteral("vlc"), QStringLiteral("VLC media player")}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* player = dialog.findChild<QComboBox*>(QStringLiteral("playerSetting"));
        player->setFocus();
        player->lineEdit()->selectAll();
        QTest::keyClicks(player->lineEdit(), typed);
        QTest::keyClick(player->lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTEST(app.defaults->stringForKey(settingKeys::player), "stored");
    }

private:
    void writeEntry(const QString& id, const QString& text)
    {
        QFile entry(dataHome.filePath(QStringLiteral("applications/") + id));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(text.toUtf8());
    }

    QTemporaryDir dataHome;
};

QTEST_MAIN(AppActionsTest)
#include "appActionsTest.moc"
