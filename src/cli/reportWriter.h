#pragma once
// How the reports of a run reach the output: begin, one report after the other, end. A report is
// formatted on any thread (the workers do it); the writes happen on one thread, in order, and the
// writer puts whatever goes between two reports.

#include "cli/fileReport.h"

#include <cstdio>
#include <memory>
#include <string>

class ReportWriter {
public:
    explicit ReportWriter(std::FILE* out) noexcept : out_(out) { }
    virtual ~ReportWriter() = default;
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // The report's own text, without what goes between reports. Safe to call from any thread.
    virtual std::string formatted(const FileReport& report) const = 0;

    // Each answers false when a write failed; errno then says why.
    virtual bool begin() { return true; }
    virtual bool report(const std::string& formatted) = 0;
    virtual bool end() { return true; }

protected:
    bool write(std::string_view text) const noexcept;

private:
    std::FILE* out_;
};

// Text blocks with a blank line between two of them.
std::unique_ptr<ReportWriter> makeTextReportWriter(std::FILE* out);
// JSON Lines: one object a line.
std::unique_ptr<ReportWriter> makeJsonReportWriter(std::FILE* out);
