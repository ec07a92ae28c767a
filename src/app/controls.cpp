#include "app/controls.h"

#include "app/elidedLabel.h"
#include "app/qtStrings.h"

#include <QPlainTextEdit>

namespace controls {

void setText(ElidedLabel* control, const NMBStringRef& string)
{
    control->setFullText(string.isNull() ? QString(QLatin1String("")) : toQString(string));
}

void setText(QPlainTextEdit* control, const NMBStringRef& string)
{
    control->setPlainText(string.isNull() ? QString(QLatin1String("")) : toQString(string));
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace controls
