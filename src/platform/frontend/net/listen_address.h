// Where a server of the program listens: `[ADDR:]PORT` on the command line.
//
//   8098              127.0.0.1, port 8098
//   0.0.0.0:8098      every IPv4 address of the machine
//   192.168.1.5:8098  one address
//   [::1]:8098        IPv6, in brackets
//   localhost:8098    127.0.0.1
// Addresses are numeric (no name is looked up). Port 0 takes a free port, which the server then
// tells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/ip/address.hpp>

namespace dsa98 {

struct ListenAddress {
  boost::asio::ip::address address;
  uint16_t port = 0;

  // 127.0.0.0/8 or ::1: only this machine can connect.
  bool loopback() const { return address.is_loopback(); }
};

// Throws HostError (Usage) "OPTION TEXT: ..." when the text is not of that form.
ListenAddress ParseListenAddress(std::string_view text, std::string_view option);

// "127.0.0.1:8098", "[::1]:8098": as an URL's authority shows it.
std::string AuthorityOf(const boost::asio::ip::address& address, uint16_t port);

}  // namespace dsa98
