// --serve and --scpi [ADDR:]PORT and --scpi-allow CIDR: what each text means, and which clients a
// block lets in.
#include "platform/frontend/net/listen_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/frontend/net/address_blocks.h"
#include "runtime/host_error.h"

#include "support/case_names.h"

namespace dsa98 {
namespace {

struct ListenCase {
  std::string text;
  std::string listen;  // empty: refused
};

class ListenText : public ::testing::TestWithParam<ListenCase> {};

TEST_P(ListenText, MeansItsAddress) {
  // The text stays empty when parsing throws HostError, so the one comparison at the end serves
  // accepted and refused cases alike. An exception of another type is not caught here and fails
  // the test.
  std::string listen;
  try {
    const ListenAddress address = ParseListenAddress(GetParam().text, "--scpi");
    listen = AuthorityOf(address.address, address.port);
  } catch (const HostError&) {
  }
  EXPECT_EQ(listen, GetParam().listen);
}

// 65536 is one above the largest 16-bit port. "::1:5025" is refused because without brackets the
// port cannot be told from the address, and "[::1]5025" because no colon follows the bracket.
INSTANTIATE_TEST_SUITE_P(Servers, ListenText,
                         ::testing::Values(ListenCase{"", ""}, ListenCase{"5025", "127.0.0.1:5025"},
                                           ListenCase{"15025", "127.0.0.1:15025"},
                                           ListenCase{"0.0.0.0:5025", "0.0.0.0:5025"},
                                           ListenCase{"localhost:7", "127.0.0.1:7"},
                                           ListenCase{"[::1]:5025", "[::1]:5025"}, ListenCase{"[::]:1", "[::]:1"},
                                           ListenCase{"::1:5025", ""}, ListenCase{"65536", ""},
                                           ListenCase{"-1", ""}, ListenCase{"example.org:5025", ""},
                                           ListenCase{"127.0.0.1:", ""}, ListenCase{"[::1]5025", ""},
                                           ListenCase{"5025x", ""}),
                         [](const ::testing::TestParamInfo<ListenCase>& info) {
                           // GoogleTest does not take colons, dots or brackets in a case name, nor
                           // an empty one, so the raw text cannot serve as it is.
                           return dsa98::testing::TextName(info.param.text);
                         });

struct BlockCase {
  std::string blocks;
  std::string client;
  bool allowed;
};

class AllowList : public ::testing::TestWithParam<BlockCase> {};

TEST_P(AllowList, LetsInItsClients) {
  const std::optional<std::vector<AddressBlock>> blocks = ParseAddressBlocks(GetParam().blocks);
  // This must stop the test on a refusal, since the loop below dereferences the optional.
  ASSERT_TRUE(blocks.has_value());
  const auto client = boost::asio::ip::make_address(GetParam().client);
  bool allowed = false;
  for (const AddressBlock& block : *blocks) allowed = allowed || block.Contains(client);
  EXPECT_EQ(allowed, GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Scpi, AllowList,
    ::testing::Values(BlockCase{"192.168.1.0/24", "192.168.1.77", true},
                      BlockCase{"192.168.1.0/24", "192.168.2.1", false},
                      BlockCase{"10.0.0.5", "10.0.0.5", true}, BlockCase{"10.0.0.5", "10.0.0.6", false},
                      BlockCase{"10.0.0.0/9", "10.127.255.255", true}, BlockCase{"10.0.0.0/9", "10.128.0.0", false},
                      BlockCase{"0.0.0.0/0", "203.0.113.9", true},
                      BlockCase{"192.168.1.0/24", "::ffff:192.168.1.3", true},
                      BlockCase{"192.168.1.0/24,127.0.0.1", "127.0.0.1", true},
                      BlockCase{"::1", "::1", true}, BlockCase{"fe80::/10", "fe80::1", true},
                      BlockCase{"fe80::/10", "127.0.0.1", false}),
    [](const ::testing::TestParamInfo<BlockCase>& info) {
      // Several cases share a block text, so the client is part of the name to keep the names
      // unique.
      return dsa98::testing::TextName(info.param.blocks + " " + info.param.client);
    });

TEST(ScpiAllow, RefusesWhatIsNoBlock) {
  // 33 and 129 are one more than the bits of an IPv4 and an IPv6 address. The trailing comma
  // refuses the whole list, though its first block is good.
  for (const char* text : {"", "192.168.1.0/33", "10.0.0.1,", "host", "::1/129", "1.2.3.4/x"})
    EXPECT_FALSE(ParseAddressBlocks(text).has_value()) << text;
}

}  // namespace
}  // namespace dsa98
