#pragma once
// netlet's binding to the watermark plug-in: one plug-in instance a pass,
// created at the pass's first key frame, and the last event the plug-in's
// thread reported (102: no encoder, so no packet will ever come).
#include <atomic>
#include <cstdint>
#include <vector>

#include <vexwatermark/IVEXWaterMarks.h>

namespace netlet {

class CWaterMark final : public IVEXWaterMarkCallBack {
 public:
  enum PacketResult : int { kPacket = 0, kNoMore = 1, kNotYet = 2 };

  CWaterMark() = default;
  ~CWaterMark() override;
  CWaterMark(const CWaterMark&) = delete;
  CWaterMark& operator=(const CWaterMark&) = delete;

  void OnWaterMarkNotify(int32_t code, const char* text) override;

  // Creates the instance when there is none (1 when it cannot be), sets
  // its decoder for `codec` (1 H.264, 2 H.265), starts it and registers
  // this binding: the result of the registration.
  int Init(int32_t codec);
  int SetGlobalParam(const WaterMarkParam& param);
  // 0 when the frame was queued (without an instance too), else the
  // plug-in's refusal.
  int PushFrame(const WaterMarkParam& overlay, WaterMarkVideoFrame* frame);
  // The next packet into `frame` (its bytes into `buffer`, grown when
  // needed): bytes, size, timestamp and flags.
  int GetPacket(WaterMarkVideoFrame* frame, std::vector<uint8_t>* buffer);
  // Ends the plug-in's input: every frame pushed, the queued ones and what
  // its decoder and encoder still held, comes out as packets for GetPacket
  // (it returns once the plug-in has worked through them). Destroying the
  // binding without it drops what the plug-in still holds, at once.
  void StopInput();
  // Frames the plug-in reported it could not decode, filter or encode.
  int DroppedFrames() const { return dropped_; }
  int32_t LastEvent() const { return lastEvent_; }

 private:
  IVEXWaterMarks* plugin_ = nullptr;
  std::atomic<int32_t> lastEvent_{0};
  std::atomic<int> dropped_{0};
  bool stopped_ = false;
};

}  // namespace netlet
