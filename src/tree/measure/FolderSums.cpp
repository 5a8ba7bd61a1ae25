#include "tree/measure/FolderSums.h"

#include "platform/System.h"

#include <algorithm>

namespace zemlo {
namespace {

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

} // namespace

void FolderSums::add(const std::string& path, const std::vector<std::string>& paths,
                     SourceMode mode, const FileCounts& counts) {
    const std::string_view key = keyOf(path, paths);
    auto found = sums_.find(key);
    if (found == sums_.end())
        found = sums_.emplace(std::string(key), FolderSum{path, {}}).first;
    else if (path < found->second.firstPath)
        found->second.firstPath = path;
    found->second.totals.of(mode).add(counts);
}

void FolderSums::merge(FolderSums&& more) {
    for (auto& [key, sum] : more.sums_) {
        const auto [at, made] = sums_.try_emplace(key, std::move(sum));
        if (!made)
            addTo(at->second, sum);
    }
    more.sums_.clear();
}

std::vector<FolderSum> FolderSums::sorted() && {
    std::vector<FolderSum> sums;
    sums.reserve(sums_.size());
    for (auto& [key, sum] : sums_)
        sums.push_back(std::move(sum));
    sums_.clear();
    std::sort(sums.begin(), sums.end(),
              [](const FolderSum& a, const FolderSum& b) { return a.firstPath < b.firstPath; });
    return sums;
}

} // namespace zemlo
