// A library for LD_PRELOAD that makes one allocation of a run fail, as it would when the
// system is out of memory.
//
// ZEMLO_FAIL_ALLOCATION=n fails the n-th allocation, counted from 1, that the program makes
// once its main has been entered: the n-th call to malloc, calloc, realloc, aligned_alloc,
// posix_memalign or memalign on any thread, operator new included, since it calls malloc.
// The allocations of the loader, the C library and the static constructors come before
// main and always succeed: a program cannot answer a failure it has not yet begun to run
// for. The failed call returns a null pointer with errno ENOMEM, and only that one fails.
//
// When the library fails an allocation it creates the file named by
// ZEMLO_FAILED_ALLOCATION_MARK, so that a test can tell a run that met the failure from one
// that made fewer than n allocations: a sweep over n ends with the first run that leaves no
// mark.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using MallocFunction = void* (*)(std::size_t);
using CallocFunction = void* (*)(std::size_t, std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using FreeFunction = void (*)(void*);
using AlignedAllocFunction = void* (*)(std::size_t, std::size_t);
using PosixMemalignFunction = int (*)(void**, std::size_t, std::size_t);
using MainFunction = int (*)(int, char**, char**);
using StartMainFunction = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(),
                                  void*);

struct RealFunctions {
    MallocFunction malloc = nullptr;
    CallocFunction calloc = nullptr;
    ReallocFunction realloc = nullptr;
    FreeFunction free = nullptr;
    AlignedAllocFunction alignedAlloc = nullptr;
    PosixMemalignFunction posixMemalign = nullptr;
    AlignedAllocFunction memalign = nullptr;
};

RealFunctions real;
bool resolving = false;

// dlsym may allocate while it looks up the real functions: those few allocations come
// from here and are never freed.
alignas(std::max_align_t) char bootstrapBytes[16 * 1024];
std::size_t bootstrapUsed = 0;

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> allocationsMade{0};
std::uint64_t allocationToFail = 0; // 0: none
const char* markPath = nullptr;

template <class Function> Function lookUp(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The first allocation comes before any thread is started, so this needs no lock.
void resolve() {
    if (real.malloc != nullptr || resolving)
        return;
    resolving = true;
    real.calloc = lookUp<CallocFunction>("calloc");
    real.realloc = lookUp<ReallocFunction>("realloc");
    real.free = lookUp<FreeFunction>("free");
    real.alignedAlloc = lookUp<AlignedAllocFunction>("aligned_alloc");
    real.posixMemalign = lookUp<PosixMemalignFunction>("posix_memalign");
    real.memalign = lookUp<AlignedAllocFunction>("memalign");
    real.malloc = lookUp<MallocFunction>("malloc");
    resolving = false;
}

void* bootstrapAllocate(std::size_t size) {
    constexpr std::size_t ALIGNMENT = alignof(std::max_align_t);
    if (size > sizeof bootstrapBytes)
        return nullptr;
    const std::size_t rounded = (size + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
    if (sizeof bootstrapBytes - bootstrapUsed < rounded)
        return nullptr;
    void* bytes = bootstrapBytes + bootstrapUsed;
    bootstrapUsed += rounded;
    return bytes;
}

bool fromBootstrap(const void* bytes) {
    return bytes >= bootstrapBytes && bytes < bootstrapBytes + sizeof bootstrapBytes;
}

void leaveMark() {
    if (markPath == nullptr)
        return;
    const int file = open(markPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0)
        close(file);
}

// Whether this allocation is the one to fail.
bool failThisOne() {
    if (!counting.load(std::memory_order_relaxed))
        return false;
    if (allocationsMade.fetch_add(1, std::memory_order_relaxed) + 1 != allocationToFail)
        return false;
    leaveMark();
    errno = ENOMEM;
    return true;
}

std::uint64_t numberIn(const char* text) {
    std::uint64_t number = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text)
        number = number * 10 + static_cast<std::uint64_t>(*text - '0');
    return number;
}

MainFunction realMain = nullptr;

int countingMain(int argc, char** argv, char** environment) {
    allocationToFail = numberIn(getenv("ZEMLO_FAIL_ALLOCATION"));
    markPath = getenv("ZEMLO_FAILED_ALLOCATION_MARK");
    counting.store(true);
    return realMain(argc, argv, environment);
}

} // namespace

extern "C" {

// The program's start calls this to run its main; main is wrapped so that counting begins
// there.
int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd) {
    realMain = main;
    const auto start = lookUp<StartMainFunction>("__libc_start_main");
    return start(countingMain, argc, argv, init, fini, loaderFini, stackEnd);
}

void* malloc(std::size_t size) noexcept {
    resolve();
    if (resolving)
        return bootstrapAllocate(size);
    return failThisOne() ? nullptr : real.malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    resolve();
    if (resolving) { // bootstrap bytes are zero, as they are never reused
        const bool fits = size == 0 || count <= sizeof bootstrapBytes / size;
        return fits ? bootstrapAllocate(count * size) : nullptr;
    }
    return failThisOne() ? nullptr : real.calloc(count, size);
}

void* realloc(void* bytes, std::size_t size) noexcept {
    resolve();
    if (fromBootstrap(bytes) || resolving)
        return nullptr; // dlsym never grows a block
    return failThisOne() ? nullptr : real.realloc(bytes, size);
}

void free(void* bytes) noexcept {
    if (bytes == nullptr || fromBootstrap(bytes))
        return;
    resolve();
    real.free(bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    resolve();
    return failThisOne() ? nullptr : real.alignedAlloc(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    resolve();
    return failThisOne() ? nullptr : real.memalign(alignment, size);
}

int posix_memalign(void** bytes, std::size_t alignment, std::size_t size) noexcept {
    resolve();
    return failThisOne() ? ENOMEM : real.posixMemalign(bytes, alignment, size);
}

} // extern "C"
