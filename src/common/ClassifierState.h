#pragma once

#include <cstdint>

namespace zemlo {

// The comment state carried from line to line for the whole run; nothing ever resets it.
struct ClassifierState {
    bool inBlockComment = false;
    std::int32_t blockDepth = 0; // C family only; never above 1, since blocks do not nest
    char blockDelimiter = '#';   // assembler only; the last delimiter named stays in force

    friend bool operator==(const ClassifierState&, const ClassifierState&) = default;
};

} // namespace zemlo
