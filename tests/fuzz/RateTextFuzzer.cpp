// textToNumber on any bytes, with every end and start a caller may pass.
#include "FuzzSinks.h"
#include "driver/RateText.h"

#include <cstdint>
#include <memory>
#include <string_view>

using namespace zemlo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64)
        return 0;
    // An exact copy, so that a read past the text shows as a heap overflow.
    const auto copy = std::make_unique<char[]>(size == 0 ? 1 : size);
    std::copy(data, data + size, copy.get());
    const std::string_view text(copy.get(), size);
    const auto length = static_cast<std::int32_t>(size);
    for (std::int32_t end = 0; end <= length + 1; ++end) {
        for (std::int32_t start = 0; start <= end; ++start) {
            fuzz::StringSink output;
            const std::int32_t value = textToNumber(text, end, start, output);
            fuzz::require(value >= 0 && value <= 8 * 8 * 8 * 8 * 8 * 8 - 1);
            fuzz::require(output.text().empty() ||
                          output.text() == "result=" + std::to_string(value) + "\n");
            if (end <= start)
                fuzz::require(value == 0);
        }
    }
    return 0;
}
