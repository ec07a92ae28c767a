#include "app/platform/desktopApps.h"

#include <QCoreApplication>

// GIO's headers name a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace {

template <class Object> struct GObjectUnref {
    void operator()(Object* object) const { g_object_unref(object); }
};
template <class Object> using GObjectPointer = std::unique_ptr<Object, GObjectUnref<Object>>;

GObjectPointer<GDesktopAppInfo> desktopAppInfo(const QString& desktopId)
{
    if (desktopId.isEmpty()) return nullptr;
    return GObjectPointer<GDesktopAppInfo>(g_desktop_app_info_new(desktopId.toUtf8().constData()));
}

DesktopApp describe(GAppInfo* info)
{
    DesktopApp app;
    app.id = QString::fromUtf8(g_app_info_get_id(info));
    app.name = QString::fromUtf8(g_app_info_get_display_name(info));
    if (G_IS_DESKTOP_APP_INFO(info)) {
        const char* categories = g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(info));
        if (categories) app.categories = QString::fromUtf8(categories).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return app;
}

}  // namespace

bool isTagEditorOrAudioTool(const DesktopApp& app)
{
    return knownTagEditorIds().contains(app.id) || app.categories.contains(QLatin1String("Audio")) ||
        app.categories.contains(QLatin1String("AudioVideoEditing"));
}

const QStringList& knownTagEditorIds()
{
    static const QStringList ids = {QStringLiteral("org.kde.kid3.desktop"), QStringLiteral("org.kde.kid3-qt.desktop"),
        QStringLiteral("kid3.desktop"), QStringLiteral("kid3-qt.desktop"),
        QStringLiteral("org.musicbrainz.Picard.desktop"), QStringLiteral("picard.desktop"),
        QStringLiteral("org.gnome.EasyTAG.desktop"), QStringLiteral("easytag.desktop"),
        QStringLiteral("puddletag.desktop"), QStringLiteral("io.github.quodlibet.ExFalso.desktop"),
        QStringLiteral("exfalso.desktop"), QStringLiteral("org.strawberrymusicplayer.strawberry.desktop"),
        QStringLiteral("strawberry.desktop")};
    return ids;
}

std::vector<DesktopApp> GioDesktopApps::applicationsForType(const QString& mimeType) const
{
    std::vector<DesktopApp> apps;
    GList* all = g_app_info_get_all_for_type(mimeType.toUtf8().constData());
    for (GList* entry = all; entry; entry = entry->next) apps.push_back(describe(G_APP_INFO(entry->data)));
    g_list_free_full(all, g_object_unref);
    return apps;
}

DesktopApp GioDesktopApps::application(const QString& desktopId) const
{
    const GObjectPointer<GDesktopAppInfo> info = desktopAppInfo(desktopId);
    return info ? describe(G_APP_INFO(info.get())) : DesktopApp();
}

bool GioDesktopApps::launchWithFile(const QString& desktopId, const QByteArray& pathBytes, QString* why)
{
    const GObjectPointer<GDesktopAppInfo> application = desktopAppInfo(desktopId);
    if (!application) {
        if (why) *why = QCoreApplication::translate("DesktopApps", "it is not installed");
        return false;
    }
    const GObjectPointer<GFile> file(g_file_new_for_path(pathBytes.constData()));
    GList files = {file.get(), nullptr, nullptr};
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(G_APP_INFO(application.get()), &files, nullptr, &error);
    if (error) {
        if (why) *why = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    return launched != FALSE;
}

QString GioDesktopApps::handlerForScheme(const QString& scheme) const
{
    const GObjectPointer<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData()));
    if (!handler) return QString();
    return QString::fromUtf8(g_app_info_get_display_name(handler.get()));
}
