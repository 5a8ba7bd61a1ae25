#pragma once

#include "common/SourceMode.h"
#include "common/TextSink.h"
#include "tree/git/BufferMeasure.h"
#include "tree/report/Reports.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// What happened to a file between two versions. A renamed file is removed and added.
enum class FileChange : std::uint8_t { Added, Removed, Modified, Unchanged };
inline constexpr std::array<FileChange, 4> EVERY_CHANGE = {
    FileChange::Added, FileChange::Removed, FileChange::Modified, FileChange::Unchanged};

// The lines of one file or of many, before and after, and those the change added, removed
// and kept: for every class, after = before + added - removed, and kept = before - removed.
// A line that the change kept but whose class it changed (a block comment opened above it)
// is removed from its old class and added to its new one.
struct LineChange {
    BufferCounts before;
    BufferCounts after;
    BufferCounts added;
    BufferCounts removed;
    BufferCounts kept;

    LineChange& operator+=(const LineChange& more);
};

// The five measures of a change, in the order the reports give them.
enum class ChangeMeasure : std::uint8_t { Before, After, Added, Removed, Kept };
inline constexpr std::array<ChangeMeasure, 5> EVERY_MEASURE = {
    ChangeMeasure::Before, ChangeMeasure::After, ChangeMeasure::Added, ChangeMeasure::Removed,
    ChangeMeasure::Kept};
std::string_view measureName(ChangeMeasure measure);
std::string_view changeName(FileChange change);
const BufferCounts& countsOf(const LineChange& lines, ChangeMeasure measure);

struct ChangedFile {
    std::string path;
    SourceMode mode = SourceMode::CFamily;
    FileChange change = FileChange::Unchanged;
    LineChange lines;
};

struct ChangeTotals {
    std::array<std::int64_t, EVERY_CHANGE.size()> files{}; // by FileChange
    LineChange lines;

    void add(const ChangedFile& file);
    ChangeTotals& operator+=(const ChangeTotals& more);
    std::int64_t filesOf(FileChange change) const {
        return files[static_cast<std::size_t>(change)];
    }
    // The files that a measure counts: before, those of the old version; after, those of
    // the new one; kept, those in both, so that after = before + added - removed for files too.
    std::int64_t filesIn(ChangeMeasure measure) const;
};

struct ChangeReport {
    std::vector<ChangedFile> files; // sorted by path, when the report lists them
    ChangeTotals cFamily;
    ChangeTotals assembler;

    ChangeTotals& of(SourceMode mode) { return mode == SourceMode::CFamily ? cFamily : assembler; }
    ChangeTotals total() const {
        ChangeTotals sum = cFamily;
        sum += assembler;
        return sum;
    }
};

// The report of a change in the format that the settings name.
void writeChangeReport(const ChangeReport& report, const ReportSettings& settings, TextSink& out);

void writeChangeText(const ChangeReport& report, const ReportSettings& settings, TextSink& out);
void writeChangeMarkdown(const ChangeReport& report, const ReportSettings& settings, TextSink& out);
void writeChangeCsv(const ChangeReport& report, const ReportSettings& settings, TextSink& out);
void writeChangeJson(const ChangeReport& report, const ReportSettings& settings, TextSink& out);

} // namespace zemlo
