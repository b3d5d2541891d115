// The connection's loop, its byte path and its media.
#include "stream_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "vexor/base/clock.h"

namespace cloudsim::stream {

namespace {
// How long a turn waits for the peer. Unpaced media keeps the short turn it
// always had (tests on stepped clocks rely on prompt answers). Paced media
// waits for its next frame, at most the longest wait, so broadcasts,
// switches and a manual clock's steps are seen at least that often and 25
// paced streams do not spin.
constexpr int64_t kUnpacedWaitMs = 5;
constexpr int64_t kLongestWaitMs = 20;
// Limits what one turn sends, so that a connection with plenty of media still gets back to reading
// and broadcasts.
constexpr size_t kFramesPerTurn = 8;
constexpr size_t kStreamPieceBytes = 16384;
constexpr size_t kDirectPieceBytes = 8192;
constexpr size_t kPartialWriteParts = 3;
constexpr uint16_t kShortPrefix = 7;
constexpr uint16_t kLongPrefix = 20000;

uint64_t ConnectionNowMs() { return vexbase::Clock().MonotonicMs(); }
}  // namespace

// The notice and drop counters start at their present values, so the connection reacts only to
// requests made after it opened. The random seed depends on the id alone, which makes the byte
// sequence of a given id repeatable.
StreamConnection::StreamConnection(StreamServer::State& state, int fd, int id)
    : state_(state),
      fd_(fd),
      id_(id),
      audioOn_(!state.config.audioOnRequest),
      pump_(state.config.media, state.config.pace, state.config.loop),
      seenOfflineNotices_(state.offlineNotices.load()),
      seenDrops_(state.drops.load()),
      random_(0x9E3779B9u * static_cast<uint32_t>(id + 1)) {
  state_.open += 1;
}

// The session is removed before the socket closes, so a client that logs in again as soon as it
// sees the close is not counted against its old session.
StreamConnection::~StreamConnection() {
  state_.Leave(id_);
  close(fd_);
  state_.open -= 1;
}

// A false from any step means the connection is over, and returning is the only way it ends; the
// destructor then does the cleaning up.
void StreamConnection::Run() {
  while (state_.running) {
    if (!Flush() || !Receive() || !Broadcasts()) return;
    // Faults are also looked for here, not only after a frame, so that one due at frame 0 strikes
    // even when no media flows.
    if (loggedIn_ && !ApplyPendingFault()) return;
    if (!PumpMedia()) return;
  }
}

bool StreamConnection::Receive() {
  // A stalled server reads nothing: what the client sends stays in the
  // socket until its window is full.
  if (stalled_) {
    // Only the peer's hang-up ends it, so a stalled connection does not
    // outlive its client.
    pollfd hangUp{fd_, POLLRDHUP, 0};
    // POLLIN is not asked for: unread data would wake poll at once and make the loop spin. A
    // timeout counts as still connected.
    return poll(&hangUp, 1, static_cast<int>(kLongestWaitMs)) <= 0 || !(hangUp.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }
  // Queued bytes wake the loop as soon as the socket takes more.
  pollfd entry{fd_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
  // A wake-up for POLLOUT alone returns here, and the Flush that opens the next turn sends the
  // queue.
  if (poll(&entry, 1, WaitMs()) <= 0 || !(entry.revents & (POLLIN | POLLHUP | POLLERR))) return true;
  uint8_t buffer[65536];
  const ssize_t got = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
  // Zero bytes means the peer has closed its side.
  if (got == 0) return false;
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  cutter_.Append(buffer, static_cast<size_t>(got));
  Bytes message;
  for (;;) {
    // One read can bring several messages, so they are dispatched until the cutter has no whole
    // one left.
    const MessageCutter::Result result = cutter_.Next(&message);
    if (result == MessageCutter::Result::kBadLength) return false;
    if (result == MessageCutter::Result::kNone) return true;
    if (!Dispatch(std::move(message))) return false;
  }
}

// A negative due time is treated like silence and waits the longest. A frame due in 7 ms waits 7,
// one due in 50 ms waits 20.
int StreamConnection::WaitMs() const {
  if (!state_.config.pace) return static_cast<int>(kUnpacedWaitMs);
  const int64_t due = silent_ ? -1 : pump_.DueInMs(ConnectionNowMs());
  return static_cast<int>(due < 0 ? kLongestWaitMs : std::min(due, kLongestWaitMs));
}

bool StreamConnection::Broadcasts() {
  // Tested ahead of the login, so connections that have not logged in are dropped too.
  if (state_.drops.load() != seenDrops_) return false;
  if (!loggedIn_) return true;
  if (state_.offlineNotices.load() != seenOfflineNotices_) {
    // Only a change of the counter is noticed, so several notices requested within one turn go out
    // as one message.
    seenOfflineNotices_ = state_.offlineNotices.load();
    if (!Send(BuildOfflineNotify(login_.deviceId, login_.channel, login_.linkWord))) return false;
  }
  const auto others = state_.OtherUserDataFrom(seenOtherUserData_);
  for (const auto& [sender, text] : others) {
    // Counted before sending, so with 2 seen the next message carries sequence 3 and the next
    // fetch starts at index 3.
    ++seenOtherUserData_;
    if (!Send(BuildOtherUserData(sender, text, static_cast<uint32_t>(seenOtherUserData_)))) return false;
  }
  // At most one queued item leaves per turn, and the rest wait for later turns.
  if (state_.config.directDevice) {
    if (std::optional<Bytes> data = state_.TakeDeviceData())
      return Send(BuildDeviceStatusReport(StatusFlags(), *data));
  }
  return true;
}

bool StreamConnection::ApplyPendingFault() {
  // Noted first, because TakeFault copies the session's picture count into picturesAtFault.
  state_.NoteSent(id_, picturesSent_, unsent_.size());
  return ApplyFault(state_.TakeFault(id_, framesSent_));
}

bool StreamConnection::ApplyFault(StreamFault fault) {
  switch (fault) {
    case StreamFault::kNone:
      return true;
    case StreamFault::kOfflineNotice:
      return Send(BuildOfflineNotify(login_.deviceId, login_.channel, login_.linkWord));
    case StreamFault::kSilence:
      silent_ = true;
      return true;
    case StreamFault::kVideoSilence:
      videoSilent_ = true;
      return true;
    case StreamFault::kAudioSilence:
      audioSilent_ = true;
      return true;
    // stalled_ stops the reading and silent_ the sending, so the connection hangs in both
    // directions.
    case StreamFault::kStall:
      stalled_ = true;
      silent_ = true;
      return true;
    // Nothing is sent here; the next Send cuts its message.
    case StreamFault::kCutMessage:
      cutNextMessage_ = true;
      return true;
    case StreamFault::kFrozenClock:
      frozenTimestamp_ = pump_.LastTimestamp();
      return true;
    case StreamFault::kDropConnection:
      return false;
    case StreamFault::kBadBody:
      return Send(BadFrameInfo());
    case StreamFault::kNoticeFlood:
      return SendNoticeFlood();
    case StreamFault::kTruncatedFrames:
      picturesToCut_ = kFaultPictures;
      return true;
    case StreamFault::kLostFrames:
      picturesToLose_ = kFaultPictures;
      return true;
    case StreamFault::kTimestampJump:
      timestampJumpMs_ += kTimestampJumpMs;
      return true;
    case StreamFault::kResolutionChange:
      // Only live sessions switch media. For others the fault is already used up and has no
      // effect.
      if (state_.config.switchedMedia.empty() || (login_.options & (kLoginRecorded | kLoginListOnly | kLoginControl)))
        return true;
      // Remembered so that DisturbFrame can switch back once the counted pictures are through.
      ownMedia_ = &pump_.Selected();
      switchedPicturesLeft_ = kSwitchedPictures;
      SwitchLiveMedia(state_.config.switchedMedia);
      return true;
    case StreamFault::kBadLengthPrefix:
    case StreamFault::kOverLongPrefix: {
      Bytes bogus = BuildStatusAnswer({}, 0);
      const uint16_t prefix = fault == StreamFault::kBadLengthPrefix ? kShortPrefix : kLongPrefix;
      // The prefix goes low byte first: 20000 is 0x4E20, so 0x20 and then 0x4E. WriteAll is called
      // directly, so the message is not scrambled and partial writes do not apply.
      bogus[0] = static_cast<uint8_t>(prefix);
      bogus[1] = static_cast<uint8_t>(prefix >> 8);
      return WriteAll(bogus.data(), bogus.size());
    }
  }
  return true;
}

bool StreamConnection::PumpMedia() {
  // Unpaced media goes as fast as the socket takes it; paced media falls due
  // whether the client reads or not, and waits in the bounded queue.
  if (!state_.config.pace && !unsent_.empty()) return true;
  FrameHead head;
  for (size_t i = 0; i < kFramesPerTurn && !silent_; ++i) {
    const MediaFrame* frame = pump_.Next(ConnectionNowMs(), &head);
    if (!frame) return true;
    // The frame has already been taken from the pump, so a muted one is skipped for good, not
    // postponed, and does not enter the counts.
    if (frame->audio ? !audioOn_ || audioSilent_ : videoSilent_) continue;
    Bytes cut;
    if (!DisturbFrame(*frame, &head, &cut)) continue;
    // Counted first, so a peer that holds the frame finds it counted.
    ++framesSent_;
    picturesSent_ += frame->audio ? 0 : 1;
    state_.framesSent += 1;
    if (!SendFrame(head, cut.empty() ? frame->bytes : cut)) return false;
    // Checked after each frame, so a fault set for frame 10 strikes right after the tenth and not
    // at the end of the turn.
    if (!ApplyPendingFault()) return false;
  }
  return true;
}

bool StreamConnection::DisturbFrame(const MediaFrame& frame, FrameHead* head, Bytes* cut) {
  // A jump is added on top of a frozen clock, so both faults can be in force together. Audio gets
  // this change and no other.
  head->timestamp = frozenTimestamp_.value_or(head->timestamp) + timestampJumpMs_;
  if (frame.audio) return true;
  // Counts down once per picture; the switch back takes effect from the next frame the pump gives.
  if (switchedPicturesLeft_ > 0 && --switchedPicturesLeft_ == 0 && ownMedia_) SwitchLiveMedia(*ownMedia_);
  if (picturesToLose_ > 0) {
    --picturesToLose_;
    // PumpMedia skips the picture before counting it, so a lost one is missing from picturesSent_.
    return false;
  }
  // The size in the head is cut along with the data, so the pieces add up to a picture that is
  // merely short: 1001 bytes become 500. A one-byte picture is left whole, since its half would be
  // empty and PumpMedia takes an empty cut for no cut.
  if (picturesToCut_ > 0 && frame.bytes.size() > 1) {
    --picturesToCut_;
    cut->assign(frame.bytes.begin(), frame.bytes.begin() + static_cast<long>(frame.bytes.size() / 2));
    head->size = static_cast<uint32_t>(cut->size());
  }
  return true;
}

void StreamConnection::SwitchLiveMedia(const StreamMedia& media) {
  // Read before the pump is changed, so the new media goes on one frame interval after the last
  // timestamp.
  const uint32_t next = pump_.LastTimestamp() + kFrameIntervalMs;
  pump_.Select(media);
  pump_.Start(ConnectionNowMs(), 0, next);
}

// A frame leaves in one of three ways: inside its description when small enough, as a description
// followed by pieces, or as pieces alone. The direct link always takes the last, and
// piecesWithoutInfo forces it even for small frames.
bool StreamConnection::SendFrame(const FrameHead& head, const Bytes& bytes) {
  const bool direct = state_.config.directDevice;
  const StreamSwitches switches = state_.CurrentSwitches();
  const bool inlined = !direct && switches.inlineSmallFrames && bytes.size() <= kMaxDataBytes;
  if (!direct && !switches.piecesWithoutInfo) {
    if (!Send(BuildFrameInfo(head, inlined ? bytes : Bytes{}))) return false;
    if (inlined) return true;
  }
  const size_t pieceBytes = direct ? kDirectPieceBytes : kStreamPieceBytes;
  std::vector<size_t> offsets;
  // A frame of 40000 bytes in stream pieces gets the offsets 0, 16384 and 32768, and its last
  // piece is 7232 bytes long.
  for (size_t offset = 0; offset < bytes.size(); offset += pieceBytes) offsets.push_back(offset);
  if (switches.piecesInReverse) std::reverse(offsets.begin(), offsets.end());
  for (size_t offset : offsets) {
    const size_t length = std::min(pieceBytes, bytes.size() - offset);
    const uint32_t at = static_cast<uint32_t>(offset);
    Bytes piece = direct ? BuildDeviceFrameData(head, at, bytes.data() + offset, length)
                         : BuildFrameData(head, at, bytes.data() + offset, length);
    if (!Send(std::move(piece))) return false;
  }
  return true;
}

// A description whose inline data claims one byte more than the limit.
Bytes StreamConnection::BadFrameInfo() const {
  FrameHead head;
  head.size = kMaxDataBytes + 1;
  // One real byte is passed so that BuildFrameInfo writes the inline block, whose length is then
  // overwritten.
  Bytes message = BuildFrameInfo(head, Bytes(1));
  // The inline length stands behind the mask and options, 4 bytes each, and 15 bytes of fields:
  // one U8, one U16 and three U32.
  constexpr size_t kInlineLengthAt = kHeaderSize + 4 + 4 + 15;
  const uint32_t claimed = kMaxDataBytes + 1;
  for (size_t i = 0; i < 4; ++i) message[kInlineLengthAt + i] = static_cast<uint8_t>(claimed >> (8 * i));
  return message;
}

bool StreamConnection::SendNoticeFlood() {
  const StreamSwitches switches = state_.CurrentSwitches();
  const uint8_t firstByte = 0;
  for (size_t i = 0; i < switches.floodNotices; ++i) {
    // Each round announces a picture whose data does not follow. The direct link has no
    // description message, so there a piece with a single byte does the announcing.
    const FrameHead head = pump_.PhantomPicture(switches.floodFrameBytes);
    Bytes notice = state_.config.directDevice ? BuildDeviceFrameData(head, 0, &firstByte, 1) : BuildFrameInfo(head, {});
    if (!Send(std::move(notice))) return false;
  }
  return true;
}

uint8_t StreamConnection::RandomByte() {
  // The result is taken from bit 16 upward because the low bits of such a generator repeat after
  // few steps.
  random_ = random_ * 1103515245u + 12345u;
  return static_cast<uint8_t>(random_ >> 16);
}

bool StreamConnection::Send(Bytes message) {
  // Reports success, so a silenced connection stays open.
  if (silent_) return true;
  if (keyed_) ScrambleStream(message, exchange_.Key().data(), state_.config.keyLength, RandomByte());
  if (cutNextMessage_) {
    // Nothing may follow the half message, or the peer would take later bytes for its missing end.
    silent_ = true;
    return WriteAll(message.data(), message.size() / 2);
  }
  if (!state_.CurrentSwitches().partialWrites) return WriteAll(message.data(), message.size());
  // At least one byte, or the loop would not advance for messages shorter than 3 bytes. A message
  // of 100 bytes leaves as 33, 33, 33 and 1.
  const size_t part = std::max<size_t>(1, message.size() / kPartialWriteParts);
  for (size_t offset = 0; offset < message.size(); offset += part) {
    if (!WriteAll(message.data() + offset, std::min(part, message.size() - offset))) return false;
    poll(nullptr, 0, 1);  // lets the first part leave on its own
  }
  return true;
}

// Bytes pass through the queue even when the socket is free, so new ones cannot overtake those
// still waiting. A message that would push the queue over its limit ends the connection and is
// counted in cutOff.
bool StreamConnection::WriteAll(const uint8_t* data, size_t count) {
  if (unsent_.size() + count > state_.config.maxQueuedBytes) {
    state_.cutOff += 1;
    return false;
  }
  unsent_.insert(unsent_.end(), data, data + count);
  size_t largest = state_.largestSendQueue.load();
  // Other connections raise the same maximum. A failed exchange reloads largest, so the loop ends
  // once the stored value is at least this queue's size.
  while (unsent_.size() > largest && !state_.largestSendQueue.compare_exchange_weak(largest, unsent_.size())) {
  }
  return Flush();
}

bool StreamConnection::Flush() {
  size_t offset = 0;
  while (offset < unsent_.size()) {
    const ssize_t sent = send(fd_, unsent_.data() + offset, unsent_.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      offset += static_cast<size_t>(sent);
      continue;
    }
    // A full socket or an interrupted call is no failure: what is left stays queued for the next
    // Flush.
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
    break;
  }
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<long>(offset));
  return true;
}

uint32_t StreamConnection::StatusFlags() const {
  constexpr uint32_t kPrivateModel = 0x20;
  return channel_ && channel_->privateMode ? kPrivateModel : 0;
}

}  // namespace cloudsim::stream
