#pragma once

#include "common/TextSink.h"

#include <cstddef>
#include <string_view>

namespace zemlo {

// When a stream's bytes go out.
enum class FlushPolicy {
    EveryLine, // a terminal, and standard error: every line as soon as it ends
    WhenFull,  // a file or a pipe: in blocks, the bytes and their order unchanged
};

// A text-mode output stream on an open file descriptor: every LF goes out as CR LF. A
// stream can name another one that is flushed before anything is written to it, so that
// standard output reaches the console ahead of whatever standard error says next; when the
// two are one file, the named one takes this one's text into its own buffer, so that the
// order holds and each write ends at a line end. A block that goes out because the buffer
// is full ends at a line end, and so does a flush of a stream in blocks, which keeps an
// unfinished line until it ends (unless the other stream may be the same file, where the
// system cannot tell), so that a reader of a file that a run writes, or of one that a
// stopped run left, only ever sees whole lines. A write that fails puts the stream
// into its error state: it then drops everything, silently, because the tool reports no
// failure of its own output.
//
// The buffer is large: keep a TextOutput in static storage, not on a small stack.
class TextOutput final : public TextSink {
public:
    TextOutput(int fileDescriptor, FlushPolicy policy, TextOutput* flushedFirst = nullptr);
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;
    ~TextOutput();

    void write(std::string_view text) override;
    void writeTranslated(std::string_view text) override;
    // Whole lines go out at once, with what the buffer holds, where another stream that
    // writes to another file flushes this one first: its flush would send them anyway.
    void writeTranslatedBeforeFlush(std::string_view text) override;
    // Whole lines; the unfinished line too where every line goes out at once.
    void flush() override;

    // Every line at once on a terminal, in blocks elsewhere.
    static FlushPolicy policyFor(int fileDescriptor);

private:
    // Puts text with putPiece, a line at a time for EveryLine.
    void putByPolicy(std::string_view text, void (TextOutput::*putPiece)(std::string_view));
    void put(std::string_view bytes);
    void putTranslated(std::string_view text);
    void makeRoom();
    // Everything held, an unfinished line too.
    void flushAll();
    void flushWholeLines();
    // bytes, then more, in one write where the system allows.
    void writeOut(std::string_view bytes, std::string_view more = {});

    static constexpr std::size_t CAPACITY = 128 * 1024;

    int fileDescriptor_;
    FlushPolicy policy_;
    TextOutput* flushedFirst_;
    TextOutput* buffered_; // this stream, or flushedFirst_ when both are one file
    // Whether flushedFirst_ goes to another file, so that it may keep its unfinished line;
    // where the system cannot tell, it sends that too, as the order may show.
    bool flushedFirstElsewhere_;
    // Whether another stream flushes this one first, and writes to another file.
    bool flushedBeforeAnother_ = false;
    bool failed_ = false;
    std::size_t used_ = 0;
    char buffer_[CAPACITY];
};

} // namespace zemlo
