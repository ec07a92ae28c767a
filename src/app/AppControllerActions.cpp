// The actions offered on the file shown: rename from its tags, searches in Nimbara, the lyrics,
// status, help, home and donation pages, and the tag editors.

#include "app/AppController.h"
#include "app/cocoaUtils.h"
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
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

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
    for (const RenameProposal& proposal : renameProposals(currentItem_, currentItemType_))
        if (proposal.kind == kind) renameFileAtPath(lastPath_, proposal.newName);
}

void AppController::renameToSongTitle() { renameWith(RenameKind::songTitle); }
void AppController::renameToTrackNumSongTitle() { renameWith(RenameKind::trackNumberSongTitle); }
void AppController::renameToArtistSong() { renameWith(RenameKind::artistSong); }
void AppController::renameToArtistAlbumSong() { renameWith(RenameKind::artistAlbumSong); }

bool AppController::renameFileAtPath(const NMBStringRef& path, const NMBStringRef& newName)
{
    FSRef item;
    OSErr result = feMakeFSRefFromPath(path, &item);
    FSRef renamed;
    if (result == noErr) result = feRenameFolder(item, newName, &renamed);
    if (result != noErr) {
        ui_->statusBar->showMessage(refusalText(result, newName), kStatusMessageMilliseconds);
        return false;
    }
    // No Linux source names the renamed file, so the window takes its new path itself.
    updateValuesForNewPath(NMBStringFromFileSystemPath(renamed.path));
    return true;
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
void AppController::showLyrics() { cocoaUtils::makeKeyAndOrderFront(lyricsWindow_.get()); }

void AppController::openAddress(const NMBStringRef& address)
{
    if (!address.isNull()) QDesktopServices::openUrl(QUrl(toQString(address), QUrl::StrictMode));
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
    QString html = page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
    const NMBStringRef online = helpPageURL(webSettings());
    if (!online.isNull()) {
        html.replace(QStringLiteral("<!-- online-help -->"),
            tr("<p>This help is also <a href=\"%1\">online</a>.</p>").arg(toQString(online).toHtmlEscaped()));
    }
    helpUi_->helpWebView->setHtml(html);
    cocoaUtils::makeKeyAndOrderFront(helpWindow_.get());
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

bool AppController::openInEditor(const QString& desktopId)
{
    // No file shown, or it has moved since: nothing is handed to the editor.
    FSRef file;
    if (lastPath_.isNull() || feMakeFSRefFromPath(lastPath_, &file) != noErr) return false;
    return platform_.desktopApps->launchWithFile(desktopId, QByteArray::fromStdString(file.path));
}

void AppController::editWithMediaRage()
{
    editWithCreator(kMediaRageCreator, QStringLiteral("The application Media Rage could not be found and launched."));
}
void AppController::editWithTheTagger()
{
    editWithCreator(kTheTaggerCreator, QStringLiteral("The application The Tagger could not be found and launched."));
}
void AppController::editWithID3X()
{
    editWithCreator(kID3XCreator, QStringLiteral("The application ID3X could not be found and launched."));
}

void AppController::setupEditTagsMenu()
{
    auto* menu = new QMenu(ui_->editTagsPopup);
    menu->setObjectName(QStringLiteral("editTagsMenu"));
    connect(menu->addAction(tr("Media Rage")), &QAction::triggered, this, &AppController::editWithMediaRage);
    connect(menu->addAction(tr("The Tagger")), &QAction::triggered, this, &AppController::editWithTheTagger);
    connect(menu->addAction(tr("ID3X")), &QAction::triggered, this, &AppController::editWithID3X);
    static const std::pair<const char*, const char*> knownEditors[] = {{"Kid3", "org.kde.kid3.desktop"},
        {"Kid3", "org.kde.kid3-qt.desktop"}, {"MusicBrainz Picard", "org.musicbrainz.Picard.desktop"},
        {"EasyTAG", "org.gnome.EasyTAG.desktop"}, {"puddletag", "puddletag.desktop"},
        {"Ex Falso", "io.github.quodlibet.ExFalso.desktop"}, {"Ex Falso", "exfalso.desktop"}};
    bool separated = false;
    QStringList listed;
    for (const auto& [name, id] : knownEditors) {
        const QString desktopId = QLatin1String(id);
        if (listed.contains(QLatin1String(name)) || !platform_.desktopApps->isInstalled(desktopId)) continue;
        if (!separated) menu->addSeparator();
        separated = true;
        listed.push_back(QLatin1String(name));
        QAction* action = menu->addAction(QLatin1String(name));
        action->setData(desktopId);
        connect(action, &QAction::triggered, this, [this, desktopId] {
            if (!openInEditor(desktopId))
                ui_->statusBar->showMessage(tr("The editor could not be started"), kStatusMessageMilliseconds);
        });
    }
    ui_->editTagsPopup->setMenu(menu);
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
