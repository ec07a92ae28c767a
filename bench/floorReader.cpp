// The floor of the library benchmark: what any reader of a file's head and tail must pay, and no
// parsing. For every audio file below its arguments: open, fstat, 4 KiB read at each end, close.
// Usage: floor-reader [-j THREADS] PATH...
// Prints the count of files and a sum of the bytes read, so that no read can be left out.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBlock = 4096;

bool isAudioName(const std::filesystem::path& path)
{
    std::string suffix = path.extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".mp3", ".m4a", ".m4b", ".aac", ".wav", ".aif", ".aiff", ".flac", ".ogg", ".oga", ".opus",
             ".dsf", ".wv", ".ape", ".mka", ".webm", ".wma"})
        if (suffix == known) return true;
    return false;
}

uint64_t readEnds(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    uint64_t sum = 0;
    struct stat status { };
    if (fstat(fd, &status) == 0) {
        unsigned char block[kBlock];
        const ssize_t head = pread(fd, block, sizeof block, 0);
        if (head > 0) sum += block[head - 1];
        const off_t tailAt = status.st_size > static_cast<off_t>(kBlock) ? status.st_size - kBlock : 0;
        const ssize_t tail = pread(fd, block, sizeof block, tailAt);
        if (tail > 0) sum += block[tail - 1];
    }
    close(fd);
    return sum;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned threads = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
            continue;
        }
        const std::filesystem::path root(argv[i]);
        if (!std::filesystem::is_directory(root)) {
            files.push_back(root.string());
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && isAudioName(entry.path())) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> sum{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            uint64_t mine = 0;
            for (size_t i = next++; i < files.size(); i = next++) mine += readEnds(files[i]);
            sum += mine;
        });
    for (std::thread& worker : workers) worker.join();
    std::printf("%zu files, sum %llu\n", files.size(), static_cast<unsigned long long>(sum.load()));
    return 0;
}
