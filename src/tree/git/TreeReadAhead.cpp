#include "tree/git/TreeReadAhead.h"

#include "tree/git/PackReader.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

namespace zemlo::git {

TreeReadAhead::TreeReadAhead(const PackFiles& packs, std::vector<git_oid> commitTrees,
                             std::size_t entriesHeld)
    : packs_(packs), commitTrees_(std::move(commitTrees)), entriesHeld_(entriesHeld) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        finished_ = true; // no thread: the walk reads every tree itself
    }
}

TreeReadAhead::~TreeReadAhead() {
    walkDone();
    if (thread_.joinable())
        thread_.join();
}

void TreeReadAhead::walkDone() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        spent_.insert(spent_.end(), std::make_move_iterator(givenBack_.begin()),
                      std::make_move_iterator(givenBack_.end()));
    }
    givenBack_.clear();
    roomMade_.notify_one();
}

namespace {

// What the thread that reads ahead comes to hold: the trees its reader keeps for the
// deltas of the next, and those waiting for the walk.
constexpr std::size_t HELD_BY_THE_THREAD = 8 * 1024 * 1024;
// Less than the C library maps alone, so that it comes from the thread's own heap.
constexpr std::size_t HEAP_STEP = 96 * 1024;

// The C library grows the heap of a thread a little at a time as it allocates, each time
// with a call to the system that stops every thread of the process for a moment, and gives
// back the pages at its top as soon as they are freed, to fault them in again when they are
// used next. Asked for all the room the thread will hold at once, it grows the heap in a
// few steps; the last step, kept to the end, holds the rest below it, which is then reused
// without a call. The pages stay untouched until used, so they cost no memory before.
std::unique_ptr<char[]> growHeapAtOnce() {
    std::vector<std::unique_ptr<char[]>> room(HELD_BY_THE_THREAD / HEAP_STEP);
    for (std::unique_ptr<char[]>& step : room)
        step = std::make_unique_for_overwrite<char[]>(HEAP_STEP);
    return std::move(room.back());
}

} // namespace

void TreeReadAhead::run() {
    try {
        const std::unique_ptr<char[]> top = growHeapAtOnce();
        PackReader reader(packs_, PackReader::MANY);
        ObjectIdTable seen;
        for (std::size_t commit = 0; commit < commitTrees_.size(); ++commit) {
            readCommit(reader, commit, seen);
            if (!handOver(commit + 1))
                break;
        }
    } catch (...) {
        // Deliberately dropped: out of memory here stops the reading ahead, and the walk,
        // which reads what it is not handed, meets the failure itself if it is still short.
    }
    // What this thread made is freed here, where the allocator frees it quickest, the
    // trees given back last once the walk is done with all of them.
    spares_ = {};
    batch_ = {};
    pending_ = {};
    below_ = {};
    std::vector<TreeEntries> spent;
    {
        std::unique_lock lock(mutex_);
        finished_ = true;
        treesRead_.notify_one();
        roomMade_.wait(lock, [&] { return stopping_; });
        spent.swap(spent_);
    }
}

void TreeReadAhead::readCommit(PackReader& reader, std::size_t commit, ObjectIdTable& seen) {
    // The trees still to read, last first; a tree's own trees go on top of it in reverse,
    // so that the first of them is read next, as the walk meets them.
    pending_.assign(1, commitTrees_[commit]);
    while (!pending_.empty()) {
        const git_oid id = pending_.back();
        pending_.pop_back();
        if (!seen.insert(id))
            continue;
        Read read{id, commit, std::nullopt};
        if (const std::optional<std::string_view> bytes = reader.tree(id)) {
            read.tree = spare();
            if (!read.tree->assign(*bytes))
                read.tree.reset();
        }
        if (read.tree) {
            below_.clear();
            for (const TreeEntry& entry : read.tree->entries()) {
                if (entry.mode == GIT_FILEMODE_TREE)
                    below_.push_back(entry.id);
            }
            pending_.insert(pending_.end(), below_.rbegin(), below_.rend());
            batchEntries_ += read.tree->entries().size();
        }
        batch_.push_back(std::move(read));
        if ((batch_.size() == BATCH || walkWaits_.load(std::memory_order_relaxed)) &&
            !handOver(commit))
            return;
    }
}

TreeEntries TreeReadAhead::spare() {
    if (spares_.empty()) {
        {
            const std::lock_guard lock(mutex_);
            spares_.swap(spent_);
        }
        if (spares_.size() > SPARES)
            spares_.resize(SPARES); // freed here, where they were made
    }
    if (spares_.empty())
        return {};
    TreeEntries tree = std::move(spares_.back());
    spares_.pop_back();
    return tree;
}

bool TreeReadAhead::handOver(std::size_t commitsRead) {
    std::unique_lock lock(mutex_);
    threadWaits_ = true;
    roomMade_.wait(lock, [&] {
        return stopping_ || ready_.empty() || readyEntries_ + batchEntries_ <= entriesHeld_;
    });
    threadWaits_ = false;
    if (stopping_)
        return false;
    ready_.insert(ready_.end(), std::make_move_iterator(batch_.begin()),
                  std::make_move_iterator(batch_.end()));
    readyEntries_ += batchEntries_;
    commitsRead_ = commitsRead;
    batch_.clear();
    batchEntries_ = 0;
    if (walkWaits_)
        treesRead_.notify_one();
    return true;
}

std::optional<TreeEntries> TreeReadAhead::take(const git_oid& id, std::size_t commit) {
    if (taken_.contains(id))
        return std::nullopt;
    for (;;) {
        // The trees read before the one asked for are those the walk left out: an
        // excluded folder, or one whose totals it has.
        for (; takingAt_ < taking_.size() && taking_[takingAt_].commit <= commit; ++takingAt_) {
            Read& read = taking_[takingAt_];
            taken_.insert(read.id);
            if (std::memcmp(read.id.id, id.id, GIT_OID_RAWSZ) == 0) {
                ++takingAt_;
                return std::move(read.tree);
            }
            if (read.tree)
                giveBack(std::move(*read.tree));
        }
        if (takingAt_ < taking_.size())
            return std::nullopt; // the trees of later commits are read: the commit lacks it
        taking_.clear();
        takingAt_ = 0;
        std::unique_lock lock(mutex_);
        walkWaits_ = true;
        treesRead_.wait(lock,
                        [&] { return !ready_.empty() || commitsRead_ > commit || finished_; });
        walkWaits_ = false;
        if (ready_.empty())
            return std::nullopt;
        taking_.swap(ready_);
        readyEntries_ = 0;
        if (spent_.empty())
            spent_.swap(givenBack_);
        if (threadWaits_)
            roomMade_.notify_one();
    }
}

void TreeReadAhead::giveBack(TreeEntries&& tree) {
    givenBack_.push_back(std::move(tree));
}

} // namespace zemlo::git
