// Exec to the window as the user sees it: starts each program in turn, as an X client sees it. It
// watches the root window for the first MapNotify of a new top-level window (with no window
// manager, top-level windows are the root's children), then reads the window's pixels over and
// over until they have stayed the same for half a second: the first frame that equals that last
// one is the first in which everything, every control's text included, is drawn. Then it ends
// the program, and reports the median of each time.
// Usage: StartupTime [--frames] RUNS [--as LABEL] [--env NAME=VALUE]... PROGRAM...
// (under an X server without a window manager); --as and --env apply to the program after them.
// --frames also prints every distinct frame of every run: its time, place and size, and whether
// it is of one colour only, that is, blank; and a line "end" after each run's.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

struct Times {
  double mapped = -1;  ///< milliseconds from fork to the window mapped
  double drawn = -1;   ///< to the first frame that equals the last
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Frame {
  double at = 0;  ///< milliseconds since fork
  std::uint64_t hash = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool blank = false;  ///< all of one colour
};

// The window's place, size and pixels, hashed; a hash of 0 where it cannot be read (being
// resized, say).
Frame ReadFrame(xcb_connection_t* connection, xcb_window_t window) {
  Frame frame;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return frame;
  frame.x = geometry->x;
  frame.y = geometry->y;
  frame.width = geometry->width;
  frame.height = geometry->height;
  std::free(geometry);
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                        static_cast<std::uint16_t>(frame.width),
                                        static_cast<std::uint16_t>(frame.height), ~0u),
                          nullptr);
  if (image == nullptr) return frame;
  std::uint64_t hash =
      1469598103934665603ull ^ (static_cast<std::uint64_t>(frame.width) << 16 | frame.height);
  const std::uint8_t* data = xcb_get_image_data(image);
  const int length = xcb_get_image_data_length(image);
  frame.blank = true;
  for (int i = 0; i < length; ++i) {
    hash = (hash ^ data[i]) * 1099511628211ull;
    if (i >= 4 && data[i] != data[i % 4]) frame.blank = false;
  }
  std::free(image);
  frame.hash = hash == 0 ? 1 : hash;
  return frame;
}

Times TimeToDrawn(xcb_connection_t* connection, const Program& program, bool printFrames) {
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
  Times times;
  xcb_window_t window = XCB_NONE;
  const Clock::time_point deadline = start + std::chrono::seconds(20);
  while (window == XCB_NONE && Clock::now() < deadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (event == nullptr) {
      if (xcb_connection_has_error(connection) != 0) break;
      usleep(100);
      continue;
    }
    if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
      times.mapped = Since(start);
      window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
    }
    std::free(event);
  }
  if (window != XCB_NONE) {
    std::vector<Frame> frames;
    double lastChange = Since(start);
    // Done once the window has shown something and then stayed as it is: a slow machine may keep
    // it blank for longer than any quiet spell.
    bool drawn = false;
    while ((!drawn || Since(start) - lastChange < 500) && Clock::now() < deadline) {
      Frame frame = ReadFrame(connection, window);
      frame.at = Since(start);
      if (frame.hash != 0 && (frames.empty() || frames.back().hash != frame.hash)) {
        frames.push_back(frame);
        lastChange = frame.at;
        drawn = drawn || !frame.blank;
      }
      usleep(200);
    }
    for (const Frame& frame : frames) {
      if (times.drawn < 0 && frame.hash == frames.back().hash) times.drawn = frame.at;
      if (printFrames) {
        std::printf("frame\t%.1f ms\t%d,%d\t%dx%d\t%s\n", frame.at, frame.x, frame.y, frame.width,
                    frame.height, frame.blank ? "blank" : "drawn");
      }
    }
    if (printFrames) std::printf("end\t%s\n", program.label.c_str());
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return times;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bool printFrames = false;
  if (argc > 1 && std::string(argv[1]) == "--frames") {
    printFrames = true;
    --argc;
    ++argv;
  }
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
    std::fprintf(stderr,
                 "Usage: StartupTime [--frames] RUNS [--as LABEL] [--env NAME=VALUE]... "
                 "PROGRAM...\n");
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

  std::vector<std::vector<double>> mapped(programs.size());
  std::vector<std::vector<double>> drawn(programs.size());
  // Alternating, so that whatever the machine does meanwhile falls on every program alike.
  const int warmUp = printFrames ? 0 : 1;
  for (int run = 0; run < runs + warmUp; ++run) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const Times times = TimeToDrawn(connection, programs[i], printFrames);
      if (times.mapped < 0 || times.drawn < 0) {
        std::fprintf(stderr, "StartupTime: %s showed no window\n", programs[i].path.c_str());
        return 1;
      }
      if (run >= warmUp) {  // the first warms the system's caches
        mapped[i].push_back(times.mapped);
        drawn[i].push_back(times.drawn);
      }
    }
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::printf("%s\t%.1f ms\t%.1f ms\n", programs[i].label.c_str(), Median(mapped[i]),
                Median(drawn[i]));
  }
  xcb_disconnect(connection);
  return 0;
}
