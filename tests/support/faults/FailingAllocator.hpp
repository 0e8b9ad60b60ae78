#pragma once

// A replacement of the global operator new for fault-injection tests: while switched on,
// every Nth allocation made on one chosen thread throws std::bad_alloc, as it would when
// memory runs out; every other thread, and that thread when switched off, allocates as
// usual. Linked only into test programs, or preloaded into a program under test
// (FailingAllocatorPreload.cpp).

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace faults {

// From now on every `every`-th allocation of the thread with the system id `thread` fails.
void failEvery(std::size_t every, pid_t thread);
// Allocations succeed again.
void stopFailing();
// The `nth` allocation of the calling thread from now on (0: the next one) fails, once.
void failOnceOnThisThread(std::size_t nth);
// Whether that allocation failed; no later one of this thread will.
bool endFailingOnThisThread();
// The allocations that failed since the process started.
std::size_t failedAllocations();
// The system id of a thread of this process with this name, 0 when there is none.
pid_t threadNamed(std::string_view name);

}  // namespace faults
