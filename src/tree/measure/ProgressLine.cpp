#include "tree/measure/ProgressLine.h"

#include "platform/System.h"

#include <chrono>
#include <exception>
#include <new>
#include <string>
#include <system_error>

namespace zemlo {
namespace {

using namespace std::chrono_literals;

constexpr auto QUIET_TIME = 500ms;
constexpr auto UPDATE_INTERVAL = 200ms;
constexpr std::uint64_t MEBIBYTE = 1024 * 1024;

} // namespace

ProgressLine::ProgressLine(const TreeProgress& progress) : progress_(progress) {
    if (!system::isTerminal(system::STANDARD_ERROR))
        return;
    try {
        thread_ = std::thread([this] {
            try {
                show();
            } catch (const std::bad_alloc&) {
                // Deliberately silent: a hint is not worth ending the run for. The run
                // itself says so if it runs out of memory too.
            }
        });
    } catch (const std::exception&) {
        // Deliberately silent: without a thread, or memory for one, the run goes on without
        // a progress line.
    }
}

ProgressLine::~ProgressLine() {
    stop();
}

void ProgressLine::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// The line is overwritten in place after a carriage return, and padded with spaces where
// the last one was longer, which every terminal understands.
void ProgressLine::show() {
    std::unique_lock lock(mutex_);
    if (stopped_.wait_for(lock, QUIET_TIME, [&] { return stopping_; }))
        return;
    do {
        std::string line(1, '\r');
        line += std::to_string(progress_.files.load());
        line += " files, ";
        line += std::to_string(progress_.bytes.load() / MEBIBYTE);
        line += " MiB measured";
        const std::size_t length = line.size() - 1;
        if (length < shownLength_)
            line.append(shownLength_ - length, ' ');
        shownLength_ = length;
        static_cast<void>(system::writeAll(system::STANDARD_ERROR, line)); // a hint only
    } while (!stopped_.wait_for(lock, UPDATE_INTERVAL, [&] { return stopping_; }));
    std::string clear(shownLength_ + 2, ' ');
    clear.front() = '\r';
    clear.back() = '\r';
    static_cast<void>(system::writeAll(system::STANDARD_ERROR, clear));
}

} // namespace zemlo
