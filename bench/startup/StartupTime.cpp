// Exec to mapped window: starts each program in turn, as an X client sees it. It watches the root
// window for the first MapNotify of a new top-level window (with no window manager, top-level
// windows are the root's children), then ends the program, and reports the median of each.
// Usage: StartupTime RUNS [--as LABEL] [--env NAME=VALUE]... PROGRAM...
// (under an X server without a window manager); --as and --env apply to the program after them.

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

struct Program {
  std::string label;
  std::string path;
  std::vector<std::string> environment;  // NAME=VALUE, set for it alone
};

// Milliseconds from fork to the program's window being mapped; negative if it never was.
double TimeToMap(xcb_connection_t* connection, const Program& program) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& setting : program.environment) {
      const std::size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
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
  std::vector<Program> programs;
  Program next;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--as" || argument == "--env") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (argument == "--as") {
        next.label = value;
      } else if (value.find('=') != std::string::npos) {
        next.environment.push_back(value);
      } else {
        programs.clear();
        break;
      }
      continue;
    }
    next.path = argument;
    if (next.label.empty()) next.label = argument;
    programs.push_back(next);
    next = Program();
  }
  if (argc < 3 || programs.empty() || !next.environment.empty() || !next.label.empty()) {
    std::fprintf(stderr, "Usage: StartupTime RUNS [--as LABEL] [--env NAME=VALUE]... PROGRAM...\n");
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

  std::vector<std::vector<double>> times(programs.size());
  // Alternating, so that whatever the machine does meanwhile falls on every program alike.
  for (int run = 0; run < runs + 1; ++run) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const double ms = TimeToMap(connection, programs[i]);
      if (ms < 0) {
        std::fprintf(stderr, "StartupTime: %s showed no window\n", programs[i].path.c_str());
        return 1;
      }
      if (run > 0) times[i].push_back(ms);  // the first warms the system's caches
    }
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::printf("%s\t%.1f ms\n", programs[i].label.c_str(), Median(times[i]));
  }
  xcb_disconnect(connection);
  return 0;
}
