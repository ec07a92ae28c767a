#include "foundation/fileEngine.h"

#include "foundation/platformCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

namespace {

constexpr size_t kLeafNameLimitBytes = 255;
constexpr int kLargestDescriptor = std::numeric_limits<FSIORefNum>::max() - 1;

int descriptorOf(FSIORefNum fork) { return fork > 0 ? fork - 1 : -1; }

bool pathBytes(const NMBStringRef& path, std::string* bytes) noexcept
{
    return NMBStringGetFileSystemPath(path, bytes) && !bytes->empty() && bytes->find('\0') == std::string::npos;
}

// Cuts UTF-8 text to at most limit bytes without splitting a character.
void cutToWholeCharacters(std::string* text, size_t limit)
{
    if (text->size() <= limit) return;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>((*text)[cut]) & 0xC0) == 0x80) --cut;
    text->resize(cut);
}

// The folder part and the leaf of a path, for the *at calls.
void splitPath(std::string_view path, std::string* folder, std::string* leaf)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        folder->assign(".");
        leaf->assign(path);
    } else {
        folder->assign(slash == 0 ? std::string_view("/") : path.substr(0, slash));
        leaf->assign(path.substr(slash + 1));
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0) platformCalls().close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

}  // namespace

OSErr feResultFromErrno(int error) noexcept
{
    switch (error) {
    case 0: return noErr;
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return fnfErr;
    case EACCES:
    case EPERM: return permErr;
    case EEXIST:
    case ENOTEMPTY: return dupFNErr;
    case EROFS: return wPrErr;
    case ENOMEM: return memFullErr;
    case ENAMETOOLONG:
    case EINVAL: return bdNamErr;
    default: return ioErr;
    }
}

OSErr feMakeFSRefFromPath(const NMBStringRef& path, FSRef* ref) noexcept
{
    if (ref == nullptr) return paramErr;
    try {
        std::string bytes;
        if (!pathBytes(path, &bytes)) return fnfErr;
        struct stat status { };
        if (platformCalls().lstat(bytes.c_str(), &status) != 0) return feResultFromErrno(errno);
        ref->path = std::move(bytes);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

FSIORefNum feOpenExistingDataFile(const NMBStringRef& path, uint8_t /*writeFlag*/) noexcept
{
    try {
        std::string bytes;
        if (!pathBytes(path, &bytes)) return 0;
        // O_NONBLOCK keeps a FIFO that carries an audio name from blocking the open.
        constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        const PlatformCalls& calls = platformCalls();
        int fd = -1;
        do {
            fd = calls.open(bytes.c_str(), kFlags | O_NOATIME);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EPERM) {  // O_NOATIME is only for the file's owner
            do {
                fd = calls.open(bytes.c_str(), kFlags);
            } while (fd < 0 && errno == EINTR);
        }
        if (fd < 0) return 0;
        // Readers read a few KiB here and there: the readahead the kernel gives a file read from
        // its start would fetch from the disk what nobody asks for. Only advice, so unchecked.
        calls.fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
        if (fd > kLargestDescriptor) {
            calls.close(fd);
            return 0;
        }
        return static_cast<FSIORefNum>(fd + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

OSErr feGetEOF(FSIORefNum fork, uint64_t* size) noexcept
{
    if (size == nullptr || fork <= 0) return paramErr;
    struct stat status { };
    if (platformCalls().fstat(descriptorOf(fork), &status) != 0) return feResultFromErrno(errno);
    *size = static_cast<uint64_t>(status.st_size);
    return noErr;
}

ssize_t feGetForkAttribute(FSIORefNum fork, const char* name, void* value, size_t size) noexcept
{
    if (fork <= 0) return -1;
    return platformCalls().fgetxattr(descriptorOf(fork), name, value, size);
}

OSErr feReadFromFile(FSIORefNum fork, uint64_t position, uint32_t count, void* destination) noexcept
{
    if (fork <= 0 || (destination == nullptr && count > 0)) return paramErr;
    if (count == 0) return noErr;
    if (position > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return eofErr;
    const PlatformCalls& calls = platformCalls();
    const int fd = descriptorOf(fork);
    // Linux hands over at most 0x7ffff000 bytes a call, and any read may deliver less: the rest is
    // asked for until the count is met or a read delivers nothing.
    auto* bytes = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    while (total < count) {
        const uint64_t at = position + total;
        if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) break;
        ssize_t got = -1;
        do {
            got = calls.pread(fd, bytes + total, count - total, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return feResultFromErrno(errno);
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
    }
    if (total == count) return noErr;
    struct stat status { };
    if (calls.fstat(fd, &status) != 0) return feResultFromErrno(errno);
    if (position + total >= static_cast<uint64_t>(status.st_size)) return eofErr;
    return feShortReadErr;
}

OSErr feCloseFork(FSIORefNum fork) noexcept
{
    if (fork <= 0) return paramErr;
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    if (platformCalls().close(descriptorOf(fork)) != 0 && errno != EINTR) return feResultFromErrno(errno);
    return noErr;
}

OSErr feRenameFolder(const FSRef& item, const NMBStringRef& newName, FSRef* renamed) noexcept
{
    try {
        std::string name;
        if (newName.isNull() || !NMBStringGetFileSystemPath(newName, &name)) return bdNamErr;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos)
            return bdNamErr;
        cutToWholeCharacters(&name, kLeafNameLimitBytes);
        if (name.empty() || item.path.empty()) return bdNamErr;

        std::string folder;
        std::string leaf;
        splitPath(item.path, &folder, &leaf);
        if (leaf.empty() || leaf == "/" || leaf == "." || leaf == "..") return bdNamErr;

        const PlatformCalls& calls = platformCalls();
        const Descriptor directory(calls.open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() < 0) return feResultFromErrno(errno);
        int result = calls.renameat2(directory.get(), leaf.c_str(), directory.get(), name.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // The file system cannot rename without replacing: a hard link fails on a taken name.
            result = calls.linkat(directory.get(), leaf.c_str(), directory.get(), name.c_str(), 0);
            if (result == 0 && calls.unlinkat(directory.get(), leaf.c_str(), 0) != 0) {
                const int error = errno;
                calls.unlinkat(directory.get(), name.c_str(), 0);
                errno = error;
                result = -1;
            }
        }
        if (result != 0) return feResultFromErrno(errno);
        if (renamed != nullptr) {
            renamed->path.clear();
            if (folder != ".") renamed->path.append(folder).append(folder == "/" ? "" : "/");
            renamed->path.append(name);
        }
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

NMBStringRef utCopyLastPathComponent(const NMBStringRef& path) noexcept
{
    if (path.isNull()) return {};
    std::u16string_view units = path.view();
    while (units.size() > 1 && units.back() == u'/') units.remove_suffix(1);
    const size_t slash = units.rfind(u'/');
    if (slash != std::u16string_view::npos && units.size() > 1) units.remove_prefix(slash + 1);
    return NMBStringRef::fromUnits(units);
}

feItemStatus feStatItem(const std::string& fileSystemPath) noexcept
{
    feItemStatus item;
    if (platformCalls().stat(fileSystemPath.c_str(), &item.status) != 0) item.error = errno;
    return item;
}

std::optional<uint64_t> feRegularFileSize(const feItemStatus& item) noexcept
{
    if (item.error != 0 || !S_ISREG(item.status.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(item.status.st_size);
}

std::optional<uint64_t> feRegularFileSize(const NMBStringRef& path) noexcept
{
    try {
        std::string bytes;
        if (!NMBStringGetFileSystemPath(path, &bytes)) return std::nullopt;
        return feRegularFileSize(feStatItem(bytes));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
