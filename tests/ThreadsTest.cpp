// A condition that threads waiting for different things share: every waiter whose wait is over
// wakes, whatever a thread that starts waiting right after the wake does. A wake taken by a
// waiter that came after it leaves the waiter it was meant for asleep until the next wake,
// which here never comes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/Threads.h"

namespace platform {
namespace {

constexpr int kRounds = 1000;
constexpr int kMostWaiters = 4;
// A waiter whose wait is over wakes within microseconds; a machine under load may take a while.
constexpr std::chrono::seconds kLimit{10};

enum class Wake { kOne, kAll };

struct ConditionCase {
  const char* label;
  int waiters;  ///< each waiting for a flag of its own when the wake comes
  /// kOne: WakeOne once for each flag set; kAll: WakeAll once. WakeOne wakes some waiter, not a
  /// chosen one: with it, every waiter's flag is set.
  Wake wake;
  bool everyFlag;  ///< every waiter's flag set, or only that of the last to start waiting
  bool holding;    ///< the wake made with the mutex held, or right after letting go of it
};

void PrintTo(const ConditionCase& row, std::ostream* out) { *out << row.label; }

// One round, with a mutex and a condition of its own: the waiters, the wake, and one more
// thread that starts waiting for a flag of its own (the last) as soon as the wake is made.
struct Round {
  Mutex mutex;
  Condition condition;
  bool ready[kMostWaiters + 1] = {};
  bool done[kMostWaiters + 1] = {};
  int waiting = 0;
  int order[kMostWaiters] = {};  ///< the waiters in the order they started waiting
  std::atomic<bool> woken{false};
};

struct Party;

struct Waiter {
  Party* party;
  int index;
  bool late;
};

// The threads, which last for all rounds (on Wine a thread takes milliseconds to start), and the
// round they take part in.
struct Party {
  std::atomic<Round*> round{nullptr};
  std::atomic<int> number{0};    ///< of the round the threads may take part in
  std::atomic<int> finished{0};  ///< threads done with it
  std::atomic<bool> over{false};
  std::unique_ptr<Round> owned;  ///< the round, until the next
  Waiter waiters[kMostWaiters + 1] = {};
  Thread threads[kMostWaiters + 1];  ///< last, so joined first
};

// Lets the other threads run; MinGW's std::this_thread::yield does nothing.
void Pause() {
#ifdef _WIN32
  Sleep(0);
#else
  std::this_thread::yield();
#endif
}

void TakePart(void* argument) {
  const Waiter& self = *static_cast<const Waiter*>(argument);
  Party& party = *self.party;
  for (int number = 1;; ++number) {
    while (party.number.load() < number) {
      if (party.over.load()) return;
      Pause();
    }
    Round& round = *party.round.load();
    while (self.late && !round.woken.load()) Pause();
    round.mutex.Lock();
    if (!self.late) round.order[round.waiting++] = self.index;
    while (!round.ready[self.index]) round.condition.Wait(round.mutex);
    round.done[self.index] = true;
    round.mutex.Unlock();
    ++party.finished;
  }
}

// Polls `holds` until it holds or the limit passes; whether it held.
template <typename Holds>
bool Within(Holds holds) {
  const auto end = std::chrono::steady_clock::now() + kLimit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pause();
  }
  return true;
}

// The same with the mutex held, which it still holds on return. Polled without a pause, so
// that a wake made next often comes while the last waiter is still on its way to sleep, where
// a late comer could take its wake.
template <typename Holds>
bool LockWhen(Round& round, Holds holds) {
  const auto end = std::chrono::steady_clock::now() + kLimit;
  for (;;) {
    round.mutex.Lock();
    if (holds()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    round.mutex.Unlock();
  }
}

class ConditionTest : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, EveryWaiterWhoseFlagIsSetWakesWhoeverStartsWaitingAfterTheWake) {
  const ConditionCase& row = GetParam();
  const int threadCount = row.waiters + 1;
  const int wakes = row.wake == Wake::kOne && row.everyFlag ? row.waiters : 1;
  auto party = std::make_unique<Party>();
  for (int i = 0; i < threadCount; ++i) {
    party->waiters[i] = Waiter{party.get(), i, i == row.waiters};
    if (!party->threads[i].Start(TakePart, &party->waiters[i])) {
      party->over = true;
      FAIL() << "no thread started";
    }
  }

  for (int number = 1; number <= kRounds; ++number) {
    party->owned = std::make_unique<Round>();
    Round* round = party->owned.get();
    party->round = round;
    party->finished = 0;
    party->number = number;

    const bool allWaiting = LockWhen(*round, [&] { return round->waiting == row.waiters; });
    const int last = round->order[row.waiters - 1];
    for (int i = 0; i < row.waiters; ++i) round->ready[i] = row.everyFlag || i == last;
    if (!row.holding) round->mutex.Unlock();
    for (int i = 0; i < wakes; ++i) {
      if (row.wake == Wake::kAll) {
        round->condition.WakeAll();
      } else {
        round->condition.WakeOne();
      }
    }
    round->woken = true;
    if (row.holding) round->mutex.Unlock();

    const bool woke = LockWhen(*round, [&] {
      for (int i = 0; i < row.waiters; ++i) {
        if (round->ready[i] && !round->done[i]) return false;
      }
      return true;
    });
    std::string asleep;
    for (int i = 0; i < row.waiters; ++i) {
      if (round->ready[i] && !round->done[i]) asleep += " " + std::to_string(i);
    }
    for (bool& ready : round->ready) ready = true;
    round->condition.WakeAll();
    round->mutex.Unlock();
    const bool ended = Within([&] { return party->finished == threadCount; });
    const int finished = party->finished;
    if (!allWaiting || !woke) party->over = true;
    // Left to the threads, never freed, where one stays asleep: it cannot be joined.
    if (!ended) static_cast<void>(party.release());

    ASSERT_TRUE(allWaiting) << "round " << number << ": not every waiter waiting after "
                            << kLimit.count() << " s";
    ASSERT_TRUE(woke) << "round " << number << " of " << kRounds << ": waiter(s)" << asleep
                      << " with the flag set still asleep " << kLimit.count()
                      << " s after the wake";
    ASSERT_TRUE(ended) << "round " << number << ": " << finished << " of " << threadCount
                       << " threads done " << kLimit.count() << " s after every flag was set";
  }
  party->over = true;
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, ConditionTest,
    testing::Values(ConditionCase{"OneWaiterWokenHolding", 1, Wake::kOne, true, true},
                    ConditionCase{"OneWaiterWokenAfter", 1, Wake::kOne, true, false},
                    ConditionCase{"ThreeWaitersWokenOneByOne", 3, Wake::kOne, true, true},
                    ConditionCase{"AllWokenForTheLast", 4, Wake::kAll, false, true},
                    ConditionCase{"AllWokenForTheLastAfter", 4, Wake::kAll, false, false},
                    ConditionCase{"AllWokenForEvery", 4, Wake::kAll, true, false}),
    [](const testing::TestParamInfo<ConditionCase>& row) { return row.param.label; });

}  // namespace
}  // namespace platform
