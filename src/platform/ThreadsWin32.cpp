// Threads on Windows, from XP on: critical sections, and a condition made of an event for each
// waiter, as XP has no condition variable.

#include <windows.h>

#include <new>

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

// Each waiter waits on an event of its own, queued before it lets go of the mutex: a wake made
// after a change under the mutex finds every waiter that looked before the change. A wake signals
// only events already queued, so a waiter that comes later never takes a wake meant for one that
// was there before it. A queued event is signalled once, as it leaves the queue, and waited for
// until it is: it goes back to the idle ones unsignalled, for the next waiter.
namespace {

struct Waiter {
  HANDLE event;
  Waiter* next;
};

}  // namespace

struct Condition::Impl {
  CRITICAL_SECTION section;  ///< guards the lists, held for a few instructions at a time
  Waiter* first = nullptr;   ///< the queue, oldest first
  Waiter* last = nullptr;
  Waiter* idle = nullptr;  ///< waiters done waiting, with their events
};

Condition::Condition() : m_impl(new Impl) { InitializeCriticalSection(&m_impl->section); }

Condition::~Condition() {
  while (Waiter* waiter = m_impl->idle) {
    m_impl->idle = waiter->next;
    CloseHandle(waiter->event);
    delete waiter;
  }
  DeleteCriticalSection(&m_impl->section);
}

void Condition::Wait(Mutex& mutex) {
  EnterCriticalSection(&m_impl->section);
  Waiter* waiter = m_impl->idle;
  if (waiter != nullptr) {
    m_impl->idle = waiter->next;
  } else {
    waiter = new (std::nothrow) Waiter{CreateEventW(nullptr, FALSE, FALSE, nullptr), nullptr};
    if (waiter != nullptr && waiter->event == nullptr) {
      delete waiter;
      waiter = nullptr;
    }
  }
  if (waiter == nullptr) {
    // No event: waiting is polling, which is slow but never stuck.
    LeaveCriticalSection(&m_impl->section);
    mutex.Unlock();
    Sleep(1);
    mutex.Lock();
    return;
  }
  waiter->next = nullptr;
  (m_impl->last != nullptr ? m_impl->last->next : m_impl->first) = waiter;
  m_impl->last = waiter;
  LeaveCriticalSection(&m_impl->section);

  mutex.Unlock();
  WaitForSingleObject(waiter->event, INFINITE);
  EnterCriticalSection(&m_impl->section);
  waiter->next = m_impl->idle;
  m_impl->idle = waiter;
  LeaveCriticalSection(&m_impl->section);
  mutex.Lock();
}

void Condition::WakeOne() {
  EnterCriticalSection(&m_impl->section);
  if (Waiter* waiter = m_impl->first) {
    m_impl->first = waiter->next;
    if (m_impl->first == nullptr) m_impl->last = nullptr;
    SetEvent(waiter->event);
  }
  LeaveCriticalSection(&m_impl->section);
}

void Condition::WakeAll() {
  EnterCriticalSection(&m_impl->section);
  Waiter* waiter = m_impl->first;
  m_impl->first = m_impl->last = nullptr;
  while (waiter != nullptr) {
    Waiter* next = waiter->next;
    SetEvent(waiter->event);
    waiter = next;
  }
  LeaveCriticalSection(&m_impl->section);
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
