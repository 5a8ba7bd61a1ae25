#include "tree/report/ReportOutput.h"

#include "platform/System.h"

namespace zemlo {

void ReportOutput::write(std::string_view text) {
    if (failure_)
        return;
    buffer_ += text;
    if (buffer_.size() >= BLOCK_SIZE)
        flush();
}

void ReportOutput::flush() {
    if (!failure_ && !system::writeAll(fileDescriptor_, buffer_))
        failure_ = system::lastError();
    buffer_.clear();
}

} // namespace zemlo
