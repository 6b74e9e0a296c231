// The terminal's pictures, on a pseudo terminal whose other end the test plays: a terminal that
// answers for sixel (attribute 4 of its primary device attributes) gets the screen as a sixel
// picture, which libsixel's decoder gives back as the headless run's picture with the layer; one
// that answers the kitty graphics query gets the graphics plane as a kitty picture under the
// text; one that answers for neither gets braille, and one that does not answer at all is not
// waited for long.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sixel.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "e2e/live_run.h"
#include "e2e/run_binary.h"
#include "e2e/terminal_screen.h"
#include "e2e/x_display.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr char kQuietScene[] = "seed 1\nnoise -72 0\ncarrier 450 -30\ncarrier 560 -50\n";
constexpr char kQuery[] = "\x1b[c";

struct Headless {
  VirtualDisplay::Image layer;  // the first 400 rows of the host key's picture with the layer
  std::vector<std::vector<std::string>> rows;
};

// The same scene headless, with F12 after the first sweep.
Headless HeadlessPicture() {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  run.WriteFile("quiet.scene", kQuietScene);
  const RunResult result = run.Run({"{f12}"}, {"--scene", (run.folder() / "quiet.scene").string(), "--center", "500",
                                               "--span", "200", "--sweeps", "2"});
  Headless headless;
  for (const auto& entry : std::filesystem::directory_iterator(run.folder()))
    if (entry.path().filename().string().ends_with("-layer.png")) headless.layer = Rows(ReadPng(entry.path()), 0, 400);
  for (int row = 1; row <= 25; ++row) headless.rows.push_back(TextCells(Row(result, row)));
  return headless;
}

// The program on a terminal of 100 x 40 cells of 8 x 20 pixels; the test answers the terminal's
// queries with `answer`, waits for the first sweep's readout and a moment more, and ends the run
// with key 7. Returns all it wrote after that readout (from its start with `whole`).
std::string RunAnswering(const std::string& answer, std::chrono::milliseconds* waited = nullptr, bool whole = false) {
  WorkFolder work("");
  work.dir.Write("quiet.scene", kQuietScene);
  LiveOptions options;
  options.terminal = true;
  options.columns = 100;
  options.lines = 40;
  options.pixelWidth = 800;
  options.pixelHeight = 800;
  options.env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  LiveRun run({"--display", "terminal", "--workdir", work.path().string(), "--scene", work.At("quiet.scene"), "--center",
               "500", "--span", "200"},
              work.path(), options);
  EXPECT_TRUE(run.WaitForTerminal(kQuery)) << run.err();
  const auto asked = std::chrono::steady_clock::now();
  if (!answer.empty()) run.Type(answer);
  EXPECT_TRUE(run.WaitForTerminal("\x1b[?25l")) << "the terminal was not taken over";
  if (waited) *waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  EXPECT_TRUE(run.WaitForTerminal("  450.000 MHz")) << run.err();
  const std::size_t readout = run.terminalOutput().find("  450.000 MHz");
  run.WaitForTerminal("never", 500ms);
  run.Type("7");
  EXPECT_EQ(run.Wait(), 0) << run.err();
  return whole || readout == std::string::npos ? run.terminalOutput() : run.terminalOutput().substr(readout);
}

TEST(TerminalPicturesE2eTest, ASixelTerminalGetsTheHeadlessPicture) {
  const Headless headless = HeadlessPicture();
  ASSERT_EQ(headless.layer.width, 640);
  const std::string output = RunAnswering("\x1b[?62;4;22c", nullptr, true);
  // One of the pictures is the screen of a sweep (the others are the prompts' before the first
  // sweep and the screen that key 7 clears).
  int pictures = 0;
  bool same = false;
  for (std::size_t at = output.find("\x1bPq"); at != std::string::npos && !same; at = output.find("\x1bPq", at + 1)) {
    const std::size_t end = output.find("\x1b\\", at);
    if (end == std::string::npos) break;
    std::string sixel = output.substr(at, end + 2 - at);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    ASSERT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                               static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                                               &colours, nullptr)));
    ++pictures;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    // A sixel colour register holds percentages: each channel comes back within 255/200 of its value.
    int wrong = width == 640 && height == 400 ? 0 : 1;
    for (int i = 0; wrong == 0 && i < width * height; ++i)
      for (int k = 0; k < 3; ++k)
        if (std::abs(palette[3 * pixels[i] + k] - headless.layer.rgb[3 * i + k]) > 2) ++wrong;
    std::free(pixels);
    std::free(palette);
    same = wrong == 0;
  }
  EXPECT_GT(pictures, 0) << "no sixel picture";
  EXPECT_TRUE(same) << "no sixel picture is the headless one";
  EXPECT_THAT(output, HasSubstr("  450.000 MHz")) << "the readout as text below the picture";
  EXPECT_EQ(output.find("\xE2\xA3\xBF"), std::string::npos) << "braille beside the picture";
}

std::vector<uint8_t> FromBase64(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

TEST(TerminalPicturesE2eTest, AKittyTerminalGetsThePixelPlaneUnderTheText) {
  const Headless headless = HeadlessPicture();
  ASSERT_EQ(headless.layer.width, 640);
  const std::string output = RunAnswering("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", nullptr, true);
  int pictures = 0;
  bool same = false;
  for (std::size_t first = output.find("\x1b_Ga=T"); first != std::string::npos && !same;
       first = output.find("\x1b_Ga=T", first + 1)) {
    ++pictures;
    EXPECT_THAT(output.substr(first, 120), HasSubstr("z=-1")) << "under the text";
    // The picture's chunks from its a=T on.
    std::string data;
    for (std::size_t at = first; at != std::string::npos && at < output.size();) {
      const std::size_t semicolon = output.find(';', at), end = output.find("\x1b\\", at);
      if (semicolon == std::string::npos || end == std::string::npos) break;
      data += output.substr(semicolon + 1, end - semicolon - 1);
      if (output.substr(at, semicolon - at).find("m=0") != std::string::npos) break;
      at = output.find("\x1b_G", end);
    }
    const std::vector<uint8_t> compressed = FromBase64(data);
    std::vector<uint8_t> rgb(640 * 400 * 3);
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, compressed.data(), compressed.size()), Z_OK);
    ASSERT_EQ(size, rgb.size());
    // Where no text cell has a character the plane is the picture; the characters are text.
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x)
        if (headless.rows[y / 16][x / 8] == " ")
          for (int k = 0; k < 3; ++k) wrong += rgb[(y * 640 + x) * 3 + k] != headless.layer.rgb[(y * 640 + x) * 3 + k];
    same = wrong == 0;
  }
  EXPECT_GT(pictures, 0) << "no kitty picture";
  EXPECT_TRUE(same) << "no kitty picture is the headless one";
  EXPECT_THAT(output, HasSubstr("\x1b[1;1H")) << "the text as text";
}

TEST(TerminalPicturesE2eTest, NoAnswerForPicturesGivesBrailleWithoutALongWait) {
  for (const std::string answer : {"\x1b[?62;22c", ""}) {
    SCOPED_TRACE(answer.empty() ? "no answer" : "no sixel");
    std::chrono::milliseconds waited{};
    const std::string output = RunAnswering(answer, &waited, true);
    EXPECT_EQ(output.find("\x1bP"), std::string::npos) << "a sixel picture";
    EXPECT_EQ(output.find("\x1b_Ga=T"), std::string::npos) << "a kitty picture";
    EXPECT_NE(output.find("\xE2\xA3\xBF"), std::string::npos) << "no braille";
    EXPECT_LT(waited, 3s);
  }
}

}  // namespace
}  // namespace dsa98::e2e
