#include "filter_video.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <corekit/log_file.h>

#include "mp4_composer.h"
#include "server/server_manager.h"
#include "water_mark.h"

namespace netlet {
namespace {

constexpr int kFilterLogChannel = 2;
constexpr int64_t kLeastFilterInputBytes = 10;
constexpr size_t kFilterBufferBytes = 4194304;
constexpr uint32_t kLargestFilterFrame = 16u << 20;
constexpr int kGlobalPictureWidth = 1920;
constexpr int kGlobalPictureHeight = 1080;
constexpr int kOverlayX = 5;
constexpr int kOverlayY = 100;
constexpr int kScrollEveryFrames = 20;
constexpr int kScrollRows = 30;
constexpr int kProgressStep = 10;
constexpr int kProgressDone = 1000;
// Waits for the plug-in's thread, in real time: it works in real time.
constexpr int kPluginWaitMs = 20;
// At the end of the pass: packets are collected while they come, for at
// most this many waits without one, before the plug-in is stopped. Only
// how long the stop then takes depends on it (the stop finishes every frame
// still inside the plug-in), never which frames come out.
constexpr int kFinalQuietTries = 50;

#define NETLET_FILTER_LOG(level, ...) \
  LogFile::GetInstance()->level(__FILE__, __LINE__, kFilterLogChannel, __VA_ARGS__)

void WaitForPlugin() { std::this_thread::sleep_for(std::chrono::milliseconds(kPluginWaitMs)); }

bool FileExists(const std::string& path) { return FileBytes(path) >= 0; }

void SetQuotedPath(WaterMarkParam* param, const std::string& path) {
  const std::string quoted = FilterQuotedPath(path);
  const size_t length = std::min(quoted.size(), sizeof param->path - 1);
  std::copy_n(quoted.data(), length, param->path);
  param->path[length] = '\0';
}

// FFmpeg's reading of a file's streams, as the plug-in's decoder and filter
// graph will read them: `see` is given each stream's parameters; false when
// the file could not be opened or probed.
template <typename See>
bool ProbeStreams(const std::string& path, See see) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return false;
  const bool probed = avformat_find_stream_info(in, nullptr) >= 0;
  if (probed) {
    for (unsigned i = 0; i < in->nb_streams; ++i) see(*in->streams[i]->codecpar);
  }
  avformat_close_input(&in);
  return probed;
}

// The codec of a video side file, from FFmpeg's probe of its stream
// parameters: 1 H.264, 2 H.265, 0 neither or unreadable.
int ProbedVideoCodec(const std::string& path) {
  int codec = 0;
  ProbeStreams(path, [&](const AVCodecParameters& stream) {
    if (stream.codec_id == AV_CODEC_ID_H264) codec = 1;
    if (stream.codec_id == AV_CODEC_ID_HEVC) codec = 2;
  });
  return codec;
}

void NotifyProgress(const DownloadRecord& record) {
  CServerManager::Instance().Notify(NET_NTF_DOWNLOAD_RECORD_COMPOSE, &record, nullptr, sizeof record, 0);
}

class WatermarkPass {
 public:
  WatermarkPass(DownloadRecord* record, const SidePaths& paths, const std::string& watermarkPath,
                const std::atomic<bool>& work)
      : record_(*record), paths_(paths), watermarkPath_(watermarkPath), work_(work), frame_(kFilterBufferBytes) {}

  // False when a frame given to the plug-in did not come back into the
  // filtered files (its encoder failed, a write failed).
  bool Run() {
    video_ = UniqueFile(std::fopen(paths_.video.c_str(), "rb"));
    index_ = UniqueFile(std::fopen(paths_.videoIndex.c_str(), "rb"));
    RemoveIfPresent(paths_.filterVideo);
    RemoveIfPresent(paths_.filterIndex);
    const bool opened = filtered_.Open(paths_.filterVideo, paths_.filterIndex);
    if (!video_ || !index_ || !opened) return true;
    videoBytes_ = FileBytes(paths_.video);
    indexBytes_ = FileBytes(paths_.videoIndex);
    progressOn_ = !watermarkPath_.empty();
    record_.emRecordState = kRecordComposing;
    // A write that failed (a full disk) ends the pass: the frames after it
    // could not reach the file either, and encoding them would keep the
    // user waiting minutes for the same failure.
    while (work_ && !writeFailed_ && NextFrame()) {
    }
    FinalDrain();
    filtered_.Close();
    if (progressOn_) {
      record_.emRecordState = kRecordComposing;
      record_.nTickBytes = kProgressDone;
      NotifyProgress(record_);
    }
    return !failed_;
  }

