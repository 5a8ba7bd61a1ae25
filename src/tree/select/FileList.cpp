/*
 * Turns a list of names, from a file or standard input, into calls on the visitor. Each block read
 * goes to a NameSplitter, which hands every finished name to one callback that reports a problem,
 * passes on a file or drops the name.
 */
#include "tree/select/FileList.h"

#include "platform/Files.h"
#include "platform/System.h"

#include <memory>
#include <optional>

namespace zemlo {
namespace {

constexpr std::size_t LIST_BLOCK_SIZE = 64 * 1024;
constexpr std::string_view STANDARD_INPUT_NAME = "-";
// The system would take such a name up to its NUL, the name of another file.
constexpr std::string_view NUL_IN_NAME = "no file has a name with a NUL byte in it";

} // namespace

void readFileList(const FileList& list, const Suffixes& suffixes, const SelectionRules& rules,
                  WalkVisitor& visitor) {
    std::optional<InputFile> input =
        list.name == STANDARD_INPUT_NAME ? InputFile::standardInput() : InputFile::open(list.name);
    if (!input) {
        visitor.problem(list.name, reasonFor(system::lastError()));
        return;
    }
    const auto onName = [&](const std::string& name) {
        if (name.find('\0') != std::string::npos) {
            visitor.problem(name, std::string(NUL_IN_NAME));
            return;
        }
        const std::optional<SourceMode> mode = suffixes.modeFor(name);
        if (mode && !userPatternsLeaveOut(rules, name))
            visitor.file(name, *mode);
    };
    const auto block = std::make_unique_for_overwrite<char[]>(LIST_BLOCK_SIZE);
    NameSplitter names(list.separator);
    // A read of zero bytes ends the loop; a name cut by a block's end waits in the splitter for
    // the rest.
    while (const std::size_t size = input->read(block.get(), LIST_BLOCK_SIZE))
        names.feed({block.get(), size}, onName);
    // Without this call, a last name with no separator after it would be lost.
    names.finish(onName);
}

} // namespace zemlo
