/*
 * Runs programs as child processes and drives a private Xvfb screen for end-to-end tests. Child
 * spawns a program with its descriptors routed, and RunCommand builds on it to collect output.
 * VirtualDisplay holds the server as one Child and openbox, if started, as another; it sends input
 * through xdotool runs but reads pixels, geometry and properties over its own Xlib connection.
 * That connection exists only after the server has reported its number, so all else on the display
 * follows the constructor. Waiting is done by polling against a steady-clock deadline. Pictures
 * are tightly packed RGB, three bytes a pixel, row by row from the top.
 */
#include "e2e/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;

// Starts from the test's own environment and applies the changes in order, so a later change to
// the same name wins. Whole "NAME=value" entries are stored under their name, ready to hand to the
// child.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry;
  }
  for (const std::string& change : changes) {
    std::size_t eq = change.find('=');
    std::string name = change.substr(0, eq);
    // Nothing after the equals sign means remove: "WAYLAND_DISPLAY=" takes the variable out of the
    // child's environment instead of setting it to an empty string.
    if (eq + 1 == change.size()) vars.erase(name);
    else vars[name] = change;
  }
  std::vector<std::string> env;
  for (auto& [name, entry] : vars) env.push_back(entry);
  return env;
}

// Searches the PATH of the test process, not one given in a child's changes. A name with a slash
// comes back unchecked, so a wrong path shows up only when it is spawned. An empty result means
// not found.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

Display* X(void* x) { return static_cast<Display*>(x); }

// A window that went away between two requests is no reason to end the test program, which is
// what Xlib's own handler would do.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool OnPath(const std::string& name) { return !FindOnPath(name).empty(); }

// Collects the descriptor and directory changes as spawn actions, which the child carries out in
// the order they were added. Throws if the program cannot be started, so a constructed Child has a
// process to wait for.
Child::Child(const Setup& setup) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A given descriptor wins over a file, and with neither the stream goes to /dev/null. The copy
  // made by dup2 stays open across exec even when the original is marked close-on-exec.
  auto route = [&](int fd, int given, const std::filesystem::path& file, int flags) {
    if (given >= 0) posix_spawn_file_actions_adddup2(&actions, given, fd);
    else posix_spawn_file_actions_addopen(&actions, fd, file.empty() ? "/dev/null" : file.c_str(), flags, 0644);
  };
  route(0, setup.stdinFd, {}, O_RDONLY);
  route(1, setup.stdoutFd, setup.out, O_WRONLY | O_CREAT | O_TRUNC);
  route(2, setup.stderrFd, setup.err, O_WRONLY | O_CREAT | O_TRUNC);
  // The extra descriptor lands on number 3 whatever its number here; the Xvfb command line counts
  // on that.
  if (setup.extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, setup.extraFd, 3);
  // Comes after the opens, so relative output paths are resolved against the test's directory, not
  // the child's.
  if (!setup.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: a Ctrl+C typed at the test's terminal does not reach it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  const std::string program = FindOnPath(setup.args.at(0));
  std::vector<std::string> env = Environment(setup.env);
  // These hold bare pointers into setup.args, env and program, all of which must outlive the spawn
  // call. Both arrays end in a null pointer, as exec requires.
  std::vector<char*> argv, envp;
  for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  argv[0] = const_cast<char*>(program.c_str());
  // An empty program name means the search failed; it is reported as ENOENT through the same error
  // path as a failed spawn.
  int rc = program.empty() ? ENOENT : posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) throw std::runtime_error("cannot start " + setup.args[0] + ": " + std::strerror(rc));
}

Child::~Child() {
  // Once the status is known the process has been reaped and its number may belong to another
  // process, so it must not be signalled.
  if (status_ || pid_ < 0) return;
  kill(pid_, SIGKILL);
  int status;
  // SIGKILL cannot be caught, so this blocking wait ends soon, and it keeps a zombie from staying
  // behind.
  waitpid(pid_, &status, 0);
}

// Polls every 5 ms and looks at least once, even with a zero timeout. On timeout the result is
// empty and the child runs on. The status is kept, since a process can be reaped only once; later
// calls return it at once.
std::optional<int> Child::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Follows the shell's convention: exit code 3 gives 3, while death by SIGTERM, signal 15,
      // gives 128 + 15 = 143.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(5ms);
  }
  return status_;
}

void Child::Signal(int signal) const {
  if (!status_) kill(pid_, signal);
}

