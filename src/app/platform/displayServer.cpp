#include "app/platform/displayServer.h"

#include <QGuiApplication>

bool clipboardSeenOnlyWithFocus() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
