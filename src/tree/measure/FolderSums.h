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
// kept. The walk makes each folder's sum as it finds the folder's files, and the threads
// that measure them add into it at once; sums that the threads keep apart are merged.
class FolderSums {
public:
    // A file is summed with the others of its folder, unless it was named as a PATH: its
    // folder's row is then a top of its own, which the others of that folder may not share.
    void add(const std::string& path, const std::vector<std::string>& paths, SourceMode mode,
             const FileCounts& counts);
    // The sum that the file at path goes to, made on first sight; it stays where it is while
    // others are made. A walk's files come folder by folder, so the last sum is looked at
    // first.
    FolderSum& sumFor(const std::string& path, const std::vector<std::string>& paths);
    // Adds a file's counts to a sum that several threads may add to at the same time: no
    // thread allocates for it, so that the memory of the threads that measure stays as it
    // is without folder rows, and nobody waits.
    static void addTogether(FolderSum& sum, SourceMode mode, const FileCounts& counts);
    void merge(FolderSums&& more);
    // The sums of at least one file, by their first paths.
    std::vector<FolderSum> sorted() &&;

private:
    // By the folder, its last separator kept, or by the path of a file named as a PATH.
    std::map<std::string, FolderSum, std::less<>> sums_;
    FolderSum* last_ = nullptr;
    std::string lastKey_;
};

} // namespace zemlo
