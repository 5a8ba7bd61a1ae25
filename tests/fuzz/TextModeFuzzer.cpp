// The text-mode reader gives the same lines however the same bytes are split into blocks.
#include "FuzzSinks.h"
#include "text/TextModeInput.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace zemlo;

namespace {

// Feeds one block of firstSplit bytes, then blocks of step bytes: 10 bytes with 3 and 4 go in as
// 3, 4, 3. A step of 0 would loop forever.
std::vector<std::string> linesOf(std::string_view bytes, std::size_t firstSplit, std::size_t step) {
    std::vector<std::string> lines;
    auto collect = [&](const Line& line) {
        const std::string_view text = line.text();
        fuzz::require(text.size() <= static_cast<std::size_t>(MAX_PIECE_LENGTH));
        fuzz::require(text.find('\0') == std::string_view::npos);
        lines.emplace_back(text);
    };
    TextModeLines reader(';');
    std::size_t position = 0;
    // A firstSplit of 0 feeds one empty block first, and position moves on from the next block.
    std::size_t blockLength = firstSplit;
    while (position < bytes.size()) {
        const std::size_t length = std::min(blockLength, bytes.size() - position);
        // Once feed returns false the rest of the bytes go unread, but finish still runs.
        if (!reader.feed(bytes.substr(position, length), collect))
            break;
        position += length;
        blockLength = step;
    }
    reader.finish(collect);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t firstSplit = data[0];
    const std::size_t step = 1 + data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    // One more than the size puts everything in a single block, and keeps step above 0 when bytes
    // is empty.
    const std::vector<std::string> whole = linesOf(bytes, bytes.size() + 1, bytes.size() + 1);
    fuzz::require(linesOf(bytes, firstSplit, step) == whole);
    // One byte per block puts a block boundary between every two neighbouring bytes.
    fuzz::require(linesOf(bytes, 1, 1) == whole);
    return 0;
}
