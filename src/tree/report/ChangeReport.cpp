/*
 * Holds the arithmetic, the names and the choice of format that the change reports share. Files
 * are added one by one to totals, totals are added to totals, and the writers then ask for each
 * measure's line counts and file count. The names returned here are used as JSON keys, CSV fields
 * and table cells alike, so a changed word changes each of those formats.
 */
#include "tree/report/ChangeReport.h"

#include "tree/report/HtmlPage.h"

namespace zemlo {
namespace {

void addCounts(BufferCounts& counts, const BufferCounts& more) {
    counts.lines += more.lines;
    counts.messages += more.messages;
}

} // namespace

// Each measure is summed on its own. As after = before + added - removed is linear, it holds for
// the sum when it holds for both operands.
LineChange& LineChange::operator+=(const LineChange& more) {
    addCounts(before, more.before);
    addCounts(after, more.after);
    addCounts(added, more.added);
    addCounts(removed, more.removed);
    addCounts(kept, more.kept);
    return *this;
}

std::string_view measureName(ChangeMeasure measure) {
    switch (measure) {
    case ChangeMeasure::Before:
        return "before";
    case ChangeMeasure::After:
        return "after";
    case ChangeMeasure::Added:
        return "added";
    case ChangeMeasure::Removed:
        return "removed";
    case ChangeMeasure::Kept:
        return "kept";
    }
    return "";
}

std::string_view changeName(FileChange change) {
    switch (change) {
    case FileChange::Added:
        return "added";
    case FileChange::Removed:
        return "removed";
    case FileChange::Modified:
        return "modified";
    case FileChange::Unchanged:
        return "unchanged";
    }
    return "";
}

// The result refers into lines, so the LineChange must outlive it; don't pass a temporary and keep
// the reference.
const BufferCounts& countsOf(const LineChange& lines, ChangeMeasure measure) {
    switch (measure) {
    case ChangeMeasure::Before:
        return lines.before;
    case ChangeMeasure::After:
        return lines.after;
    case ChangeMeasure::Added:
        return lines.added;
    case ChangeMeasure::Removed:
        return lines.removed;
    case ChangeMeasure::Kept:
        return lines.kept;
    }
    return lines.kept;
}

void ChangeTotals::add(const ChangedFile& file) {
    // The enum's value is the index, so the array needs a slot for each FileChange, as its size
    // from EVERY_CHANGE gives it.
    ++files[static_cast<std::size_t>(file.change)];
    lines += file.lines;
}

ChangeTotals& ChangeTotals::operator+=(const ChangeTotals& more) {
    for (std::size_t n = 0; n < files.size(); ++n)
        files[n] += more.files[n];
    lines += more.lines;
    return *this;
}

// Derived from the four counts by change. With 1 file added, 4 removed, 2 modified and 3
// unchanged, both is 5, so before is 9, after is 6 and kept is 5, and 9 + 1 - 4 = 6.
std::int64_t ChangeTotals::filesIn(ChangeMeasure measure) const {
    const std::int64_t both = filesOf(FileChange::Modified) + filesOf(FileChange::Unchanged);
    switch (measure) {
    case ChangeMeasure::Before:
        return both + filesOf(FileChange::Removed);
    case ChangeMeasure::After:
        return both + filesOf(FileChange::Added);
    case ChangeMeasure::Added:
        return filesOf(FileChange::Added);
    case ChangeMeasure::Removed:
        return filesOf(FileChange::Removed);
    case ChangeMeasure::Kept:
        return both;
    }
    return 0;
}

void writeChangeReport(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    // There is no default: a new format needs its own case here, or nothing is written for it.
    switch (settings.format) {
    case ReportFormat::Text:
        writeChangeText(report, settings, out);
        return;
    case ReportFormat::Csv:
        writeChangeCsv(report, settings, out);
        return;
    case ReportFormat::Json:
        writeChangeJson(report, settings, out);
        return;
    case ReportFormat::Markdown:
        writeChangeMarkdown(report, settings, out);
        return;
    case ReportFormat::Html:
        writeChangePage(report, settings, out);
        return;
    }
}

} // namespace zemlo
