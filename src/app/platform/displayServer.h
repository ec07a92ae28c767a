#pragma once
// Facts about the display server that change what the window can see.

// On Wayland a program reads the clipboard only while one of its windows has focus.
bool clipboardSeenOnlyWithFocus();
