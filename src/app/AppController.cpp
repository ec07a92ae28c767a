#include "app/AppController.h"

#include "analysis/soundAnalysisModule.h"
#include "app/controls.h"
#include "app/coverArt.h"
#include "app/coverStepper.h"
#include "app/elidedLabel.h"
#include "app/itemTableWindow.h"
#include "app/platform/fileAttributes.h"
#include "app/platform/pathTexts.h"
#include "app/playPosition.h"
#include "app/preferencesDialog.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "app/spectrumPane.h"
#include "app/statusLine.h"
#include "app/syncedLyricsView.h"
#include "app/viewBinding.h"
#include "app/windowPlacement.h"
#include "display/fileDisplay.h"
#include "display/nimbaraSearch.h"
#include "display/renameProposals.h"
#include "foundation/fileEngine.h"
#include "foundation/numberFormatting.h"
#include "metadata/formatTable.h"
#include "ui_helpWindow.h"
#include "ui_lyricsWindow.h"
#include "ui_mainWindow.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// The popup's items, one per offer, each calling the action of its kind. The button's own title
// stays; a popup with nothing to offer is disabled.
template <class Offers, size_t actionCount, class TitleOf>
void fillPopup(AppController* controller, QToolButton* popup, const Offers& offers,
    void (AppController::*const (&actions)[actionCount])(), const TitleOf& titleOf)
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
        // Tag texts hold '&', which a menu would take as a mnemonic.
        QAction* action = menu->addAction(QString(titleOf(offer)).replace(QLatin1Char('&'), QLatin1String("&&")));
        QObject::connect(action, &QAction::triggered, controller, actions[kind]);
    }
    popup->setEnabled(!menu->isEmpty());
}

// A title in the user's language. Without a translation the display's own title stands, so
// the English titles stay exactly as the display makes them.
QString translatedTitle(const char* format, const QString& value, const NMBStringRef& displayTitle)
{
    const QString translated = AppController::tr(format);
    if (translated == QLatin1String(format)) return toQString(displayTitle);
    return translated.arg(value);
}

QString renameTitle(const RenameProposal& offer)
{
    return translatedTitle(
        QT_TRANSLATE_NOOP("AppController", "Rename to:   %1"), toQString(offer.newName), offer.menuTitle);
}

QString searchTitle(const NimbaraSearch& offer, const audioRecord& record)
{
    switch (offer.kind) {
    case NimbaraSearchKind::song:
        return translatedTitle(QT_TRANSLATE_NOOP("AppController", "Find all songs \"%1\" in Nimbara"),
            toQString(record.title), offer.menuTitle);
    case NimbaraSearchKind::album:
        return translatedTitle(QT_TRANSLATE_NOOP("AppController", "Find all songs of album \"%1\" in Nimbara"),
            toQString(record.album), offer.menuTitle);
    case NimbaraSearchKind::artist:
        return translatedTitle(QT_TRANSLATE_NOOP("AppController", "Find all songs of artist \"%1\" in Nimbara"),
            toQString(record.artist), offer.menuTitle);
    case NimbaraSearchKind::year:
        return translatedTitle(QT_TRANSLATE_NOOP("AppController", "Find all songs of %1 in Nimbara"),
            QString::number(record.year), offer.menuTitle);
    case NimbaraSearchKind::genre:
        return translatedTitle(QT_TRANSLATE_NOOP("AppController", "Find all songs of genre \"%1\" in Nimbara"),
            toQString(record.genreText), offer.menuTitle);
    case NimbaraSearchKind::composer:
        return translatedTitle(QT_TRANSLATE_NOOP("AppController", "Find all songs of composer \"%1\" in Nimbara"),
            toQString(record.composer), offer.menuTitle);
    }
    return toQString(offer.menuTitle);
}

}  // namespace

AppController::AppController(AppPlatform platform, QObject* parent) : QObject(parent), platform_(std::move(platform))
{
    clock_.start();
    files_ = platform_.files ? std::move(platform_.files) : std::make_unique<ThreadedFileWorker>();
    files_->setAnswered([this](uint64_t id, std::shared_ptr<FileFindings> findings) { fileAnswered(id, findings); });
    init();
    startFollowing();
}

