/*
 * Turns the screen and the host's layer into pictures with version numbers, and encodes for each
 * viewer the rows that changed since the version it has. MakeSeatPicture builds the two planes,
 * Take compares them with the newest picture and records the changed rows, and MessageFrom merges
 * those records into one message. Pixels are always taken from the newest picture; the history
 * holds row flags alone. Take has to accept a picture before MessageFrom has anything to send.
 */
#include "platform/frontend/web/frame_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "host/host_picture.h"
#include "render/renderer.h"

namespace dsa98 {
namespace {

// A viewer further behind than this many pictures is sent the whole picture.
constexpr std::size_t kChangesKept = 32;
// zlib's fastest levels make the screen's long runs of one colour small already.
constexpr int kCompression = 3;
// Red, green, blue and opacity.
constexpr std::size_t kLayerPixelBytes = 4;

// Any component that is not 0 counts as fully on: (255, 255, 0) gives 2 + 4 = 6.
uint8_t ColourNumberOf(const uint8_t* rgb) {
  // The palette's inverse: bit 0 blue, bit 1 red, bit 2 green.
  return static_cast<uint8_t>((rgb[2] ? 1 : 0) | (rgb[0] ? 2 : 0) | (rgb[1] ? 4 : 0));
}

// Low byte first: 400 goes out as 0x90, 0x01.
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

std::vector<bool> RowsThatDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::size_t rowBytes,
                                 int rows) {
  std::vector<bool> changed(static_cast<std::size_t>(rows), true);
  // Planes of different sizes cannot be compared row by row, so all rows count as changed. This
  // also covers the first picture, which meets an empty one.
  if (a.size() != b.size()) return changed;
  for (int y = 0; y < rows; ++y)
    changed[y] = std::memcmp(a.data() + y * rowBytes, b.data() + y * rowBytes, rowBytes) != 0;
  return changed;
}

void AppendBands(std::string& body, uint8_t plane, const std::vector<bool>& rows, const std::vector<uint8_t>& pixels,
                 std::size_t rowBytes) {
  const int count = static_cast<int>(rows.size());
  for (int y = 0; y < count;) {
    if (!rows[y]) {
      ++y;
      continue;
    }
    // Neighbouring changed rows share one header of 5 bytes. Screen rows 3 to 5 become plane 0,
    // first row 3, count 3 and then 3 * 640 bytes of pixels.
    int end = y;
    while (end < count && rows[end]) ++end;
    body += static_cast<char>(plane);
    Put16(body, static_cast<unsigned>(y));
    Put16(body, static_cast<unsigned>(end - y));
    body.append(reinterpret_cast<const char*>(pixels.data() + y * rowBytes), (end - y) * rowBytes);
    y = end;
  }
}

}  // namespace

SeatPicture MakeSeatPicture(const Screen& screen, const HostView* view) {
  SeatPicture picture;
  RgbImage composed(kPixelWidth, kPixelHeight);
  ComposeFrame(screen, composed.frame());
  const std::span<const uint8_t> rgb = composed.bytes();
  picture.screen.resize(std::size_t{kPixelWidth} * kPixelHeight);
  for (std::size_t i = 0; i < picture.screen.size(); ++i) picture.screen[i] = ColourNumberOf(&rgb[i * 3]);

  // Without a view the layer is fully transparent, the size of the screen.
  if (!view) {
    picture.layer.assign(std::size_t{kPixelWidth} * kPixelHeight * kLayerPixelBytes, 0);
    return picture;
  }
  const RgbImage hostPicture = ComposeHostPicture(screen, *view);
  const std::span<const uint8_t> host = hostPicture.bytes();
  picture.layerHeight = hostPicture.height();
  picture.layer.assign(host.size() / 3 * kLayerPixelBytes, 0);
  for (std::size_t i = 0; i < host.size() / 3; ++i) {
    // Over the screen only what the layer drew; below it everything.
    const bool drawn = i >= std::size_t{kPixelWidth} * kPixelHeight || std::memcmp(&host[i * 3], &rgb[i * 3], 3) != 0;
    // Skipped pixels keep opacity 0, so the screen shows through. The test above asks for the
    // position first, which keeps the comparison from reading past the end of the screen's pixels.
    if (!drawn) continue;
    std::memcpy(&picture.layer[i * kLayerPixelBytes], &host[i * 3], 3);
    picture.layer[i * kLayerPixelBytes + 3] = 255;
  }
  return picture;
}

