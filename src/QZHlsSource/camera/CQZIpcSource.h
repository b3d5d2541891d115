#pragma once
// The direct camera source: connects to a camera over the Q7 protocol, logs
// in, starts the live stream (or a playback from a start position) and turns
// the assembled pictures and audio frames into samples of its buffer
// manager. Record lists answer VMS_PID_TIME_RANGE through OnRecordRanges.
//
// Location: "address:kept:login:number", empty fields skipped. A stopped
// direct camera source stays stopped: its abort flag is never cleared.
#include <atomic>
#include <cstdint>
#include <string>

#include "CQZSourceBase.h"
#include "ipc_libtcp.h"
#include "mediakit/vex_mutex.h"

namespace VEX_Common_HLS {

class CQZIpcSource final : public CQZSourceBase {
 public:
  // Worker codes besides a login result and the library's result codes.
  static constexpr int kCodeWrongPassword = 1;
  static constexpr int kCodeTooManyUsers = 2;
  static constexpr int kCodeConnectTimeout = 3;
  static constexpr int kCodeReadTimeout = 4;
  static constexpr uint32_t kConnectTimeoutMs = 3000;
  static constexpr uint32_t kSilenceTimeoutMs = 5000;

  CQZIpcSource();
  ~CQZIpcSource() override;

  int32_t setOpenParam(const MediaSourceOpenParam* param) override;
  int32_t open() override;
  int32_t run() override;
  int32_t stopSource() override;
  int32_t seekTo(const int32_t* positionMs) override;
  // VMS_PID_TIME_RANGE with two int32 (end, start) queues a record query.
  int32_t setParam(int32_t id, const void* value) override;
  int32_t getParam(int32_t id, int32_t* out) override;

  // The text reported for a worker code.
  static std::string TextForCode(int code);

 private:
  void ut_thread_function() override;
  int initIPCDemuxContext();
  void unitIPCDemuxContext();
  int DealIpc();
  void HandleUnit(const uint8_t* unit, int size);
  void HandleVideo(const uint8_t* unit, int size);
  void HandleAudio(const uint8_t* unit, int size);
  void HandleRecordList(const uint8_t* unit, int size);
  void SendPendingQuery();

  ipc_tcp_session* session_ = nullptr;
  std::atomic<int32_t> abort_{0};
  IQZMediaSourceCallback* callback_ = nullptr;
  void* user_ = nullptr;
  std::string address_, kept_, login_, number_;
  uint32_t videoSeq_ = 0;
  uint32_t audioSeq_ = 0;
  uint8_t videoType_ = 0;
  uint8_t audioTag_ = 0;
  uint8_t audioFormat_[4] = {};
  uint32_t lastVideoTime_ = 0;
  uint32_t firstKeyTime_ = 0;
  bool haveFirstKey_ = false;
  VEX_Common_Player::vex_CMutex mutex_;
  int32_t rangeEnd_ = 0;    // under mutex_
  int32_t rangeStart_ = 0;  // under mutex_
};

}  // namespace VEX_Common_HLS
