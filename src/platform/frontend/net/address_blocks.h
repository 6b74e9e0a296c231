// Whom a server lets in: address blocks such as --scpi-allow 192.168.1.0/24,10.0.0.5,::1/128.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace dsa98 {

// An address block: "192.168.1.0/24", "10.0.0.5" (one address), "::1/128".
struct AddressBlock {
  boost::asio::ip::address base;
  int prefix = 0;
  // A v4 client of a dual-stack socket, seen as ::ffff:a.b.c.d, is the v4 address it maps.
  bool Contains(const boost::asio::ip::address& address) const;
};

// A comma-separated list of blocks; nothing when one of them is no block.
std::optional<std::vector<AddressBlock>> ParseAddressBlocks(const std::string& text);

}  // namespace dsa98
