#include "SimulatorCore/tests/FailingAllocation.hpp"

#include <cstdlib>
#include <new>

namespace {

// Allocations of this thread left before the one that fails; negative when none is to fail.
thread_local long allocationsBeforeFailure = -1;
thread_local bool allocationFailed = false;

}  // namespace

namespace simulator::test {

FailingAllocation::FailingAllocation(std::size_t nth) {
  allocationsBeforeFailure = static_cast<long>(nth);
  allocationFailed = false;
}

FailingAllocation::~FailingAllocation() {
  allocationsBeforeFailure = -1;
}

bool FailingAllocation::failed() const {
  return allocationFailed;
}

}  // namespace simulator::test

// The test binary's allocator: the system's, except for the one allocation a FailingAllocation
// names. The other forms of new and every delete of the library end here or in free().
void* operator new(std::size_t size) {
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
    allocationFailed = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
