/*
 * Builds the folder rows of a tree's report and puts rows in order. Each file's totals are added
 * to the row of its PATH and to each folder row on the way down to the depth limit; then, once all
 * sums are final, the lists of folders and files are sorted and cut. Rows refer to each other and
 * to files by index, so the vector of rows may grow but must not be reordered. treeOrder then
 * flattens the tree for the writers, and fileOrder sorts files alone.
 */
#include "tree/report/FolderTree.h"

#include "platform/System.h"
#include "report/Summary.h"
#include "tree/report/PriceRate.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace zemlo {
namespace {

constexpr std::string_view CURRENT_FOLDER = ".";

// The number a sort key compares. Name has none and gives 0 for both rows, which makes comesBefore
// fall through to the names.
std::int64_t figureOf(const RowFigures& row, SortKey key, std::optional<std::int32_t> rateCents) {
    switch (key) {
    case SortKey::Name:
        return 0;
    case SortKey::Files:
        return row.files;
    case SortKey::Checked:
        return row.lines.checkedLines;
    case SortKey::Commented:
        return row.lines.commentedLines;
    case SortKey::Empty:
        return row.lines.emptyLines;
    case SortKey::Program:
        return row.lines.programLines;
    case SortKey::None:
        return linesInNoClass(row.lines);
    case SortKey::Messages:
        return row.messages;
    case SortKey::Price:
        // Sorting by price works without a rate too, by taking the default one.
        return priceDollars(rateCents.value_or(DEFAULT_RATE_CENTS), row.lines.programLines);
    }
    return 0;
}

bool isSeparator(char c) {
    return system::PATH_SEPARATORS.find(c) != std::string_view::npos;
}

// Where the part of a file's path below its PATH begins, and the PATH's row name: the
// longest PATH that the path lies in, or that the path is.
struct FileTop {
    // The defaults serve a file that lies in no named PATH: its whole path is taken as below the
    // "." row.
    std::size_t start = 0;
    std::string_view name = CURRENT_FOLDER;
};

// For "src/a/b.c" with the PATHs "src" and "src/a", the longer one wins: the name is "src/a" and
// start is 6, at "b.c". The name is a view into the path or into paths, so it is good only as long
// as they are.
FileTop topOf(std::string_view path, const std::vector<std::string>& paths) {
    FileTop top;
    std::size_t longest = 0;
    for (const std::string& named : paths) {
        if (named.size() < longest || !path.starts_with(named))
            continue;
        // The PATH is the file itself, so its row is the folder holding it: "src/a.c" gives "src"
        // and start 4, "/a.c" gives "/", and a bare "a.c" gives the "." row.
        if (path.size() == named.size()) {
            const std::size_t separator = path.find_last_of(system::PATH_SEPARATORS);
            if (separator == std::string_view::npos)
                top = {};
            else
                top = {separator + 1,
                       separator == 0 ? path.substr(0, 1) : path.substr(0, separator)};
        } else if (isSeparator(named.back())) {
            // The PATH ends in a separator already, so there is none to step over.
            top = {named.size(), named};
        } else if (isSeparator(path[named.size()])) {
            // The next character must be a separator: the PATH "src" holds "src/a.c" but not
            // "srcx/a.c".
            top = {named.size() + 1, named};
        } else {
            continue;
        }
        // Set only on a match, so a PATH that merely shares its first letters can't shut out a
        // shorter one.
        longest = named.size();
    }
    return top;
}

// Collects the tree: call add for each file or sum, then finish once, as it moves the tree out.
// The settings are held by reference and must outlive the builder.
class TreeBuilder {
public:
    explicit TreeBuilder(const ReportSettings& settings) : settings_(settings) {}

    // The totals of the file at path, or of every file that a folder's sum stands for, to
    // each of its folders' rows; a file is its deepest row's own.
    void add(std::string_view path, const TreeTotals& totals, std::optional<std::size_t> file) {
        const FileTop top = topOf(path, settings_.paths);
        std::size_t row = rowFor(top.name, 0, nullptr);
        tree_.rows[row].totals += totals;
        const std::size_t depthLimit = settings_.byDirDepth.value_or(EVERY_DEPTH);
        std::size_t depth = 0;
        // Walks the separators below the PATH, adding the totals at each level. With the PATH
        // "src" and a limit of 1, "src/a/b/c.c" counts in "src" (depth 0) and "src/a" (depth 1),
        // and the file is listed under "src/a". The last part, the file's name, has no separator
        // after it and so makes no row.
        for (std::size_t separator = path.find('/', top.start);
             separator != std::string_view::npos && depth < depthLimit;
             separator = path.find('/', separator + 1)) {
            ++depth;
            // The old row is read as the parent during the call, before the new one replaces it.
            row = rowFor(path.substr(0, separator), depth, &row);
            tree_.rows[row].totals += totals;
        }
        // A folder's sum comes without an index: it counts in the totals but has no file to list.
        if (file)
            tree_.rows[row].files.push_back(*file);
    }

