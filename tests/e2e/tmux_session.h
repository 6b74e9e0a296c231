// The program in a terminal under tmux: a tmux server of the test's own (its own socket, no
// configuration), one session of a given size running a shell command; killed when the object
// goes. The pane is read back as text, or with its colours as tmux keeps them.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dsa98::e2e {

class TmuxSession {
 public:
  static bool Available();

  TmuxSession(const std::filesystem::path& folder, const std::string& command, int columns = 80, int lines = 30);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Screen() const;
  // The pane with its colours: SGR sequences as tmux writes them again.
  std::string ScreenWithColours() const;
  void Keys(const std::string& keys) const;
  void Literal(const std::string& text) const;

  // Captures until the screen holds the text; the last capture either way. The text may be there
  // before the rest of its frame: tmux shows what it has read so far.
  std::string AwaitText(const std::string& text, std::chrono::seconds timeout) const;
  // Captures until `good` is content with one (the whole of what is to be seen, however the
  // frame's bytes came in); the last capture either way.
  std::string AwaitScreen(const std::function<bool(const std::string&)>& good, std::chrono::seconds timeout) const;
  // Captures (with colours) until `good` is content with one; the last capture either way.
  std::string AwaitCapture(const std::function<bool(const std::string&)>& good, std::chrono::seconds timeout) const;

 private:
  void Tmux(std::vector<std::string> args, std::string* out = nullptr) const;
  static inline int sessions_ = 0;
  std::string socket_;
};

}  // namespace dsa98::e2e
