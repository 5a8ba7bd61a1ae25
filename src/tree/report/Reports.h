#pragma once

// The reports of a tree: the text table, Markdown, CSV, JSON and a page, each made from the
// files and totals a run measured; their folder rows, the order of their rows, and the
// conditions a run must meet.

#include "common/TextSink.h"
#include "tree/measure/TreeTotals.h"
#include "tree/report/Requirements.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

enum class ReportFormat { Text, Csv, Json, Html, Markdown };

// What the file and folder rows are ordered by: their name, or one of their counts,
// biggest first and ties by name.
enum class SortKey { Name, Files, Checked, Commented, Empty, Program, None, Messages, Price };

inline constexpr std::size_t EVERY_DEPTH = SIZE_MAX;

struct ReportSettings {
    ReportFormat format = ReportFormat::Text;
    bool byFile = false;                     // the text table lists every file too
    std::optional<std::int32_t> rateCents{}; // the price is shown at this rate
    std::string treeName{};                  // what the page calls the tree measured
    std::int64_t measuredAt = 0;             // seconds since 1970 UTC, for the page's date
    // A row for each folder down to this many levels below its PATH; none: no folder rows.
    std::optional<std::size_t> byDirDepth{};
    SortKey sort = SortKey::Name;
    std::optional<std::size_t> top{}; // the first N rows of each list
    // The PATHs walked, as named: each folder row counts from the PATH its files came from.
    std::vector<std::string> paths{};
    std::vector<Requirement> requirements{};
};

// Whether the report needs every file, or the totals alone.
bool reportListsFiles(const ReportSettings& settings);
// Whether the report's folder rows are all it shows of the files, so that the sums of the
// folders are enough (a walk sums them as it measures).
bool reportNeedsFolderSumsAlone(const ReportSettings& settings);

// The name of a syntax in the CSV and JSON reports, as --ext spells it: "c" or "asm".
std::string_view syntaxKey(SourceMode mode);

void writeTextReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
void writeMarkdownReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
void writeCsvReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
void writeJsonReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
// One self-contained page: the totals as a table, and the JSON report drawn as a map.
void writeHtmlReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);

// The report in the format that the settings name.
void writeReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);

} // namespace zemlo
