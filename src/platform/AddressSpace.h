#pragma once

namespace zemlo::system {

// Called first by a program that measures on many threads. Where the address space of the
// process is limited (ulimit -v), the C library's usual way of serving threads would use it
// up before the memory itself: each thread that allocates reserves an arena of 64 MiB of
// addresses, and a thread that cannot map one maps each of its allocations alone, slowly.
// There the threads share one arena and take stacks of 1 MiB, as on Windows, instead of 8.
// Elsewhere nothing changes.
void fitThreadsIntoAddressSpace();

// Called first by a program that measures many files on many threads. The C library serves
// each thread from an arena of its own, and once a large block is freed it raises the size
// from which blocks are mapped alone to that block's: from then on every block that large is
// cut from the arena of the thread that asks, and stays there when freed, so that each
// thread that once read a large file would keep its buffers to the end of the run. With
// that size fixed at half a MiB, a block that large goes back to the system as soon as it
// is freed; smaller ones, such as a file's buffers, are reused by their thread, without the
// cost of mapping and unmapping each, which stops every thread of the process. Elsewhere
// nothing changes.
void returnLargeBlocksWhenFreed();

// Gives the pages of the memory freed so far back to the system, in every thread's arena:
// for a run that has just let go of much memory in smaller blocks, which would otherwise
// stay with the thread that freed them. It takes a while, so it is for a few times a run.
void releaseFreedMemory();

} // namespace zemlo::system
