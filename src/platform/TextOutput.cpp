#include "platform/TextOutput.h"

#include "platform/LineEnds.h"
#include "platform/System.h"

#include <cstring>

namespace zemlo {

TextOutput::TextOutput(int fileDescriptor, FlushPolicy policy, TextOutput* flushedFirst)
    : fileDescriptor_(fileDescriptor), policy_(policy), flushedFirst_(flushedFirst) {}

TextOutput::~TextOutput() {
    flush();
}

FlushPolicy TextOutput::policyFor(int fileDescriptor) {
    return system::isTerminal(fileDescriptor) ? FlushPolicy::EveryLine : FlushPolicy::WhenFull;
}

void TextOutput::write(std::string_view text) {
    if (flushedFirst_ != nullptr)
        flushedFirst_->flush();
    if (policy_ == FlushPolicy::WhenFull) {
        putTranslated(text);
        return;
    }
    translateLineEnds(
        text, [this](std::string_view piece) { put(piece); },
        [this] {
            if (policy_ == FlushPolicy::EveryLine)
                flush();
        });
}

void TextOutput::putTranslated(std::string_view text) {
    while (!text.empty()) {
        // Room for the worst case, every byte a line feed, and for the last 16-byte copy.
        if (CAPACITY - used_ < 2 * MIN_TRANSLATED + 16)
            flush();
        const std::size_t room = (CAPACITY - used_ - 16) / 2;
        const std::size_t taken = text.size() < room ? text.size() : room;
        used_ += copyWithLineEnds(text.substr(0, taken), buffer_ + used_);
        text.remove_prefix(taken);
    }
}

void TextOutput::put(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == CAPACITY)
            flush();
        const std::size_t room = CAPACITY - used_;
        const std::size_t taken = bytes.size() < room ? bytes.size() : room;
        std::memcpy(buffer_ + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
    }
}

void TextOutput::flush() {
    const std::size_t used = used_;
    used_ = 0;
    if (failed_ || used == 0)
        return;
    if (!system::writeAll(fileDescriptor_, {buffer_, used}))
        failed_ = true; // a closed pipe or a full disk: the rest of this stream is dropped
}

} // namespace zemlo