// Gives one line per thread with its id, name, state letter and the kernel function it sleeps in,
// to show where a hung child is stuck.
std::string ThreadReport(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  std::string report;
  // With the error code passed in, a task folder that cannot be opened gives an empty range
  // instead of an exception, and the report says the process is gone.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    auto read = [&](const char* name) {
      std::ifstream in(task.path() / name);
      std::string text;
      std::getline(in, text);
      return text;
    };
    const std::string stat = read("stat");
    // The thread's name stands in parentheses and may itself contain spaces or a closing one, so
    // the last one is sought. In "12 (a) b) S 1" the state letter S lies two characters after it.
    const std::size_t close = stat.rfind(')');
    const std::string state = close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
    report += task.path().filename().string() + " " + read("comm") + " " + state + " " + read("wchan") + "\n";
  }
  return report.empty() ? "(no threads: the process is gone)\n" : report;
}

// The result is empty if the pipe cannot be made or the command has not ended in time; a command
// still running is then killed by Child's destructor. Output is appended to what the string
// already holds.
std::optional<int> RunCommand(const Child::Setup& setup, std::chrono::milliseconds timeout, std::string* out) {
  int fds[2] = {-1, -1};
  Child::Setup piped = setup;
  if (out) {
    // Close-on-exec keeps both pipe ends out of other programs; this child gets only the copy on
    // its standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    piped.stdoutFd = fds[1];
  }
  Child child(piped);
  if (out) {
    // While this process holds the write end, the read below would never see the end of the
    // output.
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fd{fds[0], POLLIN, 0};
      // Each poll gets only the time left, so output that trickles in cannot stretch the loop past
      // the deadline.
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      out->append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
  }
  return child.Wait(timeout);
}

// Names the absent tools for a message, for example "Xvfb and xdotool"; empty when both are there.
std::string VirtualDisplay::Missing() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : " and ") + tool;
  return missing;
}

// Xvfb picks a free display number itself and writes it to the descriptor of -displayfd once it
// accepts connections.
VirtualDisplay::VirtualDisplay(const std::string& screen) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  Child::Setup setup;
  setup.args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
  setup.extraFd = fds[1];
  server_.emplace(setup);
  // With the parent's copy closed, an Xvfb that exits early ends the pipe, and the loop stops at
  // once instead of waiting out the 20 seconds.
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The number may arrive in pieces, so only the newline shows it is complete: "99" could be the
  // start of a longer one. "99\n" becomes the display name ":99".
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{fds[0], POLLIN, 0};
    if (poll(&fd, 1, 200) <= 0) continue;
    char buffer[32];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start within 20 s");
  name_ = ":" + number.substr(0, number.find('\n'));
  // The handler is global to the process, not tied to this connection. A test that wants its own
  // must set it after constructing the display.
  XSetErrorHandler(IgnoreXError);
  x_ = XOpenDisplay(name_.c_str());
  if (!x_) throw std::runtime_error("cannot connect to Xvfb on " + name_);
}

// The order matters: the window manager goes while its server still runs, and the connection is
// closed before the server stops, since Xlib ends the process on a lost connection. Whatever
// outlives its 5 seconds is killed when its Child is destroyed.
VirtualDisplay::~VirtualDisplay() {
  if (windowManager_) {
    windowManager_->Signal(SIGTERM);
    windowManager_->Wait(5s);
  }
  if (x_) XCloseDisplay(X(x_));
  server_->Signal(SIGTERM);
  server_->Wait(5s);
}

// True only if xdotool ended in time with status 0. The child gets this display's variable, so
// input cannot reach the desktop the tests are started from.
bool VirtualDisplay::Xdotool(const std::vector<std::string>& args, std::string* out) const {
  Child::Setup setup;
  setup.args = {"xdotool"};
  setup.args.insert(setup.args.end(), args.begin(), args.end());
  setup.env = {DisplayEnv()};
  std::optional<int> status = RunCommand(setup, 10s, out);
  return status && *status == 0;
}

