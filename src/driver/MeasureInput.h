#pragma once

#include "classify/AssemblerSyntax.h"
#include "classify/CFamilySyntax.h"
#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/ReadBuffer.h"
#include "common/SourceMode.h"
#include "common/TextSink.h"
#include "driver/ParallelMeasure.h"
#include "platform/System.h"
#include "text/TextModeInput.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zemlo {
namespace measuring {

// Large blocks keep the system calls few; the lines are classified where they lie.
inline constexpr std::size_t INPUT_BLOCK_SIZE = ByteIndex::MAX_BLOCK_SIZE;

// Large files are read and classified on several threads; small ones would only pay for
// starting them. A thread sleeps only when every slot is held, and on a busy or virtual
// machine each wake-up costs several microseconds, so chunks are large, and many more
// summaries are held than there are workers, looked over ahead of the one to be taken
// next, so that a worker held up holds up nobody. Each worker reads into a buffer of its
// own, and the buffers come to a fixed number of bytes, so with fewer workers each chunk is
// larger, up to 256 KiB, what one index covers. For the C family there are as many workers
// as processors, up to eight, which keep up with the page cache, on chunks of 128 KiB. For
// assembler, writing the traces in order sets the pace: four workers keep up with it, on
// chunks of 96 KiB, and as its summaries hold the text of their traces, one more is held.
// Memory stays under 4 MiB for either syntax.
inline constexpr std::uint64_t LEAST_PARALLEL_SIZE = 4 * 1024 * 1024;
inline constexpr std::size_t CHUNK_STEP = 16 * 1024;
// A chunk is read at a whole number of steps into the file, into the start of a buffer.
static_assert(CHUNK_STEP % READ_ALIGNMENT == 0);

struct ChunkPlan {
    std::size_t mostWorkers;
    std::size_t slotsAhead; // held beyond one for each worker
    std::size_t bytesRead;  // by all the workers at once
};
template <class Syntax>
inline constexpr ChunkPlan CHUNK_PLAN{.mostWorkers = 8, .slotsAhead = 16, .bytesRead = 1024 * 1024};
template <>
inline constexpr ChunkPlan CHUNK_PLAN<AssemblerSyntax>{
    .mostWorkers = 4, .slotsAhead = 1, .bytesRead = 384 * 1024};

// A small file needs no larger block than itself and a byte, nor its index more room, so
// that many small files measured at once, as a tree is, take little memory; the byte
// beyond it makes its one read come back short, which tells the reader that it has met the
// end. Its block is rounded up to a power of two, so that the blocks of a tree's files,
// each of its own size, come in a few sizes that every thread's allocations reuse, instead
// of leaving freed blocks of every size behind on each. Anything else gets the whole block;
// a file that grows while it is read is read in more blocks.
template <class Source> std::size_t blockSizeFor(const Source& input) {
    constexpr std::size_t LEAST_BLOCK_SIZE = 4096;
    const std::optional<std::uint64_t> size = input.regularFileSize();
    if (!size || *size >= INPUT_BLOCK_SIZE)
        return INPUT_BLOCK_SIZE;
    return std::bit_ceil(std::max(LEAST_BLOCK_SIZE, static_cast<std::size_t>(*size) + 1));
}

// Each read goes to the start of the block, which the reader is done with: an unfinished
// line is carried in the reader's own buffer, never before the next read's bytes.
template <class Syntax, class Source>
void measureLineByLine(Source& input, LineCounters& counters, Console& console) {
    const ReadBuffer block(blockSizeFor(input));
    ClassifierState state;
    ConsoleTraces traces(console);
    const auto classify = Syntax::classifying(counters, state, traces);
    // The syntax's own index, as the chunks of a large file get it, so that most lines are
    // looked at without a scan; made for the delimiter in force as each block is read.
    TextModeLines lines(Syntax::makeIndex(block.size()));
    while (const std::size_t size = input.read(block.data(), block.size())) {
        Syntax::prepareIndex(lines.index(), Syntax::hintOf(state));
        const bool more = lines.feed({block.data(), size}, classify);
        traces.flush(); // no trace waits for longer than a read: the input may be a slow pipe
        if (!more)
            break;
    }
    lines.finish(classify);
}

// Where nearly every line is traced, the text of a chunk's traces is many times its bytes,
// up to fifteen times for lines of a lone ";": such a file is read in chunks small enough
// for their text to fit the room that a summary has for it, as the start of the file shows,
// so that the text is still made ahead on the workers. Elsewhere the chunks are as planned.
template <class Syntax, class Source>
std::size_t chunkSizeFor(const Source& input, std::size_t planned) {
    constexpr std::size_t SAMPLE_SIZE = 64 * 1024;
    const ReadBuffer sample(SAMPLE_SIZE);
    const std::size_t size = input.readAt(sample.data(), sample.size(), 0);
    const std::uint64_t text = Syntax::traceTextOf({sample.data(), size});
    if (text == 0)
        return planned;
    // Half the room at most, on the whole: the memory the slots hold stays well under 4 MiB.
    const std::uint64_t fitting = std::uint64_t{ChunkSummary<Syntax>::TEXT_ROOM / 2} * size / text;
    return std::clamp(static_cast<std::size_t>(std::min<std::uint64_t>(fitting, planned)) /
                          CHUNK_STEP * CHUNK_STEP,
                      CHUNK_STEP, planned);
}

// How to read the input on several threads, when that is worth it.
template <class Syntax, class Source>
std::optional<ParallelSettings> parallelSettingsFor(const Source& input, std::size_t mostThreads) {
    constexpr ChunkPlan plan = CHUNK_PLAN<Syntax>;
    const std::optional<std::uint64_t> size = input.regularFileSize();
    if (mostThreads < 2 || !size || *size < LEAST_PARALLEL_SIZE)
        return std::nullopt;
    // Asked only now: a tree's run measures thousands of small files.
    const std::size_t processors = std::min(mostThreads, system::availableProcessors());
    if (processors < 2)
        return std::nullopt;
    const std::size_t workers = std::min(processors, plan.mostWorkers);
    const std::size_t slots = workers + plan.slotsAhead;
    const std::size_t chunkSize =
        chunkSizeFor<Syntax>(input, std::clamp(plan.bytesRead / workers / CHUNK_STEP * CHUNK_STEP,
                                               CHUNK_STEP, ByteIndex::MAX_BLOCK_SIZE));
    // A thread with a processor to spare watches for a slot for about as long as a worker
    // takes over a chunk.
    const std::chrono::microseconds watchForSlot(processors > workers ? 50 : 0);
    return ParallelSettings{{chunkSize, slots, watchForSlot}, workers};
}

template <class Syntax, class Source>
void measureIn(Source& input, LineCounters& counters, Console& console, std::size_t mostThreads) {
    if (const std::optional<ParallelSettings> parallel =
            parallelSettingsFor<Syntax>(input, mostThreads))
        measureInParallel<Syntax>(input, *parallel, counters, console);
    else
        measureLineByLine<Syntax>(input, counters, console);
}

} // namespace measuring

// measure (driver/Measure.h) over any Source that reads as InputFile does: read(buffer,
// size), readAt(buffer, size, offset) from several threads at once, and regularFileSize().
template <class Source>
void measureInput(Source& input, SourceMode mode, LineCounters& counters, Console& console,
                  std::size_t mostThreads) {
    if (mode == SourceMode::CFamily)
        measuring::measureIn<CFamilySyntax>(input, counters, console, mostThreads);
    else
        measuring::measureIn<AssemblerSyntax>(input, counters, console, mostThreads);
}

} // namespace zemlo
