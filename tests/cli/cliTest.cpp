// The command line as a user runs it: golden output for real fixtures, the exit codes and
// messages of the failure cases, the order of parallel runs, and that it writes nothing.

#include "cli/cliRun.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include "support/byteBuilders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

std::string goldenPath(const std::string& name)
{
    return std::string(TUNEWELL_SOURCE_DIR) + "/tests/cli/golden/" + name;
}

// Compares with the reference file; TUNEWELL_UPDATE_GOLDEN=1 writes it instead, for review.
void expectGolden(const std::string& name, const std::string& actual)
{
    if (const char* update = std::getenv("TUNEWELL_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::ofstream(goldenPath(name), std::ios::binary) << actual;
        return;
    }
    const Bytes expected = readWholeFile(goldenPath(name));
    EXPECT_EQ(actual, std::string(expected.begin(), expected.end())) << "differs from tests/cli/golden/" << name;
}

const std::string kGoldenFiles = "tests/fixtures/id3v24-utf8.mp3 tests/fixtures/apic-jpeg-front-cover.mp3 "
                                 "tests/fixtures/moov-first.m4a tests/fixtures/pcm-24bit-extensible.wav "
                                 "tests/fixtures/aiff-with-id3-chunk.aiff tests/fixtures/id3v1.1-track.mp3 "
                                 "tests/fixtures/flac-8000-mono-tagged.flac tests/fixtures/vorbis-8000-mono.ogg "
                                 "tests/fixtures/opus-8000-mono.opus tests/fixtures/ogg-flac-8000-mono.oga "
                                 "tests/fixtures/apev2-tags.mp3";

TEST(CommandLine, TextOutputOfFixtures)
{
    const CliRun run = runInfo("--no-progress " + kGoldenFiles);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expectGolden("fixtures.txt", run.out);
}

TEST(CommandLine, JsonOutputOfFixtures)
{
    const CliRun run = runInfo("--json --no-progress " + kGoldenFiles);
    EXPECT_EQ(run.status, 0) << run.err;
    expectGolden("fixtures.jsonl", run.out);
}

// Fixtures whose tags hold more than the window's basic fields, one of each tag family.
const std::string kAllTagsFiles =
    "tests/fixtures/apic-four-pictures.mp3 tests/fixtures/audiobook.m4b tests/fixtures/flac-8000-mono-tagged.flac "
    "tests/fixtures/vorbis-8000-mono.ogg tests/fixtures/wavpack-22050-stereo-apev2.wv "
    "tests/fixtures/asf-wmav2-8000-mono-tags.wma tests/fixtures/matroska-flac-8000-mono-tags-cover.mka "
    "tests/fixtures/id3-chapters.mp3 tests/fixtures/id3-ratings-identifiers.mp3 tests/fixtures/id3-sylt-utf16.mp3 "
    "tests/fixtures/lame-v2.mp3 tests/fixtures/aac-extras-mutagen.m4a tests/fixtures/pcm-16bit-list-info.wav "
    "tests/fixtures/flac-8000-mono-fields.flac tests/fixtures/vorbis-8000-mono-chapters.ogg "
    "tests/fixtures/opus-8000-mono-fields.opus tests/fixtures/wavpack-8000-mono-apev2-fields.wv "
    "tests/fixtures/musepack-sv8-44100-stereo-gain.mpc";

TEST(CommandLine, AllTagsOfFixtures)
{
    const CliRun text = runInfo("--all-tags --no-progress " + kAllTagsFiles);
    EXPECT_EQ(text.status, 0) << text.err;
    expectGolden("all-tags.txt", text.out);
    const CliRun json = runInfo("--all-tags --json --no-progress " + kAllTagsFiles);
    EXPECT_EQ(json.status, 0) << json.err;
    expectGolden("all-tags.jsonl", json.out);
}

// Every line carries the tags key with --all-tags, a file that could not be read included, and
// none without it.
TEST(CommandLine, TagsKeyOnlyWithAllTags)
{
    TempDir dir;
    const std::string arguments = "--json --no-progress tests/fixtures/id3v24-utf8.mp3 " + dir.path() + "/missing.mp3";
    for (const bool allTags : {false, true}) {
        const CliRun run = runInfo((allTags ? "--all-tags " : "") + arguments);
        EXPECT_EQ(run.status, 1);
        std::istringstream lines(run.out);
        std::string line;
        int count = 0;
        for (; std::getline(lines, line); ++count)
            EXPECT_EQ(line.find(",\"tags\":[") != std::string::npos, allTags) << line;
        EXPECT_EQ(count, 2);
        if (allTags) {
            EXPECT_NE(run.out.find(",\"tags\":[],\"display\":{\"size\":\"n.a.\""), std::string::npos) << run.out;
        }
    }
}

// The numbers are the locale's, from ICU's data, however the program was linked.
TEST(CommandLine, SizesAreWrittenTheLocalesWay)
{
    const std::pair<const char*, const char*> kSizes[] = {
        {"C.UTF-8", "Size: 32.2 KB"},
        {"de_DE.UTF-8", "Size: 32,2 KB"},
        {"ar_EG.UTF-8", "Size: \u0663\u0662\u066B\u0662 KB"},
    };
    for (const auto& [locale, size] : kSizes) {
        SCOPED_TRACE(locale);
        const CliRun run =
            runInfo("tests/fixtures/cbr-128k-44100-stereo.mp3", TUNEWELL_SOURCE_DIR, "/dev/null", "", locale);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(std::string(size) + "\n"), std::string::npos) << run.out;
    }
}

