// Force-included into GoogleTest and the tests on Windows. The programs are built with MinGW's
// win32 thread model, which keeps them free of imports that Windows XP lacks but, with GCC 12,
// has no std::mutex or std::condition_variable. GoogleTest names both; our tests call it from
// one thread only, so a spin lock is all it needs here.
#pragma once

#ifdef __cplusplus
#include <atomic>
#include <mutex>

#ifndef _GLIBCXX_HAS_GTHREADS
namespace std {

class mutex {
 public:
  constexpr mutex() noexcept = default;
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;
  void lock() {
    while (m_locked.test_and_set(std::memory_order_acquire)) {
    }
  }
  bool try_lock() { return !m_locked.test_and_set(std::memory_order_acquire); }
  void unlock() { m_locked.clear(std::memory_order_release); }

 private:
  std::atomic_flag m_locked = ATOMIC_FLAG_INIT;
};

class condition_variable {
 public:
  void notify_one() noexcept {}
  void notify_all() noexcept {}
  template <typename Predicate>
  void wait(unique_lock<mutex>& lock, Predicate ready) {
    while (!ready()) {
      lock.unlock();
      lock.lock();
    }
  }
};

}  // namespace std
#endif
#endif
