#include "tree/git/HistoryCommits.h"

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
    const ObjectHandle from(named.from);
    const ObjectHandle to(named.to);
    if ((named.flags & GIT_REVSPEC_SINGLE) != 0)
        return git_revwalk_push(walk, git_object_id(from.get())) == 0;
    if (git_revwalk_push(walk, git_object_id(to.get())) != 0)
        return false;
    if ((named.flags & GIT_REVSPEC_MERGE_BASE) == 0)
        return git_revwalk_hide(walk, git_object_id(from.get())) == 0;
    git_oid base;
    if (git_revwalk_push(walk, git_object_id(from.get())) != 0 ||
        git_merge_base(&base, repository, git_object_id(from.get()), git_object_id(to.get())) != 0)
        return false;
    return git_revwalk_hide(walk, &base) == 0;
}

void appendDigits(std::string& text, long long value, int digits) {
    std::string number = std::to_string(value);
    text.append(number.size() < static_cast<std::size_t>(digits)
                    ? static_cast<std::size_t>(digits) - number.size()
                    : 0,
                '0');
    text += number;
}

} // namespace

std::variant<std::vector<git_oid>, std::string> historyCommits(git_repository* repository,
                                                               const std::string& range) {
    git_revwalk* made = nullptr;
    if (git_revwalk_new(&made, repository) != 0)
        return lastGitError();
    const RevwalkHandle walk(made);
    if (git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_REVERSE) != 0 ||
        git_revwalk_simplify_first_parent(walk.get()) != 0 ||
        !pushRange(walk.get(), repository, range))
        return lastGitError();
    std::vector<git_oid> commits;
    git_oid id;
    for (int result; (result = git_revwalk_next(&id, walk.get())) != GIT_ITEROVER;) {
        if (result != 0)
            return lastGitError();
        commits.push_back(id);
    }
    return commits;
}

std::string committerDate(const git_commit* commit) {
    using namespace std::chrono;
    const git_signature* committer = git_commit_committer(commit);
    const int offset = committer->when.offset; // minutes east of UTC
    const sys_seconds local{seconds(committer->when.time + offset * 60LL)};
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
    text += offset < 0 ? '-' : '+';
    appendDigits(text, std::abs(offset) / 60, 2);
    text += ':';
    appendDigits(text, std::abs(offset) % 60, 2);
    return text;
}

} // namespace zemlo::git
