#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "SimulatorCore/PasswordHash.hpp"

namespace simulator {

// Runs password checks, each a key derivation of some milliseconds (up to a few hundred at
// the largest iteration count a file may hold), on a thread of its own, so that the queue
// that asks never waits for one. At most `capacity` checks wait or run at once: beyond
// that a check is refused at once, and a flood of wrong passwords costs the asking queue
// nothing but the refusals. The thread starts with the first check.
class PasswordChecker {
 public:
  // `notChecked`: the check itself failed (no memory for it), which says nothing about the
  // password.
  enum class Outcome { matches, differs, notChecked };
  // Called on the checker's thread with the outcome. One that throws is called again a few
  // times, a moment apart: it must leave nothing behind when it throws.
  using Verdict = std::function<void(Outcome)>;

  explicit PasswordChecker(std::size_t capacity) : capacity_(capacity) {}
  // Drops the checks that wait and waits for the one that runs.
  ~PasswordChecker() { shutDown(); }
  PasswordChecker(const PasswordChecker&) = delete;
  PasswordChecker& operator=(const PasswordChecker&) = delete;

  // False, and nothing happens, when `capacity` checks already wait or run, or after shutDown().
  bool submit(PasswordHash hash, std::string password, Verdict verdict);
  // As the destructor; later submissions are refused.
  void shutDown();

 private:
  struct Check {
    PasswordHash hash;
    std::string password;
    Verdict verdict;
  };

  void run();

  const std::size_t capacity_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Check> waiting_;  // guarded by lock_
  std::size_t running_ = 0;    // guarded by lock_
  bool ended_ = false;         // guarded by lock_
  std::thread thread_;
};

}  // namespace simulator
