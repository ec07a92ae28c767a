// What a person meets in the window beyond the values: how a screen reader names them, copying,
// the lyrics and help windows, the keyboard, remembered geometry and the settings file.

#include "app/elidedLabel.h"
#include "app/platform/desktopApps.h"
#include "app/platform/userDefaults.h"
#include "app/preferencesDialog.h"
#include "app/qtStrings.h"
#include "app/viewBinding.h"
#include "appFakes.h"
#include "metadata/formatTable.h"
#include "support/byteBuilders.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

// GIO answers for the scheme as the test says, and knows no other application.
class SchemeHandlers : public GioDesktopApps {
public:
    explicit SchemeHandlers(QString* handler) : handler_(handler) { }
    QString handlerForScheme(const QString&) const override { return *handler_; }

private:
    QString* handler_;
};

template <class Widget> Widget* control(const AppController& controller, const char* name)
{
    auto* widget = controller.mainWindow()->findChild<Widget*>(QLatin1String(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// An MP3 file with a title, an album, a year, an album artist and a disc, and nothing else.
QString writeTaggedFile(const QTemporaryDir& folder, const QString& title)
{
    const QString path = folder.filePath(QStringLiteral("song.mp3"));
    writeFile(path,
        concat({id3Tag(3,
                    {id3Frame(3, "TIT2", id3Text(3, title.toStdString())),
                        id3Frame(3, "TALB", id3Text(3, std::string_view("Łódź Nights"))),
                        id3Frame(3, "TYER", id3Text(0, std::string_view("2021"))),
                        id3Frame(3, "TPE2", id3Text(3, std::string_view("Zoë Müller"))),
                        id3Frame(3, "TPOS", id3Text(0, std::string_view("1/2")))}),
            fixtureBytes("cbr-128k-44100-stereo.mp3")}));
    return path;
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}

}  // namespace

class ViewTest : public QObject {
    Q_OBJECT

private slots:
    void aScreenReaderHearsEveryValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("a title") << "titleField"
                                 << "Café Noir";
        QTest::newRow("an album") << "albumField"
                                  << "Łódź Nights";
        QTest::newRow("a year") << "yearField"
                                << "2021";
        QTest::newRow("no artist") << "artistField"
                                   << "none";
        QTest::newRow("no comment") << "commentField"
                                    << "none";
    }

    void aScreenReaderHearsEveryValue()
    {
        QFETCH(QString, field);
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        auto* value = control<ElidedLabel>(*app.controller, qPrintable(field));
        QTEST(accessibleName(value), "name");
        // The caption labels its value, and a reader says it before the name: the name must not
        // say it again.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(value);
        QStringList labels;
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            if (qobject_cast<QLabel*>(other->object()) && other->object() != value)
                labels << other->text(QAccessible::Name);
        QCOMPARE(labels.size(), 1);
        QVERIFY2(!accessibleName(value).contains(labels.front().chopped(1)), qPrintable(labels.front()));
    }

    // The rows of the fields that few files have: there only for a file that has the field,
    // caption and all, and read by a screen reader after their caption.
    void aRowOfARareFieldShowsOnlyWhenTheFileHasIt_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("name");
        QTest::newRow("codec") << "codecField"
                               << "FLAC"
                               << "FLAC";
        QTest::newRow("ReplayGain") << "replayGainField"
                                    << "−6.2 dB track, −7.0 dB album"
                                    << "−6.2 dB track, −7.0 dB album";
        QTest::newRow("rating, as stars and in words") << "ratingField"
                                                       << "★★★★☆"
                                                       << "4 of 5";
        QTest::newRow("play count") << "playCountField"
                                    << "12"
                                    << "12";
        QTest::newRow("BPM") << "bpmField"
                             << "120"
                             << "120";
        QTest::newRow("label") << "labelField"
                               << "<b>Label</b>"
                               << "<b>Label</b>";
        QTest::newRow("ISRC") << "isrcField"
                              << "GBAYE0000001"
                              << "GBAYE0000001";
    }

    void aRowOfARareFieldShowsOnlyWhenTheFileHasIt()
    {
        QFETCH(QString, field);
        recordExtras extras;
        ControllerUnderTest app({}, nullptr, std::make_unique<ExtrasFileWorker>(&extras));
        app.controller->mainWindow()->show();
        auto* value = control<ElidedLabel>(*app.controller, qPrintable(field));
        QLabel* caption = nullptr;
        for (QLabel* label : app.controller->mainWindow()->findChildren<QLabel*>())
            if (label->buddy() == value) caption = label;
        QVERIFY(caption);

        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("stereo-16bit.aiff")));
        QVERIFY(!value->isVisible());
        QVERIFY(!caption->isVisible());
        app.controller->copyAllFields();
        const QString without = QApplication::clipboard()->text();
        QVERIFY2(!without.contains(captionName(*caption) + QLatin1Char(':')), qPrintable(without));

        extras.codec = amdCodecFlac;
        extras.replayGain.trackGainDb = -6.2;
        extras.replayGain.albumGainDb = -7.0;
        extras.rating = 80;
        extras.playCount = 12;
        extras.bpm = 120;
        extras.label = fromQString(QStringLiteral("<b>Label</b>"));
        extras.isrc = fromQString(QStringLiteral("GBAYE0000001"));
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        QVERIFY(value->isVisible());
        QVERIFY(caption->isVisible());
        QTEST(value->fullText(), "shown");
        QVERIFY(value->textFormat() == Qt::PlainText);
        QTEST(accessibleName(value), "name");
        app.controller->copyAllFields();
        QFETCH(QString, shown);
        QVERIFY(QApplication::clipboard()->text().contains(captionName(*caption) + QStringLiteral(": ") + shown));
    }

    void theWholeTextIsNamedWhenTheFieldElidesIt()
    {
        QTemporaryDir folder;
        const QString title = QStringLiteral("A title far too long for any window ").repeated(6).trimmed();
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, title)));
        auto* value = control<ElidedLabel>(*app.controller, "titleField");
        QVERIFY(value->text().size() < title.size());
        QCOMPARE(accessibleName(value), title);
    }

    void theLyricsAndHelpWindowsAreTitledDialogs()
    {
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        app.controller->showLyrics();
        app.controller->showHelp();
        const std::pair<QWidget*, QString> windows[] = {
            {app.controller->lyricsWindow(), QStringLiteral("Lyrics — Café Noir")},
            {app.controller->helpWindow(), QStringLiteral("Tunewell Help")}};
        for (const auto& [window, title] : windows) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
            QCOMPARE(face->role(), QAccessible::Dialog);
            QCOMPARE(face->text(QAccessible::Name), title);
            QCOMPARE(window->windowTitle(), title);
        }
    }

    // The page's lists come from the format table: a type added there is in Help at once.
    void theHelpNamesEveryTypeAndTagKind()
    {
        ControllerUnderTest app;
        app.controller->showHelp();
        const QString page =
            app.controller->helpWindow()->findChild<QTextBrowser*>(QStringLiteral("helpWebView"))->toPlainText();
        QStringList missing;
        for (const amdFormat& format : amdFormats()) {
            for (std::string_view suffix : format.suffixes) {
                const QString name = QLatin1Char('.') + QString::fromLatin1(suffix.data(), qsizetype(suffix.size()));
                if (!page.contains(name)) missing << name;
            }
            for (const amdTagKind& kind : format.tagKinds) {
                const QString name = QString::fromLatin1(kind.displayName.data(), qsizetype(kind.displayName.size()));
                if (!page.contains(name)) missing << name;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        QVERIFY(page.contains(QStringLiteral("“6 channels”")));
        QVERIFY(page.contains(QStringLiteral("“44.1 kHz, 16-bit”")));
    }

    void theManPageNamesEveryTagKind()
    {
        QFile page(QStringLiteral(TUNEWELL_SOURCE_DIR "/resources/tunewell.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll()).simplified();
        QStringList missing;
        for (const amdFormat& format : amdFormats())
            for (const amdTagKind& kind : format.tagKinds) {
                const QString name = QString::fromLatin1(kind.displayName.data(), qsizetype(kind.displayName.size()));
                if (!text.contains(name)) missing << name;
            }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void aFileWithoutLyricsSaysSo()
    {
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3")));
        app.controller->showLyrics();
        auto* said = app.controller->lyricsWindow()->findChild<QLabel*>(QStringLiteral("noLyricsLabel"));
        QVERIFY(said->isVisible());
        QCOMPARE(said->text(), QStringLiteral("No lyrics"));
        QVERIFY(!app.controller->lyricsWindow()->findChild<QWidget*>(QStringLiteral("lyricsText"))->isVisible());
    }

    void escapeAndCtrlWCloseTheSecondWindows_data()
    {
        QTest::addColumn<bool>("help");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("lyrics, Esc") << false << QKeySequence(Qt::Key_Escape);
        QTest::newRow("lyrics, Ctrl+W") << false << QKeySequence(QKeySequence::Close);
        QTest::newRow("help, Esc") << true << QKeySequence(Qt::Key_Escape);
        QTest::newRow("help, Ctrl+W") << true << QKeySequence(QKeySequence::Close);
    }

    void escapeAndCtrlWCloseTheSecondWindows()
    {
        QFETCH(bool, help);
        QFETCH(QKeySequence, keys);
        ControllerUnderTest app;
        help ? app.controller->showHelp() : app.controller->showLyrics();
        QWidget* window = help ? app.controller->helpWindow() : app.controller->lyricsWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keySequence(window, keys);
        QTRY_VERIFY(!window->isVisible());
    }

    void copyTakesTheWholeValueOrTheSelectedPart()
    {
        QTemporaryDir folder;
        const QString title = QStringLiteral("A title far too long for any window ").repeated(6).trimmed();
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, title)));
        QClipboard* clipboard = QGuiApplication::clipboard();

        auto* elided = control<ElidedLabel>(*app.controller, "titleField");
        elided->setSelection(0, 3);
        QTest::keySequence(elided, QKeySequence::Copy);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), title);

        auto* album = control<ElidedLabel>(*app.controller, "albumField");
        album->setSelection(0, 4);
        QTest::keySequence(album, QKeySequence::Copy);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("Łódź"));

        auto* year = control<ElidedLabel>(*app.controller, "yearField");
        std::unique_ptr<QMenu> menu(year->makeContextMenu(nullptr));
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("copyValueAction"));
        QVERIFY(copy && copy->isEnabled());
        copy->trigger();
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("2021"));

        // An empty field offers nothing to copy.
        std::unique_ptr<QMenu> emptyMenu(
            control<ElidedLabel>(*app.controller, "artistField")->makeContextMenu(nullptr));
        QVERIFY(!emptyMenu->findChild<QAction*>(QStringLiteral("copyValueAction"))->isEnabled());
    }

    void aClickThenCtrlCCopies_data()
    {
        QTest::addColumn<int>("clicks");  // on the value's first letters; 0 for a drag over them
        QTest::addColumn<QString>("copied");
        QTest::newRow("a click") << 1 << "Café Noir";
        QTest::newRow("a double-click on a word") << 2 << "Café";
        QTest::newRow("a drag over part") << 0 << "Caf";
    }

    // With the focus where a window starts, on Follow, as a person meets it.
    void aClickThenCtrlCCopies()
    {
        QFETCH(int, clicks);
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.controller->mainWindow()));
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Clipboard);
        auto* title = control<ElidedLabel>(*app.controller, "titleField");
        const int middle = title->height() / 2;
        const QPoint start(title->contentsRect().left() + 1, middle);
        if (clicks == 0) {
            const QPoint end(start.x() + title->fontMetrics().horizontalAdvance(QStringLiteral("Caf")), middle);
            QTest::mousePress(title, Qt::LeftButton, {}, start);
            QTest::mouseMove(title, end);
            QTest::mouseRelease(title, Qt::LeftButton, {}, end);
        } else {
            QTest::mouseClick(title, Qt::LeftButton, {}, start);
            if (clicks == 2) QTest::mouseDClick(title, Qt::LeftButton, {}, start);
        }
        QCOMPARE(QApplication::focusWidget(), title);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Copy);
        QTEST(QGuiApplication::clipboard()->text(QClipboard::Clipboard), "copied");
    }

    void copyAllGivesEveryFieldAsALine()
    {
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        app.controller->mainWindow()->findChild<QAction*>(QStringLiteral("copyAllAction"))->trigger();
        const QStringList lines = QGuiApplication::clipboard()->text(QClipboard::Clipboard).split(QLatin1Char('\n'));
        // The rows of rarer fields are there only when the file has them: its codec and the
        // ReplayGain of its LAME header.
        QStringList always = lines;
        for (const char* rare : {"Codec: ", "ReplayGain: ", "Rating: ", "Play count: ", "BPM: ", "Label: ", "ISRC: "})
            always.removeIf([rare](const QString& line) { return line.startsWith(QLatin1String(rare)); });
        QCOMPARE(always.size(), 19);  // eighteen rows and the end of the last line
        QVERIFY(lines.contains(QStringLiteral("Codec: MP3")));
        QCOMPARE(lines.front(), QStringLiteral("Name: song.mp3"));
        QVERIFY(lines.contains(QStringLiteral("Title: Café Noir")));
        QVERIFY(lines.contains(QStringLiteral("Album: Łódź Nights")));
        QVERIFY(lines.contains(QStringLiteral("Artist: ")));
        QVERIFY(lines.contains(QStringLiteral("Bit rate: 128 kbps  44.1 kHz")));
    }

    void onlyOneFieldHoldsASelection()
    {
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->mainWindow()->show();
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        auto* title = control<ElidedLabel>(*app.controller, "titleField");
        auto* album = control<ElidedLabel>(*app.controller, "albumField");
        title->setSelection(0, 4);
        QVERIFY(title->hasSelectedText());
        QTest::mousePress(album, Qt::LeftButton, {}, QPoint(2, album->height() / 2));
        QTest::mouseRelease(album, Qt::LeftButton, {}, QPoint(2, album->height() / 2));
        QVERIFY(!title->hasSelectedText());
    }

    void findInNimbaraFollowsTheHandler()
    {
        QString handler;
        QTemporaryDir folder;
        ControllerUnderTest app({}, std::make_unique<SchemeHandlers>(&handler));
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        auto* find = control<QToolButton>(*app.controller, "findInNimbaraPopup");
        QVERIFY(!find->isEnabled());
        QCOMPARE(find->toolTip(),
            QStringLiteral("No application on this system opens nimbara: links, so these searches go nowhere"));

        // Installed while the window runs: the next look finds it.
        handler = QStringLiteral("Nimbara");
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(app.controller->mainWindow(), &activate);
        QVERIFY(find->isEnabled());
        QCOMPARE(find->toolTip(), QStringLiteral("Find songs that share a tag, in Nimbara"));

        // Removed again: opening the popup looks once more.
        handler.clear();
        emit find->menu()->aboutToShow();
        QVERIFY(!find->isEnabled());
    }

    void aFileWithNothingToFindLeavesThePopupDisabled()
    {
        QString handler = QStringLiteral("Nimbara");
        ControllerUnderTest app({}, std::make_unique<SchemeHandlers>(&handler));
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("cbr-128k-44100-stereo.mp3")));
        QVERIFY(!control<QToolButton>(*app.controller, "findInNimbaraPopup")->isEnabled());
    }

    void everyMenuAndDialogHasItsOwnKeys()
    {
        ControllerUnderTest app;
        // A file whose every tag is set, so that the popups hold their items.
        app.controller->updateValuesForNewPath(fromQString(kFixtures + QStringLiteral("moov-first.m4a")));
        QStringList clashes = menuMnemonicClashes(*app.controller->mainWindow());
        PreferencesDialog preferences(*app.defaults, {});
        preferences.setObjectName(QStringLiteral("preferences"));
        clashes += dialogMnemonicClashes(preferences);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    void mnemonicsDoNotClash()
    {
        ControllerUnderTest app;
        QStringList clashes;
        const std::map<QChar, QString> keys = mnemonicKeys(*app.controller, &clashes);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        for (const char key : {'f', 'e', 'v', 'h'}) QVERIFY(keys.count(QLatin1Char(key)));
    }

    void windowGeometryIsRemembered()
    {
        QVariantMap stored;
        {
            ControllerUnderTest first;
            first.controller->mainWindow()->show();
            first.controller->mainWindow()->resize(720, 480);
            first.controller->showLyrics();
            first.controller->lyricsWindow()->resize(300, 260);
            first.controller->lyricsWindow()->close();
            first.controller->mainWindow()->close();
            for (const char* key : {"geometry/myWindow", "geometry/lyricsWindow"})
                stored.insert(QLatin1String(key), first.defaults->valueForKey(QLatin1String(key)));
        }
        ControllerUnderTest second(stored);
        QCOMPARE(second.controller->mainWindow()->size(), QSize(720, 480));
        QCOMPARE(second.controller->lyricsWindow()->size(), QSize(300, 260));
    }

    void openStartsInTheFolderOfTheFileShown()
    {
        QTemporaryDir folder;
        ControllerUnderTest app;
        app.controller->updateValuesForNewPath(fromQString(writeTaggedFile(folder, QStringLiteral("Café Noir"))));
        app.controller->chooseFileToOpen();
        auto* dialog = app.controller->mainWindow()->findChild<QFileDialog*>(QStringLiteral("openDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
        dialog->reject();
    }

    void theDocumentedSettingsFileTakesOverAnOldOne()
    {
        const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY2(!home.isEmpty(), "the test runs with a settings folder of its own");
        const QDir folder(home + QStringLiteral("/tunewell"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QFile::remove(folder.filePath(QStringLiteral("tunewell.conf")));
        {
            QSettings old(folder.filePath(QStringLiteral("tunewell.ini")), QSettings::IniFormat);
            old.setValue(QStringLiteral("player"), QStringLiteral("mpv"));
        }
        {
            const UserDefaults defaults;
            QCOMPARE(defaults.fileName(), folder.filePath(QStringLiteral("tunewell.conf")));
            QCOMPARE(defaults.stringForKey(QStringLiteral("player")), QStringLiteral("mpv"));
        }
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("tunewell.ini"))));
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("tunewell.conf"))));
    }

    void anOldSettingsFileIsMovedOver()
    {
        QTemporaryDir folder;
        const QString oldFile = folder.filePath(QStringLiteral("tunewell.ini"));
        {
            QSettings old(oldFile, QSettings::IniFormat);
            old.setValue(QStringLiteral("player"), QStringLiteral("mpv"));
            old.setValue(QStringLiteral("finderSync"), QStringLiteral("0"));
        }
        QSettings settings(folder.filePath(QStringLiteral("tunewell.conf")), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("finderSync"), QStringLiteral("1"));
        QVERIFY(UserDefaults::takeOverOldFile(oldFile, settings));
        QCOMPARE(settings.value(QStringLiteral("player")).toString(), QStringLiteral("mpv"));
        // What the new file already holds is the later choice.
        QCOMPARE(settings.value(QStringLiteral("finderSync")).toString(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(oldFile));
        QSettings reread(folder.filePath(QStringLiteral("tunewell.conf")), QSettings::NativeFormat);
        QCOMPARE(reread.value(QStringLiteral("player")).toString(), QStringLiteral("mpv"));
    }
};

QTEST_MAIN(ViewTest)
#include "viewTest.moc"
