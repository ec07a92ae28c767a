// The yardstick of the library benchmark: a minimal reader on TagLib's FileRef that prints the
// tags and audio properties of every audio file below its arguments, one line per file, in the
// order of their paths; with -j N, N threads of one process read them. Built and run by
// bench/library-bench.sh only; never linked into Tunewell.
// Usage: taglib-reader [-j THREADS] PATH...

#include <taglib/fileref.h>
#include <taglib/tag.h>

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

bool isAudioName(const std::filesystem::path& path)
{
    std::string suffix = path.extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".mp3", ".m4a", ".m4b", ".m4p", ".m4r", ".aac", ".wav", ".wave", ".aif", ".aiff", ".flac",
             ".ogg", ".oga", ".opus", ".spx", ".wv", ".ape", ".mpc", ".tta", ".wma", ".asf"})
        if (suffix == known) return true;
    return false;
}

std::string lineOf(const std::string& path)
{
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    const TagLib::Tag* tag = file.isNull() ? nullptr : file.tag();
    const TagLib::AudioProperties* audio = file.isNull() ? nullptr : file.audioProperties();
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "\t%u\t%u\t", tag ? tag->year() : 0, tag ? tag->track() : 0);
    char properties[128];
    std::snprintf(properties, sizeof properties, "\t%d\t%d\t%d\t%d\n", audio ? audio->lengthInSeconds() : 0,
        audio ? audio->bitrate() : 0, audio ? audio->sampleRate() : 0, audio ? audio->channels() : 0);
    std::string line = path;
    for (const TagLib::String& text : {tag ? tag->title() : TagLib::String(), tag ? tag->artist() : TagLib::String(),
             tag ? tag->album() : TagLib::String()}) {
        line += '\t';
        line += text.toCString(true);
    }
    line += numbers;
    line += tag ? tag->genre().toCString(true) : "";
    line += '\t';
    line += tag ? tag->comment().toCString(true) : "";
    line += properties;
    return line;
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
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && isAudioName(entry.path())) found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    std::vector<std::string> lines(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) lines[i] = lineOf(files[i]);
        });
    for (std::thread& worker : workers) worker.join();
    for (const std::string& line : lines) std::fputs(line.c_str(), stdout);
    return 0;
}
