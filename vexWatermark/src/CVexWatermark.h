#pragma once
// The object behind IVEXWaterMarks: the host pushes encoded frames, a worker
// thread runs each through the pipeline (decode, overlay, re-encode) and
// queues the packets for the host to collect.
//
// The lock guards the input frames, the output packets with the last packet
// handed out, and the base images; it is held only while an entry is added,
// looked at or removed. The pipeline belongs to the worker while it runs,
// and to clear and destruction once it has been joined.
#include <atomic>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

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
    explicit Worker(CVexWatermark& owner) : owner_(owner) {}
    ~Worker() override { stop(); }
    void ut_thread_function() override { owner_.Run(); }

   private:
    CVexWatermark& owner_;
  };

  void Run();
  // One pass: false when there was nothing it could do.
  bool RunOnce();
  void StartWorker();
  void StopWorker();
  void Notify(int32_t code, const char* text);
  std::optional<InputEntry> TakeInput();
  bool OutputFull();
  std::optional<WaterMarkParam> BaseImage();
  void AddPacket(AVPacket* packet);
  void DropQueues();

  VEX_Common_Player::vex_CMutex lock_;
  std::deque<InputEntry> input_;
  std::deque<AVPacket*> output_;
  AVPacket* lastPacket_ = nullptr;
  std::vector<WaterMarkParam> baseImages_;

  WatermarkPipeline pipeline_;
  std::atomic<bool> run_{false};
  std::atomic<IVEXWaterMarkCallBack*> callback_{nullptr};
  Worker worker_;
};

}  // namespace vexwatermark
