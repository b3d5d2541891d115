#pragma once
// The object behind IVEXWaterMarks: the host pushes encoded frames, one
// worker thread decodes them into pictures, another lays the images over
// each picture and encodes it again, and the packets wait for the host to
// collect them. The two overlap as the stages of a pipeline, each taking
// its queue in order, so every picture comes out and in the order decoded.
//
// The lock guards the input frames, the decoded pictures, the output
// packets with the last packet handed out, and the base images; it is held
// only while an entry is added, looked at or removed. The decoding belongs
// to the decoding worker and the pipeline to the encoding worker while they
// run, and to initDecoder, clear and destruction once both are joined.
#include <atomic>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "WatermarkDecoding.h"
#include "WatermarkPipeline.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"
#include "vexwatermark/IVEXWaterMarks.h"

namespace vexwatermark {

class CVexWatermark final : public IVEXWaterMarks {
 public:
  // Bounds of the queues: a host that pushes faster than the worker works,
  // or that does not collect, is refused instead of growing memory.
  static constexpr size_t kMaxInputFrames = 64;
  static constexpr size_t kMaxOutputPackets = 64;
  // Enough decoded pictures to keep the encoder fed over a pause of the
  // decoding worker, few enough to hold little memory (about 3 MB each at
  // 1080p).
  static constexpr size_t kMaxPictures = 8;
  static constexpr int32_t kMaxFrameBytes = 16 << 20;

  CVexWatermark();
  ~CVexWatermark() override;
  CVexWatermark(const CVexWatermark&) = delete;
  CVexWatermark& operator=(const CVexWatermark&) = delete;

  int32_t initDecoder(int32_t codec) override;
  int32_t start() override;
  int32_t setCallback(IVEXWaterMarkCallBack* callback) override;
  int32_t setParam(WaterMarkParam param) override;
  int32_t pushFrame(WaterMarkFrame frame) override;
  AVPacket* getPacket() override;
  int32_t stop() override;
  int32_t clear() override;

 private:
  // A pushed frame: its own copy of the bytes (padded for the decoder), its
  // time stamp and the parameter of its per-frame image.
  struct InputEntry {
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    uint32_t pts = 0;
    WaterMarkParam param{};
  };

  class Worker final : public VEX_Common_Player::vex_thread {
   public:
    using Body = void (CVexWatermark::*)();
    Worker(CVexWatermark& owner, Body body) : owner_(owner), body_(body) {}
    ~Worker() override { stop(); }
    void ut_thread_function() override { (owner_.*body_)(); }

   private:
    CVexWatermark& owner_;
    const Body body_;
  };

  void RunDecoding();
  void RunEncoding();
  // One frame or picture: false when there was nothing it could do.
  bool DecodeOnce();
  bool InputLeft();
  bool EncodeOnce();
  void Encode(DecodedPicture& decoded);
  bool Running() const { return decodingWorker_.isAttached(); }
  void StartWorkers();
  void StopWorkers();
  void Notify(int32_t code, const char* text);
  std::optional<InputEntry> TakeInput();
  bool PicturesFull();
  std::optional<DecodedPicture> TakePicture();
  void AddPicture(DecodedPicture picture);
  bool OutputFull();
  std::optional<WaterMarkParam> BaseImage();
  void AddPacket(AVPacket* packet);
  void DropQueues();

  VEX_Common_Player::vex_CMutex lock_;
  std::deque<InputEntry> input_;
  std::deque<DecodedPicture> pictures_;
  std::deque<AVPacket*> output_;
  AVPacket* lastPacket_ = nullptr;
  std::vector<WaterMarkParam> baseImages_;

  WatermarkDecoding decoding_;
  WatermarkPipeline pipeline_;
  std::atomic<bool> decode_{false};
  std::atomic<bool> encode_{false};
  // Set during stop: the workers work through every frame pushed before
  // they end, so no frame the host gave is lost however far behind they
  // were. clear and destruction end them without it.
  std::atomic<bool> finish_{false};
  // Set during clear and destruction: the encoding worker ends without
  // encoding the pictures still queued.
  std::atomic<bool> abandon_{false};
  std::atomic<IVEXWaterMarkCallBack*> callback_{nullptr};
  // Both workers notify: the host hears one event at a time.
  VEX_Common_Player::vex_CMutex notifyLock_;
  Worker decodingWorker_;
  Worker encodingWorker_;
};

}  // namespace vexwatermark