TEST(CommandLine, FailuresAreReportedOnStandardErrorWithStatus1)
{
    TempDir dir;
    const std::string text = dir.write("notes.txt", std::string("hello"));
    const std::string fakeMp3 = dir.write("silence.mp3", Bytes(2000, 0));
    const CliRun run = runInfo("--json " + text + " " + dir.path() + "/missing.mp3 " + fakeMp3 + " " + dir.path() +
        " tests/fixtures/cbr-128k-44100-stereo.mp3");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
        "tunewell-info: " + text + ": not a type Tunewell reads\n" + "tunewell-info: " + dir.path() +
            "/missing.mp3: missing\n" + "tunewell-info: " + fakeMp3 + ": no metadata found\n" +
            "tunewell-info: " + dir.path() + ": is a folder (use -r to read the files in it)\n");
    std::istringstream lines(run.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) ++count;
    EXPECT_EQ(count, 5);  // every named file is reported, read or not
    EXPECT_NE(run.out.find("\"path\":\"" + dir.path() +
                  "/missing.mp3\",\"name\":\"missing.mp3\",\"type\":\"mp3\","
                  "\"read\":false,\"size\":null"),
        std::string::npos);
    EXPECT_NE(run.out.find("\"error\":\"no metadata found\""), std::string::npos);
}

