/*
 * Gives libgit2 an allocator over the C heap that ends the process when memory runs out. The entry
 * point stores the message and exit status, then installs the table of functions; their results go
 * through one check that prints the message and exits on null. Only an array size that overflows
 * is handed back to the library as null.
 */
#include "tree/git/GitMemory.h"

#include "platform/System.h"

#include <cstdlib>
#include <cstring>
#include <git2.h>
#include <git2/sys/alloc.h>

namespace zemlo::git {
namespace {

// A view, not a copy: the caller's text must last as long as the library may allocate.
std::string_view outOfMemoryText;
int outOfMemoryStatus = 1;

void* orEnd(void* memory) {
    if (memory != nullptr)
        return memory;
    // Deliberately unchecked: nothing is left to tell if standard error fails too.
    static_cast<void>(system::writeAll(system::STANDARD_ERROR, outOfMemoryText));
    // Ends at once, running no destructors or exit handlers, which might need memory themselves.
    std::_Exit(outOfMemoryStatus);
}

bool overflows(std::size_t count, std::size_t size) {
    // Dividing avoids the overflow being tested for: with a 64-bit size_t, a count of 2^61 and a
    // size of 16 exceed the limit of 2^60 - 1.
    return size != 0 && count > SIZE_MAX / size;
}

void* gitMalloc(std::size_t size, const char*, int) {
    // An allocation of zero bytes may return null, which orEnd would take for exhausted memory.
    return orEnd(std::malloc(size == 0 ? 1 : size));
}

void* gitCalloc(std::size_t count, std::size_t size, const char*, int) {
    return orEnd(std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size));
}

char* copyOf(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(orEnd(std::malloc(length + 1)));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* gitStrdup(const char* text, const char*, int) {
    return copyOf(text, std::strlen(text));
}

char* gitStrndup(const char* text, std::size_t most, const char*, int) {
    // Stops at the terminator or after most bytes, so the text need not be terminated.
    return copyOf(text, strnlen(text, most));
}

char* gitSubstrdup(const char* text, std::size_t length, const char*, int) {
    // Copies exactly length bytes, zero bytes among them, so that many must be readable.
    return copyOf(text, length);
}

void* gitRealloc(void* memory, std::size_t size, const char*, int) {
    // As in gitMalloc, a size of zero must not yield a null that ends the run.
    return orEnd(std::realloc(memory, size == 0 ? 1 : size));
}

// A size that does not fit is no allocation at all, and the library says so itself.
void* gitReallocArray(void* memory, std::size_t count, std::size_t size, const char* file,
                      int line) {
    if (overflows(count, size))
        return nullptr;
    return gitRealloc(memory, count * size, file, line);
}

void* gitMallocArray(std::size_t count, std::size_t size, const char* file, int line) {
    if (overflows(count, size))
        return nullptr;
    return gitMalloc(count * size, file, line);
}

void gitFree(void* memory) {
    std::free(memory);
}

// The entries are matched by position to the members of git_allocator.
git_allocator ALLOCATOR = {gitMalloc,  gitCalloc,       gitStrdup,      gitStrndup, gitSubstrdup,
                           gitRealloc, gitReallocArray, gitMallocArray, gitFree};

} // namespace

void endRunWhenGitRunsOutOfMemory(std::string_view outOfMemory, int status) {
    outOfMemoryText = outOfMemory;
    outOfMemoryStatus = status;
    // Deliberately unchecked: a library that refuses it keeps the system's allocator.
    static_cast<void>(git_libgit2_opts(GIT_OPT_SET_ALLOCATOR, &ALLOCATOR));
}

} // namespace zemlo::git