std::optional<unsigned long> VirtualDisplay::FindWindow(const std::string& titlePrefix,
                                                        std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    std::string out;
    // The name is matched as a regular expression, anchored at the start. Several windows may
    // match, one id to a line; stoul stops at the first newline and so takes the first.
    if (Xdotool({"search", "--onlyvisible", "--name", "^" + titlePrefix}, &out) && !out.empty())
      return std::stoul(out);
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool VirtualDisplay::Focus(unsigned long window) const {
  const std::string id = std::to_string(window);
  // Puts the pointer inside the window too, at 20,20 from its corner.
  return Xdotool({"windowfocus", id}) && Xdotool({"mousemove", "--window", id, "20", "20"});
}

bool VirtualDisplay::Type(const std::string& text) const { return Xdotool({"type", "--delay", "40", text}); }
bool VirtualDisplay::Key(const std::string& keyName) const { return Xdotool({"key", keyName}); }

// Sends the message a window manager sends when its close button is pressed, so the program can
// shut down in its own way. DestroyWindow, by contrast, removes the window without asking.
void VirtualDisplay::RequestClose(unsigned long window) const {
  Display* x = X(x_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

void VirtualDisplay::DestroyWindow(unsigned long window) const {
  Display* x = X(x_);
  XDestroyWindow(x, window);
  // Waits until the server has handled the request, so the window is gone when this returns.
  XSync(x, False);
}

// Returns an image without pixels if the window is gone or cannot be grabbed, so callers test rgb
// for emptiness.
VirtualDisplay::Image VirtualDisplay::Capture(unsigned long window) const {
  Display* x = X(x_);
  Image image;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes)) return image;
  XImage* grabbed = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!grabbed) return image;
  image.width = attributes.width;
  image.height = attributes.height;
  image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int px = 0; px < image.width; ++px) {
      unsigned long pixel = XGetPixel(grabbed, px, y);
      // The shifts fit a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, as
      // on the 24-bit screens: 0x102030 gives 0x10, 0x20, 0x30.
      image.rgb.push_back(static_cast<uint8_t>((pixel & grabbed->red_mask) >> 16));
      image.rgb.push_back(static_cast<uint8_t>((pixel & grabbed->green_mask) >> 8));
      image.rgb.push_back(static_cast<uint8_t>(pixel & grabbed->blue_mask));
    }
  XDestroyImage(grabbed);
  return image;
}

// Waits for a picture that differs from the one before and has stopped changing, so a half-drawn
// one is not returned. Empty if that does not happen in time.
std::optional<VirtualDisplay::Image> VirtualDisplay::AwaitNewPicture(unsigned long window, const Image& before,
                                                                     std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Image last = before;
  int still = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(60ms);
    Image now = Capture(window);
    if (now == before || now.rgb.empty()) continue;
    // The first sight of a new picture sets the count to 0, so it takes three more equal captures,
    // 60 ms apart, to reach 3.
    still = now == last ? still + 1 : 0;
    last = std::move(now);
    if (still >= 3) return last;
  }
  return std::nullopt;
}

// Empty when xdotool fails, which differs from a window whose title is the empty string.
std::optional<std::string> VirtualDisplay::Title(unsigned long window) const {
  std::string out;
  if (!Xdotool({"getwindowname", std::to_string(window)}, &out)) return std::nullopt;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool VirtualDisplay::HaveWindowManager() { return OnPath("openbox"); }

// The window manager has taken the display once the root names its check window (EWMH).
bool VirtualDisplay::StartWindowManager() {
  if (!HaveWindowManager()) return false;
  Child::Setup setup;
  setup.args = {"openbox"};
  setup.env = {DisplayEnv()};
  windowManager_.emplace(setup);
  Display* x = X(x_);
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property is still a Success, only with no items, so the count has to be checked as
    // well.
    const bool named = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                          &after, &data) == Success && count == 1;
    if (data) XFree(data);
    if (named) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

namespace {

// Whether the window is on show with its top left corner at the screen's. A window that the window
// manager has yet to map again is still where it was created, at that corner.
bool ShownAlongTheTop(Display* x, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable) return false;
  int atX = -1, atY = -1;
  Window child = 0;
  return XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &atX, &atY, &child) && atX == 0 && atY == 0;
}

}  // namespace

