#pragma once
// One copy as the data-control clipboard takes it: which of the offered forms to ask for, and the
// read of its pipe, bounded in size. Plain functions over POSIX fds, so that tests drive them with
// a pipe of their own.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A list of many paths keeps its own bound (kMaxListedPaths); this bounds the bytes read for it.
inline constexpr size_t kMaxCopiedFormBytes = 32u << 20;

struct CopiedFormChoice {
    std::string offered;   // the MIME type asked of the copying program
    std::string mimeType;  // the form under which the copied-files source reads it
};

// The one form the copied-files source would read first: x-special/gnome-copied-files, then
// text/uri-list, then UTF-8 text (given to the source as text/plain). None when the copy offers
// none of them (a picture, say).
std::optional<CopiedFormChoice> copiedFormToRead(const std::vector<std::string>& offered);

enum class PipeRead {
    more,      // read what there was; more may come
    finished,  // the writer closed its end
    tooLarge,  // past the limit: the rest is not read
    failed,    // a read error other than "try again"
};

// Reads what a non-blocking fd holds now, appending to into, never holding more than limit bytes.
PipeRead readAvailable(int fd, std::string& into, size_t limit = kMaxCopiedFormBytes);
