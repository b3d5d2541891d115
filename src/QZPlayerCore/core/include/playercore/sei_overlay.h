#pragma once
// The overlay record a camera sends in a user-data SEI message: up to 29
// boxes, each given in fractions of the picture's width and height, that the
// player draws over the video.
#include <cstddef>
#include <cstdint>

struct SeiOverlayBox {
  float x;  // left
  float y;  // top
  float w;
  float h;
  uint8_t unused[12];
};

// The record as carried in the payload (little-endian).
struct SeiOverlayInfo {
  uint8_t count;
  uint8_t unused1[19];
  SeiOverlayBox boxes[29];
  uint8_t unused2[16];
};
static_assert(sizeof(SeiOverlayBox) == 28);
static_assert(sizeof(SeiOverlayInfo) == 848);

constexpr int kSeiOverlayMaxBoxes = 29;

// Results of parseOverlaySei.
constexpr int kSeiNotOverlay = -1;
constexpr int kSeiOverlayOnly = 0;         // the sample is the SEI alone
constexpr int kSeiOverlayWithPicture = 1;  // picture data follows the SEI

// Reads the overlay SEI at the start of an Annex-B sample into `out`. The
// payload is unescaped before the record is taken; a record shorter than
// 848 bytes is zero-filled, and the box count never exceeds the boxes the
// record holds. On any failure only out->count is written (0).
int parseOverlaySei(const uint8_t* buffer, size_t length, SeiOverlayInfo* out);