 private:
  // One entry of the video index; false when the pass ends.
  bool NextFrame() {
    MediaIndexEntry entry{};
    if (!ReadIndexEntry(index_.get(), &entry)) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] read [video] iret=%d ", 0);
      return false;
    }
    if (entry.keyFrame) keyGate_ = true;
    if (!keyGate_) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] read [video] pass iframe, index :%d ts :%u size : %u ",
                        entry.frameIndex, entry.timestamp, entry.size);
      return true;
    }
    Progress();
    if (static_cast<uint32_t>(entry.frameIndex) > static_cast<uint32_t>(record_.lastVideoEntry.frameIndex)) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] read [video] invaild, index :%d ts :%u size : %u ",
                        entry.frameIndex, entry.timestamp, entry.size);
      return false;
    }
    bool restart = false;
    if (clock_ >= 0) {
      const IndexOrder order = OrderOfTimestamp(last_.timestamp, entry.timestamp);
      if (order == IndexOrder::kBehind) {
        NETLET_FILTER_LOG(WriteErrorLog, "[SwitchToShow] read [video] ignore; dwIndex = %d, ts :%u size : %u",
                          entry.frameIndex, entry.timestamp, entry.size);
        return true;
      }
      restart = order == IndexOrder::kRestart;
      if (restart) {
        NETLET_FILTER_LOG(WriteInfoLog, "[FilterVideo] read [video] timestamp rollback, index :%d ts :%u size : %u",
                          entry.frameIndex, entry.timestamp, entry.size);
      }
    }
    if (!ReadFrame(entry)) return skippedFrame_;
    if (!setUp_ && entry.keyFrame && !SetUp(entry)) return false;
    if (!setUp_) return true;
    clock_ = clock_ < 0 ? entry.timestamp : clock_ + (restart ? 1 : static_cast<uint32_t>(entry.timestamp - last_.timestamp));
    last_ = entry;
    Push(entry);
    Drain(entry);
    return true;
  }

  void Progress() {
    if (!progressOn_ || indexBytes_ <= 0) return;
    bytesRead_ += static_cast<int64_t>(kIndexEntryBytes);
    const int progress = static_cast<int>(bytesRead_ * kProgressDone / indexBytes_);
    record_.nTickBytes = progress;
    if (progress > lastProgress_ + kProgressStep) {
      NotifyProgress(record_);
      lastProgress_ = progress;
    }
  }

  // The frame's bytes into the buffer; false with skippedFrame_ telling
  // whether the pass goes on.
  bool ReadFrame(const MediaIndexEntry& entry) {
    skippedFrame_ = true;
    if (entry.size == 0 || entry.size > kLargestFilterFrame || entry.offset > static_cast<uint64_t>(videoBytes_) ||
        entry.size > static_cast<uint64_t>(videoBytes_) - entry.offset) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] read [video] seek error, index :%d ts :%u size : %u ",
                        entry.frameIndex, entry.timestamp, entry.size);
      return false;
    }
    if (entry.size > frame_.size()) frame_.resize(std::max<size_t>(kFilterBufferBytes, entry.size));
    if (ftello(video_.get()) != static_cast<int64_t>(entry.offset) &&
        fseeko(video_.get(), static_cast<off_t>(entry.offset), SEEK_SET) != 0) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] read [video] seek error, index :%d ts :%u size : %u ",
                        entry.frameIndex, entry.timestamp, entry.size);
      return false;
    }
    if (std::fread(frame_.data(), 1, entry.size, video_.get()) != entry.size) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] read [video] err frame, index :%d ts :%u size : %u",
                        entry.frameIndex, entry.timestamp, entry.size);
      skippedFrame_ = false;
      return false;
    }
    return true;
  }

  bool SetUp(const MediaIndexEntry& entry) {
    const int codec = ProbedVideoCodec(paths_.video);
    if (codec == 0 || InitWaterFilter(&binding_, record_, watermarkPath_, &overlay_, &overlayHeight_, codec) != 0) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] InitWaterFilter err ");
      return false;
    }
    MediaIndexEntry before{};
    before.frameIndex = entry.frameIndex - 1;
    filtered_.SetLast(before);
    setUp_ = true;
    return true;
  }

  void Push(const MediaIndexEntry& entry) {
    ++frameNumber_;
    WaterMarkVideoFrame frame{};
    frame.pts = static_cast<uint32_t>(clock_);
    frame.size = static_cast<int32_t>(entry.size);
    frame.index = frameNumber_;
    frame.data = frame_.data();
    overlay_.reserved2 = frameNumber_;
    ScrollOverlay(&overlay_, frameNumber_, overlayHeight_);
    int pushed = binding_.PushFrame(overlay_, &frame);
    // A full input queue empties as the packets are collected: the frame
    // waits for room however slow the encoder is (a stop of the pass ends
    // the wait), so no frame is given up because the machine is busy.
    while (pushed == kWaterMarkPushQueueFull && work_) {
      const int collected = CollectReady();
      if (collected < 0) break;
      if (collected == 0) WaitForPlugin();
      pushed = binding_.PushFrame(overlay_, &frame);
    }
    if (pushed == 0) {
      ++pushed_;
    } else if (work_) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] watermark [video] push err=%d, index :%d ts :%u size : %u",
                        pushed, entry.frameIndex, entry.timestamp, entry.size);
      failed_ = true;
    }
  }

  // Writes the packets the plug-in has ready, without waiting: how many,
  // or -1 when none will come.
  int CollectReady() {
    int collected = 0;
    while (work_) {
      WaterMarkVideoFrame packet{};
      const int got = binding_.GetPacket(&packet, &packetBuffer_);
      if (got == CWaterMark::kNoMore) return -1;
      if (got == CWaterMark::kNotYet) break;
      Write(packet);
      ++collected;
    }
    return collected;
  }

  int Pending() const { return pushed_ - written_ - binding_.DroppedFrames(); }

  // The plug-in works through its queue on its own thread while the pass
  // reads and pushes the next frames: after a push only what is ready is
  // collected (waiting for each packet kept the plug-in idle half the time).
  void Drain(const MediaIndexEntry& entry) {
    if (CollectReady() < 0) {
      failed_ = true;
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] watermark [video] err frame, index :%d ts :%u size : %u",
                        entry.frameIndex, entry.timestamp, entry.size);
    }
  }

  // Frames still inside the plug-in: collected while they come, then the
  // plug-in is stopped, which works through every frame it still holds
  // (queued, or in its decoder and encoder), and those are collected too.
  void FinalDrain() {
    if (!setUp_ || !work_ || writeFailed_) return;
    for (int quiet = 0; work_ && Pending() > 0 && quiet < kFinalQuietTries;) {
      const int collected = CollectReady();
      if (collected < 0) break;
      quiet = collected == 0 ? quiet + 1 : 0;
      if (collected == 0) WaitForPlugin();
    }
    binding_.StopInput();
    if (CollectReady() < 0) failed_ = true;
    // Two fields of one picture come back as one packet: a count that
    // differs is worth a line, not a failure.
    if (work_ && Pending() != 0) {
      NETLET_FILTER_LOG(WriteErrorLog, "[FilterVideo] watermark [video] pending=%d; pushed=%d, written=%d, dropped=%d",
                        Pending(), pushed_, written_, binding_.DroppedFrames());
    }
  }

  void Write(const WaterMarkVideoFrame& packet) {
    if (packet.size <= 0 || writeFailed_) return;
    const bool key = (packet.flags & 1u) != 0;
    const MediaIndexEntry last = filtered_.Last();
    if (!filtered_.Append(1, key, packet.data, static_cast<size_t>(packet.size), packet.pts)) {
      NETLET_FILTER_LOG(WriteErrorLog,
                        "[FilterVideo] error write; dwIndex=%d, frame ts:%u, bKeyFrame=%d, nBeforPos=%lld, "
                        "nAfterPos=%lld, len=%d",
                        last.frameIndex + 1, packet.pts, key ? 1 : 0, static_cast<long long>(filtered_.FailedBefore()),
                        static_cast<long long>(filtered_.FailedAfter()), packet.size);
      failed_ = true;
      writeFailed_ = true;
      return;
    }
    ++written_;
    const MediaIndexEntry& entry = filtered_.Last();
    if (key) {
      NETLET_FILTER_LOG(WriteInfoLog,
                        "[FilterVideo] wrtie I frame; dwIndex=%d, frame ts:%u, bKeyFrame=%d, dwSeek=%llu, len=%u",
                        entry.frameIndex, entry.timestamp, 1, static_cast<unsigned long long>(entry.offset), entry.size);
    }
  }

  DownloadRecord& record_;
  const SidePaths& paths_;
  const std::string& watermarkPath_;
  const std::atomic<bool>& work_;
  CWaterMark binding_;
  WaterMarkParam overlay_{};
  int overlayHeight_ = 0;
  UniqueFile video_, index_;
  SideStream filtered_;
  int64_t videoBytes_ = 0, indexBytes_ = 0;
  bool keyGate_ = false;
  bool setUp_ = false;
  bool skippedFrame_ = true;
  int64_t clock_ = -1;
  MediaIndexEntry last_{};
  std::vector<uint8_t> frame_;
  std::vector<uint8_t> packetBuffer_;
  int pushed_ = 0, written_ = 0, frameNumber_ = 0;
  bool progressOn_ = false;
  bool failed_ = false;
  bool writeFailed_ = false;
  int64_t bytesRead_ = 0;
  int lastProgress_ = 0;
};

