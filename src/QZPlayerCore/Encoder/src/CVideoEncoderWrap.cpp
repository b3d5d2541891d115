/*
 * Encodes pictures on a thread of its own, so the caller's planes need to last only for the call
 * that hands them in. A picture is copied into a recycled buffer and queued in pending_; the
 * thread sends it to the encoder, returns the buffer to free_ and passes finished packets to the
 * callback. listLock_ guards both lists, while wakeMutex_ serves the condition variables wake_ and
 * room_. FinishQueued lets the queue drain before the thread ends, whereas the destructor drops
 * what is still pending.
 */
#include "encoder/CVideoEncoderWrap.h"

#include <chrono>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "mediakit/vex_log.h"

using VEX_Common_Player::vex_AutoMutex;

namespace {

constexpr uint32_t kIdlePauseMs = 20;
constexpr uint32_t kReceivePauseMs = 10;
// With 4 or fewer pictures in flight a pass tries one receive; from 5 on, say 8 sent and 3
// received, it tries up to 50, so the encoder's backlog shrinks before the next picture is taken.
constexpr int32_t kInFlightForLargeBudget = 4;
constexpr int32_t kLargeBudget = 50;

// AVFrame holds each plane as a frame-owned pointer; these frames only
// borrow the wrapper's buffers.
void PointFrameAt(AVFrame* frame, uint8_t* const planes[3], const int32_t lineSizes[3], int64_t timestamp) {
  for (int i = 0; i < 3; ++i) {
    frame->data[i] = planes[i];
    frame->linesize[i] = lineSizes[i];
  }
  frame->pts = timestamp;
}

}  // namespace

// A copy of one picture. Recycled planes can be larger than the picture in them, so the line
// sizes, not the vector sizes, describe the layout.
struct CVideoEncoderWrap::PictureBuffer {
  std::vector<uint8_t> planes[3];
  int32_t lineSizes[3] = {0, 0, 0};
  int64_t timestamp = 0;
};

CVideoEncoderWrap::CVideoEncoderWrap() = default;

CVideoEncoderWrap::~CVideoEncoderWrap() {
  running_ = false;
  wake_.notify_all();
  GiveRoom();
  stop();
  // The thread calls the encoder up to its last flush, so this has to stay after stop().
  DestroyEncoder(&encoder_);
  vex_AutoMutex guard(&listLock_);
  pending_.clear();
  free_.clear();
}

bool CVideoEncoderWrap::InitEncoder(AVCodecContext* settings, int32_t sourceBitRate) {
  // While an encoder exists the arguments are not looked at. A failed creation leaves encoder_
  // null, so a later call can try again with other settings.
  if (encoder_) return opened_;
  if (CreateVideoEncoder(&encoder_, settings, sourceBitRate)) {
    // The height first: a thread that finds it 0 with nothing in flight
    // takes that for the end of the recording.
    pictureHeight_ = settings->height;
    opened_ = true;
    running_ = true;
    start(0, "CVideoEncoderWrap");
  }
  return opened_;
}

void CVideoEncoderWrap::FinishQueued() {
  // Height 0 is the end signal. The thread acts on it only after it found the queue empty and
  // received as many frames as it sent.
  pictureHeight_ = 0;
  wake_.notify_all();
  GiveRoom();
  stop();
}

void CVideoEncoderWrap::addVideoBuffer(const EncoderPicture* picture) {
  // Read once, ahead of the wait, so a finish that sets the height to 0 meanwhile does not alter
  // the sizes below.
  const int32_t height = pictureHeight_.load();
  if (!picture || !Accepting()) return;
  WaitForRoom();
  if (!Accepting()) return;
  // The chroma planes have half the rows: 120 rows with line sizes 160, 80 and 80 give 19200, 4800
  // and 4800 bytes.
  const size_t sizes[3] = {size_t(picture->lineSizes[0]) * height, size_t(picture->lineSizes[1]) * height / 2,
                           size_t(picture->lineSizes[2]) * height / 2};
  for (int i = 0; i < 3; ++i) {
    if (!picture->planes[i] || picture->lineSizes[i] <= 0) return;
  }
  std::unique_ptr<PictureBuffer> buffer;
  try {
    buffer = TakeFree();
    // Recycled planes grow only; steady recording allocates nothing.
    for (int i = 0; i < 3; ++i) {
      if (buffer->planes[i].size() < sizes[i]) buffer->planes[i].resize(sizes[i]);
    }
  } catch (const std::bad_alloc&) {
    VEX_WARNING("no memory for a %d-row picture: dropped", height);
    return;
  }
  // The buffer is in neither list now, so the copy needs no lock and does not hold up the thread.
  for (int i = 0; i < 3; ++i) {
    std::memcpy(buffer->planes[i].data(), picture->planes[i], sizes[i]);
    buffer->lineSizes[i] = picture->lineSizes[i];
  }
  buffer->timestamp = picture->timestamp;
  {
    vex_AutoMutex guard(&listLock_);
    pending_.push_back(std::move(buffer));
  }
  wake_.notify_all();
}

