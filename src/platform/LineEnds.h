#pragma once

#include <cstddef>
#include <string_view>

namespace zemlo {

// Text mode on the way out: hands text to put piece by piece, every "\n" as "\r\n", and
// calls lineEnded after each line end.
template <class Put, class LineEnded>
void translateLineEnds(std::string_view text, Put put, LineEnded lineEnded) {
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        if (lineFeed == std::string_view::npos) {
            put(text);
            return;
        }
        put(text.substr(0, lineFeed));
        put("\r\n");
        lineEnded();
        text.remove_prefix(lineFeed + 1);
    }
}

} // namespace zemlo
