#include "platform/frontend/web/access_token.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runtime/host_error.h"

namespace dsa98 {
namespace {

namespace fs = std::filesystem;

TEST(AccessToken, IsThirtyTwoHexDigitsAndNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string token = NewAccessToken();
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(AccessToken, MatchesOnlyItselfWhole) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(TokenMatches(token, token));
  EXPECT_FALSE(TokenMatches("", token));
  EXPECT_FALSE(TokenMatches(token.substr(0, 31), token));
  EXPECT_FALSE(TokenMatches(token + "0", token));
  EXPECT_FALSE(TokenMatches("1123456789abcdef0123456789abcdef", token));
  EXPECT_FALSE(TokenMatches("0123456789abcdef0123456789abcdee", token));
}

class TokenFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dsa98-token-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Write(const std::string& text, fs::perms mode) {
    const fs::path file = folder_ / "token";
    std::ofstream(file) << text;
    fs::permissions(file, mode);
    return file;
  }
  fs::path folder_;
};

TEST_F(TokenFile, TheFirstLineOfAFileOnlyTheOwnerReads) {
  EXPECT_EQ(LoadAccessToken(Write("a-token-of-my-own-1234\nsecond line\n", fs::perms::owner_read | fs::perms::owner_write)),
            "a-token-of-my-own-1234");
}

struct BadTokenFile {
  const char* name;
  const char* text;
  fs::perms mode;
};

class BadTokenFileTest : public TokenFile, public testing::WithParamInterface<BadTokenFile> {};

TEST_P(BadTokenFileTest, IsRefusedNamingTheFile) {
  const fs::path file = Write(GetParam().text, GetParam().mode);
  try {
    LoadAccessToken(file);
    FAIL() << "taken";
  } catch (const HostError& e) {
    EXPECT_EQ(e.kind(), HostErrorKind::Input);
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    if (*GetParam().text) {
      EXPECT_EQ(std::string(e.what()).find(GetParam().text), std::string::npos) << e.what();
    }
  }
}

constexpr fs::perms kOwner = fs::perms::owner_read | fs::perms::owner_write;
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTokenFileTest,
    testing::Values(BadTokenFile{"GroupReads", "a-token-of-my-own-1234", kOwner | fs::perms::group_read},
                    BadTokenFile{"OthersRead", "a-token-of-my-own-1234", kOwner | fs::perms::others_read},
                    BadTokenFile{"Short", "short", kOwner},
                    BadTokenFile{"Blank", "a token of my own 1234", kOwner},
                    BadTokenFile{"Empty", "", kOwner}),
    [](const testing::TestParamInfo<BadTokenFile>& info) { return std::string(info.param.name); });

TEST_F(TokenFile, AFolderOrAMissingFileIsRefused) {
  EXPECT_THROW(LoadAccessToken(folder_), HostError);
  EXPECT_THROW(LoadAccessToken(folder_ / "missing"), HostError);
}

}  // namespace
}  // namespace dsa98
