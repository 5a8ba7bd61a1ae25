/*
 * Writes the report as one JSON object, in pieces: the files, the folders when asked for, the
 * totals, the rate and the checks. A file's or folder's object is built as text and handed to the
 * sink before the next one is begun, so the two long lists are never gathered whole. A field after
 * the files brings its own leading comma, so that an optional one can be left out without leaving
 * a stray comma behind.
 */
#include "report/Summary.h"
#include "tree/report/FolderTree.h"
#include "tree/report/JsonObject.h"
#include "tree/report/Reports.h"

namespace zemlo {
namespace {

std::string fileObject(const MeasuredFile& file, const ReportSettings& settings) {
    JsonObject object;
    object.add("path", file.path);
    object.add("syntax", syntaxKey(file.mode));
    addCounts(object, file.counts.lines, file.counts.messages, settings);
    return object.text();
}

// A folder's object: its path, depth and totals, and with --by-file the paths of its own
// files, those in no folder row below it.
std::string folderObject(const FolderRow& folder, const TreeReport& report,
                         const ReportSettings& settings) {
    JsonObject object;
    object.add("path", folder.path);
    object.add("depth", static_cast<std::int64_t>(folder.depth));
    object.addObject("totals", totalsPerSyntax(folder.totals, settings));
    object.addObject("total", totalsObject(folder.totals.total(), settings));
    if (settings.byFile) {
        std::string files = "[";
        for (const std::size_t file : folder.files) {
            // A size of 1 means that only the bracket is there, so the first path takes no comma:
            // two files give ["a.c","b.c"], and a folder without files of its own gives [].
            files += files.size() == 1 ? "" : ",";
            files += jsonString(report.files[file].path);
        }
        object.addObject("files", files + "]");
    }
    return object.text();
}

void writeFolders(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write(",\n\"folders\":[");
    bool first = true;
    const FolderTree folders = folderTree(report, settings);
    // The false asks for folders without their files, which is why entry.folder is used here
    // without a test.
    for (const TreeEntry& entry : treeOrder(folders, report, false)) {
        out.write(first ? "\n" : ",\n");
        out.write(folderObject(*entry.folder, report, settings));
        first = false;
    }
    out.write("\n]");
}

// Each condition with the figure found, a share in per cent to two places, and whether it
// holds.
std::string checksList(const TreeReport& report, const ReportSettings& settings) {
    std::string checks = "[";
    for (const CheckOutcome& outcome :
         checkRequirements(settings.requirements, report.totals, settings.rateCents)) {
        JsonObject check;
        check.add("condition", outcome.requirement->text);
        std::string_view figure = outcome.shown;
        // The figure goes out as a JSON number, so the sign of a share must go: "12.34%" becomes
        // 12.34, while a plain count such as "120" stays as it is. It is added with addObject
        // because add would put it in quotes.
        if (figure.ends_with('%'))
            figure.remove_suffix(1);
        check.addObject("figure", std::string(figure));
        check.addObject("met", outcome.met ? "true" : "false");
        checks += checks.size() == 1 ? "" : ",";
        checks += check.text();
    }
    return checks + "]";
}

} // namespace

void writeJsonReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("{\"files\":[");
    bool first = true;
    for (const std::size_t file : fileOrder(report, settings)) {
        // The line break comes before a row, not after it, so an empty list still closes as valid
        // JSON.
        out.write(first ? "\n" : ",\n");
        out.write(fileObject(report.files[file], settings));
        first = false;
    }
    out.write("\n]");
    if (settings.byDirDepth)
        writeFolders(report, settings, out);
    out.write(",\n\"totals\":");
    out.write(totalsPerSyntax(report.totals, settings));
    out.write(",\n\"total\":");
    out.write(totalsObject(report.totals.total(), settings));
    if (settings.rateCents) {
        out.write(",\n\"rate\":");
        out.write(std::to_string(*settings.rateCents));
    }
    if (!settings.requirements.empty()) {
        out.write(",\n\"checks\":");
        out.write(checksList(report, settings));
    }
    out.write("}\n");
}

} // namespace zemlo
