// The pictures a viewer of the remote seat is sent, and their changes from one to the next.
//
// Two planes: the screen, one colour number 0..7 per pixel (the analyzer's palette), 640 x 400;
// and the host layer, RGBA, 640 pixels wide, as tall as the host picture: over the screen's rows
// its traces, markers and help (transparent elsewhere), below them the readout strip and the
// waterfall. The page draws the layer over the screen.
//
// A message brings a viewer from the picture it has to the newest: the rows that changed since,
// in bands, compressed with zlib. Its layout (little-endian):
//   u8 1, u8 flags (1: whole: the viewer has nothing yet), u16 layer height, u32 version,
//   then zlib of bands, each: u8 plane (0 screen, 1 layer), u16 first row, u16 rows, the rows.
// Viewers that have the picture before the newest share one message; one that fell further
// behind gets the rows changed since its own, and one further still the whole picture.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/screen.h"
#include "host/host_view.h"

namespace dsa98 {

struct SeatPicture {
  std::vector<uint8_t> screen;  // kPixelWidth x kPixelHeight colour numbers
  std::vector<uint8_t> layer;   // kPixelWidth x layerHeight RGBA
  int layerHeight = kPixelHeight;
};

// The planes of this screen and, when there is one, the host layer's view over it.
SeatPicture MakeSeatPicture(const Screen& screen, const HostView* view);

inline constexpr uint8_t kFrameMessage = 1;
inline constexpr uint8_t kFrameWhole = 1;
inline constexpr std::size_t kFrameHeaderBytes = 8;

// Not thread-safe: one thread (a strand) at a time.
class FrameEncoder {
 public:
  // Takes the picture as the newest when it differs from the one before. Returns whether it did.
  bool Take(SeatPicture picture);
  // 0 before the first picture.
  uint64_t version() const { return version_; }
  // The message from `have` (0: nothing) to the newest; null when `have` is the newest.
  std::shared_ptr<const std::string> MessageFrom(uint64_t have);

 private:
  struct Change {
    uint64_t version;
    std::vector<bool> screenRows, layerRows;
  };
  std::string Encode(const std::vector<bool>& screenRows, const std::vector<bool>& layerRows, bool whole) const;

  SeatPicture newest_;
  uint64_t version_ = 0;
  std::deque<Change> changes_;  // of the last versions, oldest first
  std::map<uint64_t, std::shared_ptr<const std::string>> messages_;  // to the newest, by `have`
};

}  // namespace dsa98
