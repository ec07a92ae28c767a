#pragma once
// The window's controller: which file the window shows and when, and what it shows of it.

#include "app/followedSources.h"
#include "app/platform/copiedFilesSource.h"
#include "app/platform/desktopApps.h"
#include "app/platform/fileAttributes.h"
#include "app/platform/fileIcons.h"
#include "app/platform/fileWorker.h"
#include "app/platform/mediaPlayerSource.h"
#include "app/platform/userDefaults.h"
#include "app/showDecider.h"
#include "display/nimbaraSearch.h"
#include "display/renameProposals.h"
#include "display/webSettings.h"
#include "foundation/stringEngine.h"
#include "metadata/audioMetaData.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CoverStepper;
class ItemTableWindow;
class SpectrumPane;
class QLabel;
class StatusLine;
class QMainWindow;
class QMimeData;
class QTimer;
class QUrl;
class QWidget;
class ViewBinding;

namespace Ui {
class MainWindow;
class LyricsWindow;
class HelpWindow;
}  // namespace Ui

// What the controller is given of the platform; tests hand in their own.
struct AppPlatform {
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<CopiedFilesSource> copiedFiles;
    std::unique_ptr<MediaPlayerSource> player;
    std::unique_ptr<FileIcons> icons;
    std::unique_ptr<DesktopApps> desktopApps;
    // The file-system calls; a threaded worker when none is given.
    std::unique_ptr<FileWorker> files;
};

class AppController : public QObject {
    Q_OBJECT

public:
    static constexpr int kUpdateIntervalMilliseconds = 200;
    // How often a mark of the play position moves, from what the player last said.
    static constexpr int kPositionIntervalMilliseconds = 100;

    explicit AppController(AppPlatform platform, QObject* parent = nullptr);
    ~AppController() override;

    // Requests from outside: files opened with the application or dropped on it, and text
    // handed over as a path. What is opened stays until a followed source names something new.
    void applicationOpenFile(const NMBStringRef& path);
    void applicationShouldHandleReopen();
    // Text that is an absolute path or a file: URL; other text is refused on the status line.
    void openFileFromPasteboard(const QMimeData& pasteboard);
    void openFileFromText(const QString& text);
    // The first of several file: URLs; none that is a file is refused on the status line.
    void openFileUrls(const QStringList& urls);
    // Files dropped on the window, or text that names files.
    void openDroppedData(const QMimeData& data);

    void showMainWindow();
    void followCopiedFiles();
    void followPlayerSelection();
    void followPlayerTrack();

    // One tick: the stamp check of the file shown, and the followed source's answer.
    void updateSelection();
    void reloadShownFile();

    // Shown once the worker has read it; the same path again only when the file changed.
    void updateValuesForNewPath(const NMBStringRef& path);
    void enableTwitterButton();
    void setupRenameMenu();
    void setupFindInNimbaraMenu();

    // The actions on the file shown.
    void renameToSongTitle();
    void renameToTrackNumSongTitle();
    void renameToArtistSong();
    void renameToArtistAlbumSong();
    // Renamed on the worker; the file is shown under its new name, or the status line says why not.
    void renameFileAtPath(const NMBStringRef& path, const NMBStringRef& newName);
    void nmbFindSong();
    void nmbFindAlbum();
    void nmbFindArtist();
    void nmbFindYear();
    void nmbFindGenre();
    void nmbFindComposer();
    void showLyrics();
    void showChapters();
    void showAllTags();
    void sendToTwitter();
    void showHelp();
    void poweredByNimbara();
    void donate();
    void editWithMediaRage();
    void editWithTheTagger();
    void editWithID3X();
    void showPreferences();
    void chooseFileToOpen();
    // Every field as "Label: value" lines, on the clipboard.
    void copyAllFields();

