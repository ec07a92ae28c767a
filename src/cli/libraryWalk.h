#pragma once
// The files a run looks at: the arguments as given and, for folders with -r, the files below
// them sorted by path. Which of the files found are audio is decided when each is read, so that
// the type tests run in parallel too.

#include <cstdint>
#include <string>
#include <vector>

struct LibraryEntry {
    std::string path;            // file-system bytes
    bool foundInFolder = false;  // reported only when it is audio; a named file always is
};

struct WalkProblem {
    std::string path;
    std::string reason;
};

// Folders are walked only when recursive is set; otherwise they are reported like any file.
// Inside a walk, links to files are followed and links to folders are not.
std::vector<LibraryEntry> expandArguments(
    const std::vector<std::string>& arguments, bool recursive, std::vector<WalkProblem>* problems);
