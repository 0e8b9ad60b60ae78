#pragma once

#include <cstddef>

namespace simulator::test {

// While it exists, the `nth` allocation of this thread from now on (0: the next one) fails with
// std::bad_alloc, once; other threads allocate as usual. For checking that a failed allocation
// leaves a structure as it was.
class FailingAllocation {
 public:
  explicit FailingAllocation(std::size_t nth);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the allocation has failed yet.
  bool failed() const;
};

}  // namespace simulator::test
