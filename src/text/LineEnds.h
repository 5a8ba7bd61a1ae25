#pragma once

#include <cstddef>
#include <string_view>

namespace zemlo {

// Text mode on the way out: copies text into out, every "\n" as "\r\n", and returns how
// many bytes it wrote. out has room for 2 * text.size() bytes. Only the summary and the
// messages come this way; traces are made with their CR LF in place.
inline std::size_t copyWithLineEnds(std::string_view text, char* out) {
    char* at = out;
    for (const char c : text) {
        if (c == '\n')
            *at++ = '\r';
        *at++ = c;
    }
    return static_cast<std::size_t>(at - out);
}

} // namespace zemlo
