#include "cli/reportWriter.h"

#include "cli/reportOutput.h"

namespace {

class TextReportWriter final : public ReportWriter {
public:
    using ReportWriter::ReportWriter;

    std::string formatted(const FileReport& report) const override { return textBlock(report); }

    bool report(const std::string& formatted) override
    {
        if (!first_ && !write("\n")) return false;
        first_ = false;
        return write(formatted);
    }

private:
    bool first_ = true;
};

class JsonReportWriter final : public ReportWriter {
public:
    using ReportWriter::ReportWriter;

    std::string formatted(const FileReport& report) const override { return jsonLine(report); }

    bool report(const std::string& formatted) override { return write(formatted) && write("\n"); }
};

}  // namespace

bool ReportWriter::write(std::string_view text) const noexcept
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out_) == text.size();
}

std::unique_ptr<ReportWriter> makeTextReportWriter(std::FILE* out) { return std::make_unique<TextReportWriter>(out); }

std::unique_ptr<ReportWriter> makeJsonReportWriter(std::FILE* out) { return std::make_unique<JsonReportWriter>(out); }
