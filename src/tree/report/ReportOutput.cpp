#include "tree/report/ReportOutput.h"

#include "platform/System.h"

namespace zemlo {

void ReportOutput::write(std::string_view text) {
    if (failure_)
        return;
    // A report written in one go goes out as it is, without a copy, as it would after one.
    if (buffer_.empty() && text.size() >= BLOCK_SIZE && text.ends_with('\n')) {
        if (!system::writeAll(fileDescriptor_, text))
            failure_ = system::lastError();
        return;
    }
    buffer_ += text;
    // A block ends where a write of whole lines (or rows) ends, never inside one.
    if (buffer_.size() >= BLOCK_SIZE && text.ends_with('\n'))
        flush();
}

void ReportOutput::flush() {
    if (!failure_ && !system::writeAll(fileDescriptor_, buffer_))
        failure_ = system::lastError();
    buffer_.clear();
}

} // namespace zemlo
