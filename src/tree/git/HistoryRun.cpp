#include "tree/git/BlobPipeline.h"
#include "tree/git/HistoryCommits.h"
#include "tree/git/HistoryFromCache.h"
#include "tree/git/HistoryGraph.h"
#include "tree/git/PackedRevision.h"
#include "tree/git/RunParts.h"
#include "tree/git/TreeReadAhead.h"

#include <algorithm>

namespace zemlo::git {
namespace {

using CommitChain = std::vector<std::pair<git_oid, CommitFacts>>;

// The fewest jobs that the trees are read ahead with: the walk, a thread that measures
// blobs, and the one that reads ahead.
constexpr std::size_t READ_AHEAD_JOBS = 3;

// The history of one commit, the one a range of a single revision names, walked in the
// packs; empty where the library walks it: a range of two ends, a shallow clone, a commit
// that is not packed.
std::optional<CommitChain> packedHistory(git_repository* repository, const PackFiles& packs,
                                         const std::string& range,
                                         std::optional<PackedHistory>& early) {
    if (packs.empty() || git_repository_is_shallow(repository) == 1)
        return std::nullopt;
    git_revspec named;
    if (git_revparse(&named, repository, range.empty() ? "HEAD" : range.c_str()) != 0)
        return std::nullopt;
    const ObjectHandle from(named.from);
    const ObjectHandle to(named.to);
    if ((named.flags & GIT_REVSPEC_SINGLE) == 0)
        return std::nullopt;
    git_object* peeled = nullptr;
    if (git_object_peel(&peeled, from.get(), GIT_OBJECT_COMMIT) != 0)
        return std::nullopt;
    const ObjectHandle commit(peeled);
    if (early && git_oid_equal(&early->tip, git_object_id(commit.get())) == 1)
        return std::move(early->chain); // read while the library started, now confirmed
    PackReader reader(packs);
    return firstParentChain(reader, *git_object_id(commit.get()));
}

// Reads the trees of a commit chain ahead of the walk, which takes a thread from the blobs':
// worth it where there are a few of them and the trees are all to read, no cache knowing
// the totals of any.
void startReadingAhead(std::optional<TreeReadAhead>& ahead, const PackFiles& packs,
                       const CommitChain& chain, const BlobCounts& counts, std::size_t jobs) {
    if (!counts.allTrees().empty() || jobs < READ_AHEAD_JOBS)
        return;
    std::vector<git_oid> trees;
    trees.reserve(chain.size());
    for (const auto& [id, facts] : chain)
        trees.push_back(facts.tree);
    ahead.emplace(packs, std::move(trees));
}

// The roots of the paths in the repository the early history was read from, and the rows
// of its commits where the cache knows all of their totals; made before the library has
// started, for it to confirm.
struct EarlyAnswer {
    std::vector<SelectionRoot> roots;
    std::optional<std::vector<CommitTotals>> rows;
};

std::optional<EarlyAnswer> answerEarly(const PackedHistory& early,
                                       const TreeMeasureSettings& measuring, const GitSettings& git,
                                       const BlobCounts& counts) {
    auto roots = selectionRoots(measuring.paths, early.repository);
    auto* found = std::get_if<std::vector<SelectionRoot>>(&roots);
    if (found == nullptr)
        return std::nullopt;
    EarlyAnswer answer{std::move(*found), std::nullopt};
    const std::optional<std::vector<TreeTotals>> totals =
        historyFromCache(early.chain, answer.roots, git.selectionKey, counts);
    if (!totals)
        return answer;
    std::vector<CommitTotals>& rows = answer.rows.emplace();
    rows.reserve(early.chain.size());
    for (std::size_t n = 0; n < early.chain.size(); ++n)
        rows.push_back({idText(early.chain[n].first), early.chain[n].second.date, (*totals)[n]});
    return answer;
}

bool sameRoots(const std::vector<SelectionRoot>& one, const std::vector<SelectionRoot>& other) {
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](const SelectionRoot& a, const SelectionRoot& b) {
                          return a.treePath == b.treePath && a.shown == b.shown;
                      });
}

std::variant<std::vector<git_oid>, std::string> idsOf(const CommitChain& chain) {
    std::vector<git_oid> ids;
    ids.reserve(chain.size());
    for (const auto& [id, facts] : chain)
        ids.push_back(id);
    return ids;
}

} // namespace

