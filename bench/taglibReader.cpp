// The yardstick of the library benchmark: a minimal reader on TagLib's FileRef that prints the
// tags and audio properties of every audio file below its arguments, one line per file. Built
// and run by bench/library-bench.sh only; never linked into Tunewell.

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool isAudioName(const std::filesystem::path& path)
{
    std::string suffix = path.extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".mp3", ".m4a", ".m4b", ".m4p", ".m4r", ".aac", ".wav", ".wave", ".aif", ".aiff", ".flac",
             ".ogg", ".oga", ".opus"})
        if (suffix == known) return true;
    return false;
}

void printFile(const std::string& path)
{
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    const TagLib::Tag* tag = file.isNull() ? nullptr : file.tag();
    const TagLib::AudioProperties* audio = file.isNull() ? nullptr : file.audioProperties();
    std::printf("%s\t%s\t%s\t%s\t%u\t%u\t%s\t%s\t%d\t%d\t%d\t%d\n", path.c_str(),
        tag ? tag->title().toCString(true) : "", tag ? tag->artist().toCString(true) : "",
        tag ? tag->album().toCString(true) : "", tag ? tag->year() : 0, tag ? tag->track() : 0,
        tag ? tag->genre().toCString(true) : "", tag ? tag->comment().toCString(true) : "",
        audio ? audio->lengthInSeconds() : 0, audio ? audio->bitrate() : 0, audio ? audio->sampleRate() : 0,
        audio ? audio->channels() : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (!std::filesystem::is_directory(root)) {
            printFile(root.string());
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && isAudioName(entry.path())) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) printFile(file);
    }
    return 0;
}
