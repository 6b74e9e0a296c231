// The one rule for the operator's input, whatever seat it comes from: the break first; while the
// help is shown any other input only takes it away; then host commands to the layer, the mouse's
// column to the marker, keys to the analyzer. Several seats at once: each Take whole.
#include "host/input_router.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/host_layer.h"

namespace dsa98 {
namespace {

OperatorInput Char(const char* sjis) { return OperatorInput::Typed(Key::Character(sjis)); }
OperatorInput Host(HostCommand command) { return OperatorInput::Host(command); }

std::vector<Key> Drain(KeyBuffer& keys) {
  std::vector<Key> out;
  while (std::optional<Key> key = keys.Pop()) out.push_back(*key);
  return out;
}

class InputRouterTest : public ::testing::Test {
 protected:
  KeyBuffer keys;
  HostLayer layer{HostSettings{}};
  InputRouter router{keys, &layer};
  int screenshots = 0;
};

TEST_F(InputRouterTest, KeysGoToTheAnalyzerAndHostCommandsToTheLayer) {
  router.Take(std::vector{Char("8"), Host(HostCommand::MaxHold), OperatorInput::Typed(Key::Editing(Key::Kind::Enter))});
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("8"), Key::Editing(Key::Kind::Enter)}));
  EXPECT_TRUE(layer.View()->maxHoldOn);
  EXPECT_FALSE(keys.stop().Requested());
}

TEST_F(InputRouterTest, WhileTheHelpIsShownTheNextInputOnlyTakesItAway) {
  for (const OperatorInput& next : {Char("7"), Host(HostCommand::MaxHold), OperatorInput::MarkerAt(10), Host(HostCommand::Screenshot)}) {
    router.SetScreenshots([&] { ++screenshots; });
    router.Take(Host(HostCommand::Help));
    ASSERT_TRUE(layer.View()->helpShown);
    router.Take(next);
    EXPECT_FALSE(layer.View()->helpShown);
    EXPECT_TRUE(keys.Empty());
    EXPECT_FALSE(layer.View()->maxHoldOn);
    EXPECT_TRUE(layer.View()->markers.empty());
    EXPECT_EQ(screenshots, 0);
  }
}

// The strip's entry takes the typed keys while it is open; host keys still work, the break too.
TEST_F(InputRouterTest, WhileTheStripsEntryIsOpenTheTypedKeysAreItsOwn) {
  router.Take(Host(HostCommand::Entry));
  router.Take(std::vector{Char("4"), Char("3"), Host(HostCommand::MaxHold), Char("0"),
                          OperatorInput::Typed(Key::Editing(Key::Kind::Enter))});
  EXPECT_TRUE(keys.Empty());
  EXPECT_TRUE(layer.View()->maxHoldOn);
  ASSERT_TRUE(layer.View()->entry);
  EXPECT_TRUE(layer.View()->entry->starts_with("Stop MHz? _")) << *layer.View()->entry;
  router.Take(std::vector{Char("4"), Char("4"), Char("0"), OperatorInput::Typed(Key::Editing(Key::Kind::Enter))});
  EXPECT_FALSE(layer.View()->entry) << "closed";
  EXPECT_EQ(layer.TakeEntry(), (TypedEntry{"435", "10"}));
  router.Take(Char("8"));
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("8")}) << "the analyzer's again";
}

TEST_F(InputRouterTest, TheBreakComesFirstAndLeavesTheHelpShown) {
  router.Take(Host(HostCommand::Help));
  router.Take(OperatorInput::Break());
  EXPECT_TRUE(keys.stop().Requested());
  EXPECT_TRUE(layer.View()->helpShown);
}

// The screenshots need the screen, which only the front end that shows it has.
TEST_F(InputRouterTest, TheScreenshotKeyIsTheFrontEndsWhileItShowsTheScreen) {
  router.Take(Host(HostCommand::Screenshot));  // no front end yet: nothing
  router.SetScreenshots([&] { ++screenshots; });
  router.Take(Host(HostCommand::Screenshot));
  router.SetScreenshots(nullptr);
  router.Take(Host(HostCommand::Screenshot));
  EXPECT_EQ(screenshots, 1);
  EXPECT_TRUE(layer.messages().empty()) << "the layer itself writes nothing for it";
}

TEST(InputRouterWithoutLayerTest, KeysAndTheBreakStillGoWhereTheyGo) {
  KeyBuffer keys;
  InputRouter router(keys, nullptr);
  int screenshots = 0;
  router.SetScreenshots([&] { ++screenshots; });
  router.Take(std::vector{Host(HostCommand::Help), OperatorInput::MarkerAt(5), Host(HostCommand::Screenshot), Char("U"),
                          OperatorInput::Break()});
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("U")});
  EXPECT_TRUE(keys.stop().Requested());
  EXPECT_EQ(screenshots, 0);
}

// Seats on threads of their own, typing at once: every key arrives once, and the keys of one Take
// arrive together.
TEST(InputRouterSeatsTest, EachTakeIsRoutedWhole) {
  KeyBuffer keys;
  HostLayer layer{HostSettings{}};
  InputRouter router(keys, &layer);
  constexpr int kSeats = 4, kTakes = 200;
  const char* letters[kSeats] = {"A", "B", "C", "D"};
  std::vector<std::jthread> seats;
  for (int seat = 0; seat < kSeats; ++seat)
    seats.emplace_back([&, seat] {
      const std::vector<OperatorInput> line(3, Char(letters[seat]));
      for (int n = 0; n < kTakes; ++n) {
        router.Take(line);
        router.Take(Host(HostCommand::MaxHold));
      }
    });
  seats.clear();
  const std::vector<Key> got = Drain(keys);
  ASSERT_EQ(got.size(), std::size_t{kSeats * kTakes * 3});
  for (std::size_t i = 0; i < got.size(); i += 3) {
    EXPECT_EQ(got[i], got[i + 1]) << "at " << i;
    EXPECT_EQ(got[i], got[i + 2]) << "at " << i;
  }
  EXPECT_FALSE(layer.View()->maxHoldOn) << "an even number of toggles";
}

}  // namespace
}  // namespace dsa98