std::variant<GitOutcome<HistoryReport>, GitFailure>
measureHistory(const TreeMeasureSettings& measuring, const GitSettings& git) {
    // The cache needs no library, nor mostly do HEAD's commits: they are read while the
    // library starts, each on a thread of its own, and the library then confirms the
    // commits.
    GitLibrary library(GitLibrary::Start::Beside);
    GitOutcome<HistoryReport> outcome;
    BlobCounts counts;
    std::optional<PackedHistory> early;
    WorkBeside commitsRead([&] { early = readPackedHistory(git.range); });
    const bool cacheRead = loadCache(git, counts, outcome.notes);
    commitsRead.wait();
    // So are its trees, from then on, ahead of the walk, from packs that outlive the reading.
    std::optional<PackFiles> ownPacks;
    std::optional<TreeReadAhead> ahead;
    std::optional<EarlyAnswer> answer;
    if (early) {
        startReadingAhead(ahead, early->packs, early->chain, counts, measuring.jobs);
        answer = answerEarly(*early, measuring, git, counts);
    }
    library.ready();
    auto repository = repositoryHere();
    if (auto* failure = std::get_if<GitFailure>(&repository))
        return *failure;
    const Repository& opened = std::get<Repository>(repository);
    git_repository* handle = opened.handle.get();
    if (early && !sameRepository(early->repository, opened)) {
        ahead.reset();
        early.reset();
    }
    const PackFiles& packs =
        early ? early->packs : ownPacks.emplace(PackFiles::open(opened.gitFolder));
    const std::optional<git_oid> earlyTip = early ? std::optional(early->tip) : std::nullopt;
    const std::optional<CommitChain> chain = packedHistory(handle, packs, git.range, early);
    const bool earlyChain =
        earlyTip && chain && !chain->empty() && git_oid_equal(&chain->back().first, &*earlyTip);
    if (ahead && !earlyChain)
        ahead.reset(); // the trees of another history
    if (!ahead && chain)
        startReadingAhead(ahead, packs, *chain, counts, measuring.jobs);
    auto commits = chain ? idsOf(*chain) : historyCommits(handle, git.range);
    if (auto* reason = std::get_if<std::string>(&commits))
        return GitFailure{git.range.empty() ? "HEAD" : git.range,
                          "not a history of " + opened.gitFolder + ": " + *reason +
                              shallowNote(opened)};
    auto roots = selectionRoots(measuring.paths, opened);
    if (auto* reason = std::get_if<std::string>(&roots))
        return GitFailure{git.range, *reason};
    const auto& selected = std::get<std::vector<SelectionRoot>>(roots);
    if (earlyChain && answer && answer->rows && sameRoots(answer->roots, selected)) {
        // The cache answered all of this history, which the library has now confirmed.
        outcome.report.commits = std::move(*answer->rows);
        return outcome;
    }
    const TreeSelection selection = selectionOf(measuring);
    const auto& ids = std::get<std::vector<git_oid>>(commits);

    // The trees of every commit, read in order, while the blobs that no count is known of
    // are measured on the threads as the trees name them; then each commit's totals.
    HistoryGraph graph(handle, packs, selection, git.selectionKey, counts,
                       git.cacheFile.empty() ? HistoryGraph::TreeTotalsKept::No
                                             : HistoryGraph::TreeTotalsKept::ForACache,
                       outcome.notes);
    if (ahead)
        graph.takeTreesFrom(&*ahead);
    BlobPipeline pipeline(opened.gitFolder, packs, ahead ? measuring.jobs - 1 : measuring.jobs);
    std::size_t handedOver = 0;
    outcome.report.commits.reserve(ids.size());
    for (std::size_t n = 0; n < ids.size(); ++n) {
        const git_oid& id = ids[n];
        CommitTotals row{idText(id), {}, {}};
        if (graph.addCommit(id, chain ? &(*chain)[n].second : nullptr, selected, row.date))
            outcome.report.commits.push_back(std::move(row));
        for (; handedOver < graph.blobs().size(); ++handedOver) {
            if (counts.find(graph.blobs()[handedOver]) == nullptr)
                pipeline.add(graph.blobs()[handedOver], graph.firstPathOf(handedOver));
        }
    }
    graph.takeTreesFrom(nullptr);
    if (ahead)
        ahead->walkDone();
    const std::vector<BlobFailure> failures = pipeline.finish(counts);
    for (std::size_t n = 0; n < graph.blobs().size() && !failures.empty(); ++n) {
        for (const BlobFailure& failure : failures) {
            if (failure.key == graph.blobs()[n])
                outcome.notes.problems.push_back(
                    {std::string(graph.firstPathOf(n)),
                     "blob " + idText(failure.key.id) + " cannot be read: " + failure.reason});
        }
    }
    std::vector<TreeTotals> totals = graph.commitTotals(counts);
    for (std::size_t n = 0; n < totals.size(); ++n)
        outcome.report.commits[n].totals = totals[n];
    outcome.notes.blobsMeasured = counts.measured();
    saveCache(git, counts, cacheRead, outcome.notes);
    return outcome;
}

} // namespace zemlo::git
