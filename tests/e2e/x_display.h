// What the window's end-to-end tests need of the outside world: processes of their own, a
// virtual X server on a free display number, xdotool for the keys, and what a window manager and
// a screen grabber would do (close a window, read its pixels).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dsa98::e2e {

// For a run that opens a window: the display libraries SDL loads and unloads again (D-Bus, Mesa)
// leave allocations behind that LeakSanitizer cannot attribute, so the sanitizer build does not
// look for leaks there. Nothing in the release build reads it.
inline constexpr char kNoLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0";

// A process the test started; killed and reaped when the object goes, if it still runs.
class Child {
 public:
  struct Setup {
    std::vector<std::string> args;       // args[0] is a path or a name looked up on PATH
    std::vector<std::string> env;        // NAME=value set, or NAME= removed
    std::filesystem::path cwd;           // empty: the test's own
    std::filesystem::path out, err;      // empty: /dev/null
    int stdinFd = -1, stdoutFd = -1, stderrFd = -1;  // given descriptors instead (a pty)
    int extraFd = -1;                    // passed on as descriptor 3
  };
  explicit Child(const Setup& setup);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit status (128 + N for signal N), or nothing when it still runs after the timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  void Signal(int signal) const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// What each thread of a process is doing, one line each ("TID NAME STATE WAITING-IN"), for the
// message of a run that did not end when it should have.
std::string ThreadReport(pid_t pid);

// Runs a command to its end; nothing when it did not end within the timeout (it is killed).
std::optional<int> RunCommand(const Child::Setup& setup, std::chrono::milliseconds timeout, std::string* out = nullptr);

// Whether the program is on PATH.
bool OnPath(const std::string& name);

// An Xvfb server of the test's own on a display number it picks itself.
class VirtualDisplay {
 public:
  // What the machine lacks for it ("Xvfb", "xdotool"), or "" when nothing.
  static std::string Missing();
  // Throws std::runtime_error when the server does not come up within 20 s. `screen` is Xvfb's
  // WIDTHxHEIGHTxDEPTH.
  explicit VirtualDisplay(const std::string& screen = "1600x1000x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N"
  std::string DisplayEnv() const { return "DISPLAY=" + name_; }

  // Runs xdotool on this display; true when it succeeded within 10 s.
  bool Xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const;
  // The first window whose title starts with the prefix, waiting up to the timeout.
  std::optional<unsigned long> FindWindow(const std::string& titlePrefix, std::chrono::milliseconds timeout) const;
  // Focuses the window and types keys into it (xdotool's key names, one after another).
  bool Focus(unsigned long window) const;
  bool Type(const std::string& text) const;
  bool Key(const std::string& keyName) const;
  // Asks the window to close, as a window manager does when its close button is clicked.
  void RequestClose(unsigned long window) const;
  // Destroys the window from the test's own connection, as any other client of the display may.
  void DestroyWindow(unsigned long window) const;
  // The window's pixels, RGB, rows top to bottom; empty when it cannot be read.
  struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    friend bool operator==(const Image&, const Image&) = default;
  };
  Image Capture(unsigned long window) const;
  // Captures until the picture differs from `before` and then holds still for a moment;
  // nothing when that does not happen within the timeout.
  std::optional<Image> AwaitNewPicture(unsigned long window, const Image& before, std::chrono::milliseconds timeout) const;
  std::optional<std::string> Title(unsigned long window) const;

  // Starts a window manager (openbox) on the display; false when there is none to start or it
  // does not take the display within 20 s.
  static bool HaveWindowManager();
  bool StartWindowManager();
  // Where a window is on the screen, how big, and the frame the window manager put around it.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
  };
  Geometry WindowGeometry(unsigned long window) const;
  // A desktop's panel along the top of the screen, `height` rows that the window manager keeps
  // windows out of (a dock with a strut); true once the window manager has taken it off the
  // usable area (_NET_WORKAREA) and it lies along the top.
  bool AddTopPanel(int height);

 private:
  std::optional<Child> server_, windowManager_;
  std::string name_;
  void* x_ = nullptr;  // the test's own connection (Display*)
};

// Pictures as the tests compare them: a PNG file read (empty when it cannot be), some of its rows,
// and each pixel made a square of scale x scale, as the window shows it.
VirtualDisplay::Image ReadPng(const std::filesystem::path& path);
bool WritePng(const VirtualDisplay::Image& image, const std::filesystem::path& path);
VirtualDisplay::Image Rows(const VirtualDisplay::Image& image, int first, int count);
VirtualDisplay::Image ScaledBy(const VirtualDisplay::Image& image, int scale);

}  // namespace dsa98::e2e
