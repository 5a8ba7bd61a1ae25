// Micro-benchmarks of measuring a large file on several threads: a worker looking over one
// chunk of a C-family or an assembler file, classifying the whole lines of an indexed
// C-family chunk, building that index, and the run writing out an assembler chunk's traces. They
// read the first chunks of the files named by ZEMLO_BENCH_C and ZEMLO_BENCH_ASM (bench/generate.py
// writes them).

#include "classify/AssemblerSyntax.h"
#include "classify/CFamilySyntax.h"
#include "classify/TraceSinks.h"
#include "parallel/ChunkEngine.h"
#include "platform/TextOutput.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zemlo;

constexpr std::size_t CHUNK_SIZE = 64 * 1024;
constexpr std::size_t CHUNKS = 64;

std::string firstChunksOf(const char* variable) {
    const char* path = std::getenv(variable);
    std::ifstream file(path != nullptr ? path : "", std::ios::binary);
    std::string bytes(CHUNK_SIZE * CHUNKS, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

const std::string& cFamilySample() {
    static const std::string text = firstChunksOf("ZEMLO_BENCH_C");
    return text;
}

const std::string& assemblerSample() {
    static const std::string text = firstChunksOf("ZEMLO_BENCH_ASM");
    return text;
}

bool haveSample(benchmark::State& state, const std::string& text) {
    if (text.size() < CHUNK_SIZE * CHUNKS)
        state.SkipWithError("set ZEMLO_BENCH_C and ZEMLO_BENCH_ASM to files of 4 MiB or more");
    return text.size() >= CHUNK_SIZE * CHUNKS;
}

std::string_view chunk(const std::string& text, std::size_t number) {
    return std::string_view(text).substr(number % CHUNKS * CHUNK_SIZE, CHUNK_SIZE);
}

template <class Worker>
void lookOverChunks(benchmark::State& state, const std::string& text, Worker& worker) {
    typename Worker::Summary summary(CHUNK_SIZE);
    std::size_t number = 0;
    for (auto _ : state) {
        worker.lookOver(chunk(text, number), number, summary);
        ++number;
        benchmark::DoNotOptimize(summary.outcomes[0].counters);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CHUNK_SIZE));
}

void lookOverCFamilyChunk(benchmark::State& state) {
    if (!haveSample(state, cFamilySample()))
        return;
    const RunHints<bool> hints{false};
    LineFeedTally lineFeeds(1);
    HintChain<bool> chain(1, false);
    ChunkWorker<CFamilySyntax> worker(hints, lineFeeds, chain, CHUNK_SIZE);
    lookOverChunks(state, cFamilySample(), worker);
}
BENCHMARK(lookOverCFamilyChunk);

// A trace sink that keeps nothing, so that only classifying is timed.
class NoTraces final : public TraceSink {
public:
    void write(const Trace&, std::int64_t) override {}
};

// The index of each chunk is built beforehand: only the classifier is timed.
void classifyCFamilyRuns(benchmark::State& state) {
    if (!haveSample(state, cFamilySample()))
        return;
    std::vector<ByteIndex> indexes;
    indexes.reserve(CHUNKS);
    std::vector<WholeLines> runs;
    for (std::size_t number = 0; number < CHUNKS; ++number) {
        const std::string_view bytes = chunk(cFamilySample(), number);
        const std::string_view lines = bytes.substr(0, bytes.rfind('\n') + 1);
        indexes.push_back(CFamilySyntax::makeIndex(CHUNK_SIZE));
        indexes.back().build(lines);
        runs.push_back(WholeLines{lines, indexes.back(), 0, lines.size()});
    }
    NoTraces traces;
    LineCounters counters;
    ClassifierState classifierState;
    std::size_t number = 0;
    for (auto _ : state) {
        classifyCFamilyLines(runs[number++ % CHUNKS], counters, classifierState, traces);
        benchmark::DoNotOptimize(counters);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CHUNK_SIZE));
}
BENCHMARK(classifyCFamilyRuns);

// Only the index of each chunk's whole lines is timed, as a C-family run builds it.
void buildCFamilyIndex(benchmark::State& state) {
    if (!haveSample(state, cFamilySample()))
        return;
    ByteIndex index = CFamilySyntax::makeIndex(CHUNK_SIZE);
    std::size_t number = 0;
    for (auto _ : state) {
        const std::string_view bytes = chunk(cFamilySample(), number++);
        index.build(bytes.substr(0, bytes.rfind('\n') + 1));
        benchmark::DoNotOptimize(index.holdsLongLine());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CHUNK_SIZE));
}
BENCHMARK(buildCFamilyIndex);

void lookOverAssemblerChunk(benchmark::State& state) {
    if (!haveSample(state, assemblerSample()))
        return;
    const RunHints<char> delimiter{'#'};
    LineFeedTally lineFeeds(1);
    HintChain<char> chain(1, '#'); // holds no chunk before: each is classified from the hint
    ChunkWorker<AssemblerSyntax> worker(delimiter, lineFeeds, chain, CHUNK_SIZE);
    lookOverChunks(state, assemblerSample(), worker);
}
BENCHMARK(lookOverAssemblerChunk);

void writeAssemblerTraces(benchmark::State& state) {
    if (!haveSample(state, assemblerSample()))
        return;
    const RunHints<char> delimiter{'#'};
    LineFeedTally lineFeeds(1);
    HintChain<char> chain(1, '#'); // holds no chunk before: each is classified from the hint
    ChunkWorker<AssemblerSyntax> worker(delimiter, lineFeeds, chain, CHUNK_SIZE);
    std::vector<ChunkSummary<AssemblerSyntax>> summaries;
    summaries.reserve(CHUNKS); // an outcome may point into another of its summary
    for (std::size_t number = 0; number < CHUNKS; ++number) {
        summaries.emplace_back(CHUNK_SIZE);
        worker.lookOver(chunk(assemblerSample(), number), number, summaries[number]);
    }
    const int nowhere = ::open("/dev/null", O_WRONLY);
    TextOutput output(nowhere, FlushPolicy::WhenFull);
    TextOutput error(nowhere, FlushPolicy::WhenFull, &output);
    Console console{output, error};
    ConsoleTraces traces(console);
    std::int64_t firstLine = 1;
    std::size_t number = 0;
    for (auto _ : state) {
        const AssemblerSyntax::Outcome& outcome = summaries[number++ % CHUNKS].outcomes[0];
        replay(outcome.traces().kept(), firstLine, traces);
        traces.flush();
        firstLine += outcome.counters.checkedLines;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CHUNK_SIZE));
    ::close(nowhere);
}
BENCHMARK(writeAssemblerTraces);

} // namespace

BENCHMARK_MAIN();
