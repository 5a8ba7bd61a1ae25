#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace zemlo {

struct ChunkSettings {
    std::size_t chunkSize;
    std::size_t slots; // chunks held at once: read, looked over or being used
};

// Reads a file chunk by chunk on several threads at once: each thread reads a chunk at its
// offset, has its own worker look it over, and waits for a free slot to read the next one.
// The caller gets the chunks with what the workers found, in file order, on its own thread.
// A chunk shorter than chunkSize, an empty one included, ends the file, as a read at the
// end would. Memory stays at `slots` chunks however large the file.
//
// Source has readAt(char*, size, offset) that threads may call at once. Each Worker has a
// type Summary and lookOver(std::string_view chunk, std::uint64_t number, Summary& into),
// which fills in a summary that lives in the chunk's slot, made from the chunk size before
// the threads start, so that the workers allocate nothing while they run. Chunks are
// numbered from 0. take(chunk, summary) returns false to stop reading.
// Returns false, having taken nothing, when no thread could be started.
template <class Source, class Worker, class Take>
bool readChunksInParallel(const Source& source, const ChunkSettings& settings,
                          std::vector<Worker>& workers, Take take) {
    using Summary = typename Worker::Summary;
    struct Slot {
        explicit Slot(std::size_t chunkSize)
            : bytes(std::make_unique_for_overwrite<char[]>(chunkSize)), summary(chunkSize) {}

        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        Summary summary;
        bool ready = false;
    };
    std::deque<Slot> slots; // which never moves a slot: a summary need not be movable
    for (std::size_t slot = 0; slot < settings.slots; ++slot)
        slots.emplace_back(settings.chunkSize);

    std::mutex mutex;
    std::condition_variable chunkReady;
    std::condition_variable slotFreed;
    std::uint64_t nextToRead = 0;
    std::uint64_t nextToTake = 0;
    bool stopping = false;
    bool endSeen = false; // some chunk came short: no later one is read

    const auto readChunks = [&](Worker& worker) {
        for (;;) {
            std::uint64_t chunk = 0;
            {
                std::unique_lock lock(mutex);
                slotFreed.wait(lock, [&] {
                    return stopping || endSeen || nextToRead < nextToTake + slots.size();
                });
                if (stopping || endSeen)
                    return;
                chunk = nextToRead++;
            }
            // The slot is this thread's alone until it is marked ready.
            Slot& slot = slots[static_cast<std::size_t>(chunk % slots.size())];
            slot.size =
                source.readAt(slot.bytes.get(), settings.chunkSize, chunk * settings.chunkSize);
            worker.lookOver({slot.bytes.get(), slot.size}, chunk, slot.summary);
            {
                std::lock_guard lock(mutex);
                slot.ready = true;
                endSeen = endSeen || slot.size < settings.chunkSize;
            }
            chunkReady.notify_one();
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
            thread.join();
    };
    // However this ends, take throwing included (out of memory, say), every thread started
    // is stopped and joined before what it uses goes away.
    struct Joiner {
        decltype(stopAndJoin)& stop;
        ~Joiner() { stop(); }
    } joiner{stopAndJoin};
    try {
        for (Worker& worker : workers)
            threads.emplace_back(readChunks, std::ref(worker));
    } catch (const std::exception&) {
        // No more threads or no memory for one: the ones started do the work alone, since
        // it needs no more.
    }
    if (threads.empty())
        return false;

    for (std::uint64_t chunk = 0;; ++chunk) {
        Slot& slot = slots[static_cast<std::size_t>(chunk % slots.size())];
        {
            std::unique_lock lock(mutex);
            chunkReady.wait(lock, [&] { return slot.ready; });
        }
        const bool lastChunk = slot.size < settings.chunkSize;
        if (!take(std::string_view(slot.bytes.get(), slot.size), slot.summary) || lastChunk)
            return true;
        {
            std::lock_guard lock(mutex);
            slot.ready = false;
            nextToTake = chunk + 1;
        }
        slotFreed.notify_one(); // room for one more chunk
    }
}

} // namespace zemlo
