#pragma once
// CStreamPuPlaybackSession: video recorded on the device, played through a
// stream server from a start time the host chooses, or (record-list-only)
// just the recorder's record list. After a connection failure while playing
// it waits until the player has drawn the queued video and then asks again
// from where playback had got to.
#include <cstdint>

#include "stream_live_session.h"

namespace qznet {

class CStreamPuPlaybackSession : public CStreamLiveSession {
 public:
  explicit CStreamPuPlaybackSession(bool recordListOnly);
  ~CStreamPuPlaybackSession() override;

  int Init(IQZRemoteCameraCallback* callback, const std::string& userName, const DcKey& key,
           const EntryEndpoint& server, const TokenBlob& token, uint32_t kind) override;
  bool IsTimeout() override;
  int DoMainLogicLoop() override;
  // False for time 0; the same time again changes nothing.
  bool Seek(uint32_t time, bool drag, int32_t dataSource);

  uint32_t StartTimestamp();
  bool RecordListOnly();

 protected:
  uint32_t LoginOptions() override;
  bool DrainsStallsWhileRunning() const override { return !recordListOnly_; }
  int BuildMsgTSDataQuery(ByteStream& writer) override;
  int OnMsgTSDataInfoNofity(const S2CTSDataInfoNofity& message) override;

 private:
  int SendPlaybackData();
  void RequeryAfterReconnect();

  bool seekPending_ = false;
  uint32_t startTimestamp_ = 0;
  int32_t dataSource_ = 0;
  uint32_t tsQueryTick_ = 0;
  bool recordListOnly_ = false;
  S2CTSDataInfoNofity lastTsInfo_;
};

}  // namespace qznet
