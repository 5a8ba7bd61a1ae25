#include "report/Summary.h"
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

} // namespace

void writeJsonReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("{\"files\":[");
    bool first = true;
    for (const MeasuredFile& file : report.files) {
        out.write(first ? "\n" : ",\n");
        out.write(fileObject(file, settings));
        first = false;
    }
    JsonObject totals;
    totals.addObject(syntaxKey(SourceMode::CFamily), totalsObject(report.totals.cFamily, settings));
    totals.addObject(syntaxKey(SourceMode::Assembler),
                     totalsObject(report.totals.assembler, settings));
    out.write("\n],\n\"totals\":");
    out.write(totals.text());
    out.write(",\n\"total\":");
    out.write(totalsObject(report.totals.total(), settings));
    if (settings.rateCents) {
        out.write(",\n\"rate\":");
        out.write(std::to_string(*settings.rateCents));
    }
    out.write("}\n");
}

} // namespace zemlo
