#pragma once

#include "common/LineCounters.h"
#include "common/SourceMode.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <variant>

namespace zemlo {

// What one file gave.
struct FileCounts {
    LineCounters lines;
    std::int64_t messages = 0; // the lines zemlo would write to standard error for it
    std::uint64_t bytes = 0;   // the size of a regular file, 0 for anything else
};

// What a tree's run does with each file besides counting it.
struct FileMeasureSettings {
    bool appendLog = false; // the log entry that zemlo would append for the file
    bool priceInLog = false;
    std::int32_t rateCents = 0;
};

// Hands the threads for reading large files to one file at a time, so that a run that
// measures many files at once stays within its threads and its memory.
class LargeFileThreads {
public:
    explicit LargeFileThreads(std::size_t threads) : threads_(threads) {}

    // The threads for a file of that size: all of them for a large file while no other
    // file has them, else 1 (line by line). Call giveBack with the answer when done.
    std::size_t take(std::uint64_t size);
    void giveBack(std::size_t threads);

private:
    std::size_t threads_;
    std::atomic<bool> taken_{false};
};

// Measures the file at path in mode as `zemlo -c` or `zemlo -a` would, traces discarded.
// Only a regular file is measured: the error when it cannot be opened or is none.
std::variant<FileCounts, std::error_code> measureFile(const std::string& path, SourceMode mode,
                                                      LargeFileThreads& largeFileThreads);

} // namespace zemlo
