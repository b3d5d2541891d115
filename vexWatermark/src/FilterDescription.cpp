/*
 * Builds the text that libavfilter parses into the overlay graph. Each image becomes a movie
 * source whose label feeds an overlay filter. The labels [in] and [out] must match the names that
 * the graph gives its open ends. The base image is laid first, so the per-frame image covers it
 * where they meet.
 */
#include "FilterDescription.h"

#include "FilterText.h"
#include "WatermarkParams.h"

namespace vexwatermark {
namespace {

std::string MovieOf(const WaterMarkParam& image) {
  using VEX_Common_Player::FilterGraphValue;
  using VEX_Common_Player::LocalFileUrl;
  // Escaping comes last, so it covers the whole URL that the filter parser reads.
  return "movie=" + FilterGraphValue(LocalFileUrl(ImagePathOf(image)));
}

std::string Numbers(int a, int b) { return std::to_string(a) + ":" + std::to_string(b); }

// The base image as a full-picture layer.
std::string BaseLayer(const WaterMarkParam& base, int videoWidth, int videoHeight) {
  const bool fits = base.width == videoWidth && base.height == videoHeight;
  return fits ? MovieOf(base) : MovieOf(base) + ",scale=" + Numbers(videoWidth, videoHeight);
}

std::string CutOut(const WaterMarkParam& image) {
  // The crop filter takes width, height, x, y: a 100x40 piece at 10,5 gives ",crop=100:40:10:5".
  return MovieOf(image) + ",crop=" + Numbers(image.width, image.height) + ":" + Numbers(image.cropX, image.cropY);
}

std::string Position(const WaterMarkParam& image) { return Numbers(image.posX, image.posY); }

}  // namespace

std::string WatermarkFilterDescription(const WaterMarkParam& frameImage, const WaterMarkParam* baseImage,
                                       int videoWidth, int videoHeight) {
  const bool hasFrameImage = !ImagePathOf(frameImage).empty();
  const bool hasBase = baseImage && !ImagePathOf(*baseImage).empty();
  if (hasFrameImage && !hasBase) return CutOut(frameImage) + "[wm];[in][wm]overlay=" + Position(frameImage) + "[out]";
  if (hasFrameImage) {
    return BaseLayer(*baseImage, videoWidth, videoHeight) + "[wm1];" + CutOut(frameImage) +
           "[wm2];[in][wm1]overlay=0:0[out1];[out1][wm2]overlay=" + Position(frameImage) + "[out]";
  }
  if (hasBase) return BaseLayer(*baseImage, videoWidth, videoHeight) + "[wm];[in][wm]overlay=0:0[out]";
  // The null filter passes pictures through, which still gives the graph a link between its two
  // ends.
  return "[in]null[out]";
}

}  // namespace vexwatermark
