#include "platform/StopSignals.h"

#if !defined(_WIN32)
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

namespace zemlo::system {

#if defined(_WIN32)

// Windows sends none of these signals; a console's Ctrl+C is left to the system.
void stopOnlyBetweenWrites() {}
WriteInFlight::WriteInFlight() = default;
WriteInFlight::~WriteInFlight() = default;

#else

namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Shared by every thread and the handler. Each writer counts itself in and then looks for a
// stop; the handler notes the stop and then looks for writers; both in one total order, so
// that at least one of the two sees the other: a stop is never acted on while a write that
// missed it is in flight.
std::atomic<int> writesInFlight{0};
std::atomic<int> waitingStop{0}; // the signal that waits for the writes, or 0
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

// Ends the process by the signal's default action. Only calls that are safe in a handler.
[[noreturn]] void endBy(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    static_cast<void>(sigaction(signal, &byDefault, nullptr));
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    static_cast<void>(pthread_sigmask(SIG_UNBLOCK, &only, nullptr)); // blocked in its handler
    static_cast<void>(raise(signal));
    _exit(128 + signal); // not reached: the default action of every stop signal ends the run
}

void holdStop(int signal) {
    if (waitingStop.exchange(signal) != 0 || writesInFlight.load() == 0)
        endBy(signal);
}

void leaveWrite() {
    if (writesInFlight.fetch_sub(1) != 1)
        return; // the last writer out acts on the stop
    if (const int signal = waitingStop.load(); signal != 0)
        endBy(signal);
}

} // namespace

void stopOnlyBetweenWrites() {
    for (const int signal : STOP_SIGNALS) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction holding {};
        holding.sa_handler = holdStop;
        sigemptyset(&holding.sa_mask);
        // The system calls that the handler interrupts go on as if it had not come.
        holding.sa_flags = SA_RESTART;
        static_cast<void>(sigaction(signal, &holding, nullptr));
    }
}

WriteInFlight::WriteInFlight() {
    writesInFlight.fetch_add(1);
    if (waitingStop.load() == 0)
        return;
    leaveWrite();
    for (;;)
        pause(); // until the last write in flight ends the process
}

WriteInFlight::~WriteInFlight() {
    leaveWrite();
}

#endif

} // namespace zemlo::system
