#include "app/AppController.h"

#include "app/cocoaUtils.h"
#include "app/coverArt.h"
#include "app/elidedLabel.h"
#include "app/platform/displayServer.h"
#include "app/platform/fileAttributes.h"
#include "app/preferencesDialog.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "app/viewBinding.h"
#include "display/fileDisplay.h"
#include "display/nimbaraSearch.h"
#include "display/renameProposals.h"
#include "foundation/numberFormatting.h"
#include "ui_helpWindow.h"
#include "ui_lyricsWindow.h"
#include "ui_mainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int kSyncMenuFinderIndex = 0;
constexpr int kSyncMenuCurrentSongIndex = 2;
constexpr int kSyncMenuSelectionIndex = 3;
constexpr int kIconSide = 200;

// The popup's items, one per offer, each calling the action of its kind. The button's own title
// stays; a popup with nothing to offer is disabled.
template <class Offers, size_t actionCount>
void fillPopup(AppController* controller, QToolButton* popup, const Offers& offers,
    void (AppController::*const (&actions)[actionCount])())
{
    QMenu* menu = popup->menu();
    if (!menu) {
        menu = new QMenu(popup);
        menu->setObjectName(popup->objectName() + QStringLiteral("Menu"));
        popup->setMenu(menu);
    }
    menu->clear();
    for (const auto& offer : offers) {
        const auto kind = static_cast<size_t>(offer.kind);
        if (kind >= actionCount) continue;
        QAction* action = menu->addAction(toQString(offer.menuTitle));
        QObject::connect(action, &QAction::triggered, controller, actions[kind]);
    }
    popup->setEnabled(!menu->isEmpty());
}

int syncMenuIndexOfKind(int kind)
{
    switch (kind) {
    case syncKindITunesSelection: return kSyncMenuSelectionIndex;
    case syncKindCurrentITunesSong: return kSyncMenuCurrentSongIndex;
    default: return kSyncMenuFinderIndex;
    }
}

}  // namespace

AppController::AppController(AppPlatform platform, QObject* parent) : QObject(parent), platform_(std::move(platform))
{
    init();
    awakeFromNib();
}

AppController::~AppController()
{
    for (QWidget* window : {static_cast<QWidget*>(myWindow_.get()), static_cast<QWidget*>(lyricsWindow_.get()),
             static_cast<QWidget*>(helpWindow_.get())})
        if (window->isVisible()) saveGeometry(window);
    amdReleaseAudioMetaData(&currentItem_);
}

