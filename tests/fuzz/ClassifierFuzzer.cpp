// Each classifier over any sequence of lines: at most one class moves per line, and the
// block state stays one the classifier can be in. The C-family lines read as one run of
// whole lines, from either side of a block, come to what they come to one at a time.
#include "FuzzSinks.h"
#include "classify/AssemblerClassifier.h"
#include "classify/CFamilyClassifier.h"
#include "classify/TraceSinks.h"
#include "text/ByteIndex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using namespace zemlo;

namespace {

std::int64_t classified(const LineCounters& counters) {
    return counters.commentedLines + counters.emptyLines + counters.programLines;
}

// Each trace written, with its line number, in the order written.
class RecordedTraces final : public TraceSink {
public:
    void write(const Trace& trace, std::int64_t lineNumber) override {
        text += std::to_string(static_cast<int>(trace.kind)) + " " +
                std::to_string(trace.position) + " " + std::to_string(lineNumber) + "\n";
    }
    std::string text;
};

// The input's whole lines, up to its last line feed, as one run and one line at a time.
void compareRunOfLines(std::string_view input, const ClassifierState& start) {
    const std::size_t lastLineFeed = input.rfind('\n');
    if (lastLineFeed == std::string_view::npos || lastLineFeed >= ByteIndex::MAX_BLOCK_SIZE)
        return;
    ByteIndex index('/', input.size());
    const std::string_view block = input.substr(0, index.capacity());
    index.build(block);
    const WholeLines lines{block, index, 0, lastLineFeed + 1};
    LineCounters inRun, oneByOne;
    ClassifierState inRunState = start, oneByOneState = start;
    RecordedTraces inRunTraces, oneByOneTraces;
    classifyCFamilyLines(lines, inRun, inRunState, inRunTraces);
    for (std::size_t at = 0; at < lines.to;) {
        const Line line = lines.lineAt(at, at);
        ++oneByOne.checkedLines;
        classifyCFamilyLine(line.text(), oneByOne, oneByOneState, oneByOneTraces);
    }
    fuzz::require(inRun == oneByOne);
    fuzz::require(inRunState == oneByOneState);
    fuzz::require(inRunTraces.text == oneByOneTraces.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    LineCounters cCounters, asmCounters;
    ClassifierState cState, asmState;
    fuzz::StringSink output, error;
    Console console{output, error};
    ConsoleTraces traces(console);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::size_t length = end - start < 1023 ? end - start : 1023;
        // An exact copy, so that a read past the line shows as a heap overflow.
        const auto line = std::make_unique<char[]>(length == 0 ? 1 : length);
        std::copy(input.data() + start, input.data() + start + length, line.get());
        const std::string_view text(line.get(), length);

        const std::int64_t cBefore = classified(cCounters);
        ++cCounters.checkedLines;
        classifyCFamilyLine(text, cCounters, cState, traces);
        fuzz::require(classified(cCounters) - cBefore <= 1);
        fuzz::require(cState.blockDepth == (cState.inBlockComment ? 1 : 0));

        const std::int64_t asmBefore = classified(asmCounters);
        const char delimiterBefore = asmState.blockDelimiter;
        ++asmCounters.checkedLines;
        classifyAssemblerLine(text, asmCounters, asmState, traces);
        fuzz::require(classified(asmCounters) - asmBefore <= 1);
        fuzz::require(asmState.blockDelimiter != ';' && asmState.blockDelimiter != ' ' &&
                      asmState.blockDelimiter != '\t');
        fuzz::require(asmState.blockDepth == 0);
        if (asmState.blockDelimiter != delimiterBefore)
            fuzz::require(asmState.inBlockComment);

        start = end + 1;
    }
    fuzz::require(classified(cCounters) <= cCounters.checkedLines);
    fuzz::require(classified(asmCounters) <= asmCounters.checkedLines);
    compareRunOfLines(input, ClassifierState{});
    compareRunOfLines(input, ClassifierState{.inBlockComment = true, .blockDepth = 1});
    return 0;
}
