#include "tree/measure/TreeMeasure.h"

#include "driver/LogFileName.h"
#include "platform/System.h"
#include "tree/measure/FolderSums.h"
#include "tree/measure/LogOrder.h"
#include "tree/measure/WorkQueue.h"
#include "tree/select/FileList.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <variant>

namespace zemlo {
namespace {

// Files are handed over in batches, so that threads seldom wait on each other. Where the
// walk sets the pace, as it does when it matches every file against ignore files, each
// batch wakes a thread that sleeps, which costs the walk tens of microseconds on a virtual
// machine: a batch is as much work as that is worth. Batches found but not yet taken:
// enough that no thread waits for the walk, and few enough that memory does not grow with
// the tree.
constexpr std::size_t FILES_PER_BATCH = 64;
constexpr std::size_t BATCHES_QUEUED = 16;
// Logs sealed at the end of a run are handed over in batches too, so that the threads
// write their entries between them.
constexpr std::size_t LOGS_PER_BATCH = 64;

// The files found, their counts filled in when measured: a report that lists them keeps the
// batches as they come back, made whole on the walk's thread, so that the rows do not lie
// scattered among the buffers of every measuring thread.
struct Batch {
    std::vector<MeasuredFile> files;
    std::vector<FolderSum*> sums; // each file's folder, when the folders are summed
    std::vector<std::string> logsToSeal;
};

// What one measuring thread gathers; merged once all are done.
struct Gathered {
    std::vector<std::vector<MeasuredFile>> files; // the files measured, batch by batch
    TreeTotals totals;
    std::vector<Problem> problems;
};

class TreeRun final : public WalkVisitor {
public:
    TreeRun(const TreeMeasureSettings& settings, TreeProgress& progress)
        : settings_(settings), progress_(progress), largeFileThreads_(settings.jobs),
          queue_(BATCHES_QUEUED) {}

    // Running out of memory on any thread ends the run with that failure, once every
    // thread has stopped: the workers never outlive the walk, and neither waits on the other.
    TreeOutcome run() {
        startWorkers();
        try {
            findFiles();
            releaseFolder();
            handOver();
            sealTheRest();
        } catch (const std::bad_alloc&) {
            queue_.abandon();
            joinWorkers();
            throw;
        }
        queue_.close();
        joinWorkers();
        if (failure_)
            std::rethrow_exception(failure_);
        return merged();
    }

    // While a walk seals the logs of the folders it leaves, a folder's files are held
    // until it is left, so that their logs are sealed before any entry comes in: each
    // thread then appends its own entries as it goes.
    void file(std::string path, SourceMode mode) override {
        if (!settings_.measuring.appendLog) {
            queueFile({std::move(path), mode, {}});
            return;
        }
        std::string logName = logFileNameFor(path);
        logs_.expect(logName, path);
        if (!sealsFolders_) {
            queueFile({std::move(path), mode, {}});
            return;
        }
        if (const std::string_view folder = folderOf(path); folder != foundFolder_) {
            releaseFolder();
            foundFolder_ = folder;
        }
        foundFolderLogs_.push_back(std::move(logName));
        foundFolderFiles_.push_back({std::move(path), mode, {}});
    }

    void problem(std::string path, std::string reason) override {
        walkersOwn_.problems.push_back({std::move(path), std::move(reason)});
    }

private:
    // A thread that cannot be started, for want of threads or of memory, leaves its share
    // to the others, or to the walk.
    void startWorkers() {
        gathered_.resize(settings_.jobs);
        workers_.reserve(settings_.jobs);
        for (Gathered& own : gathered_) {
            try {
                workers_.emplace_back([this, &own] { measureQueued(own); });
            } catch (const std::exception&) {
                break;
            }
        }
    }

    void joinWorkers() {
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }

    void findFiles() {
        const WalkSettings walking{settings_.suffixes, settings_.hidden, settings_.selection};
        if (settings_.fileList) {
            readFileList(*settings_.fileList, settings_.suffixes, settings_.selection, *this);
            return;
        }
        // Only the last walk can seal the logs of the folders it leaves: an earlier one
        // may name a file that a later one finds again.
        sealsFolders_ = settings_.paths.empty();
        if (settings_.paths.empty())
            walkCurrentFolder(walking, *this);
        for (std::size_t path = 0; path < settings_.paths.size(); ++path) {
            sealsFolders_ = path + 1 == settings_.paths.size();
            walkPath(settings_.paths[path], walking, *this);
        }
    }

    // The walk makes the sum of each file's folder, so that the threads that measure add to
    // it and allocate nothing: blocks of theirs left among the ones freed after each file
    // would give the C library's trim, after each large file, many more pages to hand back
    // one by one, each of them stopping every thread.
    void queueFile(MeasuredFile file) {
        FolderSum* sum =
            settings_.sumsFolders ? &folders_.sumFor(file.path, settings_.paths) : nullptr;
        if (workers_.empty()) {
            if (measureOne(file, sum, walkersOwn_) && keepsFiles()) {
                if (walkersOwn_.files.empty())
                    walkersOwn_.files.emplace_back();
                walkersOwn_.files.back().push_back(std::move(file));
            }
            return;
        }
        if (batch_.files.empty()) {
            batch_.files.reserve(FILES_PER_BATCH);
            if (sum != nullptr)
                batch_.sums.reserve(FILES_PER_BATCH);
        }
        batch_.files.push_back(std::move(file));
        if (sum != nullptr)
            batch_.sums.push_back(sum);
        if (batch_.files.size() == FILES_PER_BATCH)
            handOver();
    }

