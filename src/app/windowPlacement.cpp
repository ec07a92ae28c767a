#include "app/windowPlacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>

QRect placedOnScreens(const QRect& frame, const QList<QRect>& availableScreens, const QRect& primaryScreen)
{
    QRegion screens;
    for (const QRect& screen : availableScreens) screens += screen;
    if (!frame.isEmpty() && QRegion(frame).subtracted(screens).isEmpty()) return frame;
    QRect centred(QPoint(), frame.size().boundedTo(primaryScreen.size()));
    centred.moveCenter(primaryScreen.center());
    return centred;
}

void restoreWindowGeometry(QWidget* window, const QByteArray& saved)
{
    if (saved.isEmpty() || !window->restoreGeometry(saved)) return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    QList<QRect> available;
    for (const QScreen* screen : QGuiApplication::screens()) available.push_back(screen->availableGeometry());
    const QRect frame = window->frameGeometry();
    const QRect placed = placedOnScreens(frame, available, primary->availableGeometry());
    if (placed == frame) return;
    // The frame's margins stay as the window manager drew them.
    const QMargins margins(window->x() - frame.x(), window->y() - frame.y(), frame.right() - window->geometry().right(),
        frame.bottom() - window->geometry().bottom());
    window->setGeometry(placed.marginsRemoved(margins));
}
