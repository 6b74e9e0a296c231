// libFuzzer target for the terminal's key decoder: any bytes, read in any pieces, decode into the
// same inputs as when read at once; every character key is one Shift-JIS character (one byte that
// is no control code, or a lead and a trail byte) and every mouse column lies on the plot.
//
// The input's first byte chooses where the reads are cut; the rest is what the terminal sends.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_finding.h"
#include "model/trace.h"
#include "platform/frontend/terminal/terminal_keys.h"

namespace dsa98::fuzz {
namespace {

bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

void CheckInput(const OperatorInput& input) {
  if (input.kind == OperatorInput::Kind::Marker)
    Expect(input.column >= 0 && input.column <= kLastColumn, "a mouse column off the plot");
  if (input.kind != OperatorInput::Kind::Key || input.key.kind != Key::Kind::Character) return;
  const Text& bytes = input.key.bytes;
  if (bytes.size() == 1) {
    const auto byte = static_cast<uint8_t>(bytes[0]);
    Expect(byte >= 0x20 && byte != 0x7F, "a control code became a character key");
    Expect(!IsLeadByte(byte), "a lone lead byte became a character key");
  } else {
    Expect(bytes.size() == 2, "a character key of more than two bytes");
    Expect(IsLeadByte(static_cast<uint8_t>(bytes[0])), "a double-byte key without its lead byte");
  }
}

std::vector<OperatorInput> DecodedAtOnce(std::string_view bytes) {
  TerminalKeyDecoder decoder;
  return decoder.Feed(bytes);
}

// Cut after every `every`-th byte (every >= 1).
std::vector<OperatorInput> DecodedInPieces(std::string_view bytes, std::size_t every) {
  TerminalKeyDecoder decoder;
  std::vector<OperatorInput> all;
  for (std::size_t at = 0; at < bytes.size(); at += every) {
    const std::vector<OperatorInput> some = decoder.Feed(bytes.substr(at, every));
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dsa98;
  if (size == 0) return 0;
  const std::size_t every = data[0] % 7 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<OperatorInput> atOnce = fuzz::DecodedAtOnce(bytes);
  for (const OperatorInput& input : atOnce) fuzz::CheckInput(input);
  fuzz::Expect(fuzz::DecodedInPieces(bytes, every) == atOnce, "reads cut elsewhere decode into other inputs");
  return 0;
}
