#pragma once

#include "classify/Traces.h"
#include "common/Decimal.h"
#include "common/LineBuilder.h"
#include "common/TextSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

namespace zemlo {

// Builds a trace's text in room made for it beforehand, LONGEST_TRACE_TEXT bytes, each line
// ending in CR LF as the console writes it, so that the text needs no translating on its
// way out. A local of its own, so that its position stays in a register while the bytes
// are stored.
struct TraceCursor {
    char* at;
    DecimalWriter& numbers;

    [[gnu::always_inline]] TraceCursor& text(std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
        return *this;
    }
    [[gnu::always_inline]] TraceCursor& byte(char c) {
        *at++ = c;
        return *this;
    }
    [[gnu::always_inline]] TraceCursor& number(std::int64_t value) {
        at = numbers.write(at, static_cast<std::uint64_t>(value));
        return *this;
    }
    // A position in a line, nearly always below 1000: from the table after one test.
    [[gnu::always_inline]] TraceCursor& number(std::uint16_t value) {
        at = value < decimal::BELOW_THOUSAND.size() ? decimal::writeBelowThousand(at, value)
                                                    : writeDecimal(at, value);
        return *this;
    }
    [[gnu::always_inline]] TraceCursor& lineEnd() { return byte('\r').byte('\n'); }
};

// One trace kept, with its line counted from the first line of the lines classified,
// which is 1.
struct KeptTrace {
    Trace trace;
    std::uint32_t line;

    friend bool operator==(const KeptTrace&, const KeptTrace&) = default;
};
static_assert(std::is_trivially_default_constructible_v<KeptTrace>);

// The traces of some lines, kept in place of being written; room for capacity of them,
// allocated once. Memory is touched only as far as the traces go.
class TraceLog final : public TraceSink {
public:
    explicit TraceLog(std::size_t capacity)
        : capacity_(capacity), kept_(std::make_unique_for_overwrite<KeptTrace[]>(capacity)) {}

    void clear() {
        count_ = 0;
        overflowed_ = false;
    }
    // Whether every trace found room.
    bool complete() const { return !overflowed_; }
    std::span<const KeptTrace> kept() const { return {kept_.get(), count_}; }

    // lineNumber is below 2^32: the lines kept for are those of one chunk.
    void write(const Trace& trace, std::int64_t lineNumber) override {
        if (count_ == capacity_) {
            overflowed_ = true;
            return;
        }
        kept_[count_++] = {trace, static_cast<std::uint32_t>(lineNumber)};
    }
    // Keeps what other kept from its trace firstKept on, as if written here too.
    void append(const TraceLog& other, std::size_t firstKept) {
        const std::span<const KeptTrace> more = other.kept().subspan(firstKept);
        const std::size_t taken = std::min(more.size(), capacity_ - count_);
        std::copy_n(more.begin(), taken, kept_.get() + count_);
        count_ += taken;
        overflowed_ = overflowed_ || taken < more.size() || other.overflowed_;
    }
    // Puts the first `count` traces that other kept before those kept here, as if they had
    // been written first.
    void keepFirst(const TraceLog& other, std::size_t count) {
        const std::size_t taken = std::min(count, capacity_);
        const std::size_t ownKept = std::min(count_, capacity_ - taken);
        std::copy_backward(kept_.get(), kept_.get() + ownKept, kept_.get() + taken + ownKept);
        std::copy_n(other.kept_.get(), taken, kept_.get());
        overflowed_ = overflowed_ || taken + ownKept < count + count_ || other.overflowed_;
        count_ = taken + ownKept;
    }

private:
    std::size_t capacity_;
    std::unique_ptr<KeptTrace[]> kept_;
    std::size_t count_ = 0;
    bool overflowed_ = false;
};

// Hands the kept traces to sink, their lines numbered from firstLine on.
template <class Sink>
void replay(std::span<const KeptTrace> kept, std::int64_t firstLine, Sink& sink) {
    const std::int64_t offset = firstLine - 1;
    for (const KeptTrace& one : kept)
        sink.write(one.trace, offset + one.line);
}

// The text that some traces for standard output come to, with CR LF line ends, made ahead
// in a buffer of a fixed size, allocated once. It is complete when every trace fitted and
// none of them was a message, which goes to standard error and so cannot wait in the text.
class TraceText final : public TraceSink {
public:
    explicit TraceText(std::size_t capacity)
        : capacity_(capacity), bytes_(std::make_unique_for_overwrite<char[]>(capacity)) {}

    void clear() {
        used_ = 0;
        complete_ = true;
    }
    bool complete() const { return complete_; }
    bool hasRoom() const { return capacity_ - used_ >= LONGEST_TRACE_TEXT; }
    std::string_view text() const { return {bytes_.get(), used_}; }

