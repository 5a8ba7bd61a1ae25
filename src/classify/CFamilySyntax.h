#pragma once

#include "classify/CFamilyClassifier.h"
#include "classify/ChunkOutcome.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/Overloaded.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zemlo {

// The C family as the chunk engine and the reader see it. Its lines depend on the lines
// before them through one fact only: whether a block comment is open. So a chunk is
// classified from each side of that fact, and an outcome holds for exactly the state it
// was worked out from.
struct CFamilySyntax {
    static constexpr char KEY_BYTE = '/';
    // A trace ends a block: "*/" and a line feed at least.
    static constexpr std::size_t LEAST_BYTES_PER_TRACE = 3;
    using Notes = NoNotes;
    using Outcome = ChunkOutcome<Notes>;
    using Hint = bool; // nothing to tell: the two start states are always the same

    static constexpr ClassifierState OUTSIDE_BLOCK{};
    static constexpr ClassifierState INSIDE_BLOCK{.inBlockComment = true, .blockDepth = 1};

    static ByteIndex makeIndex(std::size_t capacity) { return ByteIndex(KEY_BYTE, capacity); }
    // About how many bytes of trace text the bytes come to, erring high: each "*/" may end
    // a block, which writes two lines.
    static std::size_t traceTextOf(std::string_view bytes) {
        std::size_t ends = 0;
        for (std::size_t at = bytes.find("*/"); at != bytes.npos; at = bytes.find("*/", at + 2))
            ++ends;
        return ends * 10;
    }
    static void prepareIndex(ByteIndex&, Hint) {}
    static Hint hintOf(const ClassifierState&) { return false; }
    static std::array<ClassifierState, 2> startStates(Hint) {
        return {OUTSIDE_BLOCK, INSIDE_BLOCK};
    }
    static void classifyFromEachState(const WholeLines& lines, std::array<Outcome, 2>& outcomes);
    static bool mayTake(const Outcome&, const ClassifierState& start, const ClassifierState& state,
                        const auto& /*linesText*/) {
        return start == state;
    }
    // An outcome that does not hold for the whole lines holds for none of them.
    static std::optional<ResumePoint> resumePoint(const Outcome&) { return std::nullopt; }
    static bool mayResume(const ClassifierState&) { return false; }
    static ClassifierState stateAfter(const Outcome& outcome, const ClassifierState&) {
        return outcome.state;
    }

    // What the run hands the text-mode reader: each piece it passes on is counted as
    // checked and classified, and whole runs of lines are classified at once.
    template <class Traces>
    static auto classifying(LineCounters& counters, ClassifierState& state, Traces& traces) {
        return Overloaded{
            [&](const Line& line) {
                ++counters.checkedLines;
                classifyCFamilyLine(line, counters, state, traces);
            },
            [&](const WholeLines& lines) { classifyCFamilyLines(lines, counters, state, traces); }};
    }
};

} // namespace zemlo
