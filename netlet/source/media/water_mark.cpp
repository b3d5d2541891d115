/*
 * Feeds video frames with their overlay parameters to a watermark plug-in and copies the encoded
 * packets back out. Init comes first: until an instance exists, a push counts as queued and
 * GetPacket answers kNoMore. Pushing and fetching then alternate until StopInput flushes the rest.
 * The plug-in's events arrive through OnWaterMarkNotify, and the last one decides whether
 * GetPacket still looks for packets.
 */
#include "water_mark.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <cstring>

namespace netlet {

CWaterMark::~CWaterMark() {
  if (!plugin_) return;
  // Without StopInput (a pass that was stopped) nothing queued is wanted:
  // clear ends the plug-in's workers at once, where stop would finish the
  // frames still queued first.
  plugin_->clear();
  DestroyVexWaterMarkInstance(&plugin_);
  plugin_ = nullptr;
}

void CWaterMark::OnWaterMarkNotify(int32_t code, const char*) {
  if (code == kWaterMarkFrameDropped) ++dropped_;
  lastEvent_ = code;
}

int CWaterMark::Init(int32_t codec) {
  if (!plugin_ && !CreateVexWaterMarkInstance(&plugin_)) {
    plugin_ = nullptr;
    return 1;
  }
  plugin_->initDecoder(codec);
  plugin_->start();
  return plugin_->setCallback(this);
}

int CWaterMark::SetGlobalParam(const WaterMarkParam& param) { return plugin_ ? plugin_->setParam(param) : 0; }

int CWaterMark::PushFrame(const WaterMarkParam& overlay, WaterMarkVideoFrame* frame) {
  if (!plugin_) return 0;
  WaterMarkFrame pushed{};
  pushed.param = overlay;
  pushed.frame = frame;
  const int result = plugin_->pushFrame(pushed);
  if (result != 0) return result;
  lastEvent_ = kWaterMarkStarted;
  return 0;
}

int CWaterMark::GetPacket(WaterMarkVideoFrame* frame, std::vector<uint8_t>* buffer) {
  if (!plugin_ || lastEvent_ == kWaterMarkEncoderError) return kNoMore;
  const AVPacket* packet = plugin_->getPacket();
  if (!packet) return kNotYet;
  const size_t size = packet->size > 0 ? static_cast<size_t>(packet->size) : 0;
  // The buffer grows but never shrinks, so one buffer can serve a whole pass. After a small packet
  // it still holds older bytes at its end: the packet's length is frame->size, not buffer->size().
  if (size > buffer->size()) buffer->resize(size);
  if (size) std::memcpy(buffer->data(), packet->data, size);
  frame->data = buffer->data();
  frame->size = static_cast<int32_t>(size);
  frame->pts = static_cast<uint32_t>(packet->pts);
  frame->flags = static_cast<uint32_t>(packet->flags);
  return kPacket;
}

void CWaterMark::StopInput() {
  if (!plugin_ || stopped_) return;
  stopped_ = true;
  plugin_->stop();
}

}  // namespace netlet