    [[gnu::always_inline]] void write(const Trace& trace, std::int64_t lineNumber) override {
        complete_ = complete_ && traceStream(trace.kind) == TraceStream::Output && hasRoom();
        if (complete_)
            append(trace, lineNumber);
    }
    // For a trace for standard output when there is room.
    [[gnu::always_inline]] void append(const Trace& trace, std::int64_t lineNumber) {
        TraceCursor cursor{bytes_.get() + used_, numbers_};
        writeTraceText(cursor, trace, lineNumber);
        used_ = static_cast<std::size_t>(cursor.at - bytes_.get());
    }

private:
    std::size_t capacity_;
    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;
    bool complete_ = true;
    DecimalWriter numbers_;
};

// The text of some traces made ahead as TraceText makes it, with the messages among them
// kept as traces, up to MOST_MESSAGES, each with the place in the text where it comes, so
// that ConsoleTraces writes text and messages in their order. It is complete when every
// trace found room.
class TextAhead final : public TraceSink {
public:
    struct Message {
        std::size_t at; // in the text
        Trace trace;
        std::int64_t lineNumber;
    };
    // Where the text and the messages stood at some point, for what follows it alone.
    struct Mark {
        std::size_t text = 0;
        std::size_t messages = 0;
    };
    static constexpr std::size_t MOST_MESSAGES = 256;

    explicit TextAhead(std::size_t capacity)
        : text_(capacity), messages_(std::make_unique_for_overwrite<Message[]>(MOST_MESSAGES)) {}

    void clear() {
        text_.clear();
        messageCount_ = 0;
        complete_ = true;
    }
    bool complete() const { return complete_ && text_.complete(); }
    std::string_view text() const { return text_.text(); }
    std::span<const Message> messages() const { return {messages_.get(), messageCount_}; }
    Mark mark() const { return {text_.text().size(), messageCount_}; }

    [[gnu::always_inline]] void write(const Trace& trace, std::int64_t lineNumber) override {
        if (traceStream(trace.kind) == TraceStream::Output) {
            text_.write(trace, lineNumber);
            return;
        }
        if (messageCount_ == MOST_MESSAGES) {
            complete_ = false;
            return;
        }
        messages_[messageCount_++] = {text_.text().size(), trace, lineNumber};
    }

private:
    TraceText text_;
    std::unique_ptr<Message[]> messages_;
    std::size_t messageCount_ = 0;
    bool complete_ = true;
};

// Every trace written to the console in the order it comes. The lines for standard output
// are collected and written many at a time: before any message for standard error, before
// text made ahead, by flush and at the end, so that the console gets every line in order.
// Nothing else may write to the console while lines wait here. The lines wait on the heap,
// not on the run's stack, which may be as small as 128 KiB.
class ConsoleTraces final : public TraceSink {
public:
    explicit ConsoleTraces(Console& console) : console_(console), waiting_(32 * 1024) {}
    ~ConsoleTraces() { flush(); }

    [[gnu::always_inline]] void write(const Trace& trace, std::int64_t lineNumber) override {
        if (traceStream(trace.kind) == TraceStream::Error) {
            flushBeforeMessage();
            LineBuilder line;
            writeTraceText(line, trace, lineNumber);
            line.writeTo(console_.error);
            return;
        }
        if (!waiting_.hasRoom())
            flush();
        waiting_.append(trace, lineNumber);
    }
    // Text for standard output made ahead, as TraceText makes it: CR LF line ends.
    void writeText(std::string_view text) {
        flush();
        if (!text.empty())
            console_.output.writeTranslated(text);
    }
    // Text made ahead, and its messages in their places, from the mark on. The text before
    // a message goes out before it, as it would by the flush that the message brings, rather
    // than through the console's buffer.
    void writeText(const TextAhead& made, TextAhead::Mark from = {}) {
        std::size_t at = from.text;
        for (const TextAhead::Message& message : made.messages().subspan(from.messages)) {
            flush();
            if (message.at > at)
                console_.output.writeTranslatedBeforeFlush(made.text().substr(at, message.at - at));
            write(message.trace, message.lineNumber);
            at = message.at;
        }
        writeText(made.text().substr(at));
    }
    void flush() {
        if (!waiting_.text().empty())
            console_.output.writeTranslated(waiting_.text());
        waiting_.clear();
    }

private:
    // A message for standard error flushes standard output first.
    void flushBeforeMessage() {
        if (!waiting_.text().empty())
            console_.output.writeTranslatedBeforeFlush(waiting_.text());
        waiting_.clear();
    }

    Console& console_;
    TraceText waiting_;
};

} // namespace zemlo
