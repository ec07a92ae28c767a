#include "app/platform/dataControlTransfer.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <unistd.h>

std::optional<CopiedFormChoice> copiedFormToRead(const std::vector<std::string>& offered)
{
    static constexpr std::string_view plainText = "text/plain";
    // In the order the source prefers them; text without a charset is taken as UTF-8, as desktops
    // send it.
    static constexpr std::pair<std::string_view, std::string_view> forms[] = {
        {"x-special/gnome-copied-files", "x-special/gnome-copied-files"},
        {"text/uri-list", "text/uri-list"},
        {"text/plain;charset=utf-8", plainText},
        {"UTF8_STRING", plainText},
        {"text/plain", plainText},
    };
    for (const auto& [wanted, mimeType] : forms) {
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end())
            return CopiedFormChoice{std::string(wanted), std::string(mimeType)};
    }
    return std::nullopt;
}

PipeRead readAvailable(int fd, std::string& into, size_t limit)
{
    char buffer[65536];
    for (;;) {
        if (into.size() > limit) return PipeRead::tooLarge;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return PipeRead::finished;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? PipeRead::more : PipeRead::failed;
        }
        // One byte past the limit is enough to know; no more is kept.
        const size_t keep = std::min(static_cast<size_t>(got), limit + 1 - into.size());
        into.append(buffer, keep);
    }
}
