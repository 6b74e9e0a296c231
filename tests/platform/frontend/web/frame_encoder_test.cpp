#include "platform/frontend/web/frame_encoder.h"

#include <vector>

#include <gtest/gtest.h>

#include "frame_decoder.h"
#include "render/renderer.h"

namespace dsa98 {
namespace {

// A screen with a text row and a line in colours of the palette.
Screen Drawn() {
  Screen screen;
  for (int x = 80; x <= 580; ++x) screen.pixels[50 * kPixelWidth + x] = 7;
  for (int y = 50; y <= 370; ++y) screen.pixels[y * kPixelWidth + 300] = 2;
  for (int c = 1; c <= 10; ++c) screen.Cell(3, c) = TextCell{static_cast<uint8_t>('A' + c), CellPart::Single, 6};
  return screen;
}

TEST(SeatPicture, TheScreenPlaneIsTheComposedScreenInColourNumbers) {
  const Screen screen = Drawn();
  const SeatPicture picture = MakeSeatPicture(screen, nullptr);
  RgbImage composed(kPixelWidth, kPixelHeight);
  ComposeFrame(screen, composed.frame());
  const std::span<const uint8_t> rgb = composed.bytes();
  ASSERT_EQ(picture.screen.size(), std::size_t{kPixelWidth} * kPixelHeight);
  for (std::size_t i = 0; i < picture.screen.size(); ++i) {
    const Rgb colour = PaletteColour(picture.screen[i]);
    ASSERT_EQ((Rgb{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}), colour) << "pixel " << i;
  }
  // Without a host layer nothing is over the screen.
  EXPECT_EQ(picture.layerHeight, kPixelHeight);
  for (std::size_t i = 3; i < picture.layer.size(); i += 4) ASSERT_EQ(picture.layer[i], 0) << "pixel " << i / 4;
}

TEST(FrameEncoder, AViewerWithNothingGetsTheWholePictureAndThenOnlyTheRowsThatChanged) {
  FrameEncoder encoder;
  Screen screen = Drawn();
  ASSERT_TRUE(encoder.Take(MakeSeatPicture(screen, nullptr)));
  std::vector<uint8_t> shownScreen, shownLayer;
  DecodedFrame first = ApplyFrame(*encoder.MessageFrom(0), shownScreen, shownLayer);
  EXPECT_TRUE(first.whole);
  EXPECT_EQ(first.version, 1u);
  EXPECT_EQ(shownScreen, MakeSeatPicture(screen, nullptr).screen);

  // The same picture again is nothing new.
  EXPECT_FALSE(encoder.Take(MakeSeatPicture(screen, nullptr)));
  EXPECT_EQ(encoder.MessageFrom(1), nullptr);

  screen.pixels[200 * kPixelWidth + 10] = 4;
  screen.pixels[201 * kPixelWidth + 10] = 4;
  ASSERT_TRUE(encoder.Take(MakeSeatPicture(screen, nullptr)));
  DecodedFrame next = ApplyFrame(*encoder.MessageFrom(1), shownScreen, shownLayer);
  EXPECT_FALSE(next.whole);
  ASSERT_EQ(next.bands.size(), 1u);
  EXPECT_EQ(next.bands[0].plane, 0);
  EXPECT_EQ(next.bands[0].first, 200);
  EXPECT_EQ(next.bands[0].rows, 2);
  EXPECT_EQ(shownScreen, MakeSeatPicture(screen, nullptr).screen);
  // Viewers at the same picture share the message.
  EXPECT_EQ(encoder.MessageFrom(1), encoder.MessageFrom(1));
}

TEST(FrameEncoder, AViewerBehindGetsEveryRowChangedSinceItsPicture) {
  FrameEncoder encoder;
  Screen screen = Drawn();
  encoder.Take(MakeSeatPicture(screen, nullptr));
  std::vector<uint8_t> shownScreen, shownLayer;
  ApplyFrame(*encoder.MessageFrom(0), shownScreen, shownLayer);
  for (int row : {10, 300, 11}) {
    screen.pixels[row * kPixelWidth] = 1;
    encoder.Take(MakeSeatPicture(screen, nullptr));
  }
  const DecodedFrame caught = ApplyFrame(*encoder.MessageFrom(1), shownScreen, shownLayer);
  EXPECT_FALSE(caught.whole);
  EXPECT_EQ(caught.version, 4u);
  ASSERT_EQ(caught.bands.size(), 2u);
  EXPECT_EQ(caught.bands[0].first, 10);
  EXPECT_EQ(caught.bands[0].rows, 2);
  EXPECT_EQ(caught.bands[1].first, 300);
  EXPECT_EQ(shownScreen, MakeSeatPicture(screen, nullptr).screen);
}

TEST(FrameEncoder, AViewerFarBehindGetsTheWholePicture) {
  FrameEncoder encoder;
  Screen screen;
  encoder.Take(MakeSeatPicture(screen, nullptr));
  for (int i = 0; i < 40; ++i) {
    screen.pixels[i * kPixelWidth] = 3;
    encoder.Take(MakeSeatPicture(screen, nullptr));
  }
  std::vector<uint8_t> shownScreen, shownLayer;
  EXPECT_TRUE(ApplyFrame(*encoder.MessageFrom(1), shownScreen, shownLayer).whole);
  EXPECT_EQ(shownScreen, MakeSeatPicture(screen, nullptr).screen);
}

TEST(FrameEncoder, AnUnchangedScreenIsFarSmallerThanItsPixels) {
  FrameEncoder encoder;
  encoder.Take(MakeSeatPicture(Drawn(), nullptr));
  // 256 000 colour numbers and 1 024 000 layer bytes, mostly the same.
  EXPECT_LT(encoder.MessageFrom(0)->size(), 12'000u);
}

}  // namespace
}  // namespace dsa98
