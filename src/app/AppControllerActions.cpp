// The actions offered on the file shown: rename from its tags, searches in Nimbara, the lyrics,
// status, help, home and donation pages, and the tag editors.

#include "app/AppController.h"
#include "app/controls.h"
#include "app/helpPage.h"
#include "app/itemTableWindow.h"
#include "app/plainText.h"
#include "app/platform/applicationService.h"
#include "app/qtStrings.h"
#include "app/registeredDefaults.h"
#include "display/nimbaraSearch.h"
#include "display/renameProposals.h"
#include "display/statusPage.h"
#include "foundation/fileEngine.h"
#include "ui_helpWindow.h"
#include "ui_lyricsWindow.h"
#include "ui_mainWindow.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kStatusMessageMilliseconds = 15000;

std::string utf8(const QString& text) { return text.toStdString(); }

QString refusalText(OSErr result, const NMBStringRef& newName)
{
    switch (result) {
    case dupFNErr: return AppController::tr("A file named “%1” already exists").arg(toQString(newName));
    case permErr: return AppController::tr("Permission denied");
    case wPrErr: return AppController::tr("The file is on a read-only volume");
    case fnfErr: return AppController::tr("The file was moved or deleted");
    case bdNamErr: return AppController::tr("“%1” cannot be a file name").arg(toQString(newName));
    default: return AppController::tr("The file could not be renamed (error %1)").arg(result);
    }
}

}  // namespace

WebSettings AppController::webSettings() const
{
    WebSettings settings;
    settings.twitterHost = utf8(platform_.defaults->stringForKey(settingKeys::twitterHost));
    settings.makerHost = utf8(platform_.defaults->stringForKey(settingKeys::makerHost));
    settings.donationHost = utf8(platform_.defaults->stringForKey(settingKeys::donationHost));
    settings.donationButtonId = utf8(platform_.defaults->stringForKey(settingKeys::donationButtonId));
    return settings;
}

void AppController::renameWith(RenameKind kind)
{
    for (const RenameProposal& proposal : renameProposals(lastPath(), currentItem_, currentItemType_))
        if (proposal.kind == kind) renameFileAtPath(lastPath(), proposal.newName);
}

void AppController::renameToSongTitle() { renameWith(RenameKind::songTitle); }
void AppController::renameToTrackNumSongTitle() { renameWith(RenameKind::trackNumberSongTitle); }
void AppController::renameToArtistSong() { renameWith(RenameKind::artistSong); }
void AppController::renameToArtistAlbumSong() { renameWith(RenameKind::artistAlbumSong); }

void AppController::renameFileAtPath(const NMBStringRef& path, const NMBStringRef& newName)
{
    // The file itself would count as the name being taken.
    if (utCopyLastPathComponent(path).view() == newName.view()) {
        ui_->statusBar->showMessage(
            tr("The file is already named “%1”: nothing needs renaming").arg(toQString(newName)),
            kStatusMessageMilliseconds);
        return;
    }
    // On the worker, as every call that may wait for a disk.
    files_->rename(path, newName, [this, newName](const FileRenamed& renamed) {
        if (renamed.result != noErr) {
            ui_->statusBar->showMessage(refusalText(renamed.result, newName), kStatusMessageMilliseconds);
            return;
        }
        // No Linux source names the renamed file, so the window takes its new path itself.
        updateValuesForNewPath(renamed.newPath);
    });
}

void AppController::openNimbaraSearch(NimbaraSearchKind kind)
{
    for (const NimbaraSearch& search : nimbaraSearches(currentItem_))
        if (search.kind == kind) openAddress(search.url);
}

void AppController::nmbFindSong() { openNimbaraSearch(NimbaraSearchKind::song); }
void AppController::nmbFindAlbum() { openNimbaraSearch(NimbaraSearchKind::album); }
void AppController::nmbFindArtist() { openNimbaraSearch(NimbaraSearchKind::artist); }
void AppController::nmbFindYear() { openNimbaraSearch(NimbaraSearchKind::year); }
void AppController::nmbFindGenre() { openNimbaraSearch(NimbaraSearchKind::genre); }
void AppController::nmbFindComposer() { openNimbaraSearch(NimbaraSearchKind::composer); }

// The text was set with the file's other fields.
void AppController::showLyrics() { controls::bringToFront(lyricsWindow_.get()); }
void AppController::showChapters() { controls::bringToFront(chaptersWindow_.get()); }
void AppController::showAllTags() { controls::bringToFront(tagsWindow_.get()); }

void AppController::openAddress(const NMBStringRef& address)
{
    if (!address.isNull()) openLink(QUrl(toQString(address), QUrl::StrictMode));
}

