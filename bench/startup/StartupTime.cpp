// Exec to mapped window: starts each program in turn, as an X client sees it. It watches the root
// window for the first MapNotify of a new top-level window (with no window manager, top-level
// windows are the root's children), then ends the program, and reports the median of each.
// Usage: StartupTime RUNS PROGRAM...   (under an X server without a window manager)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the program's window being mapped; negative if it never was.
double TimeToMap(xcb_connection_t* connection, const char* program) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  double elapsed = -1;
  const Clock::time_point deadline = start + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (event == nullptr) {
      if (xcb_connection_has_error(connection) != 0) break;
      usleep(100);
      continue;
    }
    const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
    std::free(event);
    if (mapped) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "Usage: StartupTime RUNS PROGRAM...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "StartupTime: cannot connect to the X server\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  std::vector<std::vector<double>> times(static_cast<std::size_t>(argc - 2));
  // Alternating, so that whatever the machine does meanwhile falls on every program alike.
  for (int run = 0; run < runs + 1; ++run) {
    for (int i = 2; i < argc; ++i) {
      const double ms = TimeToMap(connection, argv[i]);
      if (ms < 0) {
        std::fprintf(stderr, "StartupTime: %s showed no window\n", argv[i]);
        return 1;
      }
      if (run > 0) times[static_cast<std::size_t>(i - 2)].push_back(ms);  // the first warms caches
    }
  }
  for (int i = 2; i < argc; ++i) {
    std::printf("%s\t%.1f ms\n", argv[i], Median(times[static_cast<std::size_t>(i - 2)]));
  }
  xcb_disconnect(connection);
  return 0;
}
