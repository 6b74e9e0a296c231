/*
 * Turns values into reply bytes: single numbers through std::to_chars, which no locale changes,
 * and lists as comma-separated text or one binary block. ListReply picks the form, calling HzText
 * or NumberText for each value, or Real32Block for all at once. Nothing is kept between calls.
 */
#include "scpi/scpi_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dsa98::scpi {

std::string NumberText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

std::string HzText(double hz) {
  if (!std::isfinite(hz)) return NumberText(hz);
  // The largest double has 309 digits in fixed notation, so it fits with its sign.
  char buffer[400];
  // Adding 0.0 turns a negative zero into a plain one: -0.3 rounds to -0.0 and reads "0", not
  // "-0".
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, std::nearbyint(hz) + 0.0, std::chars_format::fixed, 0);
  return std::string(buffer, error == std::errc() ? end : buffer);
}

std::string EntryText(double mhz) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, mhz);
  return std::string(buffer, error == std::errc() ? end : buffer);
}

namespace {

std::string Real32Block(const std::vector<double>& values, ByteOrder order) {
  std::string bytes;
  bytes.reserve(values.size() * 4);
  for (double value : values) {
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    for (int i = 0; i < 4; ++i) {
      const int shift = order == ByteOrder::Swapped ? 8 * i : 8 * (3 - i);
      bytes += static_cast<char>((bits >> shift) & 0xFF);
    }
  }
  // Three values make 12 bytes; the length text "12" has two digits, so the block begins "#212".
  const std::string length = std::to_string(bytes.size());
  return "#" + std::to_string(length.size()) + length + bytes;
}

}  // namespace

std::string ListReply(const std::vector<double>& values, DataFormat format, ByteOrder order, bool wholeHz) {
  if (format == DataFormat::Real32) return Real32Block(values, order);
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += wholeHz ? HzText(values[i]) : NumberText(values[i]);
  }
  return text;
}

}  // namespace dsa98::scpi
