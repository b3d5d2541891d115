#include "CVexWatermark.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "WatermarkLog.h"
#include "mediakit/vex_time.h"

namespace vexwatermark {
namespace {

// The worker's pause when it has nothing to do, so a stop is seen in a turn.
constexpr uint32_t kIdleSleepMs = 20;

}  // namespace

CVexWatermark::CVexWatermark()
    : pipeline_([this](AVPacket* packet) { AddPacket(packet); }), worker_(*this) {}

CVexWatermark::~CVexWatermark() {
  StopWorker();
  Notify(kWaterMarkStopped, "water mark stop!");
  clear();
  av_packet_free(&lastPacket_);
}

int32_t CVexWatermark::initDecoder(int32_t codec) {
  // The decoder belongs to the worker while it runs: pause it for the swap.
  const bool running = worker_.isAttached();
  StopWorker();
  const bool created = pipeline_.SetDecoder(codec);
  if (running) StartWorker();
  if (created) return 1;
  Say("watermark video codec is not h264 or 365!");
  return -1;
}

int32_t CVexWatermark::start() {
  if (worker_.isAttached()) return -1;
  StartWorker();
  Notify(kWaterMarkStarted, "water mark start!");
  return -1;
}

int32_t CVexWatermark::setCallback(IVEXWaterMarkCallBack* callback) {
  callback_ = callback;
  return 0;
}

int32_t CVexWatermark::setParam(WaterMarkParam param) {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  baseImages_.push_back(param);
  return 0;
}

int32_t CVexWatermark::pushFrame(WaterMarkFrame frame) {
  const WaterMarkVideoFrame* data = frame.frame;
  if (!data || !data->data || data->size <= 0 || data->size > kMaxFrameBytes) return kWaterMarkPushBadFrame;
  InputEntry entry;
  // The decoder reads a little past the end of what it is given.
  entry.bytes.assign(static_cast<size_t>(data->size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(entry.bytes.data(), data->data, static_cast<size_t>(data->size));
  entry.size = data->size;
  entry.pts = data->pts;
  entry.param = frame.param;
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  if (input_.size() >= kMaxInputFrames) return kWaterMarkPushQueueFull;
  input_.push_back(std::move(entry));
  return 0;
}

AVPacket* CVexWatermark::getPacket() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  if (output_.empty()) return nullptr;
  av_packet_free(&lastPacket_);
  lastPacket_ = output_.front();
  output_.pop_front();
  return lastPacket_;
}

int32_t CVexWatermark::stop() {
  StopWorker();
  Notify(kWaterMarkStopped, "water mark stop!");
  return -1;
}

int32_t CVexWatermark::clear() {
  StopWorker();
  DropQueues();
  pipeline_.Clear();
  return 1;
}

void CVexWatermark::StartWorker() {
  run_ = true;
  worker_.start(0, "watermark");
}

void CVexWatermark::StopWorker() {
  run_ = false;
  worker_.stop();
}

void CVexWatermark::Notify(int32_t code, const char* text) {
  IVEXWaterMarkCallBack* callback = callback_.load();
  if (callback) callback->OnWaterMarkNotify(code, text);
}

void CVexWatermark::Run() {
  while (run_.load()) {
    if (!RunOnce()) VEX_Common_Player::vex_sleep(kIdleSleepMs);
  }
  const std::optional<WaterMarkParam> base = BaseImage();
  pipeline_.Drain(base ? &*base : nullptr);
}

bool CVexWatermark::RunOnce() {
  // Back-pressure: while the host leaves packets uncollected, frames wait
  // in the input queue, and once that is full pushFrame refuses.
  if (OutputFull()) return false;
  std::optional<InputEntry> entry = TakeInput();
  if (!entry) return false;
  const std::optional<WaterMarkParam> base = BaseImage();
  const FrameResult result =
      pipeline_.Process(entry->bytes.data(), entry->size, entry->pts, entry->param, base ? &*base : nullptr);
  // A frame that fails is dropped, so one bad frame never holds up the rest.
  if (result == FrameResult::kDropped) Notify(kWaterMarkFrameDropped, "water mark frame dropped!");
  if (result == FrameResult::kNoEncoder) Notify(kWaterMarkEncoderError, "encoder create error!");
  return true;
}

std::optional<CVexWatermark::InputEntry> CVexWatermark::TakeInput() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  if (input_.empty()) return std::nullopt;
  std::optional<InputEntry> entry(std::move(input_.front()));
  input_.pop_front();
  return entry;
}

bool CVexWatermark::OutputFull() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  return output_.size() >= kMaxOutputPackets;
}

std::optional<WaterMarkParam> CVexWatermark::BaseImage() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  if (baseImages_.empty()) return std::nullopt;
  return baseImages_.front();
}

void CVexWatermark::AddPacket(AVPacket* packet) {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  output_.push_back(packet);
}

void CVexWatermark::DropQueues() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  input_.clear();
  for (AVPacket*& packet : output_) av_packet_free(&packet);
  output_.clear();
}

}  // namespace vexwatermark
