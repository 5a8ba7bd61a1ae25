#pragma once

// Measuring C-family text as a run does, block by block, either line by line or with whole
// runs of lines classified at once, so that tests can compare the two.

#include "classify/CFamilyClassifier.h"
#include "common/Overloaded.h"
#include "platform/TextModeInput.h"

#include <string>
#include <string_view>

namespace zemlo::testing_support {

struct Measured {
    LineCounters counters;
    ClassifierState state;
    std::string output;
};

enum class Classifying { LineByLine, InWholeRuns };

inline Measured measureCFamily(std::string_view bytes, std::size_t blockSize,
                               Classifying classifying) {
    class Collector final : public TextSink {
    public:
        void write(std::string_view text) override { text_ += text; }
        std::string text_;
    };
    Measured measured;
    Collector output;
    const auto oneLine = [&](const Line& line) {
        ++measured.counters.checkedLines;
        classifyCFamilyLine(line, measured.counters, measured.state, output);
    };
    const auto manyLines = [&](const WholeLines& lines) {
        classifyCFamilyLines(lines, measured.counters, measured.state, output);
    };
    TextModeLines reader('/');
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        const std::string_view block = bytes.substr(at, blockSize);
        const bool more = classifying == Classifying::InWholeRuns
                              ? reader.feed(block, Overloaded{oneLine, manyLines})
                              : reader.feed(block, oneLine);
        if (!more)
            break;
    }
    reader.finish(oneLine);
    measured.output = output.text_;
    return measured;
}

} // namespace zemlo::testing_support
