/*
 * Picks the writer for the chosen format and tells from the settings how much detail a run has to
 * keep for it.
 */
#include "tree/report/Reports.h"

namespace zemlo {

bool reportListsFiles(const ReportSettings& settings) {
    const bool table =
        settings.format == ReportFormat::Text || settings.format == ReportFormat::Markdown;
    // CSV, JSON and the page need the files whatever the other settings say; a table needs them
    // only for file or folder rows.
    return settings.byFile || settings.byDirDepth.has_value() || !table;
}

bool reportNeedsFolderSumsAlone(const ReportSettings& settings) {
    const bool table =
        settings.format == ReportFormat::Text || settings.format == ReportFormat::Markdown;
    // A text table with byDirDepth 2 and no byFile gets by with sums; JSON with the same settings
    // does not.
    return settings.byDirDepth.has_value() && !settings.byFile && table;
}

std::string_view syntaxKey(SourceMode mode) {
    return mode == SourceMode::CFamily ? "c" : "asm";
}

void writeReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    switch (settings.format) {
    case ReportFormat::Text:
        writeTextReport(report, settings, out);
        return;
    case ReportFormat::Csv:
        writeCsvReport(report, settings, out);
        return;
    case ReportFormat::Json:
        writeJsonReport(report, settings, out);
        return;
    case ReportFormat::Markdown:
        writeMarkdownReport(report, settings, out);
        return;
    case ReportFormat::Html:
        writeHtmlReport(report, settings, out);
        return;
    }
}

} // namespace zemlo
