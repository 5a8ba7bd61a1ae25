#include "driver/Measure.h"

#include "classify/AssemblerClassifier.h"
#include "common/ClassifierState.h"
#include "driver/ParallelMeasure.h"
#include "platform/System.h"
#include "platform/TextModeInput.h"

#include <memory>

namespace zemlo {
namespace {

// Large blocks keep the system calls few; the lines are classified where they lie.
constexpr std::size_t INPUT_BLOCK_SIZE = ByteIndex::MAX_BLOCK_SIZE;

// Large files are read and classified on several threads; small ones would only
// pay for starting them. The run's own thread mostly waits for the workers, so there are as
// many of them as processors, up to eight, which keep up with the page cache and with the
// run writing the traces. A few chunks more than workers let the reading run ahead of a
// worker that is held up, and memory stays well under 4 MiB.
constexpr std::size_t CHUNK_SIZE = 64 * 1024;
constexpr std::uint64_t LEAST_PARALLEL_SIZE = 4 * 1024 * 1024;
constexpr std::size_t MOST_WORKERS = 8;
constexpr std::size_t CHUNKS_AHEAD = 4;

template <class Classify>
void measureLineByLine(InputFile& input, char keyByte, Classify classify) {
    const auto block = std::make_unique_for_overwrite<char[]>(INPUT_BLOCK_SIZE);
    TextModeLines lines(keyByte);
    while (const std::size_t size = input.read(block.get(), INPUT_BLOCK_SIZE)) {
        if (!lines.feed({block.get(), size}, classify))
            break;
    }
    lines.finish(classify);
}

// How to read the input on several threads, when that is worth it.
std::optional<ParallelSettings> parallelSettingsFor(const InputFile& input,
                                                    std::size_t mostThreads) {
    if (mostThreads < 2)
        return std::nullopt;
    const std::size_t available = system::availableProcessors();
    const std::size_t processors = mostThreads < available ? mostThreads : available;
    const std::optional<std::uint64_t> size = input.regularFileSize();
    if (processors < 2 || !size || *size < LEAST_PARALLEL_SIZE)
        return std::nullopt;
    const std::size_t workers = processors < MOST_WORKERS ? processors : MOST_WORKERS;
    return ParallelSettings{{CHUNK_SIZE, workers + CHUNKS_AHEAD}, workers};
}

} // namespace

void measure(InputFile& input, SourceMode mode, LineCounters& counters, Console& console) {
    measure(input, mode, counters, console, MOST_WORKERS);
}

void measure(InputFile& input, SourceMode mode, LineCounters& counters, Console& console,
             std::size_t mostThreads) {
    const std::optional<ParallelSettings> parallel = parallelSettingsFor(input, mostThreads);
    ClassifierState state;
    if (mode == SourceMode::CFamily) {
        if (parallel && measureCFamilyInParallel(input, *parallel, counters, console.output))
            return;
        measureLineByLine(input, '/', cFamilyClassifying(counters, state, console.output));
        return;
    }
    if (parallel && measureAssemblerInParallel(input, *parallel, counters, console))
        return;
    measureLineByLine(input, ';', [&](const Line& line) {
        ++counters.checkedLines;
        classifyAssemblerLine(line, counters, state, console);
    });
}

} // namespace zemlo
