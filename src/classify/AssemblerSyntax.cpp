#include "classify/AssemblerSyntax.h"

#include <algorithm>

namespace zemlo {
namespace {

using Outcome = AssemblerSyntax::Outcome;

void classify(const AssemblerLine& line, std::size_t lineStart, Outcome& outcome) {
    AssemblerSyntax::Notes& notes = outcome.notes;
    if (!notes.named) {
        if (line.holds == AssemblerLine::Holds::Delimiter) {
            notes.delimiterFound = true;
        } else if (line.holds == AssemblerLine::Holds::Directive && line.namesDelimiter &&
                   !outcome.state.inBlockComment) {
            notes.named = true;
            notes.until = lineStart;
        }
    }
    ++outcome.counters.checkedLines;
    classifyAssemblerLine(line, outcome.counters.checkedLines, outcome.counters, outcome.state,
                          outcome.log);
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
            fromInside.log.append(fromOutside.log, keptBefore);
            next = end;
            if (next == lines.to)
                return;
        }
        const std::size_t start = next;
        const Line text = lines.lineAt(start, next);
        const char delimiter = fromOutside.state.blockDelimiter;
        const AssemblerLine line = lookAtAssemblerLine(text, delimiter);
        classify(line, start, fromOutside);
        classify(fromInside.state.blockDelimiter == delimiter
                     ? line
                     : lookAtAssemblerLine(text, fromInside.state.blockDelimiter),
                 start, fromInside);
    }
}

bool AssemblerSyntax::lookedAtLacks(const Outcome& outcome, char delimiter,
                                    std::string_view lines) {
    const std::string_view lookedAt = lines.substr(0, outcome.notes.until);
    return lookedAt.find(delimiter) == lookedAt.npos;
}

} // namespace zemlo
