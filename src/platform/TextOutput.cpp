#include "platform/TextOutput.h"

#include "platform/System.h"
#include "text/LineEnds.h"

#include <algorithm>
#include <cstring>

namespace zemlo {

TextOutput::TextOutput(int fileDescriptor, FlushPolicy policy, TextOutput* flushedFirst)
    : fileDescriptor_(fileDescriptor), policy_(policy), flushedFirst_(flushedFirst),
      buffered_(flushedFirst != nullptr &&
                        system::sameFile(fileDescriptor, flushedFirst->fileDescriptor_)
                    ? flushedFirst
                    : this),
      flushedFirstElsewhere_(
          flushedFirst != nullptr &&
          system::differentFiles(fileDescriptor, flushedFirst->fileDescriptor_)) {
    if (flushedFirstElsewhere_)
        flushedFirst->flushedBeforeAnother_ = true;
}

TextOutput::~TextOutput() {
    flushAll();
}

FlushPolicy TextOutput::policyFor(int fileDescriptor) {
    return system::isTerminal(fileDescriptor) ? FlushPolicy::EveryLine : FlushPolicy::WhenFull;
}

void TextOutput::write(std::string_view text) {
    putByPolicy(text, &TextOutput::putTranslated);
}

void TextOutput::writeTranslated(std::string_view text) {
    putByPolicy(text, &TextOutput::put);
}

void TextOutput::writeTranslatedBeforeFlush(std::string_view text) {
    const bool wholeLines =
        !text.empty() && text.back() == '\n' && (used_ == 0 || buffer_[used_ - 1] == '\n');
    if (!flushedBeforeAnother_ || policy_ != FlushPolicy::WhenFull || buffered_ != this ||
        flushedFirst_ != nullptr || !wholeLines) {
        writeTranslated(text);
        return;
    }
    const std::string_view held(buffer_, used_);
    used_ = 0;
    writeOut(held, text);
}

void TextOutput::putByPolicy(std::string_view text,
                             void (TextOutput::*putPiece)(std::string_view)) {
    TextOutput& target = *buffered_;
    if (flushedFirstElsewhere_)
        flushedFirst_->flush();
    else if (flushedFirst_ != nullptr && &target == this)
        flushedFirst_->flushAll();
    if (policy_ == FlushPolicy::WhenFull) {
        (target.*putPiece)(text);
        return;
    }
    // EveryLine: each line goes out as soon as it ends, with what the target held before.
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        const std::size_t length = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
        (target.*putPiece)(text.substr(0, length));
        if (lineFeed != std::string_view::npos)
            target.flushAll();
        text.remove_prefix(length);
    }
}

// Text is translated a piece at a time into room on the stack and put from there.
void TextOutput::putTranslated(std::string_view text) {
    char translated[2 * 256];
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, sizeof translated / 2);
        put({translated, copyWithLineEnds(piece, translated)});
        text.remove_prefix(piece.size());
    }
}

void TextOutput::put(std::string_view bytes) {
    // Whole lines too many for the buffer go out as they are, after what it holds, in one
    // write: the lines that the run writes between two chunks' traces are short.
    if (bytes.size() >= CAPACITY / 2 && bytes.back() == '\n' &&
        (used_ == 0 || buffer_[used_ - 1] == '\n')) {
        const std::string_view held(buffer_, used_);
        used_ = 0;
        writeOut(held, bytes);
        return;
    }
    while (!bytes.empty()) {
        if (used_ == CAPACITY)
            makeRoom();
        const std::size_t taken = std::min(bytes.size(), CAPACITY - used_);
        std::memcpy(buffer_ + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
    }
}

void TextOutput::flush() {
    if (policy_ == FlushPolicy::EveryLine)
        flushAll();
    else
        flushWholeLines();
}

void TextOutput::flushAll() {
    const std::size_t size = used_;
    used_ = 0;
    writeOut({buffer_, size});
}

// Writes the buffer out up to its last line end and keeps the unfinished line after it.
void TextOutput::flushWholeLines() {
    const std::size_t lastLineFeed = std::string_view(buffer_, used_).rfind('\n');
    if (lastLineFeed == std::string_view::npos)
        return;
    const std::size_t whole = lastLineFeed + 1;
    writeOut({buffer_, whole});
    std::memmove(buffer_, buffer_ + whole, used_ - whole);
    used_ -= whole;
}

// The full buffer goes out up to its last line end. The tool's lines are short; a buffer
// without a line end goes out whole.
void TextOutput::makeRoom() {
    const std::size_t before = used_;
    flushWholeLines();
    if (used_ == before)
        flushAll();
}

void TextOutput::writeOut(std::string_view bytes, std::string_view more) {
    if (failed_ || (bytes.empty() && more.empty()))
        return;
    if (!system::writeAll(fileDescriptor_, bytes, more))
        failed_ = true; // a closed pipe or a full disk: the rest of this stream is dropped
}

} // namespace zemlo