void AppController::init()
{
    Q_INIT_RESOURCE(help);
    // First of all: the string tables are chosen by a setting.
    platform_.defaults->registerDefaults(registeredDefaults());
    initStringBundle(fromQString(platform_.defaults->stringForKey(settingKeys::applicationIdentifier)));
    nmbStringInitString();

    myWindow_ = std::make_unique<QMainWindow>();
    ui_ = std::make_unique<Ui::MainWindow>();
    ui_->setupUi(myWindow_.get());
    lyricsWindow_ = std::make_unique<QDialog>();
    lyricsUi_ = std::make_unique<Ui::LyricsWindow>();
    lyricsUi_->setupUi(lyricsWindow_.get());
    helpWindow_ = std::make_unique<QDialog>();
    helpUi_ = std::make_unique<Ui::HelpWindow>();
    helpUi_->setupUi(helpWindow_.get());
    binding_ = mainWindowBinding(*ui_);
    binding_->show(FileDisplayTexts());
    // Dialogs close on Esc by themselves; Ctrl+W as every document window does.
    for (QDialog* window : {lyricsWindow_.get(), helpWindow_.get()}) {
        auto* close = new QShortcut(QKeySequence::Close, window);
        close->setObjectName(QStringLiteral("closeShortcut"));
        connect(close, &QShortcut::activated, window, &QWidget::close);
        window->installEventFilter(this);
    }

    ui_->syncMenu->addItem(tr("Copied files"));
    ui_->syncMenu->insertSeparator(1);
    ui_->syncMenu->addItem(tr("Player: current track"));
    ui_->syncMenu->addItem(tr("Player: selected track"));
    ui_->syncMenu->setItemData(
        kSyncMenuFinderIndex, tr("The file you copied in the file manager (Ctrl+C on one file)"), Qt::ToolTipRole);
    ui_->syncMenu->setItemData(kSyncMenuCurrentSongIndex, tr("The track the media player plays"), Qt::ToolTipRole);
    ui_->syncMenu->setItemData(kSyncMenuSelectionIndex,
        tr("Media players do not share their selection, so this follows the current track too"), Qt::ToolTipRole);

    // Labels are dimmed through the palette, so dark themes stay readable.
    for (QLabel* label : ui_->centralWidget->findChildren<QLabel*>()) {
        if (qobject_cast<ElidedLabel*>(label) || label == ui_->fileIconField) continue;
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    QFont nameFont = ui_->fileNameField->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.25);
    nameFont.setBold(true);
    ui_->fileNameField->setFont(nameFont);

    statusLine_ = new QLabel(ui_->statusBar);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setAccessibleName(tr("Status"));
    ui_->statusBar->addWidget(statusLine_, 1);

    connect(ui_->syncMenu, &QComboBox::activated, this, &AppController::syncMenuActivated);
    connect(ui_->syncCheckbox, &QCheckBox::toggled, this, &AppController::syncCheckboxToggled);
    connect(ui_->quitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(platform_.player.get(), &MediaPlayerSource::playersChanged, this, &AppController::updateStatusLine);
    // A player that tells of a new track is shown without waiting for the next tick.
    connect(platform_.player.get(), &MediaPlayerSource::answerArrived, this, &AppController::updateSelection);
    connect(ui_->lyricsButton, &QPushButton::clicked, this, &AppController::showLyrics);
    connect(ui_->twitterButton, &QPushButton::clicked, this, &AppController::sendToTwitter);
    connect(ui_->helpButton, &QPushButton::clicked, this, &AppController::showHelp);
    connect(ui_->helpAction, &QAction::triggered, this, &AppController::showHelp);
    connect(ui_->homePageAction, &QAction::triggered, this, &AppController::poweredByNimbara);
    connect(ui_->donateAction, &QAction::triggered, this, &AppController::donate);
    connect(ui_->preferencesAction, &QAction::triggered, this, &AppController::showPreferences);
    connect(ui_->openAction, &QAction::triggered, this, &AppController::chooseFileToOpen);
    connect(ui_->copyAllAction, &QAction::triggered, this, &AppController::copyAllFields);
    for (ElidedLabel* value : ui_->centralWidget->findChildren<ElidedLabel*>())
        value->setContextMenuPolicy(Qt::DefaultContextMenu);
    ui_->helpMenu->setToolTipsVisible(true);
    ui_->twitterButton->setProperty("defaultToolTip", ui_->twitterButton->toolTip());
    setupEditTagsMenu();
    setupRenameMenu();
    setupFindInNimbaraMenu();
    myWindow_->setAcceptDrops(true);
    myWindow_->installEventFilter(this);

    ui_->lyricsButton->setEnabled(false);
    ui_->twitterButton->setEnabled(false);
    lyricsUi_->lyricsText->setPlainText(QStringLiteral(" "));
    lyricsUi_->lyricsText->hide();
    showFileIcon(NMBStringRef());
    restoreGeometries();
}

void AppController::awakeFromNib()
{
    gUpdateTimer_ = new QTimer(this);
    gUpdateTimer_->setInterval(kUpdateIntervalMilliseconds);
    connect(gUpdateTimer_, &QTimer::timeout, this, &AppController::updateSelection);
    gUpdateTimer_->start();

    syncType_ = platform_.defaults->valueForKey(settingKeys::syncKind).toInt();
    if (syncType_ != syncKindITunesSelection && syncType_ != syncKindCurrentITunesSong) syncType_ = syncKindFinder;
    ui_->syncMenu->setCurrentIndex(syncMenuIndexOfKind(syncType_));

    {
        const QSignalBlocker restoring(ui_->syncCheckbox);
        ui_->syncCheckbox->setChecked(platform_.defaults->stringForKey(settingKeys::finderSync) == QLatin1String("1"));
    }
    updateStatusLine();
    updateWebActions();
}

bool AppController::applicationOpenFile(const NMBStringRef& path)
{
    showMainWindow();
    return updateValuesForNewPath(path);
}

void AppController::applicationShouldHandleReopen() { showMainWindow(); }

void AppController::openFileFromPasteboard(const QMimeData& pasteboard)
{
    const bool hasText = pasteboard.hasText();
    showMainWindow();
    if (!hasText) return;
    const QString text = pasteboard.text();
    if (!text.isNull()) updateValuesForNewPath(fromQString(text));
}

void AppController::openFileFromText(const QString& text)
{
    QMimeData pasteboard;
    pasteboard.setText(text);
    openFileFromPasteboard(pasteboard);
}

void AppController::showMainWindow() { cocoaUtils::makeKeyAndOrderFront(myWindow_.get()); }

void AppController::chooseSyncKind(int kind)
{
    syncType_ = kind;
    platform_.defaults->setInteger(kind, settingKeys::syncKind);
    updateStatusLine();
    updateSelection();
}

void AppController::useFinderForSync() { chooseSyncKind(syncKindFinder); }
void AppController::useiTunesSelectionForSync() { chooseSyncKind(syncKindITunesSelection); }
void AppController::useCurrentiTunesSongForSync() { chooseSyncKind(syncKindCurrentITunesSong); }

void AppController::syncMenuActivated(int index)
{
    switch (index) {
    case kSyncMenuFinderIndex: useFinderForSync(); break;
    case kSyncMenuCurrentSongIndex: useCurrentiTunesSongForSync(); break;
    case kSyncMenuSelectionIndex: useiTunesSelectionForSync(); break;
    default: break;
    }
}

void AppController::syncCheckboxToggled(bool on)
{
    platform_.defaults->setValue(on ? QStringLiteral("1") : QStringLiteral("0"), settingKeys::finderSync);
    updateStatusLine();
    if (on) updateSelection();
}

void AppController::updateSelection()
{
    if (ui_->syncCheckbox->checkState() != Qt::Checked) return;
    std::optional<PathList> items;
    switch (syncType_) {
    case syncKindFinder: items = getFinderSelection(); break;
    case syncKindITunesSelection: items = getITunesSelection(); break;
    case syncKindCurrentITunesSong: items = getITunesCurrentSong(); break;
    default: return;
    }
    if (!items || items->size() != 1) return;
    updateValuesForNewPath(items->front());
}

std::optional<PathList> AppController::getFinderSelection() const
{
    std::optional<PathList> paths = platform_.copiedFiles->copiedPaths();
    if (!paths || paths->empty()) return std::nullopt;
    return paths;
}

// Media players know no selection: both player sources answer with the current track.
std::optional<PathList> AppController::playerTrackAsList()
{
    if (!isITunesRunning()) return std::nullopt;
    const std::optional<NMBStringRef> answer = platform_.player->takeFreshAnswer();
    if (!answer) return std::nullopt;
    PathList paths;
    if (!answer->isNull() && !answer->view().empty()) paths.push_back(*answer);
    return paths;
}

std::optional<PathList> AppController::getITunesSelection() { return playerTrackAsList(); }
std::optional<PathList> AppController::getITunesCurrentSong() { return playerTrackAsList(); }

bool AppController::isITunesRunning() const { return platform_.player->isPlayerRunning(); }

bool AppController::acceptPath(const NMBStringRef& path)
{
    currentItemType_ = amdAudioFileType(path);
    return currentItemType_ != amdFileTypeNone;
}

bool AppController::updateValuesForNewPath(const NMBStringRef& path)
{
    if (path.isNull() || path == lastPath_) return false;
    lastPath_ = path;
    amdReleaseAudioMetaData(&currentItem_);
    currentItem_ = audioTags();

    const std::optional<uint64_t> size = regularFileSize(path);
    const bool accepted = acceptPath(path);
    const bool read = accepted && amdGetAudioMetaDataForFileOfType(path, currentItemType_, &currentItem_) == 0;
    const FileDisplayTexts texts = fileDisplayTexts(path, size, currentItemType_, read, currentItem_);

    // The details come from the picture's header, as on the command line; a picture that does
    // not decode counts as none.
    const QImage cover = texts.coverArtShown ? amdGetCoverArt(currentItem_) : QImage();
    FileDisplayTexts shown = texts;
    if (cover.isNull()) shown.coverArtDetails = NMBStringRef();
    binding_->show(shown);
    ui_->fileNameField->setPermanentToolTip(toQString(path));
    myWindow_->setWindowTitle(toQString(texts.windowTitle));
    ui_->lyricsButton->setEnabled(texts.lyricsEnabled);
    cocoaUtils::setStringValue(lyricsUi_->lyricsText, texts.lyricsText);
    lyricsUi_->lyricsText->setVisible(texts.lyricsEnabled);
    lyricsUi_->noLyricsLabel->setVisible(!texts.lyricsEnabled);
    const QString song = toQString(texts.songTitle);
    lyricsWindow_->setWindowTitle(tr("Lyrics — %1").arg(song.isEmpty() ? toQString(texts.fileName) : song));
    if (!cover.isNull())
        showCover(cover);
    else
        showFileIcon(path);

    setupFindInNimbaraMenu();
    setupRenameMenu();
    enableTwitterButton();
    updateOpenWithItems();
    emit fieldsWritten();
    return accepted;
}

void AppController::setupRenameMenu()
{
    static constexpr void (AppController::*renames[])() = {&AppController::renameToSongTitle,
        &AppController::renameToTrackNumSongTitle, &AppController::renameToArtistSong,
        &AppController::renameToArtistAlbumSong};
    fillPopup(this, ui_->renamePopup, renameProposals(currentItem_, currentItemType_), renames);
}

void AppController::setupFindInNimbaraMenu()
{
    static constexpr void (AppController::*finds[])() = {&AppController::nmbFindSong, &AppController::nmbFindAlbum,
        &AppController::nmbFindArtist, &AppController::nmbFindYear, &AppController::nmbFindGenre,
        &AppController::nmbFindComposer};
    fillPopup(this, ui_->findInNimbaraPopup, nimbaraSearches(currentItem_), finds);
    connect(ui_->findInNimbaraPopup->menu(), &QMenu::aboutToShow, this, &AppController::nimbaraMenuAboutToShow,
        Qt::UniqueConnection);
    updateNimbaraHandler();
}

void AppController::nimbaraMenuAboutToShow()
{
    updateNimbaraHandler();
    // The handler went away since the last look: the searches would go nowhere.
    if (!ui_->findInNimbaraPopup->isEnabled()) QTimer::singleShot(0, ui_->findInNimbaraPopup->menu(), &QMenu::close);
}

void AppController::showFileIcon(const NMBStringRef& path)
{
    const QIcon icon =
        path.isNull() ? QIcon::fromTheme(QStringLiteral("audio-x-generic")) : platform_.icons->iconForFile(path);
    ui_->fileIconField->setPixmap(icon.pixmap(QSize(kIconSide / 2, kIconSide / 2)));
    ui_->fileIconField->setProperty("showsCover", false);
}

void AppController::showCover(const QImage& cover)
{
    const qreal scale = ui_->fileIconField->devicePixelRatioF();
    const QSize side(qRound(kIconSide * scale), qRound(kIconSide * scale));
    QPixmap pixmap = QPixmap::fromImage(cover.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(scale);
    ui_->fileIconField->setPixmap(pixmap);
    ui_->fileIconField->setProperty("showsCover", true);
    ui_->fileIconField->setProperty("coverSize", cover.size());
}

void AppController::updateStatusLine()
{
    QString text;
    if (!ui_->syncCheckbox->isChecked()) {
        text = tr("Not following");
    } else if (syncType_ == syncKindFinder) {
        text = tr("Following: clipboard");
        if (clipboardSeenOnlyWithFocus())
            text += tr(" (on Wayland, copied files are seen only while this window has focus)");
    } else if (isITunesRunning()) {
        text = tr("Following: %1 (player)").arg(platform_.player->followedPlayerName());
    } else {
        text = tr("No player found");
    }
    statusLine_->setText(text);
}

bool AppController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) saveGeometry(static_cast<QWidget*>(watched));
    if (watched != myWindow_.get()) return QObject::eventFilter(watched, event);
    // A handler may have come or gone while the window was in the background.
    if (event->type() == QEvent::WindowActivate) updateNimbaraHandler();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        openDroppedData(*drop->mimeData());
        drop->acceptProposedAction();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppController::openDroppedData(const QMimeData& data)
{
    if (!data.hasUrls()) {
        openFileFromPasteboard(data);
        return;
    }
    for (const QUrl& url : data.urls()) {
        const NMBStringRef path = pathFromFileUrl(QString::fromLatin1(url.toEncoded()));
        if (!path.isNull()) applicationOpenFile(path);
    }
}

void AppController::chooseFileToOpen()
{
    auto* dialog = new QFileDialog(myWindow_.get(), tr("Open an Audio File"));
    dialog->setObjectName(QStringLiteral("openDialog"));
    dialog->setNameFilters(
        {tr("Audio files (*.mp3 *.mp2 *.m4a *.m4b *.m4p *.m4r *.aac *.wav *.aif *.aiff *.aifc)"), tr("All files (*)")});
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!lastPath_.isNull()) dialog->setDirectory(QFileInfo(toQString(lastPath_)).absolutePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not exec(): the ticks go on while the dialog is open.
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& file) { applicationOpenFile(pathFromBytes(QFile::encodeName(file))); });
    dialog->open();
}

void AppController::showPreferences()
{
    auto* dialog = new PreferencesDialog(*platform_.defaults, platform_.player->playerNames(), myWindow_.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        updateWebActions();
        updateStatusLine();
    });
    dialog->open();
}

void AppController::copyAllFields()
{
    QGuiApplication::clipboard()->setText(binding_->allFieldsText(), QClipboard::Clipboard);
}

namespace {

QString geometryKey(const QWidget* window) { return QStringLiteral("geometry/") + window->objectName(); }

}  // namespace

void AppController::restoreGeometries()
{
    for (QWidget* window : {static_cast<QWidget*>(myWindow_.get()), static_cast<QWidget*>(lyricsWindow_.get()),
             static_cast<QWidget*>(helpWindow_.get())}) {
        const QByteArray geometry = platform_.defaults->valueForKey(geometryKey(window)).toByteArray();
        if (!geometry.isEmpty()) window->restoreGeometry(geometry);
    }
}

void AppController::saveGeometry(QWidget* window)
{
    if (window != myWindow_.get() && window != lyricsWindow_.get() && window != helpWindow_.get()) return;
    platform_.defaults->setValue(window->saveGeometry(), geometryKey(window));
}
