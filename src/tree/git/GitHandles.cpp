#include "tree/git/GitHandles.h"

#include <new>
#include <system_error>

namespace zemlo::git {
namespace {

constexpr std::string_view UNKNOWN_FAILURE = "unknown failure";
// Decoded objects kept by the library; the counts of blobs are kept by the run itself.
constexpr long OBJECT_CACHE_BYTES = 4L * 1024 * 1024;
// The parts of pack files mapped at once.
constexpr std::size_t MAPPED_PACK_BYTES = 32U * 1024 * 1024;

void setUpLibrary() {
    git_libgit2_init();
    // Deliberately unchecked: a library that refuses a limit works with its default one.
    static_cast<void>(git_libgit2_opts(GIT_OPT_SET_CACHE_MAX_SIZE, OBJECT_CACHE_BYTES));
    static_cast<void>(git_libgit2_opts(GIT_OPT_SET_MWINDOW_MAPPED_LIMIT, MAPPED_PACK_BYTES));
    // Trees and commits are not hashed again on every read, as git itself does not: zlib's
    // check finds a damaged object, and the blobs that are measured are checked by the tool.
    static_cast<void>(git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 0));
}

} // namespace

std::string lastGitError() {
    const git_error* error = git_error_last();
    if (error == nullptr || error->message == nullptr)
        return std::string(UNKNOWN_FAILURE);
    return error->message;
}

GitLibrary::GitLibrary(Start start) {
    if (start == Start::Beside) {
        try {
            starting_ = std::thread(setUpLibrary);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the library starts on this one.
        } catch (const std::bad_alloc&) {
            // As above: a thread's own state is memory too.
        }
    }
    setUpLibrary();
}

void GitLibrary::ready() {
    std::call_once(started_, [this] {
        if (starting_.joinable())
            starting_.join();
    });
}

GitLibrary::~GitLibrary() {
    ready();
    git_libgit2_shutdown();
}

std::string idText(const git_oid& id) {
    char text[GIT_OID_HEXSZ + 1];
    git_oid_tostr(text, sizeof text, &id);
    return text;
}

} // namespace zemlo::git
