#include "tree/git/LineSearch.h"

#include <algorithm>
#include <limits>

namespace zemlo::git {
namespace {

// The limits on the search, as git's diff has them: past SEARCH_COST_LEAST edits (or the
// square root of the lines, if more) the furthest point reached is taken as the middle;
// past HEURISTIC_COST, a run of SNAKE_LENGTH matching lines far enough along is.
constexpr LineIndex SEARCH_COST_LEAST = 256;
constexpr LineIndex HEURISTIC_COST = 256;
constexpr LineIndex SNAKE_LENGTH = 20;
constexpr LineIndex HEURISTIC_FACTOR = 4;
constexpr LineIndex NEVER_REACHED = std::numeric_limits<LineIndex>::max();

// A rough square root, as git's diff takes it: a power of two.
LineIndex roughSquareRoot(LineIndex n) {
    LineIndex root = 1;
    for (; n > 0; n >>= 2)
        root <<= 1;
    return root;
}

// A box of the edit graph: old lines from oldFrom up to oldTo, new lines likewise, and
// whether its edit must be a shortest one.
struct Box {
    LineIndex oldFrom;
    LineIndex oldTo;
    LineIndex newFrom;
    LineIndex newTo;
    bool needShortest;
};

// Where a box is split, and whether each half must be searched for a shortest edit.
struct Split {
    LineIndex oldAt = 0;
    LineIndex newAt = 0;
    bool shortestBefore = true;
    bool shortestAfter = true;
};

class Search {
public:
    Search(const std::vector<std::uint32_t>& old, const std::vector<std::uint32_t>& now)
        : old_(old), new_(now) {
        const auto oldLines = static_cast<LineIndex>(old.size());
        const auto newLines = static_cast<LineIndex>(now.size());
        const LineIndex diagonals = oldLines + newLines + 3;
        reach_.assign(static_cast<std::size_t>(2 * diagonals + 2), 0);
        forward_ = reach_.data() + newLines + 1;
        backward_ = forward_ + diagonals;
        mostCost_ = std::max(roughSquareRoot(diagonals), SEARCH_COST_LEAST);
    }

    Split split(const Box& box);

private:
    bool same(LineIndex oldLine, LineIndex newLine) const {
        return old_[static_cast<std::size_t>(oldLine)] == new_[static_cast<std::size_t>(newLine)];
    }
    bool goodSnakeForward(const Box& box, LineIndex cost, Split& found) const;
    bool goodSnakeBackward(const Box& box, LineIndex cost, Split& found) const;
    Split furthest(const Box& box) const;

