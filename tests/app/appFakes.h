#pragma once
// Sources, players and icons that a test controls.

#include "app/AppController.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/fileIcons.h"
#include "app/platform/mediaPlayerSource.h"
#include "app/qtStrings.h"
#include "windowHarness.h"

#include "support/byteBuilders.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <optional>

class FakeCopiedFiles : public CopiedFilesSource {
public:
    std::optional<PathList> copiedPaths() const override { return paths; }
    uint64_t copies() const override { return copyCount; }
    QString refusal() const override { return refused; }
    // A new copy in the file manager; a copy without files may say why.
    void copy(std::optional<PathList> copied, const QString& why = {})
    {
        paths = std::move(copied);
        refused = why;
        ++copyCount;
    }
    std::optional<PathList> paths;
    QString refused;
    uint64_t copyCount = 0;
};

class FakePlayer : public MediaPlayerSource {
public:
    bool isPlayerRunning() const override { return running; }
    void askPlayers() override { ++questions; }
    std::optional<Followed> followedPlayer() const override
    {
        if (!running) return std::nullopt;
        Followed followed;
        followed.busName = QStringLiteral("org.mpris.MediaPlayer2.fake");
        followed.name = name;
        followed.answered = answered;
        followed.silent = silent;
        followed.stopped = stopped;
        followed.track = track;
        followed.position = position;
        return followed;
    }
    bool settled() const override { return isSettled; }
    QList<PlayerChoice> playerChoices() const override
    {
        return running ? QList<PlayerChoice>{{QStringLiteral("fake"), QStringLiteral("Fake")}} : QList<PlayerChoice>();
    }

    // The player goes to a track: a file's path, or any URL it may name.
    void play(const QString& url)
    {
        // Clears what an earlier part of a test set, so the player counts as answering and playing
        // again. It leaves running alone: after running = false, a played track stays hidden.
        answered = true;
        silent = false;
        stopped = false;
        track = playerTrackOfUrl(url);
        // The counter makes each play distinct, even of the same URL: "/a.mp3" played twice gives
        // "1/a.mp3", then "2/a.mp3". This must follow the assignment above, which replaces the
        // whole track.
        track.identity = QString::number(++tracks) + url;
    }
    void play(const NMBStringRef& path) { play(toQString(path)); }

    QString name = QStringLiteral("Fake");  // as the player calls itself
    bool running = true;
    bool answered = false;
    bool silent = false;
    bool stopped = false;
    bool isSettled = true;
    PlayerTrack track;
    std::optional<HeardPosition> position;
    int tracks = 0;
    int questions = 0;
};

class FakeIcons : public FileIcons {
public:
    QIcon iconForFile(const NMBStringRef& path, bool folder) const override
    {
        lastPath = path;
        lastFolder = folder;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::gray);
        return QIcon(pixmap);
    }
    mutable NMBStringRef lastPath;
    mutable bool lastFolder = false;
};

inline const QString kFixtures = QStringLiteral(TUNEWELL_SOURCE_DIR "/tests/fixtures/");

