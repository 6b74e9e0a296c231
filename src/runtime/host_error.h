// Errors of the host around the analyzer: what the command line asks for cannot be had, a device
// or a file of the host fails, or the key script has no line left. The analyzer's own failures end
// through its fatal report on the screen; these end the run with one line on stderr and status 2.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dsa98 {

enum class HostErrorKind {
  Usage,            // a bad option, or a choice this build or this machine cannot give
  Device,           // the parallel port or the terminal cannot be opened or set up
  Input,            // an input file (key script, scene) that cannot be read or is malformed
  Output,           // a host output (screenshot, text dump, port log or VCD) that cannot be written
  ScriptExhausted,  // a wait for keys with no line of the key script left
};

// The text with every byte that a terminal could take as a command shown as \xNN instead: the
// control bytes (line ends, escape sequences and NUL among them), DEL, the C1 controls and the
// bytes of malformed UTF-8. Messages quote words of the user's files and names, which may hold
// anything. Text made so is left as it is by a second pass.
std::string PrintableText(std::string_view text);

class HostError : public std::runtime_error {
 public:
  // The message says what is wrong without the program's name ("--sweeps 0: must be ..."); the
  // report adds the name. It is kept made printable, so that a NUL in a quoted word does not cut
  // it short.
  HostError(HostErrorKind kind, const std::string& message) : std::runtime_error(PrintableText(message)), kind_(kind) {}
  HostErrorKind kind() const { return kind_; }

 private:
  HostErrorKind kind_;
};

// The one way a host error reaches the user: "dsa98: " and the message, one line, made printable.
void ReportHostError(std::ostream& out, const HostError& error);
// The same for what the user is told while the run goes on.
void ReportHostNote(std::ostream& out, const std::string& message);

}  // namespace dsa98
