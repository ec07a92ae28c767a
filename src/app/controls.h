#pragma once
// Setting a control's text from a string that may be missing, and bringing a window to the front.

#include "foundation/stringEngine.h"

class ElidedLabel;
class QPlainTextEdit;
class QWidget;

namespace controls {

// The string, or "" when it is missing.
void setText(ElidedLabel* control, const NMBStringRef& string);
void setText(QPlainTextEdit* control, const NMBStringRef& string);

// Shows the window, raised and active.
void bringToFront(QWidget* window);

}  // namespace controls