bool FrameEncoder::Take(SeatPicture picture) {
  // The comparison needs the old newest_, so it comes before the new picture is moved in.
  Change change{version_ + 1, RowsThatDiffer(picture.screen, newest_.screen, kPixelWidth, kPixelHeight),
                RowsThatDiffer(picture.layer, newest_.layer, std::size_t{kPixelWidth} * kLayerPixelBytes,
                               picture.layerHeight)};
  const auto any = [](const std::vector<bool>& rows) { return std::find(rows.begin(), rows.end(), true) != rows.end(); };
  // A picture equal to the last makes no new version, so viewers are sent nothing for it.
  if (version_ != 0 && !any(change.screenRows) && !any(change.layerRows)) return false;
  newest_ = std::move(picture);
  version_ = change.version;
  changes_.push_back(std::move(change));
  if (changes_.size() > kChangesKept) changes_.pop_front();
  // The cached messages lead to the version before this one and would leave viewers behind.
  messages_.clear();
  return true;
}

// Returns null when there is nothing to send. Viewers with the same version share one string,
// which stays alive for them after Take clears the cache. With changes 5 to 36 kept, a viewer at
// version 4 gets the merged changes and one at version 3 the whole picture.
std::shared_ptr<const std::string> FrameEncoder::MessageFrom(uint64_t have) {
  if (version_ == 0 || have == version_) return nullptr;
  if (auto cached = messages_.find(have); cached != messages_.end()) return cached->second;

  // Every row changed since `have`, if the changes since are all still known.
  const bool whole = have == 0 || have > version_ || changes_.empty() || changes_.front().version > have + 1;
  std::vector<bool> screenRows(kPixelHeight, whole), layerRows(static_cast<std::size_t>(newest_.layerHeight), whole);
  if (!whole) {
    for (const Change& change : changes_) {
      if (change.version <= have) continue;
      // A row that changed in several versions is flagged once and so sent once.
      for (std::size_t y = 0; y < screenRows.size(); ++y) screenRows[y] = screenRows[y] || change.screenRows[y];
      // An older change may come from a lower layer; rows past its end count as changed and are
      // not looked up in it.
      for (std::size_t y = 0; y < layerRows.size(); ++y)
        layerRows[y] = layerRows[y] || y >= change.layerRows.size() || change.layerRows[y];
    }
  }
  auto message = std::make_shared<const std::string>(Encode(screenRows, layerRows, whole));
  messages_.emplace(have, message);
  return message;
}

std::string FrameEncoder::Encode(const std::vector<bool>& screenRows, const std::vector<bool>& layerRows,
                                 bool whole) const {
  std::string body;
  AppendBands(body, 0, screenRows, newest_.screen, kPixelWidth);
  AppendBands(body, 1, layerRows, newest_.layer, std::size_t{kPixelWidth} * kLayerPixelBytes);

  std::string message;
  // The header stays uncompressed: type, flags, two bytes of layer height and four of version make
  // 8 bytes, which kFrameHeaderBytes has to match because the body is written from there.
  message += static_cast<char>(kFrameMessage);
  message += static_cast<char>(whole ? kFrameWhole : 0);
  Put16(message, static_cast<unsigned>(newest_.layerHeight));
  // The low 32 bits of the version, low byte first: 300 goes out as 0x2c, 0x01, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) message += static_cast<char>((version_ >> shift) & 0xff);
  uLongf size = compressBound(body.size());
  // Room for the worst case is made behind the header, then cut to what compress2 used.
  message.resize(kFrameHeaderBytes + size);
  if (compress2(reinterpret_cast<Bytef*>(message.data() + kFrameHeaderBytes), &size,
                reinterpret_cast<const Bytef*>(body.data()), body.size(), kCompression) != Z_OK)
    throw std::bad_alloc();
  message.resize(kFrameHeaderBytes + size);
  return message;
}

}  // namespace dsa98
