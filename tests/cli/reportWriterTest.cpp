// What the writers put between and after reports, and that a failed write is told.

#include "cli/reportWriter.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using WriterMaker = std::unique_ptr<ReportWriter> (*)(std::FILE*);

struct SeparatorCase {
    std::string name;
    WriterMaker make;
    std::vector<std::string> reports;  // as formatted
    std::string expected;
};

class Separators : public ::testing::TestWithParam<SeparatorCase> { };

TEST_P(Separators, GoBetweenOrAfterReportsAsTheFormatWants)
{
    const SeparatorCase& c = GetParam();
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    ASSERT_NE(out, nullptr);
    {
        const std::unique_ptr<ReportWriter> writer = c.make(out);
        EXPECT_TRUE(writer->begin());
        for (const std::string& report : c.reports) EXPECT_TRUE(writer->report(report));
        EXPECT_TRUE(writer->end());
    }
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, length), c.expected);
    std::free(buffer);
}

INSTANTIATE_TEST_SUITE_P(Writers, Separators,
    ::testing::Values(SeparatorCase{"TextNone", makeTextReportWriter, {}, ""},
        SeparatorCase{"TextOne", makeTextReportWriter, {"Path: a\n"}, "Path: a\n"},
        SeparatorCase{"TextThree", makeTextReportWriter, {"Path: a\n", "Path: b\n", "Path: c\n"},
            "Path: a\n\nPath: b\n\nPath: c\n"},
        SeparatorCase{"JsonNone", makeJsonReportWriter, {}, ""},
        SeparatorCase{"JsonTwo", makeJsonReportWriter, {"{\"a\":1}", "{\"b\":2}"}, "{\"a\":1}\n{\"b\":2}\n"}),
    caseName<SeparatorCase>);

class FullDisk : public ::testing::TestWithParam<WriterMaker> { };

TEST_P(FullDisk, AFailedWriteIsTold)
{
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);  // each write reaches the device at once
    {
        const std::unique_ptr<ReportWriter> writer = GetParam()(full);
        EXPECT_FALSE(writer->report("Path: a\n"));
    }
    std::fclose(full);
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::Values(makeTextReportWriter, makeJsonReportWriter));

}  // namespace
