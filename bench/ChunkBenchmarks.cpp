// Micro-benchmarks of measuring a large file on several threads: a worker looking over one
// chunk of a C-family or an assembler file, and the run writing out an assembler chunk's
// traces. They read the first chunks of the files named by ZEMLO_BENCH_C and
// ZEMLO_BENCH_ASM (bench/generate.py writes them).

#include "classify/AssemblerChunks.h"
#include "classify/AssemblerTraces.h"
#include "classify/CFamilyChunks.h"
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

const std::string& sample() {
    static const std::string text = firstChunksOf("ZEMLO_BENCH_ASM");
    return text;
}

std::string_view chunk(std::size_t number) {
    return std::string_view(sample()).substr(number % CHUNKS * CHUNK_SIZE, CHUNK_SIZE);
}

void lookOverCFamilyChunk(benchmark::State& state) {
    static const std::string text = firstChunksOf("ZEMLO_BENCH_C");
    if (text.size() < CHUNK_SIZE * CHUNKS) {
        state.SkipWithError("set ZEMLO_BENCH_C to a C file of 4 MiB or more");
        return;
    }
    CFamilyChunkWorker worker;
    CFamilyChunkSummary summary;
    std::size_t number = 0;
    for (auto _ : state) {
        worker.lookOver(std::string_view(text).substr(number % CHUNKS * CHUNK_SIZE, CHUNK_SIZE),
                        number, summary);
        ++number;
        benchmark::DoNotOptimize(summary.fromOutsideBlock.counters);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CHUNK_SIZE));
}
BENCHMARK(lookOverCFamilyChunk);

void lookOverAssemblerChunk(benchmark::State& state) {
    if (sample().size() < CHUNK_SIZE * CHUNKS) {
        state.SkipWithError("set ZEMLO_BENCH_ASM to an assembler file of 4 MiB or more");
        return;
    }
    const std::atomic<char> delimiter{'#'};
    LineFeedTally lineFeeds(1);
    AssemblerChunkWorker worker(delimiter, lineFeeds);
    AssemblerChunkSummary summary;
    std::size_t number = 0;
    for (auto _ : state) {
        worker.lookOver(chunk(number), number, summary);
        ++number;
        benchmark::DoNotOptimize(summary.fromOutsideBlock.counters);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CHUNK_SIZE));
}
BENCHMARK(lookOverAssemblerChunk);

void writeAssemblerTraces(benchmark::State& state) {
    if (sample().size() < CHUNK_SIZE * CHUNKS) {
        state.SkipWithError("set ZEMLO_BENCH_ASM to an assembler file of 4 MiB or more");
        return;
    }
    const std::atomic<char> delimiter{'#'};
    LineFeedTally lineFeeds(1);
    AssemblerChunkWorker worker(delimiter, lineFeeds);
    std::vector<AssemblerChunkSummary> summaries(CHUNKS);
    for (std::size_t number = 0; number < CHUNKS; ++number)
        worker.lookOver(chunk(number), number, summaries[number]);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    TextOutput output(nowhere, FlushPolicy::WhenFull);
    TextOutput error(nowhere, FlushPolicy::WhenFull, &output);
    Console console{output, error};
    BatchedAssemblerTraces traces(console);
    std::int64_t firstLine = 1;
    std::size_t number = 0;
    for (auto _ : state) {
        const AssemblerOutcome& outcome = summaries[number++ % CHUNKS].fromOutsideBlock;
        replay(outcome.log.traces(), firstLine, traces);
        traces.flush();
        firstLine += outcome.counters.checkedLines;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CHUNK_SIZE));
    ::close(nowhere);
}
BENCHMARK(writeAssemblerTraces);

} // namespace

BENCHMARK_MAIN();
