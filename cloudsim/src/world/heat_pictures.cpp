/*
 * Draws made-up pictures in memory and encodes them as JPEG with libjpeg. MakeHeatPicture looks a
 * requested name up among the world's floor plans, heat cameras and marks to choose a size and a
 * painter, while the face and scene pictures take their colours from a hash of a seed. Each path
 * goes from a size to an RGB buffer to EncodeHeatJpeg, and the buffer must hold width * height * 3
 * bytes, row after row without padding. Nothing is cached; a repeated request paints the picture
 * again.
 */
#include "world/heat_pictures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace cloudsim {
namespace {

// These limits also bound the memory a world's sizes can ask for: the largest buffer is 1920 *
// 1080 * 3 = 6220800 bytes.
constexpr int kHeatPictureMaxWidth = 1920;
constexpr int kHeatPictureMaxHeight = 1080;
constexpr int kHeatPictureQuality = 85;

// The defaults serve as the picture size when the world gives no usable one.
struct HeatPictureSize {
  int width = 640;
  int height = 360;
};

// If either side is not above 0, both fall back to the default. The sides are capped separately,
// so the proportions can change: 4000 by 1000 becomes 1920 by 1000.
HeatPictureSize BoundedHeatSize(int width, int height) {
  HeatPictureSize size;
  if (width > 0 && height > 0) {
    size.width = std::min(width, kHeatPictureMaxWidth);
    size.height = std::min(height, kHeatPictureMaxHeight);
  }
  return size;
}

// A background: a floor of soft stripes; a heat map: a warm spot in the
// middle fading to blue at the edges.
std::vector<unsigned char> HeatPixels(HeatPictureSize size, bool heat) {
  std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * size.height * 3);
  const int cx = size.width / 2;
  const int cy = size.height / 2;
  // The squared distance from the centre to the corner, 320 * 320 + 180 * 180 = 134800 for 640 by
  // 360. Dividing squared distances by it gives a share of the way out without a square root.
  const double reach = static_cast<double>(cx) * cx + static_cast<double>(cy) * cy;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * size.width + x) * 3];
      if (heat) {
        const double d = (static_cast<double>(x - cx) * (x - cx) + static_cast<double>(y - cy) * (y - cy)) / reach;
        // The centre has warmth 1 and is pure red, and the far corner has warmth 0 and is pure
        // blue. Green peaks in between: warmth 0.5 gives 640 * 0.25 = 160, so the pixel is (127,
        // 160, 127).
        const double warmth = std::clamp(1.0 - d, 0.0, 1.0);
        p[0] = static_cast<unsigned char>(255 * warmth);
        p[1] = static_cast<unsigned char>(std::min(255.0, 640.0 * warmth * (1.0 - warmth)));
        p[2] = static_cast<unsigned char>(255 * (1.0 - warmth));
      } else {
        // Both coordinates count, so the shades alternate in squares of 40 pixels: (0, 0) is
        // light, (40, 0) dark and (40, 40) light again.
        const bool stripe = (x / 40 + y / 40) % 2 == 0;
        p[0] = static_cast<unsigned char>(stripe ? 120 : 96);
        p[1] = static_cast<unsigned char>(stripe ? 128 : 104);
        p[2] = static_cast<unsigned char>(stripe ? 136 : 112);
      }
    }
  }
  return rgb;
}

bool EncodeHeatJpeg(HeatPictureSize size, const std::vector<unsigned char>& rgb, std::string* out) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  // A null buffer with length 0 makes libjpeg allocate the output itself with malloc. The pointer
  // and length are final only after jpeg_finish_compress, and jpeg_destroy_compress does not
  // release this buffer, hence the free below.
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(size.width);
  info.image_height = static_cast<JDIMENSION>(size.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; they also reset the
  // quality, so that is set after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kHeatPictureQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but the compressor only reads the row. Writing it advances
    // next_scanline, which is what ends the loop.
    JSAMPROW row = const_cast<unsigned char*>(&rgb[static_cast<size_t>(info.next_scanline) * size.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (!buffer) return false;
  out->assign(reinterpret_cast<const char*>(buffer), length);
  std::free(buffer);
  return true;
}

// A floor plan: white paper with a fine grid and a room's walls.
std::vector<unsigned char> FloorPlanPixels(HeatPictureSize size) {
  std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * size.height * 3, 255);
  // Walls grow with the picture but stay at least 4 pixels thick: a width of 640 gives 4, and 960
  // gives 6.
  const int wall = std::max(4, size.width / 160);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * size.width + x) * 3];
      // Besides the outer frame, an inner wall runs down the middle from a third of the height,
      // leaving an opening above it. At width 960 it covers x from 477 to 482.
      const bool walls = x < wall || y < wall || x >= size.width - wall || y >= size.height - wall ||
                         (x >= size.width / 2 - wall / 2 && x < size.width / 2 + wall / 2 && y > size.height / 3);
      const bool grid = x % 50 == 0 || y % 50 == 0;
      const unsigned char shade = walls ? 60 : grid ? 215 : 250;
      p[0] = p[1] = shade;
      p[2] = static_cast<unsigned char>(walls ? 90 : grid ? 235 : 252);
    }
  }
  return rgb;
}

// The plan's picture size: its drawing's proportions, as wide as allowed.
HeatPictureSize FloorPlanSize(const FloorPlan& plan) {
  HeatPictureSize size;
  if (plan.cadX > 0 && plan.cadY > 0) {
    size.width = kHeatPictureMaxWidth / 2;
    // Multiplying before dividing keeps the integer result close: a drawing of 4000 by 3000 gives
    // 960 * 3000 / 4000 = 720. A tall one of 100 by 500 would give 4800 and is cut to 1080.
    size.height = std::clamp(size.width * plan.cadY / plan.cadX, 1, kHeatPictureMaxHeight);
  }
  return size;
}