AppController::~AppController()
{
    for (QWidget* window : windows())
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
    // Links leave through openLink, which says when no application takes them.
    helpUi_->helpWebView->setOpenExternalLinks(false);
    helpUi_->helpWebView->setOpenLinks(false);
    connect(helpUi_->helpWebView, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty())
            helpUi_->helpWebView->scrollToAnchor(link.fragment());
        else
            openLink(link);
    });
    chaptersWindow_ = std::make_unique<ItemTableWindow>(
        QStringLiteral("chaptersWindow"), tr("Chapters"), QStringList{tr("Start"), tr("Title")});
    tagsWindow_ = std::make_unique<ItemTableWindow>(
        QStringLiteral("tagsWindow"), tr("All Tags"), QStringList{tr("Key"), tr("Value")});
    binding_ = mainWindowBinding(*ui_, *lyricsUi_, chaptersWindow_.get(), tagsWindow_.get());
    covers_ = new CoverStepper(
        ui_->fileIconField, ui_->coverCaptionLabel, ui_->coverPreviousButton, ui_->coverNextButton, this);
    binding_->show(ShownFile());
    // Dialogs close on Esc by themselves; Ctrl+W as every document window does.
    for (QDialog* window : {lyricsWindow_.get(), helpWindow_.get()}) {
        auto* close = new QShortcut(QKeySequence::Close, window);
        close->setObjectName(QStringLiteral("closeShortcut"));
        connect(close, &QShortcut::activated, window, &QWidget::close);
    }
    for (QWidget* window : windows())
        if (window != myWindow_.get()) window->installEventFilter(this);

    sources_ = std::make_unique<FollowedSources>(platform_.copiedFiles.get(), platform_.player.get());
    sources_->fillMenu(ui_->syncMenu);

    // Labels are dimmed through the palette, so dark themes stay readable.
    for (QLabel* label : ui_->centralWidget->findChildren<QLabel*>()) {
        if (qobject_cast<ElidedLabel*>(label) || label == ui_->fileIconField) continue;
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    QFont nameFont = ui_->fileNameField->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.25);
    nameFont.setBold(true);
    ui_->fileNameField->setFont(nameFont);

    statusLine_ = new StatusLine(ui_->statusBar);
    ui_->statusBar->addPermanentWidget(statusLine_, 1);
    statusLine_->sayMessagesOf(ui_->statusBar);

    connect(ui_->syncMenu, &QComboBox::activated, this, &AppController::syncMenuActivated);
    connect(ui_->syncCheckbox, &QCheckBox::toggled, this, &AppController::syncCheckboxToggled);
    connect(ui_->quitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(platform_.player.get(), &MediaPlayerSource::playersChanged, this, &AppController::updateStatusLine);
    // A player that tells of a new track is shown without waiting for the next tick.
    connect(platform_.player.get(), &MediaPlayerSource::answerArrived, this, &AppController::updateSelection);
    positionTimer_ = new QTimer(this);
    positionTimer_->setObjectName(QStringLiteral("positionTimer"));
    positionTimer_->setInterval(kPositionIntervalMilliseconds);
    connect(positionTimer_, &QTimer::timeout, this, &AppController::followPlayPosition);
    connect(platform_.player.get(), &MediaPlayerSource::positionHeard, this, &AppController::followPlayPosition);
    if (soundAnalysisBuiltIn()) {
        spectrum_ =
            new SpectrumPane({ui_->spectrumView, ui_->spectrumProgress, ui_->losslessCheckField,
                                 ui_->losslessCheckLabel, ui_->loudnessField, ui_->loudnessLabel, ui_->statusBar},
                this);
        connect(ui_->spectrumToggle, &QCheckBox::toggled, this, &AppController::setSpectrumShown);
        connect(ui_->spectrumAction, &QAction::toggled, ui_->spectrumToggle, &QCheckBox::setChecked);
        const bool shown = platform_.defaults->stringForKey(settingKeys::showSpectrum) == QLatin1String("1");
        ui_->spectrumToggle->setChecked(shown);
        setSpectrumShown(shown);
    } else {
        // Built without the analysis: nothing of it is offered.
        for (QWidget* widget :
            std::initializer_list<QWidget*>{ui_->spectrumToggle, ui_->spectrumProgress, ui_->spectrumView})
            widget->hide();
        ui_->spectrumAction->setVisible(false);
        showValueRow(ui_->losslessCheckField, ui_->losslessCheckLabel, QString());
        showValueRow(ui_->loudnessField, ui_->loudnessLabel, QString());
    }
    connect(ui_->lyricsButton, &QPushButton::clicked, this, &AppController::showLyrics);
    connect(ui_->chaptersButton, &QPushButton::clicked, this, &AppController::showChapters);
    connect(ui_->allTagsButton, &QPushButton::clicked, this, &AppController::showAllTags);
    connect(ui_->twitterButton, &QPushButton::clicked, this, &AppController::sendToTwitter);
    connect(ui_->helpButton, &QPushButton::clicked, this, &AppController::showHelp);
    connect(ui_->helpAction, &QAction::triggered, this, &AppController::showHelp);
    connect(ui_->homePageAction, &QAction::triggered, this, &AppController::poweredByNimbara);
    connect(ui_->donateAction, &QAction::triggered, this, &AppController::donate);
    connect(ui_->preferencesAction, &QAction::triggered, this, &AppController::showPreferences);
    connect(ui_->openAction, &QAction::triggered, this, &AppController::chooseFileToOpen);
    connect(ui_->reloadAction, &QAction::triggered, this, &AppController::reloadShownFile);
    connect(ui_->copyAllAction, &QAction::triggered, this, &AppController::copyAllFields);
    ui_->helpMenu->setToolTipsVisible(true);
    ui_->twitterButton->setProperty("defaultToolTip", ui_->twitterButton->toolTip());
    setupEditTagsMenu();
    setupRenameMenu();
    setupFindInNimbaraMenu();
    myWindow_->setAcceptDrops(true);
    myWindow_->installEventFilter(this);

    ui_->twitterButton->setEnabled(false);
    restoreGeometries();
}

