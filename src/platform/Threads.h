#pragma once

// Threads for the walk of a tree, and what they share: the 32-bit MinGW toolchain has no
// std::thread, and Windows XP no condition variable, so both come from here.

#include <memory>

namespace platform {

/// How many processors this process may run on at once; at least 1.
unsigned ProcessorCount();

class Condition;

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();

 private:
  friend class Condition;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

/// Holds a Mutex for its lifetime.
class Locked {
 public:
  explicit Locked(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~Locked() { m_mutex.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Mutex& m_mutex;
};

/// What threads wait on until another changes what they wait for: a waiter waits with the mutex
/// held; a waker makes its change with the mutex held and wakes with it or after letting go of
/// it. A waiter checks again what it waits for when it wakes: a wake may come early.
class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  /// Lets go of `mutex` until woken, and holds it again.
  void Wait(Mutex& mutex);
  void WakeOne();
  void WakeAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

/// A thread of this process. It runs with every signal blocked, so that a signal meant for the
/// process is taken where the program waits for it, and joined when the Thread is destroyed.
class Thread {
 public:
  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  /// Starts `run(argument)`; false where the system would start no thread.
  bool Start(void (*run)(void*), void* argument);
  /// Waits for the thread to end; nothing where none was started.
  void Join();

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
