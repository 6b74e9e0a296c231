// Where the SCPI server listens and whom it lets in: --scpi [ADDR:]PORT and --scpi-allow CIDR,...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace dsa98 {

struct ListenAddress {
  boost::asio::ip::address address = boost::asio::ip::address_v4::loopback();
  uint16_t port = 5025;
  bool IsLoopback() const { return address.is_loopback(); }
  // "127.0.0.1:5025", "[::1]:5025"
  std::string Text() const;
};

// "5025", "127.0.0.1:5025", "0.0.0.0:5025", "[::1]:5025", "localhost:5025"; the empty text is
// the default, 127.0.0.1:5025. Nothing for anything else (a name other than localhost included:
// the address a server listens on is given as a number).
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

// An address block: "192.168.1.0/24", "10.0.0.5" (one address), "::1/128".
struct AddressBlock {
  boost::asio::ip::address base;
  int prefix = 0;
  bool Contains(const boost::asio::ip::address& address) const;
};

// A comma-separated list of blocks; nothing when one of them is no block.
std::optional<std::vector<AddressBlock>> ParseAddressBlocks(const std::string& text);

}  // namespace dsa98