    QMainWindow* mainWindow() const { return myWindow_.get(); }
    QWidget* lyricsWindow() const { return lyricsWindow_.get(); }
    QWidget* helpWindow() const { return helpWindow_.get(); }
    ItemTableWindow* chaptersWindow() const { return chaptersWindow_.get(); }
    ItemTableWindow* tagsWindow() const { return tagsWindow_.get(); }
    // Null in a build without the analysis.
    SpectrumPane* spectrum() const { return spectrum_; }
    int syncType() const { return syncType_; }
    const NMBStringRef& lastPath() const { return decider_.shownPath(); }
    const audioRecord& currentItem() const { return currentItem_; }
    int16_t currentItemType() const { return currentItemType_; }

signals:
    void fieldsWritten();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init();
    void startFollowing();
    void chooseSyncKind(int kind);
    void syncMenuActivated(int index);
    void syncCheckboxToggled(bool on);
    void takeSourceAnswer(const SourceAnswer& answer);
    int64_t now() const;
    // Hands the decider's questions to the worker.
    void askWorker();
    void fileAnswered(uint64_t id, const std::shared_ptr<FileFindings>& findings);
    void showFindings(const FileFindings& findings);
    // Says on the status line that what was given names no file.
    void refuse(PathRefusal why, const QString& given);
    void updateStatusLine();
    WebSettings webSettings() const;
    void renameWith(RenameKind kind);
    void openNimbaraSearch(NimbaraSearchKind kind);
    void openAddress(const NMBStringRef& address);
    void openLink(const QUrl& url);
    void editWithCreator(uint32_t creatorCode, const QString& alertText);
    // why, when given, tells what failed.
    bool openInEditor(const QString& desktopId, QString* why = nullptr);
    void setupEditTagsMenu();
    // The applications that open the file shown, after the three editors, and Other Application.
    void updateOpenWithItems();
    void launchOpenWith(const QString& desktopId);
    void chooseOtherApplication();
    // Disables what needs a setting that is empty, and says which one.
    void updateWebActions();
    // Disables the searches while no application opens nimbara: links, and says so.
    void updateNimbaraHandler();
    void nimbaraMenuAboutToShow();
    void restoreGeometries();
    void saveGeometry(QWidget* window);
    // Where the followed player is in the file shown, carried forward to now; none unless a player
    // is followed, plays the file shown and tells its position.
    std::optional<int64_t> playPositionInShownFileMs() const;
    // Marks the synced line sung now in the lyrics window, and the playhead on the spectrum.
    void followPlayPosition();
    void setSpectrumShown(bool shown);
    void updatePositionTimer();
    // Every window whose place is remembered, the main window first.
    std::vector<QWidget*> windows() const;

    AppPlatform platform_;
    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<Ui::LyricsWindow> lyricsUi_;
    std::unique_ptr<Ui::HelpWindow> helpUi_;
    std::unique_ptr<ViewBinding> binding_;
    std::unique_ptr<QMainWindow> myWindow_;
    std::unique_ptr<QDialog> lyricsWindow_;
    std::unique_ptr<QDialog> helpWindow_;
    std::unique_ptr<ItemTableWindow> chaptersWindow_;
    std::unique_ptr<ItemTableWindow> tagsWindow_;
    SpectrumPane* spectrum_ = nullptr;
    CoverStepper* covers_ = nullptr;
    std::unique_ptr<FollowedSources> sources_;
    std::unique_ptr<FileWorker> files_;
    StatusLine* statusLine_ = nullptr;
    QTimer* tickTimer_ = nullptr;
    // Moves the marks of the play position while a window shows them; asks nothing of the bus.
    QTimer* positionTimer_ = nullptr;
    ShowDecider decider_;
    QElapsedTimer clock_;
    // What Open With offers for the file shown, as the worker found its type.
    QString shownMimeType_;
    // Why the shown file shows nothing, and why the last answer or request showed no file; the
    // status line says these instead of what is followed.
    QString fileProblem_;
    QString answerProblem_;
    audioRecord currentItem_;
    int16_t currentItemType_ = amdFileTypeNone;
    int syncType_ = 0;
};
