#include "tree/measure/LogOrder.h"

#include "platform/Files.h"
#include "platform/System.h"
#include "report/Summary.h"
#include "tree/measure/Sinks.h"

#include <algorithm>

namespace zemlo {
namespace {

class CollectingSink final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    std::string& text() { return text_; }

private:
    std::string text_;
};

// Where letters match whatever their case (Windows), a.log and A.log are one log.
std::string keyOf(const std::string& logName) {
    if (!system::sameFileName("A", "a"))
        return logName;
    std::string key = logName;
    std::transform(key.begin(), key.end(), key.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return key;
}

// One entry in one write, as zemlo appends it; a log that is not a regular file is left
// alone, as one that cannot be opened.
void append(const std::string& logName, const std::string& entry) {
    LogFile log(logName, LogFile::Target::RegularFileOnly);
    log.write(entry);
    log.close();
}

} // namespace

std::string logEntryFor(const std::string& path, const LineCounters& lines,
                        const FileMeasureSettings& settings) {
    DiscardingSink console;
    CollectingSink entry;
    writeSummary(lines, settings.rateCents, settings.priceInLog, path, console, entry);
    return std::move(entry.text());
}

void LogOrder::expect(const std::string& logName, const std::string& path) {
    std::lock_guard lock(mutex_);
    Log& log = logs_[keyOf(logName)];
    if (log.name.empty())
        log.name = logName;
    log.entries.emplace(path, std::nullopt);
}

void LogOrder::deliver(const std::string& logName, const std::string& path, std::string entry) {
    std::unique_lock lock(mutex_);
    const auto log = logs_.find(keyOf(logName));
    if (log == logs_.end())
        return; // never expected: nothing waits for it
    auto [first, last] = log->second.entries.equal_range(path);
    const auto waiting = std::find_if(first, last, [](const auto& file) { return !file.second; });
    if (waiting == last)
        return;
    waiting->second = std::move(entry);
    if (log->second.sealed)
        writeReady(log, lock);
}

void LogOrder::seal(const std::vector<std::string>& logNames) {
    std::unique_lock lock(mutex_);
    for (const std::string& logName : logNames) {
        const auto log = logs_.find(keyOf(logName));
        if (log != logs_.end() && !log->second.sealed)
            sealLocked(log, lock);
    }
}

std::vector<std::string> LogOrder::unsealed() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> logNames;
    for (const auto& [key, log] : logs_) {
        if (!log.sealed)
            logNames.push_back(log.name);
    }
    return logNames;
}

void LogOrder::sealLocked(Logs::iterator log, std::unique_lock<std::mutex>& lock) {
    log->second.sealed = true;
    writeReady(log, lock);
}

// Appends the entries ready from the first on, with the lock let go while each is written.
// Only the thread that writes a log takes it out of the map, once it is sealed and done.
void LogOrder::writeReady(Logs::iterator log, std::unique_lock<std::mutex>& lock) {
    Log& own = log->second;
    if (own.writing)
        return; // the writing thread takes this entry too
    own.writing = true;
    while (!own.entries.empty() && own.entries.begin()->second) {
        const std::string entry = std::move(*own.entries.begin()->second);
        own.entries.erase(own.entries.begin());
        lock.unlock();
        append(own.name, entry);
        lock.lock();
    }
    own.writing = false;
    if (own.entries.empty())
        logs_.erase(log);
}

} // namespace zemlo