TEST(CommandLine, UsageErrorsGiveStatus2)
{
    for (const char* arguments : {"", "--frobnicate x.mp3", "-j"}) {
        const CliRun run = runInfo(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("tunewell-info: "), std::string::npos) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    const std::pair<const char*, const char*> jobCounts[] = {{"-j x x.mp3", "not a number"},
        {"-j 4x x.mp3", "not a number"}, {"-j -3 x.mp3", "not a number"}, {"--jobs 0 x.mp3", "must be 1 to 1024"},
        {"-j 1025 x.mp3", "must be 1 to 1024"}, {"-j 99999999999999999999999 x.mp3", "must be 1 to 1024"}};
    for (const auto& [arguments, reason] : jobCounts) {
        const CliRun run = runInfo(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err, std::string("tunewell-info: -j: ") + reason + "\nTry 'tunewell-info --help'.\n")
            << arguments;
    }
    const CliRun help = runInfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

// A message quotes what it was given; an escape sequence in it (OSC 52 writes the terminal's
// clipboard) must never reach the terminal, whichever part of the program says it.
TEST(CommandLine, EveryMessageEscapesWhatItQuotes)
{
    const std::pair<std::string, std::string> kMessages[] = {
        {"a.mp3 '--zz\x1b]52;c;aGk=\x07'",
            "tunewell-info: The following argument was not expected: --zz\\x1b]52;c;aGk=\\x07\n"
            "Try 'tunewell-info --help'.\n"},
        {"'--no-progress=\x1b[2J' a.mp3",
            "tunewell-info: Could not convert: --no-progress = \\x1b[2J\nTry 'tunewell-info --help'.\n"},
        {"--no-progress 'AC\\x1b\x1b.mp3'", "tunewell-info: AC\\\\x1b\\x1b.mp3: missing\n"},
    };
    for (const auto& [arguments, message] : kMessages) {
        const CliRun run = runInfo(arguments);
        EXPECT_EQ(run.err, message) << arguments;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << arguments;
    }
}

// A list's line longer than any path is refused by its number, and the list goes on.
TEST(CommandLine, AListedLineLongerThanAnyPathIsRefusedAndTheNextRead)
{
    TempDir dir;
    const std::string list =
        dir.write("list", std::string(5000, 'x') + "\x1b\ntests/fixtures/cbr-128k-44100-stereo.mp3\n");
    const CliRun run = runInfo("--no-progress -", TUNEWELL_SOURCE_DIR, list);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tunewell-info: -: line 1: longer than 4096 bytes, the longest path there is\n");
    EXPECT_NE(run.out.find("Path: tests/fixtures/cbr-128k-44100-stereo.mp3\n"), std::string::npos) << run.out;
}

TEST(CommandLine, SaysTheProjectsVersion)
{
    const CliRun run = runInfo("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("tunewell-info ") + TUNEWELL_PROJECT_VERSION + "\n");
}

TEST(CommandLine, ParallelRunsGiveTheSameOutputInTheSameOrder)
{
    const CliRun one = runInfo("--json -r -j 1 tests/fixtures");
    const CliRun many = runInfo("--json -r -j 8 tests/fixtures");
    EXPECT_EQ(one.out, many.out);
    EXPECT_EQ(one.err, many.err);
    EXPECT_EQ(one.status, many.status);
    EXPECT_NE(one.out.find("tests/fixtures/aac-mono-22050-untagged.m4a"), std::string::npos);
    EXPECT_LT(one.out.find("aac-mono-22050-untagged.m4a"), one.out.find("vbr-xing-lame.mp3"));
    // AIFF-C and MPEG audio Layer II by their names.
    EXPECT_NE(one.out.find("tests/fixtures/aifc-sowt.aifc"), std::string::npos);
    EXPECT_NE(one.out.find("tests/fixtures/layer2-48000.mp2"), std::string::npos);
    // Files of a folder that are not audio are not reported.
    EXPECT_EQ(one.out.find("README.md"), std::string::npos);
    EXPECT_EQ(one.out.find("make-fixtures.sh"), std::string::npos);
}

TEST(CommandLine, WritesNothingIntoTheFilesItReads)
{
    TempDir dir;
    const std::string copy = dir.write("copy.mp3", readWholeFile(fixturePath("apic-png.mp3")));
    struct stat before { };
    ASSERT_EQ(stat(copy.c_str(), &before), 0);
    const CliRun run = runInfo("--json " + copy);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat after { };
    ASSERT_EQ(stat(copy.c_str(), &after), 0);
    EXPECT_EQ(readWholeFile(copy), readWholeFile(fixturePath("apic-png.mp3")));
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The audio of a real MPEG file, its own tag cut off.
Bytes fixtureAudio(const std::string& name)
{
    const Bytes file = readWholeFile(fixturePath(name));
    const size_t tagSize = 10 + (size_t{file[6]} << 21 | size_t{file[7]} << 14 | size_t{file[8]} << 7 | file[9]);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(tagSize), file.end());
}

// A library of awkward names and tags: control characters that would drive a terminal, names
// that are not UTF-8 and differ only there, a line break in a name, a link loop, a dangling link,
// a folder named without -r.
class AwkwardLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Bytes song = readWholeFile(fixturePath("id3v24-utf8.mp3"));
        dir.write("bad\xFF name.mp3", song);
        dir.write("bad\xFE name.mp3", song);
        dir.write("line\nbreak.mp3", song);
        const Bytes tag = id3Tag(4,
            {id3Frame(4, "TIT2", id3Text(3, "\x1B]0;owned\x07\x1B[2J\x1B[31mred")),
                id3Frame(4, "TPE1", id3Text(3, "two\nlines\tand a tab")),
                id3Frame(4, "TALB",
                    id3Text(3,
                        "C1 \xC2\x9B"
                        "1m and DEL \x7F")),
                id3Frame(4, "USLT", ByteWriter().u8(3).text("eng").u8(0).text("first\n\x1B[Asecond\r\nthird")),
                id3Frame(4, "TCOM", id3Text(3, "AC\\DC"))});
        dir.write("escapes.mp3", concat({tag, fixtureAudio("id3v24-utf8.mp3")}));
        std::filesystem::create_directory(dir.path() + "/album");
        EXPECT_EQ(symlink("loop.mp3", (dir.path() + "/loop.mp3").c_str()), 0);
        EXPECT_EQ(symlink("gone.mp3", (dir.path() + "/dangling.mp3").c_str()), 0);
    }
    TempDir dir;
    const std::string kNames = "escapes.mp3 'bad\xFF name.mp3' 'bad\xFE name.mp3' loop.mp3 dangling.mp3 album";
};

TEST_F(AwkwardLibrary, TextOutputEscapesWhatWouldDriveATerminal)
{
    const CliRun run = runInfo("--no-progress " + kNames, dir.path());
    EXPECT_EQ(run.status, 1);
    expectGolden("awkward.txt", run.out);
    expectGolden("awkward.stderr", run.err);
}

TEST_F(AwkwardLibrary, JsonKeepsThePathsBytes)
{
    const CliRun run = runInfo("--json --no-progress " + kNames, dir.path());
    EXPECT_EQ(run.status, 1);
    expectGolden("awkward.jsonl", run.out);
    EXPECT_EQ(run.err, runInfo("--no-progress " + kNames, dir.path()).err);
}

TEST_F(AwkwardLibrary, ADashReadsPathsFromStandardInput)
{
    const std::string lines = dir.write("list", std::string("escapes.mp3\nalbum\n\nbad\xFF name.mp3\n"));
    const CliRun listed = runInfo("--json -r - dangling.mp3", dir.path(), lines);
    const CliRun named = runInfo("--json -r escapes.mp3 album 'bad\xFF name.mp3' dangling.mp3", dir.path());
    EXPECT_EQ(listed.out, named.out);
    EXPECT_EQ(listed.err, named.err);
    EXPECT_EQ(listed.status, named.status);
    EXPECT_NE(listed.out.find("\"path\":\"escapes.mp3\""), std::string::npos);

    // A name with a line break comes through only NUL-separated, as find -print0 writes it.
    const std::string nulls = dir.write("nulls", std::string("line\nbreak.mp3\0escapes.mp3\0", 28));
    const CliRun separated = runInfo("--no-progress -0 -", dir.path(), nulls);
    EXPECT_EQ(separated.status, 0) << separated.err;
    expectGolden("null-separated.txt", separated.out);
}

// A walked file's size comes from its reader rather than from a stat of its own: the walk and a
// file named one by one must still report it alike, read or not.
TEST(CommandLine, AWalkedFileReportsWhatItsNameReports)
{
    TempDir dir;
    const Bytes song = readWholeFile(fixturePath("apic-jpeg-front-cover.mp3"));
    dir.write("a song.mp3", song);
    dir.write("b silence.mp3", Bytes(70000, 0));
    dir.write("c movie.m4a", readWholeFile(fixturePath("moov-after-mdat.m4a")));
    EXPECT_EQ(symlink("a song.mp3", (dir.path() + "/d link.mp3").c_str()), 0);
    const CliRun walked = runInfo("--json --no-progress -r .", dir.path());
    const CliRun named =
        runInfo("--json --no-progress './a song.mp3' './b silence.mp3' './c movie.m4a' './d link.mp3'", dir.path());
    EXPECT_EQ(walked.status, 1);
    EXPECT_EQ(walked.out, named.out);
    EXPECT_EQ(walked.err, named.err);
    EXPECT_NE(walked.out.find("\"size\":" + std::to_string(song.size()) + ","), std::string::npos);
    EXPECT_NE(walked.out.find("\"size\":70000,"), std::string::npos);
}

struct ClosedPipeRun {
    int exitStatus = -1;
    int signal = 0;
    std::string err;
};

// Runs tunewell-info into a pipe whose reading end is already closed, so that its first write
// fails for sure.
ClosedPipeRun runIntoClosedPipe(bool ignorePipeSignal)
{
    TempDir scratch;
    const std::string errPath = scratch.path() + "/err";
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    close(ends[0]);
    const pid_t child = fork();
    if (child == 0) {
        if (ignorePipeSignal) signal(SIGPIPE, SIG_IGN);  // as some parents leave it, inherited across exec
        dup2(ends[1], STDOUT_FILENO);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        execl(TUNEWELL_INFO_BINARY, "tunewell-info", "--json", "-r", TUNEWELL_SOURCE_DIR "/tests/fixtures",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    int raw = 0;
    EXPECT_EQ(waitpid(child, &raw, 0), child);
    ClosedPipeRun run;
    if (WIFEXITED(raw)) run.exitStatus = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
    const Bytes err = readWholeFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

TEST(CommandLine, AFailedWriteIsSaidAndGivesStatus1)
{
    const CliRun full = runInfo("--json tests/fixtures/id3v24-utf8.mp3", TUNEWELL_SOURCE_DIR, "/dev/null", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "tunewell-info: write error: No space left on device\n");

    const ClosedPipeRun ignored = runIntoClosedPipe(true);
    EXPECT_EQ(ignored.exitStatus, 1);
    EXPECT_EQ(ignored.err, "tunewell-info: write error: Broken pipe\n");
}

TEST(CommandLine, AClosedPipeEndsTheRunQuietly)
{
    const ClosedPipeRun closed = runIntoClosedPipe(false);
    EXPECT_EQ(closed.signal, SIGPIPE);
    EXPECT_EQ(closed.err, "");
}

}  // namespace