// Every link goes out through here, so that a launch that cannot happen is said.
void AppController::openLink(const QUrl& url)
{
    const QString scheme = url.scheme();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    QString problem;
    if (platform_.desktopApps->handlerForScheme(scheme).isEmpty())
        problem = web ? tr("No web browser is set up to open %1").arg(url.host())
                      : tr("No application on this system opens %1: links").arg(scheme);
    else if (!QDesktopServices::openUrl(url))
        problem = tr("%1 could not be opened").arg(url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment));
    if (!problem.isEmpty()) ui_->statusBar->showMessage(problem, kStatusMessageMilliseconds);
}

// Enabled exactly when there is a status page to open.
void AppController::enableTwitterButton()
{
    ui_->twitterButton->setEnabled(!listeningStatusURL(currentItem_, webSettings().twitterHost).isNull());
}

void AppController::sendToTwitter() { openAddress(listeningStatusURL(currentItem_, webSettings().twitterHost)); }

void AppController::poweredByNimbara() { openAddress(homePageURL(webSettings())); }
void AppController::donate() { openAddress(donationPageURL(webSettings())); }

void AppController::showHelp()
{
    if (helpWindow_->isVisible()) return;
    QFile page(QStringLiteral(":/help/help.html"));
    const QString html = page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
    helpUi_->helpWebView->setHtml(filledHelpPage(html, helpPageURL(webSettings())));
    controls::bringToFront(helpWindow_.get());
}

void AppController::editWithCreator(uint32_t creatorCode, const QString& alertText)
{
    const QString desktopId = platform_.defaults->stringForKey(settingKeys::editorForCreator(creatorCode));
    if (!openInEditor(desktopId)) {
        // The title stays exact, but window managers cut long titles: the body says it whole.
        QMessageBox alert(QMessageBox::NoIcon, alertText, alertText, QMessageBox::Ok, myWindow_.get());
        alert.setObjectName(QStringLiteral("editorAlert"));
        alert.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        alert.exec();
    }
}

bool AppController::openInEditor(const QString& desktopId, QString* why)
{
    // No file shown, or it has moved since: nothing is handed to the editor.
    // As the last look found it: the window asks the disk nothing here.
    std::string bytes;
    if (lastPath().isNull() || decider_.shownStamp().error != 0 || !NMBStringGetFileSystemPath(lastPath(), &bytes)) {
        if (why) *why = tr("the file was moved or deleted");
        return false;
    }
    return platform_.desktopApps->launchWithFile(desktopId, QByteArray::fromStdString(bytes), why);
}

void AppController::editWithMediaRage()
{
    editWithCreator(kMediaRageCreator, tr("The application Media Rage could not be found and launched."));
}
void AppController::editWithTheTagger()
{
    editWithCreator(kTheTaggerCreator, tr("The application The Tagger could not be found and launched."));
}
void AppController::editWithID3X()
{
    editWithCreator(kID3XCreator, tr("The application ID3X could not be found and launched."));
}

namespace {

// The three editors that a setting maps to a desktop entry, in menu order.
struct MappedEditor {
    uint32_t creator;
    const char* title;
};
constexpr MappedEditor kMappedEditors[] = {{kMediaRageCreator, QT_TRANSLATE_NOOP("AppController", "Media Rage")},
    {kTheTaggerCreator, QT_TRANSLATE_NOOP("AppController", "The Tagger")},
    {kID3XCreator, QT_TRANSLATE_NOOP("AppController", "ID3X")}};
constexpr qsizetype kEditorItemCount = std::size(kMappedEditors);
const QString kOwnDesktopEntry = ApplicationService::kBusName + QStringLiteral(".desktop");

}  // namespace

void AppController::setupEditTagsMenu()
{
    auto* menu = new QMenu(ui_->editTagsPopup);
    menu->setObjectName(QStringLiteral("editTagsMenu"));
    menu->setToolTipsVisible(true);
    menu->setSeparatorsCollapsible(true);
    static constexpr void (AppController::*edits[])() = {
        &AppController::editWithMediaRage, &AppController::editWithTheTagger, &AppController::editWithID3X};
    for (qsizetype i = 0; i < kEditorItemCount; ++i)
        connect(menu->addAction(tr(kMappedEditors[i].title)), &QAction::triggered, this, edits[i]);
    // Applications come and go while the window runs: the list is made as the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &AppController::updateOpenWithItems);
    ui_->editTagsPopup->setMenu(menu);
    updateOpenWithItems();
}

