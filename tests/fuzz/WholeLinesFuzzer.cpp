// Classifying whole runs of lines from the block index gives exactly what classifying them
// one by one gives, for any bytes read in blocks of any size.
#include "FuzzSinks.h"
#include "classify/CFamilyClassifier.h"
#include "common/Overloaded.h"
#include "platform/TextModeInput.h"

#include <cstdint>
#include <string>

using namespace zemlo;

namespace {

struct Outcome {
    LineCounters counters;
    ClassifierState state;
    std::string output;
};

Outcome measure(std::string_view bytes, std::size_t blockSize, bool wholeRuns) {
    Outcome outcome;
    fuzz::StringSink output;
    const auto oneLine = [&](const Line& line) {
        ++outcome.counters.checkedLines;
        classifyCFamilyLine(line, outcome.counters, outcome.state, output);
    };
    const auto manyLines = [&](const WholeLines& lines) {
        classifyCFamilyLines(lines, outcome.counters, outcome.state, output);
    };
    TextModeLines reader('/');
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        const std::string_view block = bytes.substr(at, blockSize);
        if (!(wholeRuns ? reader.feed(block, Overloaded{oneLine, manyLines})
                        : reader.feed(block, oneLine)))
            break;
    }
    reader.finish(oneLine);
    outcome.output = output.text();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t blockSize = 1 + data[0] * 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome oneByOne = measure(bytes, blockSize, false);
    const Outcome inRuns = measure(bytes, blockSize, true);
    fuzz::require(inRuns.counters == oneByOne.counters);
    fuzz::require(inRuns.state == oneByOne.state);
    fuzz::require(inRuns.output == oneByOne.output);
    return 0;
}
