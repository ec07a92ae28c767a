#include "app/cocoaUtils.h"

#include "app/elidedLabel.h"
#include "app/qtStrings.h"

#include <QPlainTextEdit>

namespace cocoaUtils {

void setStringValue(ElidedLabel* control, const NMBStringRef& string)
{
    control->setFullText(string.isNull() ? QString(QLatin1String("")) : toQString(string));
}

void setStringValue(QPlainTextEdit* control, const NMBStringRef& string)
{
    control->setPlainText(string.isNull() ? QString(QLatin1String("")) : toQString(string));
}

void makeKeyAndOrderFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace cocoaUtils
