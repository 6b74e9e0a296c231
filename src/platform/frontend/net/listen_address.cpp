/*
 * Turns a listen address from the command line into an address and a port, and writes such a pair
 * back as text. ParseListenAddress splits off the port and has the two parts checked by AddressOf
 * and PortOf. Whatever does not fit ends in Refuse, which throws with the option and the whole
 * text.
 */
#include "platform/frontend/net/listen_address.h"

#include <charconv>

#include "runtime/host_error.h"

namespace dsa98 {
namespace {

namespace ip = boost::asio::ip;

[[noreturn]] void Refuse(std::string_view option, std::string_view text, const std::string& why) {
  throw HostError(HostErrorKind::Usage, std::string(option) + " " + PrintableText(text) + ": " + why);
}

uint16_t PortOf(std::string_view digits, std::string_view option, std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The value is wider than a port, so 65536 is seen and refused instead of wrapping to 0.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > 65535)
    Refuse(option, text, "the port must be a number from 0 to 65535");
  return static_cast<uint16_t>(value);
}

ip::address AddressOf(std::string_view host, std::string_view option, std::string_view text) {
  if (host == "localhost") return ip::address_v4::loopback();
  boost::system::error_code error;
  ip::address address = ip::make_address(std::string(host), error);
  if (error) Refuse(option, text, "the address must be numeric: 127.0.0.1, 0.0.0.0, [::1] or [::]");
  return address;
}

}  // namespace

ListenAddress ParseListenAddress(std::string_view text, std::string_view option) {
  // The last colon, because an IPv6 host has its own: "[::1]:8098" gives "[::1]" and "8098".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return {ip::address_v4::loopback(), PortOf(text, option, text)};
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.starts_with('[')) {
    // "[::1]" without a port ends here too, since it splits inside the brackets.
    if (!host.ends_with(']')) Refuse(option, text, "an IPv6 address is written in brackets: [::1]:8098");
    host = host.substr(1, host.size() - 2);
    ip::address address = AddressOf(host, option, text);
    if (!address.is_v6()) Refuse(option, text, "only an IPv6 address is written in brackets");
    return {address, PortOf(port, option, text)};
  }
  ip::address address = AddressOf(host, option, text);
  // "::1:8098" could be an address alone or one with a port, so it is refused.
  if (address.is_v6()) Refuse(option, text, "an IPv6 address is written in brackets: [::1]:8098");
  return {address, PortOf(port, option, text)};
}

std::string AuthorityOf(const ip::address& address, uint16_t port) {
  const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return host + ":" + std::to_string(port);
}

}  // namespace dsa98
