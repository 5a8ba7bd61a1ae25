// zemlo-tree's own line diff against the library's, whose edits it must give exactly: on
// two versions made from any bytes, either as they are (split at the first NUL) or as lines
// of a few kinds, so that most lines match many others and the search's choices matter.
#include "../support/LibraryEdits.h"
#include "tree/git/GitHandles.h"
#include "tree/git/LineDiff.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace zemlo::git;

namespace {

std::vector<LineEdit> startedLibraryEdits(std::string_view before, std::string_view after) {
    static const GitLibrary library;
    auto edits = zemlo::testing_support::libraryEdits(before, after);
    if (!edits)
        std::abort();
    return *edits;
}

// Each byte a line of one of kinds kinds; some end in CR LF, and a byte of 0xFF ends the
// version with a last line that has no line feed.
std::string linesOf(std::string_view bytes, unsigned kinds) {
    std::string text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == 0xFF) {
            text += "last";
            break;
        }
        const unsigned kind = value % kinds;
        text += "k" + std::to_string(kind) + (value >= 0xC0 ? "\r\n" : "\n");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\0');
    std::string_view before = rest.substr(0, cut);
    std::string_view after = cut == std::string_view::npos ? "" : rest.substr(cut + 1);
    std::string madeBefore;
    std::string madeAfter;
    if ((mode & 1) != 0) {
        const unsigned kinds = 2 + (mode >> 1) % 24;
        madeBefore = linesOf(before, kinds);
        madeAfter = linesOf(after, kinds);
        before = madeBefore;
        after = madeAfter;
    }
    if (lineEdits(before, after) != startedLibraryEdits(before, after))
        std::abort();
    return 0;
}
