/*
 * Sums the counts of measured files by folder, with a file named outright in the paths getting a
 * sum of its own. Files are added one by one, or a sum is fetched first and then added to from
 * several threads at once. Separate collections can be merged, and sorting empties the collection
 * into a list.
 */
#include "tree/measure/FolderSums.h"

#include "platform/System.h"

#include <algorithm>
#include <atomic>

namespace zemlo {
namespace {

// "src/a.cpp" gives "src/" and "a.cpp" gives the empty key. The separator stays, so that a
// folder's key differs from that of a path "src" named outright.
std::string_view keyOf(std::string_view path, const std::vector<std::string>& paths) {
    if (std::find(paths.begin(), paths.end(), path) != paths.end())
        return path;
    const std::size_t separator = path.find_last_of(system::PATH_SEPARATORS);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

void addTo(FolderSum& sum, const FolderSum& more) {
    if (more.firstPath < sum.firstPath)
        sum.firstPath = more.firstPath;
    sum.totals += more.totals;
}

void addTogether(std::int64_t& total, std::int64_t more) {
    // Relaxed order is enough for the sum itself; whoever reads the total must first wait for the
    // adding threads.
    std::atomic_ref(total).fetch_add(more, std::memory_order_relaxed);
}

} // namespace

void FolderSums::add(const std::string& path, const std::vector<std::string>& paths,
                     SourceMode mode, const FileCounts& counts) {
    sumFor(path, paths).totals.of(mode).add(counts);
}

FolderSum& FolderSums::sumFor(const std::string& path, const std::vector<std::string>& paths) {
    const std::string_view key = keyOf(path, paths);
    // The pointer is tested first because merging and sorting reset it but leave the old key
    // standing.
    if (last_ == nullptr || key != lastKey_) {
        auto found = sums_.find(key);
        if (found == sums_.end())
            found = sums_.emplace(std::string(key), FolderSum{path, {}}).first;
        last_ = &found->second;
        lastKey_ = key;
    }
    // Keeps the smallest path, whatever order the files come in.
    if (path < last_->firstPath)
        last_->firstPath = path;
    return *last_;
}

void FolderSums::addTogether(FolderSum& sum, SourceMode mode, const FileCounts& counts) {
    SyntaxTotals& totals = sum.totals.of(mode);
    // Qualified because the member of the same name hides the helper.
    zemlo::addTogether(totals.files, 1);
    zemlo::addTogether(totals.lines.checkedLines, counts.lines.checkedLines);
    zemlo::addTogether(totals.lines.commentedLines, counts.lines.commentedLines);
    zemlo::addTogether(totals.lines.emptyLines, counts.lines.emptyLines);
    zemlo::addTogether(totals.lines.programLines, counts.lines.programLines);
    zemlo::addTogether(totals.messages, counts.messages);
}

void FolderSums::merge(FolderSums&& more) {
    for (auto& [key, sum] : more.sums_) {
        // When the key exists already, try_emplace leaves the sum unmoved, so it can still be
        // added.
        const auto [at, made] = sums_.try_emplace(key, std::move(sum));
        if (!made)
            addTo(at->second, sum);
    }
    more.sums_.clear();
    more.last_ = nullptr;
    last_ = nullptr;
}

std::vector<FolderSum> FolderSums::sorted() && {
    std::vector<FolderSum> sums;
    sums.reserve(sums_.size());
    // Fetching a sum creates it before anything is counted, so those without files are dropped
    // here.
    for (auto& [key, sum] : sums_)
        if (sum.totals.total().files > 0)
            sums.push_back(std::move(sum));
    sums_.clear();
    last_ = nullptr;
    std::sort(sums.begin(), sums.end(),
              [](const FolderSum& a, const FolderSum& b) { return a.firstPath < b.firstPath; });
    return sums;
}

} // namespace zemlo
