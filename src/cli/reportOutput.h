#pragma once
// The two outputs of a report: a text block of "Label: value" lines, or one JSON object.

#include "cli/fileReport.h"

#include <string>

// The fields that are not empty, in the window's order, each line ending in a newline.
std::string textBlock(const FileReport& report);

// One line of JSON Lines, without the newline.
std::string jsonLine(const FileReport& report);
