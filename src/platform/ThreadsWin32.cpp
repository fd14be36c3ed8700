// Threads on Windows, from XP on: critical sections, and a condition made of a semaphore, as XP
// has no condition variable.

#include <windows.h>

#include <atomic>

#include "platform/Threads.h"

namespace platform {

unsigned ProcessorCount() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1;
}

struct Mutex::Impl {
  CRITICAL_SECTION section;
};

// Held for a few hundred instructions at a time: spinning a while is cheaper than sleeping.
Mutex::Mutex() : m_impl(new Impl) { InitializeCriticalSectionAndSpinCount(&m_impl->section, 4000); }
Mutex::~Mutex() { DeleteCriticalSection(&m_impl->section); }
void Mutex::Lock() { EnterCriticalSection(&m_impl->section); }
void Mutex::Unlock() { LeaveCriticalSection(&m_impl->section); }

// A waiter counts itself while it still holds the mutex, so that a wake made after a change under
// the mutex finds it: a wake releases the semaphore once for each waiter it takes off the count,
// and never for one not waiting.
struct Condition::Impl {
  HANDLE semaphore;
  std::atomic<long> waiters{0};
};

Condition::Condition() : m_impl(new Impl) {
  m_impl->semaphore = CreateSemaphoreW(nullptr, 0, 0x7fffffff, nullptr);
}
Condition::~Condition() {
  if (m_impl->semaphore != nullptr) CloseHandle(m_impl->semaphore);
}

void Condition::Wait(Mutex& mutex) {
  if (m_impl->semaphore == nullptr) {
    // No semaphore: waiting is polling, which is slow but never stuck.
    mutex.Unlock();
    Sleep(1);
    mutex.Lock();
    return;
  }
  ++m_impl->waiters;
  mutex.Unlock();
  WaitForSingleObject(m_impl->semaphore, INFINITE);
  mutex.Lock();
}

void Condition::WakeOne() {
  long waiters = m_impl->waiters.load();
  while (waiters > 0 && !m_impl->waiters.compare_exchange_weak(waiters, waiters - 1)) {
  }
  if (waiters > 0) ReleaseSemaphore(m_impl->semaphore, 1, nullptr);
}

void Condition::WakeAll() {
  const long waiters = m_impl->waiters.exchange(0);
  if (waiters > 0) ReleaseSemaphore(m_impl->semaphore, waiters, nullptr);
}

struct Thread::Impl {
  HANDLE thread;
  void (*run)(void*);
  void* argument;
};

namespace {

DWORD WINAPI RunThread(LPVOID impl) {
  auto* self = static_cast<Thread::Impl*>(impl);
  self->run(self->argument);
  return 0;
}

}  // namespace

Thread::Thread() = default;
Thread::~Thread() { Join(); }

bool Thread::Start(void (*run)(void*), void* argument) {
  auto impl = std::make_unique<Impl>();
  impl->run = run;
  impl->argument = argument;
  // A listing needs little stack: 256 KiB reserved, not the executable's megabyte, in a 32-bit
  // process's address space.
  impl->thread = CreateThread(nullptr, 256 * 1024, RunThread, impl.get(),
                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (impl->thread == nullptr) return false;
  m_impl = std::move(impl);
  return true;
}

void Thread::Join() {
  if (!m_impl) return;
  WaitForSingleObject(m_impl->thread, INFINITE);
  CloseHandle(m_impl->thread);
  m_impl.reset();
}

}  // namespace platform