void AppController::startFollowing()
{
    tickTimer_ = new QTimer(this);
    tickTimer_->setObjectName(QStringLiteral("tickTimer"));
    tickTimer_->setInterval(kUpdateIntervalMilliseconds);
    connect(tickTimer_, &QTimer::timeout, this, &AppController::updateSelection);
    tickTimer_->start();

    const SyncKind& stored = sources_->kindOrDefault(platform_.defaults->valueForKey(settingKeys::syncKind).toInt());
    syncType_ = stored.kind;
    ui_->syncMenu->setCurrentIndex(stored.menuIndex);

    {
        const QSignalBlocker restoring(ui_->syncCheckbox);
        ui_->syncCheckbox->setChecked(platform_.defaults->stringForKey(settingKeys::finderSync) == QLatin1String("1"));
    }
    updateStatusLine();
    updateWebActions();
}

void AppController::applicationOpenFile(const NMBStringRef& path)
{
    showMainWindow();
    sources_->noteExplicitOpen();
    updateValuesForNewPath(path);
}

void AppController::applicationShouldHandleReopen() { showMainWindow(); }

void AppController::openFileFromPasteboard(const QMimeData& pasteboard)
{
    const bool hasText = pasteboard.hasText();
    showMainWindow();
    if (!hasText) return;
    const QString text = pasteboard.text();
    if (text.isNull()) return;
    PathRefusal why = PathRefusal::none;
    const std::optional<PathList> paths = pathsOfText(text, &why);
    if (!paths) {
        refuse(why, text);
        return;
    }
    sources_->noteExplicitOpen();
    updateValuesForNewPath(paths->front());
}

void AppController::openFileFromText(const QString& text)
{
    QMimeData pasteboard;
    pasteboard.setText(text);
    openFileFromPasteboard(pasteboard);
}

