/*
 * Lists the commits of a history, oldest first, and gets the tree, first parent and date of a
 * commit from its stored text. There are two ways to the list: historyCommits lets libgit2 walk a
 * range, while firstParentChain follows parents through the packs with readCommitText and gives up
 * as a whole when one commit cannot be read that way. Both ways of reading a date end in dateText,
 * so a commit reads the same whichever way it was reached.
 */
#include "tree/git/HistoryCommits.h"

#include "tree/git/PackReader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

namespace zemlo::git {
namespace {

constexpr std::string_view HEAD = "HEAD";

// Sets walk to the commits the range names.
bool pushRange(git_revwalk* walk, git_repository* repository, const std::string& range) {
    git_revspec named;
    if (git_revparse(&named, repository, range.empty() ? HEAD.data() : range.c_str()) != 0)
        return false;
    // The handles take both objects before the flags are looked at, so that every return below
    // frees them. For a single revision the library sets only from.
    const ObjectHandle from(named.from);
    const ObjectHandle to(named.to);
    if ((named.flags & GIT_REVSPEC_SINGLE) != 0)
        return git_revwalk_push(walk, git_object_id(from.get())) == 0;
    if (git_revwalk_push(walk, git_object_id(to.get())) != 0)
        return false;
    // For "A..B" the commits reachable from B are walked, less those reachable from A.
    if ((named.flags & GIT_REVSPEC_MERGE_BASE) == 0)
        return git_revwalk_hide(walk, git_object_id(from.get())) == 0;
    // For "A...B" both ends are pushed and their merge base is hidden, which leaves what each side
    // added since they parted.
    git_oid base;
    if (git_revwalk_push(walk, git_object_id(from.get())) != 0 ||
        git_merge_base(&base, repository, git_object_id(from.get()), git_object_id(to.get())) != 0)
        return false;
    return git_revwalk_hide(walk, &base) == 0;
}

void appendDigits(std::string& text, long long value, int digits) {
    std::string number = std::to_string(value);
    // The sizes are compared first because the subtraction is unsigned and would wrap for a number
    // wider than digits. With two digits, 7 becomes "07" and 12 stays as it is.
    text.append(number.size() < static_cast<std::size_t>(digits)
                    ? static_cast<std::size_t>(digits) - number.size()
                    : 0,
                '0');
    text += number;
}

constexpr std::string_view TREE_LINE = "tree ";
constexpr std::string_view PARENT_LINE = "parent ";
// A chain longer than this is walked by the library, which knows a loop from a history.
constexpr std::size_t MOST_CHAIN = 100000000;
constexpr std::string_view COMMITTER_LINE = "committer ";
// The offsets the library keeps; it keeps 0 for any other.
constexpr int MOST_OFFSET_HOURS = 14;
constexpr int MOST_OFFSET_MINUTES = 59;

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<time> <+hhmm>" after the email of a committer line.
bool readWhen(std::string_view when, std::int64_t& time, int& offset) {
    const std::size_t blank = when.find(' ');
    // The blank, a sign and four digits make the 6: in "1714559400 +0200" the blank is at 10 and
    // the size is 16. This also makes zone five characters long, so the indexing below stays in
    // range.
    if (blank == std::string_view::npos || when.size() != blank + 6)
        return false;
    const std::string_view seconds = when.substr(0, blank);
    const std::string_view zone = when.substr(blank + 1);
    const auto [end, error] =
        std::from_chars(seconds.data(), seconds.data() + seconds.size(), time);
    // from_chars would accept a minus sign, which allDigits refuses; the error code catches a
    // number too large for 64 bits.
    if (!allDigits(seconds) || error != std::errc() || end != seconds.data() + seconds.size() ||
        (zone[0] != '+' && zone[0] != '-') || !allDigits(zone.substr(1)))
        return false;
    const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
    const int minutes = (zone[3] - '0') * 10 + (zone[4] - '0');
    if (hours > MOST_OFFSET_HOURS || minutes > MOST_OFFSET_MINUTES)
        return false;
    // The sign applies to hours and minutes together: "-0530" gives -330.
    offset = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

} // namespace

std::optional<CommitFacts> readCommitText(std::string_view text) {
    CommitFacts facts{};
    bool treeRead = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos || end == 0)
            return std::nullopt; // the header ends before a committer
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!treeRead) {
            // substr throws when it starts past the end, so the start is held to the line's
            // length; a line shorter than "tree " then fails the test below.
            const std::string hex(line.substr(std::min(TREE_LINE.size(), line.size())));
            if (!line.starts_with(TREE_LINE) || hex.size() != GIT_OID_HEXSZ ||
                git_oid_fromstr(&facts.tree, hex.c_str()) != 0)
                return std::nullopt;
            treeRead = true;
            continue;
        }
        // Only the first parent is kept. The further parent lines of a merge reach the committer
        // test below and are passed over, as the author line is.
        if (line.starts_with(PARENT_LINE) && !facts.firstParent) {
            const std::string hex(line.substr(PARENT_LINE.size()));
            git_oid parent;
            if (hex.size() != GIT_OID_HEXSZ || git_oid_fromstr(&parent, hex.c_str()) != 0)
                return std::nullopt;
            facts.firstParent = parent;
            continue;
        }
        if (!line.starts_with(COMMITTER_LINE))
            continue;
        // The last '>' is taken, so one inside the name does not end the email early. The size
        // test comes before line[email + 1] is read and lets substr start at the line's end at
        // most.
        const std::size_t email = line.rfind('>');
        std::int64_t time = 0;
        int offset = 0;
        if (email == std::string_view::npos || email + 2 > line.size() || line[email + 1] != ' ' ||
            !readWhen(line.substr(email + 2), time, offset))
            return std::nullopt;
        facts.date = dateText(time, offset);
        return facts;
    }
    return std::nullopt;
}

