#include "report/Summary.h"
#include "tree/report/FolderTree.h"
#include "tree/report/Reports.h"

#include <nlohmann/json.hpp>

namespace zemlo {
namespace {

// One object, written field by field in the order added, on a line of its own and without
// spaces, as the JSON library writes one, so that a report of many files is never held in
// memory whole. Only strings go through the library, which escapes them; bytes of a name
// that are not UTF-8 become U+FFFD, as its replace mode has it. None of its objects or
// arrays is ever held: destroying a full one allocates, and ends the process when memory
// runs out.
class JsonObject {
public:
    void add(std::string_view key, std::int64_t number) {
        addKey(key);
        text_ += std::to_string(number);
    }
    void add(std::string_view key, std::string_view text) {
        addKey(key);
        text_ += nlohmann::json(std::string(text))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    void addObject(std::string_view key, const std::string& object) {
        addKey(key);
        text_ += object;
    }
    std::string text() const { return text_ + '}'; }

private:
    void addKey(std::string_view key) {
        text_ += text_.size() == 1 ? "\"" : ",\"";
        text_ += key;
        text_ += "\":";
    }

    std::string text_ = "{";
};

void addCounts(JsonObject& object, const LineCounters& lines, std::int64_t messages,
               const ReportSettings& settings) {
    object.add("checked", lines.checkedLines);
    object.add("commented", lines.commentedLines);
    object.add("empty", lines.emptyLines);
    object.add("program", lines.programLines);
    object.add("none", linesInNoClass(lines));
    object.add("messages", messages);
    if (settings.rateCents)
        object.add("price", priceDollars(*settings.rateCents, lines.programLines));
}

std::string fileObject(const MeasuredFile& file, const ReportSettings& settings) {
    JsonObject object;
    object.add("path", file.path);
    object.add("syntax", syntaxKey(file.mode));
    addCounts(object, file.counts.lines, file.counts.messages, settings);
    return object.text();
}

std::string totalsObject(const SyntaxTotals& totals, const ReportSettings& settings) {
    JsonObject object;
    object.add("files", totals.files);
    addCounts(object, totals.lines, totals.messages, settings);
    return object.text();
}

std::string totalsPerSyntax(const TreeTotals& totals, const ReportSettings& settings) {
    JsonObject object;
    object.addObject(syntaxKey(SourceMode::CFamily), totalsObject(totals.cFamily, settings));
    object.addObject(syntaxKey(SourceMode::Assembler), totalsObject(totals.assembler, settings));
    return object.text();
}

std::string jsonString(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
