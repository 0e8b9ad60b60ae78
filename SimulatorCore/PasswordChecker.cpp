#include "SimulatorCore/PasswordChecker.hpp"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace simulator {

namespace {
// Linux allows 15 characters in a thread name.
constexpr const char* threadName = "Korvane passwd";
}  // namespace

bool PasswordChecker::submit(PasswordHash hash, std::string password, Verdict verdict) {
  {
    std::lock_guard guard(lock_);
    if (ended_ || waiting_.size() + running_ >= capacity_) return false;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        return false;  // no thread to check on: refused like a check beyond the capacity
      }
    }
    waiting_.push_back({std::move(hash), std::move(password), std::move(verdict)});
  }
  wake_.notify_one();
  return true;
}

void PasswordChecker::shutDown() {
  std::deque<Check> dropped;
  {
    std::lock_guard guard(lock_);
    ended_ = true;
    dropped.swap(waiting_);
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PasswordChecker::run() {
  pthread_setname_np(pthread_self(), threadName);
  std::unique_lock guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return ended_ || !waiting_.empty(); });
    if (ended_) return;
    Check check = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    guard.unlock();
    const bool matches = check.hash.matches(check.password);
    // The text leaves memory as soon as it has been compared.
    std::fill(check.password.begin(), check.password.end(), '\0');
    try {
      check.verdict(matches);
    } catch (...) {
      // A verdict that cannot be delivered is the asker's loss only.
    }
    guard.lock();
    --running_;
  }
}

}  // namespace simulator
