// The stand-in of the accelerator: the processor decodes into a pool of
// four surfaces in memory, chosen and released as a hardware pool's are.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include "DxvaBackendImpl.h"
#include "SurfacePool.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_Player {
namespace {

class SoftwareSurfaceBackend final : public IDxvaBackend {
 public:
  int Setup(AVCodecContext* codec, int codedWidth, int codedHeight) override {
    // The codec carries a pointer to this object, which is how the static GetBuffer finds the
    // pool. The backend therefore has to outlive every decoding call of the codec.
    codec->opaque = this;
    codec->get_format = &ChooseSoftwareFormat;
    codec->get_buffer2 = &GetBuffer;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    int width = codedWidth, height = codedHeight;
    int linesizeAlign[AV_NUM_DATA_POINTERS];
    // FFmpeg first raises the size to what the codec may write, then both sides are rounded again
    // for the surfaces. A height that reaches the second rounding as 1088 becomes 1152 for HEVC
    // (128 x 9) and stays 1088 for the others (16 x 68).
    avcodec_align_dimensions2(codec, &width, &height, linesizeAlign);
    const int alignment = codec->codec_id == AV_CODEC_ID_HEVC ? 128 : 16;
    width = FFALIGN(width, alignment);
    height = FFALIGN(height, alignment);
    // With frame threading active, several pictures are being decoded at once, so the pool grows
    // by one surface per thread.
    const int frameThreads = (codec->active_thread_type & FF_THREAD_FRAME) ? codec->thread_count : 0;
    pool_ = SurfacePool::Create(kDecoderSurfaces + frameThreads, AV_PIX_FMT_YUV420P, width, height);
    if (!pool_) {
      VEX_WARNING("Failed to create %d video surfaces", kDecoderSurfaces + frameThreads);
      return 1;
    }
    return 0;
  }

  const AVFrame* InMemory(const AVFrame* decoded, AVFrame*) override { return decoded; }

 private:
  static AVPixelFormat ChooseSoftwareFormat(AVCodecContext*, const AVPixelFormat* offered) {
    // The offered list ends with AV_PIX_FMT_NONE; returning that same value tells the decoder that
    // no format suits.
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
      if (*f == AV_PIX_FMT_YUV420P) return *f;
    }
    return AV_PIX_FMT_NONE;
  }
  static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int) {
    return static_cast<SoftwareSurfaceBackend*>(codec->opaque)->pool_->GetBuffer(frame);
  }

  std::shared_ptr<SurfacePool> pool_;
};

}  // namespace

std::unique_ptr<IDxvaBackend> MakeSoftwareSurfaceBackend() { return std::make_unique<SoftwareSurfaceBackend>(); }

}  // namespace VEX_Common_Player
