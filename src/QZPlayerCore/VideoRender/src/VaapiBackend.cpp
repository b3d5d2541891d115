// Hardware decoding through FFmpeg's VAAPI device: the decoder's pictures
// live in a pool of accelerator surfaces and are copied to memory (NV12)
// for presentation.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

#include "DxvaBackendImpl.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_Player {
namespace {

class VaapiBackend final : public IDxvaBackend {
 public:
  ~VaapiBackend() override { av_buffer_unref(&device_); }

  int Setup(AVCodecContext* codec, int, int) override {
    const int created = av_hwdevice_ctx_create(&device_, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    if (created < 0) {
      VEX_WARNING("Failed to create Direct3D device manager (VAAPI %d)", created);
      return 1;
    }
    // The codec gets its own reference to the device, so the one in device_ is still this object's
    // to drop in the destructor.
    codec->hw_device_ctx = av_buffer_ref(device_);
    if (!codec->hw_device_ctx) return 1;
    // Format negotiation is what puts decoding on the accelerator: ChooseVaapi takes the VAAPI
    // format when it is offered and otherwise refuses them all, without falling back to software.
    codec->get_format = &ChooseVaapi;
    return 0;
  }

  const AVFrame* InMemory(const AVFrame* decoded, AVFrame* scratch) override {
    // Unreferencing also resets the format, so NV12 is set after it. With no buffers in the
    // scratch frame, the transfer allocates new ones of that format; the result is the scratch
    // frame itself and holds until its next use.
    av_frame_unref(scratch);
    scratch->format = AV_PIX_FMT_NV12;
    return av_hwframe_transfer_data(scratch, decoded, 0) < 0 ? nullptr : scratch;
  }

 private:
  static AVPixelFormat ChooseVaapi(AVCodecContext*, const AVPixelFormat* offered) {
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
      if (*f == AV_PIX_FMT_VAAPI) return *f;
    }
    VEX_WARNING("No decoder device for codec found");
    return AV_PIX_FMT_NONE;
  }

  AVBufferRef* device_ = nullptr;
};

}  // namespace

std::unique_ptr<IDxvaBackend> MakeVaapiBackend() { return std::make_unique<VaapiBackend>(); }

}  // namespace VEX_Common_Player
