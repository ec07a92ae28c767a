#include "app/platform/desktopApps.h"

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

}  // namespace

bool GioDesktopApps::isInstalled(const QString& desktopId) const { return desktopAppInfo(desktopId) != nullptr; }

bool GioDesktopApps::launchWithFile(const QString& desktopId, const QByteArray& pathBytes)
{
    const GObjectPointer<GDesktopAppInfo> application = desktopAppInfo(desktopId);
    if (!application) return false;
    const GObjectPointer<GFile> file(g_file_new_for_path(pathBytes.constData()));
    GList files = {file.get(), nullptr, nullptr};
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(G_APP_INFO(application.get()), &files, nullptr, &error);
    if (error) g_error_free(error);
    return launched != FALSE;
}

QString GioDesktopApps::handlerForScheme(const QString& scheme) const
{
    const GObjectPointer<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData()));
    if (!handler) return QString();
    return QString::fromUtf8(g_app_info_get_display_name(handler.get()));
}
