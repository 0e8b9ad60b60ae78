#pragma once

#include <cstddef>
#include <new>

namespace simulator {

// Memory for one handler at a time, kept for a wait that is re-armed from its own completion
// (the engine's timer, the wait for the socket): an allocation that failed there would leave the
// device without a tick or deaf for good. Asio frees a handler's memory before running it, so
// the next wait finds its place free; one that does not fit, or finds it taken (by the cancelled
// wait of a stopped run), is allocated as usual. Used on one thread only. It must outlive the
// io_context whose handlers it holds, since the context's end frees the handlers still there.
class HandlerMemory {
 public:
  HandlerMemory() = default;
  HandlerMemory(const HandlerMemory&) = delete;
  HandlerMemory& operator=(const HandlerMemory&) = delete;

  void* allocate(std::size_t size) {
    if (taken_ || size > sizeof storage_) return ::operator new(size);
    taken_ = true;
    return storage_;
  }
  void deallocate(void* memory) {
    if (memory == storage_) {
      taken_ = false;
    } else {
      ::operator delete(memory);
    }
  }

 private:
  alignas(std::max_align_t) unsigned char storage_[256];
  bool taken_ = false;
};

// Hands a HandlerMemory to Asio as a handler's allocator (asio::bind_allocator).
template <typename T>
struct HandlerAllocator {
  using value_type = T;

  explicit HandlerAllocator(HandlerMemory& memory) : memory(&memory) {}
  template <typename U>
  HandlerAllocator(const HandlerAllocator<U>& other) : memory(other.memory) {}

  T* allocate(std::size_t n) { return static_cast<T*>(memory->allocate(sizeof(T) * n)); }
  void deallocate(T* pointer, std::size_t) { memory->deallocate(pointer); }

  template <typename U>
  friend bool operator==(const HandlerAllocator& a, const HandlerAllocator<U>& b) {
    return a.memory == b.memory;
  }

  HandlerMemory* memory;
};

}  // namespace simulator
