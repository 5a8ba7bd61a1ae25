/*
 * Turns the report options from text into settings, in a fixed order: depth, sort key, row count,
 * requirements. The first bad value ends the work with a message that quotes it, and nullopt means
 * that all were taken. Settings are written along the way, so a failure leaves the earlier ones
 * changed.
 */
#include "tree/ReportOptions.h"

#include <array>
#include <charconv>

namespace zemlo {
namespace {

struct NamedKey {
    std::string_view name;
    SortKey key;
};

constexpr std::array<NamedKey, 9> SORT_KEYS = {{
    {"name", SortKey::Name},
    {"files", SortKey::Files},
    {"checked", SortKey::Checked},
    {"commented", SortKey::Commented},
    {"empty", SortKey::Empty},
    {"program", SortKey::Program},
    {"none", SortKey::None},
    {"messages", SortKey::Messages},
    {"price", SortKey::Price},
}};

constexpr std::string_view BAD_SORT_KEY = ": the key must be name, files, checked, commented, "
                                          "empty, program, none, messages or price";
constexpr std::string_view BAD_DEPTH = ": the depth must be a number of levels, 0 or more";
constexpr std::string_view BAD_TOP = ": the number of rows must be 1 or more";

// The whole text must be digits: "12" gives 12, while "", "-1", "12x" and a number too large for
// size_t give nothing.
std::optional<std::size_t> wholeNumber(std::string_view text) {
    std::size_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<std::string> applyReportOptions(const ReportOptions& options,
                                              ReportSettings& report) {
    if (options.byDir) {
        if (*options.byDir == ALL_DEPTHS) {
            report.byDirDepth = EVERY_DEPTH;
        } else {
            // The check below asks for a value, not for nonzero, so a depth of 0 passes.
            report.byDirDepth = wholeNumber(*options.byDir);
            if (!report.byDirDepth)
                return "--by-dir=" + *options.byDir + std::string(BAD_DEPTH);
        }
    }
    // Stays null unless a name matches exactly, case included, so an empty sort is refused too.
    const NamedKey* key = nullptr;
    for (const NamedKey& candidate : SORT_KEYS) {
        if (candidate.name == options.sort)
            key = &candidate;
    }
    if (key == nullptr)
        return "--sort=" + options.sort + std::string(BAD_SORT_KEY);
    report.sort = key->key;
    if (options.top) {
        report.top = wholeNumber(*options.top);
        if (!report.top || *report.top == 0)
            return "--top=" + *options.top + std::string(BAD_TOP);
    }
    for (const std::string& condition : options.requirements) {
        // Whether a rate is set matters here, so rateCents must be filled in before this function
        // is called.
        auto requirement = readRequirement(condition, report.rateCents.has_value());
        if (const auto* reason = std::get_if<std::string>(&requirement))
            return *reason;
        report.requirements.push_back(std::move(std::get<Requirement>(requirement)));
    }
    return std::nullopt;
}

} // namespace zemlo