    const std::vector<std::uint32_t>& old_;
    const std::vector<std::uint32_t>& new_;
    std::vector<LineIndex> reach_;
    LineIndex* forward_ = nullptr;  // per diagonal, the furthest old line reached from the start
    LineIndex* backward_ = nullptr; // likewise from the end
    LineIndex mostCost_ = 0;
    // The diagonals of the search in each direction, and their mids.
    LineIndex forwardMin_ = 0, forwardMax_ = 0, backwardMin_ = 0, backwardMax_ = 0;
    LineIndex forwardMid_ = 0, backwardMid_ = 0;
};

Split Search::split(const Box& box) {
    const LineIndex lowest = box.oldFrom - box.newTo;
    const LineIndex highest = box.oldTo - box.newFrom;
    forwardMid_ = box.oldFrom - box.newFrom;
    backwardMid_ = box.oldTo - box.newTo;
    const bool odd = ((forwardMid_ - backwardMid_) & 1) != 0;
    forwardMin_ = forwardMax_ = forwardMid_;
    backwardMin_ = backwardMax_ = backwardMid_;
    forward_[forwardMid_] = box.oldFrom;
    backward_[backwardMid_] = box.oldTo;
    Split found;
    for (LineIndex cost = 1;; ++cost) {
        bool gotSnake = false;
        // One diagonal more on each side, or one fewer where the box ends, so that the
        // diagonals searched keep their parity.
        if (forwardMin_ > lowest)
            forward_[--forwardMin_ - 1] = -1;
        else
            ++forwardMin_;
        if (forwardMax_ < highest)
            forward_[++forwardMax_ + 1] = -1;
        else
            --forwardMax_;
        for (LineIndex d = forwardMax_; d >= forwardMin_; d -= 2) {
            LineIndex oldLine =
                forward_[d - 1] >= forward_[d + 1] ? forward_[d - 1] + 1 : forward_[d + 1];
            const LineIndex start = oldLine;
            LineIndex newLine = oldLine - d;
            for (; oldLine < box.oldTo && newLine < box.newTo && same(oldLine, newLine);
                 ++oldLine, ++newLine) {
            }
            gotSnake = gotSnake || oldLine - start > SNAKE_LENGTH;
            forward_[d] = oldLine;
            if (odd && backwardMin_ <= d && d <= backwardMax_ && backward_[d] <= oldLine)
                return {oldLine, newLine, true, true};
        }
        if (backwardMin_ > lowest)
            backward_[--backwardMin_ - 1] = NEVER_REACHED;
        else
            ++backwardMin_;
        if (backwardMax_ < highest)
            backward_[++backwardMax_ + 1] = NEVER_REACHED;
        else
            --backwardMax_;
        for (LineIndex d = backwardMax_; d >= backwardMin_; d -= 2) {
            LineIndex oldLine =
                backward_[d - 1] < backward_[d + 1] ? backward_[d - 1] : backward_[d + 1] - 1;
            const LineIndex start = oldLine;
            LineIndex newLine = oldLine - d;
            for (; oldLine > box.oldFrom && newLine > box.newFrom && same(oldLine - 1, newLine - 1);
                 --oldLine, --newLine) {
            }
            gotSnake = gotSnake || start - oldLine > SNAKE_LENGTH;
            backward_[d] = oldLine;
            if (!odd && forwardMin_ <= d && d <= forwardMax_ && oldLine <= forward_[d])
                return {oldLine, newLine, true, true};
        }
        if (box.needShortest)
            continue;
        if (gotSnake && cost > HEURISTIC_COST &&
            (goodSnakeForward(box, cost, found) || goodSnakeBackward(box, cost, found)))
            return found;
        if (cost >= mostCost_)
            return furthest(box);
    }
}

// A diagonal reached far from the start, less its distance from the middle one, whose last
// SNAKE_LENGTH lines match.
bool Search::goodSnakeForward(const Box& box, LineIndex cost, Split& found) const {
    LineIndex best = 0;
    for (LineIndex d = forwardMax_; d >= forwardMin_; d -= 2) {
        const LineIndex offMid = d > forwardMid_ ? d - forwardMid_ : forwardMid_ - d;
        const LineIndex oldLine = forward_[d];
        const LineIndex newLine = oldLine - d;
        const LineIndex value = (oldLine - box.oldFrom) + (newLine - box.newFrom) - offMid;
        if (value > HEURISTIC_FACTOR * cost && value > best &&
            box.oldFrom + SNAKE_LENGTH <= oldLine && oldLine < box.oldTo &&
            box.newFrom + SNAKE_LENGTH <= newLine && newLine < box.newTo) {
            for (LineIndex k = 1; same(oldLine - k, newLine - k); ++k) {
                if (k == SNAKE_LENGTH) {
                    best = value;
                    found = {oldLine, newLine, true, false};
                    break;
                }
            }
        }
    }
    return best > 0;
}

// As above, from the end.
bool Search::goodSnakeBackward(const Box& box, LineIndex cost, Split& found) const {
    LineIndex best = 0;
    for (LineIndex d = backwardMax_; d >= backwardMin_; d -= 2) {
        const LineIndex offMid = d > backwardMid_ ? d - backwardMid_ : backwardMid_ - d;
        const LineIndex oldLine = backward_[d];
        const LineIndex newLine = oldLine - d;
        const LineIndex value = (box.oldTo - oldLine) + (box.newTo - newLine) - offMid;
        if (value > HEURISTIC_FACTOR * cost && value > best && box.oldFrom < oldLine &&
            oldLine <= box.oldTo - SNAKE_LENGTH && box.newFrom < newLine &&
            newLine <= box.newTo - SNAKE_LENGTH) {
            for (LineIndex k = 0; same(oldLine + k, newLine + k); ++k) {
                if (k == SNAKE_LENGTH - 1) {
                    best = value;
                    found = {oldLine, newLine, false, true};
                    break;
                }
            }
        }
    }
    return best > 0;
}

// The point furthest along of either direction, where the search has cost too much.
Split Search::furthest(const Box& box) const {
    LineIndex forwardBest = -1;
    LineIndex forwardOld = -1;
    for (LineIndex d = forwardMax_; d >= forwardMin_; d -= 2) {
        LineIndex oldLine = std::min(forward_[d], box.oldTo);
        LineIndex newLine = oldLine - d;
        if (box.newTo < newLine) {
            oldLine = box.newTo + d;
            newLine = box.newTo;
        }
        if (forwardBest < oldLine + newLine) {
            forwardBest = oldLine + newLine;
            forwardOld = oldLine;
        }
    }
    LineIndex backwardBest = NEVER_REACHED;
    LineIndex backwardOld = NEVER_REACHED;
    for (LineIndex d = backwardMax_; d >= backwardMin_; d -= 2) {
        LineIndex oldLine = std::max(box.oldFrom, backward_[d]);
        LineIndex newLine = oldLine - d;
        if (newLine < box.newFrom) {
            oldLine = box.newFrom + d;
            newLine = box.newFrom;
        }
        if (oldLine + newLine < backwardBest) {
            backwardBest = oldLine + newLine;
            backwardOld = oldLine;
        }
    }
    if ((box.oldTo + box.newTo) - backwardBest < forwardBest - (box.oldFrom + box.newFrom))
        return {forwardOld, forwardBest - forwardOld, true, false};
    return {backwardOld, backwardBest - backwardOld, false, true};
}

} // namespace

void searchChanges(DiffSide& old, DiffSide& now) {
    Search search(old.searchedKinds, now.searchedKinds);
    const auto same = [&](LineIndex oldLine, LineIndex newLine) {
        return old.searchedKinds[static_cast<std::size_t>(oldLine)] ==
               now.searchedKinds[static_cast<std::size_t>(newLine)];
    };
    // The boxes left, in no order: each marks lines of its own.
    std::vector<Box> boxes{{0, static_cast<LineIndex>(old.searched.size()), 0,
                            static_cast<LineIndex>(now.searched.size()), false}};
    while (!boxes.empty()) {
        Box box = boxes.back();
        boxes.pop_back();
        for (; box.oldFrom < box.oldTo && box.newFrom < box.newTo && same(box.oldFrom, box.newFrom);
             ++box.oldFrom, ++box.newFrom) {
        }
        for (; box.oldFrom < box.oldTo && box.newFrom < box.newTo &&
               same(box.oldTo - 1, box.newTo - 1);
             --box.oldTo, --box.newTo) {
        }
        if (box.oldFrom == box.oldTo || box.newFrom == box.newTo) {
            for (LineIndex n = box.oldFrom; n < box.oldTo; ++n)
                old.setChanged(old.searched[static_cast<std::size_t>(n)], true);
            for (LineIndex n = box.newFrom; n < box.newTo; ++n)
                now.setChanged(now.searched[static_cast<std::size_t>(n)], true);
            continue;
        }
        const Split split = search.split(box);
        boxes.push_back({box.oldFrom, split.oldAt, box.newFrom, split.newAt, split.shortestBefore});
        boxes.push_back({split.oldAt, box.oldTo, split.newAt, box.newTo, split.shortestAfter});
    }
}

} // namespace zemlo::git