    // A walk finds the files of a folder one after another, and never comes back to it:
    // once it has gone on to another, the logs of the folder's files are sealed.
    void releaseFolder() {
        logs_.seal(foundFolderLogs_);
        foundFolderLogs_.clear();
        for (MeasuredFile& file : foundFolderFiles_)
            queueFile(std::move(file));
        foundFolderFiles_.clear();
    }

    // The files of a list may come in any order, so their logs are sealed when it ends.
    void sealTheRest() {
        std::vector<std::string> logs = logs_.unsealed();
        if (workers_.empty()) {
            logs_.seal(logs);
            return;
        }
        for (std::size_t first = 0; first < logs.size(); first += LOGS_PER_BATCH) {
            const auto begin = logs.begin() + static_cast<std::ptrdiff_t>(first);
            const auto end = logs.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(logs.size(), first + LOGS_PER_BATCH));
            batch_.logsToSeal.assign(std::make_move_iterator(begin), std::make_move_iterator(end));
            handOver();
        }
    }

    static std::string_view folderOf(std::string_view path) {
        const std::size_t separator = path.find_last_of(system::PATH_SEPARATORS);
        return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
    }

    // A queue abandoned by a worker that ran out of memory ends the walk with its failure.
    void handOver() {
        if (batch_.files.empty() && batch_.logsToSeal.empty())
            return;
        if (!queue_.push(std::move(batch_)))
            std::rethrow_exception(failure());
        batch_ = {};
    }

    void measureQueued(Gathered& own) {
        try {
            while (std::optional<Batch> batch = queue_.pop()) {
                measureBatch(*batch, own);
                logs_.seal(batch->logsToSeal);
            }
        } catch (const std::bad_alloc&) {
            keepFailure(std::current_exception());
            queue_.abandon();
        }
    }

    void keepFailure(std::exception_ptr thrown) {
        std::lock_guard lock(failureMutex_);
        if (!failure_)
            failure_ = std::move(thrown);
    }

    std::exception_ptr failure() {
        std::lock_guard lock(failureMutex_);
        return failure_;
    }

    bool keepsFiles() const { return settings_.listFiles && !settings_.sumsFolders; }

    // The files measured stay in their batch, in the order found, when the report lists them.
    void measureBatch(Batch& batch, Gathered& own) {
        std::vector<MeasuredFile>& files = batch.files;
        std::size_t kept = 0;
        for (std::size_t file = 0; file < files.size(); ++file) {
            FolderSum* sum = batch.sums.empty() ? nullptr : batch.sums[file];
            if (!measureOne(files[file], sum, own))
                continue;
            if (kept != file)
                files[kept] = std::move(files[file]);
            ++kept;
        }
        files.resize(kept);
        if (keepsFiles() && !files.empty())
            own.files.push_back(std::move(files));
    }

    // Fills in the file's counts, and says whether it was measured. A file that cannot be
    // read still has its log created, as zemlo does.
    bool measureOne(MeasuredFile& file, FolderSum* sum, Gathered& own) {
        auto outcome = measureFile(file.path, file.mode, largeFileThreads_);
        const auto* counts = std::get_if<FileCounts>(&outcome);
        if (settings_.measuring.appendLog) {
            logs_.deliver(logFileNameFor(file.path), file.path,
                          counts ? logEntryFor(file.path, counts->lines, settings_.measuring)
                                 : std::string());
        }
        if (!counts) {
            own.problems.push_back(
                {std::move(file.path), reasonFor(std::get<std::error_code>(outcome))});
            return false;
        }
        file.counts = *counts;
        own.totals.of(file.mode).add(*counts);
        progress_.bytes += counts->bytes;
        ++progress_.files;
        if (sum != nullptr)
            FolderSums::addTogether(*sum, file.mode, *counts);
        return true;
    }

    // Each thread's rows are let go as they are moved, so that none is held twice.
    TreeOutcome merged() {
        TreeOutcome outcome;
        gathered_.push_back(std::move(walkersOwn_));
        std::size_t files = 0;
        for (const Gathered& own : gathered_)
            for (const std::vector<MeasuredFile>& batch : own.files)
                files += batch.size();
        outcome.report.files.reserve(files);
        for (Gathered& own : gathered_) {
            outcome.report.totals += own.totals;
            for (std::vector<MeasuredFile>& batch : own.files) {
                std::move(batch.begin(), batch.end(), std::back_inserter(outcome.report.files));
                batch = {};
            }
            own.files = {};
            std::move(own.problems.begin(), own.problems.end(),
                      std::back_inserter(outcome.problems));
        }
        outcome.report.folderSums = std::move(folders_).sorted();
        std::sort(outcome.report.files.begin(), outcome.report.files.end(),
                  [](const MeasuredFile& a, const MeasuredFile& b) { return a.path < b.path; });
        std::stable_sort(outcome.problems.begin(), outcome.problems.end(),
                         [](const Problem& a, const Problem& b) { return a.path < b.path; });
        return outcome;
    }

    const TreeMeasureSettings& settings_;
    TreeProgress& progress_;
    LargeFileThreads largeFileThreads_;
    WorkQueue<Batch> queue_;
    Batch batch_; // files found, not yet handed over
    LogOrder logs_;
    bool sealsFolders_ = false;
    std::string foundFolder_; // where the walk finds files, while it seals folders' logs
    std::vector<std::string> foundFolderLogs_;
    std::vector<MeasuredFile> foundFolderFiles_;
    FolderSums folders_; // made by the walk, added to by every thread
    std::vector<Gathered> gathered_;
    Gathered walkersOwn_; // the walk's problems, and files measured without workers
    std::vector<std::thread> workers_;
    std::mutex failureMutex_;
    std::exception_ptr failure_; // the first a worker met
};

} // namespace

TreeOutcome measureTree(const TreeMeasureSettings& settings, TreeProgress& progress) {
    return TreeRun(settings, progress).run();
}

} // namespace zemlo
