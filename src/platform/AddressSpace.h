#pragma once

namespace zemlo::system {

// Called first by a program that measures on many threads. Where the address space of the
// process is limited (ulimit -v), the C library's usual way of serving threads would use it
// up before the memory itself: each thread that allocates reserves an arena of 64 MiB of
// addresses, and a thread that cannot map one maps each of its allocations alone, slowly.
// There the threads share one arena and take stacks of 1 MiB, as on Windows, instead of 8.
// Elsewhere nothing changes.
void fitThreadsIntoAddressSpace();

} // namespace zemlo::system
