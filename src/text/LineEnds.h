#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemlo {

// Text mode on the way out: copies text into out, every "\n" as "\r\n", and returns how
// many bytes it wrote. out has room for 2 * text.size() + 16 bytes; those past the returned
// size may be overwritten. The line ends are found while the bytes are copied, 16 at a
// time, instead of by a search per line.
inline std::size_t copyWithLineEnds(std::string_view text, char* out) {
    const char* in = text.data();
    const std::size_t size = text.size();
    std::size_t read = 0;
    std::size_t written = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (read + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + read));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), bytes);
        const auto lineFeeds =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        if (lineFeeds == 0) {
            read += 16;
            written += 16;
            continue;
        }
        const auto before = static_cast<std::size_t>(std::countr_zero(lineFeeds));
        written += before;
        out[written++] = '\r';
        out[written++] = '\n';
        read += before + 1;
    }
#endif
    for (; read < size; ++read) {
        if (in[read] == '\n')
            out[written++] = '\r';
        out[written++] = in[read];
    }
    return written;
}

} // namespace zemlo
