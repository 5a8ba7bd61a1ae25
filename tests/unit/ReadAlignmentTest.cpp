// Where reads land: every read of the input, by the reader of a small file, by the chunk
// threads of a large one, into a chunk read again, and into the blocks that zemlo-tree's
// files are measured in, goes to a destination READ_ALIGNMENT bytes aligned, where the
// system's copy from its page cache is fast.

#include "common/ReadBuffer.h"
#include "driver/MeasureInput.h"
#include "parallel/ParallelChunks.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {
namespace {

// Counts the reads it is asked for and those whose destination is off the alignment; reads
// from several threads at once.
class RecordingSource {
public:
    // A pipe hands out at most pipeBytes a read and has no size; a regular file neither.
    explicit RecordingSource(std::string bytes, std::size_t pipeBytes = 0)
        : bytes_(std::move(bytes)), pipeBytes_(pipeBytes) {}

    std::size_t read(char* buffer, std::size_t size) {
        const std::size_t wanted = pipeBytes_ == 0 ? size : std::min(size, pipeBytes_);
        const std::size_t got = readAt(buffer, wanted, position_);
        position_ += got;
        return got;
    }
    std::size_t readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
        ++reads_;
        if (!isReadAligned(buffer))
            ++misaligned_;
        if (offset >= bytes_.size())
            return 0;
        const std::size_t taken = std::min<std::size_t>(size, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, taken);
        return taken;
    }
    std::optional<std::uint64_t> regularFileSize() const {
        if (pipeBytes_ != 0)
            return std::nullopt;
        return bytes_.size();
    }

    int reads() const { return reads_; }
    int misaligned() const { return misaligned_; }

private:
    std::string bytes_;
    std::size_t pipeBytes_;
    std::uint64_t position_ = 0;
    mutable std::atomic<int> reads_ = 0;
    mutable std::atomic<int> misaligned_ = 0;
};

class NoSink final : public TextSink {
public:
    void write(std::string_view) override {}
};

// Lines of both syntaxes, some of them traced, to size bytes.
std::string sourceOf(std::size_t size) {
    const std::string lines = "int x; // note\n/* open\n*/\nmov ax, 1 ; load\n\n";
    std::string text;
    while (text.size() + lines.size() <= size)
        text += lines;
    return text + std::string(size - text.size(), 'x');
}

void expectAlignedReads(RecordingSource& source, SourceMode mode, std::size_t threads) {
    LineCounters counters;
    NoSink sink;
    Console console{sink, sink};
    measureInput(source, mode, counters, console, threads);
    EXPECT_GT(source.reads(), 0);
    EXPECT_EQ(source.misaligned(), 0) << "of " << source.reads() << " reads";
}

TEST(ReadAlignment, BufferStartsOnAPage) {
    for (const std::size_t size : {1u, 100u, 4096u, 70000u, 256u * 1024u}) {
        SCOPED_TRACE(size);
        const ReadBuffer buffer(size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % PAGE_ALIGNMENT, 0u);
        EXPECT_EQ(buffer.size(), size);
    }
}

// The reader of a small file, a pipe or a device, whose blocks are sized after the file,
// as zemlo-tree's files are measured on one thread each; and a large file on its threads,
// as zemlo-tree lends them to one file at a time.
TEST(ReadAlignment, EveryReadOfTheInput) {
    struct Case {
        std::size_t size;
        std::size_t pipeBytes;
        std::size_t threads;
    };
    const std::vector<Case> cases = {
        {0, 0, 1},
        {1, 0, 1},
        {100, 0, 1},
        {4095, 0, 1},
        {4097, 0, 1},
        {70001, 0, 1},
        {300000, 0, 1},
        {100000, 777, 1},
        {100000, 5000, 1},
        {1000, 0, 4},
        {measuring::LEAST_PARALLEL_SIZE + 3, 0, 3},
    };
    for (const Case& one : cases)
        for (const SourceMode mode : {SourceMode::CFamily, SourceMode::Assembler}) {
            SCOPED_TRACE(std::to_string(one.size) + " bytes, pipe of " +
                         std::to_string(one.pipeBytes) + ", " + std::to_string(one.threads) +
                         " threads, " + (mode == SourceMode::CFamily ? "C family" : "assembler"));
            RecordingSource source(sourceOf(one.size), one.pipeBytes);
            expectAlignedReads(source, mode, one.threads);
        }
}

// The ring's threads read each chunk into a buffer of their own, whatever the chunk size.
TEST(ReadAlignment, EveryChunkOfTheRing) {
    struct Worker {
        struct Summary {
            explicit Summary(std::size_t) {}
        };
        void lookOver(std::string_view, std::uint64_t, Summary&) {}
    };
    for (const std::size_t chunkSize : {1u, 16u, 100u, 4096u, 96u * 1024u})
        for (const std::size_t threads : {1u, 3u}) {
            SCOPED_TRACE(std::to_string(chunkSize) + " bytes a chunk, " + std::to_string(threads) +
                         " threads");
            const RecordingSource source(sourceOf(20 * chunkSize + 5));
            std::vector<Worker> workers(threads);
            readChunksInParallel(
                source, {chunkSize, threads + 2}, workers,
                [](std::uint64_t, std::size_t, const Worker::Summary&) { return true; });
            EXPECT_GT(source.reads(), 20);
            EXPECT_EQ(source.misaligned(), 0);
        }
}

// A chunk that cannot be taken from its summary is read again, into the run's own buffer:
// one with a NUL, one with edges longer than a summary keeps, one whose lines come in
// pieces.
TEST(ReadAlignment, EveryChunkReadAgain) {
    const std::string line(20 * 1024, 'x');
    const std::vector<std::string> texts = {
        sourceOf(100000) + std::string("a\0b\n", 4) + sourceOf(100000),
        sourceOf(100000) + line + "\n" + sourceOf(100000),
        sourceOf(100000) + std::string(2000, 'y') + "\n" + sourceOf(100000),
    };
    for (const std::string& text : texts) {
        for (const SourceMode mode : {SourceMode::CFamily, SourceMode::Assembler}) {
            RecordingSource source(text);
            LineCounters counters;
            NoSink sink;
            Console console{sink, sink};
            const ParallelSettings settings{{32 * 1024, 5}, 3};
            if (mode == SourceMode::CFamily)
                measureInParallel<CFamilySyntax>(source, settings, counters, console);
            else
                measureInParallel<AssemblerSyntax>(source, settings, counters, console);
            EXPECT_GT(source.reads(), static_cast<int>(text.size() / (32 * 1024) + 1));
            EXPECT_EQ(source.misaligned(), 0) << "of " << source.reads() << " reads";
        }
    }
}

} // namespace
} // namespace zemlo
