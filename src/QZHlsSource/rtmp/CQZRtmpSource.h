#pragma once
// The RTMP source: plays an rtmp:// location, takes the FLV video tags with
// AVC and the audio tags with AAC, sends a media header whenever a new codec
// configuration arrives, and adds the frames to its buffer manager with the
// stream's own timestamps. Reconnects when reading keeps failing or a video
// tag is not AVC; reports "can't open url\n" when connecting keeps failing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CQZSourceBase.h"
#include "vexor/rtmp/rtmp_client.h"

namespace VEX_Common_HLS {

class CQZRtmpSource final : public CQZSourceBase {
 public:
  static constexpr int kReadFailuresBeforeReconnect = 12;
  static constexpr size_t kMaxStoredConfig = 1024;
  // The result code logged for a video tag the source cannot use.
  static constexpr int kBadVideoTag = 3042;

  CQZRtmpSource();
  ~CQZRtmpSource() override;

  int32_t open() override;
  int32_t run() override;
  int32_t stopSource() override;
  int32_t seekTo(const int32_t* positionMs) override;
  // VMS_PID_MEDIA_SOURCE_FROM with a VexMSFrom: plays the record's address
  // from scratch.
  int32_t setParam(int32_t id, const void* value) override;
  int32_t getParam(int32_t id, int32_t* out) override;

  // The presentation time of a message by the FLV rules; false for a video
  // tag that is not AVC or too short.
  static bool PresentationTime(const vexrtmp::RtmpMessage& message, uint32_t& pts);

 private:
  void ut_thread_function() override;
  int initRtmp();
  void unitRtmp();
  int DealRtmp();
  void HandleVideo(const vexrtmp::RtmpMessage& message, uint32_t pts);
  void HandleAudio(const vexrtmp::RtmpMessage& message, uint32_t pts);
  void SendVideoHeader(const uint8_t* config, size_t size);
  void SendAudioHeader(const uint8_t* config, size_t size, uint8_t tagHeader);
  void DrainStallEntries();

  std::unique_ptr<vexrtmp::RtmpClient> client_;
  std::atomic<bool> keepReading_{false};
  uint32_t firstKeyTime_ = 0;
  bool haveFirstKey_ = false;
  uint32_t videoSeq_ = 0;
  uint32_t audioSeq_ = 0;
  bool videoZeroTaken_ = false;  // a header went in as number 0
  bool audioZeroTaken_ = false;
  std::vector<uint8_t> videoConfig_;
  std::vector<uint8_t> audioConfig_;
};

}  // namespace VEX_Common_HLS
