/*
 * Checks the scene text format and the loading of scene files. The parser tests feed text through
 * Parse, which needs no file, and compare either the resulting Scene or the full wording of the
 * HostError, so a changed message breaks them. The LoadScene tests go through real paths, because
 * the refusal of a FIFO, a device or a folder depends on the file system. The last test bounds the
 * built-in default scene instead of fixing its exact values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>

#include "platform/sim/scene.h"
#include "runtime/host_error.h"
#include "support/case_names.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

// The name given here stands in for a path and comes back in the error texts, which is why the
// expected messages begin with "scene test.scene".
Scene Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseScene(in, "test.scene");
}

TEST(ParseScene, ReadsSettingsCommentsAndBlankLines) {
  Scene scene = Parse(
      "# a demo\n"
      "\n"
      "seed 7              # noise generator seed\n"
      "noise -85 1.5\n"
      "   carrier 100.0 -20\n"
      "carrier 1234.5 -47.25\t# band 1\n");
  EXPECT_EQ(scene.seed, 7u);
  EXPECT_DOUBLE_EQ(scene.noiseDbm, -85.0);
  EXPECT_DOUBLE_EQ(scene.noiseSpreadDb, 1.5);
  EXPECT_EQ(scene.carriers, (std::vector<Carrier>{{100.0, -20.0}, {1234.5, -47.25}}));
}

TEST(ParseScene, EmptyFileHasNoCarriers) {
  Scene scene = Parse("# nothing\n");
  EXPECT_TRUE(scene.carriers.empty());
  EXPECT_EQ(scene.noiseDbm, Scene{}.noiseDbm);
}

struct BadLine {
  const char* text;
  const char* message;
};

class ParseSceneErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ParseSceneErrors, NameTheFileAndLine) {
  try {
    Parse(GetParam().text);
    FAIL() << "no error";
  } catch (const HostError& e) {
    EXPECT_EQ(e.kind(), HostErrorKind::Input);
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSceneErrors,
    ::testing::Values(
        BadLine{"seed 1\n\nfrobnicate 3\n", "scene test.scene line 3: unknown word \"frobnicate\""},
        BadLine{"carrier 100 -2O\n", "scene test.scene line 1: bad number \"-2O\""},
        BadLine{"carrier 100\n", "scene test.scene line 1: \"carrier\" takes 2 values"},
        BadLine{"# ok\nseed -1\n", "scene test.scene line 2: bad seed \"-1\""},
        BadLine{"noise -80 -1\n", "scene test.scene line 1: noise spread outside 0..100 dB"},
        BadLine{"carrier 100 nan\n", "scene test.scene line 1: bad number \"nan\""},
        BadLine{"carrier 100 1e9\n", "scene test.scene line 1: carrier level beyond +-300 dBm"},
        BadLine{"seed 1 2\n", "scene test.scene line 1: \"seed\" takes 1 value"}),
    // Named by the message after the line number: "UnknownWordFrobnicate".
    [](const auto& info) {
      // Test names must be unique within the suite, so two rows may not share the text after the
      // line number.
      const std::string message = info.param.message;
      return testing::TitleName(message.substr(message.find(": ") + 2));
    });

TEST(ParseScene, LinesOfAtMost4096BytesAndAThousandCarriers) {
  try {
    // The # and 4096 x make 4097 bytes, one over the limit; being a comment does not exempt the
    // line. ADD_FAILURE, unlike FAIL, does not leave the test, so the carrier limit below is still
    // checked.
    Parse("seed 1\n#" + std::string(4096, 'x') + "\n");
    ADD_FAILURE() << "no error";
  } catch (const HostError& e) {
    EXPECT_EQ(std::string(e.what()), "scene test.scene line 2: longer than 4096 bytes");
  }

  std::string text;
  for (int i = 0; i < 1000; ++i) text += "carrier " + std::to_string(i) + " -50\n";
  EXPECT_EQ(Parse(text).carriers.size(), 1000u);
  try {
    Parse(text + "carrier 1000 -50\n");
    ADD_FAILURE() << "no error";
  } catch (const HostError& e) {
    EXPECT_EQ(std::string(e.what()), "scene test.scene line 1001: more than 1000 carriers");
  }
}

// What is no regular file is refused, not read as an empty scene (a folder) or without end (a
// device) or waited for (a FIFO).
TEST(LoadScene, OnlyARegularFileIsRead) {
  testing::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0644), 0);
  for (const std::string& path : {(folder.path() / "fifo").string(), std::string("/dev/zero"), folder.path().string()}) {
    try {
      LoadScene(path);
      ADD_FAILURE() << path;
    } catch (const HostError& e) {
      // Only the start of the message is compared, since the words after "it is a" differ with the
      // kind of file.
      EXPECT_EQ(std::string(e.what()).find("cannot read the scene " + path + ": it is a"), 0u) << e.what();
    }
  }
}

TEST(LoadScene, MissingFileIsAnInputError) {
  testing::TempFolder folder;
  EXPECT_THROW(LoadScene((folder.path() / "none.scene").string()), HostError);
}

TEST(LoadScene, ShippedScenesParse) {
  for (const char* name : {"/scenes/demo.scene", "/scenes/band1.scene"}) {
    Scene scene = LoadScene(std::string(DSA98_EXAMPLES) + name);
    EXPECT_FALSE(scene.carriers.empty()) << name;
  }
}

TEST(DefaultScene, CarriersInBothBandsOverAThinFloor) {
  Scene scene = DefaultScene();
  int band0 = 0, band1 = 0;
  // 1000 MHz itself counts as band 1. With carriers from -60 dBm up and the floor at most -70 dBm,
  // the weakest carrier still stands 10 dB clear of the noise level.
  for (const Carrier& c : scene.carriers) {
    (c.mhz < 1000 ? band0 : band1)++;
    EXPECT_GE(c.dbm, -60);
    EXPECT_LE(c.dbm, -10);
  }
  EXPECT_GE(band0, 3);
  EXPECT_GE(band1, 2);
  EXPECT_NEAR(scene.noiseDbm, -75, 5);
  EXPECT_LE(scene.noiseSpreadDb, 2);
}

}  // namespace
}  // namespace dsa98
