/*
 * Reads conditions such as commented>=15% and checks them against the totals of a run. Reading
 * takes a text apart from left to right, into an optional syntax, a count, a comparison, a number
 * and an optional per cent sign, and gives either a Requirement or a message that says why it was
 * refused. Checking picks the totals and the count that a requirement names and compares them,
 * keeping both the verdict and the figure as text for the reports.
 */
#include "tree/report/Requirements.h"

#include "report/Summary.h"

#include <array>

namespace zemlo {
namespace {

struct Named {
    std::string_view name;
    CountName count;
};

// The names are matched whole and in lower case. UNKNOWN_COUNT lists them for the user, so a new
// count belongs in both places.
constexpr std::array<Named, 8> COUNT_NAMES = {{
    {"files", CountName::Files},
    {"checked", CountName::Checked},
    {"commented", CountName::Commented},
    {"empty", CountName::Empty},
    {"program", CountName::Program},
    {"none", CountName::None},
    {"messages", CountName::Messages},
    {"price", CountName::Price},
}};

struct NamedComparison {
    std::string_view text;
    Comparison comparison;
};

// Two-character comparisons first, so that "<=" is not read as "<".
constexpr std::array<NamedComparison, 6> COMPARISONS = {{
    {"<=", Comparison::LessOrEqual},
    {">=", Comparison::GreaterOrEqual},
    {"==", Comparison::Equal},
    {"!=", Comparison::NotEqual},
    {"<", Comparison::Less},
    {">", Comparison::Greater},
}};

constexpr std::string_view C_PREFIX = "c.";
constexpr std::string_view ASSEMBLER_PREFIX = "asm.";
constexpr std::string_view MALFORMED =
    ": expected a count, a comparison and a number, such as commented>=15%";
constexpr std::string_view UNKNOWN_COUNT =
    ": the counts are files, checked, commented, empty, program, none, messages and price";
constexpr std::string_view SHARE_OF_NO_LINES = ": a share (%) is of lines, not of files or price";
constexpr std::string_view PRICE_WITHOUT_RATE = ": price needs --price";
constexpr std::string_view REQUIRE_OPTION = "--require=";

// Reads plain decimal digits with at most one point, and nothing else: a sign, a blank or an
// exponent gives an empty result. "12.5" becomes 1, then 12, then 12 + 5 * 0.1. "5." and ".5" are
// accepted, but a point alone or an empty text has no digit and is refused.
std::optional<long double> readNumber(std::string_view text) {
    long double number = 0;
    long double scale = 1;
    bool digits = false;
    bool fraction = false;
    for (const char c : text) {
        // A second point fails this test and is then refused as a character that is no digit.
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digits = true;
        if (fraction)
            scale /= 10;
        number = fraction ? number + (c - '0') * scale : number * 10 + (c - '0');
    }
    if (!digits)
        return std::nullopt;
    return number;
}

std::int64_t countOf(CountName count, const SyntaxTotals& totals,
                     std::optional<std::int32_t> rateCents) {
    switch (count) {
    case CountName::Files:
        return totals.files;
    case CountName::Checked:
        return totals.lines.checkedLines;
    case CountName::Commented:
        return totals.lines.commentedLines;
    case CountName::Empty:
        return totals.lines.emptyLines;
    case CountName::Program:
        return totals.lines.programLines;
    case CountName::None:
        return linesInNoClass(totals.lines);
    case CountName::Messages:
        return totals.messages;
    case CountName::Price:
        // Without a rate the price comes from a rate of 0; readRequirement refuses a price
        // condition when it is told that no price is shown.
        return priceDollars(rateCents.value_or(0), totals.lines.programLines);
    }
    return 0;
}

bool holds(long double figure, Comparison comparison, long double number) {
    switch (comparison) {
    case Comparison::Less:
        return figure < number;
    case Comparison::LessOrEqual:
        return figure <= number;
    case Comparison::Greater:
        return figure > number;
    case Comparison::GreaterOrEqual:
        return figure >= number;
    case Comparison::Equal:
        return figure == number;
    case Comparison::NotEqual:
        return figure != number;
    }
    return false;
}

// A share in hundredths of a per cent, cut: "12.34%".
std::string shownShare(std::int64_t part, std::int64_t whole) {
    // Whole-number division cuts and never rounds up: 2 of 3 gives 20000 / 3 = 6666, shown as
    // "66.66%". With no lines at all the share is 0, which also avoids dividing by zero.
    const std::int64_t hundredths = whole == 0 ? 0 : part * 10000 / whole;
    std::string shown = std::to_string(hundredths / 100) + ".";
    const std::int64_t rest = hundredths % 100;
    // The places after the point need their leading zero: 1 of 33 gives 303 hundredths, so the
    // rest of 3 must show as "3.03%", not "3.3%".
    if (rest < 10)
        shown += '0';
    shown += std::to_string(rest);
    shown += '%';
    return shown;
}

} // namespace

// Gives the message instead of a Requirement when the text is refused; it begins with the option
// as it was typed. The checks run in a fixed order, so a text with a bad number and an unknown
// count is reported as malformed. The priced flag says whether a price can be worked out.
std::variant<Requirement, std::string> readRequirement(std::string_view text, bool priced) {
    const std::string refused = std::string(REQUIRE_OPTION) + std::string(text);
    Requirement requirement;
    requirement.text = std::string(text);
    std::string_view rest = text;
    // The dot is part of the prefix, so "commented" and "checked" are not taken for the C syntax.
    // Without a prefix the syntax stays empty, which means both together.
    if (rest.starts_with(C_PREFIX)) {
        requirement.syntax = SourceMode::CFamily;
        rest.remove_prefix(C_PREFIX.size());
    } else if (rest.starts_with(ASSEMBLER_PREFIX)) {
        requirement.syntax = SourceMode::Assembler;
        rest.remove_prefix(ASSEMBLER_PREFIX.size());
    }
    const std::size_t operatorAt = rest.find_first_of("<>=!");
    // An operator at position 0, as in ">=5", leaves no name for the count.
    if (operatorAt == std::string_view::npos || operatorAt == 0)
        return refused + std::string(MALFORMED);
    const std::string_view name = rest.substr(0, operatorAt);
    rest.remove_prefix(operatorAt);
    const NamedComparison* comparison = nullptr;
    for (const NamedComparison& candidate : COMPARISONS) {
        if (rest.starts_with(candidate.text)) {
            comparison = &candidate;
            break;
        }
    }
    // Reached by a lone "=" or "!", which the search above finds but which is no comparison by
    // itself.
    if (comparison == nullptr)
        return refused + std::string(MALFORMED);
    rest.remove_prefix(comparison->text.size());
    requirement.comparison = comparison->comparison;
    // The sign has to come off before the number is read, as readNumber refuses it.
    if (rest.ends_with('%')) {
        requirement.share = true;
        rest.remove_suffix(1);
    }
    const std::optional<long double> number = readNumber(rest);
    if (!number)
        return refused + std::string(MALFORMED);
    requirement.number = *number;
    const Named* count = nullptr;
    for (const Named& candidate : COUNT_NAMES) {
        if (candidate.name == name)
            count = &candidate;
    }
    if (count == nullptr)
        return refused + std::string(UNKNOWN_COUNT);
    requirement.count = count->count;
    if (requirement.share && (count->count == CountName::Files || count->count == CountName::Price))
        return refused + std::string(SHARE_OF_NO_LINES);
    if (count->count == CountName::Price && !priced)
        return refused + std::string(PRICE_WITHOUT_RATE);
    return requirement;
}

// The outcomes keep the order of the requirements and point to them, so the vector passed in must
// outlive the result and stay unchanged.
std::vector<CheckOutcome> checkRequirements(const std::vector<Requirement>& requirements,
                                            const TreeTotals& totals,
                                            std::optional<std::int32_t> rateCents) {
    std::vector<CheckOutcome> outcomes;
    // Summed once and kept in a variable, because the reference chosen in the loop may refer to
    // it.
    const SyntaxTotals total = totals.total();
    for (const Requirement& requirement : requirements) {
        const SyntaxTotals& of = !requirement.syntax                          ? total
                                 : *requirement.syntax == SourceMode::CFamily ? totals.cFamily
                                                                              : totals.assembler;
        const std::int64_t count = countOf(requirement.count, of, rateCents);
        // Filled in first as for a plain count; a share then replaces the figure, the text and the
        // verdict.
        CheckOutcome outcome{&requirement, false, static_cast<long double>(count),
                             std::to_string(count)};
        outcome.met = holds(outcome.figure, requirement.comparison, requirement.number);
        if (requirement.share) {
            // Compared as count * 100 against number * checked, so that no division rounds.
            const auto checked = static_cast<long double>(of.lines.checkedLines);
            // For commented>=15% with 30 of 200 lines, 3000 is compared with 15 * 200 = 3000, and
            // the condition holds. The verdict does not use the cut text: 2 of 3 shows as "66.66%"
            // but does not meet <=66.66%, since 200 is more than 199.98.
            const long double hundredfold = static_cast<long double>(count) * 100.0L;
            outcome.figure = checked == 0 ? 0.0L : hundredfold / checked;
            outcome.shown = shownShare(count, of.lines.checkedLines);
            // With no checked lines both sides of the product form would be 0, and >=15% would
            // hold as 0 >= 0. Comparing a share of 0 with the number itself makes >=15% fail and
            // <=15% hold.
            outcome.met = checked == 0 ? holds(0.0L, requirement.comparison, requirement.number)
                                       : holds(hundredfold, requirement.comparison,
                                               requirement.number * checked);
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

} // namespace zemlo
