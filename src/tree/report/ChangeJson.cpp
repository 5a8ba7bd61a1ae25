/*
 * Writes a change as one JSON object, piece by piece to the sink: the files, the folders when
 * byDirDepth is set, one member per measure, the changes of files and, with a rate, the rate.
 * Inner objects are built whole as text by JsonObject, while the outer braces, keys and commas are
 * written by hand. Each section after the files therefore opens with the comma that parts it from
 * the one before, and the files must come first.
 */
#include "tree/report/ChangeFolders.h"
#include "tree/report/ChangeReport.h"
#include "tree/report/JsonObject.h"

namespace zemlo {
namespace {

constexpr std::string_view TOTAL_KEY = "total";

// One measure's counts. Without withFiles no file count is handed on, as for a single file, where
// it could only be 0 or 1.
std::string measureObject(const ChangeTotals& totals, ChangeMeasure measure,
                          const ReportSettings& settings, bool withFiles) {
    const BufferCounts& counts = countsOf(totals.lines, measure);
    return countsObject(withFiles ? std::optional(totals.filesIn(measure)) : std::nullopt,
                        counts.lines, counts.messages, settings);
}

std::string fileObject(const ChangedFile& file, const ReportSettings& settings) {
    // The file is put into totals of its own, so that files, folders and the whole change all go
    // through measureObject.
    ChangeTotals one;
    one.add(file);
    JsonObject object;
    object.add("path", file.path);
    object.add("syntax", syntaxKey(file.mode));
    object.add("change", changeName(file.change));
    for (const ChangeMeasure measure : EVERY_MEASURE)
        object.addObject(measureName(measure), measureObject(one, measure, settings, false));
    return object.text();
}

// The totals of one measure: per syntax, and in all, as the tree's report has them.
std::string measureTotals(const ChangeTotals& cFamily, const ChangeTotals& assembler,
                          ChangeMeasure measure, const ReportSettings& settings) {
    JsonObject perSyntax;
    perSyntax.addObject(syntaxKey(SourceMode::CFamily),
                        measureObject(cFamily, measure, settings, true));
    perSyntax.addObject(syntaxKey(SourceMode::Assembler),
                        measureObject(assembler, measure, settings, true));
    // The total is summed here from the two syntaxes given, so it agrees with the "totals" beside
    // it for a folder as well as for the whole change.
    ChangeTotals total = cFamily;
    total += assembler;
    JsonObject object;
    object.addObject("totals", perSyntax.text());
    object.addObject(TOTAL_KEY, measureObject(total, measure, settings, true));
    return object.text();
}

std::string changesObject(const ChangeTotals& totals) {
    JsonObject object;
    for (const FileChange change : EVERY_CHANGE)
        object.add(changeName(change), totals.filesOf(change));
    return object.text();
}

// With --by-dir, a folder's object: its path and depth, and the five measures and the
// changes of files, as the whole change has them.
void writeFolders(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    // The leading comma follows the files array that writeChangeJson has just closed, so this
    // can't be the first section written.
    out.write(",\n\"folders\":[");
    bool first = true;
    for (const ChangeFolder& folder : changeFolders(report, settings)) {
        JsonObject object;
        object.add("path", folder.path);
        object.add("depth", static_cast<std::int64_t>(folder.depth));
        for (const ChangeMeasure measure : EVERY_MEASURE)
            object.addObject(measureName(measure),
                             measureTotals(folder.cFamily, folder.assembler, measure, settings));
        object.addObject("changes", changesObject(folder.total()));
        // The separator goes before each object but the first, so no comma trails after the last
        // one; with no folders the array holds just a line break.
        out.write(first ? "\n" : ",\n");
        out.write(object.text());
        first = false;
    }
    out.write("\n]");
}

} // namespace

void writeChangeJson(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("{\"files\":[");
    bool first = true;
    for (const ChangedFile& file : report.files) {
        out.write(first ? "\n" : ",\n");
        out.write(fileObject(file, settings));
        first = false;
    }
    out.write("\n]");
    // changeFolders gives no folders without byDirDepth anyway; the test here leaves out the
    // "folders" key itself rather than writing an empty array.
    if (settings.byDirDepth)
        writeFolders(report, settings, out);
    const ChangeTotals total = report.total();
    for (const ChangeMeasure measure : EVERY_MEASURE) {
        out.write(",\n\"");
        out.write(measureName(measure));
        out.write("\":");
        out.write(measureTotals(report.cFamily, report.assembler, measure, settings));
    }
    // For the whole change the counts are split by syntax as well, while a folder's "changes"
    // holds only its total.
    JsonObject changes;
    changes.addObject(syntaxKey(SourceMode::CFamily), changesObject(report.cFamily));
    changes.addObject(syntaxKey(SourceMode::Assembler), changesObject(report.assembler));
    changes.addObject(TOTAL_KEY, changesObject(total));
    out.write(",\n\"changes\":");
    out.write(changes.text());
    if (settings.rateCents) {
        out.write(",\n\"rate\":");
        out.write(std::to_string(*settings.rateCents));
    }
    out.write("}\n");
}

} // namespace zemlo
