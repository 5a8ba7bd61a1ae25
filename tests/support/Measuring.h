#pragma once

// Measuring text as a run does, block by block, either line by line or with whole runs of
// lines classified at once, or in chunks on several threads, so that tests can compare them.

#include "Transcript.h"
#include "classify/AssemblerSyntax.h"
#include "classify/CFamilySyntax.h"
#include "classify/TraceSinks.h"
#include "driver/ParallelMeasure.h"
#include "text/TextModeInput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemlo::testing_support {

struct Measured {
    LineCounters counters;
    ClassifierState state;
    std::string output;
};

enum class Classifying { LineByLine, InWholeRuns };

class Collector final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    std::string text_;
};

// Reads bytes in blocks of blockSize as a run of Syntax reads a small file, with index
// prepared for the state before each block, classifying whole runs of lines at once or each
// line on its own.
template <class Syntax>
void readInBlocks(std::string_view bytes, std::size_t blockSize, Classifying classifying,
                  ByteIndex index, LineCounters& counters, ClassifierState& state,
                  Console& console) {
    ConsoleTraces traces(console);
    const auto manyLines = Syntax::classifying(counters, state, traces);
    const auto oneLine = [&](const Line& line) { manyLines(line); };
    TextModeLines reader(std::move(index));
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        Syntax::prepareIndex(reader.index(), Syntax::hintOf(state));
        const std::string_view block = bytes.substr(at, blockSize);
        const bool more = classifying == Classifying::InWholeRuns ? reader.feed(block, manyLines)
                                                                  : reader.feed(block, oneLine);
        if (!more)
            break;
    }
    reader.finish(oneLine);
}

inline Measured measureCFamily(std::string_view bytes, std::size_t blockSize,
                               Classifying classifying) {
    Measured measured;
    Collector output;
    Collector error;
    Console console{output, error};
    readInBlocks<CFamilySyntax>(bytes, blockSize, classifying, ByteIndex(CFamilySyntax::KEY_BYTE),
                                measured.counters, measured.state, console);
    measured.output = output.text_;
    return measured;
}

// A file held in memory, read at any offset.
struct MemorySource {
    std::string_view bytes;

    std::size_t readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
        if (offset >= bytes.size())
            return 0;
        const std::size_t taken = std::min<std::size_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, taken);
        return taken;
    }
};

// The counters and the output; the state stays inside the run.
inline Measured measureCFamilyInChunks(std::string_view bytes, std::size_t chunkSize,
                                       std::size_t workers) {
    Measured measured;
    Collector output;
    Collector error;
    Console console{output, error};
    const ParallelSettings settings{{chunkSize, workers + 2}, workers};
    measureInParallel<CFamilySyntax>(MemorySource{bytes}, settings, measured.counters, console);
    measured.output = output.text_;
    return measured;
}

// A run in either syntax: the counters, the traces and messages in the order written, and
// the state at the end where the run is read line by line.
struct MeasuredAssembler {
    LineCounters counters;
    std::vector<std::string> transcript;
    ClassifierState state;
    ChunksTaken taken; // in chunks: how they were taken
};

// Line by line, each line on its own, from an index of the key byte alone; the reader's
// blocks hold blockSize bytes.
template <class Syntax>
MeasuredAssembler measureLineByLine(std::string_view bytes, std::size_t blockSize) {
    MeasuredAssembler measured;
    test::Transcript transcript;
    Console console = transcript.console();
    readInBlocks<Syntax>(bytes, blockSize, Classifying::LineByLine, ByteIndex(Syntax::KEY_BYTE),
                         measured.counters, measured.state, console);
    measured.transcript = transcript.lines();
    return measured;
}

// As a run of Syntax reads a small file: from the syntax's own index, prepared for the
// state before each block, and with whole runs of lines classified at once, or each line
// on its own.
template <class Syntax>
MeasuredAssembler measureFromSyntaxIndex(std::string_view bytes, std::size_t blockSize,
                                         Classifying classifying) {
    MeasuredAssembler measured;
    test::Transcript transcript;
    Console console = transcript.console();
    readInBlocks<Syntax>(bytes, blockSize, classifying, Syntax::makeIndex(blockSize),
                         measured.counters, measured.state, console);
    measured.transcript = transcript.lines();
    return measured;
}

// In chunks on several threads, as a run of Syntax reads a large file.
template <class Syntax>
MeasuredAssembler measureInChunks(std::string_view bytes, std::size_t chunkSize,
                                  std::size_t workers) {
    MeasuredAssembler measured;
    test::Transcript transcript;
    Console console = transcript.console();
    const ParallelSettings settings{{chunkSize, workers + 2}, workers};
    measured.taken =
        measureInParallel<Syntax>(MemorySource{bytes}, settings, measured.counters, console);
    measured.transcript = transcript.lines();
    return measured;
}

inline MeasuredAssembler measureAssembler(std::string_view bytes, std::size_t blockSize) {
    return measureLineByLine<AssemblerSyntax>(bytes, blockSize);
}

inline MeasuredAssembler measureAssemblerInWholeRuns(std::string_view bytes,
                                                     std::size_t blockSize) {
    return measureFromSyntaxIndex<AssemblerSyntax>(bytes, blockSize, Classifying::InWholeRuns);
}

inline MeasuredAssembler measureAssemblerInChunks(std::string_view bytes, std::size_t chunkSize,
                                                  std::size_t workers) {
    return measureInChunks<AssemblerSyntax>(bytes, chunkSize, workers);
}

} // namespace zemlo::testing_support
