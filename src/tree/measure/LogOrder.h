#pragma once

#include "common/LineCounters.h"
#include "tree/measure/FileMeasure.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zemlo {

// The log entry that zemlo would append for a file, as LogFile takes it.
std::string logEntryFor(const std::string& path, const LineCounters& lines,
                        const FileMeasureSettings& settings);

// Appends the entries of files that share a log (a.c, a.h and a.asm all log to a.log) in the
// order of their paths, whichever thread measures which file first, so that a tree leaves
// the same logs whatever the threads. An entry waits only for those of its own log that come
// before it, and, while more files of its log may still be found, for the finding to end:
// logs are kept apart, and nothing of one waits on another.
//
// Files are expected, on the thread that finds them, before they are handed on; once no more
// files of a log can be found the log is sealed, and its entries go out in order as they come
// in, each in one write, by whichever thread completes the run of those ready. A file that
// could not be read has an empty entry: its log is still created, as zemlo does. Entries held
// when the run ends early are dropped, so that a log only ever holds whole entries.
class LogOrder {
public:
    void expect(const std::string& logName, const std::string& path);
    void deliver(const std::string& logName, const std::string& path, std::string entry);
    // No more files of these logs will be expected; they go out as far as they are ready.
    void seal(const std::vector<std::string>& logNames);
    // The logs not yet sealed.
    std::vector<std::string> unsealed();

private:
    struct Log {
        std::string name;
        // The files expected, by path; an entry once it has come. A path may come twice.
        std::multimap<std::string, std::optional<std::string>> entries;
        bool sealed = false;
        bool writing = false; // a thread is appending its entries
    };
    using Logs = std::map<std::string, Log>;

    void sealLocked(Logs::iterator log, std::unique_lock<std::mutex>& lock);
    void writeReady(Logs::iterator log, std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    Logs logs_; // by a key that is the same for every spelling the system takes as one name
};

} // namespace zemlo
