#pragma once
// The host's side of the plug-in, as the record-download client drives it:
// create, initDecoder, start, setCallback, setParam, pushFrame and getPacket
// per frame, then stop, clear and destroy.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vexwatermark/IVEXWaterMarks.h"
#include "watermark_media.h"

namespace watermark_test {

class EventRecorder final : public IVEXWaterMarkCallBack {
 public:
  void OnWaterMarkNotify(int32_t code, const char* text) override;
  std::vector<int32_t> Codes();
  int Count(int32_t code);

 private:
  std::mutex mutex_;
  std::vector<int32_t> codes_;
};

// A parameter for the image at `path`, quoted as the host quotes it.
WaterMarkParam ImageParam(const std::string& path, int width, int height, int cropX, int cropY, int posX, int posY);
// The host's time stamp of frame `index`: milliseconds at 25 frames a second.
uint32_t PtsOf(int index);

class Host {
 public:
  // Created, decoder set for `codec`, started, callback registered.
  explicit Host(int32_t codec);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  IVEXWaterMarks& plugin() { return *plugin_; }
  EventRecorder& events() { return events_; }
  std::vector<OutputPacket>& packets() { return packets_; }

  // One pushFrame of `unit` stamped `pts`; its result.
  int32_t Push(const AccessUnit& unit, uint32_t pts, const WaterMarkParam& param);
  // Copies out every packet ready now.
  void Collect();
  // Collects until `count` packets have come in all; false when they do not.
  bool WaitForPackets(size_t count);
  // Pushes every unit (frame i with param(i) and PtsOf(i)), collecting after
  // each push and pushing again when the queue is full; true when every
  // frame was taken.
  bool PushAll(const std::vector<AccessUnit>& units, const std::function<WaterMarkParam(int)>& param);
  // stop, clear and destroy.
  void Finish();

 private:
  EventRecorder events_;
  IVEXWaterMarks* plugin_ = nullptr;
  std::vector<OutputPacket> packets_;
};

}  // namespace watermark_test
