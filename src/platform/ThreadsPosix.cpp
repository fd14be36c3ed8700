// Threads on POSIX systems: pthreads.

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include "platform/Threads.h"

namespace platform {

unsigned ProcessorCount() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

struct Mutex::Impl {
  pthread_mutex_t mutex;
};

Mutex::Mutex() : m_impl(new Impl) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
  // Held for a few hundred instructions at a time: spinning a while is cheaper than sleeping.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
  pthread_mutex_init(&m_impl->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}
Mutex::~Mutex() { pthread_mutex_destroy(&m_impl->mutex); }
void Mutex::Lock() { pthread_mutex_lock(&m_impl->mutex); }
void Mutex::Unlock() { pthread_mutex_unlock(&m_impl->mutex); }

struct Condition::Impl {
  pthread_cond_t condition;
};

Condition::Condition() : m_impl(new Impl) { pthread_cond_init(&m_impl->condition, nullptr); }
Condition::~Condition() { pthread_cond_destroy(&m_impl->condition); }
void Condition::Wait(Mutex& mutex) { pthread_cond_wait(&m_impl->condition, &mutex.m_impl->mutex); }
void Condition::WakeOne() { pthread_cond_signal(&m_impl->condition); }
void Condition::WakeAll() { pthread_cond_broadcast(&m_impl->condition); }

struct Thread::Impl {
  pthread_t thread;
  void (*run)(void*);
  void* argument;
};

namespace {

void* RunThread(void* impl) {
  auto* self = static_cast<Thread::Impl*>(impl);
  self->run(self->argument);
  return nullptr;
}

}  // namespace

Thread::Thread() = default;
Thread::~Thread() { Join(); }

bool Thread::Start(void (*run)(void*), void* argument) {
  auto impl = std::make_unique<Impl>();
  impl->run = run;
  impl->argument = argument;
  // The new thread takes this mask: the clean-up signals, blocked while a file is created or
  // renamed, must not reach the process through a thread that does not block them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const int started = pthread_create(&impl->thread, nullptr, RunThread, impl.get());
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (started != 0) return false;
  m_impl = std::move(impl);
  return true;
}

void Thread::Join() {
  if (!m_impl) return;
  pthread_join(m_impl->thread, nullptr);
  m_impl.reset();
}

}  // namespace platform