    FolderTree finish(const TreeReport& report) {
        const auto folderBefore = [&](std::size_t a, std::size_t b) {
            return comesBefore(figuresOf(tree_.rows[a]), figuresOf(tree_.rows[b]), settings_.sort,
                               settings_.rateCents);
        };
        const auto fileBefore = [&](std::size_t a, std::size_t b) {
            return comesBefore(figuresOf(report.files[a]), figuresOf(report.files[b]),
                               settings_.sort, settings_.rateCents);
        };
        // Sorting waits until here because the order may depend on totals that grow with each add.
        // Only lists of indexes are cut; a folder cut off keeps its place in rows, so the other
        // indexes stay right, but nothing leads to it any more.
        orderAndCut(tree_.tops, folderBefore);
        for (FolderRow& row : tree_.rows) {
            orderAndCut(row.folders, folderBefore);
            orderAndCut(row.files, fileBefore);
        }
        return std::move(tree_);
    }

private:
    // The row of a folder, made on first sight, below its parent's.
    std::size_t rowFor(std::string_view path, std::size_t depth, const std::size_t* parent) {
        // The file before most often lies in the same folders: they are looked at first.
        if (depth < lastRows_.size() && tree_.rows[lastRows_[depth]].path == path)
            return lastRows_[depth];
        // The remembered rows from this depth on belong to another branch. After "src/a/x", a file
        // in "src/b" keeps "src" and drops both deeper rows. The push below puts the new row at
        // its own depth, which needs the calls to go down one level at a time from 0.
        lastRows_.resize(depth);
        const std::size_t row = foundOrMade(path, depth, parent);
        lastRows_.push_back(row);
        return row;
    }

    std::size_t foundOrMade(std::string_view path, std::size_t depth, const std::size_t* parent) {
        // The map's std::less<> lets a string_view be looked up without building a string.
        const auto found = index_.find(path);
        if (found != index_.end())
            return found->second;
        // The index is taken before the push, when the size is that of the new row's place.
        // Growing may move the rows, so no reference to a row may be held across this call.
        const std::size_t row = tree_.rows.size();
        tree_.rows.push_back({std::string(path), depth, {}, {}, {}});
        index_.emplace(std::string(path), row);
        if (parent != nullptr)
            tree_.rows[*parent].folders.push_back(row);
        else
            tree_.tops.push_back(row);
        return row;
    }

    template <class Before> void orderAndCut(std::vector<std::size_t>& rows, Before before) {
        // Sort first, then cut, so that the rows kept are the first ones in the chosen order.
        std::stable_sort(rows.begin(), rows.end(), before);
        if (settings_.top && rows.size() > *settings_.top)
            rows.resize(*settings_.top);
    }

    const ReportSettings& settings_;
    FolderTree tree_;
    std::map<std::string, std::size_t, std::less<>> index_;
    std::vector<std::size_t> lastRows_; // the rows of the last file's folders, by depth
};

} // namespace

// Larger figures come first, and equal ones go by name in ascending order: with 10, 30 and 10
// program lines for "a", "b" and "c" the order is b, a, c.
bool comesBefore(const RowFigures& a, const RowFigures& b, SortKey key,
                 std::optional<std::int32_t> rateCents) {
    const std::int64_t first = figureOf(a, key, rateCents);
    const std::int64_t second = figureOf(b, key, rateCents);
    if (first != second)
        return first > second;
    return a.name < b.name;
}

RowFigures figuresOf(const FolderRow& row) {
    const SyntaxTotals total = row.totals.total();
    return {row.path, total.files, total.lines, total.messages};
}

RowFigures figuresOf(const MeasuredFile& file) {
    return {file.path, 1, file.counts.lines, file.counts.messages};
}

std::vector<std::size_t> fileOrder(const TreeReport& report, const ReportSettings& settings) {
    std::vector<std::size_t> order(report.files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // For SortKey::Name the report's own order stands, and only the cut below applies.
    if (settings.sort != SortKey::Name) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return comesBefore(figuresOf(report.files[a]), figuresOf(report.files[b]),
                               settings.sort, settings.rateCents);
        });
    }
    if (settings.top && order.size() > *settings.top)
        order.resize(*settings.top);
    return order;
}

FolderTree folderTree(const TreeReport& report, const ReportSettings& settings) {
    TreeBuilder builder(settings);
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const MeasuredFile& file = report.files[i];
        TreeTotals totals;
        // Only the file's own syntax is filled, the other stays at zero, so that one add serves
        // both.
        totals.of(file.mode).add(file.counts);
        builder.add(file.path, totals, i);
    }
    // The sums come in the order of their first files, so that each row is made where the
    // first of its files would have made it.
    for (const FolderSum& sum : report.folderSums)
        builder.add(sum.firstPath, sum.totals, std::nullopt);
    return builder.finish(report);
}

std::vector<TreeEntry> treeOrder(const FolderTree& tree, const TreeReport& report, bool withFiles) {
    std::vector<TreeEntry> entries;
    // Rows wait on a stack, last first, rather than in recursion: a deep tree needs no
    // deep stack.
    std::vector<std::size_t> pending(tree.tops.rbegin(), tree.tops.rend());
    // Taking from the back gives a folder, then its files, then the folders below it. With tops A
    // and B, and C and D below A, the stack starts as B, A; A is taken and D, C are pushed, so the
    // order is A, C, D, B.
    while (!pending.empty()) {
        const FolderRow& row = tree.rows[pending.back()];
        pending.pop_back();
        // Entries point into the tree and the report, so both must outlive the result and stay
        // unchanged while it is used.
        entries.push_back({&row, nullptr, row.depth});
        if (withFiles) {
            for (const std::size_t file : row.files)
                entries.push_back({nullptr, &report.files[file], row.depth + 1});
        }
        // Pushed in reverse, so that the first folder below is the next one taken.
        pending.insert(pending.end(), row.folders.rbegin(), row.folders.rend());
    }
    return entries;
}

} // namespace zemlo