void AppController::openFileUrls(const QStringList& urls)
{
    PathRefusal firstRefusal = PathRefusal::none;
    for (const QString& url : urls) {
        PathRefusal why = PathRefusal::none;
        const NMBStringRef path = pathOfOpenedUrl(url, &why);
        if (!path.isNull()) {
            applicationOpenFile(path);
            return;
        }
        if (firstRefusal == PathRefusal::none) firstRefusal = why;
    }
    showMainWindow();
    if (!urls.isEmpty()) refuse(firstRefusal, urls.front());
}

void AppController::refuse(PathRefusal why, const QString& given)
{
    answerProblem_ = refusalText(why, given);
    updateStatusLine();
}

void AppController::showMainWindow() { controls::bringToFront(myWindow_.get()); }

void AppController::chooseSyncKind(int kind)
{
    syncType_ = kind;
    platform_.defaults->setInteger(kind, settingKeys::syncKind);
    // A source just chosen shows its file at once, even one that an opened file replaced.
    sources_->forget(kind);
    answerProblem_.clear();
    updateStatusLine();
    updateSelection();
}

void AppController::followCopiedFiles() { chooseSyncKind(syncKindCopiedFiles); }
void AppController::followPlayerSelection() { chooseSyncKind(syncKindPlayerSelection); }
void AppController::followPlayerTrack() { chooseSyncKind(syncKindPlayerTrack); }

void AppController::syncMenuActivated(int index)
{
    if (const SyncKind* kind = sources_->kindAtMenuIndex(index)) chooseSyncKind(kind->kind);
}

void AppController::syncCheckboxToggled(bool on)
{
    platform_.defaults->setValue(on ? QStringLiteral("1") : QStringLiteral("0"), settingKeys::finderSync);
    if (on) sources_->forget(syncType_);
    answerProblem_.clear();
    updateStatusLine();
    if (on) updateSelection();
}

void AppController::updateSelection()
{
    decider_.tick(now());
    askWorker();
    if (ui_->syncCheckbox->checkState() != Qt::Checked) return;
    // A source replaces the file shown only when its own answer changed: a file opened by hand
    // stays while the clipboard or the player keep naming what they named before.
    const std::optional<SourceAnswer> changed = sources_->changedAnswer(syncType_);
    if (changed) takeSourceAnswer(*changed);
    updateStatusLine();
}

void AppController::takeSourceAnswer(const SourceAnswer& answer)
{
    if (answer.paths && answer.paths->size() == 1) {
        answerProblem_.clear();
        // A copied folder is refused once the worker has looked: the file shown stays.
        decider_.request(answer.paths->front(), ShowDecider::Origin::source, false, now());
        askWorker();
    } else {
        // The reason is what the source says now: none once a stopped player has quit.
        answerProblem_ = answer.blankReason;
    }
}

void AppController::updateValuesForNewPath(const NMBStringRef& path)
{
    decider_.request(path, ShowDecider::Origin::request, false, now());
    askWorker();
}

void AppController::reloadShownFile()
{
    decider_.reloadShown(now());
    askWorker();
}

int64_t AppController::now() const { return clock_.elapsed(); }

void AppController::askWorker()
{
    while (std::optional<FileQuestion> question = decider_.takeQuestion()) files_->ask(*question);
}

void AppController::fileAnswered(uint64_t id, const std::shared_ptr<FileFindings>& findings)
{
    switch (decider_.answered(id, findings->answer, now())) {
    case ShowDecider::Verdict::show: showFindings(*findings); break;
    case ShowDecider::Verdict::gone:
        // What was read stays in view, and the status line says where it went.
        fileProblem_ = goneFileProblem(ui_->fileNameField->fullText());
        break;
    case ShowDecider::Verdict::folderRefused:
        answerProblem_ =
            tr("%1 is a folder: copy one file to show it").arg(toQString(utCopyLastPathComponent(findings->path)));
        break;
    case ShowDecider::Verdict::dropped:
    case ShowDecider::Verdict::unchanged:
    case ShowDecider::Verdict::reread: break;
    }
    askWorker();
    updateStatusLine();
}

