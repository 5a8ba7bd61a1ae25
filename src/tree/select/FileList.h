#pragma once

#include "tree/measure/TreeMeasure.h"
#include "tree/select/Suffixes.h"
#include "tree/select/Walk.h"

#include <string>
#include <string_view>

namespace zemlo {

// Splits a list of names, handed over block by block, at a separator byte: each name is
// passed on as it ends, and a last one without a separator at finish. Empty names, as
// between two separators in a row, are dropped.
class NameSplitter {
public:
    explicit NameSplitter(char separator) : separator_(separator) {}

    template <class OnName> void feed(std::string_view block, OnName onName) {
        for (std::size_t end; (end = block.find(separator_)) != std::string_view::npos;) {
            pending_ += block.substr(0, end);
            block.remove_prefix(end + 1);
            takePending(onName);
        }
        pending_ += block;
    }

    template <class OnName> void finish(OnName onName) { takePending(onName); }

private:
    template <class OnName> void takePending(OnName& onName) {
        if (!pending_.empty())
            onName(pending_);
        pending_.clear();
    }

    char separator_;
    std::string pending_;
};

// Reads the names in the list and hands each one whose suffix selects a syntax, and that the
// user's own patterns do not leave out, to the visitor as a file to measure. A list that
// cannot be opened is a problem, and so is a name with a NUL byte in a list of lines,
// whatever its suffix: it names no file.
void readFileList(const FileList& list, const Suffixes& suffixes, const SelectionRules& rules,
                  WalkVisitor& visitor);

} // namespace zemlo
