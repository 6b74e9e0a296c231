// libFuzzer target for the SCPI parser and engine: any bytes, split into lines at LF as the server
// splits them, run against an instrument that answers at once. Every line is parsed into at most
// as many commands as it has ";" and one, the engine never waits, the replies end with their line
// end, and the error queue reads out at most its size in entries, each a code and a quoted text
// of printable ASCII.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_finding.h"
#include "scpi/fake_instrument.h"
#include "scpi/scpi_parser.h"
#include "scpi/scpi_session.h"

namespace dsa98::fuzz {
namespace {

constexpr std::size_t kLinesPerInput = 64;

bool PrintableErrorReply(std::string_view reply) {
  if (reply.empty() || reply.back() != '\n') return false;
  reply.remove_suffix(1);
  const std::size_t comma = reply.find(",\"");
  if (comma == std::string_view::npos || reply.back() != '"') return false;
  for (char c : reply)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

void CheckLine(std::string_view line) {
  const scpi::ParsedLine parsed = scpi::ParseLine(line, scpi::CommandTable());
  std::size_t separators = 0;
  for (char c : line) separators += c == ';';
  Expect(parsed.commands.size() <= separators + 1, "more commands than the line has parts");
  if (parsed.error) Expect(static_cast<int>(parsed.error->code) < 0, "a parse error without its code");
}

void ReadErrors(scpi::Session& session) {
  for (std::size_t i = 0; i <= scpi::kErrorQueueSize; ++i) {
    session.Take("SYST:ERR?");
    session.Run({});
    const std::string reply = session.TakeReplies();
    Expect(PrintableErrorReply(reply), "an error reply that is not a code and a quoted text: " + reply);
    if (reply.rfind("0,", 0) == 0) return;
  }
  Finding("the error queue read out more than its size");
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  scpi::testing::FakeInstrument instrument;
  scpi::Session session(instrument);
  std::size_t from = 0;
  for (std::size_t lines = 0; from <= input.size() && lines < fuzz::kLinesPerInput; ++lines) {
    std::size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fuzz::CheckLine(line);
    session.Take(line);
    session.Run({});
    fuzz::Expect(!session.Waiting(), "the engine waits on an instrument that has done everything");
    const std::string replies = session.TakeReplies();
    fuzz::Expect(replies.empty() || replies.back() == '\n', "a reply without its line end");
    from = end + 1;
  }
  fuzz::ReadErrors(session);
  return 0;
}