void AppController::showFindings(const FileFindings& findings)
{
    const NMBStringRef& path = findings.path;
    const FileStamp& stamp = findings.answer.before;
    amdReleaseAudioMetaData(&currentItem_);
    currentItem_ = findings.record;
    currentItemType_ = findings.type;
    shownMimeType_ = findings.mimeType;

    const std::optional<uint64_t> size =
        stamp.error == 0 && stamp.regular ? std::optional<uint64_t>(stamp.size) : std::nullopt;
    const FileDisplayTexts texts = fileDisplayTexts(path, size, currentItemType_, findings.read, currentItem_);
    answerProblem_.clear();
    fileProblem_ = shownFileProblem(
        {toQString(texts.fileName), stamp, findings.accepted, findings.read, findings.readAccessError});

    // The details come from the picture's header, as on the command line; a picture that does
    // not decode counts as none.
    ShownFile shown{
        texts, toQString(path), texts.coverArtShown ? findings.cover : QImage(), QIcon(), &currentItem_.extras};
    if (shown.cover.isNull()) {
        shown.texts.coverArtDetails = NMBStringRef();
        shown.icon = platform_.icons->iconForFile(path, stamp.error == 0 && stamp.folder);
    }
    binding_->show(shown);
    covers_->setPictures(currentItem_.extras.pictures, currentItem_.cover, shown.cover, shown.icon);
    if (spectrum_) {
        if (findings.read)
            spectrum_->showFile(path, stamp);
        else
            spectrum_->showNoFile();
    }
    followPlayPosition();

    setupFindInNimbaraMenu();
    setupRenameMenu();
    enableTwitterButton();
    updateOpenWithItems();
    emit fieldsWritten();
}

void AppController::setupRenameMenu()
{
    static constexpr void (AppController::*renames[])() = {&AppController::renameToSongTitle,
        &AppController::renameToTrackNumSongTitle, &AppController::renameToArtistSong,
        &AppController::renameToArtistAlbumSong};
    fillPopup(
        this, ui_->renamePopup, renameProposals(lastPath(), currentItem_, currentItemType_), renames, renameTitle);
}

void AppController::setupFindInNimbaraMenu()
{
    static constexpr void (AppController::*finds[])() = {&AppController::nmbFindSong, &AppController::nmbFindAlbum,
        &AppController::nmbFindArtist, &AppController::nmbFindYear, &AppController::nmbFindGenre,
        &AppController::nmbFindComposer};
    fillPopup(this, ui_->findInNimbaraPopup, nimbaraSearches(currentItem_), finds,
        [this](const NimbaraSearch& offer) { return searchTitle(offer, currentItem_); });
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

void AppController::updateStatusLine()
{
    const NMBStringRef waiting = decider_.waitingFor(now());
    if (!waiting.isNull())
        statusLine_->say(waitingForDiskText(toQString(utCopyLastPathComponent(waiting))));
    else if (!answerProblem_.isEmpty())
        statusLine_->say(answerProblem_);
    else if (!fileProblem_.isEmpty())
        statusLine_->say(fileProblem_);
    else if (decider_.stillBeingWritten())
        statusLine_->say(stillBeingWrittenText(ui_->fileNameField->fullText()));
    else if (!ui_->syncCheckbox->isChecked())
        statusLine_->say(tr("Not following"));
    else
        statusLine_->say(sources_->kindOrDefault(syncType_).source->followingText());
}

std::optional<int64_t> AppController::playPositionInShownFileMs() const
{
    if (ui_->syncCheckbox->checkState() != Qt::Checked ||
        (syncType_ != syncKindPlayerTrack && syncType_ != syncKindPlayerSelection))
        return std::nullopt;
    const std::optional<MediaPlayerSource::Followed> followed = platform_.player->followedPlayer();
    if (!followed || !followed->answered || !followed->position || followed->stopped ||
        followed->track.kind != PlayerTrack::Kind::file || lastPath().isNull() || !(followed->track.path == lastPath()))
        return std::nullopt;
    return positionNowMs(*followed->position, monotonicMs());
}

void AppController::followPlayPosition()
{
    const bool lyrics = lyricsWindow_->isVisible() && !currentItem_.extras.syncedLyrics.empty();
    const bool spectrum = spectrum_ && spectrum_->isOn();
    const std::optional<int64_t> position = lyrics || spectrum ? playPositionInShownFileMs() : std::nullopt;
    markSyncedLine(lyricsUi_->syncedLyricsTable,
        lyrics && position ? syncedLineAt(currentItem_.extras.syncedLyrics, *position) : -1);
    if (spectrum_) spectrum_->setPlayheadMs(spectrum ? position : std::nullopt);
}

void AppController::setSpectrumShown(bool shown)
{
    platform_.defaults->setValue(shown ? QStringLiteral("1") : QStringLiteral("0"), settingKeys::showSpectrum);
    {
        const QSignalBlocker quiet(ui_->spectrumAction);
        ui_->spectrumAction->setChecked(shown);
    }
    spectrum_->setOn(shown);
    updatePositionTimer();
    followPlayPosition();
}

void AppController::updatePositionTimer()
{
    // Only while something shows the position: the timer asks nothing of the bus, but it wakes.
    if (lyricsWindow_->isVisible() || (spectrum_ && spectrum_->isOn()))
        positionTimer_->start();
    else
        positionTimer_->stop();
}

bool AppController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) saveGeometry(static_cast<QWidget*>(watched));
    if (watched == lyricsWindow_.get() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // After the event: the window's visibility then says what it is.
        QTimer::singleShot(0, this, [this] {
            updatePositionTimer();
            followPlayPosition();
        });
    }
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
    // A value dragged out of a field is text, not a path: only files and their paths are taken.
    PathRefusal why = PathRefusal::none;
    const std::optional<PathList> paths = copiedFilePaths(data, &why);
    if (paths) {
        applicationOpenFile(paths->front());
        return;
    }
    refuse(why, quotedOfData(data));
}

