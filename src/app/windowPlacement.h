#pragma once
// Where a window opens: where it was saved, when that is still on the screens there are now.

#include <QByteArray>
#include <QList>
#include <QRect>

class QWidget;

// The frame as it was saved when it lies wholly on the available screens (a frame may span
// them); else the same size, cut to the primary screen, centred on it. A screen unplugged since,
// or made smaller, would otherwise leave the window out of reach.
QRect placedOnScreens(const QRect& frame, const QList<QRect>& availableScreens, const QRect& primaryScreen);

// Restores the saved geometry, then keeps the window on the screens there are now.
void restoreWindowGeometry(QWidget* window, const QByteArray& saved);
