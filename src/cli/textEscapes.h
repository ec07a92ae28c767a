#pragma once
// Texts from files and tags made safe for a terminal, and the forms a path takes when its bytes
// are not UTF-8.

#include <string>
#include <string_view>

struct TerminalEscapes {
    // Lyrics keep their tabs; a one-line value shows them as \t.
    bool keepTabs = false;
};

// Appends text with every control character escaped: \n, \r and \t by name, the other C0
// characters and DEL as \x1b, C1 characters as \u009b, and bytes that are not UTF-8 as \xff.
// The backslash that starts every escape is doubled, so that no text shows as another does.
void appendTerminalText(std::string_view bytes, TerminalEscapes escapes, std::string* out);
std::string terminalText(std::string_view bytes);

// "tunewell-info: " and the message, escaped as every text is, on standard error; a hint such
// as "Try 'tunewell-info --help'." goes on the next line.
void sayProblem(std::string_view message, std::string_view hint = {});

bool isUTF8(std::string_view bytes) noexcept;
std::string base64(std::string_view bytes);