void AppController::updateOpenWithItems()
{
    QMenu* menu = ui_->editTagsPopup->menu();
    const QList<QAction*> items = menu->actions();
    // Nothing of this menu calls here while one of its items runs, so they can go at once.
    for (qsizetype i = kEditorItemCount; i < items.size(); ++i) delete items[i];
    const QString mimeType = lastPath().isNull() ? QString() : shownMimeType_;
    QStringList listed{kOwnDesktopEntry};
    // A mapped editor shows only once it is set; one that is not installed says so, disabled.
    for (qsizetype i = 0; i < kEditorItemCount; ++i) {
        const QString id = platform_.defaults->stringForKey(settingKeys::editorForCreator(kMappedEditors[i].creator));
        const DesktopApp app = id.isEmpty() ? DesktopApp() : platform_.desktopApps->application(id);
        const QString title = tr(kMappedEditors[i].title);
        QAction* editor = items[i];
        editor->setVisible(!id.isEmpty());
        editor->setEnabled(!app.id.isEmpty() && !mimeType.isEmpty());
        editor->setText(app.id.isEmpty() && !id.isEmpty() ? tr("%1 (not installed: %2)").arg(title, id) : title);
        editor->setToolTip(app.id.isEmpty() ? QString() : tr("Opens the file in %1").arg(app.name));
        if (!app.id.isEmpty()) listed.push_back(app.id);
    }
    std::vector<DesktopApp> apps =
        mimeType.isEmpty() ? std::vector<DesktopApp>() : platform_.desktopApps->applicationsForType(mimeType);
    // Known editors that do not list the type still open the file.
    for (const QString& id : knownTagEditorIds()) {
        const DesktopApp known = platform_.desktopApps->application(id);
        if (!known.id.isEmpty()) apps.push_back(known);
    }
    menu->addSeparator();
    for (const DesktopApp& app : apps) {
        if (listed.contains(app.id) || !isTagEditorOrAudioTool(app)) continue;
        listed.push_back(app.id);
        QAction* action = menu->addAction(app.name);
        action->setData(app.id);
        action->setEnabled(!mimeType.isEmpty());
        connect(action, &QAction::triggered, this, [this, id = app.id] { launchOpenWith(id); });
    }
    QAction* other = menu->addAction(tr("Other Application…"));
    other->setObjectName(QStringLiteral("otherApplicationAction"));
    other->setEnabled(!mimeType.isEmpty());
    connect(other, &QAction::triggered, this, &AppController::chooseOtherApplication);
}

void AppController::launchOpenWith(const QString& desktopId)
{
    QString why;
    if (openInEditor(desktopId, &why)) return;
    const QString name = platform_.desktopApps->application(desktopId).name;
    ui_->statusBar->showMessage(why.isEmpty()
            ? tr("The application could not be started")
            : tr("%1 could not be started: %2").arg(name.isEmpty() ? desktopId : name, why),
        kStatusMessageMilliseconds);
}

void AppController::chooseOtherApplication()
{
    auto* dialog = new QDialog(myWindow_.get());
    dialog->setObjectName(QStringLiteral("otherApplicationDialog"));
    dialog->setWindowTitle(tr("Open With"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    const QString name = withoutMnemonics(shownText(toQString(lastPath()).section(QLatin1Char('/'), -1)));
    auto* caption = new QLabel(tr("&Applications that open %1:").arg(name), dialog);
    caption->setTextFormat(Qt::PlainText);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("applicationList"));
    caption->setBuddy(list);
    for (const DesktopApp& app : platform_.desktopApps->applicationsForType(shownMimeType_)) {
        if (app.id == kOwnDesktopEntry) continue;
        auto* item = new QListWidgetItem(app.name, list);
        item->setData(Qt::UserRole, app.id);
    }
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Open)->setEnabled(list->count() > 0);
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(list, &QListWidget::itemActivated, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, this, [this, list] {
        if (const QListWidgetItem* chosen = list->currentItem()) launchOpenWith(chosen->data(Qt::UserRole).toString());
    });
    dialog->open();
}

void AppController::updateWebActions()
{
    const WebSettings settings = webSettings();
    const auto offer = [](QWidget* widget, QAction* action, bool enabled, const QString& missing) {
        const QString toolTip =
            enabled ? QString() : tr("Fill in the setting %1 in the preferences to use this").arg(missing);
        if (widget) widget->setToolTip(enabled ? widget->property("defaultToolTip").toString() : toolTip);
        if (action) {
            action->setEnabled(enabled);
            action->setToolTip(toolTip.isEmpty() ? action->text() : toolTip);
        }
    };
    offer(nullptr, ui_->homePageAction, !settings.makerHost.empty(), settingKeys::makerHost);
    offer(nullptr, ui_->donateAction, !settings.donationHost.empty() && !settings.donationButtonId.empty(),
        settings.donationHost.empty() ? settingKeys::donationHost : settingKeys::donationButtonId);
    offer(ui_->twitterButton, nullptr, !settings.twitterHost.empty(), settingKeys::twitterHost);
    enableTwitterButton();

    updateNimbaraHandler();
}

void AppController::updateNimbaraHandler()
{
    QToolButton* popup = ui_->findInNimbaraPopup;
    const QString handler = platform_.desktopApps->handlerForScheme(QStringLiteral("nimbara"));
    const bool searches = popup->menu() && !popup->menu()->isEmpty();
    popup->setEnabled(searches && !handler.isEmpty());
    popup->setToolTip(handler.isEmpty()
            ? tr("No application on this system opens nimbara: links, so these searches go nowhere")
            : tr("Find songs that share a tag, in %1").arg(handler));
}
