#include "cli/cliOptions.h"

#include "analysis/soundAnalysisModule.h"
#include "cli/textEscapes.h"
#include "cli/version.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <charconv>

namespace {

constexpr const char* kDescription = R"(tunewell-info - show the technical data and tags of audio files

Prints, for each PATH, what the Tunewell window shows for it: name, size, duration, bit rate
(with a VBR mark), sampling rate and the bit depth of lossless streams, channel mode (or the
number of channels), tag version, title, artist, album, album artist, year, composer, encoder,
genre, comment, track n of m, disc n of m, the cover picture's pixel size and byte count, and
the lyrics; and, where the file has them, the codec, encoder settings, delay and padding,
chapters, ReplayGain, rating, play count, synced lyrics, MusicBrainz IDs, ISRC, BPM, label,
compilation and every picture. It reads MPEG audio with ID3v1 and ID3v2 tags, MPEG-4 audio
(m4a, m4b, m4p, m4r, aac), WAV, AIFF/AIFF-C, FLAC, and Ogg Vorbis, Opus and FLAC. Files are
opened read-only: nothing is ever written to them.

Text output is one block per file, starting with "Path: PATH", then a "Label: value" line per
field that is not empty, with a blank line between files; with --all-tags also a line for
each chapter ("  00:01:23.456 Title") and picture, and every tag item under "Tags:". Control
characters never reach the terminal, in the output as in the messages: they show as \n, \t,
\x1b and the like; bytes that are not UTF-8 show as \xff, and a backslash as \\. With --json
the output is JSON Lines: one object per file with the keys path, path_bytes (only for a path that is not UTF-8: its
bytes in base64), name, type, read, size, duration, duration_ms, bitrate, vbr, sample_rate, bits_per_sample,
channel_mode, channels, tag_version (the ID3 version, 0 for other tags), tag_format (id3v1,
id3v2.2, id3v2.3, id3v2.4, mp4, riff-info, aiff-text, vorbis-comment or null), title, artist,
album, album_artist, composer, encoder, genre, comment, lyrics, copyright, year, track,
track_count, disc, disc_count, genre_number, mpeg, cover, codec, encoder_settings,
encoder_delay, encoder_padding, chapters, replaygain, rating, play_count, synced_lyrics,
musicbrainz, isrc, bpm, label, compilation, pictures, tags (only with --all-tags), display and,
for a file that could not be read, error. The manual page tells what each key holds.

Files are reported in the order of the arguments; the files of a folder (with -r) sorted by
path, whatever the number of jobs. A PATH of - reads more paths from standard input, one a line
(with -0, each ending in NUL), taken as if they were arguments; a line longer than 4096 bytes,
the longest path there is, is refused with a reason. A file named on the command line is always
reported; inside a folder only files that Tunewell reads by their name or type code are.

With --analyze the sound of each file is decoded too, and its report gains, in JSON, the object
"analysis" with cutoff_hz, verdict, effective_bits, true_peak_dbtp, loudness_lufs,
loudness_range_lu, dr and decoded_ms (null for a file that cannot be decoded), and in text the
lines Verdict, Cutoff, Effective bits, True peak, Loudness, Loudness range, DR and Decoded. The
verdict is lossless, lossy-source (a lossless file whose spectrum ends at a lossy encoder's
low-pass), upsampled (its content ends at a lower rate's Nyquist frequency), padded (its low
bits are always zero) or lossy (the file itself is). --spectrogram OUT.png PATH writes the
spectrogram of one file; --spectrogram-dir DIR writes DIR/NAME.png for each file, NAME being
the file's name (a second file of the same name gets NAME-2.png). A progress bar shows on
standard error while the sound is decoded, unless --no-progress is given.

Exit status: 0 when every file was read, 1 when any was missing, not readable, not a type
Tunewell reads or held no metadata, or could not be decoded ("cannot decode: reason") or its
picture written (the reason goes to standard error as "tunewell-info: PATH: reason"), 2 for a
usage error.)";

constexpr unsigned kMaximumJobs = 1024;
constexpr const char* kTryHelp = "Try 'tunewell-info --help'.";

// The reason when the text is no job count, else nullptr.
const char* parseJobs(const std::string& text, unsigned* jobs)
{
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return "not a number";
    if (error == std::errc::result_out_of_range || value < 1 || value > kMaximumJobs) return "must be 1 to 1024";
    *jobs = static_cast<unsigned>(value);
    return nullptr;
}

}  // namespace

ParseOutcome parseCliOptions(int argc, char** argv, CliOptions* options)
{
    CLI::App app(kDescription, "tunewell-info");
    app.set_version_flag("--version", std::string("tunewell-info ") + kTunewellVersion);
    app.add_flag("--json", options->json, "JSON Lines output: one object per file");
    app.add_flag("--all-tags", options->allTags, "Every tag item as stored, and a text line per chapter and picture");
    app.add_flag("-r,--recursive", options->recursive, "Walk folders (links to files are followed, to folders not)");
    std::string jobs;
    app.add_option("-j,--jobs", jobs, "Read N files in parallel, 1 to 1024 (default: one per processor)");
    app.add_flag("-0,--null", options->nullSeparated, "Paths read for - end in NUL, as find -print0 writes them");
    bool noProgress = false;
    app.add_flag("--no-progress", noProgress, "No progress line or bar on standard error");
    app.add_flag("--analyze", options->analyze,
        "Decode the sound: cutoff, lossless check, effective bits, loudness, true peak, loudness range, DR");
    app.add_option("--spectrogram", options->spectrogramFile, "Write the one PATH's spectrogram to OUT.png")
        ->type_name("OUT.png");
    app.add_option("--spectrogram-dir", options->spectrogramDir, "Write a spectrogram for each file to DIR/NAME.png")
        ->type_name("DIR");
    app.add_option("PATH", options->paths, "Audio files or, with -r, folders; - reads paths from standard input")
        ->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        app.exit(help);
        return ParseOutcome::exitSuccess;
    } catch (const CLI::CallForVersion& version) {
        app.exit(version);
        return ParseOutcome::exitSuccess;
    } catch (const CLI::ParseError& error) {
        sayProblem(error.what(), kTryHelp);
        return ParseOutcome::usageError;
    }
    if (app.count("--jobs") != 0) {
        const char* problem = parseJobs(jobs, &options->jobs);
        if (problem != nullptr) {
            sayProblem(std::string("-j: ") + problem, kTryHelp);
            return ParseOutcome::usageError;
        }
    }
    options->progress = !noProgress;
    const bool spectrogram = !options->spectrogramFile.empty() || !options->spectrogramDir.empty();
    if ((options->analyze || spectrogram) && !soundAnalysisBuiltIn()) {
        sayProblem(std::string(options->analyze ? "--analyze" : "--spectrogram") + ": built without analysis");
        return ParseOutcome::usageError;
    }
    if (!options->spectrogramFile.empty() && !options->spectrogramDir.empty()) {
        sayProblem("--spectrogram and --spectrogram-dir: give one of them", kTryHelp);
        return ParseOutcome::usageError;
    }
    if (!options->spectrogramFile.empty() &&
        (options->paths.size() != 1 || options->paths.front() == "-" || options->recursive)) {
        sayProblem("--spectrogram writes the picture of one file: give one PATH, or use --spectrogram-dir", kTryHelp);
        return ParseOutcome::usageError;
    }
    return ParseOutcome::run;
}