// Empty text does not count as digits, so a name with nothing between the dash and ".png" is
// refused.
bool HeatNameAllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HeatNameEndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The pixels of a picture of `size` on a ground colour of the seed's own
// (each channel from `base`, `span` values): `paint` (x, y, ground, pixel)
// writes each pixel's three channels.
template <typename Paint>
std::vector<unsigned char> SeededPixels(HeatPictureSize size, size_t hash, int base, int span, Paint paint) {
  // Each channel uses other bits of the hash, so the three vary separately. base + span - 1 must
  // not exceed 255, or the cast would wrap; 96 with 128 gives 96 to 223.
  const unsigned char ground[3] = {static_cast<unsigned char>(base + hash % span),
                                   static_cast<unsigned char>(base + (hash >> 8) % span),
                                   static_cast<unsigned char>(base + (hash >> 16) % span)};
  std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * size.height * 3);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) paint(x, y, ground, &rgb[(static_cast<size_t>(y) * size.width + x) * 3]);
  }
  return rgb;
}

}  // namespace

// Floor plans are compared first and by the whole name, so a plan's drawing need not lie under
// "heat/". After that only names in that folder are considered, cameras before marks. `jpeg` is
// left untouched when nothing matches.
bool MakeHeatPicture(const FaceWorld& faces, const std::string& name, std::string* jpeg) {
  if (!jpeg) return false;
  for (const FloorPlan& plan : faces.floorPlans) {
    if (!plan.cadImg.empty() && name == plan.cadImg) return EncodeHeatJpeg(FloorPlanSize(plan), FloorPlanPixels(FloorPlanSize(plan)), jpeg);
  }
  const std::string folder = "heat/";
  if (name.rfind(folder, 0) != 0) return false;
  const std::string file = name.substr(folder.size());
  for (const HeatCamera& camera : faces.heatCameras) {
    const std::string prefix = camera.sn + "-";
    // A matching serial does not end the search, since one serial may begin another: for
    // "A-1-back.jpg" the camera "A" leaves "1-back.jpg", which fits nothing, and the loop goes on
    // to camera "A-1".
    if (file.rfind(prefix, 0) != 0) continue;
    const std::string rest = file.substr(prefix.size());
    const HeatPictureSize size = BoundedHeatSize(camera.backWidth, camera.backHeight);
    if (rest == "back.jpg") return EncodeHeatJpeg(size, HeatPixels(size, false), jpeg);
    // The 4 is the length of ".png"; what stands before it, as in "123.png", is only checked for
    // digits and does not alter the picture.
    if (HeatNameEndsWith(rest, ".png") && HeatNameAllDigits(rest.substr(0, rest.size() - 4))) {
      return EncodeHeatJpeg(size, HeatPixels(size, true), jpeg);
    }
  }
  for (const CameraMark& mark : faces.marks) {
    if (file != std::to_string(mark.id) + ".jpg") continue;
    const HeatPictureSize size = BoundedHeatSize(mark.backWidth, mark.backHeight);
    return EncodeHeatJpeg(size, HeatPixels(size, false), jpeg);
  }
  return false;
}

bool MakeFacePicture(const std::string& seed, std::string* jpeg) {
  if (!jpeg) return false;
  const HeatPictureSize size{240, 240};
  const unsigned char skin[3] = {224, 188, 160};
  const std::vector<unsigned char> rgb = SeededPixels(
      size, std::hash<std::string>{}(seed), 96, 128, [&](int x, int y, const unsigned char* ground, unsigned char* p) {
        const int dx = x - 120;
        const int dy = y - 110;
        // An ellipse around (120, 110), 70 pixels to each side and 90 up and down, in integers
        // scaled by 100. On the middle row dx = 70 gives exactly 100 and is still head; dx = 71
        // gives 102 and is ground.
        const bool head = dx * dx * 100 / (70 * 70) + dy * dy * 100 / (90 * 90) <= 100;
        for (int c = 0; c < 3; ++c) p[c] = head ? skin[c] : ground[c];
      });
  return EncodeHeatJpeg(size, rgb, jpeg);
}

bool MakeScenePicture(const std::string& seed, std::string* jpeg) {
  if (!jpeg) return false;
  const HeatPictureSize size{640, 360};
  const size_t hash = std::hash<std::string>{}(seed);
  // A light box in a place of the seed's own on a darker ground.
  const int left = static_cast<int>(80 + (hash >> 24) % 240);
  // The left edge lies in 80 to 319 and the top in 60 to 179, so the 240 by 120 box ends by x =
  // 559 and y = 299, inside the picture.
  const int top = static_cast<int>(60 + (hash >> 32) % 120);
  const std::vector<unsigned char> rgb =
      SeededPixels(size, hash, 64, 96, [&](int x, int y, const unsigned char* ground, unsigned char* p) {
        const bool box = x >= left && x < left + 240 && y >= top && y < top + 120;
        // A frame 6 pixels wide: 234 and 114 are the box's sides less 6, so they must change along
        // with its size.
        const bool edge = box && (x < left + 6 || x >= left + 234 || y < top + 6 || y >= top + 114);
        for (int c = 0; c < 3; ++c) p[c] = edge ? 40 : box ? 235 : ground[c];
      });
  return EncodeHeatJpeg(size, rgb, jpeg);
}

}  // namespace cloudsim