#undef NETLET_FILTER_LOG

}  // namespace

std::string FilterQuotedPath(const std::string& path) {
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return "\\'" + slashed + "\\'";
}

void ScrollOverlay(WaterMarkParam* overlay, int frameNumber, int overlayHeight) {
  if (overlayHeight <= kOverlayWindowHeight || overlay->path[0] == '\0' || frameNumber % kScrollEveryFrames != 0) return;
  overlay->cropY = std::min(overlay->cropY + frameNumber / kScrollEveryFrames * kScrollRows,
                            overlayHeight - kOverlayWindowHeight);
}

PictureSize OverlayPictureSize(const DownloadRecord& record) {
  PictureSize size;
  if (!CarriesOverlayPicture(record)) return size;
  const std::string picture = SidePathsOf(record).overlay;
  if (!FileExists(picture)) return size;
  ProbeStreams(picture, [&](const AVCodecParameters& stream) {
    if (stream.codec_type == AVMEDIA_TYPE_VIDEO && stream.width > 0 && stream.height > 0)
      size = {stream.width, stream.height};
  });
  return size;
}

bool NeedsWatermark(const DownloadRecord& record, const std::string& watermarkPath) {
  return !watermarkPath.empty() || OverlayPictureSize(record).height > 0;
}

int InitWaterFilter(CWaterMark* binding, const DownloadRecord& record, const std::string& watermarkPath,
                    WaterMarkParam* overlay, int* overlayHeight, int codec) {
  int result = 1;
  // The picture's size is read from the picture: the client lists it on
  // the record only after drawing the picture, so a composition that began
  // in between holds a record without it.
  const PictureSize picture = OverlayPictureSize(record);
  *overlayHeight = picture.height;
  if (picture.height > 0) {
    result = 0;
    SetQuotedPath(overlay, SidePathsOf(record).overlay);
    overlay->width = picture.width;
    overlay->height = std::min(kOverlayWindowHeight, picture.height);
    overlay->posX = kOverlayX;
    overlay->posY = kOverlayY;
  }
  WaterMarkParam global{};
  if (!watermarkPath.empty() && FileExists(watermarkPath)) {
    result = 0;
    SetQuotedPath(&global, watermarkPath);
    global.width = kGlobalPictureWidth;
    global.height = kGlobalPictureHeight;
  }
  if (result == 0) {
    binding->Init(codec);
    if (global.path[0] != '\0') binding->SetGlobalParam(global);
  }
  return result;
}

int FilterVideo(DownloadRecord* record, const SidePaths& paths, const std::string& watermarkPath,
                const std::atomic<bool>& work) {
  if (FileBytes(paths.video) < kLeastFilterInputBytes || FileBytes(paths.videoIndex) < kLeastFilterInputBytes) return 1;
  return WatermarkPass(record, paths, watermarkPath, work).Run() ? 0 : 1;
}

}  // namespace netlet
