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

// The oldest entry of a queue, taken out; none when it is empty.
template <typename Entry>
std::optional<Entry> TakeOldest(std::deque<Entry>& queue) {
  if (queue.empty()) return std::nullopt;
  std::optional<Entry> entry(std::move(queue.front()));
  queue.pop_front();
  return entry;
}

}  // namespace

CVexWatermark::CVexWatermark()
    : decoding_([this](DecodedPicture picture) { AddPicture(std::move(picture)); }),
      pipeline_([this](AVPacket* packet) { AddPacket(packet); }),
      decodingWorker_(*this, &CVexWatermark::RunDecoding),
      encodingWorker_(*this, &CVexWatermark::RunEncoding) {}

CVexWatermark::~CVexWatermark() {
  abandon_ = true;
  StopWorkers();
  Notify(kWaterMarkStopped, "water mark stop!");
  clear();
  av_packet_free(&lastPacket_);
}

int32_t CVexWatermark::initDecoder(int32_t codec) {
  // The decoder belongs to the workers while they run: pause them for the swap.
  const bool running = Running();
  StopWorkers();
  const bool created = decoding_.SetDecoder(codec);
  pipeline_.ReleaseGraph();
  if (running) StartWorkers();
  if (created) return 1;
  Say("watermark video codec is not h264 or 365!");
  return -1;
}

int32_t CVexWatermark::start() {
  if (Running()) return -1;
  StartWorkers();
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
  finish_ = true;
  StopWorkers();
  finish_ = false;
  Notify(kWaterMarkStopped, "water mark stop!");
  return -1;
}

int32_t CVexWatermark::clear() {
  abandon_ = true;
  StopWorkers();
  abandon_ = false;
  DropQueues();
  decoding_.Clear();
  pipeline_.Clear();
  return 1;
}

void CVexWatermark::StartWorkers() {
  encode_ = true;
  encodingWorker_.start(0, "watermark encode");
  decode_ = true;
  decodingWorker_.start(0, "watermark");
}

// The decoding worker ends first and hands on what its decoder still held;
// the encoding worker then encodes every picture left and ends the stream.
void CVexWatermark::StopWorkers() {
  decode_ = false;
  decodingWorker_.stop();
  encode_ = false;
  encodingWorker_.stop();
}

void CVexWatermark::Notify(int32_t code, const char* text) {
  VEX_Common_Player::vex_AutoMutex guard(&notifyLock_);
  IVEXWaterMarkCallBack* callback = callback_.load();
  if (callback) callback->OnWaterMarkNotify(code, text);
}

void CVexWatermark::RunDecoding() {
  while (decode_.load()) {
    if (!DecodeOnce()) VEX_Common_Player::vex_sleep(kIdleSleepMs);
  }
  // At stop the frames still queued are decoded too; the encoding worker
  // runs on meanwhile and makes room for their pictures.
  while (finish_.load() && InputLeft()) {
    if (!DecodeOnce()) VEX_Common_Player::vex_sleep(kIdleSleepMs);
  }
  decoding_.Drain();
}

void CVexWatermark::RunEncoding() {
  while (encode_.load()) {
    if (!EncodeOnce()) VEX_Common_Player::vex_sleep(kIdleSleepMs);
  }
  // Cleared or destroyed, the host wants none of them: encoding what is
  // left (a picture can take seconds on a busy machine) would hold it.
  if (abandon_.load()) return;
  // The host waits in stop for these: they go out whatever it has collected.
  for (std::optional<DecodedPicture> decoded = TakePicture(); decoded; decoded = TakePicture()) Encode(*decoded);
  pipeline_.Drain();
}

bool CVexWatermark::DecodeOnce() {
  // Back-pressure: while the encoder is behind, frames wait in the input
  // queue, and once that is full pushFrame refuses.
  if (PicturesFull()) return false;
  std::optional<InputEntry> entry = TakeInput();
  if (!entry) return false;
  // A frame that fails is dropped, so one bad frame never holds up the rest.
  if (!decoding_.Decode(entry->bytes.data(), entry->size, entry->pts, entry->param)) {
    Notify(kWaterMarkFrameDropped, "water mark frame dropped!");
  }
  return true;
}

bool CVexWatermark::EncodeOnce() {
  // Back-pressure: while the host leaves packets uncollected, pictures wait;
  // not during stop, when the host collects only once it returns.
  if (!finish_.load() && OutputFull()) return false;
  std::optional<DecodedPicture> decoded = TakePicture();
  if (!decoded) return false;
  Encode(*decoded);
  return true;
}

void CVexWatermark::Encode(DecodedPicture& decoded) {
  const std::optional<WaterMarkParam> base = BaseImage();
  const FrameResult result = pipeline_.Process(decoded, base ? &*base : nullptr);
  if (result == FrameResult::kDropped) Notify(kWaterMarkFrameDropped, "water mark frame dropped!");
  if (result == FrameResult::kNoEncoder) Notify(kWaterMarkEncoderError, "encoder create error!");
}

std::optional<CVexWatermark::InputEntry> CVexWatermark::TakeInput() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  return TakeOldest(input_);
}

bool CVexWatermark::InputLeft() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  return !input_.empty();
}

bool CVexWatermark::PicturesFull() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  return pictures_.size() >= kMaxPictures;
}

std::optional<DecodedPicture> CVexWatermark::TakePicture() {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  return TakeOldest(pictures_);
}

void CVexWatermark::AddPicture(DecodedPicture picture) {
  VEX_Common_Player::vex_AutoMutex guard(&lock_);
  pictures_.push_back(std::move(picture));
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
  pictures_.clear();
  for (AVPacket*& packet : output_) av_packet_free(&packet);
  output_.clear();
}

}  // namespace vexwatermark
