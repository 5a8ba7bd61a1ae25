// The three text helpers agree with plain reference scans and never leave their bounds.
#include "FuzzSinks.h"
#include "text/ByteIndex.h"
#include "text/TextSearch.h"

#include <cstdint>
#include <memory>
#include <string_view>

using namespace zemlo;

namespace {

std::int32_t referenceFindChar(char c, std::string_view text, std::int32_t end,
                               std::int32_t start) {
    for (std::int32_t i = start; i < end; ++i)
        if (text[static_cast<std::size_t>(i)] == c)
            return i;
    return -1;
}

std::int32_t referenceFirstNonBlank(std::string_view text, std::int32_t end, std::int32_t start) {
    for (std::int32_t i = start; i < end; ++i)
        if (text[static_cast<std::size_t>(i)] != ' ' && text[static_cast<std::size_t>(i)] != '\t')
            return i;
    return -1;
}

// The scan without back-up, told differently: a match may start only at a byte that is
// compared with the pattern's first byte, that is, one not inside a broken partial match.
std::int32_t referenceFindText(std::string_view pattern, std::string_view text) {
    std::size_t i = 0;
    while (i + pattern.size() <= text.size()) {
        std::size_t matched = 0;
        while (matched < pattern.size() && text[i + matched] == pattern[matched])
            ++matched;
        if (matched == pattern.size())
            return static_cast<std::int32_t>(i);
        i += matched == 0 ? 1 : matched + 1; // the breaking byte is not retried either
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 2048)
        return 0;
    const char character = static_cast<char>(data[0]);
    const std::size_t patternLength = 2 + data[1] % 7;
    if (size < 2 + patternLength)
        return 0;
    const auto pattern = std::make_unique<char[]>(patternLength);
    std::copy(data + 2, data + 2 + patternLength, pattern.get());
    const std::size_t textLength = size - 2 - patternLength;
    const auto text = std::make_unique<char[]>(textLength == 0 ? 1 : textLength);
    std::copy(data + 2 + patternLength, data + size, text.get());
    const std::string_view textView(text.get(), textLength);
    const std::string_view patternView(pattern.get(), patternLength);
    const auto n = static_cast<std::int32_t>(textLength);

    // The text as a line of its own and, when it holds no line feed, as a line of an
    // indexed block whose index marks the character, the pattern's first pair and, as the
    // second key, the text's first byte.
    ByteIndex index(character, {pattern[0], pattern[1]});
    index.setSecondKeyByte(textLength > 0 ? text[0] : 'x');
    index.build(textView);
    const bool oneLine = textView.find('\n') == std::string_view::npos;
    for (const Line& line : {Line(textView), oneLine ? Line(textView, index, 0) : Line(textView)}) {
        for (std::int32_t start = 0; start <= n + 1; start += 1 + n / 16) {
            for (std::int32_t end = 0; end <= n; end += 1 + n / 16) {
                fuzz::require(findChar(character, line, end, start) ==
                              referenceFindChar(character, textView, end, start));
                if (textLength > 0)
                    fuzz::require(findChar(text[0], line, end, start) ==
                                  referenceFindChar(text[0], textView, end, start));
                fuzz::require(firstNonBlank(line, end, start) ==
                              referenceFirstNonBlank(textView, end, start));
            }
        }
        const std::int32_t found =
            findText(patternView, static_cast<std::int32_t>(patternLength), line, n);
        fuzz::require(found == referenceFindText(patternView, textView));
    }
    return 0;
}
