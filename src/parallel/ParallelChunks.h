#pragma once

#include "common/ReadBuffer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zemlo {

struct ChunkSettings {
    std::size_t chunkSize;
    std::size_t slots; // chunks held at once: read, looked over or waiting to be taken
    // How long a thread that finds no slot free watches for one before it sleeps: worth it
    // only where the threads have processors to spare.
    std::chrono::microseconds watchForSlot{0};
};

// Reads a file chunk by chunk on several threads at once: each thread reads a chunk at its
// offset into a buffer of its own, has its own worker look it over into a slot, and waits
// for a free slot to read the next one. The summaries are taken in file order, one at a
// time, by whichever thread finds the next one ready, so that a chunk changes hands without
// a thread waking unless a slow one holds the others up. The caller's thread is one of the
// threads, and reads alone when no other could be started. A chunk shorter than chunkSize,
// an empty one included, ends the file, as a read at the end would. Memory stays at a
// chunk for each thread and `slots` summaries however large the file.
//
// Source has readAt(char*, size, offset) that threads may call at once. Each Worker has a
// type Summary and lookOver(std::string_view chunk, std::uint64_t number, Summary& into),
// which keeps in a summary what is to be taken of the chunk, since its bytes are read over
// once it returns. The summaries are made from the chunk size before the threads start, so
// that the workers allocate nothing while they run. Chunks are numbered from 0.
// take(number, size, summary) returns false to stop reading; what it throws is thrown here
// once every thread has stopped.
template <class Source, class Worker, class Take>
void readChunksInParallel(const Source& source, const ChunkSettings& settings,
                          std::vector<Worker>& workers, Take take) {
    using Summary = typename Worker::Summary;
    struct Slot {
        explicit Slot(std::size_t chunkSize) : summary(chunkSize) {}

        Summary summary;
        std::size_t size = 0;
        bool ready = false;
    };
    std::deque<Slot> slots; // which never moves a slot: a summary need not be movable
    for (std::size_t slot = 0; slot < settings.slots; ++slot)
        slots.emplace_back(settings.chunkSize);
    const auto slotOf = [&](std::uint64_t chunk) -> Slot& {
        return slots[static_cast<std::size_t>(chunk % slots.size())];
    };
    // Each chunk is read into the start of its thread's buffer, which starts on a page.
    std::vector<ReadBuffer> buffers;
    buffers.reserve(workers.size());
    for (std::size_t worker = 0; worker < workers.size(); ++worker)
        buffers.emplace_back(settings.chunkSize);

    std::mutex mutex;
    std::condition_variable slotFreed;
    std::uint64_t nextToRead = 0;
    std::atomic<std::uint64_t> nextToTake = 0; // also watched without the lock
    bool taking = false;                       // a thread is taking chunks: no other may
    bool stopping = false;                     // the last chunk is taken, or take stopped or threw
    bool endSeen = false;                      // some chunk came short: no later one is read
    std::exception_ptr failure;

    // Takes the chunks ready from nextToTake on, unless another thread is taking them.
    // Called with the lock held; leaves it held.
    const auto takeReady = [&](std::unique_lock<std::mutex>& lock) {
        while (!taking && !stopping && slotOf(nextToTake).ready) {
            const std::uint64_t chunk = nextToTake;
            Slot& slot = slotOf(chunk);
            taking = true;
            lock.unlock();
            bool more = false;
            std::exception_ptr thrown;
            try {
                more = take(chunk, slot.size, std::as_const(slot.summary)) &&
                       slot.size == settings.chunkSize;
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            if (thrown)
                failure = thrown;
            taking = false;
            slot.ready = false;
            ++nextToTake;
            if (!more) {
                stopping = true;
                slotFreed.notify_all();
            } else {
                slotFreed.notify_one(); // room for one more chunk
            }
        }
    };
    // Waits, with the lock held, until this thread may read a chunk or is to stop. A slot
    // is mostly freed within microseconds, sooner than a thread put to sleep is woken, so a
    // thread first watches for it for a while without the lock, when it may.
    const auto waitForSlot = [&](std::unique_lock<std::mutex>& lock) {
        const auto mayGoOn = [&] {
            return stopping || endSeen || nextToRead < nextToTake + slots.size();
        };
        if (!mayGoOn() && settings.watchForSlot.count() > 0) {
            const std::uint64_t lastHeld = nextToRead - slots.size(); // to be taken first
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + settings.watchForSlot;
            while (nextToTake <= lastHeld && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
        slotFreed.wait(lock, mayGoOn);
    };
    const auto readChunks = [&](Worker& worker, char* buffer) {
        std::unique_lock lock(mutex);
        for (;;) {
            waitForSlot(lock);
            if (stopping || endSeen)
                return;
            const std::uint64_t chunk = nextToRead++;
            lock.unlock();
            // The slot is this thread's alone until it is marked ready.
            Slot& slot = slotOf(chunk);
            slot.size = source.readAt(buffer, settings.chunkSize, chunk * settings.chunkSize);
            worker.lookOver({buffer, slot.size}, chunk, slot.summary);
            lock.lock();
            slot.ready = true;
            endSeen = endSeen || slot.size < settings.chunkSize;
            takeReady(lock);
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(workers.size()); // so that starting a thread allocates nothing more here
    const auto stopAndJoin = [&] {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        slotFreed.notify_all();
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    };
    // However this ends, every thread started is stopped and joined before what it uses
    // goes away.
    struct Joiner {
        decltype(stopAndJoin)& stop;
        ~Joiner() { stop(); }
    } joiner{stopAndJoin};
    try {
        for (std::size_t worker = 1; worker < workers.size(); ++worker)
            threads.emplace_back(readChunks, std::ref(workers[worker]), buffers[worker].data());
    } catch (const std::exception&) {
        // No more threads or no memory for one: the ones started do the work alone, since
        // it needs no more.
    }
    readChunks(workers.front(), buffers.front().data());
    // The last chunk may still be being taken, by the thread that read it.
    {
        std::unique_lock lock(mutex);
        slotFreed.wait(lock, [&] { return stopping; });
    }
    stopAndJoin();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zemlo