// The caller (the player's video thread) is held back rather than a
// picture lost; the wait ends as the thread takes a picture, and at once
// when the thread has ended or the recording is finishing.
void CVideoEncoderWrap::WaitForRoom() {
  const auto roomOrEnd = [this] {
    if (!running_.load() || !Accepting()) return true;
    vex_AutoMutex guard(&listLock_);
    return pending_.size() < kMaxPendingPictures;
  };
  std::unique_lock<std::mutex> lock(wakeMutex_);
  if (roomOrEnd()) return;
  VEX_WARNING("too much encode video, the recording waits for the encoder");
  room_.wait(lock, roomOrEnd);
}

// Passing through wakeMutex_ first means that a caller who has just found no room is already
// waiting when the notification comes; otherwise it could fall between the check and the wait and
// be lost.
void CVideoEncoderWrap::GiveRoom() {
  { std::lock_guard<std::mutex> lock(wakeMutex_); }
  room_.notify_all();
}

std::unique_ptr<CVideoEncoderWrap::PictureBuffer> CVideoEncoderWrap::TakeFree() {
  vex_AutoMutex guard(&listLock_);
  if (free_.empty()) return std::make_unique<PictureBuffer>();
  std::unique_ptr<PictureBuffer> buffer = std::move(free_.front());
  free_.pop_front();
  return buffer;
}

std::unique_ptr<CVideoEncoderWrap::PictureBuffer> CVideoEncoderWrap::TakePending() {
  vex_AutoMutex guard(&listLock_);
  if (pending_.empty()) return nullptr;
  std::unique_ptr<PictureBuffer> buffer = std::move(pending_.front());
  pending_.pop_front();
  return buffer;
}

void CVideoEncoderWrap::GiveBack(std::unique_ptr<PictureBuffer> buffer) {
  vex_AutoMutex guard(&listLock_);
  free_.push_back(std::move(buffer));
}

// The wait has no condition: a notification, the timeout or a spurious wake ends it, so callers
// check their state again afterwards.
void CVideoEncoderWrap::PauseMs(uint32_t ms) {
  std::unique_lock<std::mutex> lock(wakeMutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms));
}

void CVideoEncoderWrap::ut_thread_function() {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return;
  int64_t sent = 0;
  int64_t received = 0;
  // Starting at 0 leaves the encoder's opening rate alone until bitRate_ holds something else.
  int32_t appliedBitRate = 0;
  while (running_) {
    if (!encoder_) {
      PauseMs(kIdlePauseMs);
      continue;
    }
    if (std::unique_ptr<PictureBuffer> picture = TakePending()) {
      uint8_t* planes[3] = {picture->planes[0].data(), picture->planes[1].data(), picture->planes[2].data()};
      PointFrameAt(frame, planes, picture->lineSizes, picture->timestamp);
      if (const int32_t bitRate = bitRate_.load(); bitRate != appliedBitRate) {
        encoder_->KeepToBitRate(bitRate);
        appliedBitRate = bitRate;
      }
      encoder_->PushYuvFrame(frame);
      // From here the caller's thread may overwrite the planes, so the encoder must be done with
      // them when PushYuvFrame returns.
      GiveBack(std::move(picture));
      GiveRoom();
      ++sent;
    }
    int32_t budget = 1;
    if (sent - received > kInFlightForLargeBudget) {
      budget = kLargeBudget;
    } else if (sent == received) {
      if (pictureHeight_.load() != 0) {
        PauseMs(kIdlePauseMs);
        continue;
      }
      running_ = false;
      break;
    }
    for (; budget > 0 && running_; --budget) {
      AVPacket* packet = nullptr;
      const int32_t result = encoder_->GetEncodedFrame(&packet);
      if (result == 1) {
        PauseMs(kReceivePauseMs);
        continue;
      }
      if (result != 0 || !packet) break;
      ++received;
      HandOver(packet);
    }
  }
  if (encoder_) {
    // The null frame marks the end of the stream, after which the frames the encoder still holds
    // back can be fetched.
    encoder_->PushYuvFrame(nullptr);
    AVPacket* packet = nullptr;
    while (encoder_->GetEncodedFrame(&packet) == 0 && packet) HandOver(packet);
  }
  av_frame_free(&frame);
  GiveRoom();
}

// The sample lives on the stack and points into the packet, so a callback that keeps the data has
// to copy it.
void CVideoEncoderWrap::HandOver(const AVPacket* packet) {
  if (!callback_) return;
  QZMediaSample sample{};
  sample.timestamp = static_cast<uint32_t>(packet->pts);
  sample.flags = (packet->flags & AV_PKT_FLAG_KEY) ? SAMPLE_FLAG_KEY_FRAME : 0;
  sample.size = static_cast<uint32_t>(packet->size);
  sample.data = packet->data;
  callback_->onEncodedImage(&sample);
}
