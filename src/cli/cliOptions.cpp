#include "cli/cliOptions.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <iostream>

namespace {

constexpr const char* kDescription = R"(tunewell-info - show the technical data and tags of audio files

Prints, for each PATH, what the Tunewell window shows for it: name, size, duration, bit rate
(with a VBR mark) and sampling rate, channel mode, tag version, title, artist, album, year,
composer, encoder, genre, comment, track n of m, the cover picture's pixel size and byte count,
and the lyrics. It reads MPEG audio with ID3v1 and ID3v2 tags, MPEG-4 audio (m4a, m4b, m4p, m4r,
aac), WAV, and AIFF/AIFF-C. Files are opened read-only: nothing is ever written to them.

Text output is one block per file, a "Label: value" line per field that is not empty, with a
blank line between files. With --json the output is JSON Lines: one object per file with the
keys path, name, type, read, size, duration, bitrate, vbr, sample_rate, channel_mode,
tag_version (the ID3 version, 0 for other tags), tag_format (id3v1, id3v2.2, id3v2.3, id3v2.4,
mp4, riff-info, aiff-text or null), title, artist, album, composer, encoder, genre, comment,
lyrics, copyright, year, track, track_count, genre_number, mpeg, cover, display and, for a file
that could not be read, error.

Files are reported in the order of the arguments; the files of a folder (with -r) sorted by
path, whatever the number of jobs. A file named on the command line is always reported; inside
a folder only files that Tunewell reads by their name or type code are.

Exit status: 0 when every file was read, 1 when any was missing, not readable, not a type
Tunewell reads or held no metadata (the reason goes to standard error as
"tunewell-info: PATH: reason"), 2 for a usage error.)";

}  // namespace

ParseOutcome parseCliOptions(int argc, char** argv, CliOptions* options)
{
    CLI::App app(kDescription, "tunewell-info");
    app.set_version_flag("--version", "tunewell-info 0.1.0");
    app.add_flag("--json", options->json, "JSON Lines output: one object per file");
    app.add_flag("-r,--recursive", options->recursive, "Walk folders (links to files are followed, to folders not)");
    app.add_option("-j,--jobs", options->jobs, "Read N files in parallel (default: one per processor)")
        ->check(CLI::Range(1u, 1024u));
    bool noProgress = false;
    app.add_flag("--no-progress", noProgress, "No progress line on standard error");
    app.add_option("PATH", options->paths, "Audio files or, with -r, folders")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        app.exit(help);
        return ParseOutcome::exitSuccess;
    } catch (const CLI::CallForVersion& version) {
        app.exit(version);
        return ParseOutcome::exitSuccess;
    } catch (const CLI::ParseError& error) {
        std::cerr << "tunewell-info: " << error.what() << "\nTry 'tunewell-info --help'.\n";
        return ParseOutcome::usageError;
    }
    options->progress = !noProgress;
    return ParseOutcome::run;
}
