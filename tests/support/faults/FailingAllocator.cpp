/*
 * Replaces the global operator new and delete so that tests can make allocations throw
 * std::bad_alloc on demand: every nth allocation on one chosen thread (failEvery until
 * stopFailing), or one allocation on the calling thread (failOnceOnThisThread until
 * endFailingOnThisThread). Each shown operator new reaches malloc or posix_memalign only through
 * allocate, which asks shouldFail first. failedAllocations counts the failures made, and
 * threadNamed finds the id of a thread to pass to failEvery.
 */
#include "tests/support/faults/FailingAllocator.hpp"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace faults {
namespace {

// The thread whose allocations fail periodically; 0 means none.
std::atomic<pid_t> target{0};
std::atomic<std::size_t> period{0};
// Allocations of the target thread counted since failEvery reset this.
std::atomic<std::size_t> counted{0};
std::atomic<std::size_t> failed{0};

// The thread's own id, asked of the system once; initial-exec so that reading it never
// allocates, also in a preloaded library.
__attribute__((tls_model("initial-exec"))) thread_local pid_t ownID = 0;
// Allocations of this thread left before the one that fails once; negative when none is to.
__attribute__((tls_model("initial-exec"))) thread_local long beforeOneFailure = -1;
// Whether the one-time failure has happened, for endFailingOnThisThread to report.
__attribute__((tls_model("initial-exec"))) thread_local bool oneFailed = false;

bool shouldFail() {
  // Post-decrement: with nth 2, two allocations pass and the third fails, after which the value is
  // -1 and it fires no more. This check runs on whatever thread armed it, apart from target.
  if (beforeOneFailure >= 0 && beforeOneFailure-- == 0) {
    oneFailed = true;
    failed.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  const pid_t chosen = target.load(std::memory_order_relaxed);
  if (chosen == 0) return false;
  // The id is asked of the system once per thread and kept in ownID.
  if (ownID == 0) ownID = ::gettid();
  if (ownID != chosen) return false;
  const std::size_t every = period.load(std::memory_order_relaxed);
  // Only the target's allocations count: with every 3, counted goes 0→1, 1→2, 2→3, so the 3rd, 6th
  // and so on fail; every 0 never fails.
  if (every == 0 || (counted.fetch_add(1, std::memory_order_relaxed) + 1) % every != 0) return false;
  failed.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void* allocate(std::size_t size, std::size_t alignment = 0) {
  if (shouldFail()) throw std::bad_alloc();
  // A zero-size request is raised to 1, so that a null from malloc cannot turn it into a
  // bad_alloc.
  if (size == 0) size = 1;
  void* memory = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    // posix_memalign reports failure by its return value, so memory is set to null here to reach
    // the throw below.
    if (::posix_memalign(&memory, alignment, size) != 0) memory = nullptr;
  } else {
    memory = std::malloc(size);
  }
  // Real exhaustion throws too, as the standard throwing new does.
  if (!memory) throw std::bad_alloc();
  return memory;
}

// The nothrow forms turn any throw, injected or real, into a null result.
void* allocateOrNull(std::size_t size, std::size_t alignment = 0) noexcept {
  try {
    return allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void failEvery(std::size_t every, pid_t thread) {
  // The count restarts, so the every-th allocation is counted from this call on; a thread of 0
  // arms nothing.
  counted = 0;
  period = every;
  target = thread;
}

void stopFailing() {
  // Period and count stay as they are; with target 0, shouldFail stops counting.
  target = 0;
}

void failOnceOnThisThread(std::size_t nth) {
  oneFailed = false;
  beforeOneFailure = static_cast<long>(nth);
}

// Disarms any failure still pending and tells whether the armed one happened.
bool endFailingOnThisThread() {
  beforeOneFailure = -1;
  return oneFailed;
}

std::size_t failedAllocations() {
  return failed.load();
}

pid_t threadNamed(std::string_view name) {
  // Reads each task's comm file and returns the id of the first whose name matches, or 0 when none
  // does or the folder cannot be opened.
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  pid_t found = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    // Skips the "." and ".." entries.
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string text;
    std::getline(comm, text);
    if (text == name) {
      found = static_cast<pid_t>(std::atoi(entry->d_name));
      break;
    }
  }
  ::closedir(tasks);
  return found;
}

}  // namespace faults

void* operator new(std::size_t size) {
  return faults::allocate(size);
}
void* operator new[](std::size_t size) {
  return faults::allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return faults::allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return faults::allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return faults::allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return faults::allocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return faults::allocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return faults::allocateOrNull(size, static_cast<std::size_t>(alignment));
}

// Every allocation came from malloc or posix_memalign, both of which std::free releases, so each
// delete form frees the same way.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
