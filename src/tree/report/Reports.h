#pragma once

#include "common/TextSink.h"
#include "tree/measure/TreeTotals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zemlo {

enum class ReportFormat { Text, Csv, Json, Html };

struct ReportSettings {
    ReportFormat format = ReportFormat::Text;
    bool byFile = false;                   // the text table lists every file too
    std::optional<std::int32_t> rateCents; // the price is shown at this rate
    std::string treeName{};                // what the page calls the tree measured
    std::int64_t measuredAt = 0;           // seconds since 1970 UTC, for the page's date
};

// Whether the report needs every file, or the totals alone.
bool reportListsFiles(const ReportSettings& settings);

// The name of a syntax in the CSV and JSON reports, as --ext spells it: "c" or "asm".
std::string_view syntaxKey(SourceMode mode);

void writeTextReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
void writeCsvReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
void writeJsonReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);
// One self-contained page: the totals as a table, and the JSON report drawn as a map.
void writeHtmlReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);

// The report in the format that the settings name.
void writeReport(const TreeReport& report, const ReportSettings& settings, TextSink& out);

} // namespace zemlo
