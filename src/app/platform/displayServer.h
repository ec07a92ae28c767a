#pragma once
// Facts about the display server that change what the window can see.

// On Wayland Qt reads the clipboard only while one of the windows has focus; the data-control
// clipboard reads it without.
bool clipboardSeenOnlyWithFocus();
