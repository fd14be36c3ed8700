/*
 * Puts its own rename() and unlink() in front of the C library's and makes chosen calls fail
 * without touching a file. Each wrapper asks Planned() for an errno and passes the call on if it
 * gets 0. The plan and its counters are shared by the whole process under one mutex; they come
 * from PlanFailingCalls(), or from the environment at the first counted call if no plan was set
 * before.
 */
#include "support/FailingCalls.h"

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
  std::string call;
  int nth;
  int code;
};

struct Plan {
  std::mutex lock;
  bool read = false;
  std::vector<Failure> failures;
  int renames = 0;
  int unlinks = 0;
};

Plan& ThePlan() {
  static Plan plan;
  return plan;
}

int ErrnoByName(const std::string& name) {
  static const struct {
    const char* name;
    int code;
  } kCodes[] = {{"EEXIST", EEXIST}, {"EPERM", EPERM}, {"EACCES", EACCES}, {"EIO", EIO},
                {"EBUSY", EBUSY},   {"EROFS", EROFS}, {"ENOSPC", ENOSPC}};
  for (const auto& entry : kCodes) {
    if (name == entry.name) return entry.code;
  }
  std::fprintf(stderr, "failing calls: unknown errno %s\n", name.c_str());
  std::abort();
}

// The caller holds the plan's lock. In "rename#2=EBUSY" the hash is at 6 and the equals sign at 8,
// which gives the call "rename", the number 2 and the name "EBUSY".
void Parse(Plan& plan, const char* text) {
  plan.failures.clear();
  plan.renames = plan.unlinks = 0;
  std::istringstream entries(text != nullptr ? text : "");
  for (std::string entry; entries >> entry;) {
    const auto hash = entry.find('#');
    const auto equals = entry.find('=');
    if (hash == std::string::npos || equals == std::string::npos || equals < hash) {
      std::fprintf(stderr, "failing calls: cannot read %s\n", entry.c_str());
      std::abort();
    }
    plan.failures.push_back({entry.substr(0, hash),
                             std::atoi(entry.substr(hash + 1, equals - hash - 1).c_str()),
                             ErrnoByName(entry.substr(equals + 1))});
  }
  plan.read = true;
}

bool NamesTheProgramFile(const char* path) {
  const char* slash = std::strrchr(path, '/');
  // Ten characters are the length of vornex.prg, so a longer name that begins with it, such as
  // vornex.prg.cover, matches too.
  return std::strncmp(slash != nullptr ? slash + 1 : path, "vornex.prg", 10) == 0;
}

// The errno the plan makes this call fail with, or 0.
int Planned(const char* call, const char* path, const char* other = nullptr) {
  if (!NamesTheProgramFile(path) && (other == nullptr || !NamesTheProgramFile(other))) return 0;
  Plan& plan = ThePlan();
  std::lock_guard<std::mutex> hold(plan.lock);
  if (!plan.read) Parse(plan, std::getenv("VORNEX_FAILING_CALLS"));
  const bool isRename = std::strcmp(call, "rename") == 0;
  // A call that is made to fail counts as well, so failing the first two renames takes both
  // rename#1 and rename#2.
  const int nth = isRename ? ++plan.renames : ++plan.unlinks;
  for (const Failure& failure : plan.failures) {
    if (failure.call == call && failure.nth == nth) return failure.code;
  }
  return 0;
}

template <typename Function>
Function Real(const char* name) {
  // RTLD_NEXT looks only in the objects after this one; a default lookup could find the wrapper
  // itself, which would then call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace testsupport {

void PlanFailingCalls(const char* plan) {
  Plan& state = ThePlan();
  std::lock_guard<std::mutex> hold(state.lock);
  Parse(state, plan);
}

}  // namespace testsupport

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (const int code = Planned("rename", from, to)) {
    errno = code;
    return -1;
  }
  return real(from, to);
}

extern "C" int unlink(const char* path) noexcept {
  static const auto real = Real<int (*)(const char*)>("unlink");
  if (const int code = Planned("unlink", path)) {
    errno = code;
    return -1;
  }
  return real(path);
}
