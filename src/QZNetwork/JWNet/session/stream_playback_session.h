#pragma once
// CStreamPuPlaybackSession: video recorded on the device, played through a
// stream server from a start time the host chooses, or (record-list-only)
// just the recorder's record list. After a connection failure while playing
// it waits until the player has drawn the queued video and then asks again
// from where playback had got to.
//
// A dragged seek leaves nothing of the old time to be shown: what the
// session queued of it goes at once, and the buffer manager refuses what
// still arrives until the server has answered every start-time query sent
// so far (it answers each, in order, before the media of that time), or
// until a new connection logs in; frames left half-built at that line go
// too, so the new time starts with a key frame that carries a media header,
// after the login's media headers queued again (the old time's copies may
// have gone with the drag before the player read them).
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
  // False for time 0; the same time again changes nothing. A drag draws
  // the line between the old time and the new one.
  bool Seek(uint32_t time, bool drag, int32_t dataSource);

  uint32_t StartTimestamp();
  bool RecordListOnly();

 protected:
  uint32_t LoginOptions() override;
  bool DrainsStallsWhileRunning() const override { return !recordListOnly_; }
  int BuildMsgTSDataQuery(ByteStream& writer) override;
  int OnMsgTSDataInfoNofity(const S2CTSDataInfoNofity& message) override;
  int OnMsgLoginResponse(const ClientLoginResponse& message) override;

 private:
  int SendPlaybackData();
  void RequeryAfterReconnect();
  void RefuseArrivals(bool refuse);
  // Under the state lock: the old time's samples go and arrivals are
  // refused until OpenSpan.
  void CloseSpan();
  // On the worker: half-built frames go and arrivals are taken again,
  // unless a later drag closed the span again since `generation` was read;
  // with `describe` the login's media headers are queued first.
  void OpenSpan(uint32_t generation, bool describe);
  // On the worker: a closed span whose answers did not come within
  // kAnswerWaitMs of its last query is opened, so a server that leaves a
  // query unanswered does not silence the playback.
  void OpenSpanAfterWait();

  bool seekPending_ = false;
  uint32_t startTimestamp_ = 0;
  int32_t dataSource_ = 0;
  uint32_t tsQueryTick_ = 0;
  bool recordListOnly_ = false;
  S2CTSDataInfoNofity lastTsInfo_;
  bool spanClosed_ = false;
  bool spanQuerySent_ = false;  // a query went out since the span closed
  uint32_t spanQueryTick_ = 0;
  uint32_t spanGeneration_ = 0;     // counts the closes
  uint32_t unansweredQueries_ = 0;  // start-time queries of this connection
  MediaDescription loginMedia_;     // of the last login, on the worker
};

}  // namespace qznet
