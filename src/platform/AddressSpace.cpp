#include "platform/AddressSpace.h"

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#endif

namespace zemlo::system {

void fitThreadsIntoAddressSpace() {
#if defined(__GLIBC__)
    constexpr int ONE_ARENA = 1;
    constexpr std::size_t THREAD_STACK_SIZE = 1024 * 1024;
    rlimit addressSpace{};
    if (getrlimit(RLIMIT_AS, &addressSpace) != 0 || addressSpace.rlim_cur == RLIM_INFINITY)
        return;
    // Both are hints: a run that cannot have them still runs, as it would have.
    static_cast<void>(mallopt(M_ARENA_MAX, ONE_ARENA));
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) != 0)
        return;
    if (pthread_attr_setstacksize(&defaults, THREAD_STACK_SIZE) == 0)
        static_cast<void>(pthread_setattr_default_np(&defaults));
    static_cast<void>(pthread_attr_destroy(&defaults));
#endif
}

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // Above the blocks that measuring a file takes (256 KiB and its index), below the
    // lists that grow with a tree.
    constexpr int LEAST_MAPPED_BLOCK = 512 * 1024;
    static_cast<void>(mallopt(M_MMAP_THRESHOLD, LEAST_MAPPED_BLOCK)); // a hint, as above
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    static_cast<void>(malloc_trim(0)); // whether anything was given back does not matter
#endif
}

} // namespace zemlo::system