void AppController::chooseFileToOpen()
{
    auto* dialog = new QFileDialog(myWindow_.get(), tr("Open an Audio File"));
    dialog->setObjectName(QStringLiteral("openDialog"));
    QStringList patterns;
    for (const amdFormat& format : amdFormats())
        for (std::string_view suffix : format.suffixes)
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix.data(), qsizetype(suffix.size())));
    dialog->setNameFilters({tr("Audio files (%1)").arg(patterns.join(QLatin1Char(' '))), tr("All files (*)")});
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!lastPath().isNull()) dialog->setDirectory(QFileInfo(toQString(lastPath())).absolutePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not exec(): the ticks go on while the dialog is open.
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& file) { applicationOpenFile(pathFromBytes(QFile::encodeName(file))); });
    dialog->open();
}

void AppController::showPreferences()
{
    auto* dialog = new PreferencesDialog(*platform_.defaults, platform_.player->playerChoices(), myWindow_.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        updateWebActions();
        updateStatusLine();
    });
    dialog->open();
}

void AppController::copyAllFields()
{
    QString lines = binding_->allFieldsText();
    // What the analysis found, once it has.
    for (const auto& [value, caption] : {std::pair{ui_->losslessCheckField, ui_->losslessCheckLabel},
             std::pair{ui_->loudnessField, ui_->loudnessLabel}})
        if (!value->fullText().isEmpty()) lines += fieldLine(*caption, value->fullText());
    QGuiApplication::clipboard()->setText(lines, QClipboard::Clipboard);
}

namespace {

QString geometryKey(const QWidget* window) { return QStringLiteral("geometry/") + window->objectName(); }

}  // namespace

std::vector<QWidget*> AppController::windows() const
{
    return {myWindow_.get(), lyricsWindow_.get(), helpWindow_.get(), chaptersWindow_.get(), tagsWindow_.get()};
}

void AppController::restoreGeometries()
{
    for (QWidget* window : windows()) {
        const QByteArray geometry = platform_.defaults->valueForKey(geometryKey(window)).toByteArray();
        restoreWindowGeometry(window, geometry);
    }
}

void AppController::saveGeometry(QWidget* window)
{
    const std::vector<QWidget*> remembered = windows();
    if (std::find(remembered.cbegin(), remembered.cend(), window) == remembered.cend()) return;
    platform_.defaults->setValue(window->saveGeometry(), geometryKey(window));
}
