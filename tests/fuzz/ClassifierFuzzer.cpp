// Each classifier over any sequence of lines: at most one class moves per line, and the
// block state stays one the classifier can be in.
#include "FuzzSinks.h"
#include "classify/AssemblerClassifier.h"
#include "classify/CFamilyClassifier.h"
#include "classify/TraceSinks.h"

#include <cstdint>
#include <memory>
#include <string_view>

using namespace zemlo;

namespace {

std::int64_t classified(const LineCounters& counters) {
    return counters.commentedLines + counters.emptyLines + counters.programLines;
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
    return 0;
}
