#pragma once
// The files a run reports: the arguments as given and, for folders with -r, the audio files
// below them sorted by path.

#include <cstdint>
#include <string>
#include <vector>

struct LibraryEntry {
    std::string path;       // file-system bytes
    int16_t fileType = -1;  // known from the walk's type test; -1 for a named argument
};

struct WalkProblem {
    std::string path;
    std::string reason;
};

// Folders are walked only when recursive is set; otherwise they are reported like any file.
// Inside a walk, links to files are followed and links to folders are not.
std::vector<LibraryEntry> expandArguments(
    const std::vector<std::string>& arguments, bool recursive, std::vector<WalkProblem>* problems);
