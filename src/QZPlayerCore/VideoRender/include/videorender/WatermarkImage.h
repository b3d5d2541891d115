#pragma once
// The watermark image made ready for one picture size: planar 4:2:0 colour
// with the opacity of every luma pixel and of every chroma sample, exactly
// what the overlay blends into a picture of that size. A renderer draws it
// over the picture at the size it shows the picture; a snapshot burns it in
// at the picture's own size. Images are shared: every player of the same
// image and picture size holds the same one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VEX_Common_Player {

struct WatermarkImage : std::enable_shared_from_this<WatermarkImage> {
  int width = 0;
  int height = 0;
  // Rows of `width` bytes: luma and its opacity.
  std::vector<uint8_t> luma, lumaAlpha;
  // Rows of ChromaWidth() bytes: the two chroma planes and the opacity of
  // each chroma sample (the mean of the four luma opacities it covers).
  std::vector<uint8_t> u, v, chromaAlpha;

  int ChromaWidth() const { return (width + 1) / 2; }
  int ChromaHeight() const { return (height + 1) / 2; }
};

// The image at `path` for pictures of width x height (stretched unless the
// picture is 1920 x 1080, where it is laid on as it is), shared with every
// holder of the same file, as it is now, and size; null when the file
// cannot be read as an image. `why` gets the reason of a failure.
std::shared_ptr<const WatermarkImage> LoadWatermarkImage(const std::string& path, int width, int height,
                                                         std::string* why);

// out = (picture * (255 - alpha) + mark * alpha) / 255, rounded as the
// overlay rounds, for `count` bytes of one row.
void BlendWatermarkRow(uint8_t* picture, const uint8_t* mark, const uint8_t* alpha, int count);

// Burns the image into three planes of its own size.
void BurnWatermark(const WatermarkImage& image, uint8_t* const planes[3], const int32_t lineSizes[3]);

}  // namespace VEX_Common_Player
