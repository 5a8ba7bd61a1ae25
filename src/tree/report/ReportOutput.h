#pragma once

#include "common/TextSink.h"

#include <cstddef>
#include <string>
#include <system_error>

namespace zemlo {

// Standard output for a report: bytes as they are (no CR is added), in large blocks, each of
// them ending where a write that ends a line does: a report writes a line, or a row, whole,
// so that a file that a stopped run left ends at the end of one. The
// first failed write is kept and everything after it is dropped, so that the run can tell
// a reader that went away (a closed pipe) from a failure worth saying (a full disk).
class ReportOutput final : public TextSink {
public:
    explicit ReportOutput(int fileDescriptor) : fileDescriptor_(fileDescriptor) {}
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    void write(std::string_view text) override;
    void flush() override;

    // Empty until a write fails.
    std::error_code failure() const { return failure_; }

private:
    static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

    int fileDescriptor_;
    std::string buffer_;
    std::error_code failure_;
};

} // namespace zemlo
