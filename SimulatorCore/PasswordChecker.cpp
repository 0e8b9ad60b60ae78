#include "SimulatorCore/PasswordChecker.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace simulator {

namespace {
// Linux allows 15 characters in a thread name.
constexpr const char* threadName = "Korvane passwd";
// A verdict that cannot be handed over for want of memory is tried again this often.
constexpr int deliveryAttempts = 3;
constexpr auto deliveryPause = std::chrono::milliseconds(1);

PasswordChecker::Outcome check(const PasswordHash& hash, const std::string& password) noexcept {
  try {
    return hash.matches(password) ? PasswordChecker::Outcome::matches : PasswordChecker::Outcome::differs;
  } catch (...) {
    return PasswordChecker::Outcome::notChecked;
  }
}

// What throws here is the asker's loss only, never the thread's.
void deliver(const PasswordChecker::Verdict& verdict, PasswordChecker::Outcome outcome) noexcept {
  for (int attempt = 1;; ++attempt) {
    try {
      verdict(outcome);
      return;
    } catch (...) {
      if (attempt == deliveryAttempts) return;
    }
    std::this_thread::sleep_for(deliveryPause);
  }
}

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
    const Outcome outcome = simulator::check(check.hash, check.password);
    // The text leaves memory as soon as it has been compared.
    std::fill(check.password.begin(), check.password.end(), '\0');
    deliver(check.verdict, outcome);
    guard.lock();
    --running_;
  }
}

}  // namespace simulator
