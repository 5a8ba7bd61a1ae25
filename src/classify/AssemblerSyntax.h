#pragma once

#include "classify/AssemblerClassifier.h"
#include "classify/AssemblerLines.h"
#include "classify/ChunkOutcome.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/Overloaded.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zemlo {

// The assembler as the chunk engine and the reader see it. A line depends on the lines
// before it through the open block and the delimiter in force. So a chunk is classified
// from both sides of the open block, with the delimiter that the run last had assumed to
// be in force. That outcome also holds for the delimiter really in force whenever neither
// of the two stands in the lines that were looked at before a directive named a new one,
// as is usual.
struct AssemblerSyntax {
    static constexpr char KEY_BYTE = ';';
    // A line of the delimiter alone, outside a block, writes two traces for its two bytes.
    static constexpr std::size_t LEAST_BYTES_PER_TRACE = 1;

    // The lines before `until` were looked at with the assumed delimiter; some of them held
    // it when delimiterFound. When no directive named a new one, `named` is false and
    // `until` is the end of the lines; else the lines before it came to countersBefore and
    // tracesBefore traces.
    struct Notes {
        std::size_t until = 0;
        bool delimiterFound = false;
        bool named = false;
        LineCounters countersBefore;
        std::size_t tracesBefore = 0;
    };
    using Outcome = ChunkOutcome<Notes>;
    using Hint = char; // the delimiter in force when the run last took a chunk

    // ";", where "comment" may begin, and the delimiter expected.
    static ByteIndex makeIndex(std::size_t capacity) {
        return ByteIndex(KEY_BYTE, {'c', 'o'}, capacity);
    }
    // About how many bytes of trace text the bytes come to, erring high: each ";" may be
    // the first of its line, whose trace names its position and its line.
    static std::size_t traceTextOf(std::string_view bytes) {
        return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), KEY_BYTE)) * 32;
    }
    static void prepareIndex(ByteIndex& index, Hint delimiter) {
        index.setSecondKeyByte(delimiter);
    }
    static Hint hintOf(const ClassifierState& state) { return state.blockDelimiter; }
    static std::array<ClassifierState, 2> startStates(Hint delimiter) {
        return {ClassifierState{.inBlockComment = false, .blockDelimiter = delimiter},
                ClassifierState{.inBlockComment = true, .blockDelimiter = delimiter}};
    }
    static void classifyFromEachState(const WholeLines& lines, std::array<Outcome, 2>& outcomes);
    template <class LinesText>
    static bool mayTake(const Outcome& outcome, const ClassifierState& start,
                        const ClassifierState& state, const LinesText& linesText) {
        if (state.blockDepth != 0 || state.inBlockComment != start.inBlockComment)
            return false;
        // Else neither delimiter may have made a difference to the lines looked at with the
        // assumed one.
        return state.blockDelimiter == start.blockDelimiter ||
               (!outcome.notes.delimiterFound &&
                lookedAtLacks(outcome, state.blockDelimiter, linesText()));
    }
    // From a directive that names a new delimiter outside a block on, the lines come to the
    // same whatever the delimiter before it was: an outcome that does not hold for the
    // whole lines still holds from there for a run that reaches that line outside a block.
    static std::optional<ResumePoint> resumePoint(const Outcome& outcome) {
        if (!outcome.notes.named)
            return std::nullopt;
        return ResumePoint{outcome.notes.until, outcome.notes.countersBefore,
                           outcome.notes.tracesBefore};
    }
    static bool mayResume(const ClassifierState& state) {
        return !state.inBlockComment && state.blockDepth == 0;
    }
    static ClassifierState stateAfter(const Outcome& outcome, const ClassifierState& before) {
        ClassifierState after = outcome.state;
        if (!outcome.notes.named)
            after.blockDelimiter = before.blockDelimiter; // still in force
        return after;
    }

    // The delimiter that the lines name for those after them, as the outcome from outside a
    // block has it, or none when it names none: that one passes on the delimiter in force.
    static std::optional<Hint> namedHint(const std::array<Outcome, 2>& outcomes) {
        if (!outcomes[0].notes.named)
            return std::nullopt;
        return outcomes[0].state.blockDelimiter;
    }
    // Whether both outcomes, worked out with the assumed delimiter, hold with this one too.
    static bool holdForHint(const std::array<Outcome, 2>& outcomes, Hint delimiter,
                            std::string_view lines) {
        return std::ranges::all_of(outcomes, [&](const Outcome& outcome) {
            return !outcome.notes.delimiterFound && lookedAtLacks(outcome, delimiter, lines);
        });
    }

    // Whether the lines looked at with the assumed delimiter lack this one.
    static bool lookedAtLacks(const Outcome& outcome, char delimiter, std::string_view lines);

    // What the run hands the text-mode reader: each piece it passes on is counted as
    // checked and classified, and whole runs of lines are classified at once.
    template <class Traces>
    static auto classifying(LineCounters& counters, ClassifierState& state, Traces& traces) {
        return Overloaded{[&](const Line& line) {
                              ++counters.checkedLines;
                              classifyAssemblerLine(line, counters, state, traces);
                          },
                          [&](const WholeLines& lines) {
                              classifyAssemblerLines(lines, counters, state, traces);
                          }};
    }
};

} // namespace zemlo
