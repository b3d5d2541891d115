/*
 * Cuts recorded H.264 and audio streams into the units a simulated camera sends one by one. Each
 * splitter walks its input from the front and returns copies, so the input need not outlive the
 * call. Leftover bytes that make up no whole unit are dropped without an error.
 */
#include "cloudsim/camera_media.h"

namespace cloudsim {
namespace {

// Offsets of every 3-byte start code 00 00 01.
std::vector<size_t> StartCodes(const CameraBytes& s) {
  std::vector<size_t> found;
  for (size_t i = 0; i + 3 <= s.size(); ++i)
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) found.push_back(i);
  return found;
}

}  // namespace

std::vector<CameraPicture> SplitAnnexBPictures(const CameraBytes& stream) {
  std::vector<CameraPicture> pictures;
  std::vector<size_t> codes = StartCodes(stream);
  CameraPicture current;
  size_t pictureStart = 0;
  bool open = false;
  for (size_t n = 0; n < codes.size(); ++n) {
    size_t at = codes[n];
    // A four-byte start code keeps its leading zero with its unit.
    size_t unitStart = at > 0 && stream[at - 1] == 0 ? at - 1 : at;
    size_t end = n + 1 < codes.size() ? (codes[n + 1] > 0 && stream[codes[n + 1] - 1] == 0 ? codes[n + 1] - 1
                                                                                              : codes[n + 1])
                                      : stream.size();
    if (at + 3 >= stream.size()) break;
    uint8_t type = stream[at + 3] & 0x1F;
    if (!open) {
      pictureStart = unitStart;
      current = CameraPicture{};
      open = true;
    }
    // Counted to the 00 00 01 itself, so a picture that opens with 00 00 00 01 and has no other
    // start code gets 1, not 0.
    current.lastStartCode = at - pictureStart;
    if (type == 5) current.key = true;
    // A slice closes the picture. Parameter sets and other units before it only keep the picture
    // open, so they travel in front of the slice that follows them.
    if (type == 1 || type == 5) {
      current.bytes.assign(stream.begin() + static_cast<long>(pictureStart), stream.begin() + static_cast<long>(end));
      pictures.push_back(current);
      open = false;
    }
  }
  return pictures;
}

std::vector<CameraBytes> SplitAdtsFrames(const CameraBytes& stream) {
  std::vector<CameraBytes> frames;
  size_t at = 0;
  while (at + 7 <= stream.size() && stream[at] == 0xFF && (stream[at + 1] & 0xF0) == 0xF0) {
    size_t length = ((stream[at + 3] & 0x03u) << 11) | (stream[at + 4] << 3) | (stream[at + 5] >> 5);
    // The 13-bit length counts the header too. Without the lower bound of 7, a length of 0 would
    // hold the loop at one place forever.
    if (length < 7 || at + length > stream.size()) break;
    frames.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
    at += length;
  }
  return frames;
}

std::vector<CameraBytes> SplitG711Blocks(const CameraBytes& stream, size_t blockBytes) {
  std::vector<CameraBytes> blocks;
  for (size_t at = 0; blockBytes > 0 && at + blockBytes <= stream.size(); at += blockBytes)
    blocks.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + blockBytes));
  return blocks;
}

}  // namespace cloudsim
