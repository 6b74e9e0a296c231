/*
 * Parses a comma-separated list of address blocks and tests addresses against a block. Unmapped is
 * applied on both sides, to the base when parsing and to the candidate in Contains, so that
 * v4-mapped IPv6 addresses compare as IPv4. One bad item rejects the whole list.
 */
#include "platform/frontend/net/address_blocks.h"

#include <charconv>
#include <string_view>

namespace dsa98 {

namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address> AddressOf(std::string_view text) {
  if (text == "localhost") return ip::address_v4::loopback();
  boost::system::error_code error;
  const ip::address address = ip::make_address(std::string(text), error);
  if (error) return std::nullopt;
  return address;
}

std::optional<int> PrefixOf(std::string_view text, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first byte that is no digit, so "24x" is caught by `end` falling
  // short.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > highest)
    return std::nullopt;
  return value;
}

// A v4 client of a dual-stack socket is seen as ::ffff:a.b.c.d; a block of v4 addresses means it.
ip::address Unmapped(const ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  return address;
}

}  // namespace

bool AddressBlock::Contains(const ip::address& candidate) const {
  const ip::address address = Unmapped(candidate);
  if (address.is_v4() != base.is_v4()) return false;
  auto bytesOf = [](const ip::address& a) {
    std::vector<unsigned char> bytes;
    if (a.is_v4()) {
      const auto v4 = a.to_v4().to_bytes();
      bytes.assign(v4.begin(), v4.end());
    } else {
      const auto v6 = a.to_v6().to_bytes();
      bytes.assign(v6.begin(), v6.end());
    }
    return bytes;
  };
  const std::vector<unsigned char> a = bytesOf(address), b = bytesOf(base);
  int bits = prefix;
  for (std::size_t i = 0; i < a.size() && bits > 0; ++i, bits -= 8) {
    // With /20, two bytes are compared whole, then 4 bits are left and the mask is 0xF0. Prefix 0
    // compares nothing and takes the whole family.
    const unsigned mask = bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
    if ((a[i] & mask) != (b[i] & mask)) return false;
  }
  return true;
}

std::optional<std::vector<AddressBlock>> ParseAddressBlocks(const std::string& text) {
  std::vector<AddressBlock> blocks;
  std::string_view rest = text;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const std::size_t slash = item.find('/');
    const std::optional<ip::address> base = AddressOf(item.substr(0, slash));
    if (!base) return std::nullopt;
    const ip::address unmapped = Unmapped(*base);
    // The full length means one address, and is also the highest prefix PrefixOf accepts below.
    AddressBlock block{unmapped, unmapped.is_v4() ? 32 : 128};
    if (slash != std::string_view::npos) {
      const std::optional<int> prefix = PrefixOf(item.substr(slash + 1), block.prefix);
      if (!prefix) return std::nullopt;
      block.prefix = *prefix;
    }
    blocks.push_back(block);
    // After a trailing comma the loop runs once more on an empty item, which is no address, so the
    // list is refused.
    if (comma == std::string_view::npos) return blocks;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace dsa98
