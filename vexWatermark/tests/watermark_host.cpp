/*
 * Drives one plug-in instance through its life and keeps what comes out of it. Units go in through
 * Push, and Collect moves finished packets into packets_, which both waiting methods poll.
 * Notifications arrive separately in the recorder, under its mutex.
 */
#include "watermark_host.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include "param_builder.h"
#include "vexor/testsupport/temp_dir.h"

namespace watermark_test {
namespace {
// Limit for one wait; PushAll starts a new one for each frame.
constexpr int kWaitMs = 30000;
}

void EventRecorder::OnWaterMarkNotify(int32_t code, const char*) {
  std::lock_guard<std::mutex> guard(mutex_);
  codes_.push_back(code);
}

std::vector<int32_t> EventRecorder::Codes() {
  std::lock_guard<std::mutex> guard(mutex_);
  return codes_;
}

int EventRecorder::Count(int32_t code) {
  std::lock_guard<std::mutex> guard(mutex_);
  int count = 0;
  for (int32_t seen : codes_) count += seen == code ? 1 : 0;
  return count;
}

WaterMarkParam ImageParam(const std::string& path, int width, int height, int cropX, int cropY, int posX, int posY) {
  // Each end gets a backslash and an apostrophe, which count towards the path field's size.
  return MakeParam("\\'" + path + "\\'", width, height, cropX, cropY, posX, posY);
}

// Frame 3 gets 1000 + 40 * 3 = 1120.
uint32_t PtsOf(int index) { return 1000 + 40 * static_cast<uint32_t>(index); }

Host::Host(int32_t codec) {
  if (!CreateVexWaterMarkInstance(&plugin_)) return;
  plugin_->initDecoder(codec);
  plugin_->start();
  plugin_->setCallback(&events_);
}

Host::~Host() { Finish(); }

int32_t Host::Push(const AccessUnit& unit, uint32_t pts, const WaterMarkParam& param) {
  WaterMarkVideoFrame frame{};
  frame.pts = pts;
  frame.size = static_cast<int32_t>(unit.bytes.size());
  // A copy gives the plug-in a writable buffer and leaves the unit intact for another attempt; it
  // lives only until this call returns.
  std::vector<uint8_t> bytes = unit.bytes;
  frame.data = bytes.data();
  return plugin_->pushFrame(WaterMarkFrame{param, &frame});
}

void Host::Collect() {
  while (const AVPacket* packet = plugin_->getPacket())
    packets_.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size), packet->pts, packet->flags});
}

bool Host::WaitForPackets(size_t count) {
  return vextest::WaitUntil(
      [&] {
        Collect();
        // Counts packets from earlier calls too.
        return packets_.size() >= count;
      },
      kWaitMs);
}

bool Host::PushAll(const std::vector<AccessUnit>& units, const std::function<WaterMarkParam(int)>& param) {
  for (size_t i = 0; i < units.size(); ++i) {
    const int index = static_cast<int>(i);
    const bool taken = vextest::WaitUntil(
        [&] {
          // Collecting before each attempt makes room in a full queue, but packets finished after
          // the last push still need a later Collect.
          Collect();
          return Push(units[i], PtsOf(index), param(index)) == 0;
        },
        kWaitMs);
    if (!taken) return false;
  }
  return true;
}

void Host::Finish() {
  // Makes a second call harmless, as when the destructor follows an explicit Finish.
  if (!plugin_) return;
  plugin_->stop();
  plugin_->clear();
  DestroyVexWaterMarkInstance(&plugin_);
  plugin_ = nullptr;
}

}  // namespace watermark_test
