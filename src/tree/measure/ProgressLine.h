#pragma once

#include "tree/measure/TreeMeasure.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zemlo {

// One line on standard error, kept up to date while a run that has taken more than about
// half a second goes on (files and bytes measured so far), and cleared at the end. Shown
// only when standard error is a terminal: a redirected run writes no progress at all.
class ProgressLine {
public:
    explicit ProgressLine(const TreeProgress& progress);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine();

    // Clears the line; the run writes its own text after that.
    void stop();

private:
    void show();

    const TreeProgress& progress_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::size_t shownLength_ = 0;
    std::thread thread_;
};

} // namespace zemlo
