#pragma once

#include "tree/git/ObjectIdTable.h"
#include "tree/git/PackFiles.h"
#include "tree/git/TreeEntries.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zemlo::git {

class PackReader;

// Reads the trees of a history's commits from the packs on a thread of its own, in the
// order in which a walk of them first meets each tree: each commit's tree, then depth
// first the trees it holds, in the order of its entries, every id once. The walk takes each
// as it comes to it, so that its own thread, which the whole history waits for, is spared
// inflating and parsing them. What is read and not yet taken is bounded: the thread waits
// for the walk rather than hold a history's trees in memory. The walk gives back the trees
// it is done with, whose room the thread reads the next ones into: memory is made and
// freed by the thread that uses it, as the allocator is quickest at.
class TreeReadAhead {
public:
    // The trees read and not yet taken hold about so many entries, at most twice as many.
    static constexpr std::size_t ENTRIES_HELD = 16384;
    // The trees given back that are kept for their room: about as many as are read and not
    // yet given back.
    static constexpr std::size_t SPARES = 256;
    // The trees read that are handed over at once, unless the walk waits for them.
    static constexpr std::size_t BATCH = 16;

    // For the commits whose trees those are, in the order the walk takes them.
    TreeReadAhead(const PackFiles& packs, std::vector<git_oid> commitTrees,
                  std::size_t entriesHeld = ENTRIES_HELD);
    ~TreeReadAhead();
    TreeReadAhead(const TreeReadAhead&) = delete;
    TreeReadAhead& operator=(const TreeReadAhead&) = delete;

    // The tree of that id, which the commit numbered commit (its place in the list) holds;
    // waits for it when it is still to be read. Empty when it is not read ahead: a tree
    // taken before (a walk meets a tree again under another path), one that only the
    // library reads (a loose object, a damaged entry), one below a tree the packs lack, or
    // one that the commit does not hold. The walk then reads it itself.
    std::optional<TreeEntries> take(const git_oid& id, std::size_t commit);
    // A tree taken here that the walk is done with.
    void giveBack(TreeEntries&& tree);
    // The walk takes no more: the thread frees what it made, while the walk goes on to
    // other work, and ends.
    void walkDone();

private:
    struct Read {
        git_oid id;
        std::size_t commit;
        std::optional<TreeEntries> tree; // empty when the packs do not read it as a tree
    };

    void run();
    void readCommit(PackReader& reader, std::size_t commit, ObjectIdTable& seen);
    // Hands over the batch, with the number of the commits read whole; false when the walk
    // is done with the trees.
    bool handOver(std::size_t commitsRead);
    TreeEntries spare();

    const PackFiles& packs_;
    std::vector<git_oid> commitTrees_;
    std::size_t entriesHeld_;

    std::mutex mutex_;
    std::condition_variable roomMade_;   // for the thread, when it waits for the walk
    std::condition_variable treesRead_;  // for the walk, when it waits for the thread
    std::vector<Read> ready_;            // under mutex_, in the order read
    std::vector<TreeEntries> spent_;     // under mutex_: given back
    std::size_t readyEntries_ = 0;       // under mutex_
    std::size_t commitsRead_ = 0;        // under mutex_: all of their trees are in ready_
    bool finished_ = false;              // under mutex_: the thread reads no more
    bool stopping_ = false;              // under mutex_: the walk takes no more
    bool threadWaits_ = false;           // under mutex_
    std::atomic<bool> walkWaits_{false}; // set under mutex_, read by the thread without it

    std::vector<Read> taking_; // the walk's own: the trees taken from ready_ at once
    std::size_t takingAt_ = 0;
    std::vector<TreeEntries> givenBack_; // the walk's own, for spent_
    ObjectIdTable taken_;                // the walk's own: every id it has had from the thread
    std::vector<TreeEntries> spares_;    // the thread's own
    std::vector<Read> batch_;            // the thread's own: read, not yet handed over
    std::size_t batchEntries_ = 0;
    std::vector<git_oid> pending_; // the thread's own: the trees of a commit to read
    std::vector<git_oid> below_;   // the thread's own: the trees of a tree
    std::thread thread_;
};

} // namespace zemlo::git
