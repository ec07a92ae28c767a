// The command line as a user runs it: golden output for real fixtures, the exit codes and
// messages of the failure cases, the order of parallel runs, and that it writes nothing.

#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tunewell-info from the project folder in the C locale, so that texts do not depend on the
// machine.
CliRun runInfo(const std::string& arguments)
{
    TempDir scratch;
    const std::string outPath = scratch.path() + "/out";
    const std::string errPath = scratch.path() + "/err";
    const std::string command = "cd '" + std::string(TUNEWELL_SOURCE_DIR) + "' && LC_ALL=C.UTF-8 LANG= '" +
        std::string(TUNEWELL_INFO_BINARY) + "' " + arguments + " >'" + outPath + "' 2>'" + errPath + "'";
    CliRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes out = readWholeFile(outPath);
    const Bytes err = readWholeFile(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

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
                                 "tests/fixtures/aiff-with-id3-chunk.aiff tests/fixtures/id3v1.1-track.mp3";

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
    for (const char* arguments : {"", "--jobs 0 x.mp3", "--frobnicate x.mp3", "-j"}) {
        const CliRun run = runInfo(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("tunewell-info: "), std::string::npos) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    const CliRun help = runInfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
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

}  // namespace