// Maps a dock window along the top and reserves its rows. Returns true once the work area begins
// below it and the panel itself is in view at the corner. The window is left to the connection,
// which removes it on closing.
bool VirtualDisplay::AddTopPanel(int height) {
  Display* x = X(x_);
  const Window root = DefaultRootWindow(x);
  const int width = DisplayWidth(x, DefaultScreen(x));
  const Window panel = XCreateSimpleWindow(x, root, 0, 0, width, height, 0, 0, 0x303030);
  const Atom type = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
  // Format 32 properties are passed to Xlib as arrays of long, even where a long has 64 bits; Atom
  // is an unsigned long, so its address will do.
  XChangeProperty(x, panel, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each along its edge
  const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
  // For a panel of 100 rows on a screen 1366 wide, the third value is 100 and the tenth 1365, the
  // last column it covers. The older _NET_WM_STRUT below takes just the first four values.
  XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 4);
  // A position of its own, or openbox places the dock as it places any new window, in the middle of
  // the screen, over the windows it keeps out of the top.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(x, panel, &hints);
  const Atom workArea = XInternAtom(x, "_NET_WORKAREA", False);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (int k = 0; std::chrono::steady_clock::now() < deadline; ++k) {
    // A window manager that is still starting may pass over a dock mapped meanwhile: it is mapped
    // again every second until it is taken.
    if (k % 20 == 0) {
      XUnmapWindow(x, panel);
      XMapWindow(x, panel);
      XFlush(x);
    }
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool taken = false;
    // The work area is x, y, width and height for each desktop; four values cover the first. Its y
    // must have moved down to the panel's height, such as from 0 to 100.
    if (XGetWindowProperty(x, root, workArea, 0, 4, False, XA_CARDINAL, &actual, &format, &count, &after, &data) ==
            Success &&
        count >= 4)
      taken = reinterpret_cast<const long*>(data)[1] >= height;
    if (data) XFree(data);
    if (taken && ShownAlongTheTop(x, panel)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Gives the position of the window's contents on the screen, without the frame, and the frame's
// widths apart. The frame's left edge is thus x - left. A window that is gone gives a default
// Geometry.
VirtualDisplay::Geometry VirtualDisplay::WindowGeometry(unsigned long window) const {
  Display* x = X(x_);
  Geometry geometry;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes)) return geometry;
  Window child = 0;
  // A window manager may put the window inside a frame of its own, and the attributes' position is
  // then relative to that frame, so it is translated to the root.
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &geometry.x, &geometry.y, &child);
  geometry.width = attributes.width;
  geometry.height = attributes.height;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      count == 4) {
    const long* extents = reinterpret_cast<const long*>(data);
    // EWMH orders the extents left, right, top, bottom. Without the property the fields keep their
    // defaults.
    geometry.left = static_cast<int>(extents[0]);
    geometry.right = static_cast<int>(extents[1]);
    geometry.top = static_cast<int>(extents[2]);
    geometry.bottom = static_cast<int>(extents[3]);
  }
  if (data) XFree(data);
  return geometry;
}

// A file that cannot be opened or decoded leaves rgb empty; after a failed decode width and height
// are still set, so test rgb, not the size.
VirtualDisplay::Image ReadPng(const std::filesystem::path& path) {
  VirtualDisplay::Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  // Must be set before the size is computed: libpng converts to this format, and 640 x 496 pixels
  // then take 640 * 496 * 3 = 952320 bytes.
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) image.rgb.clear();
  return image;
}

bool WritePng(const VirtualDisplay::Image& image, const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng the rows follow one another without padding, as Capture lays
  // them out.
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

// The rows [first, first + count) of the picture.
VirtualDisplay::Image Rows(const VirtualDisplay::Image& image, int first, int count) {
  VirtualDisplay::Image part{image.width, count, {}};
  const auto begin = image.rgb.begin() + static_cast<std::ptrdiff_t>(first) * image.width * 3;
  part.rgb.assign(begin, begin + static_cast<std::ptrdiff_t>(count) * image.width * 3);
  return part;
}

// Enlarges by whole steps without blending, for scales of 1 and up: at scale 2, column 5 comes
// from column 5 / 2 = 2, so each pixel becomes a 2 x 2 block.
VirtualDisplay::Image ScaledBy(const VirtualDisplay::Image& image, int scale) {
  VirtualDisplay::Image scaled{image.width * scale, image.height * scale, {}};
  scaled.rgb.resize(static_cast<std::size_t>(scaled.width) * scaled.height * 3);
  for (int y = 0; y < scaled.height; ++y)
    for (int x = 0; x < scaled.width; ++x)
      for (int c = 0; c < 3; ++c)
        scaled.rgb[(static_cast<std::size_t>(y) * scaled.width + x) * 3 + c] =
            image.rgb[(static_cast<std::size_t>(y / scale) * image.width + x / scale) * 3 + c];
  return scaled;
}

}  // namespace dsa98::e2e
