#include "classify/AssemblerSyntax.h"

#include <algorithm>

namespace zemlo {
namespace {

using Outcome = AssemblerSyntax::Outcome;

// tracesBefore: how many of the outcome's traces come before the line.
void classify(const AssemblerLine& line, std::size_t lineStart, std::size_t tracesBefore,
              Outcome& outcome) {
    AssemblerSyntax::Notes& notes = outcome.notes;
    if (!notes.named) {
        if (line.holds == AssemblerLine::Holds::Delimiter) {
            notes.delimiterFound = true;
        } else if (line.holds == AssemblerLine::Holds::Directive && line.namesDelimiter &&
                   !outcome.state.inBlockComment) {
            notes.named = true;
            notes.until = lineStart;
            notes.countersBefore = outcome.counters;
            notes.tracesBefore = tracesBefore;
        }
    }
    ++outcome.counters.checkedLines;
    classifyAssemblerLine(line, outcome.counters.checkedLines, outcome.counters, outcome.state,
                          outcome.log);
}

// The outcome from inside a block shares the traces of the one from outside for as long as
// the two write the same, as they do on every line but one that opens or closes a block.
// Called once both have classified a line: the first line that they write differently on
// makes the one from inside keep the traces before it as its own.
void shareTracesWhileSame(Outcome& fromInside, const TraceLog& fromOutside,
                          std::size_t keptBefore) {
    if (fromInside.log.complete() &&
        std::ranges::equal(fromInside.log.kept(), fromOutside.kept().subspan(keptBefore))) {
        fromInside.log.clear();
        return;
    }
    fromInside.log.keepFirst(fromOutside, keptBefore);
    fromInside.sameTracesAs = nullptr;
}

} // namespace

// What a line holds is looked at once for both while they have the same delimiter in
// force, as they mostly do. The lines between those that may hold "comment" or either
// delimiter are tallied once for both; they leave the notes as they are.
void AssemblerSyntax::classifyFromEachState(const WholeLines& lines,
                                            std::array<Outcome, 2>& outcomes) {
    for (Outcome& outcome : outcomes)
        outcome.notes.until = lines.to;
    Outcome& fromOutside = outcomes[0];
    Outcome& fromInside = outcomes[1];
    fromInside.sameTracesAs = &fromOutside.log;
    assembler_lines::DecidingLines decidingOutside(lines);
    assembler_lines::DecidingLines decidingInside(lines);
    for (std::size_t next = lines.from; next < lines.to;) {
        if (decidingOutside.available()) {
            const std::size_t end =
                std::min(decidingOutside.next(next, fromOutside.state.blockDelimiter),
                         decidingInside.next(next, fromInside.state.blockDelimiter));
            // Both have counted the same lines so far, so the traces' lines agree too.
            const std::size_t keptBefore = fromOutside.log.kept().size();
            const PlainAssemblerLines plain = tallyPlainAssemblerLines(
                lines, next, end, fromOutside.counters.checkedLines, fromOutside.log);
            plain.addTo(fromOutside.counters, fromOutside.state);
            plain.addTo(fromInside.counters, fromInside.state);
            if (fromInside.sameTracesAs == nullptr)
                fromInside.log.append(fromOutside.log, keptBefore);
            next = end;
            if (next == lines.to)
                return;
        }
        const std::size_t start = next;
        const Line text = lines.lineAt(start, next);
        const char delimiter = fromOutside.state.blockDelimiter;
        const AssemblerLine line = lookAtAssemblerLine(text, delimiter);
        const std::size_t keptBefore = fromOutside.log.kept().size();
        classify(line, start, keptBefore, fromOutside);
        // While the one from inside shares the traces, those of the line are not yet its own.
        classify(fromInside.state.blockDelimiter == delimiter
                     ? line
                     : lookAtAssemblerLine(text, fromInside.state.blockDelimiter),
                 start,
                 fromInside.sameTracesAs != nullptr ? keptBefore : fromInside.log.kept().size(),
                 fromInside);
        if (fromInside.sameTracesAs != nullptr)
            shareTracesWhileSame(fromInside, fromOutside.log, keptBefore);
    }
}

// Only a line without ";" is told by the delimiter it holds, as lookAtAssemblerLine looks
// for the ";" first: a ruled comment line of "*" leaves a block of "*" alone. A line with
// "comment" is told by the word first too, but only where findText's scan finds it, so it
// counts here as any other.
bool AssemblerSyntax::lookedAtLacks(const Outcome& outcome, char delimiter,
                                    std::string_view lines) {
    const std::string_view lookedAt = lines.substr(0, outcome.notes.until);
    for (std::size_t at = lookedAt.find(delimiter); at != lookedAt.npos;) {
        const std::size_t lineFeedBefore = lookedAt.rfind('\n', at);
        const std::size_t start = lineFeedBefore == lookedAt.npos ? 0 : lineFeedBefore + 1;
        const std::size_t end = std::min(lookedAt.find('\n', at), lookedAt.size());
        const std::string_view line = lookedAt.substr(start, end - start);
        if (line.find(assembler_syntax::LINE_COMMENT) == line.npos)
            return false;
        at = lookedAt.find(delimiter, end);
    }
    return true;
}

} // namespace zemlo