std::optional<std::vector<std::pair<git_oid, CommitFacts>>> firstParentChain(PackReader& packs,
                                                                             const git_oid& tip) {
    std::vector<std::pair<git_oid, CommitFacts>> chain;
    std::optional<git_oid> next = tip;
    while (next) {
        const std::optional<std::string_view> text = packs.commit(*next);
        std::optional<CommitFacts> facts = text ? readCommitText(*text) : std::nullopt;
        // A chain with a gap is of no use, so one commit that is missing or not understood drops
        // everything gathered so far.
        if (!facts || chain.size() == MOST_CHAIN)
            return std::nullopt;
        chain.emplace_back(*next, std::move(*facts));
        // The parent is read from the chain because facts has just been moved from.
        next = chain.back().second.firstParent;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::variant<std::vector<git_oid>, std::string> historyCommits(git_repository* repository,
                                                               const std::string& range) {
    git_revwalk* made = nullptr;
    if (git_revwalk_new(&made, repository) != 0)
        return lastGitError();
    const RevwalkHandle walk(made);
    // Topological order in reverse puts parents before their children, which gives oldest first
    // even where commit dates are out of order.
    if (git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_REVERSE) != 0 ||
        git_revwalk_simplify_first_parent(walk.get()) != 0 ||
        !pushRange(walk.get(), repository, range))
        return lastGitError();
    std::vector<git_oid> commits;
    git_oid id;
    // GIT_ITEROVER is the ordinary end of the walk; any other nonzero result is an error, and the
    // commits gathered are dropped.
    for (int result; (result = git_revwalk_next(&id, walk.get())) != GIT_ITEROVER;) {
        if (result != 0)
            return lastGitError();
        commits.push_back(id);
    }
    return commits;
}

std::string committerDate(const git_commit* commit) {
    const git_signature* committer = git_commit_committer(commit);
    return dateText(committer->when.time, committer->when.offset);
}

std::string dateText(std::int64_t since1970, int offset) {
    using namespace std::chrono;
    // The offset is added first, so that the calendar fields come out in local time: 1714559400
    // with an offset of 120 is 10:30 in UTC and is written as 2024-05-01T12:30:00+02:00.
    const sys_seconds local{seconds(since1970 + offset * 60LL)};
    // floor rounds to the earlier day, also before 1970: -1 falls on 1969-12-31 at 23:59:59, where
    // truncation would give a negative time of day.
    const sys_days day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    std::string text;
    appendDigits(text, static_cast<int>(date.year()), 4);
    text += '-';
    appendDigits(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    appendDigits(text, static_cast<unsigned>(date.day()), 2);
    text += 'T';
    appendDigits(text, time.hours().count(), 2);
    text += ':';
    appendDigits(text, time.minutes().count(), 2);
    text += ':';
    appendDigits(text, time.seconds().count(), 2);
    // The sign is written apart from the digits, since -30 has zero whole hours and would lose it:
    // it becomes "-00:30".
    text += offset < 0 ? '-' : '+';
    appendDigits(text, std::abs(offset) / 60, 2);
    text += ':';
    appendDigits(text, std::abs(offset) % 60, 2);
    return text;
}

} // namespace zemlo::git
