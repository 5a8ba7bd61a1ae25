#pragma once

#include "common/SourceMode.h"
#include "tree/measure/FileMeasure.h"
#include "tree/measure/TreeTotals.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// The files of a walk summed by folder, for a report whose folder rows are all it shows of
// them: a row's totals are those of the folders beneath it, so that no file's row need be
// kept. Each thread sums the files it measures; the threads' sums are merged at the end.
class FolderSums {
public:
    // A file is summed with the others of its folder, unless it was named as a PATH: its
    // folder's row is then a top of its own, which the others of that folder may not share.
    void add(const std::string& path, const std::vector<std::string>& paths, SourceMode mode,
             const FileCounts& counts);
    void merge(FolderSums&& more);
    // The sums, by their first paths.
    std::vector<FolderSum> sorted() &&;

private:
    // By the folder, its last separator kept, or by the path of a file named as a PATH.
    std::map<std::string, FolderSum, std::less<>> sums_;
};

} // namespace zemlo
