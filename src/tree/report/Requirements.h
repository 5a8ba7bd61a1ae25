#pragma once

#include "common/SourceMode.h"
#include "tree/measure/TreeTotals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zemlo {

enum class Comparison { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };

// The counts of the report's columns.
enum class CountName { Files, Checked, Commented, Empty, Program, None, Messages, Price };

// A condition of --require: a count of one syntax or of the total, a comparison, and a
// number, or a share in per cent of the lines checked.
struct Requirement {
    std::string text;                 // as written
    std::optional<SourceMode> syntax; // none: the total
    CountName count = CountName::Checked;
    Comparison comparison = Comparison::Equal;
    bool share = false;
    long double number = 0;
};

// Reads CONDITION: [c.|asm.]COUNT, one of < <= > >= == !=, and a number of digits with an
// optional fraction, "%" after it for a share. Returns the reason when it is refused: a
// malformed condition, an unknown count, a share of files or of the price, the price
// without a rate.
std::variant<Requirement, std::string> readRequirement(std::string_view text, bool priced);

struct CheckOutcome {
    const Requirement* requirement = nullptr;
    bool met = false;
    long double figure = 0; // the count, or the share in per cent
    std::string shown;      // the figure as said: "1234", or "12.34%" (cut, not rounded)
};

// The outcome of each requirement, in order, over the totals. A share of no lines is 0%.
std::vector<CheckOutcome> checkRequirements(const std::vector<Requirement>& requirements,
                                            const TreeTotals& totals,
                                            std::optional<std::int32_t> rateCents);

} // namespace zemlo
