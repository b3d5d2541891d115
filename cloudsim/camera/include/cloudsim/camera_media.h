#pragma once
// Media a simulated camera sends: whole H.264 pictures out of an Annex-B
// byte stream and audio frames (G.711 in 40 ms blocks, AAC out of ADTS).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

using CameraBytes = std::vector<uint8_t>;

struct CameraPicture {
  CameraBytes bytes;  // Annex-B, from the picture's first start code
  bool key = false;   // carries an IDR slice
  size_t lastStartCode = 0;  // offset of the picture's last start code
};

struct CameraMedia {
  std::vector<CameraPicture> pictures;
  std::vector<CameraBytes> audioFrames;
};

// Splits an Annex-B H.264 stream into pictures (one slice per picture, as a
// single-slice encoder writes them). Empty when there is none.
std::vector<CameraPicture> SplitAnnexBPictures(const CameraBytes& stream);
// ADTS frames by their header lengths; stops at the first broken header.
std::vector<CameraBytes> SplitAdtsFrames(const CameraBytes& stream);
// Raw G.711 in blocks of `blockBytes` (320: 40 ms at 8000 Hz).
std::vector<CameraBytes> SplitG711Blocks(const CameraBytes& stream, size_t blockBytes = 320);

}  // namespace cloudsim