inline Bytes fixtureBytes(const char* name)
{
    // A file that cannot be opened gives empty bytes, not an error.
    std::ifstream in((kFixtures + QLatin1String(name)).toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const QString& path, const Bytes& bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads the file as the window does, then hands the record the extra fields of the test: what
// the readers fill is tested with the readers.
class ExtrasFileWorker : public FileWorker {
public:
    explicit ExtrasFileWorker(recordExtras* extras) : extras_(extras) { }
    void ask(const FileQuestion& question) override
    {
        auto findings = std::make_shared<FileFindings>(findOut(question));
        if (findings->read) findings->record.extras = *extras_;
        deliver(question.id, findings);
    }
    void rename(const NMBStringRef& path, const NMBStringRef& newName, Renamed done) override
    {
        done(renameFile(path, newName));
    }

private:
    recordExtras* extras_;
};

// A controller over fakes, with its settings in a folder of its own.
struct ControllerUnderTest {
    explicit ControllerUnderTest(const QVariantMap& stored = {}, std::unique_ptr<DesktopApps> apps = nullptr,
        std::unique_ptr<FileWorker> files = nullptr)
    {
        const QString settingsFile = settingsFolder.filePath(QStringLiteral("tunewell.conf"));
        storeSettings(settingsFile, stored);
        AppPlatform platform;
        platform.defaults = std::make_unique<UserDefaults>(settingsFile);
        defaults = platform.defaults.get();
        auto copied = std::make_unique<FakeCopiedFiles>();
        copiedFiles = copied.get();
        platform.copiedFiles = std::move(copied);
        auto fakePlayer = std::make_unique<FakePlayer>();
        player = fakePlayer.get();
        platform.player = std::move(fakePlayer);
        auto fakeIcons = std::make_unique<FakeIcons>();
        icons = fakeIcons.get();
        platform.icons = std::move(fakeIcons);
        platform.desktopApps = apps ? std::move(apps) : std::make_unique<GioDesktopApps>();
        // What the window shows of a file, answered at once; the threaded worker has tests of its own.
        platform.files = files ? std::move(files) : std::make_unique<InlineFileWorker>();
        controller = std::make_unique<AppController>(std::move(platform));
    }

    // Declared first, so destroyed last: the folder still exists while the controller is torn
    // down.
    QTemporaryDir settingsFolder;
    UserDefaults* defaults = nullptr;
    FakeCopiedFiles* copiedFiles = nullptr;
    FakePlayer* player = nullptr;
    FakeIcons* icons = nullptr;
    std::unique_ptr<AppController> controller;
};

// The Alt keys of the main window: the menu bar's, the buttons' and the captions' mnemonics, each
// with the text it belongs to; a key that two texts claim is listed as "Alt+X twice, again in T".
inline std::map<QChar, QString> mnemonicKeys(const AppController& controller, QStringList* clashes)
{
    QStringList texts;
    for (const QAction* menu : controller.mainWindow()->findChild<QMenuBar*>(QStringLiteral("menuBar"))->actions())
        texts << menu->text();
    for (const QAbstractButton* button : controller.mainWindow()->findChildren<QAbstractButton*>())
        texts << button->text();
    // Qt gives a label's mnemonic an effect only when the label has a buddy.
    for (const QLabel* label : controller.mainWindow()->findChildren<QLabel*>())
        if (label->buddy()) texts << label->text();
    std::map<QChar, QString> keys;
    for (const QString& text : texts) {
        const qsizetype mark = text.indexOf(QLatin1Char('&'));
        // Skips texts without a mark or with the mark at the very end, where no key follows.
        if (mark < 0 || mark + 1 >= text.size()) continue;
        const QChar key = text.at(mark + 1).toLower();
        if (keys.count(key)) clashes->push_back(QStringLiteral("Alt+%1 twice, again in %2").arg(key, text));
        // The first text keeps the key, since emplace does not overwrite. "&File" and then "&Find"
        // leave 'f' with "&File" and report "Alt+f twice, again in &Find".
        keys.emplace(key, text);
    }
    return keys;
}

// The key that a text's mnemonic claims, lower-case; none for a text without one ("&&" is a
// plain '&').
inline std::optional<QChar> mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return std::nullopt;
}

// "Alt+X twice in PLACE: A, B" for each key that two of the texts claim.
inline QStringList mnemonicClashes(const QString& place, const QStringList& texts)
{
    std::map<QChar, QStringList> claims;
    for (const QString& text : texts)
        if (const std::optional<QChar> key = mnemonicOf(text)) claims[*key].push_back(text);
    QStringList clashes;
    for (const auto& [key, claimants] : claims)
        if (claimants.size() > 1)
            clashes.push_back(
                QStringLiteral("Alt+%1 twice in %2: %3").arg(key, place, claimants.join(QStringLiteral(", "))));
    return clashes;
}

// The clashes of every menu of the window, the popups' menus and submenus included, each menu
// on its own, and of a dialog's captions and buttons.
inline QStringList menuMnemonicClashes(const QWidget& window)
{
    QStringList clashes;
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        QStringList items;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) items << action->text();
        clashes += mnemonicClashes(menu->objectName().isEmpty() ? menu->title() : menu->objectName(), items);
    }
    return clashes;
}

inline QStringList dialogMnemonicClashes(const QWidget& dialog)
{
    QStringList texts;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) texts << button->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy()) texts << label->text();
    return mnemonicClashes(dialog.objectName(), texts);
}
