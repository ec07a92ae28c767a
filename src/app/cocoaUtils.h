#pragma once
// Setting a control's text from a string that may be missing.

#include "foundation/stringEngine.h"

class ElidedLabel;
class QPlainTextEdit;

namespace cocoaUtils {

// The string, or "" when it is missing.
void setStringValue(ElidedLabel* control, const NMBStringRef& string);
void setStringValue(QPlainTextEdit* control, const NMBStringRef& string);

}  // namespace cocoaUtils
